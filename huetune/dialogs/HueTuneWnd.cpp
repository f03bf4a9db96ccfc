/*
 * Shows a map of float coefficients as a scrolling grid with numbered headers, and lets the user
 * select cells, edit one and open a menu. m_data holds the map size, scroll start, selection and
 * values; input handlers change it and then call Redraw, which renders into m_picture, and
 * paintEvent only copies that picture. Columns and rows are counted from 1 in selections, hits and
 * the edit position, with right and bottom exclusive, but from 0 in the scroll start and in
 * GetCellDataEx. Create has to run before the grid is used. Finished edits and menu choices go to
 * the parent as messages.
 */
#include "HueTuneWnd.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Library.h"
#include "zk4common/MessageBus.h"

namespace lt::huetune {

namespace {
constexpr uint32_t kDark = 0xFF080808;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kEdgeScrollMs = 50;

// Qt tries the families in order, so the second serves where the first is not installed. The size
// is in pixels because the cells are too.
QFont GridFont(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixels);
    return font;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
}  // namespace

CHueTuneWnd::CHueTuneWnd(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent has to cover what the scroll bars leave
    // free.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar->hide();
    m_vbar->hide();
    // Each bar changes its own axis and passes the current start of the other one.
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v, m_data.GetStartY()); });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(m_data.GetStartX(), v); });
    m_edgeScroll.setInterval(kEdgeScrollMs);
    connect(&m_edgeScroll, &QTimer::timeout, this, &CHueTuneWnd::EdgeScroll);
}

CHueTuneWnd::~CHueTuneWnd() = default;

void CHueTuneWnd::Create(int cellWidth, int cellHeight, int clientWidth, int clientHeight, int mapWidth,
                         int mapHeight) {
    // A cell of at least one pixel keeps the divisions in Layout and HitTest away from zero.
    m_data.SetCellWidth(std::max(cellWidth, 1));
    m_data.SetCellHeight(std::max(cellHeight, 1));
    m_data.SetScrnWidth(std::max(mapWidth, 0));
    m_data.SetScrnHeight(std::max(mapHeight, 0));
    m_data.Init();
    // Made on the first call only, so Create can be called again for another map size.
    if (!m_edit) {
        m_edit = new QLineEdit(this);
        m_edit->setAlignment(Qt::AlignCenter);
        m_edit->setFrame(false);
        m_edit->hide();
    }
    resize(clientWidth, clientHeight);
    // Called directly because resize sends no event when the size is unchanged, and delays it
    // while the widget is hidden.
    Layout(clientWidth, clientHeight);
}

void CHueTuneWnd::Layout(int width, int height) {
    const int cw = m_data.GetCellWidth(), ch = m_data.GetCellHeight();
    // A resize may arrive before Create has set a cell size.
    if (cw <= 0 || ch <= 0) return;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A bar takes room from the other direction, which may then need its own.
    bool hShown = false, vShown = false;
    for (int pass = 0; pass < 2; ++pass) {
        m_clientWidth = std::max(width - (vShown ? bar : 0), 0);
        m_clientHeight = std::max(height - (hShown ? bar : 0), 0);
        // The header cell is taken off first and only whole cells count: 534 pixels with cells of
        // 50 give (534 - 50) / 50 = 9 columns. Draw adds one more for the part that is cut off.
        m_visibleCols = std::max((m_clientWidth - cw) / cw, 0);
        m_visibleRows = std::max((m_clientHeight - ch) / ch, 0);
        hShown = m_data.GetScrnWidth() > m_visibleCols;
        vShown = m_data.GetScrnHeight() > m_visibleRows;
    }
    m_hbar->setVisible(hShown);
    m_vbar->setVisible(vShown);
    m_hbar->setGeometry(0, m_clientHeight, m_clientWidth, bar);
    m_vbar->setGeometry(m_clientWidth, 0, bar, m_clientHeight);
    if (m_clientWidth > 0 && m_clientHeight > 0)
        m_picture.Create(nullptr, m_clientWidth, m_clientHeight);
    else
        m_picture.Destroy();
    UpdateBars();
    Redraw();
}

// Fits the bars and the scroll start to the visible cell counts, so Layout calls it after
// computing them. With 100 columns and 9 visible the start runs from 0 to 91, and a start beyond
// that is pulled back when the window grows.
void CHueTuneWnd::UpdateBars() {
    const int maxX = std::max(m_data.GetScrnWidth() - m_visibleCols, 0);
    const int maxY = std::max(m_data.GetScrnHeight() - m_visibleRows, 0);
    // Setting a range or a value can emit valueChanged, which would enter ScrollTo halfway through
    // this update.
    const QSignalBlocker h(m_hbar), v(m_vbar);
    m_hbar->setRange(0, maxX);
    m_hbar->setPageStep(std::max(m_visibleCols, 1));
    m_vbar->setRange(0, maxY);
    m_vbar->setPageStep(std::max(m_visibleRows, 1));
    m_data.SetStartX(std::clamp(m_data.GetStartX(), 0, maxX));
    m_data.SetStartY(std::clamp(m_data.GetStartY(), 0, maxY));
    // The range has to be set before the value, because the bar clamps the value to its current
    // range.
    m_hbar->setValue(m_data.GetStartX());
    m_vbar->setValue(m_data.GetStartY());
}

// Common path for the bars, the wheel and edge scrolling. Positions outside the map are clamped,
// so callers may pass start - 1 or start + 1 freely.
void CHueTuneWnd::ScrollTo(int column, int row) {
    const int maxX = std::max(m_data.GetScrnWidth() - m_visibleCols, 0);
    const int maxY = std::max(m_data.GetScrnHeight() - m_visibleRows, 0);
    m_data.SetStartX(std::clamp(column, 0, maxX));
    m_data.SetStartY(std::clamp(row, 0, maxY));
    {
        // Blocked so that moving the bars does not call back into this function.
        const QSignalBlocker h(m_hbar), v(m_vbar);
        m_hbar->setValue(m_data.GetStartX());
        m_vbar->setValue(m_data.GetStartY());
    }
    Redraw();
}

// Clamps to the map but does not redraw; callers do that. Left and top are settled first because
// they are the lower bounds of right and bottom. On a map 10 wide, 0 to 15 becomes 1 to 11, which
// is columns 1 to 10; on an empty map the result is an empty rectangle.
void CHueTuneWnd::SetSelection(const RECT& cells) {
    RECT r = cells;
    r.left = std::clamp(r.left, 1, std::max(m_data.GetScrnWidth(), 1));
    r.top = std::clamp(r.top, 1, std::max(m_data.GetScrnHeight(), 1));
    r.right = std::clamp(r.right, r.left, m_data.GetScrnWidth() + 1);
    r.bottom = std::clamp(r.bottom, r.top, m_data.GetScrnHeight() + 1);
    m_data.SetRectSel(r);
}

bool CHueTuneWnd::SingleCellSelected() const {
    const RECT r = m_data.GetRectSel();
    return r.right - r.left == 1 && r.bottom - r.top == 1;
}

bool CHueTuneWnd::IsEditing() const {
    // The edit box is created in Create, so it may still be null here.
    return m_edit && m_edit->isVisible();
}

// Takes 1-based cells: column 1 at scroll start 0 lies at x = cw, just right of the row headers. A
// cell scrolled out of view gets a position outside the grid.
QRect CHueTuneWnd::CellRect(int column, int row) const {
    const int cw = m_data.GetCellWidth(), ch = m_data.GetCellHeight();
    return QRect((column - m_data.GetStartX()) * cw, (row - m_data.GetStartY()) * ch, cw, ch);
}

// Needed after any change to the data, scroll start or selection; update alone would show the old
// picture again.
void CHueTuneWnd::Redraw() {
    Draw();
    PlaceEdit();
    update();
}

void CHueTuneWnd::Draw() {
    QPainter* p = m_picture.GetDC();
    if (!p) return;
    const int cw = m_data.GetCellWidth(), ch = m_data.GetCellHeight();
    const int w = m_clientWidth, h = m_clientHeight;
    // One extra column for the partly visible one, but not past the map: start 91 of 100 with 9
    // visible gives min(10, 9) = 9.
    const int cols = std::min(m_visibleCols + 1, m_data.GetScrnWidth() - m_data.GetStartX());
    const int rows = std::min(m_visibleRows + 1, m_data.GetScrnHeight() - m_data.GetStartY());
    p->setPen(Qt::NoPen);
    p->fillRect(QRect(cw, ch, w - cw, h - ch), QColor::fromRgba(m_data.GetBackColor()));
    const RECT sel = m_data.GetRectSel();
    if (!Empty(sel)) {
        // The visible part of the selection only.
        const int x0 = std::max(sel.left, m_data.GetStartX() + 1),
                  y0 = std::max(sel.top, m_data.GetStartY() + 1);
        // The visible end is exclusive and 1-based. With start 5 and 10 columns drawn, a selection
        // of columns 3 to 20 is cut to x0 = 6 and x1 = 16, so columns 6 to 15 are filled.
        const int x1 = std::min(sel.right, m_data.GetStartX() + cols + 1);
        const int y1 = std::min(sel.bottom, m_data.GetStartY() + rows + 1);
        if (x0 < x1 && y0 < y1) {
            const QRect a = CellRect(x0, y0), b = CellRect(x1 - 1, y1 - 1);
            p->fillRect(a.united(b), QColor::fromRgba(kSelectedColour));
        }
    }
    p->fillRect(QRect(0, 0, w, ch), QColor::fromRgba(kHeaderColour));
    p->fillRect(QRect(0, 0, cw, h), QColor::fromRgba(kHeaderColour));
    // Keeps the drawRect of the frame at the end from filling over the finished grid.
    p->setBrush(Qt::NoBrush);

    const QColor dark = QColor::fromRgba(kDark), white = QColor::fromRgba(kWhite);
    const QColor line = QColor::fromRgba(m_data.GetLineColor());
    p->setFont(GridFont(10));
    for (int i = 0; i < rows; ++i) {
        const int r = m_data.GetStartY() + i + 1;
        const QRect head(0, (i + 1) * ch, cw, ch);
        // m_sunken is one number for both axes, and the two flags tell whether it is a row or a
        // column. The pressed header gets a dark upper and left edge in place of the white one.
        const bool sunken = m_sunkenRow && m_sunken == r;
        p->setPen(sunken ? dark : white);
        p->drawLine(head.left() + 1, head.top(), head.right(), head.top());
        p->drawLine(head.left() + 1, head.top(), head.left() + 1, head.bottom());
        p->setPen(dark);
        p->drawLine(head.left(), head.bottom(), head.right(), head.bottom());
        p->setPen(line);
        p->drawLine(cw, head.bottom(), w - 1, head.bottom());
        p->setPen(Qt::black);
        p->drawText(head, Qt::AlignCenter, QString::number(r));
    }
    for (int i = 0; i < cols; ++i) {
        const int c = m_data.GetStartX() + i + 1;
        const QRect head((i + 1) * cw, 0, cw, ch);
        const bool sunken = m_sunkenColumn && m_sunken == c;
        p->setPen(sunken ? dark : white);
        p->drawLine(head.left(), head.top() + 1, head.right(), head.top() + 1);
        p->drawLine(head.left(), head.top() + 1, head.left(), head.bottom());
        p->setPen(dark);
        p->drawLine(head.right(), head.top(), head.right(), head.bottom());
        p->setPen(line);
        p->drawLine(head.right(), ch, head.right(), h - 1);
        p->setPen(Qt::black);
        p->drawText(head, Qt::AlignCenter, QString::number(c));
    }
    p->setFont(GridFont(13));
    p->setPen(Qt::black);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const int x = m_data.GetStartX() + i, y = m_data.GetStartY() + j;
            const float* v = m_data.GetCellDataEx(x, y);
            // A position without data leaves the cell blank.
            if (!v) continue;
            const QRect cell((i + 1) * cw, (j + 1) * ch, cw, ch);
            p->drawText(cell, Qt::AlignCenter, QString::asprintf("%1.3f", double(*v)));
        }
    }
    // The frame one pixel inside the edge, white inside it along top and left.
    p->setPen(Qt::black);
    // The outline of drawRect reaches one pixel past the given size, so w - 1 and h - 1 keep it
    // inside the picture.
    p->drawRect(QRect(0, 0, w - 1, h - 1));
    p->setPen(white);
    p->drawLine(1, 1, w - 2, 1);
    p->drawLine(1, 1, 1, h - 2);
}

void CHueTuneWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (const QImage* picture = m_picture.GetBitmap()) painter.drawImage(0, 0, *picture);
    // Fills the corner between the two bars; what reaches past the widget is clipped.
    painter.fillRect(QRect(m_clientWidth, m_clientHeight, width(), height()), palette().window());
}

void CHueTuneWnd::resizeEvent(QResizeEvent*) {
    Layout(width(), height());
}

// Turns a pixel position into an area and a cell inside the map. Positions outside the widget are
// valid, since dragging and edge scrolling depend on them.
CHueTuneWnd::SHit CHueTuneWnd::HitTest(const QPoint& at) const {
    const int cw = m_data.GetCellWidth(), ch = m_data.GetCellHeight();
    // Division rounds towards zero, so x = -10 with cells of 50 would give 0 and pass for the
    // header; -1 keeps it apart and leads to the column before the first visible one.
    const int col = at.x() < 0 ? -1 : at.x() / cw, row = at.y() < 0 ? -1 : at.y() / ch;
    SHit hit;
    hit.where = col == 0 && row == 0 ? Hit::kCorner
                : row == 0           ? Hit::kColumnHeader
                : col == 0           ? Hit::kRowHeader
                                     : Hit::kCell;
    hit.column = std::clamp(m_data.GetStartX() + col, 1, std::max(m_data.GetScrnWidth(), 1));
    hit.row = std::clamp(m_data.GetStartY() + row, 1, std::max(m_data.GetScrnHeight(), 1));
    return hit;
}

// Where the drag began decides the shape: the whole map, full columns, full rows or a block. The
// drag may run either way: cells (5, 7) and (2, 3) give {2, 3, 6, 8}, and column headers 5 to 2
// give columns 2 to 5 at full height.
RECT CHueTuneWnd::SpanOf(const SHit& from, const SHit& to) const {
    const int mw = m_data.GetScrnWidth(), mh = m_data.GetScrnHeight();
    switch (from.where) {
        case Hit::kCorner:
            return RECT{1, 1, mw + 1, mh + 1};
        case Hit::kColumnHeader:
            return RECT{std::min(from.column, to.column), 1, std::max(from.column, to.column) + 1, mh + 1};
        case Hit::kRowHeader:
            return RECT{1, std::min(from.row, to.row), mw + 1, std::max(from.row, to.row) + 1};
        case Hit::kCell:
            break;
    }
    return RECT{std::min(from.column, to.column), std::min(from.row, to.row),
                std::max(from.column, to.column) + 1, std::max(from.row, to.row) + 1};
}

void CHueTuneWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // An open edit is stored before the press starts a new selection.
    if (IsEditing()) CommitEdit();
    if (m_data.GetScrnWidth() <= 0 || m_data.GetScrnHeight() <= 0) return;
    m_pressed = true;
    m_moved = false;
    m_pressAt = HitTest(event->position().toPoint());
    m_lastPointer = event->position().toPoint();
    m_sunkenColumn = m_pressAt.where == Hit::kColumnHeader;
    m_sunkenRow = m_pressAt.where == Hit::kRowHeader;
    m_sunken = m_sunkenColumn ? m_pressAt.column : m_pressAt.row;
    // With the mouse grabbed, moves and the release still arrive from outside the widget. The
    // release handler ends both the grab and the timer.
    grabMouse();
    m_edgeScroll.start();
}

void CHueTuneWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    m_lastPointer = event->position().toPoint();
    m_moved = true;
    SetSelection(SpanOf(m_pressAt, HitTest(m_lastPointer)));
    Redraw();
}

// Timer tick while the button is down: a pointer outside the grid scrolls one cell per 50 ms,
// about 20 a second, even if the mouse rests. Points 2000 pixels or more past the right or bottom
// edge do not scroll.
void CHueTuneWnd::EdgeScroll() {
    if (!m_pressed || m_shift) return;
    const QPoint at = m_lastPointer;
    int dx = 0, dy = 0;
    if (at.x() >= m_clientWidth && at.x() < m_clientWidth + 2000) dx = 1;
    if (at.x() < 0) dx = -1;
    if (at.y() >= m_clientHeight && at.y() < m_clientHeight + 2000) dy = 1;
    if (at.y() < 0) dy = -1;
    if (!dx && !dy) return;
    ScrollTo(m_data.GetStartX() + dx, m_data.GetStartY() + dy);
    // The scroll has to come first, because the same pointer position now hits another cell.
    // ScrollTo drew the old selection, hence the second Redraw.
    SetSelection(SpanOf(m_pressAt, HitTest(at)));
    Redraw();
}

void CHueTuneWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_edgeScroll.stop();
    releaseMouse();
    // After a drag the selection is already set by the move handler; only a plain click selects
    // here.
    if (!m_moved) {
        const RECT before = m_data.GetRectSel();
        const bool single = SingleCellSelected();
        const SHit at = HitTest(event->position().toPoint());
        // Both sources are asked, because m_shift follows key events and those arrive only while
        // the grid has the focus.
        const bool shift = m_shift || (event->modifiers() & Qt::ShiftModifier);
        if (shift && single && m_pressAt.where == Hit::kCell) {
            // Only column and row are filled in, so SpanOf takes the shape from the default where
            // of SHit. The cell selected before is the fixed end of the block.
            SHit first;
            first.column = before.left;
            first.row = before.top;
            SetSelection(SpanOf(first, at));
        } else {
            SetSelection(SpanOf(m_pressAt, m_pressAt));
        }
    }
    m_sunkenColumn = m_sunkenRow = false;
    setFocus();
    Redraw();
}

void CHueTuneWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has already selected the cell under the pointer.
    if (event->button() != Qt::LeftButton || !SingleCellSelected()) return;
    const RECT sel = m_data.GetRectSel();
    const float* v = m_data.GetCellDataEx(sel.left - 1, sel.top - 1);
    // The edit box shows up to six significant digits, more than the three decimals drawn in the
    // cell.
    if (v) OpenEdit(QString::asprintf("%g", double(*v)));
}

void CHueTuneWnd::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for a normal wheel notch, so 240 moves two rows. Turning the wheel up is
    // positive and leads to lower rows.
    const int notches = event->angleDelta().y() / 120;
    if (notches) ScrollTo(m_data.GetStartX(), m_data.GetStartY() - notches);
    event->accept();
}

void CHueTuneWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        m_shift = true;
        return;
    }
    // A key opens an edit only when exactly one cell is selected; otherwise the base class gets
    // it.
    if (IsEditing() || !SingleCellSelected()) return QWidget::keyPressEvent(event);
    const int key = event->key();
    // The typed digit replaces the old value and becomes the first character of the edit.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        OpenEdit(QString(QChar(u'0' + (key - Qt::Key_0))));
    else if (key == Qt::Key_Period || (key == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier)))
        OpenEdit(QStringLiteral("0."));
    else
        QWidget::keyPressEvent(event);
}

void CHueTuneWnd::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) m_shift = false;
    QWidget::keyReleaseEvent(event);
}

void CHueTuneWnd::OpenEdit(const QString& text) {
    if (!m_edit) return;
    const RECT sel = m_data.GetRectSel();
    // The cell is remembered on its own, so a later scroll or selection change does not send the
    // value to another cell.
    m_editColumn = sel.left;
    m_editRow = sel.top;
    m_edit->setText(text);
    m_edit->setCursorPosition(int(text.size()));
    m_edit->show();
    // Has to follow show, because PlaceEdit does nothing while the box is hidden.
    PlaceEdit();
    m_edit->setFocus();
}

void CHueTuneWnd::PlaceEdit() {
    // Inset by a pixel on each side so the grid lines stay visible. Redraw calls this too, so the
    // box moves with its cell.
    if (IsEditing()) m_edit->setGeometry(CellRect(m_editColumn, m_editRow).adjusted(1, 1, -1, -1));
}

// Stores the text of the edit box and closes it. Call it only while IsEditing is true, as m_edit
// is not tested here.
void CHueTuneWnd::CommitEdit() {
    const QByteArray text = m_edit->text().toLatin1();
    // Read as the C library reads a leading number; no number reads as 0.
    const double value = std::strtod(text.constData(), nullptr);
    // Only 0 to 1 is stored: "0.5x" stores 0.5, an emptied box stores 0, and "1.2", "inf" or "nan"
    // leave the cell as it was.
    if (std::isfinite(value) && value >= 0.0 && value <= 1.0) {
        if (float* cell = m_data.GetCellDataEx(m_editColumn - 1, m_editRow - 1)) *cell = float(value);
    }
    m_edit->clear();
    m_edit->hide();
    Redraw();
    // Sent after the cell is written and the box is hidden, and also when the value was refused.
    Notify(kMsgCellEdited);
}

void CHueTuneWnd::Notify(uint32_t message) {
    // The message carries no cell or value, so the receiver has to get them from the grid. Without
    // a parent nothing is sent.
    if (QWidget* parent = parentWidget()) lt::MessageBus::Send(parent, message, 0, 0);
}

void CHueTuneWnd::contextMenuEvent(QContextMenuEvent* event) {
    if (Empty(m_data.GetRectSel())) return;
    // Built on first use and owned by the widget, so later calls only refresh the texts.
    if (!m_menu) {
        m_menu = new QMenu(this);
        static const char* const kKeys[4] = {"IDS_CC_MENU_COPY", "IDS_CC_MENU_PASTE", "IDS_CC_MENU_IMPORT",
                                             "IDS_CC_MENU_EXPORT"};
        for (int i = 0; i < 4; ++i) {
            QAction* action = m_menu->addAction(QString());
            action->setData(kMenuCopy + i);
            // The message ids have to be consecutive in the order of kKeys: import is entry 2 and
            // sends kMsgGridCopy + 2.
            connect(action, &QAction::triggered, this, [this, i] { Notify(kMsgGridCopy + uint32_t(i)); });
            action->setObjectName(QString::fromLatin1(kKeys[i]));
        }
    }
    // The object name holds the text key, and looking it up on each opening picks up a changed
    // language.
    for (QAction* action : m_menu->actions()) action->setText(Text(action->objectName()));
    // popup returns at once; the chosen action reports later through its triggered signal.
    m_menu->popup(event->globalPos());
}

}  // namespace lt::huetune
