/*
 * Drives CTimeEdit with Qt key and mouse events and checks its text, its selected segment and what
 * the parent hears over lt::MessageBus. The fixture's listener appends a record to m_notices for
 * each message, and tests clear that list just before the step whose notices they count. Dragging
 * normally runs on a timer, so a subclass opens up the tick handler and the test calls it a fixed
 * number of times.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its name, hence the C linkage and default visibility. The
    // suppression matches leaks with this library in their call stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// Each test gets a fresh parent and an empty notice list, while the QApplication is shared by the
// whole process.
class Controls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function. Widgets need the application to exist first, and a process may hold just one.
        static int argc = 1;
        static char name[] = "controls";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        lt::MessageBus::Listen(&m_parent, [this](uint32_t msg, uintptr_t w, intptr_t) {
            m_notices.push_back({msg, w});
            return 0;
        });
    }
    QWidget m_parent;
    // Message id and first parameter of each notice, in order of arrival; the listener drops the
    // second parameter.
    std::vector<std::pair<uint32_t, uintptr_t>> m_notices;
};

// Drives ticks by hand instead of waiting for the 100 ms timer.
class DragEdit : public CTimeEdit {
public:
    using CTimeEdit::CTimeEdit;
    void Tick() { OnDragTick(); }
    using CTimeEdit::IsDragging;
    using QLineEdit::cursorRect;
};

TEST_F(Controls, TimeShowsInItsFormAndClampsTotals) {
    CTimeEdit plain(1, 5, 9, 1924, &m_parent);
    EXPECT_EQ(plain.text(), " 1:05:09");
    EXPECT_EQ(plain.GetSelSeg(), CTimeEdit::SegS);
    CTimeEdit ms(1, 5, 9, 345, 1924, &m_parent);
    EXPECT_EQ(ms.text(), " 1:05:09:345");
    EXPECT_EQ(ms.GetSelSeg(), CTimeEdit::SegMS);

    // 360000000 ms is exactly 100 hours, one millisecond past the largest time that can be shown.
    ms.SetTotalInMS(360000000);
    EXPECT_EQ(ms.text(), "99:59:59:999");
    ms.SetTotalInMS(-5);
    EXPECT_EQ(ms.GetTotalInMS(), 0);
    ms.SetMS(500);
    EXPECT_EQ(ms.GetMS(), 500);
    ms.SetTotalInMS(1500);
    // File time counts 100 ns units, so 1500 ms times 10000 gives 15000000.
    EXPECT_EQ(ms.GetTotalInFileTime().Value(), 15000000u);
    // 400000 s is over 111 hours, so hours, minutes and seconds clamp while the 500 ms left from
    // the 1500 stay.
    ms.SetTotalInS(400000);
    EXPECT_EQ(ms.text(), "99:59:59:500") << "seconds leave the milliseconds";
    // Each field clamps by itself and nothing carries: 120 becomes 99, 75 becomes 59, -3 becomes 0
    // and 2000 becomes 999.
    ms.SetTime(120, 75, -3, 2000);
    EXPECT_EQ(ms.text(), "99:59:00:999");
    EXPECT_TRUE(m_notices.empty()) << "setters tell nobody";
}

TEST_F(Controls, UpAndDownCarryAndBorrowThroughTheSegments) {
    // Start time, segment, key and expected text. A step that would leave the range 0 to
    // 99:59:59:999 is refused whole: 99:30 plus an hour stays 99:30 and is not pulled up to the
    // maximum.
    const struct {
        int h, m, s, ms;
        int seg, key;
        const char* after;
    } cases[] = {
        {0, 59, 30, 0, CTimeEdit::SegM, Qt::Key_Up, " 1:00:30:000"},
        {1, 0, 0, 0, CTimeEdit::SegS, Qt::Key_Down, " 0:59:59:000"},
        {0, 0, 0, 0, CTimeEdit::SegS, Qt::Key_Down, " 0:00:00:000"},
        {99, 59, 59, 999, CTimeEdit::SegMS, Qt::Key_Up, "99:59:59:999"},
        {0, 0, 1, 0, CTimeEdit::SegMS, Qt::Key_Down, " 0:00:00:999"},
        {99, 30, 0, 0, CTimeEdit::SegH, Qt::Key_Up, "99:30:00:000"},
    };
    for (const auto& c : cases) {
        CTimeEdit e(c.h, c.m, c.s, c.ms, 1924, &m_parent);
        e.SetCtrlId(77);
        e.SetSelSeg(c.seg);
        m_notices.clear();
        QTest::keyPress(&e, Qt::Key(c.key));
        EXPECT_EQ(e.text(), c.after);
        EXPECT_EQ(e.GetSelSeg(), c.seg);
        QTest::keyRelease(&e, Qt::Key(c.key));
        // Rebuilds the starting text in the control's format; if it equals the expected text, the
        // key changed nothing and no notice may arrive.
        const bool changed = QString(c.after) != QString::asprintf("%2d:%.2d:%.2d:%.3d", c.h, c.m, c.s, c.ms);
        ASSERT_EQ(m_notices.size(), changed ? 1u : 0u) << c.after;
        if (changed) {
            EXPECT_EQ(m_notices[0], std::make_pair(1924u, uintptr_t(77)));
        }
    }
}

TEST_F(Controls, TypedDigitsFillASegmentAndOverflowBecomes59) {
    CTimeEdit e(0, 0, 0, 1924, &m_parent);
    e.SelM();
    // A lone digit is padded with a space, and the cursor stops at 5, right behind the 7. The next
    // digit makes 75, which is above 59.
    QTest::keyClick(&e, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(e.text(), " 0: 7:00");
    EXPECT_EQ(e.GetM(), 7);
    EXPECT_EQ(e.cursorPosition(), 5);
    QTest::keyClick(&e, Qt::Key_5);
    EXPECT_EQ(e.text(), " 0:59:00");
    EXPECT_EQ(e.GetM(), 59);
    EXPECT_EQ(e.GetSelSeg(), CTimeEdit::SegS) << "a full segment moves on";
    EXPECT_EQ(m_notices.size(), 2u);
    QTest::keyClick(&e, Qt::Key_A);
    EXPECT_EQ(e.text(), " 0:59:00");

    // Delete: only on a selected segment, only when it changes the time.
    m_notices.clear();
    // The seconds are already 0, so this Delete is silent. Clearing the minutes from 59 gives the
    // one notice expected, and with no selection the last Delete does nothing.
    e.SelS();
    QTest::keyClick(&e, Qt::Key_Delete);
    e.SelM();
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.GetM(), 0);
    e.SelNone();
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(m_notices.size(), 1u);

    e.SelH();
    QTest::keyClick(&e, Qt::Key_Left);
    EXPECT_EQ(e.GetSelSeg(), CTimeEdit::SegS) << "left of the hours wraps";
    QTest::keyClick(&e, Qt::Key_Right);
    EXPECT_EQ(e.GetSelSeg(), CTimeEdit::SegH);

    e.setReadOnly(true);
    e.SelH();
    QTest::keyClick(&e, Qt::Key_4);
    EXPECT_EQ(e.GetH(), 0);
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(e.GetH(), 1) << "Up and Down work on a read-only control";
}

TEST_F(Controls, DragAboveThePressAddsByDistanceOnATimer) {
    DragEdit e(0, 0, 10, 1924, &m_parent);
    e.resize(200, 30);
    e.show();
    // In " 0:00:10" position 7 lies between the two digits of the seconds, so a press there
    // selects that segment.
    e.setCursorPosition(7);
    const QPoint at = e.cursorRect().center();
    m_notices.clear();
    QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(e.IsDragging());
    EXPECT_EQ(e.GetSelSeg(), CTimeEdit::SegS);
    // A move event names no changed button but must report the left one as held. The point is 16
    // pixels above the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(at.x(), at.y() - 16),
                     e.mapToGlobal(QPointF(at.x(), at.y() - 16)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&e, &move);
    std::vector<int> seconds;
    for (int i = 0; i < 7; ++i) {
        e.Tick();
        seconds.push_back(e.GetS());
    }
    // From 10, the value rises by 2 on the first, fourth and seventh tick, so at this distance
    // every third tick counts.
    EXPECT_EQ(seconds, std::vector<int>({12, 12, 12, 14, 14, 14, 16}));
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(e.IsDragging());
    // Three changes during one drag add up to a single notice.
    EXPECT_EQ(m_notices.size(), 1u);

    // Within three pixels nothing moves.
    QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent near(QEvent::MouseMove, QPointF(at.x(), at.y() + 3),
                     e.mapToGlobal(QPointF(at.x(), at.y() + 3)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&e, &near);
    // Five ticks would cover two steps at the earlier pace, so an unchanged 16 shows that the
    // distance was ignored.
    for (int i = 0; i < 5; ++i) e.Tick();
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(e.GetS(), 16);
    EXPECT_EQ(m_notices.size(), 1u);
}

}  // namespace
