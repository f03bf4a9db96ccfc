/*
 * Draws the cards and headers of a layout and turns clicks, arrow keys and scrolling into changes
 * of its selection and of the view. View() joins origin and scale; drawing and hit tests both use
 * it, so a click lands on what is seen. m_origin is in layout units, while the scroll bars and
 * their copies m_hPos and m_vPos count pixels, and the three must move together. UpdateView
 * recomputes them and has to follow any change of the layout's extent, the zoom or the widget's
 * size. Selection changes by card click or arrow key reach the parent through Notify.
 */
#include "RcvLayoutWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "ReceiverTexts.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {
namespace {

constexpr QRgb kBackground = 0xFFA0A0A0;
// The four card fills serve the simple style; complex cards are not filled, and the background
// shows through.
constexpr QRgb kUsed = 0xFFB020B0;
constexpr QRgb kUsedSelected = 0xFFFF00FF;
constexpr QRgb kEmpty = 0xFF6060A0;
constexpr QRgb kEmptySelected = 0xFF2020E0;
constexpr QRgb kHeader = 0xFFA2A095;

QFont CardFont() {
    QFont font(QStringLiteral("system"));
    font.setPointSize(9);
    return font;
}

QColor Argb(QRgb v) {
    return QColor::fromRgba(v);
}

// A header cell drawn as a button, pressed or raised.
void DrawButton(QPainter& p, const QRect& r, bool pressed) {
    p.setPen(QPen(Argb(0xFF060606), 1));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 1 is taken
    // off to stay inside r: a cell 80 wide at x = 0 covers pixels 0 to 79.
    p.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
    // The inner top and left lines make the difference: dark for pressed, translucent white for
    // raised.
    p.setPen(QPen(Argb(pressed ? 0xFF060606 : 0xB0FFFFFF), 1));
    p.drawLine(r.x() + 1, r.y() + 1, r.x() + r.width() - 2, r.y() + 1);
    p.drawLine(r.x() + 1, r.y() + 1, r.x() + 1, r.y() + r.height() - 2);
}

}  // namespace

CRcvLayoutWnd::CRcvLayoutWnd(QWidget* parent)
    : QWidget(parent),
      m_hBar(new QScrollBar(Qt::Horizontal, this)),
      m_vBar(new QScrollBar(Qt::Vertical, this)) {
    setProperty(kControlIdProperty, kControlId);
    // The arrow keys reach the canvas once a click has given it the focus; Tab does not.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::ArrowCursor);
    // CardLines takes these texts by position (number, X, Y, width, height), so their order
    // matters.
    for (const char* key : {"IDS_167Attr0", "IDS_167Attr1", "IDS_167Attr2", "IDS_167Attr3", "IDS_167Attr4"})
        m_labels << Text(QString::fromLatin1(key));
    m_hBar->hide();
    m_vBar->hide();
    m_hBar->setSingleStep(1);
    m_vBar->setSingleStep(1);
    // valueChanged also fires when code sets the value, which is why UpdateView and
    // ScrollCardIntoView block the bars' signals while they write.
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int v) { OnScrolled(true, v); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int v) { OnScrolled(false, v); });
}

SViewMap CRcvLayoutWnd::View() const {
    SViewMap view;
    // The simple style is drawn at scale 1 whatever the zoom; m_zoom is kept and applies again in
    // the complex style.
    view.scale = m_layout && m_layout->IsSimpleStyle() ? 1.0f : m_zoom;
    view.origin = m_origin;
    return view;
}

// The area left for cards beside the bars now shown. isVisibleTo is used because isVisible is
// false for every child until the window itself is on screen.
QSize CRcvLayoutWnd::ClientSize() const {
    return {width() - (m_vBar->isVisibleTo(this) ? m_vBar->sizeHint().width() : 0),
            height() - (m_hBar->isVisibleTo(this) ? m_hBar->sizeHint().height() : 0)};
}

// Each bar is as long as the client area, so the two do not overlap in the corner when both are
// shown.
void CRcvLayoutWnd::PlaceBars() {
    const int vw = m_vBar->sizeHint().width(), hh = m_hBar->sizeHint().height();
    const QSize client = ClientSize();
    m_hBar->setGeometry(0, height() - hh, client.width(), hh);
    m_vBar->setGeometry(width() - vw, 0, vw, client.height());
}

// Fits origin and scroll bars to the layout's present extent. The order matters: the origin is
// limited first, the content is mapped to pixels with that origin, and the bar ranges follow from
// the result.
void CRcvLayoutWnd::UpdateView() {
    if (!m_layout) return;
    RECT bound = m_layout->GetBound();  // also clears the selection
    // The simple style uses the grid with its header strips instead: 4 columns and 3 rows give
    // -30, -30 to 320, 192.
    if (m_layout->IsSimpleStyle())
        bound = RECT{-kHeaderSize, -kHeaderSize, m_layout->GetColCount() * kCellWidth,
                     m_layout->GetRowCount() * kCellHeight};
    m_origin = LimitOrigin(bound, ClientSize(), View());
    const QRectF world(QPointF(bound.left, bound.top), QPointF(bound.right, bound.bottom));
    // Joining the 64 by 64 square at the origin keeps the content from being empty when the layout
    // has no extent.
    const QRect content = WorldToScreen(world.united(QRectF(0, 0, 64, 64)));
    const SScrollState s =
        ComputeScroll(content, size(), m_hBar->isVisibleTo(this), m_vBar->isVisibleTo(this),
                      m_vBar->sizeHint().width(), m_hBar->sizeHint().height());
    m_hBar->setVisible(s.horizontal);
    m_vBar->setVisible(s.vertical);
    PlaceBars();
    for (auto [bar, max, page, pos, kept] : {std::tuple{m_hBar, s.hMax, s.hPage, s.hPos, &m_hPos},
                                             std::tuple{m_vBar, s.vMax, s.vPage, s.vPos, &m_vPos}}) {
        // Without the blocker, setting range and value would call OnScrolled, which would shift
        // the origin just computed.
        const QSignalBlocker block(bar);
        bar->setRange(0, max);
        bar->setPageStep(page);
        // The bar clamps the value to its range, so the kept position is read back from the bar
        // and not taken from pos.
        bar->setValue(pos);
        *kept = bar->value();
    }
    update();
}

// Moves the origin by the distance since the last kept position, converted from pixels to layout
// units: at zoom 2, going from 10 to 50 is 40 pixels, or 20 units.
void CRcvLayoutWnd::OnScrolled(bool horizontal, int value) {
    int& kept = horizontal ? m_hPos : m_vPos;
    const double s = View().scale;
    const double move = (value - kept) / s;
    m_origin += horizontal ? QPointF(move, 0) : QPointF(0, move);
    kept = value;
    update();
}

// Scrolls only if the card's centre is outside the client area, so a card that is partly hidden
// but has its centre in view stays where it is. Does nothing without a record for n.
void CRcvLayoutWnd::ScrollCardIntoView(int n) {
    if (!m_layout || !m_layout->GetRcvRegion(n)) return;
    const QRect r = WorldToScreen(CardWorldRect(*m_layout, n));
    const QSize client = ClientSize();
    const QPoint centre(r.x() + r.width() / 2, r.y() + r.height() / 2);
    if (QRect(QPoint(0, 0), client).contains(centre)) return;
    // Brings the nearer edge to the border. In a client 300 wide, a card at x = 280 and 80 wide
    // has its centre at 320, so dx is 280 + 80 - 300 = 60 and the card ends up flush right.
    const int dx = centre.x() < 0                 ? r.x()
                   : centre.x() >= client.width() ? r.x() + r.width() - client.width()
                                                  : 0;
    const int dy = centre.y() < 0                  ? r.y()
                   : centre.y() >= client.height() ? r.y() + r.height() - client.height()
                                                   : 0;
    for (auto [bar, step, horizontal] : {std::tuple{m_hBar, dx, true}, std::tuple{m_vBar, dy, false}}) {
        if (step == 0) continue;
        const int old = bar->value();
        const int next = qBound(bar->minimum(), old + step, bar->maximum());
        const QSignalBlocker block(bar);
        bar->setValue(next);
        // Uses the distance the bar really moved after clamping, not the one asked for, so bar and
        // origin stay in step.
        const double move = (next - old) / View().scale;
        m_origin += horizontal ? QPointF(move, 0) : QPointF(0, move);
        (horizontal ? m_hPos : m_vPos) = next;
    }
}

// Paints the client area into an image that paintEvent copies to the widget.
QImage CRcvLayoutWnd::Render() {
    // At least one pixel each way, as an image of zero size is null and cannot be painted on.
    const QSize client = ClientSize().expandedTo(QSize(1, 1));
    QImage image(client, QImage::Format_ARGB32);
    image.fill(kBackground);
    if (!m_layout) return image;
    if (CHWParamReceiver* owner = m_layout->GetHWParamReceiver()) {
        const CHWParamRcvGeneral* g = owner->GetParamGeneral();
        const SModuleInfo info = g->GetModuleInfo();
        m_moduleWidth = info.width;
        m_moduleHeight = info.height;
        // With a split method set, the module counts double: in width for line directions 0 and 1,
        // otherwise in height. A 64 by 32 module with direction 2 is checked as 64 by 64.
        if (g->GetSplitMethod() != 0) {
            if (g->GetLineDir() == 0 || g->GetLineDir() == 1)
                m_moduleWidth *= 2;
            else
                m_moduleHeight *= 2;
        }
    }
    QPainter p(&image);
    // Selected cards lie on top.
    for (bool selected : {false, true})
        for (int n = 0; n < m_layout->GetTotalCount(); ++n)
            if (m_layout->IsRcvRegionSelected(n) == selected) DrawCard(p, n, m_moduleWidth, m_moduleHeight);
    if (m_layout->IsSimpleStyle()) DrawHeaders(p);
    return image;
}

// Draws from back to front: fill, text or the no-use sign, the pictures, then the outline. A card
// without a record is skipped.
void CRcvLayoutWnd::DrawCard(QPainter& p, int n, int moduleWidth, int moduleHeight) {
    const SRcvRegionData* record = m_layout->GetRcvRegion(n);
    if (!record) return;
    const QRect r = WorldToScreen(CardWorldRect(*m_layout, n));
    const bool simple = m_layout->IsSimpleStyle();
    const bool selected = (record->flags & SRcvRegionData::kSelected) != 0;
    const bool noUse = (record->flags & SRcvRegionData::kNoUse) != 0;
    p.save();
    // One pixel larger than the card, because the outline drawn at the end reaches one pixel past
    // r. Long text and pictures are cut off here.
    p.setClipRect(QRect(r.x(), r.y(), r.width() + 1, r.height() + 1));
    if (simple) {
        // A card marked kNoUse gets the empty fill even if it is initialised.
        const bool used = !noUse && (record->flags & SRcvRegionData::kInited);
        p.fillRect(r, Argb(used ? (selected ? kUsedSelected : kUsed) : (selected ? kEmptySelected : kEmpty)));
    }
    const QPointF centre(r.x() + r.width() / 2.0, r.y() + r.height() / 2.0);
    if (noUse) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Argb(0xFFFF0000), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 10.0, 10.0);
        p.drawLine(centre + QPointF(-4, -4), centre + QPointF(4, 4));
        p.drawLine(centre + QPointF(-4, 4), centre + QPointF(4, -4));
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        const QStringList lines = CardLines(*record, r.width(), r.height(), !simple, m_labels);
        p.setFont(CardFont());
        p.setPen(Qt::black);
        int widest = 0;
        for (const QString& line : lines) widest = qMax(widest, p.fontMetrics().horizontalAdvance(line));
        // Centres the lines as a block while each stays left-aligned: in a card 80 wide with a
        // widest line of 50, d is 15. Text wider than the card makes d negative, which widens the
        // rectangle evenly on both sides, and the clip trims it.
        const int d = (r.width() - widest) / 2;
        p.drawText(QRect(r.x() + d, r.y(), r.width() - 2 * d, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lines.join(QLatin1Char('\n')));
    }
    // The module size is tested first to avoid a remainder by zero. With a module 64 wide, a card
    // of 128 fits, while 160 leaves 32 and counts as off size.
    const bool offSize = moduleWidth > 0 && moduleHeight > 0 &&
                         (record->width % moduleWidth != 0 || record->height % moduleHeight != 0);
    if (m_layout->IsNeedCheckWidthHeight() && offSize)
        p.drawImage(QPoint(r.x(), r.y() + 2), QImage(QStringLiteral(":/screensetup/layout/8047.png")));
    if (record->flags & SRcvRegionData::kOutOffset)
        p.drawImage(QPoint(r.x() + r.width() - 32, r.y() + 2),
                    QImage(QStringLiteral(":/screensetup/layout/8048.png")));
    // Shares its corner with the off-size picture and is drawn later, so it lies on top when a
    // card has both.
    if (record->flags & SRcvRegionData::kMarked)
        p.drawImage(QPoint(r.x(), r.y() + 2), QImage(QStringLiteral(":/screensetup/layout/8049.png")));
    // Selection shows as a red outline in the complex style; in the simple style the fill already
    // shows it and the outline stays yellow.
    p.setPen(QPen(Argb(selected && !simple ? 0xFFFF0000 : 0xFFFFFF00), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
}

// The strips lie at negative layout coordinates beside the grid and are mapped like the cards, so
// they scroll with them.
void CRcvLayoutWnd::DrawHeaders(QPainter& p) {
    const int cols = m_layout->GetColCount(), rows = m_layout->GetRowCount();
    const QRect corner = WorldToScreen(QRectF(-kHeaderSize, -kHeaderSize, kHeaderSize, kHeaderSize));
    p.fillRect(corner, Argb(kHeader));
    p.fillRect(WorldToScreen(QRectF(0, -kHeaderSize, cols * kCellWidth, kHeaderSize)), Argb(kHeader));
    p.fillRect(WorldToScreen(QRectF(-kHeaderSize, 0, kHeaderSize, rows * kCellHeight)), Argb(kHeader));
    // A last column or row of -1 becomes 65535 in these 16-bit variables and matches no header, so
    // after a row click no column is drawn pressed.
    uint16_t lastCol = 0, lastRow = 0;
    m_layout->GetLastSelColRow(lastCol, lastRow);
    DrawButton(p, corner, m_layout->IsAllSelected());
    p.setFont(CardFont());
    for (int c = 0; c < cols; ++c) {
        QRect r = WorldToScreen(QRectF(c * kCellWidth, -kHeaderSize, kCellWidth, kHeaderSize));
        if (c + 1 < cols) r.setWidth(r.width() - 1);  // neighbours share one line
        DrawButton(p, r, c == lastCol);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter, QString::number(c + 1));
    }
    for (int row = 0; row < rows; ++row) {
        QRect r = WorldToScreen(QRectF(-kHeaderSize, row * kCellHeight, kHeaderSize, kCellHeight));
        if (row + 1 < rows) r.setHeight(r.height() - 1);
        DrawButton(p, r, row == lastRow);
        p.save();
        const QRect inner = r.adjusted(2, 2, -2, -2);
        // The row number is turned to read upwards. With the painter moved to the cell's centre
        // and rotated, the text rectangle has width and height swapped: an inner cell 26 by 60
        // gives one 60 by 26 around the new origin.
        p.translate(inner.center());
        p.rotate(-90);
        p.setPen(Qt::black);
        p.drawText(QRect(-inner.height() / 2, -inner.width() / 2, inner.height(), inner.width()),
                   Qt::AlignCenter, QString::number(row + 1));
        p.restore();
    }
}

void CRcvLayoutWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

// The parent page passes this message to its panel and schedules an update of its button states.
void CRcvLayoutWnd::Notify(uintptr_t wParam) {
    if (QWidget* parent = parentWidget()) MessageBus::Send(parent, kMsgLayoutSelChanged, wParam, 0);
}

void CRcvLayoutWnd::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !m_layout) return;
    const QPoint at = event->position().toPoint();
    if (m_layout->IsSimpleStyle()) {
        // Headers are tested before cards, and a header hit ends the handling here.
        const SHeaderHit header = HitTestHeader(*m_layout, at, View());
        switch (header.kind) {
            case SHeaderHit::kCorner:
                m_layout->SelectAll();
                m_layout->SetLastSelColRow(-1, -1);
                break;
            case SHeaderHit::kColumn:
                // A header click replaces the selection, so the old one is cleared before the
                // column or row is added.
                m_layout->SelectNone();
                m_layout->SelectCol(header.index);
                m_layout->SetLastSelColRow(header.index, -1);
                break;
            case SHeaderHit::kRow:
                m_layout->SelectNone();
                m_layout->SelectRow(header.index);
                m_layout->SetLastSelColRow(-1, header.index);
                break;
            case SHeaderHit::kNone:
                break;
        }
        if (header.kind != SHeaderHit::kNone) {
            update();
            return;
        }
    }
    const int d = HitTestCard(*m_layout, at, View());
    // A click beside the cards leaves the selection as it is.
    if (d < 0) return;
    // Ctrl toggles a single card in the complex style only; in the simple style it acts like a
    // plain click and replaces the selection.
    if ((event->modifiers() & Qt::ControlModifier) && !m_layout->IsSimpleStyle()) {
        m_layout->SelectRcvRegion(d, !m_layout->IsRcvRegionSelected(d));
    } else {
        m_layout->SelectNone();
        m_layout->SelectRcvRegion(d, 1);
        m_layout->SetLastSelIndex(d);
    }
    Notify(1);
    update();
}

// Returns false only for keys other than arrows, which then go to the base class. An arrow key
// counts as handled even when there is no card to move to.
bool CRcvLayoutWnd::HandleArrow(int key) {
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) return false;
    if (!m_layout) return true;
    const int target = ArrowTarget(*m_layout, key);
    if (target == -1) return true;
    const bool simple = m_layout->IsSimpleStyle();
    // Also runs for a target of -2, which then leaves the selection empty.
    m_layout->SelectNone();
    if (target >= 0) {
        if (simple) {
            const int cols = m_layout->GetColCount();
            // A grid index counts along the rows: with 3 columns, target 7 is column 1, row 2,
            // both from 0.
            m_layout->SelectRcvRegion(target % cols, target / cols, 1);
            m_layout->SetLastSelColRow(target % cols, target / cols);
        } else {
            m_layout->SelectRcvRegion(target, 1);
            m_layout->SetLastSelIndex(target);
        }
    }
    Notify(simple ? 1 : 0);
    ScrollCardIntoView(target);
    update();
    return true;
}

void CRcvLayoutWnd::keyPressEvent(QKeyEvent* event) {
    if (!HandleArrow(event->key())) QWidget::keyPressEvent(event);
}

void CRcvLayoutWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // UpdateView returns at once without a layout, so the bars are placed here first to follow the
    // new size in that case too.
    PlaceBars();
    UpdateView();
}

void CRcvLayoutWnd::focusInEvent(QFocusEvent*) {
    update();
}

void CRcvLayoutWnd::focusOutEvent(QFocusEvent*) {
    update();
}

}  // namespace lt::screensetup
