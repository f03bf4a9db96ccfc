/*
 * Paints the receiving cards as rows of grouped values onto the picture that lies under the
 * widget, then puts the result on the screen. A paint runs from paintEvent through DrawPanel and
 * LayoutCards to DrawCardValues, which both measures and draws a card. The measuring leaves the
 * content size behind, and Clamp limits the pan offsets by it. The mouse, wheel and key handlers
 * pan by changing the offsets, clamping them and repainting, and they do so only while a press
 * inside the area has made the panel active.
 */
#include "MonitoringRcvInfoDlgStyle2.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "CardWork.h"
#include "LibraryState.h"
#include "MonitorDrawing.h"
#include "MonitorRecords.h"
#include "MonitoringDlg.h"
#include "MonitoringRcvInfoDlgStyle1.h"
#include "Zk4ScreenSetup.h"
#include "controls/Backdrop.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

constexpr float kMinGroupWidth = 110;
// Title and picture height add up to the 84 that LayoutCards and DrawCardValues write as a plain
// number, so a change to either must be carried into both.
constexpr float kTitleHeight = 20;
constexpr float kPictureHeight = 64;
constexpr float kPictureOpacity = 0.8f;
constexpr float kWheelStep = 50;
constexpr float kKeyStep = 10;
const QColor kBlack = QColor::fromRgba(0xFF000000);
const QColor kCaption = QColor::fromRgba(0xC8000000);
const QColor kOutline = QColor::fromRgba(0x32808080);
const QColor kBlockTint = QColor::fromRgba(0x0A000000);
const QColor kActiveFrame = QColor::fromRgba(0x6400FF00);

QFont SystemFont(int points) {
    QFont f(QStringLiteral("system"));
    f.setPointSize(points);
    return f;
}

QFont HeadingFont() {
    QFont f(QString::fromUtf16(u"微软雅黑"));
    f.setPointSize(14);
    f.setBold(true);
    return f;
}

// Every level other than 0 gets the same red, so the panel does not tell higher levels apart.
QColor LevelColour(uint32_t level) {
    return level == 0 ? QColor::fromRgba(0xC8000000) : QColor::fromRgba(0xC8FF0000);
}

// Both do nothing without a painter: the block is only measured.
void Outline(QPainter* p, const QRectF& r) {
    if (!p) return;
    QPainterPath path;
    AddRoundRectPath(path, float(r.x()), float(r.y()), float(r.width()), float(r.height()), 3.0f);
    p->setPen(QPen(kOutline, 1.5));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
}

void Text(QPainter* p, const QRectF& r, const QFont& font, const QColor& colour, const QString& text) {
    if (!p) return;
    p->setFont(font);
    p->setPen(colour);
    p->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

struct SSubCell {
    // A cell that is not shown stays in its group with width 0 and is passed over when drawing.
    bool shown = false;
    QString caption;
    QString value;
    // Measured in place of the value, so a column with a fixed template keeps its width while the
    // number changes and lines up from card to card. A longer value is wrapped inside the cell.
    QString widthTemplate;
    uint32_t level = 0;
};

struct SGroup {
    QString title;  // the heading of the two heading groups
    int picture = 0;
    // A heading group draws just its first cell, so cells must not be empty then.
    bool heading = false;
    std::vector<SSubCell> cells;
};

QString Key(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

uint32_t Level(int channel, float value) {
    return ClassifyValue(RangeTable[size_t(channel)], 1, value);
}

// The groups of one card, left to right; absent groups are left out.
std::vector<SGroup> Groups(const ScreenRCVStateInfo& r) {
    const uint8_t* a = r.answer;
    const MonitorItemSwitches& f = ShowFlags;
    const QString zero = QStringLiteral("0.00");
    const auto one = [](float v) { return QString::asprintf("%.1f", double(v)); };
    std::vector<SGroup> groups;
    const uint32_t indexLevel = Level(kChCardIndex, float(r.CardIndex()));
    if (f.RcvIndex) {
        const QString n = QString::number(r.CardIndex() + 1);
        groups.push_back(
            {QString::fromUtf16(u"序号"), 0, true, {{true, QString::fromUtf16(u"序号:"), n, n, indexLevel}}});
    }
    // Added whatever the switches say, so a shown card has at least this group. It takes the level
    // of the card index, and both headings change colour together.
    groups.push_back({QString::fromUtf16(u"版本号"),
                      0,
                      true,
                      {{true, QString::fromUtf16(u"版本号"), RecordProductName(r), zero, indexLevel}}});
    if (f.ExternTemp)
        groups.push_back({QString::fromUtf16(u"温度(°C)"),
                          8160,
                          false,
                          {{true, QString::fromUtf16(u"外部:"), one(AnswerTemperature(a)), zero,
                            Level(kChTemperature, AnswerTemperature(a))}}});
    if (f.Humidity) {
        const float h = MonitorReading(a, kChHumidity);
        groups.push_back({QString::fromUtf16(u"湿度(RH)"),
                          8163,
                          false,
                          {{true, QString::fromUtf16(u"湿度:"), QString::asprintf("%.1f%%", double(h)), zero,
                            Level(kChHumidity, h)}}});
    }
    // One switch is enough to bring the group. With the battery alone on, the other three cells
    // have width 0 and the battery cell gets the whole group width.
    if (f.RcvVoltage || f.FirstExternVoltage || f.SecondExternVoltage || f.BatteryVoltage) {
        const auto volts = [&](bool shown, const char16_t* caption, int channel, float v) {
            return SSubCell{shown, QString::fromUtf16(caption), one(v), zero, Level(channel, v)};
        };
        groups.push_back(
            {QString::fromUtf16(u"电压(V)"),
             8162,
             false,
             {volts(f.RcvVoltage, u"接收卡:", kChRcvVoltage, DecodeRcvVoltage(a)),
              volts(f.FirstExternVoltage, u"第1路:", kChFirstExtVoltage, DecodeFirstExtVoltage(a)),
              volts(f.SecondExternVoltage, u"第2路:", kChSecondExtVoltage, DecodeSecondExtVoltage(a)),
              volts(f.BatteryVoltage, u"电池:", kChBatteryVoltage, DecodeBatteryVoltage(a))}});
    }
    // Any nonzero byte reads as over the limit, while the colour comes from the range table: word
    // and colour are decided separately.
    if (f.Smoke)
        groups.push_back({QString::fromUtf16(u"烟雾"),
                          8164,
                          false,
                          {{true, QString::fromUtf16(u"烟雾:"), Key(a[93] ? "IDS_Overproof" : "IDS_Normal"),
                            QString::fromUtf16(u"未超标"), Level(kChSmoke, a[93])}}});
    if (f.RelayState) {
        SGroup relays{QString::fromUtf16(u"继电器"), 8187, false, {}};
        const CZk4Config* config = Entry().Config();
        // Bits 0 to 3 of byte 94 are the four relays, a set bit reading as open: 0x05 gives open,
        // shut, open, shut. The level is taken from the whole byte, so the four cells share one
        // colour.
        for (int i = 0; i < 4; ++i) {
            const QString v = Key(a[94] & (1 << i) ? "IDS_Open" : "IDS_Shut");
            relays.cells.push_back({true,
                                    (config ? config->GetRelayName(i) : QString()) + QStringLiteral(":"), v,
                                    v, Level(kChRelayState, a[94])});
        }
        groups.push_back(std::move(relays));
    }
    // Graded by IsNetLineNormal alone, not by the range table, so the level is 0 or 1.
    if (f.NetLine) {
        const bool normal = IsNetLineNormal(r);
        const QString v = Key(normal ? "IDS_Normal" : "IDS_NotNormal");
        groups.push_back({QString::fromUtf16(u"网线"),
                          8165,
                          false,
                          {{true, QString::fromUtf16(u"网线:"), v, v, normal ? 0u : 1u}}});
    }
    return groups;
}

}  // namespace

CMonitoringRcvInfoDlgStyle2::CMonitoringRcvInfoDlgStyle2(QWidget* parent) : QWidget(parent) {
    WithId(this, kDialogId);
    resize(Dlu(0, 0, 548, 343).size());
    // Two dialog units narrower than the widget, which leaves a strip at the right where a press
    // moves the window instead of panning.
    m_area = Dlu(0, 0, 546, 343);
    setFocusPolicy(Qt::ClickFocus);
    // Groups reads ShowFlags while painting, so the stored switches are loaded before the first
    // paint.
    LoadShowFlags();
    LocalizeDialog(this, kDialogId);
    StretchPanelArea();
    // On the application the filter also sees keys meant for other widgets of this window, so
    // panning by key does not need the focus to be on the panel.
    qApp->installEventFilter(this);
    m_initialised = true;
}

CMonitoringRcvInfoDlgStyle2::~CMonitoringRcvInfoDlgStyle2() {
    qApp->removeEventFilter(this);
}

void CMonitoringRcvInfoDlgStyle2::StretchPanelArea() {
    m_area.setBottom(rect().bottom());
}

// Keeps the content from being panned out of view. Content larger than the view may go from view -
// content to 0: for 500 and 800, from -300 to 0. Smaller content may move within the free room:
// for 500 and 300, from 0 to 200. The content size is that of the latest paint, and 0 before the
// first.
void CMonitoringRcvInfoDlgStyle2::Clamp() {
    const auto clamp = [](float& offset, float view, float content) {
        if (content > view) {
            if (offset > 0) offset = 0;
            if (offset < view - content) offset = view - content;
        } else {
            if (offset > view - content) offset = view - content;
            if (offset < 0) offset = 0;
        }
    };
    clamp(m_offsetX, float(m_area.width()), m_contentWidth);
    clamp(m_offsetY, float(m_area.height()), m_contentHeight);
}

void CMonitoringRcvInfoDlgStyle2::paintEvent(QPaintEvent*) {
    QImage frame = PictureUnder(this);
    if (frame.isNull()) return;
    {
        // The inner block ends this painter before the image is used as a source below.
        QPainter p(&frame);
        DrawPanel(p);
    }
    QPainter(this).drawImage(0, 0, frame);
}

void CMonitoringRcvInfoDlgStyle2::DrawPanel(QPainter& p) {
    p.translate(m_offsetX, m_offsetY);
    // Taking the offset off again holds the clip at the area's place on screen while the content
    // moves: with left 0 and offset -300 it starts at 300, which the translation brings back to 0.
    const QRectF area(m_area.left() - m_offsetX, m_area.top() - m_offsetY, m_area.width(), m_area.height());
    p.setClipRect(area);
    LayoutCards(p, float(m_area.left()), float(m_area.top()));
    p.setRenderHint(QPainter::Antialiasing);
    if (m_active) {
        QPainterPath path;
        AddRoundRectPath(path, float(area.x()), float(area.y()), float(area.width()), float(area.height()),
                         3.0f);
        p.setPen(QPen(kActiveFrame, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

// Goes through the cards out of sight too, because Clamp needs the full content size. With h 20
// the first block is 124 high and each further one 20, so ten cards give 304.
void CMonitoringRcvInfoDlgStyle2::LayoutCards(QPainter& p, float x0, float y0) {
    const float h = float(QFontMetricsF(SystemFont(14)).height());
    const QRectF clip = p.clipBoundingRect();
    m_contentWidth = 0;
    m_contentHeight = 0;
    m_notFirst = false;
    bool drawn = false;
    for (const auto& r : RcvStateList) {
        if (!RecordShown(*r)) continue;
        // Set at the second shown card, not the second in the list, so the titles appear even when
        // earlier records are filtered out. DrawCardValues reads it to choose the tall or the low
        // layout.
        if (drawn) m_notFirst = true;
        // Blocks outside the clip are measured, not drawn.
        const float y = y0 + m_contentHeight;
        // Must agree with the height DrawCardValues returns, or blocks at the edge of the clip
        // would be wrongly left out or drawn for nothing.
        const float height = m_notFirst ? h : 84 + 2 * h;
        const bool paint = y < float(clip.bottom()) && y + height > float(clip.top());
        const QSizeF block = DrawCardBlock(p, *r, x0, y, paint);
        m_contentWidth = std::max(m_contentWidth, float(block.width()));
        m_contentHeight += float(block.height());
        drawn = true;
    }
}

QSizeF CMonitoringRcvInfoDlgStyle2::DrawCardBlock(QPainter& p, const ScreenRCVStateInfo& record, float x,
                                                  float y, bool paint) {
    // The values come first because the width of the block is known only afterwards; the faint
    // tint then lies over them.
    const QSizeF size = DrawCardValues(p, record, x, y, paint);
    if (!paint) return size;
    const QRectF block(x, y, size.width(), size.height());
    Outline(&p, block);
    p.fillRect(block, kBlockTint);
    return size;
}

QSizeF CMonitoringRcvInfoDlgStyle2::DrawCardValues(QPainter& painter, const ScreenRCVStateInfo& record,
                                                   float x, float y, bool paint) {
    // Null while measuring, which Outline and Text accept. The widths are worked out the same way
    // in both cases, so the content size does not depend on what is visible.
    QPainter* p = paint ? &painter : nullptr;
    const QFont small = SystemFont(8), large = SystemFont(14), heading = HeadingFont();
    const QFontMetricsF smallMetrics(small), largeMetrics(large);
    const float h = float(largeMetrics.height());
    float left = x;
    for (const SGroup& g : Groups(record)) {
        std::vector<float> widths;
        float sum = 0;
        int present = 0;
        for (const SSubCell& c : g.cells) {
            const float w = c.shown ? float(std::max(smallMetrics.horizontalAdvance(c.caption),
                                                     largeMetrics.horizontalAdvance(c.widthTemplate)))
                                    : 0.0f;
            widths.push_back(w);
            sum += w;
            present += c.shown ? 1 : 0;
        }
        // A group narrower than 110 is widened and the spare room split evenly among its shown
        // cells: 30 and 40 sum to 70, the spare 40 gives 20 each, and they become 50 and 60 wide.
        const float spare = std::max(0.0f, kMinGroupWidth - sum);
        const float share = present > 0 ? spare / float(present) : 0.0f;
        const float W = sum + spare;

        if (g.heading) {
            const SSubCell& c = g.cells.front();
            // The title box takes the height that title, picture and caption line have in the
            // other groups, 84 + h, so the value below it lands on the same line as theirs.
            if (!m_notFirst) {
                Outline(p, QRectF(left, y, W, 84 + h));
                Text(p, QRectF(left, y + kTitleHeight, W, kPictureHeight), heading, kBlack, g.title);
                const QRectF value(left, y + 84 + h, W, h);
                Outline(p, value);
                Text(p, value, large, LevelColour(c.level), c.value);
            } else {
                const QRectF value(left, y, W, h);
                Outline(p, value);
                Text(p, value, large, LevelColour(c.level), c.value);
            }
            left += W;
            continue;
        }

        if (!m_notFirst) {
            Outline(p, QRectF(left, y, W, 84 + 2 * h));
            const QRectF title(left, y, W, kTitleHeight);
            Outline(p, title);
            Text(p, title, small, kBlack, g.title);
            if (p)
                DrawPngResource(this, *p, g.picture, kPictureOpacity, left, y + kTitleHeight, W,
                                kPictureHeight);
        }
        float cx = left;
        for (size_t i = 0; i < g.cells.size(); ++i) {
            const SSubCell& c = g.cells[i];
            if (!c.shown) continue;
            const float cw = widths[i] + share;
            // A cell with an empty caption stays blank but keeps its width.
            if (smallMetrics.horizontalAdvance(c.caption) > 1) {
                if (!m_notFirst) {
                    Outline(p, QRectF(cx, y + 84, cw, 2 * h));
                    const QRectF lower(cx, y + 84 + h, cw, h);
                    Outline(p, lower);
                    Text(p, lower, large, LevelColour(c.level), c.value);
                    Text(p, QRectF(cx, y + 84, cw, h), small, kCaption, c.caption);
                } else {
                    const QRectF cell(cx, y, cw, h);
                    Outline(p, cell);
                    Text(p, cell, large, LevelColour(c.level), c.value);
                }
            }
            cx += cw;
        }
        left += W;
    }
    return {left - x, m_notFirst ? h : 84 + 2 * h};
}

void CMonitoringRcvInfoDlgStyle2::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_last = at;
    // Also set for a press outside the area, where m_active is off and keeps Pan from acting.
    m_dragging = true;
    setFocus(Qt::MouseFocusReason);
    if (m_area.contains(at)) {
        m_active = true;
        update();
        return;
    }
    if (m_active) {
        m_active = false;
        update();
    }
    // Outside the area the press moves the monitoring window.
    StartWindowMove(this);
}

void CMonitoringRcvInfoDlgStyle2::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CMonitoringRcvInfoDlgStyle2::mouseMoveEvent(QMouseEvent* event) {
    Pan(event->position().toPoint());
}

// Dragging pans sideways only.
void CMonitoringRcvInfoDlgStyle2::Pan(QPoint at) {
    // Moves beyond the left or right edge are dropped without touching m_last, so on coming back
    // the content catches up the whole distance in one step.
    if (!m_active || !m_dragging || at.x() < 0 || at.x() >= width()) return;
    m_offsetX += float(at.x() - m_last.x());
    Clamp();
    // Taken over even when Clamp held the offset back, so dragging the other way takes effect at
    // once.
    m_last = at;
    repaint(m_area);
}

void CMonitoringRcvInfoDlgStyle2::wheelEvent(QWheelEvent* event) {
    if (m_active) {
        const QPoint d = event->angleDelta();
        // The sign alone counts, not the size of the angle; the horizontal angle is used when the
        // vertical one is 0.
        const float step = (d.y() != 0 ? d.y() : d.x()) > 0 ? kWheelStep : -kWheelStep;
        (event->modifiers() & Qt::ShiftModifier ? m_offsetX : m_offsetY) += step;
        Clamp();
        repaint(m_area);
    }
    // The base class ignores the event, so the wheel goes on to the parent as well.
    QWidget::wheelEvent(event);
}

bool CMonitoringRcvInfoDlgStyle2::eventFilter(QObject* watched, QEvent* event) {
    // Seen once, at the focus widget of this panel's window, before it gets it.
    if (event->type() == QEvent::KeyPress && m_active && watched == QApplication::focusWidget() &&
        static_cast<QWidget*>(watched)->window() == window()) {
        float dx = 0, dy = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_PageUp:
                dy = -float(m_area.height());
                break;
            case Qt::Key_PageDown:
                dy = float(m_area.height());
                break;
            case Qt::Key_Left:
                dx = kKeyStep;
                break;
            case Qt::Key_Up:
                dy = kKeyStep;
                break;
            case Qt::Key_Right:
                dx = -kKeyStep;
                break;
            case Qt::Key_Down:
                dy = -kKeyStep;
                break;
            default:
                return QWidget::eventFilter(watched, event);
        }
        m_offsetX += dx;
        m_offsetY += dy;
        // The key's move runs as a drag step on the last point, which
        // clamps and redraws.
        m_dragging = true;
        // Repeating the last point makes the sideways step 0, so the offsets set above are not
        // shifted again.
        Pan(m_last);
        m_dragging = false;
    }
    // The base filter returns false, so the key is not consumed and the focus widget still gets
    // it.
    return QWidget::eventFilter(watched, event);
}

void CMonitoringRcvInfoDlgStyle2::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_initialised) StretchPanelArea();
}

namespace {
// Runs during static initialisation: the comma expression stores the factory and yields true. The
// new widget is owned by the parent it is given.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().panelView = [](QWidget* parent) -> IMonitoringView* {
        return new CMonitoringRcvInfoDlgStyle2(parent);
    },
    true);
}  // namespace

}  // namespace lt::screensetup
