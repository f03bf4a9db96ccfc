/*
 * Turns three blanking shares into pixel positions, paints them as a wave and lets the mouse and
 * the arrow keys shift them. Draw comes first, since it makes the first pixel positions; later
 * draws work the edge shares back out of the pixels that Press, Move and Arrow have changed. Press
 * picks a target, Move drags it and Release ends the drag, while the last target stays remembered
 * for Arrow.
 */
#include "BlankingPhase.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace lt::screensetup {

// The cast cuts off, so 0.257 gives 25; a fraction within 0.00001 of the next whole percent is
// raised to it.
int WholePercent(float f) {
    const int whole = int(100.0f * f);
    return std::fabs(f - float(whole + 1) / 100.0f) <= 0.00001f ? whole + 1 : whole;
}

// The end share is measured from the right, while m_e is a position from the left: an end share of
// 0.25 becomes 0.75.
CBlankingPhase::CBlankingPhase(QSize client, SBlankingShares shares)
    : m_size(client), m_s(shares.start), m_e(1.0f - shares.end), m_w(shares.lineSwitch) {}

// On a client 520 wide the span is 400. With edges at 0.25 and 0.75 and m_w at 0.5, the marker
// stands at 400 * 0.5 * 0.5 + 160 = 260.
int CBlankingPhase::SwitchX() const {
    return int(Span() * (m_e - m_s) * m_w + float(m_x1));
}

SBlankingShares CBlankingPhase::Draw(QImage& image, const std::function<QString(const char*)>& texts) {
    const float span = Span();
    // Shares become pixels just once. Doing it again would throw away what a drag has put into
    // m_x1 and m_x2.
    if (m_first) {
        m_x1 = int(span * m_s + kMargin);
        m_x2 = int(span * m_e + kMargin);
        m_first = false;
    } else if (span > 0) {
        // With a span of 400, an edge dragged to 163 gives 103 / 400 = 0.2575, labelled and
        // returned as 25 percent.
        m_s = float(m_x1 - kMargin) / span;
        m_e = float(m_x2 - kMargin) / span;
    }
    const int h = m_size.height(), yE = EnabledLevel(), yD = DisabledLevel();
    const int xs = SwitchX();
    int k = WholePercent(m_s), x = WholePercent(1.0f - m_e), m = 0;
    // Taken before x is replaced below, so the closing line depends on the real share after the
    // disable edge.
    const bool drawBefore = k != 0, drawAfter = x != 0;
    // The three labels must add up to 100. With the edges together there is no middle part and x
    // takes the rest; otherwise the middle takes whatever the two cut-off shares leave.
    if (m_x1 == m_x2)
        x = 100 - k;
    else
        m = 100 - x - k;
    m_labels = {k, m, x, WholePercent(m_w)};

    image = QImage(m_size, QImage::Format_ARGB32);
    // An empty client size gives a null image. Painting is then skipped, but the labels and the
    // returned shares are still worked out.
    if (!image.isNull()) {
        image.fill(QColor::fromRgba(0xFFECE9D8));
        QPainter p(&image);
        p.setPen(QPen(QColor::fromRgba(0xFFACA899), 2));
        p.drawRect(QRect(QPoint(0, 0), m_size).adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(m_x1, yE, m_x2, yE);
        p.drawLine(m_x1, yE, m_x1, yD);
        p.drawLine(m_x2, yE, m_x2, yD);
        p.drawLine(xs, 0, xs, yE);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({{xs - 5, yE - 10}, {xs + 5, yE - 10}, {xs, yE}}));
        if (drawBefore) p.drawLine(kMargin, yD, m_x1, yD);
        if (drawAfter) p.drawLine(m_x2, yD, Right(), yD);

        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(8);
        p.setFont(font);
        const QFontMetrics fm(font);
        auto at = [&](const QString& text, int left, int top) {
            p.drawText(QRect(left, top, fm.horizontalAdvance(text) + 1, fm.height()),
                       Qt::AlignLeft | Qt::AlignTop, text);
        };
        const QString kText = QStringLiteral("%1%").arg(k), mText = QStringLiteral("%1%").arg(m),
                      xText = QStringLiteral("%1%").arg(x),
                      wText = QStringLiteral("%1%").arg(m_labels.lineSwitch);
        const int kTop = yD - 10 - fm.height() / 2;
        at(kText, m_x1 - fm.horizontalAdvance(kText) - 5, kTop);
        const QString open = texts("ScreenSetup_IDS_Open4051");
        at(open, m_x1 - fm.horizontalAdvance(open) - 3, kTop - int(1.2 * fm.height()));
        at(mText, (m_x1 + m_x2) / 2 - fm.horizontalAdvance(mText) / 2, h / 2 - fm.height() / 2);
        at(xText, m_x2 + 5, kTop);
        at(texts("ScreenSetup_IDS_Close4051"), m_x2 + 5, kTop - int(1.2 * fm.height()));
        const int wTop = yE / 2 + 5;
        at(wText, xs + 5, wTop);
        at(texts("ScreenSetup_IDS_LineSwitch"), xs + 5, wTop - fm.height());
    }
    // The edge shares go back as whole percents, while the switch share keeps its fraction.
    return {float(k) / 100.0f, float(x) / 100.0f, m_w};
}

// Edges are caught between the two levels and the marker only above the upper one, so they never
// compete for the same point.
CBlankingPhase::Target CBlankingPhase::HitTest(int x, int y) const {
    const int yE = EnabledLevel(), yD = DisabledLevel();
    const bool edges = y >= yE && y <= yD;
    if (edges && std::abs(x - m_x1) <= kZone) return kEnable;
    if (edges && std::abs(x - m_x2) <= kZone) return kDisable;
    if (y >= 0 && y < yE && std::abs(x - SwitchX()) <= kZone) return kSwitch;
    return kNone;
}

// Besides choosing the target, this puts a caught edge at the pointer at once. With both edges at
// 200, a press at 203 takes the disable edge and one at 200 the enable edge. A press on nothing
// also clears m_last, so the arrow keys then have no target.
void CBlankingPhase::Press(int x, int y) {
    m_press = 1;
    const int yE = EnabledLevel(), yD = DisabledLevel();
    const bool edges = y >= yE && y <= yD;
    // Of two coinciding edges the one on the pointer's side is taken.
    if (edges && std::abs(x - m_x1) <= kZone)
        m_target = 2 * x > m_x1 + m_x2 ? kDisable : kEnable;
    else if (edges && std::abs(x - m_x2) <= kZone)
        m_target = 2 * x < m_x1 + m_x2 ? kEnable : kDisable;
    else if (y >= 0 && y < yE && std::abs(x - SwitchX()) <= kZone)
        m_target = kSwitch;
    else
        m_target = kNone;
    if (m_target == kEnable) m_x1 = x;
    if (m_target == kDisable) m_x2 = x;
    m_last = m_target;
}

bool CBlankingPhase::Move(int x) {
    if (!m_press) return false;
    // Keeps edges inside the margins however far the pointer leaves the client.
    x = std::clamp(x, int(kMargin), Right());
    if (m_target == kEnable) {
        m_x1 = x;
        // An edge dragged over the other pushes it along, which keeps m_x1 <= m_x2.
        if (m_x1 >= m_x2) m_x2 = m_x1;
    } else if (m_target == kDisable) {
        m_x2 = x;
        if (m_x1 >= m_x2) m_x1 = m_x2;
    } else if (m_target == kSwitch) {
        // q is the enabled width in pixels. With edges at 0.25 and 0.75 of 400 it is 200, and a
        // pointer at 310 gives 150 / 200 = 0.75. With no enabled width the division is skipped and
        // m_w stays.
        const float q = Span() * (m_e - m_s);
        if (std::fabs(q) > 0.00001f) m_w = std::clamp(float(x) - Span() * m_s - kMargin, 0.0f, q) / q;
    }
    m_press = 2;
    return true;
}

// m_last is kept on purpose of Arrow, which acts after the button is up.
void CBlankingPhase::Release() {
    m_press = 0;
    m_target = kNone;
}

// Shares and pixels are stepped together by one percent, 4 pixels on a span of 400, because the
// next Draw reads the edges from the pixels alone.
bool CBlankingPhase::Arrow(bool right) {
    const float d = Span() * 0.01f;
    auto toStart = [&] { m_s = m_e = 0, m_x1 = m_x2 = kMargin; };
    // m_e needs no value here: the next Draw works out 1 from m_x2.
    auto toEnd = [&] { m_s = 1, m_x1 = m_x2 = Right(); };
    switch (m_last) {
        case kEnable:
            if (!right) {
                if (WholePercent(m_s) == 0) return false;
                m_s -= 0.01f;
                m_x1 = int(float(m_x1) - d);
            } else if (WholePercent(1.0f - m_s) == 0 || m_s > 1) {
                toEnd();
            } else {
                // Measured before the step. Edges less than one percent apart count as joined and
                // move on together.
                const int gap = WholePercent(m_e - m_s);
                m_s += 0.01f;
                m_x1 = int(float(m_x1) + d);
                if (gap == 0) m_e = m_s, m_x2 = m_x1;
                // The step may still have carried the enable edge past the disable edge; both are
                // then joined again, at the right end if less than one percent is left.
                if (m_x2 < m_x1 || m_s > m_e) {
                    if (WholePercent(1.0f - m_s) == 0 || m_s > 1)
                        toEnd();
                    else
                        m_e = m_s, m_x2 = m_x1;
                }
            }
            return true;
        case kDisable:
            if (!right) {
                if (WholePercent(m_e) == 0) {
                    toStart();
                    return true;
                }
                const int gap = WholePercent(m_e - m_s);
                m_e -= 0.01f;
                m_x2 = int(float(m_x2) - d);
                if (gap == 0) m_s = m_e, m_x1 = m_x2;
                if (m_x2 < m_x1 || m_e < m_s) {
                    if (WholePercent(m_e) == 0 || m_e < 0)
                        toStart();
                    else
                        m_s = m_e, m_x1 = m_x2;
                }
            } else if (WholePercent(1.0f - m_e) != 0) {
                m_e += 0.01f;
                m_x2 = int(float(m_x2) + d);
                if (m_e > 1) m_e = 1, m_x2 = Right();
            }
            return true;
        case kSwitch:
            // Without an enabled span the marker has no room to move.
            if (m_x1 == m_x2) return false;
            if (!right) {
                if (WholePercent(m_w) != 0) m_w -= 0.01f;
            } else {
                // With less than one percent left the marker jumps to the end, so 0.995 becomes 1
                // and not 1.005.
                m_w = WholePercent(1.0f - m_w) == 0 ? 1.0f : m_w + 0.01f;
            }
            return true;
        case kNone:
            break;
    }
    return false;
}

}  // namespace lt::screensetup
