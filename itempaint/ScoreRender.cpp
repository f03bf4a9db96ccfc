/*
 * Paints a scoreboard with team labels, scores, two pictures and a game clock into the base
 * class's picture, then uploads it. Create and property changes store the score object and redraw,
 * while PrepareFrame advances the clock and redraws on each tick. The score object, the clock text
 * and the painting are shared between threads under m_pictureLock. Draw and ApplyKey take no lock
 * themselves, so their callers must already hold it.
 */
#include "ScoreRender.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <algorithm>

#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"

using lt::ComPtr;

namespace {

enum class VAlign { Centre, Bottom };

// One line centred horizontally in box, centred vertically or at its bottom.
void TextInBox(QPainter& p, const QRect& box, const QString& text, const QFont& font, uint32_t argb,
               VAlign v = VAlign::Centre) {
    const QSize size = GdiTextExtent(font, text, 0);
    // Text wider than the box gets a start left of it: 140 in a box of 100 starts 20 pixels early,
    // and the clip cuts both ends evenly.
    const int x = box.left() + (box.width() - size.width()) / 2;
    const int y = v == VAlign::Centre ? box.top() + (box.height() - size.height()) / 2
                                      : box.bottom() + 1 - size.height();
    // Saved so that the clip of this box does not cut the texts and pictures painted after it.
    p.save();
    p.setClipRect(box);
    GdiTextOut(p, x, y, text, font, 0, ColorFromItemArgb(argb));
    p.restore();
}

// A box from its left, top, right and bottom edges.
QRect Edges(int left, int top, int right, int bottom) {
    // QRect's corners are inclusive, so right and bottom lose one: edges 10 and 30 give a width of
    // 20.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

CScoreRender::CScoreRender() = default;

HRESULT CScoreRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    std::lock_guard lock(m_pictureLock);
    if (!m_score) return E_FAIL;
    return m_score->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CScoreRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                             float frameInterval, int32_t startFrame, int32_t reserved1,
                             const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_SCORE) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    ComPtr<IScore> score;
    // The face is fetched into a local first, so a failure leaves m_score untouched.
    const HRESULT faceStatus = item->QueryInterface(IID_IScore, score.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    std::lock_guard lock(m_pictureLock);
    m_score = score;
    ApplyKey();
    Draw();
    return hr;
}

// Needs m_score to be set. The key is the background colour when the background is transparent,
// otherwise 0.
void CScoreRender::ApplyKey() {
    ComPtr<IItem> item;
    m_score->QueryInterface(IID_IItem, item.PutVoid());
    m_colorKey = m_score->GetBackTransparent() && item ? item->GetBackColor() : 0;
}

HRESULT CScoreRender::PrepareFrame() {
    if (!Playing()) return S_FALSE;
    const HRESULT hr = CIRBase::PrepareFrame();
    if (LT_FAILED(hr)) return hr;
    std::lock_guard lock(m_pictureLock);
    if (!m_score || !m_score->GetIsClockRunning()) return S_OK;
    const int32_t second = GetItemPaintSecond();
    // The clock moves once for each change of the second, not by the time that went by: if the
    // second jumps from 10 to 13, one second is added.
    if (second == m_lastSecond) return S_OK;
    const int32_t total = m_score->GetTotalTime(), elapsed = m_score->GetPassedTime();
    // With a total of 10, the tick from 9 draws 10, and the following second stops the clock
    // without a redraw.
    if (elapsed >= total) {
        // The clock ends at its total, also when the total was lowered under
        // the seconds already run.
        m_score->SetIsClockRunning(0);
        // If the total was lowered to 5 after 8 seconds, the time goes back to 5 and is redrawn. A
        // negative total counts as 0.
        if (elapsed != total) {
            m_score->SetPassedTime(std::max(total, 0));
            Draw();
        }
        return S_OK;
    }
    m_score->SetPassedTime(elapsed + 1);
    Draw();
    m_lastSecond = second;
    return S_OK;
}

HRESULT CScoreRender::RefreshContent() {
    // On the interface thread: the frame state (the base's PrepareFrame) is
    // the render thread's alone; running it here raced with the frame.
    return CIRBase::RefreshContent();
}

HRESULT CScoreRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    // Only S_FALSE from the base leaves the change to be handled here; any other result is final.
    if (hr != S_FALSE) return hr;
    if (!changed) return lt::E_PARAM;
    ComPtr<IScore> score;
    const HRESULT faceStatus = changed->QueryInterface(IID_IScore, score.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    std::lock_guard lock(m_pictureLock);
    m_score = score;
    ApplyKey();
    // While the clock runs, the change is left to the Draw of a later tick.
    if (!m_score->GetIsClockRunning()) Draw();
    return S_OK;
}

HRESULT CScoreRender::Close() {
    // Held throughout, so the score object cannot be released under a Draw on another thread.
    std::lock_guard lock(m_pictureLock);
    const HRESULT hr = CDIBRender::Close();
    m_score = nullptr;
    return hr;
}

QString CScoreRender::ClockText() {
    // Returns a copy made under the lock. Draw sets the text only while the time is shown, so it
    // can be that of an earlier drawing.
    std::lock_guard lock(m_pictureLock);
    return m_clock;
}

void CScoreRender::Draw() {
    if (!m_score || m_picture.isNull()) return;
    IScore& s = *m_score;
    ComPtr<IItem> item;
    s.QueryInterface(IID_IItem, item.PutVoid());
    m_picture.fill((item ? item->GetBackColor() : 0) | 0xFF000000u);
    QPainter p(&m_picture);

    if (s.GetIsShowScore()) {
        LOGFONTW lfM, lfG;
        s.GetLogFontM(&lfM);
        s.GetLogFontG(&lfG);
        const QFont fontM = LogFontToQFont(lfM), fontG = LogFontToQFont(lfG);
        // The home score is padded on the left and the guest score on the right, so 7 and 12 both
        // sit against the middle text and short scores still take three characters.
        const QString home = QString::asprintf("%3d", s.GetScoreM());
        const QString guest = QString::asprintf("%-3d", s.GetScoreG());
        const QString m1 = s.GetTextM1(), m2 = s.GetTextM2(), g1 = s.GetTextG1(), g2 = s.GetTextG2();
        const QString mid = s.GetScoreMid();
        const QSize sm1 = TextExtent(fontM, lfM, m1), sm2 = TextExtent(fontM, lfM, m2);
        const int ws = TextExtent(fontM, lfM, home).width();
        const QSize smid = TextExtent(fontM, lfM, mid);
        const QSize sg1 = TextExtent(fontG, lfG, g1);
        const int g2w = TextExtent(fontG, lfG, g2).width(), wg = TextExtent(fontG, lfG, guest).width();
        const int w1 = sm1.width(), w2 = sm2.width(), wm = smid.width();

        // One row height serves all the texts, from the taller of the first guest label and the
        // middle text.
        const int L = std::max(sg1.height(), smid.height());
        const int X = s.GetScoreX(), Y = s.GetScoreY();
        const bool both = !m1.isEmpty() && !m2.isEmpty();
        // Two home labels are moved two thirds of a row up and down: Y = 100 and L = 30 give rows
        // at 80 and 120. A single label stays level with the score.
        const int T1 = both ? Y - (2 * L) / 3 : Y, T2 = both ? Y + (2 * L) / 3 : Y;
        const int d1 = s.GetTextDistance1(), d2 = s.GetTextDistance2();
        const uint32_t colourM = s.GetScoreColorM(), colourG = s.GetScoreColorG();

        // Everything is placed outward from X, the left edge of the middle text. With X = 300, ws
        // = 60, wm = 20 and wg = 60, home takes 240 to 300 and guest 320 to 380. A first home
        // label 80 wide at distance 10 takes 150 to 230, and its guest label starts at 390.
        TextInBox(p, Edges(X, Y, X + wm, Y + L), mid, fontM, colourM);
        TextInBox(p, Edges(X - ws, Y, X, Y + L), home, fontM, colourM);
        if (!m1.isEmpty()) {
            const int left = X - ws - w1 - d1;
            TextInBox(p, Edges(left, T1, left + w1, T1 + L), m1, fontM, colourM);
        }
        if (!m2.isEmpty()) {
            const int left = X - ws - w2 - d2;
            TextInBox(p, Edges(left, T2, left + w2, T2 + L), m2, fontM, colourM);
        }
        TextInBox(p, Edges(X + wm, Y, X + wm + wg, Y + L), guest, fontG, colourG);
        // A guest label shows only in a row its home label opens.
        if (!m1.isEmpty()) {
            const int left = X + wm + wg + d1;
            TextInBox(p, Edges(left, T1, left + sg1.width(), T1 + L), g1, fontG, colourG);
        }
        if (!m2.isEmpty()) {
            const int left = X + wm + wg + d2;
            TextInBox(p, Edges(left, T2, left + g2w, T2 + L), g2, fontG, colourG);
        }
    }

    if (s.GetIsShowPic()) {
        // Pairs each side's source getter with its box, so that one loop paints both.
        struct {
            HRESULT (IScore::*source)(IFileSource**);
            QRect box;
        } const sides[] = {
            {&IScore::GetFileSourceM,
             QRect(s.GetPicXM(), s.GetPicYM(), s.GetPicWidthM(), s.GetPicXHeightM())},
            {&IScore::GetFileSourceG, QRect(s.GetPicXG(), s.GetPicYG(), s.GetPicWidthG(), s.GetPicHeightG())},
        };
        for (const auto& side : sides) {
            ComPtr<IFileSource> source;
            if (LT_FAILED((s.*side.source)(source.Put())) || !source) continue;
            // A relative path is the base folder's.
            const QString path = source->GetFullPath(m_basePath);
            const QFileInfo info(path);
            // A side without a usable file or with an empty box is left out; the rest is still
            // painted.
            if (path.isEmpty() || !info.isFile() || side.box.isEmpty()) continue;
            const QImage picture = QImageReader(path).read();
            // Stretched to fill the box, without keeping the picture's proportions.
            if (!picture.isNull()) p.drawImage(side.box, picture);
        }
    }

    if (s.GetIsShowTime()) {
        LOGFONTW lf;
        s.GetLogFontTime(&lf);
        const QFont font = LogFontToQFont(lf);
        const int32_t total = s.GetTotalTime(), elapsed = s.GetPassedTime();
        // Counting down from 90 with 25 elapsed leaves 65, shown as 1:05. Time past the total
        // shows as 0 rather than negative.
        const int32_t seconds = std::max(s.GetIsCountDown() ? total - elapsed : elapsed, 0);
        // The form follows the total, not the seconds shown, so it does not change during a run: a
        // clock of 90 with 5 left reads 0:05, one of 45 reads 5 after a space.
        m_clock = total < 60 ? QString::asprintf("%2d", seconds)
                             : QString::asprintf("%d:%.2d", seconds / 60, seconds % 60);
        const QSize size = TextExtent(font, lf, m_clock);
        TextInBox(p, QRect(QPoint(s.GetTimeX(), s.GetTimeY()), size), m_clock, font, s.GetTimeColor(),
                  VAlign::Bottom);
    }
    // The painter has to let go of the picture before the upload reads it.
    p.end();
    UploadPicture();
}
