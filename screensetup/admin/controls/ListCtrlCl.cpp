#include "ListCtrlCl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>

#include "Backdrop.h"
#include "ScrollBarEx.h"

namespace lt::screensetup {

namespace {

constexpr int kImageRoom = 20;
constexpr int kImageSize = 16;
constexpr int kHeadingMargin = 8;
const QColor kImageOneFill(229, 229, 229);

bool IsColour(COLORREF c) {
    return (c & 0xFF000000u) == 0;
}

QColor FromColorRef(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// 宋体 at a logical height in pixels; width 0 keeps the face's own.
QFont SongFont(int height, int width) {
    QFont f(QString::fromUtf16(u"宋体"));
    f.setPixelSize(std::max(1, height));
    if (width > 0) {
        const QFontMetrics fm(f);
        const int natural = fm.averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    }
    return f;
}

template <class Map, class Key>
const COLORREF* Find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

Qt::Alignment AlignmentOf(QChar c) {
    if (c == QLatin1Char('0')) return Qt::AlignLeft;
    if (c == QLatin1Char('2')) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// The whole row is drawn by the table itself, one cell at a time.
class CRowDelegate final : public QStyledItemDelegate {
public:
    explicit CRowDelegate(CListCtrlCl* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list->DrawCell(*p, index.row(), index.column(), option.state & QStyle::State_Selected);
    }

private:
    CListCtrlCl* m_list;
};

// The picture under w from its top-left corner, twice its size, so that a
// later growth still finds its background.
QImage DoubleSnapshot(const QWidget* w) {
    IBackdrop* b = FindBackdrop(w);
    const QImage* buffer = b ? b->BackBuffer() : nullptr;
    if (!buffer || buffer->isNull()) return {};
    return buffer->copy(QRect(RectInBackdrop(w).topLeft(), w->size() * 2));
}

}  // namespace

// --- CHeaderCtrlCl -----------------------------------------------------------

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize CHeaderCtrlCl::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(int(float(s.height()) * heightFactor));
    return s;
}

void CHeaderCtrlCl::TakeBackgroundSnapshot() {
    if (!customDrawing || !m_snapshot.isNull()) return;
    m_snapshot = DoubleSnapshot(this);
}

void CHeaderCtrlCl::paintEvent(QPaintEvent* event) {
    if (!customDrawing) return QHeaderView::paintEvent(event);
    QWidget* port = viewport();
    QPainter p(port);
    if (!m_snapshot.isNull()) p.drawImage(0, 0, m_snapshot);

    // The gradients are composed off screen and blended in one step; the
    // one-pixel gaps between the items stay black.
    QImage layer(port->size(), QImage::Format_RGB32);
    layer.fill(Qt::black);
    {
        QPainter g(&layer);
        const auto fill = [&g, port, this](int left, int right) {
            if (right <= left) return;
            QLinearGradient grad(0, 0, 0, height());
            grad.setColorAt(0, QColor(gradientRed, gradientGreen, gradientBlue));
            grad.setColorAt(1, Qt::black);
            g.fillRect(QRect(left, 0, right - left, port->height()), grad);
        };
        int lastRight = -1;
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i) || sectionSize(i) == 0) continue;
            const int left = sectionViewportPosition(i);
            const int right = left + sectionSize(i);
            fill(left + 1, right);
            lastRight = std::max(lastRight, right);
        }
        fill(lastRight + 1, port->width());
    }
    p.setOpacity(opacity / 255.0);
    p.drawImage(0, 0, layer);
    p.setOpacity(1);

    const QFont font = SongFont(fontHeight, fontWidth);
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(FromColorRef(textColour));
    for (int i = 0; i < count() && i < headings.size(); ++i) {
        if (isSectionHidden(i)) continue;
        QRect r(sectionViewportPosition(i), 0, sectionSize(i), port->height());
        const QChar a = i < alignments.size() ? alignments[i] : QLatin1Char('1');
        const Qt::Alignment align = AlignmentOf(a);
        if (align == Qt::AlignLeft && r.width() > kHeadingMargin) r.setLeft(r.left() + kHeadingMargin);
        if (align == Qt::AlignRight && r.width() > kHeadingMargin) r.setRight(r.right() - kHeadingMargin);
        r.translate(0, (r.height() - fm.height()) / 2);
        p.drawText(r, int(align | Qt::AlignTop), headings[i]);
    }
}

// --- CListCtrlCl -------------------------------------------------------------

CListCtrlCl::CListCtrlCl(QWidget* parent) : QTableWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    m_header = new CHeaderCtrlCl(this);
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CRowDelegate(this));
    setMouseTracking(true);
    m_header->customDrawing = true;

    m_hbar = std::make_unique<CScrollBarEx>();
    m_vbar = std::make_unique<CScrollBarEx>();
    AttachScrollBarOverlay(this, m_hbar.get(), CScrollBarEx::kHorizontal);
    AttachScrollBarOverlay(this, m_vbar.get(), CScrollBarEx::kVertical);
}

CListCtrlCl::~CListCtrlCl() = default;

void CListCtrlCl::InsertColumn(int column, const QString& heading, int format) {
    m_header->headings.append(heading);
    m_header->alignments.append(format == kLeft    ? QLatin1Char('0')
                                : format == kRight ? QLatin1Char('2')
                                                   : QLatin1Char('1'));
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    auto* item = new QTableWidgetItem(heading);
    item->setTextAlignment(format == kLeft    ? Qt::AlignLeft
                           : format == kRight ? Qt::AlignRight
                                              : Qt::AlignHCenter);
    setHorizontalHeaderItem(column, item);
    setColumnWidth(column, 200);
}

void CListCtrlCl::SetCellTextColor(int column, int row, COLORREF colour) {
    cellTextColours[{row, column}] = colour;
}

void CListCtrlCl::SetItem(int row, int column, const QString& text, int image) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    cell->setData(kImageRole, image);
}

int CListCtrlCl::ItemImage(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(kImageRole).toInt() : -1;
}

void CListCtrlCl::TakeBackgroundSnapshot() {
    if (m_snapshot.isNull()) m_snapshot = DoubleSnapshot(this);
    if (!m_snapshot.isNull()) viewport()->setAutoFillBackground(false);
}

QRect CListCtrlCl::LabelRect(int row, int column) const {
    QRect r = visualRect(model()->index(row, column));
    if (column == 0 && !images.empty() && r.isValid()) r.setLeft(r.left() + kImageRoom);
    return r;
}

void CListCtrlCl::DrawCell(QPainter& p, int row, int column, bool selected) const {
    const QTableWidgetItem* cell = item(row, column);
    QRect r = LabelRect(row, column);
    if (!r.isValid()) return;
    const QString text = cell ? cell->text().left(512) : QString();
    const int image = cell ? cell->data(kImageRole).toInt() : -1;
    const int width = columnWidth(column);
    QRect f = r;
    if (column == 0) f.setLeft(f.left() - 2);
    const QRect rowRect(0, r.top(), viewport()->width(), r.height());

    QColor textColour = palette().color(QPalette::Text);
    if (selected) {
        textColour = palette().color(QPalette::HighlightedText);
    } else if (!transparent) {
        p.fillRect(f, palette().color(QPalette::Base));
        if (const COLORREF* c = Find(columnBackColours, column)) p.fillRect(f, FromColorRef(*c));
        if (const COLORREF* c = Find(cellBackColours, std::pair(row, column)))
            p.fillRect(f, FromColorRef(*c));
    }

    if (image >= 0 && size_t(image) < images.size() && width > 0) {
        if (image == 1 && f.left() <= kImageRoom && !selected) {
            f.setLeft(kImageRoom);
            p.fillRect(r, kImageOneFill);
        }
        int x = r.left();
        if (column == 0) x = f.left() > kImageRoom ? r.left() - kImageRoom : rowRect.left();
        const QImage& picture = images[size_t(image)];
        p.drawImage(QPoint(x, rowRect.top()), picture,
                    QRect(0, 0, std::min(kImageSize, width), std::min(picture.height(), r.height())));
        if (column != 0) r.setLeft(r.left() + kImageRoom);
    }

    const QString align = m_header->alignments;
    Qt::Alignment a = AlignmentOf(column < align.size() ? align[column] : QChar());
    r.translate(0, (r.height() - QFontMetrics(font()).height()) / 2);

    const auto apply = [&textColour](const COLORREF* c) {
        if (c && IsColour(*c)) textColour = FromColorRef(*c);
    };
    apply(&defaultTextColour);
    apply(Find(columnTextColours, column));
    apply(Find(cellTextColours, std::pair(row, column)));

    const QFont rowFont = SongFont(fontHeight, fontWidth);
    if (a == Qt::AlignHCenter && QFontMetrics(rowFont).horizontalAdvance(text) > r.width()) a = Qt::AlignLeft;
    if (width > 0) {
        p.save();
        p.setFont(rowFont);
        p.setPen(textColour);
        p.drawText(r, int(a | Qt::AlignTop), text);
        p.restore();
    }
}

void CListCtrlCl::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        if (!m_snapshot.isNull()) p.drawImage(-viewport()->mapTo(this, QPoint(0, 0)), m_snapshot);
        // The selected row's highlight runs from the image room of its
        // leftmost label to the last label's right edge.
        const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        for (const QModelIndex& index : rows) {
            int left = INT_MAX, right = INT_MIN, top = 0, height = 0;
            for (int c = 0; c < columnCount(); ++c) {
                const QRect r = LabelRect(index.row(), c);
                if (!r.isValid()) continue;
                if (r.left() < left) {
                    left = r.left();
                    top = r.top();
                    height = r.height();
                }
                right = std::max(right, r.right() + 1);
            }
            if (right > left)
                p.fillRect(QRect(left - kImageRoom, top, right - left + kImageRoom, height),
                           palette().color(QPalette::Highlight));
        }
    }
    QTableWidget::paintEvent(event);
}

void CListCtrlCl::mousePressEvent(QMouseEvent* event) {
    // The press takes effect when the button is released, so it never
    // starts a drag or a band selection.
    if (event->button() != Qt::LeftButton) return QTableWidget::mousePressEvent(event);
    m_held = true;
    m_pressAt = event->position().toPoint();
    event->accept();
}

void CListCtrlCl::mouseMoveEvent(QMouseEvent* event) {
    if (m_held) return event->accept();
    if (hotTrack && event->buttons() == Qt::NoButton) {
        const int row = rowAt(event->position().toPoint().y());
        if (row >= 0 && row != currentRow()) selectRow(row);
    }
    QTableWidget::mouseMoveEvent(event);
}

void CListCtrlCl::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_held || event->button() != Qt::LeftButton) return QTableWidget::mouseReleaseEvent(event);
    m_held = false;
    const QPointF at(m_pressAt);
    const QPointF global = viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      event->modifiers());
    QTableWidget::mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        event->modifiers());
    QTableWidget::mouseReleaseEvent(&release);
}

void CListCtrlCl::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    viewport()->update();
    UpdateOverlays();
}

void CListCtrlCl::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    UpdateOverlays();
}

void CListCtrlCl::updateGeometries() {
    QTableWidget::updateGeometries();
    UpdateOverlays();
}

void CListCtrlCl::UpdateOverlays() {
    if (m_hbar) UpdateScrollBarOverlay(m_hbar.get());
    if (m_vbar) UpdateScrollBarOverlay(m_vbar.get());
}

}  // namespace lt::screensetup
