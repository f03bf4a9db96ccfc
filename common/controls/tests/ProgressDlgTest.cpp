/*
 * Runs the progress dialog through its interface and reads the result from the widgets behind it.
 * The fixture creates a dialog over an owner widget and finds the bar and label among the owner's
 * children, as the interface is used only for reports and texts. Other tests call from worker
 * threads, where a report must wait for the dialog's thread to process events, and try the factory
 * with null arguments and off the application's thread.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cmath>
#include <thread>

#include "zk4controls/ProgressDlg.h"

// fontconfig keeps its caches for the life of the process; that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name and ignores leaks whose stack passes through
    // the named library.
    return "leak:libfontconfig.so\n";
}

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "Zk4ProgressDlg_tests";
    static char* argv[] = {name, nullptr};
    // gui tests run offscreen, also when started without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The static makes one application for all tests. The platform variable has to be set before
    // this line, because the constructor picks the platform plugin.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No widget can be made before the application exists, so this comes first.
        App();
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(800, 600);
        ASSERT_EQ(CreateProcessDlg(&m_dlg, m_owner.get()), S_OK);
        ASSERT_NE(m_dlg, nullptr);
        m_bar = m_owner->findChild<QProgressBar*>();
        m_text = m_owner->findChild<QLabel*>();
        ASSERT_NE(m_bar, nullptr);
        ASSERT_NE(m_text, nullptr);
    }
    // Runs before the members are destroyed, so the dialog goes before its owner. If creation
    // failed, m_dlg is still null, which the destroy call accepts.
    void TearDown() override { EXPECT_EQ(DestroyProcessDlg(m_dlg), S_OK); }
    QWidget* Dialog() const { return m_bar->window(); }

    std::unique_ptr<QWidget> m_owner;
    IProgressDlg* m_dlg = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_text = nullptr;
};

TEST_F(ProgressDlgTest, CreatedHiddenWithEmptyTextsAndFullRange) {
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(m_bar->minimum(), 0);
    EXPECT_EQ(m_bar->maximum(), 100);
    EXPECT_TRUE(Dialog()->windowTitle().isEmpty());
    EXPECT_TRUE(m_text->text().isEmpty());
    EXPECT_EQ(m_text->property("controlId").toInt(), 5003);
    EXPECT_EQ(m_bar->property("controlId").toInt(), 5004);

    EXPECT_EQ(m_dlg->SetTitle("Packing"), S_OK);
    EXPECT_EQ(m_dlg->SetInfoText("file 1 of 3"), S_OK);
    EXPECT_EQ(Dialog()->windowTitle(), "Packing");
    EXPECT_EQ(m_text->text(), "file 1 of 3");
    EXPECT_EQ(m_dlg->Begin(), S_OK);
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(m_bar->value(), 0);
}

TEST_F(ProgressDlgTest, SizedInDialogUnitsOfTheDefaultDialogFont) {
    const QFont expected = QApplication::font(Dialog());
    EXPECT_EQ(Dialog()->font(), expected);
    const QFontMetrics fm(expected);
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the font height. With a font 8 wide and 16 high, the dialog would be 472 by 108
    // pixels.
    EXPECT_EQ(Dialog()->width(), int(std::lround(236 * fm.averageCharWidth() / 4.0)));
    EXPECT_EQ(Dialog()->height(), int(std::lround(54 * fm.height() / 8.0)));
}

TEST_F(ProgressDlgTest, BarFollowsReportsOfWatchedKinds) {
    m_dlg->Begin();
    // 0.555 of 100 is 55.5, which rounds up to 56; cutting off the fraction would give 55.
    m_dlg->Progress(0.555f, 1);
    EXPECT_EQ(m_bar->value(), 56);
    m_dlg->Progress(1.0f, 4);
    EXPECT_EQ(m_bar->value(), 100);

    m_dlg->SetWatchMask(4);
    // A report counts when its kind shares a bit with the mask. With mask 4, kind 2 is ignored,
    // while 6 holds the 4 bit and moves the bar.
    m_dlg->Progress(0.3f, 4);
    EXPECT_EQ(m_bar->value(), 30);
    m_dlg->Progress(0.5f, 2);
    EXPECT_EQ(m_bar->value(), 30);
    m_dlg->Progress(0.5f, 6);
    EXPECT_EQ(m_bar->value(), 50);

    // A failed end leaves the bar where it stood; only success fills it.
    m_dlg->End(E_FAIL);
    EXPECT_EQ(m_bar->value(), 50);
    m_dlg->End(S_OK);
    EXPECT_EQ(m_bar->value(), 100);
    EXPECT_TRUE(Dialog()->isVisible()) << "stays shown until destroyed";
}

TEST_F(ProgressDlgTest, CentresOverTheOwner) {
    m_owner->move(100, 50);
    m_owner->show();
    // With a null argument the dialog centres on the owner it was created with, whose middle is at
    // 400, 300.
    m_dlg->CenterWindow(nullptr);
    const QPoint ownerCentre = m_owner->mapToGlobal(QPoint(400, 300));
    const QRect frame = Dialog()->geometry();
    EXPECT_NEAR(frame.center().x(), ownerCentre.x(), 2);
    EXPECT_NEAR(frame.center().y(), ownerCentre.y(), 2);
}

// Workers report to a watcher of their own; a report that reaches the dialog
// from a worker anyway is carried out on the dialog's thread when its events
// run, never on the worker, and never after the dialog is gone.
TEST_F(ProgressDlgTest, ReportsFromAWorkerRunOnTheDialogThread) {
    m_dlg->Begin();
    std::thread stray([this] {
        m_dlg->Progress(0.25f, 1);
        m_dlg->SetInfoText("from a worker");
    });
    // The worker has finished, but this thread has not run its events yet, so the bar and the text
    // must still be unchanged.
    stray.join();
    EXPECT_EQ(m_bar->value(), 0);
    EXPECT_TRUE(m_text->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_bar->value(), 25);
    EXPECT_EQ(m_text->text(), "from a worker");

    IProgressDlg* doomed = nullptr;
    ASSERT_EQ(CreateProcessDlg(&doomed, nullptr), S_OK);
    // The report is left queued on purpose: the dialog is destroyed before any events run.
    std::thread([doomed] { doomed->End(S_OK); }).join();
    EXPECT_EQ(DestroyProcessDlg(doomed), S_OK);
    QCoreApplication::processEvents();  // the queued report must not reach the freed dialog
}

TEST(ProgressDlg, FactoryArguments) {
    App();
    EXPECT_EQ(CreateProcessDlg(nullptr, nullptr), lt::E_PARAM);
    EXPECT_EQ(DestroyProcessDlg(nullptr), S_OK);
    IProgressDlg* topLevel = nullptr;
    ASSERT_EQ(CreateProcessDlg(&topLevel, nullptr), S_OK);
    EXPECT_EQ(topLevel->CenterWindow(nullptr), S_OK);
    EXPECT_EQ(DestroyProcessDlg(topLevel), S_OK);

    // Off the application's thread no dialog can be made.
    HRESULT offThread = S_OK;
    IProgressDlg* none = nullptr;
    std::thread([&] { offThread = CreateProcessDlg(&none, nullptr); }).join();
    EXPECT_EQ(offThread, E_FAIL);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
