// The main window's own message rows on the real window, offscreen, with a
// stand-in administration library: sending-card results, receiving-card
// answers, outside texts, the monitoring button; and the engine's events
// reaching the window from another thread.
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "FakeScreenSetup.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainMessages.h"
#include "MainTimers.h"
#include "PageSearch.h"
#include "PortDevices.h"
#include "SendingCardSimulator.h"
#include "SendingCardWatch.h"
#include "ShellTestEnv.h"
#include "SocatPtyPair.h"
#include "StorageCallbacker.h"
#include "lt/endian.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltplatform/controlkit/ACEdit.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

// Each test here sends a numbered message to a real CMainDialog through Send, or a request through
// OnDaemonRequest, then reads the effect off the dialog, the configuration, the recording fake in
// m_setup or the output state. SetUp installs the fake library before building the dialog, and
// TearDown undoes this in reverse. SendingCardState(), PlaybackValues() and the environment
// variables outlive a test, so tests that start a sender or redirect the runtime folder put these
// back at their end. Tests that need other start-up options or settings drop m_main and build it
// anew.
class MainMessages : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        // The sending card is off by default. The two tests with a simulated card switch it on
        // themselves once their pty pair stands.
        m_config.SetIsUseSendCard(0);
        // The fake and its entry point go in before the dialog is built, because construction
        // already calls the library's Init.
        FakeSetup() = &m_setup;
        ScreenSetupEntryPoint() = &FakeEntry;
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    }
    void TearDown() override {
        // The dialog goes first, while the entry point still leads to the fake. Restoring the
        // entry earlier would let the dialog's teardown meet the real library.
        m_main.reset();
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        FakeSetup() = nullptr;
        ShellTest::TearDown();
    }
    // Hands back the handler's own result, so a test can check both the answer and the effect.
    // Pointers travel as integers in w or l.
    intptr_t Send(uint32_t message, uintptr_t w, intptr_t l) {
        return lt::MessageBus::Send(m_main.get(), message, w, l);
    }
    // Looks the button up by its control id among all child widgets and gives nullptr when none
    // has it, so callers assert on the result before using it.
    QWidget* MonitoringButton() {
        for (QWidget* c : m_main->findChildren<QWidget*>())
            if (ControlId(c) == 2160) return c;
        return nullptr;
    }

    // m_setup and m_config stand before m_main because members are destroyed in reverse order: the
    // dialog built on them must go before they do.
    CFakeScreenSetup m_setup;
    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainMessages, SendingCardResultGoesToThePlayback) {
    uint8_t r[114] = {};
    // Bytes 2 and 3 come back as the version with byte 2 high, so 1 and 7 read 0x0107. Byte 81
    // comes back as the type, here 3. The port is not in the record; it is the message's w.
    r[2] = 1, r[3] = 7, r[37] = 255, r[80] = 0x33, r[81] = 3;
    EXPECT_EQ(Send(output::kMsgSendingCardResult, 3, reinterpret_cast<intptr_t>(r)), 0);
    EXPECT_EQ(m_main->Playback()->SendingCardPort(), 3);
    EXPECT_EQ(output::SendingCardState().port, 3);
    EXPECT_EQ(output::SendingCardState().type, 3);
    EXPECT_EQ(output::SendingCardState().version, 0x0107);
    // Two things change at once, the type byte to 9 and the port to 0. The playback's port follows
    // to 0, while the type kept from the first record stays 3.
    r[81] = 9;
    EXPECT_EQ(Send(output::kMsgSendingCardResult, 0, reinterpret_cast<intptr_t>(r)), 0);
    EXPECT_EQ(m_main->Playback()->SendingCardPort(), 0);
    EXPECT_EQ(output::SendingCardState().type, 3);
}

TEST_F(MainMessages, ReceivingCardAnswerRecordedAndAlarmShown) {
    m_setup.hasDetector = true;
    // The level the fake reports is what the watch must take over as its alarm level, and level 1
    // must show on the button as icon 403.
    m_setup.maxLevel = 1;
    ASSERT_GT(ScreenInfoList().GetScrnInfoCount(), 0);
    ASSERT_GT(m_config.GetScreenCount(), 0);
    // Counted beforehand because the list may already hold cards: an answer raises a count of 0 to
    // 1 but must leave a higher one as it was.
    const int before = ScreenInfoList().GetScrnInfo(0)->GetRcvCardCount();
    std::vector<uint8_t> answer(1026, 0);
    answer[1] = 3;
    answer[22] = 64, answer[24] = 32;
    EXPECT_EQ(Send(output::kMsgRcvCardAnswer, reinterpret_cast<uintptr_t>(answer.data()), 0), 0);
    ASSERT_EQ(m_setup.detector.answers.size(), 1u);
    // The message's buffer is 1026 bytes long, yet the detector is handed the first 114 only.
    EXPECT_EQ(m_setup.detector.answers[0], std::vector<uint8_t>(answer.begin(), answer.begin() + 114));
    EXPECT_EQ(ScreenInfoList().GetScrnInfo(0)->GetRcvCardCount(), std::max(before, 1));
    EXPECT_EQ(m_main->SendingCardWatch()->AlarmLevel(), 1);
    QWidget* button = MonitoringButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("alarmIcon").toInt(), 403);
}

TEST_F(MainMessages, OutsideTextsArePlainText) {
    std::vector<ShellMessage> got;
    // The sink stands in for the message box and answers Ok at once, so no modal dialog holds up
    // the test and each message's text, format and icon can be inspected.
    SetMessageSink([&](const ShellMessage& m) {
        got.push_back(m);
        return QMessageBox::Ok;
    });
    const std::u16string text = u"<b>x</b>";
    Send(output::kMsgNotice, 1, reinterpret_cast<intptr_t>(text.c_str()));
    // The adapter's text from the engine's thread.
    const std::string adapter = "<i>eth0</i> cannot be opened";
    // The join only ends the sending thread. The message itself is shown on the window's thread,
    // hence the wait below, and the adapter string has to live until then.
    std::thread([&] { output::OnSenderEvent(11, reinterpret_cast<intptr_t>(adapter.c_str()), 0); }).join();
    ASSERT_TRUE(lt::test::WaitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].text, QStringLiteral("<b>x</b>"));
    // With Qt's automatic format the tags would be taken as markup. Plain text shows them as
    // typed, so text from outside cannot style the box.
    EXPECT_EQ(got[0].format, Qt::PlainText);
    EXPECT_EQ(got[0].icon, QMessageBox::Warning);
    EXPECT_EQ(got[1].text, QString::fromStdString(adapter));
    EXPECT_EQ(got[1].format, Qt::PlainText);
}

TEST_F(MainMessages, MonitoringButtonAndDetectorFollow1831) {
    m_setup.hasDetector = true;
    QWidget* button = MonitoringButton();
    ASSERT_NE(button, nullptr);
    // A child widget counts as visible only when its window is shown, so without this the check
    // after 1831 would fail whatever the handler did.
    m_main->show();
    Send(1831, 1, 0);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(m_setup.detector.enabled, 1);
    Send(1831, 0, 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(m_setup.detector.enabled, 0);
    // Paused and resumed around a detection, back as it was.
    m_setup.detector.enabled = 1;
    // Pausing has to remember the state it found: enabled is 1 before, 0 while paused, and 1 again
    // after resuming.
    m_main->PauseCardDetector();
    EXPECT_EQ(m_setup.detector.enabled, 0);
    m_main->ResumeCardDetector();
    EXPECT_EQ(m_setup.detector.enabled, 1);
}

TEST_F(MainMessages, TheLibrarysDialogsFromTheMainWindow) {
    using Calls = std::vector<std::string>;
    // The start-up's own Init.
    m_setup.calls.clear();
    // The library refuses its callback: no dialog.
    std::vector<bool> ownCopy;
    // Only handed on to the library: its address tells it apart.
    auto* callback = reinterpret_cast<IScreenSetupCallback*>(&ownCopy);
    // The second argument is called with true when the library turns the given callback down,
    // which the ownCopy check below relies on.
    m_main->SetAdminCallback(callback, [&](bool own) { ownCopy.push_back(own); });
    m_main->ShowRcvSettingFromMain();
    EXPECT_EQ(m_setup.calls, Calls{"Init"});
    EXPECT_EQ(m_setup.initWith, callback);
    EXPECT_EQ(ownCopy, std::vector<bool>{true});

    m_setup.calls.clear();
    m_setup.initAnswer = S_OK;
    // The bus's main window is cleared on purpose, so finding the dialog there afterwards proves
    // that showing the settings put it back.
    lt::MessageBus::SetMainWindow(nullptr);
    m_main->ShowRcvSettingFromMain();
    // An accepted Init is paired with a Release once the settings dialog is done. The refused one
    // above stopped after Init and released nothing.
    EXPECT_EQ(m_setup.calls, (Calls{"Init", "ShowRcvSetting", "Release"}));
    EXPECT_EQ(lt::MessageBus::MainWindow(), m_main.get());

    // The monitoring button: the dialog's status, or the library's failure.
    m_setup.calls.clear();
    QWidget* button = MonitoringButton();
    ASSERT_NE(button, nullptr);
    static_cast<QPushButton*>(button)->click();
    // Here no Release has followed by the time the click returns, unlike with the settings dialog.
    EXPECT_EQ(m_setup.calls, (Calls{"Init", "ShowMonitoring"}));
    EXPECT_EQ(m_main->ShowMonitoringFromMain(), 7);
    // With no fake behind the entry point the library cannot be had, and the caller gets E_FAIL in
    // place of the dialog's status 7.
    FakeSetup() = nullptr;
    EXPECT_EQ(m_main->ShowMonitoringFromMain(), E_FAIL);
}

TEST_F(MainMessages, TheStorageRecorderTakesTheMainWindowsCallback) {
    const StorageEntries& entries = StorageEntryPoints();
    IZk4StorageCallbacker* callback = m_main->StorageCallbacker();
    ASSERT_NE(callback, nullptr);
    // A recording dialog an entry opens runs modally: the operator closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    // The entries block in a modal event loop. The timer keeps firing inside that loop every 50 ms
    // and rejects whatever dialog is active, otherwise the test would hang there.
    closer.start(50);
    for (StorageEntries::Entry entry : {entries.setLanguagePara, entries.doRecordProgram,
                                        entries.doRecordPicVideo, entries.doRecordGvxFile}) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(callback), 0);
        EXPECT_EQ(entry(nullptr), E_POINTER);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainMessages, TimerTicksReachTheDetector) {
    m_setup.hasDetector = true;
    ASSERT_NE(m_main->Timers(), nullptr);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_setup.detector.timers >= 3; }));
    // Without a detector the tick goes on.
    m_setup.hasDetector = false;
    // The count is read after the detector has gone, so the two further ticks waited for must both
    // have got by without one.
    const uint32_t ticks = m_main->Timers()->TickCount();
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main->Timers()->TickCount() >= ticks + 2; }));
}

TEST_F(MainMessages, PagesByNumberNextAndPrevious) {
    ComPtr<IProgram> first;
    ASSERT_EQ(m_main->Project()->GetProgram(first.Put(), 0), S_OK);
    std::vector<GUID> ids;
    for (int i = 0; i < 3; ++i) {
        ComPtr<IPage> page;
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        first->AddPage(page.Get());
        ids.push_back(page->GetId());
    }
    // The project may start with pages of its own. The three new ones are at the end, so base is
    // the index of ids[0]: with 1 page before, the count is 4 and base is 1.
    const int32_t base = first->GetPageCount() - 3;
    CPlaybackControl* playback = m_main->Playback();
    EXPECT_EQ(Send(1267, 0, base + 1), 0);
    EXPECT_EQ(playback->NodeToPlay(), ids[1]);
    // base + 3 equals the page count, one past the last index. The answer is 1 and the node to
    // play stays ids[1]; a w of 5 is turned down the same way.
    EXPECT_EQ(Send(1267, 0, base + 3), 1);
    EXPECT_EQ(Send(1267, 5, 0), 1);
    EXPECT_EQ(playback->NodeToPlay(), ids[1]);
    // 1268 steps forward from the node to play and 1269 steps back: from ids[1] to ids[2], no
    // further at the end, then back to ids[1].
    EXPECT_EQ(Send(1268, 0, 0), 0);
    EXPECT_EQ(playback->NodeToPlay(), ids[2]);
    EXPECT_EQ(Send(1268, 0, 0), 1);  // past the last
    EXPECT_EQ(playback->NodeToPlay(), ids[2]);
    EXPECT_EQ(Send(1269, 0, 0), 0);
    EXPECT_EQ(playback->NodeToPlay(), ids[1]);
    // A node that is none of the pages: the first page.
    playback->SetNodeToPlay(GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}});
    EXPECT_EQ(Send(1268, 0, 0), 0);
    ComPtr<IPage> page0;
    ASSERT_EQ(first->GetPage(page0.Put(), 0), S_OK);
    // Compared with page 0 of the program, not with ids[0], since pages that were there before the
    // test come first.
    EXPECT_EQ(playback->NodeToPlay(), page0->GetId());
    EXPECT_EQ(Send(1269, 0, 0), 1);  // nothing before the first
}

TEST_F(MainMessages, ThePageSearchSelectsTheChosenEntrysItem) {
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : m_main->findChildren<QLineEdit*>())
        if (ControlId(e) == 2153) edit = e;
    ASSERT_NE(edit, nullptr);
    // Programs at the root, with a page below the first.
    ComPtr<IProgram> first;
    ASSERT_EQ(m_main->Project()->GetProgram(first.Put(), 0), S_OK);
    ComPtr<IPage> page;
    ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
    page->SetName(QStringLiteral("Morning page"));
    first->AddPage(page.Get());
    lt::editor::CProjectTree* tree = m_main->ProjectTree();
    // The page was added to the model directly, so the tree has to be rebuilt before it has an
    // item for it.
    tree->RebuildTree();
    // The search's entries are read after the edit gains focus. The event is sent by hand because
    // this test does not show the window.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(edit, &focus);
    const QStringList entries = m_main->PageSearch()->Entries();
    ASSERT_GE(entries.size(), 2);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    ASSERT_GT(top->childCount(), 0);
    EXPECT_EQ(entries[0], top->text(0));
    // Entries follow the tree from the top down, each child after its parent, and a child's text
    // is the parent's and its own joined by a backslash.
    EXPECT_EQ(entries[1], top->text(0) + u'\\' + top->child(0)->text(0));

    // The l of 2225 is a position in the entry list, not an address: 1 selects the page below the
    // first program, 0 the program itself.
    EXPECT_EQ(Send(2225, 0, 1), 0);
    EXPECT_EQ(tree->currentItem(), top->child(0));
    EXPECT_EQ(Send(2225, 0, 0), 0);
    EXPECT_EQ(tree->currentItem(), top);
    // A value that is no entry, however it would read as an address, selects nothing.
    for (auto [high, low] :
         std::vector<std::pair<uintptr_t, intptr_t>>{{0, entries.size()}, {7, 0}, {uintptr_t(-1), -1}}) {
        EXPECT_EQ(Send(2225, high, low), 0);
        EXPECT_EQ(tree->currentItem(), top);
    }
    // Typed: the list shows the entries holding the text anywhere; the row
    // taken selects its item.
    edit->setText(QStringLiteral("page"));
    CACListWnd* list = m_main->PageSearch()->AutoComplete()->List();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->ShownCount(), 1);
    int row = -1;
    // The shown rows are only the entries that match, so a row's number can differ from the
    // entry's position and has to be found by text.
    for (int i = 0; i < list->ShownCount(); ++i)
        if (list->ShownText(i) == entries[1]) row = i;
    ASSERT_GE(row, 0) << "the page's entry is listed";
    list->TakeRow(row);
    EXPECT_EQ(tree->currentItem(), top->child(0));
    // A tree rebuilt since the list: the old entry's place holds nothing.
    tree->clear();
    // Clearing the tree deletes its items while the search still has its old list. Select must
    // notice that entry 1 has no item left and answer false instead of reaching for a deleted one.
    EXPECT_FALSE(m_main->PageSearch()->Select(1));
}

TEST_F(MainMessages, PlayModeCheck) {
    EXPECT_EQ(Send(1265, 1, 1), 0);
    EXPECT_EQ(Send(1265, 2, 1), 0);
    EXPECT_TRUE(shown.isEmpty());
    // The old dialog is dropped before the new one is built. Assigning straight away would
    // construct the second while the first still lives, and two main windows would exist at once.
    m_main.reset();
    MainDialogOptions noD3d;
    noD3d.direct3dUsable = false;
    m_main = std::make_unique<CMainDialog>(m_config, noD3d);
    // With l at 0 the failure is only returned. With l at 1, as below, the same -1 comes with a
    // message to the user.
    EXPECT_EQ(Send(1265, 1, 0), -1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(Send(1265, 3, 1), -1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_CMainDailog_GraphicsError")});
    m_main.reset();
    shown.clear();
    MainDialogOptions small;
    // A texture limit of 8 by 8 is smaller than the screen, so the check fails on size: again -1,
    // but with a different text from that for unusable graphics.
    small.maxTexture = QSize(8, 8);
    m_main = std::make_unique<CMainDialog>(m_config, small);
    EXPECT_EQ(Send(1265, 1, 1), -1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("VezodedOr4_MainDlg_ScrnSizeErro")});
}

TEST_F(MainMessages, FrameRateChangeMarksTheProjectModified) {
    ASSERT_FALSE(m_main->IsModified());
    // The setting is stored first and the message only says it has changed. The handler reads the
    // rate back from the configuration and works out the frame period from it.
    m_config.SetFpsSel(1);
    EXPECT_EQ(Send(1301, 0, 0), 0);
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_FLOAT_EQ(output::PlaybackValues().framePeriodMs.load(),
                    output::FramePeriodFromFps(m_config.GetFps()));
}

TEST_F(MainMessages, EngineOutPointer) {
    // w carries the address the engine pointer is written to. A zero address is a parameter error,
    // told apart from E_FAIL for a playback that has no engine.
    EXPECT_EQ(Send(1543, 0, 0), lt::E_PARAM);
    // Nothing plays yet.
    IRenderEngine* engine = nullptr;
    EXPECT_EQ(Send(1543, reinterpret_cast<uintptr_t>(&engine), 0), E_FAIL);
    EXPECT_EQ(engine, nullptr);
}

// As root: an "add" written to a tty's uevent makes the kernel announce it.
TEST_F(MainMessages, APortArrivalStartsTheRetriesOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "writing a uevent needs root";
    QString uevent;
    for (const QString& name :
         QDir(QStringLiteral("/sys/class/tty")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo(QStringLiteral("/sys/class/tty/%1/uevent").arg(name)).isWritable()) {
            uevent = QStringLiteral("/sys/class/tty/%1/uevent").arg(name);
            break;
        }
    if (uevent.isEmpty()) GTEST_SKIP() << "no tty with a writable uevent";
    int arrivals = 0;
    // A listener of the test's own, next to the dialog's, shows that the kernel's announcement
    // really arrived. The counter is declared before it because the callback refers to it.
    CPortDevices devices([&] { ++arrivals; });
    ASSERT_TRUE(devices.IsListening());

    CSendingCardWatch* watch = m_main->SendingCardWatch();
    watch->DetectNow();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !watch->Detecting(); }, 20000));
    // The first detection has ended and left the retry count at 2. Only from there can the drop to
    // 1 below show that the arrival started the count over.
    ASSERT_EQ(watch->Retry(), 2);
    QFile f(uevent);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("add"), 3);
    // QFile buffers what is written, so the three bytes may not reach the kernel before the file
    // is closed.
    f.close();
    EXPECT_TRUE(lt::test::WaitFor([&] { return arrivals >= 1 && watch->Retry() == 1; }));
}

// The sending card's simulator on a pty pair: the port a detection found is
// the one the sender restarts on, and the forced output-on reaches the card.
TEST_F(MainMessages, ScreenOutputOnThroughTheSendingCardFound) {
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    lt::test::CSendingCardSimulator sim;
    ASSERT_TRUE(sim.Start(pair.CardPath()));
    // Set before the sender restarts, because that is when the port is opened. It leads port
    // lookups to the pty pair in place of real serial devices.
    qputenv("LUMENTIDE_COM_DEVICE", QByteArray::fromStdString(pair.HostPattern()));
    m_main->Timers()->Timer(kTimerCards)->stop();  // no watch meanwhile
    m_config.SetIsUseSendCard(1);
    uint8_t record[114] = {};
    record[36] = 0;  // the card reports its output off
    Send(output::kMsgSendingCardResult, 1, reinterpret_cast<intptr_t>(record));
    EXPECT_TRUE(output::PlaybackValues().screenOff.load());
    ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);
    EXPECT_EQ(Zk4IsSenderRunning(2), S_OK);
    // Drops whatever the restart itself sent, so that the first frame looked at below is the one
    // 3153 causes.
    sim.ClearFrames();
    Send(3153, 1, 0);
    ASSERT_TRUE(sim.WaitForFrames(1, std::chrono::seconds(2)));
    // The sixth byte is the output state, 1 for on. The display switch's test expects the same
    // frame with 1 or 0 in that place.
    const std::vector<uint8_t> on = {0x81, 0x11, 0x22, 0x33, 0x44, 0x01, 0x00, 0x00};
    EXPECT_EQ(sim.Frames()[0].bytes, on);
    EXPECT_FALSE(output::PlaybackValues().screenOff.load());
    // The sender is stopped while the pty pair and the simulator still exist. The port is then
    // cleared because that state is shared and would tell later tests a card is there.
    Zk4SenderStop();
    output::SendingCardState().port = 0;
    qunsetenv("LUMENTIDE_COM_DEVICE");
}

// The display switch (32965) sends the sending card the state opposite to
// the screen-off flag and turns the flag.
TEST_F(MainMessages, TheDisplaySwitchReachesTheSendingCardBothWays) {
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    lt::test::CSendingCardSimulator sim;
    ASSERT_TRUE(sim.Start(pair.CardPath()));
    qputenv("LUMENTIDE_COM_DEVICE", QByteArray::fromStdString(pair.HostPattern()));
    m_main->Timers()->Timer(kTimerCards)->stop();
    m_config.SetIsUseSendCard(1);
    uint8_t record[114] = {};
    // The record is all zeros, so its byte 36 reports the output off and sets the screen-off flag.
    // The first switch below therefore sends 1.
    Send(output::kMsgSendingCardResult, 1, reinterpret_cast<intptr_t>(record));
    ASSERT_TRUE(output::PlaybackValues().screenOff.load());
    ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);
    for (const uint8_t state : {1, 0}) {
        sim.ClearFrames();
        Send(output::kMsgCommand, 32965, 0);
        ASSERT_TRUE(sim.WaitForFrames(1, std::chrono::seconds(2))) << int(state);
        EXPECT_EQ(sim.Frames()[0].bytes, (std::vector<uint8_t>{0x81, 0x11, 0x22, 0x33, 0x44, state, 0, 0}));
        EXPECT_EQ(output::PlaybackValues().screenOff.load(), state == 0);
    }
    // Another program's request (kind 18) switches it the same way.
    for (const uint8_t state : {0, 1}) {
        sim.ClearFrames();
        QByteArray value(4, 0);
        value[0] = char(state);
        OnDaemonRequest(m_main.get(), 18, value, int32_t(getpid()));
        ASSERT_TRUE(sim.WaitForFrames(1, std::chrono::seconds(2))) << int(state);
        EXPECT_EQ(sim.Frames()[0].bytes, (std::vector<uint8_t>{0x81, 0x11, 0x22, 0x33, 0x44, state, 0, 0}));
        EXPECT_EQ(output::PlaybackValues().screenOff.load(), state == 0);
    }
    Zk4SenderStop();
    output::SendingCardState().port = 0;
    qunsetenv("LUMENTIDE_COM_DEVICE");
}

// A daemon endpoint of its own runtime folder that takes the registration
// and keeps every text in order of arrival.
TEST_F(MainMessages, TheFourDaemonTextsGoOutOnEveryRunTimeTick) {
    // The dialog from SetUp started under the old runtime folder. It has to go before the variable
    // changes, and the new one is built only once the daemon endpoint is open to take its
    // registration.
    m_main.reset();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QStringList texts;
    lt::copydata::CEndpoint daemon;
    ASSERT_EQ(daemon.Open(lt::copydata::kDaemonEndpoint,
                          [&](const lt::copydata::SIncoming& in) -> int64_t {
                              if (in.kind == 1) texts << lt::copydata::TextFromBlock(in.data, in.size);
                              return 1;
                          }),
              S_OK);
    m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    // Past the registration: what follows are the ticks' alone.
    ASSERT_TRUE(lt::test::WaitFor([&] { return texts.contains(QStringLiteral("is_alive=TRUE")); }));
    // Half a second lets the remains of the registration arrive before the list is emptied. The
    // two seconds after it are the sample.
    lt::test::Pump(500);
    texts.clear();
    lt::test::Pump(2000);
    m_main.reset();
    daemon.Close();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);

    // Whole quadruples, in order, about one per 400 ms.
    int beats = 0;
    // The sample can begin in the middle of a group, so texts before the first "handle=" are
    // skipped.
    qsizetype i = 0;
    while (i < texts.size() && !texts[i].startsWith(u"handle=")) ++i;
    // A group counts only if all four texts are there, so one cut off at the end is left out.
    for (; i + 3 < texts.size() && texts[i].startsWith(u"handle="); i += 4, ++beats) {
        EXPECT_TRUE(texts[i].startsWith(u"handle=0x")) << texts[i].toStdString();
        EXPECT_TRUE(texts[i + 1].startsWith(u"address=/")) << texts[i + 1].toStdString();
        EXPECT_EQ(texts[i + 2], QStringLiteral("processid=%1").arg(::getpid()));
        EXPECT_EQ(texts[i + 3], QStringLiteral("is_alive=TRUE"));
        // The registration's own 3 s heartbeat may fall between two.
        if (i + 4 < texts.size() && texts[i + 4] == u"is_alive=TRUE") ++i;
    }
    // 2000 ms at one per 400 ms makes 5; the bounds of 3 and 7 leave two either way for timer
    // jitter.
    EXPECT_GE(beats, 3) << texts.join(u'|').toStdString();
    EXPECT_LE(beats, 7);
}

TEST_F(MainMessages, TheStartArmsTheBackupFromTheSetting) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        m_main.reset();
        m_config.SetIsAutoBackup(on ? 1 : 0);
        m_config.SetBackupInterval(6);
        lt::screentools::InitAutoBackup(6);
        // The backup is first put in the opposite state, so the values checked below can only come
        // from the dialog's start and not from the round before.
        lt::screentools::BackupOnSetting(!on, 6);
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        EXPECT_EQ(lt::screentools::AutoBackupPending(), on);
        EXPECT_EQ(lt::screentools::AutoBackupCountdown(), on ? 6 : lt::screentools::kBackupIdle);
    }
}

TEST_F(MainMessages, APlayModeChangeRebuildsAModifiedProjectForTheDesktopCopy) {
    m_config.SetPlayMode(1);
    m_config.SetBackupInterval(5);
    EXPECT_EQ(Send(1266, 0, 0), 0);
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_TRUE(lt::screentools::AutoBackupPending());
    EXPECT_NE(lt::screentools::AutoBackupCountdown(), lt::screentools::kBackupIdle);
    ComPtr<IProgram> first;
    ASSERT_EQ(m_main->Project()->GetProgram(first.Put(), 0), S_OK);
    ComPtr<IPage> page;
    ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
    first->AddPage(page.Get());
    // The added page makes a rebuild visible: had the refused request replaced the programs, this
    // count would not hold.
    const int32_t pages = first->GetPageCount();

    // Asked for from outside: a modified project keeps the desktop copy out.
    QByteArray mode(4, 0);
    mode[0] = 2;
    OnDaemonRequest(m_main.get(), 19, mode, int32_t(getpid()));
    EXPECT_EQ(m_config.GetPlayMode(true), 1);
    EXPECT_EQ(first->GetPageCount(), pages);

    // Stored by hand, then applied: one empty program per screen.
    m_config.SetPlayMode(2);
    // 1264 applies the stored mode without asking about changes: the programs are replaced, and
    // the modified mark and the pending backup go with them.
    EXPECT_EQ(Send(1264, 0, 0), 0);
    EXPECT_FALSE(m_main->IsModified());
    EXPECT_FALSE(lt::screentools::AutoBackupPending()) << "the desktop copy has nothing to back up";
    EXPECT_EQ(lt::screentools::AutoBackupCountdown(), lt::screentools::kBackupIdle);
    EXPECT_EQ(m_main->Project()->GetProgramCount(), m_config.GetScreenCount());
    ComPtr<IProgram> rebuilt;
    ASSERT_EQ(m_main->Project()->GetProgram(rebuilt.Put(), 0), S_OK);
    // first still holds a reference to the old program, so its memory cannot be reused and
    // different addresses do mean different programs.
    EXPECT_NE(rebuilt.Get(), first.Get());
    QStringList panes;
    for (QLabel* l : m_main->findChildren<QStatusBar*>()[0]->findChildren<QLabel*>()) panes << l->text();
    EXPECT_TRUE(panes.contains(LoadLangString(QStringLiteral("IDS_CURR_MODE0"))));

    // Unmodified, the request goes through.
    mode[0] = 1;
    OnDaemonRequest(m_main.get(), 19, mode, int32_t(getpid()));
    EXPECT_EQ(m_config.GetPlayMode(true), 1);
    mode[0] = 2;
    OnDaemonRequest(m_main.get(), 19, mode.left(3), int32_t(getpid()));
    EXPECT_EQ(m_config.GetPlayMode(true), 1);
}

// The requester is a window endpoint of a runtime folder of the test's own.
TEST_F(MainMessages, CardRequestsAnswerTheRequesterWhileItExists) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    std::vector<std::pair<uint32_t, QByteArray>> got;
    lt::copydata::CEndpoint requester;
    uint32_t handle = 0;
    // Opening fills in the handle that the requests below carry as the window to answer. The
    // handler only collects kind and bytes.
    ASSERT_EQ(requester.OpenWindow(&handle,
                                   [&](const lt::copydata::SIncoming& in) -> int64_t {
                                       got.emplace_back(
                                           in.kind,
                                           QByteArray(reinterpret_cast<const char*>(in.data), int(in.size)));
                                       return 0;
                                   }),
              S_OK);
    // Builds the 8-byte request: the window as a little-endian 32-bit value, then the card number
    // in two bytes, low first. Card 3 gives 03 00, and the last two bytes stay zero.
    auto request = [](uint32_t window, uint16_t card) {
        QByteArray r(8, 0);
        lt::WriteLE32(reinterpret_cast<uint8_t*>(r.data()), window);
        r[4] = char(card & 0xFF), r[5] = char(card >> 8);
        return r;
    };
    // No sending engine runs: both fail, and say so.
    Zk4SenderStop();
    // Another process naming our window gets nothing from it.
    OnDaemonRequest(m_main.get(), 20, request(handle, 3), int32_t(getppid()));
    // The parent's process id does not match the owner of the named window, so the answers are
    // withheld. The function below still returns its full block of 2056 bytes to its caller.
    OnDaemonRequest(m_main.get(), 22, request(handle, 3), int32_t(getppid()));
    EXPECT_EQ(DetectCardForRequest(request(handle, 3), int32_t(getppid())).size(), 8 + 2048);
    // Read on workers: the window goes on meanwhile.
    OnDaemonRequest(m_main.get(), 20, request(handle, 3), int32_t(getpid()));
    OnDaemonRequest(m_main.get(), 22, request(handle, 3), int32_t(getpid()));
    ASSERT_TRUE(lt::test::WaitFor([&] { return got.size() >= 2; }));
    // Waits a little past the second answer, so that a third one, such as from the requests with
    // the wrong process id, would be caught by the count.
    lt::test::Pump(100);
    ASSERT_EQ(got.size(), 2u);
    // The two workers may finish in either order. Sorting by kind puts 21, the answer to request
    // 20, ahead of 23, the answer to 22.
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto* params = reinterpret_cast<const uint8_t*>(got[0].second.constData());
    EXPECT_EQ(got[0].first, 21u);
    ASSERT_GE(got[0].second.size(), 8);
    // An answer starts with a signed result, negative for failure, and then the number of bytes
    // that follow. The parameters' size must agree with that number, whatever it is up to 32768.
    EXPECT_LT(int32_t(lt::ReadLE32(params)), 0);
    EXPECT_LE(lt::ReadLE32(params + 4), 32768u);
    EXPECT_EQ(uint32_t(got[0].second.size()), 8 + lt::ReadLE32(params + 4));
    const auto* detect = reinterpret_cast<const uint8_t*>(got[1].second.constData());
    EXPECT_EQ(got[1].first, 23u);
    // A detection's answer keeps its fixed size of 8 + 2048 bytes even when it failed.
    ASSERT_EQ(got[1].second.size(), 8 + 2048);
    EXPECT_LT(int32_t(lt::ReadLE32(detect)), 0);
    EXPECT_EQ(lt::ReadLE32(detect + 4), 2048u);

    // A requester that has gone gets nothing.
    requester.Close();
    EXPECT_EQ(DetectCardForRequest(request(handle, 3), int32_t(getpid())).size(), 8 + 2048);
    EXPECT_EQ(got.size(), 2u);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// Runs without a main window: the request must set the shared flag by itself when the window is
// null. A value of 0 means output off, so the screen-off flag becomes true.
TEST(DaemonRequest, ScreenOutputFollowsTheValue) {
    QByteArray value(4, 0);
    output::PlaybackValues().screenOff = false;
    OnDaemonRequest(nullptr, 18, value, int32_t(getpid()));
    EXPECT_TRUE(output::PlaybackValues().screenOff.load());
    // The nonzero byte is not the first one, so the request has to read all four as one number.
    // Cut to three bytes it still holds that byte, yet being short it changes nothing.
    value[1] = 1;
    OnDaemonRequest(nullptr, 18, value.left(3), int32_t(getpid()));
    EXPECT_TRUE(output::PlaybackValues().screenOff.load());
    OnDaemonRequest(nullptr, 18, value, int32_t(getpid()));
    EXPECT_FALSE(output::PlaybackValues().screenOff.load());
}

TEST(DaemonRequest, BrightnessOnlyInRange) {
    auto request = [](float v, int bytes) {
        QByteArray r(4, 0);
        std::memcpy(r.data(), &v, 4);
        return r.left(bytes);
    };
    // Starts at a value none of the requests carry, so 0.5 afterwards shows that the good request
    // was taken.
    output::PlaybackValues().brightness = 0.25f;
    OnDaemonRequest(nullptr, 17, request(0.5f, 4), int32_t(getpid()));
    EXPECT_EQ(output::PlaybackValues().brightness.load(), 0.5f);
    // Each of these must leave 0.5 in place: not a number, which no range comparison accepts by
    // itself, above the range, below it, and a good value cut to three bytes.
    for (auto [v, bytes] : std::vector<std::pair<float, int>>{
             {std::numeric_limits<float>::quiet_NaN(), 4}, {3.f, 4}, {-0.1f, 4}, {0.75f, 3}})
        OnDaemonRequest(nullptr, 17, request(v, bytes), int32_t(getpid()));
    // A valid brightness sent under kind 18 goes to the screen output instead, so the brightness
    // must not move to 0.75.
    OnDaemonRequest(nullptr, 18, request(0.75f, 4), int32_t(getpid()));
    EXPECT_EQ(output::PlaybackValues().brightness.load(), 0.5f);
}

}  // namespace
}  // namespace lt::shell::test
