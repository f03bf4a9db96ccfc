// The picture renderer (kind 2) and the page-picture renderer (kind 101):
// one still picture of the item's size, filled into a system-memory surface
// at creation and uploaded into the texture on the first Load.
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <algorithm>
#include <cstring>

#include "IRBase.h"
#include "SurfaceHelpers.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/MultiPicture.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"

using lt::ComPtr;
using namespace lt::gfx;

// Puts one still picture, from an image file, a page file or a memory buffer, into a surface of
// the item's size. Create does all the decoding and copying while the pixels are in system memory.
// Load then makes the texture and uploads that surface once, so Create must have succeeded before
// it. The two renderers share the surface, the upload and the texture coordinates through a
// template base, and differ in where pixels come from and whether alpha is kept.
HRESULT ClearSurface(IGfxSurface* surface) {
    if (!surface) return lt::E_NULLPOINT;
    SurfaceDesc desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (LT_FAILED(hr)) return hr;
    LockedRect lr;
    hr = surface->LockRect(&lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    std::memset(lr.bits, 0, size_t(lr.pitch) * desc.height);
    return surface->UnlockRect();
}

// Takes the format's raw number. A number that is not listed counts as having no alpha.
bool FormatHasAlpha(uint32_t f) {
    switch (f) {
        case 21:
        case 25:
        case 26:
        case 28:
        case 29:
        case 31:
        case 32:
        case 35:
        case 36:
        case 40:
        case 51:
        case 52:
        case 67:
        case 113:
        case 116:
            return true;
        default:
            return false;
    }
}

// Stretches the picture over the whole surface or, with keepAspect, centres it between empty bars.
// The info, when asked for, is the size and alpha of the picture as decoded, not of the fitted
// copy, and is already filled in if a later lock fails.
HRESULT LoadPictureIntoSurface(IGfxSurface* surface, int32_t keepAspect, const QString& file,
                               SPictureInfo* info) {
    if (!surface) return lt::E_NULLPOINT;
    SurfaceDesc desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (LT_FAILED(hr)) return hr;
    const int W = int(desc.width), H = int(desc.height);
    if (!QFileInfo(file).isFile()) return E_FAIL;
    QImageReader reader(file);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1) return E_FAIL;
    const int w = image.width(), h = image.height();
    if (info) *info = {w, h, image.hasAlphaChannel() ? 1 : 0};
    QRect dest(0, 0, W, H);
    if (keepAspect) {
        const float r = float(w) / float(h);
        if (r <= float(W) / float(H)) {
            // The picture is narrower than the surface, so the bars go left and right. A 1000x1000
            // picture on 1920x1080 gives m = (1920 - 1080) / 2 = 420 and columns 420 to 1499. The
            // corners of a QRect are inclusive, hence the - 1.
            const float m = (float(W) - r * float(H)) / 2;
            dest = QRect(QPoint(int(m), 0), QPoint(int(float(W) - m) - 1, H - 1));
        } else {
            // The picture is wider than the surface, so the bars go above and below. 2000x500 on
            // 1920x1080 gives r = 4, a height of 480, m = 300 and rows 300 to 779.
            const float m = (float(H) - float(W) / r) / 2;
            dest = QRect(QPoint(0, int(m)), QPoint(W - 1, int(float(H) - m) - 1));
        }
    }
    // Only the bars need clearing, since the picture overwrites the rest. It has to come before
    // the lock below because ClearSurface locks the surface itself.
    if (dest != QRect(0, 0, W, H)) ClearSurface(surface);
    // Truncation can leave nothing of a very thin picture: 1x1000 on 101x100 gives m = 50.45, so
    // left is 50 and right is 49. The cleared surface then counts as success.
    if (dest.width() < 1 || dest.height() < 1) return S_OK;
    const QImage fitted = image.convertToFormat(QImage::Format_RGB32)
                              .scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    LockedRect lr;
    hr = surface->LockRect(&lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    for (int y = 0; y < fitted.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(fitted.constScanLine(y));
        auto* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(dest.top() + y) * lr.pitch) +
            dest.left();
        // Every picture pixel is written opaque, so transparency in the file is not kept, while
        // the bars stay at zero alpha.
        for (int x = 0; x < fitted.width(); ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return surface->UnlockRect();
}

namespace {

// What both renderers share: the surface of the item's size and the upload.
template <class Face>
class CStillRender : public CIRBase {
public:
    // A second call finds the texture and returns S_FALSE without another upload.
    HRESULT Load() override {
        if (m_texture) return S_FALSE;
        const HRESULT hr = CreateTexture();
        if (LT_FAILED(hr)) return hr;
        return CopySurfaceToTexture(m_surface.Get(), nullptr, nullptr, m_texture.Get());
    }
    HRESULT Close() override {
        CIRBase::Close();
        m_data = nullptr;
        return S_OK;
    }
    // The caller owns the reference that QueryInterface adds. After Close there is no item left
    // and the result is E_FAIL.
    HRESULT GetItem(IItem** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_data) return E_FAIL;
        return m_data->QueryInterface(IID_IItem, reinterpret_cast<void**>(out));
    }

protected:
    // The surface has the content's size while the texture may be larger, so u1 and v1 mark where
    // the content ends. Content 300 wide in a texture 512 wide gives u1 = 0.586, and the unused
    // columns are not sampled.
    HRESULT MakeSurface(const QRect& rect) {
        m_contentWidth = rect.width();
        m_contentHeight = rect.height();
        if (m_contentWidth < 1 || m_contentHeight < 1) return lt::E_PARAM;
        SetTextureSize();
        if (m_textureWidth > 0 && m_textureHeight > 0) {
            m_u1 = float(m_contentWidth) / float(m_textureWidth);
            m_v1 = float(m_contentHeight) / float(m_textureHeight);
        }
        return m_device->CreateOffscreenPlainSurface(uint32_t(m_contentWidth), uint32_t(m_contentHeight),
                                                     m_textureFormat, Pool::SystemMem, m_surface.Put());
    }
    ComPtr<Face> m_data;
    ComPtr<IGfxSurface> m_surface;
};

class CPictureRender : public CStillRender<IPic> {
public:
    // The format has no alpha, so the zeroed bars of a picture with kept proportions show as
    // black.
    CPictureRender() { m_textureFormat = Format::X8R8G8B8; }
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override {
        if (!item || item->GetKind() != ITEM_PICTURE) return lt::E_PARAM;
        HRESULT hr = CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1,
                                     basePath, reserved2);
        if (LT_FAILED(hr)) return hr;
        hr = item->QueryInterface(IID_IPic, m_data.PutVoid());
        if (LT_FAILED(hr)) return hr;
        SetRecordable(1);
        ComPtr<IFileSource> source;
        QString path;
        if (LT_SUCCEEDED(m_data->GetFileSource(source.Put())) && source) path = source->GetFullPath(basePath);
        path.replace(u'\\', u'/');
        // Only a regular file (or a link to one): a pipe would block the
        // open for good, a device never end.
        if (path.isEmpty() || !QFileInfo(path).isFile()) return lt::E_FILENOTEXIST;
        // The surface is made only once the file is known to exist, so a missing picture costs no
        // allocation.
        const HRESULT made = MakeSurface(rect);
        if (LT_FAILED(made)) return made;
        hr = LoadPictureIntoSurface(m_surface.Get(), m_data->GetReserveAS(), path, nullptr);
        // Set only after the picture is in the surface; a failed load leaves the flag as it was.
        if (LT_SUCCEEDED(hr)) m_contentStatic = 1;
        return hr;
    }

protected:
    ~CPictureRender() override = default;
};

class COneOfMultiPicRender : public CStillRender<IOneOfMultiPic> {
public:
    // Unlike the plain picture, a page keeps its own alpha.
    COneOfMultiPicRender() { m_textureFormat = Format::A8R8G8B8; }
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override {
        if (!item || item->GetKind() != ITEM_ONEOFMULTIPIC) return lt::E_PARAM;
        HRESULT hr = CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1,
                                     basePath, reserved2);
        if (LT_FAILED(hr)) return hr;
        hr = item->QueryInterface(IID_IOneOfMultiPic, m_data.PutVoid());
        if (LT_FAILED(hr)) return hr;
        m_playTime = m_data->GetSourceDuration();
        SetRecordable(m_data->GetRecordPlay());
        // A page has two possible sources. A buffer in memory wins, and the file is then neither
        // checked nor opened.
        const uint8_t* pixels = m_data->GetBuffer();
        QString path = m_data->GetPicFile();
        path.replace(u'\\', u'/');
        const QFileInfo info(path);
        if (!pixels && (path.isEmpty() || !info.exists() || !info.isFile())) return lt::E_FILENOTEXIST;
        hr = MakeSurface(rect);
        if (LT_FAILED(hr)) return hr;
        CMultiPicture file;
        if (pixels) {
            // Pages are copied row by row without scaling, so the size must match exactly. A
            // smaller buffer would be read past its end.
            if (m_data->GetPicWidth() != m_contentWidth || m_data->GetPicHeight() != m_contentHeight)
                return lt::E_UNKNOWN;
        } else {
            hr = file.OpenForRead(path);
            if (LT_FAILED(hr)) return hr;
            file.ReadHeader();
            const SMultiPicHeader& h = file.Header();
            // The index counts from 0: in a file of 5 pages, 4 is accepted and 5 gives E_UNKNOWN.
            // All these checks stand before the lock, so none of them can return with the surface
            // still locked.
            if (m_data->GetPicIndex() < 0 || m_data->GetPicIndex() >= h.count || h.width != m_contentWidth ||
                h.height != m_contentHeight)
                return lt::E_UNKNOWN;
        }
        LockedRect lr;
        hr = m_surface->LockRect(&lr, nullptr, 0);
        if (LT_FAILED(hr)) return hr;
        if (pixels) {
            // Buffer rows follow each other without padding, 4 bytes a pixel, while surface rows
            // are lr.pitch apart. One copy of the whole block would skew the picture wherever the
            // two differ.
            const size_t row = size_t(m_contentWidth) * 4;
            for (int32_t y = 0; y < m_contentHeight; ++y)
                std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, pixels + y * row, row);
        } else {
            // The page goes from the file straight into the surface's rows.
            hr = file.ReadPageInto(m_data->GetPicIndex(), static_cast<uint8_t*>(lr.bits), lr.pitch);
        }
        // The surface is unlocked even when reading the page failed, and the read error is the one
        // reported.
        const HRESULT unlocked = m_surface->UnlockRect();
        return LT_FAILED(hr) ? hr : unlocked;
    }
    // A paged item is logged once a showing, by its first page.
    HRESULT OnPlayStart() override {
        if (!m_data || m_data->GetPicIndex() != 0) return S_OK;
        return CIRBase::OnPlayStart();
    }

protected:
    ~COneOfMultiPicRender() override = default;
};

}  // namespace

// The object is still empty: Create has to succeed on it before Load has a surface to upload.
CIRBase* MakePictureRender() {
    return new CPictureRender;
}

CIRBase* MakeOneOfMultiPicRender() {
    return new COneOfMultiPicRender;
}
