// The skin over a scroll area's bars with an arrow size of 17: short bars
// squeeze their arrows and show no thumb, longer ones draw the thumb where
// the real bar has it, and the real bar still takes the clicks.
#include <gtest/gtest.h>

#include "OffscreenApplication.h"

#include <QApplication>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include "ScrollBarEx.h"

using namespace lt::screensetup;

namespace {

// Only the scroll bar extent is replaced, the rest stays Fusion's. Fixing it at 17 frees the arrow
// lengths in the tests from the style's own extent.
class ArrowStyle : public QProxyStyle {
public:
    ArrowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        return m == PM_ScrollBarExtent ? 17 : QProxyStyle::pixelMetric(m, o, w);
    }
};

// Expected colours are read from the skin pictures themselves, so the tests follow a changed
// picture.
QColor SkinColour(int id, int x = 0, int y = 0) {
    return QImage(QStringLiteral(":/scrollbar/%1.png").arg(id)).pixelColor(x, y);
}

class ScrollBarExTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lt::screensetup::test::MakeControlsApplication(); }
    void SetUp() override {
        m_style = std::make_unique<ArrowStyle>();
        m_area.setFrameShape(QFrame::NoFrame);
        m_content = new QWidget;
        // 2000 by 2000 is larger than the sizes the tests give the area, so both bars have a range
        // to scroll.
        m_content->resize(2000, 2000);
        m_area.setWidget(m_content);
        for (QScrollBar* b : {m_area.verticalScrollBar(), m_area.horizontalScrollBar()})
            b->setStyle(m_style.get());
    }
    // A vertical bar of the given length alone on the area.
    QImage Vertical(int length, CScrollBarEx& skin) {
        // The other bar is switched off so that this one gets the area's whole length. The layout
        // has to run before the skin is attached, as the bar has its final size only then.
        m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_area.resize(200, length);
        m_area.show();
        QApplication::processEvents();
        EXPECT_TRUE(skin.Attach(&m_area, CScrollBarEx::kVertical));
        EXPECT_EQ(m_area.verticalScrollBar()->height(), length);
        return m_area.verticalScrollBar()->grab().toImage();
    }
    QImage Horizontal(int length, CScrollBarEx& skin) {
        m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_area.resize(length, 200);
        m_area.show();
        QApplication::processEvents();
        EXPECT_TRUE(AttachScrollBarOverlay(&m_area, &skin, CScrollBarEx::kHorizontal));
        EXPECT_EQ(m_area.horizontalScrollBar()->width(), length);
        return m_area.horizontalScrollBar()->grab().toImage();
    }
    static QRect Thumb(QScrollBar* bar) {
        // QScrollBar's own initStyleOption is protected, so the option is filled by hand from the
        // bar's values; the style then gives the rectangle the real bar would use for its thumb.
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    }
    // Rows (or columns) of one colour along the bar's middle line.
    static int Run(const QImage& shot, QColor colour, bool vertical) {
        // Samples x = 0 of a vertical bar and y = 0 of a horizontal one, and counts the matches
        // over the whole length, adjacent or not.
        int n = 0;
        const int length = vertical ? shot.height() : shot.width();
        for (int i = 0; i < length; ++i)
            if ((vertical ? shot.pixelColor(0, i) : shot.pixelColor(i, 0)) == colour) ++n;
        return n;
    }

    // A widget does not own the style given to setStyle. Members are destroyed in reverse order,
    // so m_style, declared before m_area, outlives the bars that use it.
    std::unique_ptr<ArrowStyle> m_style;
    QScrollArea m_area;
    QWidget* m_content = nullptr;
};

TEST_F(ScrollBarExTest, NoTargetOrUnknownKindFails) {
    CScrollBarEx skin;
    EXPECT_FALSE(skin.Attach(nullptr, CScrollBarEx::kVertical));
    EXPECT_FALSE(AttachScrollBarOverlay(&m_area, &skin, 2));
    EXPECT_FALSE(AttachScrollBarOverlay(&m_area, nullptr, CScrollBarEx::kVertical));
    // Updating a skin that was never attached must leave it without a parent and hidden.
    UpdateScrollBarOverlay(&skin);
    EXPECT_EQ(skin.parentWidget(), nullptr);
    EXPECT_FALSE(skin.isVisible());
}

TEST_F(ScrollBarExTest, ShortBarsSqueezeTheirArrowsAndShowNoThumb) {
    // Two arrows of 17 need 34 pixels. At a length of 30 each shrinks to 14 and 2 pixels of track
    // are left; at 40 both fit whole and 6 are left, with no thumb drawn there.
    const struct { int length, arrow; } cases[] = {{30, 14}, {40, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CScrollBarEx vertical;
        const QImage v = Vertical(c.length, vertical);
        EXPECT_EQ(Run(v, SkinColour(8133), true), c.arrow);
        EXPECT_EQ(Run(v, SkinColour(8127), true), c.arrow);
        EXPECT_EQ(Run(v, SkinColour(8131), true), c.length - 2 * c.arrow);
        EXPECT_EQ(Run(v, SkinColour(8130), true), 0);
        CScrollBarEx horizontal;
        const QImage h = Horizontal(c.length, horizontal);
        EXPECT_EQ(Run(h, SkinColour(8120), false), c.arrow);
        EXPECT_EQ(Run(h, SkinColour(8121), false), c.arrow);
        EXPECT_EQ(Run(h, SkinColour(8123), false), 0);
    }
}

TEST_F(ScrollBarExTest, ThumbFollowsTheRealBar) {
    CScrollBarEx skin;
    Vertical(100, skin);
    QScrollBar* bar = m_area.verticalScrollBar();
    // Half way, the thumb stands clear of both arrows, so the pixel just above it is track.
    bar->setValue(bar->maximum() / 2);
    UpdateScrollBarOverlay(&skin);
    const QImage shot = bar->grab().toImage();
    const QRect thumb = Thumb(bar);
    ASSERT_GT(thumb.height(), 16);
    EXPECT_EQ(shot.pixelColor(0, thumb.top()), SkinColour(8130));
    EXPECT_EQ(shot.pixelColor(0, thumb.bottom()), SkinColour(8128));
    EXPECT_EQ(shot.pixelColor(0, thumb.top() + 5), SkinColour(8129));
    // Samples 4 rows above the middle: a thumb from row 37 to row 62 gives (37 + 62 + 1) / 2 - 4 =
    // 46.
    EXPECT_EQ(shot.pixelColor(0, (thumb.top() + thumb.bottom() + 1) / 2 - 4), SkinColour(8132, 0, 0));
    EXPECT_EQ(shot.pixelColor(0, thumb.top() - 1), SkinColour(8131));

    CScrollBarEx across;
    Horizontal(100, across);
    QScrollBar* hbar = m_area.horizontalScrollBar();
    const QImage h = hbar->grab().toImage();
    const QRect t = Thumb(hbar);
    EXPECT_EQ(h.pixelColor(t.left(), 0), SkinColour(8123));
    EXPECT_EQ(h.pixelColor(t.right(), 0), SkinColour(8124));

    // A bar that grows takes its skin along at the next update.
    m_area.resize(300, 200);
    QApplication::processEvents();
    UpdateScrollBarOverlay(&across);
    // Compared with rect(), not geometry(): the skin lies in the bar's own coordinates, starting
    // at 0, 0.
    EXPECT_EQ(across.geometry(), hbar->rect());
    EXPECT_EQ(hbar->width(), 300);
}

TEST_F(ScrollBarExTest, ClicksStillReachTheRealBar) {
    CScrollBarEx skin;
    Vertical(100, skin);
    QScrollBar* bar = m_area.verticalScrollBar();
    bar->setValue(0);
    // The down arrow, through the skin lying on it.
    const QPoint down(8, 100 - 5);
    // The click below is sent straight to the bar, so it is this check that shows a real pointer
    // would get past the skin.
    EXPECT_EQ(bar->childAt(down), nullptr) << "the skin lets the pointer through";
    QTest::mouseClick(bar, Qt::LeftButton, {}, down);
    EXPECT_GT(bar->value(), 0);
}

}  // namespace
