/*
 * Scrolls one line of text by drawing it once into a wide strip and sliding a window over textures
 * cut from that strip. Create draws the strip and starts the filler thread, and Load makes the
 * textures the filler needs. The filler takes free textures, gives each the next stretch of the
 * strip and a count of frames, and queues them as ready. PrepareFrame, on the render side, uses up
 * one texture's frames before it takes the next. The lock guards the queues and the cursor they
 * share.
 */
#include "SLTScrollRender.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "TextureRing.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/TextSources.h"
#include "ltplatform/sync/Sync.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

int64_t RoundAway(double v) {
    return lt::RoundHalfAway(v);
}

// The text's width: min(text, 65536), plus the region unless head joins tail,
// at most 65536.
int32_t StripWidthOf(int32_t textWidth, int32_t regionWidth, bool headConnectTail) {
    // Text 500 wide in a region 200 wide gives 700: the blank 200 lets the tail leave before the
    // head returns. When head joins tail it stays 500. The sum is made in 64 bits and capped
    // afterwards, so very long text loses its blank tail.
    int64_t w = std::min<int64_t>(textWidth, CSLTScrollRender::kMaxStripWidth);
    if (!headConnectTail) w += std::max(regionWidth, 0);
    return int32_t(std::min<int64_t>(w, CSLTScrollRender::kMaxStripWidth));
}

}  // namespace

HRESULT ScrollStep(bool byFrame, float speedByFrame, float speed, float frameInterval, double* pixels) {
    if (!pixels) return lt::E_PARAM;
    double ppf;
    if (byFrame) {
        ppf = speedByFrame;
    } else {
        // Speed 90 at 40 ms is 3.6 and becomes 4 whole pixels a frame, which keeps the text sharp.
        // Speed 10 gives 0.4 and stays, since rounding would stop it.
        ppf = double(speed) * double(frameInterval) / 1000.0;
        if (ppf > 1) ppf = double(RoundAway(ppf));
    }
    // A speed of zero would never move and would divide the frame counts.
    if (!std::isfinite(ppf) || ppf <= 0) return lt::E_PARAM;
    *pixels = ppf;
    return S_OK;
}

HRESULT ScrollPixelsPerFrame(ISingleLineText* text, float frameInterval, double* pixels) {
    if (!text) return lt::E_PARAM;
    return ScrollStep(text->GetIfSpeedByFrame(), text->GetSpeedByFrame(), text->GetSpeed(), frameInterval,
                      pixels);
}

// The position runs rw ahead of the strip column at the window's left edge, so a cursor at 0
// starts at column -rw, a full region of blank. With rw 200, a texture of 680 and 4 pixels a
// frame, the first record has offset -200 and 121 frames and moves the cursor to 484; the next
// starts at column 284.
SScrollRecord NextScrollRecord(SScrollCursor& cursor, double ppf, int32_t rw, int32_t texW, int32_t stripW,
                               bool exact) {
    const double e = cursor.position;
    SScrollRecord r;
    // A texture exactly as wide as the region has no room to slide, so the position goes to the
    // nearest whole pixel instead of down. At 0.25 a frame, 0.75 becomes column 1 with fraction
    // -0.25, and the texture serves 2 frames.
    const double x = exact ? double(RoundAway(e)) : std::floor(e);
    r.xOffset = int32_t(int64_t(x) - rw);
    const double fraction = e - rw - r.xOffset;
    r.fraction = float(fraction);
    const double span = (double(texW) - rw - fraction) / ppf;
    int64_t frames = exact ? RoundAway(span) : int64_t(std::floor(span));
    // Every texture serves at least one frame, so the scroll always moves on.
    frames = std::max<int64_t>(frames, 0);
    // The + 1 counts the frame at the starting position itself: 480 pixels of travel at 4 a frame
    // have 121 window positions, 0 to 480.
    r.framesLeft = int32_t(std::min<int64_t>(frames + 1, INT32_MAX));
    cursor.produced += r.framesLeft;
    cursor.position += double(r.framesLeft) * ppf;
    // Wrapping takes off whole strips and never goes below rw, so the leading blank is not
    // repeated. With rw 200 and a strip of 700, 904 becomes 204, which is column 4. A strip of
    // zero width would loop for ever.
    if (stripW > 0)
        while (cursor.position >= double(rw) + stripW) cursor.position -= stripW;
    return r;
}

CSLTScrollRender::CSLTScrollRender() = default;

CSLTScrollRender::~CSLTScrollRender() {
    // The filler uses the members, so it is ended before they are destroyed.
    End();
}

HRESULT CSLTScrollRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                                 float frameInterval, int32_t startFrame, int32_t reserved1,
                                 const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_SINGLELINETEXT) return lt::E_PARAM;
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_ISingleLineText, m_data.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!m_data->GetIsScroll()) return lt::E_PARAM;
    hr = GetSingleLineText(m_data.Get(), m_text, basePath);
    if (LT_FAILED(hr)) return hr;
    hr = ScrollPixelsPerFrame(m_data.Get(), frameInterval, &m_ppf);
    if (LT_FAILED(hr)) return hr;
    SetRecordable(1);

    m_contentWidth = rect.width();
    m_contentHeight = rect.height();
    SetTextureSize();

    LOGFONTW lf;
    m_data->GetLogFont(&lf);
    lf.lfHeight = -lf.lfHeight;
    const QFont font = LogFontToQFont(lf);
    const int32_t spacing = m_data->GetWordSpacing();
    const QSize text = GdiTextExtent(font, m_text, spacing);
    const int32_t stripW = StripWidthOf(text.width(), rect.width(), m_data->GetIsHeadConnectTail());
    const int32_t stripH = rect.height();
    if (stripW <= 0 || stripH <= 0) return E_FAIL;  // nothing to scroll
    const uint32_t back = item->GetBackColor();
    m_strip = QImage(stripW, stripH, QImage::Format_ARGB32);
    if (m_strip.isNull()) return E_OUTOFMEMORY;
    m_strip.fill(ColorFromItemArgb(back));
    {
        QPainter p(&m_strip);
        GdiTextOut(p, 0, (stripH - text.height()) / 2, m_text, font, spacing,
                   ColorFromItemArgb(m_data->GetTextColor()));
    }
    // Only the colour bits decide, not the alpha. A black background becomes transparent, any
    // other is made opaque.
    const bool blackBack = (back & 0xFFFFFFu) == 0;
    for (int y = 0; y < stripH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(m_strip.scanLine(y));
        if (blackBack)
            MakeBlackTransparent(row, stripW);
        else
            MakeOpaque(row, stripW);
    }
    // Must match what the loop above made of the background, or the lead-in would differ from the
    // strip: 0x00204060 becomes 0xFF204060, black becomes 0.
    m_blank = blackBack ? 0u : (0xFF000000u | (back & 0xFFFFFFu));
    // The thread starts last because Fill reads the strip without the lock. Only E_NULLPOINT is
    // passed on as a failure.
    return Begin(1) == lt::E_NULLPOINT ? lt::E_NULLPOINT : S_OK;
}

HRESULT CSLTScrollRender::Load() {
    if (m_texturesMade) return S_FALSE;
    const int32_t rw = m_contentWidth;
    const uint32_t maxW = m_d3d->GetCaps() ? m_d3d->GetCaps()->maxTextureWidth : 0;
    // Room for two regions or for 120 frames of travel, whichever is more: region 200 at 4 pixels
    // a frame gives 680. Wider textures are refilled less often.
    int64_t w = std::max<int64_t>(2 * int64_t(rw), int64_t(120 * m_ppf + rw));
    if (maxW > 0) w = std::min<int64_t>(w, maxW);
    int texW = int(w), texH = m_contentHeight;
    m_d3d->AdjustTextureSize(&texW, &texH);
    std::lock_guard lock(m_lock);
    m_texW = texW;
    m_texH = texH;
    // Decided after AdjustTextureSize, which may have changed the width.
    m_exact = texW == rw;
    m_textureWidth = texW;
    m_textureHeight = texH;
    m_v1 = texH > 0 ? float(m_contentHeight) / float(texH) : 1.0f;
    // A region as wide as the device's limit leaves no travel within a texture, so each lasts only
    // a frame or so and more of them are kept in rotation.
    const int count = maxW == uint32_t(rw) ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_unique<SRenderTextureInfo>();
        const HRESULT hr = m_device->CreateTexture(uint32_t(texW), uint32_t(texH), 1, 0, Format::A8R8G8B8,
                                                   Pool::Default, info->texture.Put());
        if (LT_FAILED(hr)) return hr;
        // The queues hold plain pointers and m_all owns the objects. Moving the unique_ptr does
        // not move the object, so the pointer stays valid.
        m_free.push_back(info.get());
        m_all.push_back(std::move(info));
    }
    // Set only when all textures are in the free queue; the filler is given this flag.
    m_texturesMade = true;
    return S_OK;
}

void CSLTScrollRender::Fill(SRenderTextureInfo* info) {
    SScrollRecord r;
    {
        // Only the cursor step is locked. The pixel copy runs outside, so the render thread does
        // not wait for it.
        std::lock_guard lock(m_lock);
        r = NextScrollRecord(m_cursor, m_ppf, m_contentWidth, m_texW, m_strip.width(), m_exact);
    }
    info->record = r;
    LockedRect lr;
    if (LT_FAILED(info->texture->LockRect(0, &lr, nullptr, 0))) return;
    const int32_t stripW = m_strip.width();
    const int32_t rows = std::min(m_texH, m_strip.height());
    for (int32_t y = 0; y < rows; ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch);
        const auto* src = reinterpret_cast<const uint32_t*>(m_strip.constScanLine(y));
        int32_t x = 0, column = r.xOffset;
        // With offset -200 in a texture of 680, 200 blank pixels come first and 480 are left for
        // the strip from column 0.
        if (column < 0) {
            const int32_t blank = std::min(-column, m_texW);
            std::fill(dst, dst + blank, m_blank);
            x = blank;
            column = 0;
        }
        column %= stripW;
        // Runs on past the strip's end from its start. A strip of 300 fills those 480 pixels as
        // 300 and then 180.
        while (x < m_texW) {
            const int32_t n = std::min(m_texW - x, stripW - column);
            std::copy_n(src + column, n, dst + x);
            x += n;
            column = 0;
        }
    }
    info->texture->UnlockRect(0);
}

uint32_t CSLTScrollRender::ThreadProc() {
    return RunTextureFiller(StopEvent(), m_texturesMade, m_lock, m_free, m_ready,
                            [this](SRenderTextureInfo* info) { Fill(info); });
}

HRESULT CSLTScrollRender::PrepareFrame() {
    if (!Playing()) return S_OK;
    const int32_t frame = FrameCounter();
    // Several calls within one frame move the text only once. The frame is noted only after a
    // texture was found, so a failed call can be repeated.
    if (frame == m_lastPrepared) return S_OK;
    CIRBase::PrepareFrame();
    std::lock_guard lock(m_lock);
    TakeNextReady(m_current, m_current && m_current->record.framesLeft == 0, m_free, m_ready);
    // Nothing ready yet: this frame fails and the next call tries again.
    if (!m_current || !m_current->texture) return E_FAIL;
    m_lastPrepared = frame;
    m_texture = m_current->texture;
    SScrollRecord& r = m_current->record;
    if (r.framesLeft > 0) {
        // The window in texture pixels, before it becomes u0 and u1. In a texture of 680 with
        // region 200 and 4 pixels a frame, the third frame shows 8 to 208.
        double a = r.fraction, b = double(m_contentWidth) + r.fraction;
        if (m_exact) {
            a = double(RoundAway(a));
            b = double(RoundAway(b));
        }
        m_u0 = float(a / m_texW);
        m_u1 = float(b / m_texW);
        r.fraction += float(m_ppf);
        r.framesLeft -= 1;
    }
    return S_OK;
}

HRESULT CSLTScrollRender::RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) {
    if (!m_texture) return E_FAIL;
    return CIRBase::RenderRect(rect, list, flags);
}

HRESULT CSLTScrollRender::Stop() {
    return CIRBase::Stop();
}

HRESULT CSLTScrollRender::SkipFrame() {
    return S_OK;
}

// The strip is drawn in Create alone, so there is nothing to redraw here.
HRESULT CSLTScrollRender::RefreshContent() {
    return S_OK;
}

HRESULT CSLTScrollRender::GetItem(IItem** out) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    if (!m_data) return E_FAIL;
    return m_data->QueryInterface(IID_IItem, reinterpret_cast<void**>(out));
}

HRESULT CSLTScrollRender::Close() {
    // Ended before the lock is taken, because the filler takes the same lock and holds pointers to
    // the textures freed below.
    End();
    {
        std::lock_guard lock(m_lock);
        m_current = nullptr;
        m_free.clear();
        m_ready.clear();
        m_all.clear();
        m_texturesMade = false;
    }
    m_strip = QImage();
    CIRBase::Close();
    m_data = nullptr;
    return S_OK;
}

HRESULT GetScrollSLTFrameCount(ISingleLineText* text, float frameInterval, int32_t width, int32_t,
                               int32_t* frames, const QString& workFolder) {
    if (!text || !frames) return lt::E_PARAM;
    ComPtr<IItem> item;
    if (LT_FAILED(text->QueryInterface(IID_IItem, item.PutVoid())) || !item ||
        item->GetKind() != ITEM_SINGLELINETEXT)
        return lt::E_PARAM;
    double ppf = 0;
    HRESULT hr = ScrollPixelsPerFrame(text, frameInterval, &ppf);
    if (LT_FAILED(hr)) return hr;
    QString content;
    hr = GetSingleLineText(text, content, workFolder);
    if (LT_FAILED(hr)) return hr;
    LOGFONTW lf;
    text->GetLogFont(&lf);
    const QSize size = GdiTextExtent(LogFontToQFont(lf), content, text->GetWordSpacing());
    // A strip of 700 repeated 3 times at 4 pixels a frame takes 2100 / 4 = 525 frames. A part
    // frame is cut off, and a repeat count of zero or less gives 0 frames.
    const double distance =
        double(RoundAway(double(StripWidthOf(size.width(), width, text->GetIsHeadConnectTail())) *
                         std::max(text->GetRepeatCount(), 0)));
    *frames = int32_t(std::min<double>(distance / ppf, INT32_MAX));
    return S_OK;
}
