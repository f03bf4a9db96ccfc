/*
 * Scrolls a rich text upwards by laying it out as one tall document and sliding a window over it.
 * The document is painted into strips of rows; a worker thread copies these into textures taller
 * than the window where the device allows, and PrepareFrame moves the v coordinates by m_step a
 * frame until a texture is used up. Textures pass between the two threads through m_free and
 * m_ready under m_lock, while strips and layout belong to the worker once it runs. Create has to
 * come before Load, and End before anything the worker uses is released.
 */
#include "MLTScrollRender.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SLTScrollRender.h"
#include "TextureRing.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/TextSources.h"
#include "ltplatform/rtf/Rtf.h"
#include "ltplatform/sync/Sync.h"
#include "showmodel/ItemKinds.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// The device every layout measures on: a page bitmap of 96 dpi, so that a
// point is 4/3 pixels and a twip 1/15 of a pixel.
QPaintDevice* PageDevice() {
    // Built once and shared by all layouts, so line breaks do not depend on the screen: 3780 dots
    // per metre * 0.0254 is 96 dpi.
    static QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(3780);
        d.setDotsPerMeterY(3780);
        return d;
    }();
    return &device;
}

}  // namespace

HRESULT ScrollPixelsPerFrame(IMultiLineText* text, float frameInterval, double* pixels) {
    if (!text) return lt::E_PARAM;
    return ScrollStep(text->GetIfSpeedByFrame(), text->GetSpeedByFrame(), text->GetSpeed(), frameInterval,
                      pixels);
}

// Fills layout with the document, the pixel row of each line's top, the text height and the length
// of one scroll cycle. The strips and the frame count both rest on it, so playing and counting
// agree on the cycle.
HRESULT LayOutMultiLineText(IMultiLineText* text, int32_t width, int32_t height, const QString& basePath,
                            SMultiLineLayout& layout) {
    if (!text || width < 1 || height < 1) return lt::E_PARAM;
    QByteArray rtf;
    const HRESULT hr = GetMultiLineRtf(text, basePath, rtf);
    if (LT_FAILED(hr)) return hr;
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(PageDevice());
    doc->setDocumentMargin(0);
    // Text that the RTF reader refuses is shown as plain Latin-1 text; empty input leaves an empty
    // document.
    if (!rtf.isEmpty() && LT_FAILED(lt::rtf::Read(rtf, *doc))) doc->setPlainText(QString::fromLatin1(rtf));
    // Wrapping depends on the width, so it is set before any line position is read.
    doc->setTextWidth(width);
    QAbstractTextDocumentLayout* lay = doc->documentLayout();
    layout.lineTops.clear();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A line's y counts from its block, hence the block's top is added. Rounding down gives
        // whole rows: a block at 40.5 with a line at 19.2 gives 59.
        const double top = lay->blockBoundingRect(b).top();
        const QTextLayout* l = b.layout();
        for (int i = 0; l && i < l->lineCount(); ++i)
            layout.lineTops.push_back(int32_t(std::floor(top + l->lineAt(i).y())));
    }
    // The top of the line that holds the last character (before the closing
    // paragraph mark).
    double last = 0;
    // characterCount includes the closing paragraph mark: "abc" counts 4 and the last character is
    // at 2. An empty document gives -1 and a height of 0.
    const int pos = doc->characterCount() - 2;
    if (pos >= 0) {
        const QTextBlock b = doc->findBlock(pos);
        const QTextLine line = b.layout() ? b.layout()->lineForTextPosition(pos - b.position()) : QTextLine();
        if (line.isValid()) last = lay->blockBoundingRect(b).top() + line.y();
    }
    last = std::floor(last);
    // For source type 1 the height stays at the top of the last line; other types add the font
    // height, made positive because lfHeight may be negative.
    if (text->GetSourceType() != 1) {
        LOGFONTW lf;
        text->GetLogFont(&lf);
        last += std::abs(double(lf.lfHeight));
    }
    layout.textHeight = last;
    // One window height of blank follows the text, so the last line has left before the first
    // comes in again. Text of 500 rows in a window of 200 gives a cycle of 700.
    layout.cycle = int64_t(last) + height;
    layout.document = std::move(doc);
    return S_OK;
}

HRESULT GetScrollMLTFrameCount(IMultiLineText* text, float frameInterval, int32_t width, int32_t height,
                               int32_t* frames, const QString& basePath) {
    if (!text || !frames) return lt::E_PARAM;
    ComPtr<IItem> item;
    if (LT_FAILED(text->QueryInterface(IID_IItem, item.PutVoid())) || !item ||
        item->GetKind() != ITEM_MULTILINETEXT)
        return lt::E_PARAM;
    double step = 0;
    HRESULT hr = ScrollPixelsPerFrame(text, frameInterval, &step);
    if (LT_FAILED(hr)) return hr;
    SMultiLineLayout layout;
    hr = LayOutMultiLineText(text, width, height, basePath, layout);
    if (LT_FAILED(hr)) return hr;
    // Frames for all repeats: a cycle of 700, 2 repeats and a step of 2 pixels give 700. A
    // negative repeat count counts as 0, and the result is capped before it is narrowed to 32
    // bits.
    const double n = double(layout.cycle) * std::max(text->GetRepeatCount(), 0) / step;
    *frames = int32_t(std::min<double>(std::trunc(n), INT32_MAX));
    return S_OK;
}

CMLTScrollRender::CMLTScrollRender() = default;

// The worker has to end while the members that Fill uses still exist.
CMLTScrollRender::~CMLTScrollRender() {
    End();
}

// Refuses an item that is not a scrolling multi-line text before the base is set up. Layout, strip
// table and first strip are finished before Begin, so the worker finds them complete and they need
// no lock.
HRESULT CMLTScrollRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                                 float frameInterval, int32_t startFrame, int32_t reserved1,
                                 const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_MULTILINETEXT) return lt::E_PARAM;
    ComPtr<IMultiLineText> data;
    HRESULT hr = item->QueryInterface(IID_IMultiLineText, data.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!data || !data->GetIsScroll()) return lt::E_PARAM;
    hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    m_data = data;
    hr = ScrollPixelsPerFrame(m_data.Get(), frameInterval, &m_step);
    if (LT_FAILED(hr)) return hr;
    m_contentWidth = rect.width();
    m_contentHeight = rect.height();
    SetTextureSize();
    hr = LayOutMultiLineText(m_data.Get(), rect.width(), rect.height(), basePath, m_layout);
    if (LT_FAILED(hr)) return hr;
    m_cycle = m_layout.cycle;
    m_back = item->GetBackColor();
    m_blackBack = (m_back & 0xFFFFFFu) == 0;

    // Strips of 100 lines; the last one carries the blank region height.
    const int32_t lines = int32_t(m_layout.lineTops.size());
    const int32_t n =
        m_cycle <= kLinesPerStrip ? 1 : std::max(1, (lines + kLinesPerStrip - 1) / kLinesPerStrip);
    m_strips.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        SSurfaceInfo& s = m_strips[size_t(i)];
        s.top = i == 0 ? 0 : m_strips[size_t(i - 1)].top + m_strips[size_t(i - 1)].height;
        const int64_t end = i + 1 < n ? m_layout.lineTops[size_t((i + 1) * kLinesPerStrip)] : m_cycle;
        s.height = int32_t(std::max<int64_t>(end - s.top, 0));
    }
    // Frames handed out to textures so far; Fill works out its scroll position from this count.
    m_assigned = 0;
    m_lastPrepared = -1;
    // Painted here so that a painting failure is reported by Create.
    hr = RenderStrip(m_strips.front());
    if (LT_FAILED(hr)) return hr;
    m_rendered.push_back(&m_strips.front());
    return Begin(1) == lt::E_NULLPOINT ? lt::E_NULLPOINT : S_OK;
}

// Paints one strip by shifting the whole document up by the strip's top and clipping to its
// height: for a top of 1600, document row 1600 lands on image row 0.
HRESULT CMLTScrollRender::RenderStrip(SSurfaceInfo& strip) {
    const int32_t w = m_contentWidth;
    if (strip.height <= 0 || w <= 0) return E_FAIL;
    QImage image(w, strip.height, QImage::Format_ARGB32);
    if (image.isNull()) return E_OUTOFMEMORY;
    image.fill(QColor(int((m_back >> 16) & 0xFF), int((m_back >> 8) & 0xFF), int(m_back & 0xFF)));
    {
        QPainter p(&image);
        p.translate(0, -strip.top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // In document coordinates, because the painter is already shifted. It lets the layout pass
        // over blocks outside the strip.
        ctx.clip = QRectF(0, strip.top, w, strip.height);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        p.setClipRect(ctx.clip);
        m_layout.document->documentLayout()->draw(&p, ctx);
    }
    // Sets the alpha for the texture: a black background becomes transparent, any other colour
    // opaque. Fill's blank rows follow the same rule.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (m_blackBack)
            MakeBlackTransparent(row, w);
        else
            MakeOpaque(row, w);
    }
    // Stored last, as a null surface is what tells StripAt that the strip still has to be painted.
    strip.surface = std::move(image);
    return S_OK;
}

// Finds the strip holding a row of the cycle and paints it if needed; null if painting fails.
// m_rendered keeps pointers into m_strips, so m_strips must not be resized after Create.
const CMLTScrollRender::SSurfaceInfo* CMLTScrollRender::StripAt(int64_t row) {
    // Finds the first strip that starts below the row and steps back one: with tops 0, 1600 and
    // 3200, row 1700 falls in the second.
    auto it = std::upper_bound(m_strips.begin(), m_strips.end(), row,
                               [](int64_t r, const SSurfaceInfo& s) { return r < s.top; });
    if (it == m_strips.begin()) return nullptr;
    SSurfaceInfo* strip = &*(it - 1);
    if (strip->surface.isNull()) {
        if (LT_FAILED(RenderStrip(*strip))) return nullptr;
        m_rendered.push_back(strip);
        // The strip before stays for rows that straddle; older ones go.
        while (m_rendered.size() > 2) {
            m_rendered.front()->surface = QImage();
            m_rendered.pop_front();
        }
    }
    return strip;
}

// Makes the textures once; S_FALSE if they exist. Needs the sizes, step and device set up by
// Create.
HRESULT CMLTScrollRender::Load() {
    std::lock_guard lock(m_lock);
    if (!m_all.empty()) return S_FALSE;
    const int32_t w = m_contentWidth, h = m_contentHeight;
    const DeviceCaps* caps = m_d3d->GetCaps();
    const int64_t maxW = caps && caps->maxTextureWidth ? caps->maxTextureWidth : INT32_MAX;
    const int64_t maxH = caps && caps->maxTextureHeight ? caps->maxTextureHeight : INT32_MAX;
    int texW = int(std::min<int64_t>(w, maxW));
    // Two windows high, or enough for about 60 frames if that is more. For a window of 200, a step
    // of 2 gives 400 rows and a step of 5 gives 500, before the device limit.
    int texH = int(std::min<int64_t>(int64_t(std::max(2.0 * h, 60.0 * m_step + h)), maxH));
    m_d3d->AdjustTextureSize(&texW, &texH);
    m_texW = texW;
    m_texH = texH;
    m_textureWidth = texW;
    m_textureHeight = texH;
    m_u0 = 0;
    // Hides the unused right part of a widened texture: 300 pixels in 512 give 0.586.
    m_u1 = texW > 0 ? float(std::min(w, texW)) / float(texW) : 1.0f;
    // When the window is as high as the device's largest texture, each texture serves a single
    // frame, so four are kept instead of two.
    const int count = int64_t(h) == maxH ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_unique<SRenderTextureInfo>();
        const HRESULT hr = m_device->CreateTexture(uint32_t(texW), uint32_t(texH), 1, 0, Format::A8R8G8B8,
                                                   Pool::Default, info->texture.Put());
        if (LT_FAILED(hr)) {
            // m_free points into m_all, so it is emptied first. With m_all empty a later Load can
            // try again.
            m_free.clear();
            m_all.clear();
            return hr;
        }
        m_free.push_back(info.get());
        m_all.push_back(std::move(info));
    }
    m_producing = true;
    return S_OK;
}

// Gives the texture the next run of frames and copies the rows they need. Runs on the worker, and
// the copying is done outside m_lock so that PrepareFrame need not wait for it.
void CMLTScrollRender::Fill(SRenderTextureInfo* info) {
    const int32_t h = m_contentHeight, w = std::min(m_contentWidth, m_texW);
    // 64-bit frames and a double modulo the cycle: weeks of scrolling keep
    // the fractional step.
    const double d = std::fmod(double(m_assigned) * m_step, double(m_cycle));
    // The window starts one height above the text, so the text enters from below. With h 200, step
    // 1.5, cycle 700 and 101 frames assigned, d is 151.5, the first row -49 and the offset 0.5.
    const int64_t s0 = int64_t(std::floor(d)) - h;
    const double offset = d - h - double(s0);
    // Frames until the window reaches the texture's bottom: (400 - 200 - 0.5) / 1.5 + 1 = 134, the
    // last window covering rows 200 to 400.
    const double span = std::floor((double(m_texH) - h - offset) / m_step) + 1;
    const int32_t frames = int32_t(std::clamp(span, 1.0, double(INT32_MAX)));
    info->sourceRow = s0;
    info->offset = offset;
    info->framesLeft = frames;
    m_assigned += frames;

    LockedRect lr;
    {
        std::lock_guard lock(m_lock);
        if (info == m_shown) m_wroteShown = true;
    }
    if (LT_FAILED(info->texture->LockRect(0, &lr, nullptr, 0))) return;
    const uint32_t blank = m_blackBack ? 0u : (0xFF000000u | (m_back & 0xFFFFFFu));
    for (int32_t t = 0; t < m_texH; ++t) {
        // Rows are addressed by the pitch, which may be larger than the width in bytes.
        auto* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(t) * size_t(lr.pitch));
        const int64_t s = s0 + t;
        // Negative rows are the blank lead-in and must not reach the remainder, which would be
        // negative. Rows past the cycle wrap to the text's start, so a short text can repeat
        // within one texture.
        const SSurfaceInfo* strip = s < 0 ? nullptr : StripAt(s % m_cycle);
        if (!strip) {
            std::fill(dst, dst + w, blank);
            continue;
        }
        const int32_t p = int32_t(s % m_cycle - strip->top);
        if (p >= strip->surface.height()) {
            std::fill(dst, dst + w, blank);
            continue;
        }
        std::copy_n(reinterpret_cast<const uint32_t*>(strip->surface.constScanLine(p)), w, dst);
    }
    info->texture->UnlockRect(0);
}

uint32_t CMLTScrollRender::ThreadProc() {
    return RunTextureFiller(StopEvent(), m_producing, m_lock, m_free, m_ready,
                            [this](SRenderTextureInfo* info) { Fill(info); });
}

// Moves the window one step for each new frame count; a second call for the same count leaves it
// in place, as does a call while not playing.
HRESULT CMLTScrollRender::PrepareFrame() {
    if (!Playing()) return S_OK;
    const int32_t frame = FrameCounter();
    if (frame == m_lastPrepared) return S_OK;
    CIRBase::PrepareFrame();
    std::lock_guard lock(m_lock);
    // A texture is given up only when its frames are spent. If the shown one has none left after
    // this, v0 and v1 stay and the last window is drawn again.
    TakeNextReady(m_shown, m_shown && m_shown->framesLeft == 0, m_free, m_ready);
    // Nothing filled yet: this frame fails and the next call tries again.
    if (!m_shown || !m_shown->texture) return E_FAIL;
    m_texture = m_shown->texture;
    if (m_shown->framesLeft > 0) {
        // The fractional offset goes straight into v, which gives steps of less than a pixel:
        // offset 0.5 and h 200 in 400 rows give 0.00125 to 0.50125.
        m_v0 = float(m_shown->offset / m_texH);
        m_v1 = float((m_contentHeight + m_shown->offset) / m_texH);
        m_shown->offset += m_step;
        m_shown->framesLeft -= 1;
    }
    m_lastPrepared = frame;
    return S_OK;
}

// True when the next new frame can move the window, from the shown texture or from one that is
// waiting.
bool CMLTScrollRender::CanStep() {
    std::lock_guard lock(m_lock);
    return !m_ready.empty() || (m_shown && m_shown->framesLeft > 0);
}

// Uses m_v0 because offset has already moved on to the next frame. Row -49 with 0.5 gives -48.5;
// negative values belong to the lead-in.
double CMLTScrollRender::WindowTop() {
    std::lock_guard lock(m_lock);
    if (!m_shown) return 0;
    return double(m_shown->sourceRow) + double(m_v0) * m_texH;
}

HRESULT CMLTScrollRender::RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) {
    if (!m_texture) return E_FAIL;
    return CIRBase::RenderRect(rect, list, flags);
}

HRESULT CMLTScrollRender::Stop() {
    const HRESULT hr = CIRBase::Stop();
    m_producing = false;
    return hr;
}

// The scroll moves in PrepareFrame alone, so a skipped frame leaves the window where it is.
HRESULT CMLTScrollRender::SkipFrame() {
    return S_OK;
}

// The caller owns the returned reference. E_FAIL before Create and after Close, with out set to
// null.
HRESULT CMLTScrollRender::GetItem(IItem** out) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    if (!m_data) return E_FAIL;
    return m_data->QueryInterface(IID_IItem, reinterpret_cast<void**>(out));
}

HRESULT CMLTScrollRender::Close() {
    // First, because Fill reads strips, layout and textures without holding m_lock.
    End();
    {
        std::lock_guard lock(m_lock);
        // m_shown and both lists point into m_all, so they are cleared before it.
        m_shown = nullptr;
        m_free.clear();
        m_ready.clear();
        m_all.clear();
        m_producing = false;
    }
    m_texture = nullptr;
    // Holds pointers into m_strips and therefore goes first.
    m_rendered.clear();
    m_strips.clear();
    m_layout = SMultiLineLayout();
    CIRBase::Close();
    m_data = nullptr;
    return S_OK;
}
