/*
 * Draws the strip and turns mouse and key input into the selection globals. LayoutBlock is the one
 * source of box positions for both DrawBlock and mousePressEvent, so a click lands on the box that
 * was painted. Painting goes through an image buffer shifted by the drag offset, and it leaves
 * behind the content size, block width and card count that mouseMoveEvent needs to limit a drag.
 * m_ownAll keeps the relay page's select-all choice, because paintEvent rewrites AllPortsSelected
 * from it.
 */
#include "SCHeaderWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>

#include "CardWork.h"
#include "LibraryState.h"
#include "MonitorDrawing.h"
#include "MonitoringDlg.h"
#include "controls/Backdrop.h"

namespace lt::screensetup {

uint8_t SelectedSendingCard = 1;
uint8_t SelectedPort = 0;
bool AllPortsSelected = false;

namespace {

constexpr int kRelayPage = 4;
constexpr float kMinBlockWidth = 110;
constexpr float kTitleHeight = 20;
const QColor kOutline = QColor::fromRgba(0x32808080);
const QColor kText = QColor::fromRgba(0xC8E0AD44);

QFont SystemFont(int points, bool bold) {
    QFont f(QStringLiteral("system"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// The highest sending-card index among the records, -1 with none.
int HighestSendingCard() {
    int n = -1;
    // The high nibble of byte 86 is the zero-based sending card: 0x12 gives 1, which the strip
    // numbers as block 2.
    for (const auto& r : RcvStateList) n = std::max(n, r->answer[86] >> 4);
    return n;
}

// Tests a single bit, so a page value of 5 counts as well as 4.
bool OnRelayPage() {
    return (MonitorActivePage & kRelayPage) != 0;
}

// An invalid colour, such as a default QColor(), means outline without fill. The pen and brush
// stay changed on return, so callers set the pen again before drawing text.
void Outline(QPainter& p, const QRectF& r, const QColor& fill) {
    QPainterPath path;
    AddRoundRectPath(path, float(r.x()), float(r.y()), float(r.width()), float(r.height()), 3.0f);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPath(path);
}

// The comma expression stores the factory while statics are initialised and then yields true. The
// constant exists just to have that assignment run before the window asks for a header strip.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().headerStrip = [](QWidget* parent) -> QWidget* { return new CSCHeaderWnd(parent); }, true);

}  // namespace

CSCHeaderWnd::CSCHeaderWnd(QWidget* parent) : QWidget(parent), m_ownAll(AllPortsSelected) {
    SelectedSendingCard = 1;
    m_selectAll = WithId(new QPushButton(QString::fromUtf16(u"全选"), this), kSelectAllId);
    m_selectAll->setGeometry(0, 0, 65, 42);
    m_selectAll->show();
    connect(m_selectAll, &QPushButton::clicked, this, &CSCHeaderWnd::ToggleAll);
    setFocusPolicy(Qt::ClickFocus);
    // A filter on the application sees events for its other widgets too, so arrow keys work
    // wherever the focus is in this window. The destructor takes it off again.
    qApp->installEventFilter(this);
}

CSCHeaderWnd::~CSCHeaderWnd() {
    qApp->removeEventFilter(this);
}

// Shares the room left up to 110 pixels among the ports and adds it to each box. With four digits
// 6 wide, 86 is spare and every box gets 21.5 extra; if the sample character is 18 wide, each box
// is 39.5 and the block 158. The port count must not exceed 4, the size of w.
CSCHeaderWnd::SBlockLayout CSCHeaderWnd::LayoutBlock(float x, float y, int s) {
    (void)s;
    const int ports = PortsPerSendingCard(CurrentSendingCard);
    // Whole-pixel origins, rounded towards zero; the box widths themselves may stay fractional.
    x = std::trunc(x);
    y = std::trunc(y);
    const QFontMetricsF digits(SystemFont(8, false));
    float w[4] = {};
    float sum = 0;
    for (int k = 0; k < ports; ++k) sum += w[k] = float(digits.horizontalAdvance(QString::number(k + 1)));
    const float spare = std::max(0.0f, kMinBlockWidth - sum);
    const float extra = spare / float(ports);
    const QSizeF select =
        QFontMetricsF(SystemFont(14, false)).size(Qt::TextSingleLine, QString::fromUtf16(u"选"));
    const float v = float(select.width()), h = float(select.height());
    SBlockLayout b;
    float px = x;
    for (int k = 0; k < ports; ++k) {
        const float width = std::max(w[k], v) + extra;
        b.ports.emplace_back(px, y + kTitleHeight, width, h);
        px += width;
    }
    // The minimum keeps the title bar at 110 even if the boxes together come out narrower.
    b.width = std::max(kMinBlockWidth, px - x);
    b.height = h + kTitleHeight;
    b.title = QRectF(x, y, b.width, kTitleHeight);
    return b;
}

int CSCHeaderWnd::BlocksStart() const {
    return OnRelayPage() && HighestSendingCard() >= 0 ? m_selectAll->width() + 1 : 0;
}

CSCHeaderWnd::SBlockLayout CSCHeaderWnd::DrawBlock(QPainter& p, float x, float y, int s) {
    const SBlockLayout b = LayoutBlock(x, y, s);
    p.setFont(SystemFont(14, true));
    for (size_t k = 0; k < b.ports.size(); ++k) {
        // Blocks count from 1 and ports from 0, as the two selection globals do.
        const bool selected = (s == SelectedSendingCard && int(k) == SelectedPort) || AllPortsSelected;
        Outline(p, b.ports[k], selected ? QColor::fromRgba(0xC8006400) : QColor::fromRgba(0xC8808080));
        p.setPen(kText);
        p.drawText(b.ports[k], Qt::AlignCenter, QString::number(k + 1));
    }
    Outline(p, b.title, QColor());
    p.setFont(SystemFont(10, true));
    p.setPen(kText);
    QString title = Text("IDS_SCIndex");
    // A text with %d gets the number in its place, any other gets it appended: "Card %d" becomes
    // "Card 2", "Card" becomes "Card2".
    title = title.contains(QLatin1String("%d")) ? title.replace(QLatin1String("%d"), QString::number(s))
                                                : title + QString::number(s);
    p.drawText(b.title, Qt::AlignCenter, title);
    m_blockWidth = b.width;
    return b;
}

void CSCHeaderWnd::DrawBlocks(QPainter& p, float left, float top) {
    m_contentWidth = m_contentHeight = 0;
    const int n = HighestSendingCard();
    const bool button = OnRelayPage() && n >= 0;
    m_selectAll->setVisible(button);
    const float start = left + float(BlocksStart());
    // Runs up to the highest index, so a sending card without records still gets a block if a
    // later one has some. With no records n is -1 and the loop does not run.
    for (int s = 1; s <= n + 1; ++s) {
        const SBlockLayout b = DrawBlock(p, start + m_contentWidth, top, s);
        QPainterPath path;
        AddRoundRectPath(path, start + m_contentWidth, top, b.width, b.height, 3.0f);
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(QColor::fromRgba(0x0A000000));
        p.drawPath(path);
        m_contentWidth += b.width;
        m_contentHeight = std::max(m_contentHeight, b.height);
    }
    m_sendingCards = int(SendingCardList.size());
    if (n < 0) {
        // Drops any earlier drag and the painter's shift; otherwise the message would be centred
        // off the middle of the strip.
        m_offsetX = m_offsetY = 0;
        p.resetTransform();
        p.setFont(SystemFont(14, true));
        p.setPen(kText);
        p.drawText(rect(), Qt::AlignCenter, Text("IDS_NotDecRcvCard"));
    }
}

void CSCHeaderWnd::paintEvent(QPaintEvent*) {
    // Other pages see the flag as false, while m_ownAll survives and brings the choice back when
    // the relay page is painted again.
    AllPortsSelected = OnRelayPage() ? m_ownAll : false;
    QImage buffer = PictureUnder(this);
    if (buffer.isNull()) {
        buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
    }
    buffer = buffer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends this painter before the buffer is drawn onto the widget.
        QPainter p(&buffer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setClipRect(rect());
        p.translate(double(m_offsetX), double(m_offsetY));
        DrawBlocks(p, 0, 0);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void CSCHeaderWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_last = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    m_contentWidth = m_contentHeight = 0;
    const int n = HighestSendingCard();
    const float start = float(BlocksStart());
    // Takes the drag offset out again: a click at x 100 with the strip dragged by -60 is tested at
    // 160.
    const QPointF at = event->position() - QPointF(double(m_offsetX), double(m_offsetY));
    for (int s = 1; s <= n + 1; ++s) {
        // Any left press on a strip with blocks ends select-all, even one that misses the port
        // boxes. It sits in the loop, so without records the flags stay as they are.
        AllPortsSelected = false;
        if (OnRelayPage()) m_ownAll = false;
        const SBlockLayout b = LayoutBlock(start + m_contentWidth, 0, s);
        for (size_t k = 0; k < b.ports.size(); ++k)
            if (b.ports[k].contains(at)) {
                // There is no break, and QRectF::contains counts edges as inside, so on an edge
                // shared by two boxes the right one wins.
                SelectedSendingCard = uint8_t(s);
                SelectedPort = uint8_t(k);
            }
        m_contentWidth += b.width;
        m_contentHeight = std::max(m_contentHeight, b.height);
    }
    m_armed = rect().contains(m_last);
    update();
}

void CSCHeaderWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CSCHeaderWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const float button = float(BlocksStart());
    // No dragging while everything fits. Four blocks of 158 after a button start of 66 need 698
    // pixels. Both factors come from the last paint.
    if (RcvStateList.empty() || float(width()) >= float(m_sendingCards) * m_blockWidth + button) return;
    if (!m_armed || !m_pressed || at.x() < 0 || at.x() > width()) return;
    m_offsetX += float(at.x() - m_last.x());
    const auto clamp = [](float v, float client, float content, float shift) {
        // The offset stays between 0 and the overhang: a width of 500 with content 632 and shift
        // 66 gives a = -198, hence -198 to 0. The min and max keep the bounds in order when a is
        // positive, as std::clamp requires.
        const float a = client - content - shift;
        return std::clamp(v, std::min(a, 0.0f), std::max(a, 0.0f));
    };
    m_offsetX = clamp(m_offsetX, float(width()), m_contentWidth, button);
    m_offsetY = clamp(m_offsetY, float(height()), m_contentHeight, 0);
    // Moves the reference point along, so the next event adds just its own distance.
    m_last = at;
    repaint();
}

void CSCHeaderWnd::ToggleAll() {
    AllPortsSelected = !AllPortsSelected;
    // Without this copy the next paint would undo the toggle.
    m_ownAll = AllPortsSelected;
    update();
}

// The key is noted but not consumed: the base class returns false, so the focus widget still
// receives it. The cast to QWidget holds because watched has just been compared with the focus
// widget.
bool CSCHeaderWnd::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // Seen once, at the focus widget of this strip's window, before it gets it.
    if ((press || event->type() == QEvent::KeyRelease) && watched == QApplication::focusWidget() &&
        static_cast<QWidget*>(watched)->window() == window()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Control) m_ctrlHeld = press;
        if (press && key == Qt::Key_Left && SelectedPort > 0) --SelectedPort;
        // Stops at the last port instead of wrapping: with four ports, 3 stays 3.
        if (press && key == Qt::Key_Right && SelectedPort + 1 < PortsPerSendingCard(CurrentSendingCard))
            ++SelectedPort;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lt::screensetup
