/*
 * Keeps a painted picture of the time up to date and draws the count-down and count-up timer.
 * Create takes the item's face and paints once; after that RefreshContent repaints when the local
 * second changes, and OnPropertyChanged swaps in a clone of the changed item and repaints. Each
 * repaint goes through Redraw, which fills the background, lets the derived class paint and
 * uploads the picture. OnPropertyChanged calls Redraw with m_pictureLock already held, so that
 * lock must allow the same thread to take it twice.
 */
#include "WallTimeRender.h"

#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"

using lt::ComPtr;

namespace {

// A COLORREF has red in its low byte and a zero high byte, hence the swap and the mask that drops
// alpha.
COLORREF Ref(uint32_t argb) {
    return CIRBase::SwapRedBlue(argb) & 0xFFFFFFu;
}

// Pieces drawn one after the other from x on one row, each in its colour.
struct SPiece {
    QString text;
    COLORREF colour;
};
// The position moves on by the measured width of each piece, so the font must be selected before
// the call. Callers centre the row by measuring the joined text.
void DrawPieces(CDrawContext& dc, int x, int top, int height, const std::vector<SPiece>& pieces) {
    for (const SPiece& p : pieces) {
        if (p.text.isEmpty()) continue;
        const QSize s = dc.Extent(p.text);
        dc.SetTextColor(p.colour);
        dc.DrawText(p.text, QRect(x, top, s.width(), height), LT_DT_LEFT | LT_DT_SINGLELINE);
        x += s.width();
    }
}
QString Joined(const std::vector<SPiece>& pieces) {
    QString s;
    for (const SPiece& p : pieces) s += p.text;
    return s;
}

}  // namespace

// --- the shared part --------------------------------------------------------

std::tm CWallTimeRender::LocalTime(int64_t seconds) {
    std::tm t{};
    const std::time_t s = std::time_t(seconds);
    // On failure the result is all zeros rather than whatever was written so far.
    if (!localtime_r(&s, &t)) t = std::tm{};
    return t;
}

HRESULT CWallTimeRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                                float frameInterval, int32_t startFrame, int32_t reserved1,
                                const QString& basePath, int32_t reserved2) {
    // The kind is checked before the base sets anything up, so a wrong item leaves the renderer
    // untouched.
    if (!item || item->GetKind() != m_kind) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    {
        std::lock_guard lock(m_pictureLock);
        // Here the face is queried from the item itself; later changes replace it with a clone.
        const HRESULT faceStatus = TakeFace(item, false);
        if (LT_FAILED(faceStatus)) return faceStatus;
    }
    Redraw();
    return hr;
}

HRESULT CWallTimeRender::RefreshContent() {
    // On the interface thread: the frame state (the base's PrepareFrame) is
    // the render thread's alone; running it here raced with the frame.
    const HRESULT hr = CIRBase::RefreshContent();
    if (LT_FAILED(hr)) return hr;
    const int32_t second = LocalTime(GetItemPaintTime()).tm_sec;
    // m_lastSecond starts at -1, which no real second equals, so the first refresh always redraws.
    if (second != m_lastSecond) {
        Redraw();
        m_lastSecond = second;
    }
    return hr;
}

HRESULT CWallTimeRender::PrepareFrame() {
    if (!Playing()) return S_FALSE;
    return CIRBase::PrepareFrame();
}

HRESULT CWallTimeRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    // Only S_FALSE, a property the base did not handle, goes on to a new face and a redraw.
    if (hr != S_FALSE) return hr;
    if (!changed) return lt::E_PARAM;
    std::lock_guard lock(m_pictureLock);
    // The whole face is replaced, so the property name need not be looked at. TakeFace assigns
    // only on success, so after a failure the old face stays in use.
    const HRESULT faceStatus = TakeFace(changed, true);
    if (LT_FAILED(faceStatus)) return faceStatus;
    Redraw();
    return S_OK;
}

HRESULT CWallTimeRender::Close() {
    const HRESULT hr = CDIBRender::Close();
    std::lock_guard lock(m_pictureLock);
    // Once the face is gone, Redraw returns early and GetItem answers E_FAIL.
    ReleaseFace();
    return hr;
}

HRESULT CWallTimeRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    std::lock_guard lock(m_pictureLock);
    if (!Face()) return E_FAIL;
    return Face()->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

void CWallTimeRender::RecordCalls(bool on) {
    std::lock_guard lock(m_pictureLock);
    m_record = on;
}

std::vector<SDrawCall> CWallTimeRender::Calls() {
    std::lock_guard lock(m_pictureLock);
    // Returned as a copy, so the caller can read it while the next redraw replaces the list.
    return m_calls;
}

uint32_t CWallTimeRender::BackColour() {
    ComPtr<IItem> item;
    if (!Face() || LT_FAILED(Face()->QueryInterface(IID_IItem, item.PutVoid())) || !item) return 0;
    return item->GetBackColor();
}

void CWallTimeRender::Redraw() {
    std::lock_guard lock(m_pictureLock);
    // There is nothing to paint on without a picture, and nothing to paint after Close has
    // released the face.
    if (m_picture.isNull() || !Face()) return;
    std::vector<SDrawCall> calls;
    {
        // The inner scope ends the draw context before the picture is uploaded. Without recording,
        // the list stays empty and replaces the calls kept earlier.
        CDrawContext dc(m_picture, m_record ? &calls : nullptr);
        dc.Fill(Ref(BackColour()));
        Paint(dc);
    }
    m_calls = std::move(calls);
    UploadPicture();
    m_redraws.fetch_add(1);
}

// --- the timer -------------------------------------------------------------

void CCalcTimeRender::Paint(CDrawContext& dc) {
    // Splits the distance to the end time into the shown parts, then draws them centred, on one
    // line or in rows. It reads the face without locking, because Redraw calls it under the
    // picture lock.
    ICalcTime* f = m_face.Get();
    const bool colon = f->GetStyle() != 0;
    const bool sd = f->GetIsShowDayCount(), sh = f->GetIsShowHourCount(), sm = f->GetIsShowMinuteCount(),
               ss = f->GetIsShowSecondCount();

    QString du = GetLangString(QStringLiteral("IDS_DISPLAY_DAY")), hu, mu, su;
    if (colon) {
        hu = mu = QStringLiteral(":");
    } else {
        hu = GetLangString(QStringLiteral("IDS_DISPLAY_HOUR"));
        mu = GetLangString(QStringLiteral("IDS_DISPLAY_MINUTE"));
        su = GetLangString(QStringLiteral("IDS_DISPLAY_SECOND"));
    }
    if (!sd) du.clear();
    if (!sh) hu.clear();
    if (!sm) mu.clear();
    if (!ss) su.clear();
    if (colon) {
        // A colon stands only between two shown parts: hours and minutes give 05:30, hours alone
        // give 05. The day keeps its word in both styles.
        if (!ss) mu.clear();
        if (!sm && !ss) hu.clear();
    }

    LOGFONTW lf;
    f->GetLogFont(&lf);
    dc.SetFont(lf);
    const COLORREF textColour = Ref(f->GetTextColor());

    // Both times as seconds since 1970; the system decides daylight saving.
    const SYSTEMTIME e = f->GetEndDateTime();
    int64_t end = 0;
    // An end time without a usable year counts as 0, the start of 1970; so does one mktime cannot
    // convert.
    if (e.wYear >= 1900) {
        std::tm t{};
        t.tm_year = e.wYear - 1900;
        t.tm_mon = e.wMonth - 1;
        t.tm_mday = e.wDay;
        t.tm_hour = e.wHour;
        t.tm_min = e.wMinute;
        t.tm_sec = e.wSecond;
        t.tm_isdst = -1;
        const std::time_t made = std::mktime(&t);
        end = made == std::time_t(-1) ? 0 : int64_t(made);
    }
    const int64_t now = GetItemPaintTime();
    // Held at 0 on the wrong side of the end time: a count-down stays at zero once it is over, a
    // count-up until it begins.
    const int64_t d = f->GetBeToEndTime() ? (now < end ? end - now : 0) : (now > end ? now - end : 0);
    const int64_t days = d / 86400;
    // For d = 93784 this gives 1 day, 2 hours (26 - 24), 3 minutes (1563 - 1560) and 4 seconds
    // (93784 - 93780).
    int64_t hours = d / 3600 - days * 24, minutes = d / 60 - (d / 3600) * 60, seconds = d - (d / 60) * 60;

    QString dt, ht, mt, st;
    // Hidden parts are carried downwards. With 93784 seconds, hiding the days shows 26 hours,
    // hiding days and hours shows 1563 minutes, and seconds alone show 93784. What is smaller than
    // the last shown part is dropped.
    if (sd) {
        dt = QString::number(days);
        if (sh)
            ht = QString::asprintf("%02lld", static_cast<long long>(hours));
        else
            minutes += hours * 60;
    } else if (sh) {
        ht = QString::asprintf("%02lld", static_cast<long long>(hours + days * 24));
    } else {
        minutes += (hours + days * 24) * 60;
    }
    if (sm)
        mt = QString::asprintf("%02lld", static_cast<long long>(minutes));
    else
        seconds += minutes * 60;
    if (ss) st = QString::asprintf("%02lld", static_cast<long long>(seconds));

    const QString prefix = f->GetPrefix();
    const int w = m_picture.width(), h = m_picture.height();
    std::vector<SPiece> dayPieces, timePieces;
    if (sd) dayPieces = {{dt, Ref(f->GetDayCountColor())}, {du, textColour}};
    if (sh) timePieces.push_back({ht, Ref(f->GetHourCountColor())}), timePieces.push_back({hu, textColour});
    if (sm) timePieces.push_back({mt, Ref(f->GetMinuteCountColor())}), timePieces.push_back({mu, textColour});
    if (ss) timePieces.push_back({st, Ref(f->GetSecondCountColor())}), timePieces.push_back({su, textColour});

    if (!f->GetIsMultiLine()) {
        std::vector<SPiece> line{{prefix, textColour}};
        line.insert(line.end(), dayPieces.begin(), dayPieces.end());
        line.insert(line.end(), timePieces.begin(), timePieces.end());
        const QSize size = dc.Extent(Joined(line));
        DrawPieces(dc, (w - size.width()) / 2, (h - size.height()) / 2, size.height(), line);
        return;
    }
    const QString block = prefix + QLatin1Char('\n') + dt + du + QLatin1Char('\n') + Joined(timePieces);
    const int blockHeight = dc.Extent(block).height();
    const int lineHeight = dc.Extent(prefix).height();
    int top = (h - blockHeight) / 2;
    dc.SetTextColor(textColour);
    // An empty prefix is not drawn but still takes up its row.
    if (!prefix.isEmpty()) dc.DrawText(prefix, QRect(0, top, w, lineHeight), LT_DT_CENTER | LT_DT_SINGLELINE);
    top += lineHeight;
    if (sd) {
        DrawPieces(dc, (w - dc.Extent(Joined(dayPieces)).width()) / 2, top, lineHeight, dayPieces);
        top += lineHeight;
    }
    if (!timePieces.empty())
        DrawPieces(dc, (w - dc.Extent(Joined(timePieces)).width()) / 2, top, lineHeight, timePieces);
}
