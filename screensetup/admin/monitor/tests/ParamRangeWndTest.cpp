// The valid-range bar: handles from values and back, the label push, the
// arrow keys, the mouse drags and a fixed handle, with the messages the
// parent gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <vector>

#include "ParamRangeWnd.h"
#include "controls/Backdrop.h"
#include "ltsupport/TestFonts.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;

namespace {

void MakeApplication() {
    static int argc = 1;
    static char name[] = "screensetup_range_bar_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The monitoring window's part: a back buffer of a flat colour, and the
// messages the bar posts.
class Backdrop : public QWidget, public IBackdrop {
public:
    Backdrop() {
        resize(300, 80);
        m_back = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_back.fill(QColor(10, 20, 200));
        lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t bar, intptr_t) -> intptr_t {
            messages.push_back(message);
            senders.push_back(bar);
            return 0;
        });
    }
    const QImage* BackBuffer() const override { return &m_back; }
    const QWidget* BackdropWidget() const override { return this; }
    std::vector<uint32_t> messages;
    std::vector<uintptr_t> senders;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_back); }

private:
    QImage m_back;
};

// The application exists before the fixture's widgets.
struct ApplicationFirst {
    ApplicationFirst() { MakeApplication(); }
};

class ParamRangeWndTest : public ::testing::Test, private ApplicationFirst {
protected:
    void SetUp() override {
        m_bar = new CParamRangeWnd(&m_window, QRect(10, 10, 206, 40));
        m_bar->startValue = -40;
        m_bar->endValue = 100;
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }
    // Pixels relative to the scale start.
    int Low() const { return m_bar->LowPixel() - m_bar->ScaleStart(); }
    int High() const { return m_bar->HighPixel() - m_bar->ScaleStart(); }
    QPoint At(int fromScaleStart) const { return QPoint(m_bar->ScaleStart() + fromScaleStart, 25); }
    void Move(int to, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(At(to)), m_bar->mapToGlobal(QPointF(At(to))),
                         Qt::NoButton, held, {});
        QApplication::sendEvent(m_bar, &move);
    }
    // The pointer comes over the point first, as it does on a screen.
    void Press(int at) {
        Move(at, Qt::NoButton);
        QTest::mousePress(m_bar, Qt::LeftButton, {}, At(at));
    }
    void Drag(int to) { Move(to, Qt::LeftButton); }
    void Release(int at) { QTest::mouseRelease(m_bar, Qt::LeftButton, {}, At(at)); }
    int Count(uint32_t message) {
        QApplication::processEvents();
        return int(std::count(m_window.messages.begin(), m_window.messages.end(), message));
    }

    Backdrop m_window;
    CParamRangeWnd* m_bar = nullptr;
};

TEST_F(ParamRangeWndTest, ValuesAndPixels) {
    EXPECT_EQ(m_bar->ScaleEnd() - m_bar->ScaleStart(), 140);
    m_bar->SetRange(10, 60);
    EXPECT_EQ(Low(), 50);
    EXPECT_EQ(High(), 100);
    EXPECT_FLOAT_EQ(m_bar->GetLow(), 10);
    EXPECT_FLOAT_EQ(m_bar->GetHigh(), 60);
    EXPECT_EQ(m_bar->GetLowPercent(), 36);
    // Low above high: both on the high place.
    m_bar->SetRange(70, 20);
    EXPECT_EQ(Low(), 60);
    EXPECT_EQ(High(), 60);
    // The setters keep each handle on its side and on the scale.
    m_bar->SetRange(0, 50);
    m_bar->SetLow(80);
    EXPECT_EQ(Low(), High());
    m_bar->SetHigh(500);
    EXPECT_EQ(High(), 140);
    m_bar->SetLow(-100);
    EXPECT_EQ(Low(), 0);
    m_bar->SetHighPercent(50);
    EXPECT_EQ(High(), 70);
    EXPECT_EQ(m_bar->GetHighPercent(), 50);
    // Half a pixel rounds away from zero.
    m_bar->SetRange(-39.5f, 99.5f);
    EXPECT_EQ(Low(), 1);
    EXPECT_EQ(High(), 140);
}

TEST_F(ParamRangeWndTest, NoWidthOrNoValuesNeverDivides) {
    m_bar->endValue = m_bar->startValue;
    m_bar->SetRange(10, 60);
    EXPECT_EQ(Low(), 0);
    EXPECT_EQ(High(), 0);
    EXPECT_FLOAT_EQ(m_bar->GetLow(), -40);
    EXPECT_EQ(m_bar->GetHighPercent(), 0);
    CParamRangeWnd narrow(&m_window, QRect(0, 0, 60, 40));
    narrow.startValue = 0;
    narrow.endValue = 10;
    narrow.SetRange(2, 8);
    EXPECT_EQ(narrow.LowPixel(), narrow.ScaleStart());
    EXPECT_EQ(narrow.HighPixel(), narrow.ScaleStart());
    EXPECT_FLOAT_EQ(narrow.GetHigh(), 0);
    EXPECT_EQ(narrow.GetLowPercent(), 0);
    narrow.grab();
}

TEST_F(ParamRangeWndTest, LabelsOnOnePixelArePushedApart) {
    const struct {
        float low, high;
        int distance;
    } cases[] = {{20, 20, 20}, {20, 30, 22}, {20, 50, 27}, {20, 60, 40}};
    for (const auto& c : cases) {
        m_bar->SetRange(c.low, c.high);
        const auto boxes = m_bar->LabelBoxes();
        EXPECT_EQ(boxes[1].left() - boxes[0].left(), c.distance) << c.low << " " << c.high;
        EXPECT_EQ(boxes[0].size(), QSize(40, 20));
    }
}

TEST_F(ParamRangeWndTest, ArrowStepsTheSelectedHandle) {
    m_bar->startValue = 0;
    m_bar->endValue = 14;  // 0.1 a pixel
    m_bar->mode = CParamRangeWnd::kOneDecimal;
    m_bar->SetRange(2, 10);
    // No handle selected: the arrow does nothing.
    QTest::keyClick(m_bar, Qt::Key_Right);
    EXPECT_EQ(High(), 100);
    EXPECT_EQ(Count(kMsgRangeChanged), 0);
    Press(100);
    Release(100);
    ASSERT_TRUE(m_bar->HighSelected());
    EXPECT_EQ(Count(kMsgRangeChanged), 1);
    m_window.messages.clear();
    QTest::keyClick(m_bar, Qt::Key_Right);
    EXPECT_NEAR(m_bar->GetHigh(), 10.1f, 1e-4);
    EXPECT_EQ(Count(kMsgRangeChanged), 1);
    EXPECT_EQ(m_window.senders.back(), reinterpret_cast<uintptr_t>(m_bar));
    // Whole numbers step by one unit, percent by a hundredth of the scale.
    m_bar->mode = CParamRangeWnd::kWhole;
    QTest::keyClick(m_bar, Qt::Key_Left);
    EXPECT_NEAR(m_bar->GetHigh(), 9.0f, 1e-4);
    m_bar->mode = CParamRangeWnd::kPercent;
    QTest::keyClick(m_bar, Qt::Key_Left);
    EXPECT_EQ(m_bar->GetHighPercent(), 64);
    // Losing the focus drops the selection.
    QWidget other(&m_window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    ASSERT_TRUE(m_bar->hasFocus());
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(m_bar->HighSelected());
}

TEST_F(ParamRangeWndTest, DraggingTheLowHandlePastTheHighOne) {
    m_bar->SetRange(10, 60);
    Press(50);
    ASSERT_TRUE(m_bar->LowSelected());
    Drag(70);
    EXPECT_EQ(Low(), 70);
    Drag(130);
    EXPECT_EQ(Low(), 100);
    EXPECT_EQ(High(), 100);
    Release(130);
    EXPECT_EQ(Count(kMsgRangeDragging), 2);
    EXPECT_EQ(Count(kMsgRangeChanged), 1);
    // Together again: a move to the right takes the high handle along.
    Press(100);
    Drag(110);
    Release(110);
    EXPECT_EQ(Low(), 100);
    EXPECT_EQ(High(), 110);
    // ...and from together a move to the left the low one.
    m_bar->SetRange(20, 20);
    Press(60);
    Drag(55);
    Release(55);
    EXPECT_EQ(Low(), 55);
    EXPECT_EQ(High(), 60);
}

TEST_F(ParamRangeWndTest, FixedHighHandleHasNoKnobAndReturnsToTheEnd) {
    m_bar->SetRange(10, 60);
    const QPoint knob = m_bar->mapTo(&m_window, QPoint(m_bar->HighPixel(), 18));
    QImage shot = m_bar->grab().toImage();
    EXPECT_NE(shot.pixelColor(m_bar->HighPixel(), 18), QColor(10, 20, 200));
    m_bar->highFixed = true;
    m_bar->update();
    shot = m_bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(m_bar->HighPixel(), 18), QColor(10, 20, 200)) << knob.x();
    // The setter still places it; it brings up no resize cursor of its own.
    EXPECT_EQ(High(), 100);
    Press(100);
    EXPECT_FALSE(m_bar->HighSelected());
    Release(100);
    // On the low handle it is taken along, and the mouse and the keys send
    // it back to the end.
    m_bar->SetRange(60, 60);
    Press(100);
    ASSERT_TRUE(m_bar->HighSelected());
    Drag(110);
    EXPECT_EQ(High(), 140);
    Release(110);
    m_bar->SetRange(60, 60);
    Press(100);
    ASSERT_TRUE(m_bar->HighSelected());
    QTest::keyClick(m_bar, Qt::Key_Left);
    EXPECT_EQ(High(), 140);
}

TEST_F(ParamRangeWndTest, PaintsZonesOverTheBackdrop) {
    m_bar->SetRange(10, 60);
    const QImage shot = m_bar->grab().toImage();
    const int s = m_bar->ScaleStart();
    EXPECT_EQ(shot.pixelColor(s + 20, 30), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(s + 75, 30), QColor(0, 128, 0));
    EXPECT_EQ(shot.pixelColor(s + 120, 30), QColor(255, 0, 0));
    // Beside the scale the backdrop shows.
    EXPECT_EQ(shot.pixelColor(5, 30), QColor(10, 20, 200));
    // The bounds are written above their handles in the suites' font.
    for (const char16_t* family : {u"system", u"宋体", u"微软雅黑"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromUtf16(family))).family(),
                  QStringLiteral("WenQuanYi Micro Hei"));
    for (const QRect& box : m_bar->LabelBoxes()) {
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = std::max(0, box.left()); x <= box.right(); ++x)
                if (QColor(shot.pixel(x, y)).lightness() < 40) ++dark;
        EXPECT_GT(dark, 5) << box.left();
    }
    // Without a backdrop nothing is drawn.
    QWidget bare;
    CParamRangeWnd alone(&bare, QRect(0, 0, 206, 40));
    bare.show();
    const QImage empty = alone.grab().toImage();
    EXPECT_NE(empty.pixelColor(s + 75, 30), QColor(0, 128, 0));
}

}  // namespace
