// The runs of the main window's command rows on the real window, offscreen,
// with a stand-in administration library: the rows other modules serve
// through hooks and registered handlers, the card-state detector's pause, the
// access codes, the languages and the restart, the outside tools and the
// layouts.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

#include "CardOperations.h"
#include "Commands.h"
#include "FakeScreenSetup.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainLayout.h"
#include "OfficeToolCommands.h"
#include "ShellTestEnv.h"
#include "Tools.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "ltapp/editor/office/OfficeTools.h"
#include "ltapp/editor/tools/TempHumidity.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/maintenance/HWSet.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// Decodes pairs of hex digits into bytes and reads them as Latin-1 text, so six digits give three
// characters. The access-code tests keep their codes in this form and feed the result to the
// prompt.
QString Plain(const char* hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex));
}
constexpr const char* kHardwareHex = "353733";
constexpr const char* kMaintenanceHex = "7170";

// CountRestart takes the place of the real restart entry, so a confirmed restart raises this
// counter and the test process lives on. SetUp zeroes it, and the language test zeroes it again
// before a case so that 1 means exactly one restart.
int g_restarts = 0;
void CountRestart() {
    ++g_restarts;
}

class CommandRows : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        // The tests start without a sending card or a network card. Receiving-card parameters are
        // on, so command 33282 goes straight to the code prompt unless a test turns them off.
        m_config.SetIsUseSendCard(0);
        m_config.SetUseNetCard(0);
        m_config.SetUseRcvParam(1);
        FakeSetup() = &m_setup;
        ScreenSetupEntryPoint() = &FakeEntry;
        // Saved before a window exists, because the main window itself fills in hooks when it is
        // made. The saved copy also lets TearDown drop the lambdas that refer to a test body's
        // local variables.
        m_savedHooks = MainHooks();
        RestartEntryPoint() = &CountRestart;
        g_restarts = 0;
    }
    // Kept out of SetUp so that a test can change the play mode, the screen count, defaults.ini or
    // a hook before the window is built.
    void Open() {
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        CCardOperations::SAsk ask;
        ask.code = [this](QString& entered) {
            ++prompts;
            // An empty list answers false, as a cancelled prompt would, so a command that keeps
            // asking comes to an end. The refused prompt is counted as well, since prompts rises
            // before this check.
            if (codes.isEmpty()) return false;
            entered = codes.takeFirst();
            return true;
        };
        m_main->CardOps().SetAsk(ask);
    }
    void TearDown() override {
        // The window goes first, while the hooks, the restart counter and the fake setup are still
        // in place, so nothing it does while closing reaches the real entries.
        m_main.reset();
        MainHooks() = m_savedHooks;
        for (int32_t id : {32917, 32918, 33257, 33259}) SetCommandHandler(id, {});
        RestartEntryPoint() = m_savedRestart;
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        FakeSetup() = nullptr;
        output::PlaybackValues().screenOff = false;
        ShellTest::TearDown();
    }
    // Takes the window's own message road for a command. The tests check the outcome right after
    // the call, so the work, modal dialogs included, has to be done before Send returns.
    void Command(int32_t id) { MessageBus::Send(m_main.get(), output::kMsgCommand, uintptr_t(id), 0); }

    CZk4Config m_config;
    CFakeScreenSetup m_setup;
    std::unique_ptr<CMainDialog> m_main;
    SMainHooks m_savedHooks;
    // Read when the fixture is constructed, which comes before SetUp, so it holds the real entry
    // and not CountRestart.
    RestartEntry m_savedRestart = RestartEntryPoint();
    QStringList codes;
    int prompts = 0;
};

// Runs the table of commands twice, with the detector on and then off, and once more with the
// hooks and handlers gone. The hooks share one recorder, so a row passes when exactly one expected
// text was noted.
TEST_F(CommandRows, HookedRowsReachTheirHooksAndHandlersPausedWhereTheyTalkToTheCards) {
    m_config.SetPlayMode(3);  // the PowerPoint show asks nothing then
    Open();
    m_setup.hasDetector = true;
    QStringList calls;
    // Runs inside the hook, in the middle of the command. That is the one moment the pause can be
    // seen, since the detector has its former state back by the time Command returns.
    auto record = [&](const QString& what, QWidget* parent) {
        EXPECT_EQ(parent, m_main.get()) << what.toStdString();
        calls << QStringLiteral("%1%2").arg(
            what, m_setup.detector.enabled == 0 ? QStringLiteral(" paused") : QString());
    };
    SMainHooks& h = MainHooks();
    h.ledTestShow = [&](QWidget* p, int32_t type, int32_t variant) {
        record(QStringLiteral("led %1 %2").arg(type).arg(variant), p);
    };
    // This hook receives no parent, so the window is handed to the recorder to satisfy its parent
    // check.
    h.ledTestEnd = [&] {
        record(QStringLiteral("end"), m_main.get());
        return false;
    };
    h.brightnessDialog = [&](QWidget* p) { record(QStringLiteral("brightness"), p); };
    h.pointDetectionDialog = [&](QWidget* p) { record(QStringLiteral("points"), p); };
    h.pcInfoDialog = [&](QWidget* p) { record(QStringLiteral("pc"), p); };
    h.temperatureDialog = [&](QWidget* p) { record(QStringLiteral("temperature"), p); };
    h.remoteControlDialog = [&](QWidget* p) { record(QStringLiteral("relays"), p); };
    h.timedTableEditor = [&](QWidget* p) { record(QStringLiteral("timed"), p); };
    h.packProjectDialog = [&](QWidget* p, IProject* project, const QString& path) {
        EXPECT_EQ(project, m_main->Project());
        record(QStringLiteral("pack '%1'").arg(path), p);
    };
    h.conversionDialog = [&](QWidget* p, IProgram* program, QWindow* wnd, int32_t width, int32_t height) {
        EXPECT_NE(program, nullptr);
        EXPECT_EQ(wnd, m_main->ScreenWnd(0));
        record(QStringLiteral("convert %1x%2").arg(width).arg(height), p);
    };
    h.powerPointShow = [&](QWidget* p, QWindow* wnd) {
        EXPECT_EQ(wnd, m_main->ScreenWnd(0));
        record(QStringLiteral("slides"), p);
    };
    h.remoteOperationDialog = [&](QWidget* p, IClientsCenter* clients) {
        EXPECT_EQ(clients, m_main->ClientsCenter());
        record(QStringLiteral("remote"), p);
    };
    h.ftpRelayDialog = [&](QWidget* p, IClientsCenter* clients) {
        EXPECT_EQ(clients, m_main->ClientsCenter());
        record(QStringLiteral("ftp"), p);
    };
    // The id is captured by value because the loop variable is gone by the time a handler runs.
    for (int32_t id : {32917, 32918, 33257, 33259})
        SetCommandHandler(id, [&, id](QWidget* p) { record(QString::number(id), p); });

    ASSERT_EQ(m_main->ScreenWndCount(), 1);
    const QSize screen = m_main->ScreenWnd(0)->size();
    // Texts are compared whole, so a row without " paused" also proves that its command leaves the
    // detector running. The texts carry the arguments too: "led 2 1" is type 2, variant 1.
    const struct {
        int32_t id;
        QString expect;
    } cases[] = {
        {32894, "led 2 1"},
        {32897, "led 2 0"},
        {32955, "led 4 0"},
        {32898, "led 3 0"},
        {33001, "led 5 0"},
        {33393, "led 9 0"},
        {32896, "end"},
        {33108, "brightness paused"},
        {33362, "points paused"},
        {33160, "pc"},
        {33286, "temperature paused"},
        {33106, "relays paused"},
        {33010, "timed"},
        {33266, "pack ''"},
        {33273, QStringLiteral("convert %1x%2").arg(screen.width()).arg(screen.height())},
        {33155, "slides"},
        {33139, "remote"},
        {33313, "ftp"},
        {32917, "32917"},
        {32918, "32918"},
        {33257, "33257"},
        {33259, "33259"},
    };
    // With the detector on, 33108 must give "brightness paused" and leave enabled at 1. With it
    // off, the recorder notes " paused" for any row, so the word is taken out of both sides and
    // the check that enabled is still 0 does the work.
    for (int32_t before : {1, 0}) {
        m_setup.detector.enabled = before;
        for (const auto& c : cases) {
            calls.clear();
            Command(c.id);
            // A detector already off shows no pause; it stays off.
            if (before == 0) calls.replaceInStrings(QStringLiteral(" paused"), QString());
            const QString expect =
                before == 0 ? QString(c.expect).remove(QStringLiteral(" paused")) : c.expect;
            EXPECT_EQ(calls, QStringList{expect}) << c.id;
            EXPECT_EQ(m_setup.detector.enabled, before) << c.id << ": the detector's state given back";
        }
    }

    // Unset and unregistered: nothing, and no box.
    MainHooks() = SMainHooks{};
    // Handlers are registered apart from the hooks, so emptying MainHooks does not remove them.
    for (int32_t id : {32917, 32918, 33257, 33259}) SetCommandHandler(id, {});
    calls.clear();
    for (const auto& c : cases) Command(c.id);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
    EXPECT_EQ(calls, QStringList{}) << "nothing ran after the hooks went";
}

// Collects the item painter's messages in place of boxes. The test installs it by address, so it
// has to be taken out again before it leaves scope.
class CItemPaintMessages : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList messages;
};

TEST_F(CommandRows, WordAndExcelRowsRunTheOfficeTools) {
    Open();
    // TearDown clears handlers 32917 and 32918 after each test, so they are registered anew here.
    RegisterOfficeToolCommands();
    // A program that never comes up: each tool tells its failed start once.
    lt::office::SetOfficeProgram(QStringLiteral("/bin/false"));
    ::SetOfficeProgram(QStringLiteral("/bin/false"));
    CItemPaintMessages excel;
    SetItemPaintHostPrompter(&excel);
    Command(32918);
    EXPECT_EQ(excel.messages.size(), 1);

    // The Word tool asks for the page size first; Cancel starts nothing.
    QString asked;
    // A modal dialog keeps Command from returning, so a repeating timer that fires inside the
    // dialog's event loop has to close it. Other modal widgets fail the cast and are left alone.
    // If the dialog does not appear, asked stays empty and the check below fails.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<lt::editor::CEditSizeSet*>(QApplication::activeModalWidget())) {
            asked = dialog->objectName();
            dialog->reject();
        }
    });
    closer.start(50);
    Command(32917);
    closer.stop();
    EXPECT_EQ(asked, QStringLiteral("IDD308"));
    // Neither the failed start nor the cancelled page size may raise a box of the main window; the
    // failure went to the prompter above.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
    SetItemPaintHostPrompter(nullptr);
    lt::office::SetOfficeProgram(QString());
    ::SetOfficeProgram(QString());
}

TEST_F(CommandRows, TheTemperatureCommandOpensTheLiveReadout) {
    // Emptied before the window is made, so a hook found afterwards can have come from the window
    // alone.
    MainHooks().temperatureDialog = {};
    Open();
    ASSERT_TRUE(MainHooks().temperatureDialog) << "the main window sets the editor's readout";
    // Hides the fixture's list of the same name; here it holds the object name of the dialog that
    // opened.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<lt::editor::CTempHumidity*>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->reject();
        }
    });
    Command(33286);
    EXPECT_EQ(shown, "IDD366");
}

TEST_F(CommandRows, ThePowerPointShowAsksToCopyTheDesktopInPlayModeOne) {
    // In mode 1 the command asks first. No leaves the mode at 1 and starts no show; Yes moves it
    // to 2 and starts one.
    m_config.SetPlayMode(1);
    Open();
    int shows = 0;
    MainHooks().powerPointShow = [&](QWidget*, QWindow*) { ++shows; };
    answer = QMessageBox::No;
    Command(33155);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_CMainDailog_CaptureScrn")});
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(m_config.GetPlayMode(1), 1);
    answer = QMessageBox::Yes;
    Command(33155);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(m_config.GetPlayMode(1), 2);
}

TEST_F(CommandRows, AccessCodesOpenTheReceivingCardSettingsAndTheMaintenanceDialog) {
    m_setup.initAnswer = S_OK;
    m_config.SetPlayMode(2);  // the bar greys Play until the maintenance dialog closes
    Open();
    using Calls = std::vector<std::string>;
    // Cleared after Open, so library calls made while the window was being built do not count.
    m_setup.calls.clear();

    codes = {Plain(kHardwareHex)};
    Command(33282);
    EXPECT_EQ(m_setup.calls, (Calls{"Init", "ShowRcvSetting", "Release"}));
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(shown.isEmpty());

    m_setup.calls.clear();
    prompts = 0;
    // A wrong code ends command 33282 after one error box, before the library is touched. Command
    // 33100 further down asks again instead.
    codes = {Plain("353734")};
    Command(33282);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEYERROR")});
    EXPECT_EQ(prompts, 1) << "one prompt only";
    EXPECT_TRUE(m_setup.calls.empty());

    // Off, the receiving-card parameters are asked for first: No ends it.
    m_config.SetUseRcvParam(0);
    shown.clear();
    prompts = 0;
    answer = QMessageBox::No;
    Command(33282);
    EXPECT_EQ(shown, QStringList{QStringLiteral("VEZODEDOR4_MainDlg_IsUseRcvParam")});
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(m_config.IsUseRcvParam(), 0);

    // Hardware maintenance asks until the maintenance code opens its dialog.
    m_setup.calls.clear();
    shown.clear();
    prompts = 0;
    // Traced in order: the first entry brings the error box, the second opens the receiving-card
    // settings, the third opens the maintenance dialog. The fourth must stay unused, which is why
    // three prompts are expected. The parameter question does not appear on this road, although
    // the setting is still 0.
    codes = {QStringLiteral("x"), Plain(kHardwareHex), Plain(kMaintenanceHex), Plain(kHardwareHex)};
    int maintenance = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<lt::maintenance::CHWSet*>(QApplication::activeModalWidget())) {
            ++maintenance;
            dialog->reject();
        }
    });
    closer.start(50);
    QAction* play = m_main->FirstToolBar()->ButtonOfCommand(32877);
    ASSERT_NE(play, nullptr);
    // The bar is brought up to date by hand, so that Play is known to be grey before the
    // maintenance command runs.
    m_main->Tables().commands.UpdateStates(m_main->FirstToolBar()->actions(), lt::ui::Surface::ToolBar);
    EXPECT_FALSE(play->isEnabled());
    // Goes to the command table directly and not through the window's message, so the check on
    // Play sees the state this dispatch leaves behind.
    m_main->Tables().commands.Dispatch(33100);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEYERROR")});
    EXPECT_EQ(m_setup.calls, (Calls{"Init", "ShowRcvSetting", "Release"}));
    EXPECT_EQ(maintenance, 1);
    EXPECT_EQ(prompts, 3) << "the prompt ends with the dialog";
    EXPECT_TRUE(play->isEnabled());
}

TEST_F(CommandRows, LanguagesAreStoredAndRestartAfterAsking) {
    m_config.SetLanguage(QStringLiteral("English"));
    Open();
    // Pairs a command with the stored name and the language index. The indexes have gaps, such as
    // 3 for English and 6 for Korean, so they cannot be worked out from the order of the rows.
    const struct {
        int32_t id;
        const char* name;
        int32_t index;
    } cases[] = {{33067, "Auto", 0},    {33066, "Chinese", 1}, {33076, "Chinese_BIG5", 2},
                 {33078, "English", 3}, {33147, "Korean", 6},  {33148, "Russian", 7},
                 {33150, "Spanish", 9}, {33307, "Swedish", 11}};
    answer = QMessageBox::Yes;
    for (const auto& c : cases) {
        shown.clear();
        g_restarts = 0;
        // A confirmed restart sets this flag, so a 1 left by the previous row would let the check
        // below pass for nothing.
        m_config.SetIsRebooting(0);
        Command(c.id);
        EXPECT_EQ(m_config.GetLanguage(), QLatin1String(c.name));
        EXPECT_EQ(lt::ui::LanguageIndex(), c.index);
        EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SOFTWARE_REBOOT")}) << c.name;
        EXPECT_EQ(g_restarts, 1) << c.name << ": the active language restarts too";
        EXPECT_EQ(m_config.IsRebooting(), 1);
    }
    // No keeps the program running.
    answer = QMessageBox::No;
    g_restarts = 0;
    Command(33066);
    EXPECT_EQ(g_restarts, 0);
    // A modified project is offered for saving; Cancel keeps the program.
    MessageBus::Send(m_main.get(), 1266, 0, 0);
    shown.clear();
    answer = QMessageBox::Cancel;
    // Turning hints off silences the restart question but not the one about saving, so Cancel on
    // that one box is what holds the restart back.
    m_config.SetCanShowHintDialog(0);
    Command(33307);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_NEEDSAVE")}) << "no restart question when boxes are off";
    EXPECT_EQ(g_restarts, 0);
    // The items without a language do nothing.
    shown.clear();
    for (int32_t id : {33145, 33146, 33149, 33151}) Command(id);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(g_restarts, 0);
    // The index is shared by the whole process, so it goes back to 3, English, for the tests that
    // follow.
    lt::ui::SetLanguageIndex(3);
}

TEST_F(CommandRows, ToolsStartTheirArgumentListsWithoutAShell) {
    // A recording tool: each argument on a line of its own.
    const QString out = Home(QStringLiteral("args.txt"));
    WriteFile(QStringLiteral("tool.sh"),
              QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                  .arg(out)
                  .toUtf8());
    QFile(Home(QStringLiteral("tool.sh")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Inside a quoted argument three quotes in a row stand for one literal quote, so the Paint
    // entry splits into the program and two arguments: first, and a "b"; touch x. A shell would
    // instead run touch as a second command.
    WriteFile(QStringLiteral("data/defaults.ini"),
              QStringLiteral("[Tools]\nPaint=%1 first \"a \"\"\"b\"\"\"; touch x\"\nCalculator=\n")
                  .arg(Home(QStringLiteral("tool.sh")))
                  .toUtf8());
    Open();
    const QString before = QDir::currentPath();
    // Makes the test's home the working directory, so a stray touch x would leave its file where
    // the check below looks.
    ASSERT_TRUE(QDir::setCurrent(m_home.path()));
    Command(32916);
    Command(32915);  // an empty entry starts nothing
    // The tool is a process of its own and appends one line per argument, so the file exists
    // before it is complete. Waiting for two line ends avoids reading it half written.
    ASSERT_TRUE(
        lt::test::WaitFor([&] { return ReadFile(QStringLiteral("args.txt")).count('\n') == 2; }, 5000));
    QDir::setCurrent(before);
    EXPECT_EQ(ReadFile(QStringLiteral("args.txt")), QByteArray("first\na \"b\"; touch x\n"));
    EXPECT_FALSE(QFile::exists(Home(QStringLiteral("x"))));
    // Without entries, the defaults.
    EXPECT_EQ(ToolArguments(QStringLiteral("WordPad")),
              (QStringList{QStringLiteral("libreoffice"), QStringLiteral("--writer")}));
    // Calculator does have an entry, but an empty one, and that yields no arguments at all.
    EXPECT_TRUE(ToolArguments(QStringLiteral("Calculator")).isEmpty());
}

// Receives the help file's address.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt finds this by the name "Open" given to setUrlHandler, so it has to stay a slot that takes
    // one QUrl; a renamed method would still compile.
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(CommandRows, HelpOpensTheLanguagesHelpFile) {
    Open();
    UrlSink sink;
    // Catches file addresses before the desktop opens them. The handler is removed again before
    // sink goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "Open");
    lt::ui::SetLanguageIndex(1);
    Command(33086);
    lt::ui::SetLanguageIndex(3);
    Command(33088);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(sink.urls.size(), 2);
    EXPECT_TRUE(sink.urls[0].toLocalFile().endsWith(u"/Language/Chinese.chm"));
    EXPECT_TRUE(sink.urls[1].toLocalFile().endsWith(u"/Language/English.chm"));
}

// A window is placed at the current x, and the row ends once its right edge reaches the desktop
// width; the next row starts below the tallest window of the last one. In the first case the third
// window runs from 1600 to 2400, past 1920, so the fourth goes to (0, 500). In the second, 960 +
// 960 equals 1920 and already breaks the row.
TEST(TilePositions, RowsBreakAfterTheWindowThatReachesTheDesktopsWidth) {
    const struct {
        std::vector<QSize> sizes;
        int desktop;
        std::vector<QPoint> expect;
    } cases[] = {
        {{{800, 300}, {800, 500}, {800, 400}, {800, 200}}, 1920, {{0, 0}, {800, 0}, {1600, 0}, {0, 500}}},
        {{{960, 100}, {960, 200}, {100, 50}}, 1920, {{0, 0}, {960, 0}, {0, 200}}},
        {{{3000, 100}, {10, 10}}, 1920, {{0, 0}, {0, 100}}},
        {{}, 1920, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TilePositions(c.sizes, c.desktop), c.expect);
}

TEST_F(CommandRows, CompactLayoutPageSearchAndCascade) {
    m_config.SetPlayMode(1);
    m_config.SetScreenCount(3);
    Open();
    m_main->show();
    QApplication::processEvents();
    const QSize full = m_main->size();
    lt::editor::CProjectTree* tree = m_main->ProjectTree();
    // The full layout keeps its width and gets no lower than it was made.
    m_main->resize(full.width() + 200, full.height() - 100);
    // Asking for 200 more in width and 100 less in height changes nothing, while 50 more in height
    // is accepted below.
    EXPECT_EQ(m_main->size(), full);
    m_main->resize(full.width(), full.height() + 50);
    EXPECT_EQ(m_main->height(), full.height() + 50);
    m_main->resize(full);

    // The same command switches the compact layout on and off; the later parts rely on that to get
    // back.
    Command(32776);
    EXPECT_TRUE(m_main->IsCompact());
    EXPECT_EQ(m_main->height(), m_main->CompactHeight());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(m_main->FirstToolBar()->ButtonOfCommand(32776)->isChecked());
    QStatusBar* status = m_main->findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    // QRect::bottom() is the last row inside the rectangle, so a status bar that touches the tool
    // bar has a top one greater. The two checks accept a distance of 1 to 4.
    const int toolBarBottom = m_main->FirstToolBar()->geometry().bottom();
    EXPECT_GT(status->geometry().top(), toolBarBottom);
    EXPECT_LE(status->geometry().top(), toolBarBottom + 4) << "right under the tool bar";
    // Stop goes back to the full layout outside play mode 2.
    Command(32879);
    EXPECT_FALSE(m_main->IsCompact());
    EXPECT_EQ(m_main->size(), full);
    EXPECT_TRUE(tree->isVisible());
    // The mode is changed while the window is open, so Stop has to read the setting when it runs.
    m_config.SetPlayMode(3);
    Command(32776);
    Command(32879);
    EXPECT_FALSE(m_main->IsCompact()) << "play mode 3";
    m_config.SetPlayMode(2);
    Command(32776);
    Command(32879);
    EXPECT_TRUE(m_main->IsCompact()) << "play mode 2 stays compact";
    // Stop left the window compact in mode 2, so the layout is switched back here; the page search
    // below needs the tree to be visible.
    Command(32776);
    m_config.SetPlayMode(1);

    // The page search above the tree, 25 pixels.
    QLineEdit* edit = nullptr;
    // The edit is recognised by its controlId property. An edit without one reads as 0 and is
    // passed over.
    for (QLineEdit* e : m_main->findChildren<QLineEdit*>())
        if (e->property("controlId").toInt() == 2153) edit = e;
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isVisible());
    // Mapped to the window's coordinates, because the tree's own position is relative to its
    // parent and need not show the shift.
    const int treeTop = tree->mapTo(m_main.get(), QPoint(0, 0)).y();
    Command(32782);
    QApplication::processEvents();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(tree->mapTo(m_main.get(), QPoint(0, 0)).y(), treeTop + 25);
    // Text is put in so that closing the search can be seen to clear it, not just hide it.
    edit->setText(QStringLiteral("typed"));
    Command(32782);
    QApplication::processEvents();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(tree->mapTo(m_main.get(), QPoint(0, 0)).y(), treeTop);

    ASSERT_EQ(m_main->ScreenWndCount(), 3);
    // Cascades the three screens in steps of 20, to (0, 0), (20, 20) and (40, 40). Command 51101
    // then stacks them all at the origin, a move that is visible because the cascade came first.
    Command(51103);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(m_main->ScreenWnd(i)->position(), QPoint(20 * i, 20 * i)) << i;
    Command(51101);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(m_main->ScreenWnd(i)->position(), QPoint(0, 0)) << i;
}

// No state update is called by hand and no events are processed here, so the button and the title
// have to follow within the command or message itself.
TEST_F(CommandRows, TheIdleUpdateFollowsEachCommandAndMessage) {
    Open();
    QAction* compact = m_main->FirstToolBar()->ButtonOfCommand(32776);
    ASSERT_NE(compact, nullptr);
    Command(32776);
    EXPECT_TRUE(compact->isChecked()) << "after the command";
    Command(32776);
    // A property page marks the project changed: the title says so at once.
    EXPECT_FALSE(m_main->windowTitle().endsWith(u'*'));
    MessageBus::Send(m_main.get(), 1266, 0, 0);
    EXPECT_TRUE(m_main->windowTitle().endsWith(QLatin1String(" - new *")))
        << m_main->windowTitle().toStdString();
}

TEST_F(CommandRows, PauseAndTheDisplaySwitchWithoutAnEngineOrACard) {
    Open();
    // No engine: pause does nothing.
    Command(33061);
    EXPECT_TRUE(shown.isEmpty());
    // Without a sending card only the screen-off flag turns.
    output::PlaybackValues().screenOff = false;
    // SetUp turned the sending card off, so the command just flips the flag: false to true, then
    // back. The flag belongs to the process, so TearDown clears it too, should a check fail
    // halfway.
    Command(32965);
    EXPECT_TRUE(output::PlaybackValues().screenOff);
    Command(32965);
    EXPECT_FALSE(output::PlaybackValues().screenOff);
}

}  // namespace
}  // namespace lt::shell::test

#include "CommandRowsTest.moc"
