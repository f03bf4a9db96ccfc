// The owner-drawn table and its header over a flat backdrop, grabbed: what a
// cell draws by its width, alignment, image and selection, where the
// headings sit, the blended header, the press held back to the release and
// the row selected under a passing pointer.
#include <gtest/gtest.h>

#include "OffscreenApplication.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "Backdrop.h"
#include "ListCtrlCl.h"

using namespace lt::screensetup;

namespace {

// DarkSpan takes a pixel as dark only when all three channels are below its threshold, so the blue
// of 200 keeps the bare backdrop from counting as text.
const QColor kUnder(10, 20, 200);

// The window paints the same image it hands out as its back buffer, so a painted snapshot and a
// really see-through control give the same pixels.
class FlatWindow : public QWidget, public IBackdrop {
public:
    FlatWindow() {
        resize(640, 320);
        m_back = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_back.fill(kUnder);
    }
    const QImage* BackBuffer() const override { return &m_back; }
    const QWidget* BackdropWidget() const override { return this; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_back); }

private:
    QImage m_back;
};

QImage Solid(QColor c) {
    QImage i(16, 16, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}

// Mixes each channel by alpha and rounds to the nearest: red 10 under red 200 at 50/255 gives
// about 47.25, plus 0.5, cut to 47.
QColor Blend(QColor under, QColor over, double alpha) {
    const auto mix = [alpha](int u, int o) { return int(u * (1 - alpha) + o * alpha + 0.5); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

bool Near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Columns of pixels darker than the threshold inside r.
std::pair<int, int> DarkSpan(const QImage& shot, const QRect& r, int threshold = 90) {
    // Without a dark pixel the pair stays {INT_MAX, INT_MIN}, first above second, which is how a
    // caller can tell that nothing was drawn.
    int first = INT_MAX, last = INT_MIN;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() < threshold && c.green() < threshold && c.blue() < threshold) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

// Each test gets a new window and table: four columns, one of each alignment plus one without a
// heading, and four rows of empty cells without an image. A test then fills just the cells it
// looks at.
class ListCtrlClTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lt::screensetup::test::MakeControlsApplication(); }
    void SetUp() override {
        m_list = new CListCtrlCl(&m_window);
        m_list->setGeometry(0, 0, 600, 260);
        m_list->images = {Solid(Qt::green), Solid(QColor(250, 0, 250)), Solid(Qt::cyan)};
        m_list->transparent = true;
        m_list->Header()->opacity = 50;
        m_list->Header()->gradientRed = 200;
        m_list->Header()->gradientGreen = 123;
        m_list->Header()->gradientBlue = 155;
        m_list->Header()->fontHeight = 14;
        m_list->InsertColumn(0, QStringLiteral("No"), CListCtrlCl::kLeft);
        m_list->InsertColumn(1, QStringLiteral("Mid"), CListCtrlCl::kCentre);
        m_list->InsertColumn(2, QStringLiteral("Right"), CListCtrlCl::kRight);
        m_list->InsertColumn(3, QString(), CListCtrlCl::kLeft);
        m_list->setRowCount(4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // SetItem is given the row first, SetCellTextColor the column first. Image -1
                // stands for no image, and colour 0 is the black that DarkSpan looks for.
                m_list->SetItem(r, c, {}, -1);
                m_list->SetCellTextColor(c, r, 0);
            }
        // The snapshots come after the window is shown and its pending events have run, so they
        // are taken at the sizes the tests later grab.
        m_window.show();
        QApplication::processEvents();
        m_list->TakeBackgroundSnapshot();
        m_list->Header()->TakeBackgroundSnapshot();
    }
    // The conversion to RGB32 makes the pixels opaque, so pixelColor compares equal to plain
    // colours. The viewport's origin is also that of visualRect, so cell rectangles index the
    // picture directly.
    QImage Rows() { return m_list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect Cell(int row, int column) const { return m_list->visualRect(m_list->model()->index(row, column)); }

    FlatWindow m_window;
    CListCtrlCl* m_list = nullptr;
};

TEST_F(ListCtrlClTest, ColumnOfNoWidthDrawsNothingAndKeepsItsCells) {
    m_list->SetItem(0, 1, QStringLiteral("WWWW"), 2);
    m_list->setColumnWidth(1, 0);
    const QImage shot = Rows();
    // With column 1 at width 0, column 2 starts where its text and image would spill over. That
    // cell is empty, so 40 pixels of bare backdrop show that nothing leaked.
    const QRect next = Cell(0, 2);
    for (int x = next.left(); x < next.left() + 40; ++x)
        ASSERT_EQ(shot.pixelColor(x, next.center().y()), kUnder) << x;
    EXPECT_EQ(m_list->item(0, 1)->text(), "WWWW");
    EXPECT_EQ(m_list->ItemImage(0, 1), 2);
}

TEST_F(ListCtrlClTest, CentredTextStartsAtTheLeftOnlyWhenTooWide) {
    // Column 3 is left-aligned and as wide: it draws what the too-wide
    // centred text must look like.
    m_list->setColumnWidth(1, 60);
    m_list->setColumnWidth(3, 60);
    const QRect cell = Cell(0, 1);
    m_list->SetItem(0, 1, QStringLiteral("WW"), -1);
    const auto narrow = DarkSpan(Rows(), cell);
    EXPECT_NEAR((narrow.first + narrow.second) / 2.0, cell.center().x(), 2.0);
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWW");
    m_list->SetItem(0, 1, wide, -1);
    m_list->SetItem(0, 3, wide, -1);
    const QImage shot = Rows();
    EXPECT_EQ(shot.copy(cell), shot.copy(Cell(0, 3)));
}

TEST_F(ListCtrlClTest, ImageOneInTheFirstColumnFillsTheLabelGrey) {
    // An invalid label colour marks the case that expects the palette's highlight, which is known
    // only at run time: the selection wins over the grey.
    const struct {
        int image;
        bool selected;
        QColor label;
    } cases[] = {{1, false, QColor(229, 229, 229)}, {0, false, kUnder}, {1, true, QColor()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image * 10 + c.selected);
        m_list->clearSelection();
        m_list->SetItem(1, 0, {}, c.image);
        if (c.selected) m_list->selectRow(1);
        const QImage shot = Rows();
        const QRect cell = Cell(1, 0);
        const QColor label = c.label.isValid() ? c.label : m_list->palette().color(QPalette::Highlight);
        // Two pixels from the right edge lies beyond the 16-pixel image and shows the label's
        // fill; 4 pixels in from the top left lies on the image, which keeps its colour in a
        // selected row too.
        EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.center().y()), label);
        EXPECT_EQ(shot.pixelColor(cell.left() + 4, cell.top() + 4),
                  m_list->images[size_t(c.image)].pixelColor(0, 0));
    }
}

TEST_F(ListCtrlClTest, SelectedRowShowsItsCellColourOnTheHighlight) {
    m_list->SetItem(2, 1, QStringLiteral("WWWW"), -1);
    m_list->selectRow(2);
    const QImage shot = Rows();
    const QRect cell = Cell(2, 1);
    const QColor highlight = m_list->palette().color(QPalette::Highlight);
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.top() + 1), highlight);
    EXPECT_EQ(shot.pixelColor(Cell(2, 0).left() + 1, cell.top() + 1), highlight);
    const auto text = DarkSpan(shot, cell, 40);
    EXPECT_LT(text.first, text.second) << "black text on the highlight";
}

TEST_F(ListCtrlClTest, HeadingsSitByTheirAlignment) {
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 150);
    const QImage shot = m_list->Header()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect header = shot.rect();
    const auto span = [&](int column) {
        const int left = m_list->Header()->sectionViewportPosition(column);
        return DarkSpan(shot, QRect(left + 1, 0, m_list->columnWidth(column) - 2, header.height()), 40);
    };
    const auto mid = span(1);
    // Column 0 kept a width of 200, so column 1 runs from 200 to 350 with its middle at 275, and
    // column 2 from 350 to 500. Its heading ends 8 pixels before that edge, so the last dark
    // column must lie from 489 to 492.
    EXPECT_NEAR((mid.first + mid.second) / 2.0, 200 + 75, 2.0);
    const auto right = span(2);
    EXPECT_GE(right.second, 350 + 150 - 8 - 3);
    EXPECT_LE(right.second, 350 + 150 - 8);
    const auto left = span(0);
    EXPECT_GE(left.first, 8);
    EXPECT_LE(left.first, 8 + 2);
}

TEST_F(ListCtrlClTest, HeaderBlendsItsGradientOverTheSnapshot) {
    CHeaderCtrlCl* header = m_list->Header();
    for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, 100);
    const QImage shot = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Opacity 50 of 255 is an alpha of about 0.196. Over kUnder (10, 20, 200) the top row is
    // expected at (47, 40, 191) and the black bottom row at (8, 16, 161).
    const double a = 50 / 255.0;
    const int x = header->sectionViewportPosition(3) + 40;  // a column without heading
    EXPECT_TRUE(Near(shot.pixelColor(x, 0), Blend(kUnder, QColor(200, 123, 155), a), 4))
        << qPrintable(shot.pixelColor(x, 0).name());
    EXPECT_TRUE(Near(shot.pixelColor(x, shot.height() - 1), Blend(kUnder, Qt::black, a), 6))
        << qPrintable(shot.pixelColor(x, shot.height() - 1).name());
    // Right of the last item the same gradient runs to the header's end.
    EXPECT_TRUE(Near(shot.pixelColor(shot.width() - 2, 0), Blend(kUnder, QColor(200, 123, 155), a), 4));
    // The one-pixel gap at an item's left edge stays black, blended.
    EXPECT_TRUE(Near(shot.pixelColor(header->sectionViewportPosition(1), 0), Blend(kUnder, Qt::black, a)));
}

TEST_F(ListCtrlClTest, PressActsOnlyAtTheRelease) {
    QWidget* port = m_list->viewport();
    // Press and release lie in different rows, so the test can tell which of the two positions is
    // acted on: row 1, where the button went down.
    const QPoint press = Cell(1, 1).center(), release = Cell(3, 2).center();
    QTest::mousePress(port, Qt::LeftButton, {}, press);
    EXPECT_TRUE(m_list->selectedItems().isEmpty()) << "nothing happens at the press";
    // The move carries the left button as held down, so the table sees a drag towards row 3 that
    // must not shift the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(release), port->mapToGlobal(QPointF(release)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, release);
    ASSERT_FALSE(m_list->selectedItems().isEmpty());
    for (const QTableWidgetItem* i : m_list->selectedItems()) EXPECT_EQ(i->row(), 1);
    EXPECT_EQ(m_list->currentRow(), 1);

    // With hot tracking the pointer passing over a row selects it.
    m_list->hotTrack = true;
    QMouseEvent hover(QEvent::MouseMove, QPointF(release), port->mapToGlobal(QPointF(release)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(port, &hover);
    EXPECT_EQ(m_list->currentRow(), 3);
}

}  // namespace
