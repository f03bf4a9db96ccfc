// The LED test dialog and its pages over a test thread that feeds two screen
// windows of its own X server: the tree and the pages it makes, the values
// each control writes, the redraws it asks for (counted by the page's
// parent, which takes the dialog's place) and the pictures they give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "PropPages.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/ledtestdlg/LedTest.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

using namespace lt::ledtestdlg;
using lt::ComPtr;
using lt::ledtest::TestPatternParams;
using lt::output::CScreenWnd;

namespace {

// Without DISPLAY no application is made, and SetUp() skips the test on that sign. argc and argv
// are static because QApplication keeps referring to them, and the application is never deleted,
// so all tests of the process share it.
void App() {
    if (!qEnvironmentVariableIsSet("DISPLAY")) return;
    static int argc = 1;
    static char name[] = "LedTestDlgTest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Takes the messages the dialog and the main window get.
class CListener : public QObject {
public:
    // Counts messages by number and answers 0. The lambda holds this, so the destructor has to
    // unregister it.
    CListener() {
        lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
            ++counts[m];
            return 0;
        });
    }
    ~CListener() override { lt::MessageBus::Forget(this); }
    std::map<uint32_t, int> counts;
};

// A page's parent in the dialog's place.
class CPageHost : public QWidget {
public:
    // Counts redraw requests in place of the dialog, with no thread behind it, so a test can say
    // exactly how many a control sent.
    CPageHost() {
        lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
            if (m == kMsgRedraw) ++redraws;
            return 0;
        });
    }
    ~CPageHost() override { lt::MessageBus::Forget(this); }
    int redraws = 0;
};

// Gives each test fresh pattern values, a small language file and a running test thread that feeds
// two screen windows of different sizes.
class LedTestDlg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        if (!QApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        ASSERT_TRUE(m_home.isValid());
        // The language is read from this temporary folder, so the path must be set and the file
        // written and closed before SelectLanguage().
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[String]\nIDS_LEDTEST_MOVE=Move\nIDS_LEDTEST_STOP=Stop\nIDS_TREE_SUBITEM_GRAY=Grey\n");
        lang.close();
        lt::ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        // The values are shared by the whole process; without this reset a test would start with
        // what the one before it left behind.
        TestPatternParams() = lt::ledtest::STestPatternParams{};

        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        for (int i = 0; i < 2; ++i) {
            // Program i takes the size of rectangle i, so that each window and its program agree:
            // 32 x 16 and 16 x 8.
            ComPtr<IProgram> program;
            Prj_CreateProgram(program.Put());
            program->SetWidth(m_rects[i].width());
            program->SetHeight(m_rects[i].height());
            m_project->AddProgram(program.Get());
            m_windows.push_back(std::make_unique<CScreenWnd>(m_project.Get(), i));
            ASSERT_EQ(m_windows.back()->Create(m_rects[i], true, false), S_OK);
            m_windows.back()->SetOwnPicture(true);
        }
        ASSERT_EQ(m_thread.Start({m_windows[0].get(), m_windows[1].get()}, nullptr, 40.f, false), S_OK);
    }
    void TearDown() override {
        // The thread works on the windows, so it is ended while they still exist.
        m_thread.End();
        qunsetenv("LUMENTIDE_HOME");
    }
    // Reads one pixel of the thread's picture for a screen. The rows lie one after another: (5, 3)
    // is index 101 on the 32 wide screen and 53 on the 16 wide one. The value is copied out before
    // the frame is unlocked.
    uint32_t Pixel(size_t screen, int x, int y) {
        lt::ledtest::CTestShowSource& s = *m_thread.Source(screen);
        s.LockFrame(nullptr);
        const uint32_t p = s.GetPixels()[y * s.GetWidth() + x];
        s.UnlockFrame();
        return p;
    }
    template <class W>
    static W* Get(CPropDialog* page, int id) {
        // The cast gives null both for a missing id and for a control of another type, and the
        // failure message names the id.
        auto* w = dynamic_cast<W*>(page->Control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    // The two rectangles do not overlap, and their different widths show that each screen's
    // picture is read with its own row length.
    const QRect m_rects[2] = {QRect(0, 0, 32, 16), QRect(100, 0, 16, 8)};
    QTemporaryDir m_home;
    ComPtr<IProject> m_project;
    std::vector<std::unique_ptr<CScreenWnd>> m_windows;
    // Declared after the windows and therefore destroyed before them.
    lt::ledtest::CThrdTesting m_thread;
};

// Goes through selection from the tree, by message and by direct call, then through the ways of
// closing.
TEST_F(LedTestDlg, TheTreeChoosesThePageAndThePattern) {
    CListener main;
    CLedTest dialog(&main, &m_thread, 2);
    dialog.show();
    CTypeTree* tree = dialog.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    std::vector<int> types;
    for (int i = 0; i < 5; ++i) types.push_back(tree->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    EXPECT_EQ(types, (std::vector<int>{2, 3, 4, 5, 9}));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Grey"));

    // The settings' type is chosen at once; grey again keeps page and pattern.
    CPropDialog* grey = dialog.Page();
    // No call was needed for this: the constructor selected the item of type 2, and the tree's
    // message made the page.
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->TestType(), 2);
    EXPECT_NE(dynamic_cast<lt::ledtest::CDrawerGray*>(m_thread.Drawer()), nullptr);
    EXPECT_EQ(grey->geometry().x(), tree->geometry().x() + tree->geometry().width() + 2);
    EXPECT_EQ(grey->geometry().y(), 0);
    EXPECT_EQ(grey->geometry().right(), dialog.rect().right());
    // The drawer's address is kept to show that choosing grey again does not even replace the
    // pattern.
    const auto* greyDrawer = m_thread.Drawer();
    dialog.SelectTestType(2);
    EXPECT_EQ(dialog.Page(), grey);
    EXPECT_EQ(m_thread.Drawer(), greyDrawer);

    // Dots twice: a new page and pattern each time.
    tree->setCurrentItem(tree->FindTypeItem(5));
    CPropDialog* dots = dialog.Page();
    ASSERT_NE(dynamic_cast<CPropDotGrid*>(dots), nullptr);
    EXPECT_EQ(tree->currentItem(), tree->FindTypeItem(5));
    const auto* dotDrawer = m_thread.Drawer();
    EXPECT_NE(dynamic_cast<const lt::ledtest::CDrawerDotGrid*>(dotDrawer), nullptr);
    dialog.SelectTestType(5);
    // The addresses can be compared because SelectTestType() builds the new page before it deletes
    // the old one, so the two cannot share a place in memory.
    EXPECT_NE(dialog.Page(), dots);
    EXPECT_NE(m_thread.Drawer(), dotDrawer);

    // A type without a page leaves both.
    CPropDialog* page = dialog.Page();
    const auto* drawer = m_thread.Drawer();
    // No page exists for type 7, so SelectTestType() returns before it touches the page, the tree
    // or the thread.
    lt::MessageBus::Send(&dialog, kMsgSelectType, 7, 0);
    EXPECT_EQ(dialog.Page(), page);
    EXPECT_EQ(m_thread.Drawer(), drawer);
    EXPECT_EQ(lt::MessageBus::Send(&dialog, kMsgTypeChanging, 0, 0), 0);

    // The band's page from the dialog's own choice, its pattern on both screens.
    TestPatternParams().bandShow[2] = true;
    dialog.SelectTestType(4);
    // Here the choice did not come from the tree, so the dialog had to move the mark itself.
    EXPECT_EQ(tree->currentItem(), tree->FindTypeItem(4));
    // With the blue band on, column 5 holds 5 in the low byte, the blue one, and the second,
    // smaller screen shows the same value there.
    EXPECT_EQ(Pixel(0, 5, 3), 0x00000005u);
    EXPECT_EQ(Pixel(1, 5, 3), 0x00000005u);

    // Enter keeps the dialog; Escape asks the main window to end the tests.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Enter was swallowed and Escape merely posts a message, so neither hides the dialog.
    EXPECT_TRUE(dialog.isVisible());
    // The message is posted, not sent, so the event loop has to run before the main window's count
    // can change.
    QTest::qWait(20);
    EXPECT_EQ(main.counts[kMsgEndLedTests], 1);
    dialog.close();
    QTest::qWait(20);
    // Closing takes the same way as Escape: the event is ignored and reject() posts a second
    // message.
    EXPECT_EQ(main.counts[kMsgEndLedTests], 2);
    EXPECT_TRUE(dialog.isVisible()) << "the main window destroys it";
}

// Drives the grey page tick by tick through one full round of four colours, then checks slower
// speeds and the state without auto increase.
TEST_F(LedTestDlg, GreyStepsByItselfThroughTheLevelsAndColours) {
    auto& p = TestPatternParams();
    p.grayAutoIncrease = true;
    p.grayAlternateColors = true;
    CListener main;
    CLedTest dialog(&main, &m_thread, 2);
    auto* page = dynamic_cast<CPropGray*>(dialog.Page());
    ASSERT_NE(page, nullptr);
    // The real timer is stopped so that the ticks below are the sole ones and the counts come out
    // exact.
    page->Timer()->stop();
    Get<QSlider>(page, 1008)->setValue(20);
    // Speed 20 means 21 - 20 = 1, so from here each tick is one level.
    EXPECT_EQ(p.grayStepInterval, 1);
    for (int i = 0; i < 128; ++i) page->OnTimer();
    EXPECT_EQ(p.grayLevel, 128);
    EXPECT_EQ(Get<QSpinBox>(page, 1005)->value(), 128);
    // Level 128 is 0x80, here in the red byte of the pixel.
    EXPECT_EQ(Pixel(0, 0, 0), 0xFF800000u) << "red 128 on the screen";
    // Another 128 ticks make 256 in all: the last one takes the level from 255 to 0 and the colour
    // from red to green.
    for (int i = 128; i < 256; ++i) page->OnTimer();
    EXPECT_EQ(p.grayColorKind, 1);
    EXPECT_EQ(p.grayLevel, 0);
    for (int i = 256; i < 256 + 128; ++i) page->OnTimer();
    EXPECT_EQ(Pixel(0, 0, 0), 0xFF008000u) << "green 128";
    // Ends at 1024 ticks, four colours of 256 levels, which brings back red at level 0.
    for (int i = 256 + 128; i < 1024; ++i) page->OnTimer();
    EXPECT_EQ(p.grayColorKind, 0);
    EXPECT_EQ(p.grayLevel, 0);

    // A slower speed steps every interval ticks; an interval below 1 counts as 1.
    Get<QSlider>(page, 1008)->setValue(17);
    // Speed 17 gives an interval of 4. The page has counted 1024 ticks, a multiple of 4, so the
    // steps fall on ticks 1028 and 1032 and the level reaches 2.
    for (int i = 0; i < 8; ++i) page->OnTimer();
    EXPECT_EQ(p.grayLevel, 2);
    p.grayStepInterval = 0;
    // The interval 0 was written straight into the values, past the slider; it counts as 1, so
    // this single tick already steps.
    page->OnTimer();
    EXPECT_EQ(p.grayLevel, 3);

    // Without auto increase the speed and alternation are off, the level
    // stays, and it changes only by hand.
    Get<QCheckBox>(page, 1006)->setChecked(false);
    EXPECT_FALSE(p.grayAutoIncrease);
    EXPECT_FALSE(Get<QSlider>(page, 1008)->isEnabled());
    EXPECT_FALSE(Get<QLabel>(page, 1010)->isEnabled());
    EXPECT_FALSE(Get<QLabel>(page, 1011)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(page, 1007)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(page, 1007)->isChecked());
    EXPECT_TRUE(p.grayAlternateColors) << "only shown off";
    page->OnTimer();
    // With auto increase off, a tick leaves the level alone.
    EXPECT_EQ(p.grayLevel, 3);
    Get<QSpinBox>(page, 1005)->setValue(200);
    // 200 is 0xC8, and the colour is still red.
    EXPECT_EQ(Pixel(0, 0, 0), 0xFFC80000u);
    Get<QCheckBox>(page, 1006)->setChecked(true);
    // The stored alternation was never cleared, so the check comes back by itself.
    EXPECT_TRUE(Get<QCheckBox>(page, 1007)->isChecked());
    EXPECT_TRUE(Get<QSlider>(page, 1008)->isEnabled());
}

// One moving page with its control ids. The expected redraws are ticks / (21 - speed), rounded
// down.
struct SMovingCase {
    const char* name;
    std::function<CMovingPage*(QWidget*)> make;
    int moveButton, label1, label2;
    int speed, ticks, redraws;
};

// Runs each moving page through the same test with the screens and values of the dialog tests.
class MovingPages : public LedTestDlg, public ::testing::WithParamInterface<SMovingCase> {};

TEST_P(MovingPages, StepEveryTwentyOneMinusSpeedTicksUntilStopped) {
    const SMovingCase& c = GetParam();
    CPageHost host;
    CMovingPage* page = c.make(&host);
    page->Timer()->stop();
    auto* speed = Get<QSlider>(page, 1008);
    speed->setValue(c.speed);
    // The count is cleared after the speed is set, because the dots and aging pages already redraw
    // when the slider moves.
    host.redraws = 0;
    for (int i = 0; i < c.ticks; ++i) page->OnTimer();
    EXPECT_EQ(host.redraws, c.redraws);

    auto* button = Get<QPushButton>(page, c.moveButton);
    // While the page moves the button reads "Move", and after the click it reads "Stop": the
    // caption tells the state.
    EXPECT_EQ(button->text(), QStringLiteral("Move"));
    button->click();
    EXPECT_FALSE(page->IsMoving());
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(speed->isEnabled());
    EXPECT_FALSE(Get<QLabel>(page, c.label1)->isEnabled());
    EXPECT_FALSE(Get<QLabel>(page, c.label2)->isEnabled());
    host.redraws = 0;
    // The longest interval is 20 ticks, so a page still moving would have redrawn at least twice
    // here.
    for (int i = 0; i < 40; ++i) page->OnTimer();
    EXPECT_EQ(host.redraws, 0);
    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("Move"));
    EXPECT_TRUE(speed->isEnabled());
    EXPECT_TRUE(Get<QLabel>(page, c.label1)->isEnabled());
    EXPECT_TRUE(Get<QLabel>(page, c.label2)->isEnabled());
    delete page;
}

// Speed 20 redraws on each of 7 ticks; speed 11 every 10 ticks, 3 times in 35; speed 1 every 20
// ticks, 2 times in 45. The last two leave ticks over, so the rounding is checked too.
INSTANTIATE_TEST_SUITE_P(
    Pages, MovingPages,
    ::testing::Values(
        SMovingCase{"grid", [](QWidget* h) { return new CPropGrid(h); }, 1045, 1020, 1021, 20, 7, 7},
        SMovingCase{"dots", [](QWidget* h) { return new CPropDotGrid(h); }, 2208, 1010, 1011, 11, 35, 3},
        SMovingCase{"aging", [](QWidget* h) { return new CPropAgingLine(h); }, 2209, 1010, 1011, 1, 45, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// One spin box, started at an end of its range and stepped past it. The value function reads the
// stored pattern value, so the control and what it wrote are checked separately.
struct SSpinCase {
    const char* name;
    std::function<CPropDialog*(QWidget*)> make;
    int spin, from, steps;
    std::function<int()> value;
    int expected;
    bool redraws;
};

class Spins : public LedTestDlg, public ::testing::WithParamInterface<SSpinCase> {};

TEST_P(Spins, WrapAtTheirEndsAndWriteTheValue) {
    const SSpinCase& c = GetParam();
    CPageHost host;
    // Declared after the host and so destroyed first, which takes the page off its parent before
    // the host deletes its children.
    std::unique_ptr<CPropDialog> page(c.make(&host));
    auto* spin = Get<QSpinBox>(page.get(), c.spin);
    spin->setValue(c.from);
    // Set after setValue(), since a change of the band height at that point would already put the
    // phase back to 0.
    TestPatternParams().bandPhase = 3;
    host.redraws = 0;
    spin->stepBy(c.steps);
    EXPECT_EQ(c.value(), c.expected);
    EXPECT_EQ(spin->value(), c.expected);
    // One step must give one redraw. On the grey page this also shows that Refresh(), called by
    // the handler, does not set off the handler again.
    EXPECT_EQ(host.redraws, c.redraws ? 1 : 0);
    if (c.spin == 1876) {
        EXPECT_EQ(TestPatternParams().bandPhase, 0) << "a new height starts the band anew";
    }
}

// Past the top comes the bottom and the other way round: 255 goes to 0 and 0 to 255 for grey, 1000
// to 1 and 1 to 1000 for the spacings, 256 to 1 for the band height.
INSTANTIATE_TEST_SUITE_P(
    Pages, Spins,
    ::testing::Values(SSpinCase{"grey_up", [](QWidget* h) { return new CPropGray(h); }, 1005, 255, 1,
                                [] { return TestPatternParams().grayLevel; }, 0, true},
                      SSpinCase{"grey_down", [](QWidget* h) { return new CPropGray(h); }, 1005, 0, -1,
                                [] { return TestPatternParams().grayLevel; }, 255, true},
                      SSpinCase{"grid_spacing", [](QWidget* h) { return new CPropGrid(h); }, 1004, 1000, 1,
                                [] { return TestPatternParams().gridSpacing; }, 1, true},
                      SSpinCase{"aging_spacing", [](QWidget* h) { return new CPropAgingLine(h); }, 1004, 1,
                                -1, [] { return TestPatternParams().agingSpacing; }, 1000, true},
                      SSpinCase{"band_height", [](QWidget* h) { return new CPropBand(h); }, 1876, 256, 1,
                                [] { return TestPatternParams().bandHeight; }, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks which controls of the grid and band pages redraw at once and which merely store their
// value.
TEST_F(LedTestDlg, GridColoursAndChecksWriteTheirValues) {
    CPageHost host;
    CPropGrid page(&host);
    const int buttons[4] = {1050, 1047, 1048, 1049};
    auto* defaults = Get<QPushButton>(&page, 1015);
    host.redraws = 0;
    defaults->click();
    // The same order as the button ids above: white, red, green, blue, with red in the low byte.
    const COLORREF expected[4] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TestPatternParams().gridColors[i], expected[i]);
        EXPECT_EQ(Get<CButtonColor>(&page, buttons[i])->GetColor(), expected[i]);
    }
    EXPECT_EQ(host.redraws, 0) << "the default colours draw nothing yet";

    // Shown colours are written quietly, lines redraw.
    const int shows[4] = {1022, 1017, 1018, 1019};
    for (int i = 0; i < 4; ++i) Get<QCheckBox>(&page, shows[i])->setChecked(true);
    EXPECT_EQ(host.redraws, 0);
    EXPECT_TRUE(TestPatternParams().gridShowColor[3]);
    const int lines[4] = {1009, 1010, 1011, 1012};
    for (int i = 0; i < 4; ++i) Get<QCheckBox>(&page, lines[i])->setChecked(true);
    // Four lines switched on, one redraw each; the colour checks before them added none.
    EXPECT_EQ(host.redraws, 4);
    const auto& p = TestPatternParams();
    EXPECT_TRUE(p.gridHorizontal && p.gridVertical && p.gridLeftDiagonal && p.gridRightDiagonal);
    // The band's colour checks redraw each.
    CPropBand band(&host);
    // The host is shared with the grid page, so its four redraws are cleared before the band's are
    // counted.
    host.redraws = 0;
    for (int i = 0; i < 4; ++i) Get<QCheckBox>(&band, 1022 + i)->setChecked(true);
    EXPECT_EQ(host.redraws, 4);
    EXPECT_TRUE(p.bandShow[0] && p.bandShow[3]);
}

}  // namespace
