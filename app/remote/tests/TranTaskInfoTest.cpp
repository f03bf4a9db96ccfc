// The transfer task list over WallLink's clients centre: tasks started
// against the fake player daemon (they wait there, running or paused) and
// against the real TideMonitor (they finish).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FileHelpers.h"
#include "KeyLanguage.h"
#include "lt/quuid.h"
#include "ltapp/remote/TranTaskInfo.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/TideMonitorProcess.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote::test {
namespace {

// The unit changes only above a power of 1024, not at it: 1024 is still "1024 Bytes" and 1025 is
// "1.0 KB", just as 1048576 stays "1024.0 KB". The KB, MB and GB texts carry one decimal, the byte
// count none.
TEST(TranTaskTexts, SizesAndProgress) {
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 Bytes"},      {1024, "1024 Bytes"},      {1025, "1.0 KB"},       {1048576, "1024.0 KB"},
        {1572864, "1.5 MB"}, {1073741824, "1024.0 MB"}, {1073741825, "1.0 GB"}, {5368709120, "5.0 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(CDlgTranTaskInfo::SizeText(bytes), text) << bytes;

    // The text has one decimal, so 0.257 gives "25.7%". The finished flag wins over the fraction:
    // with 0.5 and finished set the text is "100%", without a decimal.
    STranTask t;
    t.fraction = 0.257f;
    EXPECT_EQ(CDlgTranTaskInfo::ProgressText(t), "25.7%");
    t.fraction = 0;
    EXPECT_EQ(CDlgTranTaskInfo::ProgressText(t), "0.0%");
    t.finished = 1;
    t.fraction = 0.5f;
    EXPECT_EQ(CDlgTranTaskInfo::ProgressText(t), "100%");
}

// Each test gets its own home folder, settings, prepared answers and, where it needs one, a
// clients centre. Tests fill the settings with AddPlayer, log on with LogOn, start tasks and only
// then call Open, since the dialog takes the centre pointer when it is constructed.
class TranTaskInfo : public ::testing::Test {
protected:
    // App() comes first because Qt widgets need an application object. The key language makes the
    // dialog's texts come out as their keys, which is why the tests compare cells with names such
    // as IDS_SendTaskInfo_Pause.
    void SetUp() override {
        App();
        ASSERT_TRUE(m_home.isValid());
        UseKeyLanguage(m_home.path(), {"IDS_SendTaskInfo_Sending", "IDS_SendTaskInfo_Pause",
                                       "IDS_SendTaskInfo_SendFinished"});
        // No message box opens: the sink notes the key of each question and returns the next
        // prepared answer, or NoButton when none is left. A test must therefore queue its answer
        // before it triggers the action that asks.
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            asked << m.key;
            return answers.isEmpty() ? QMessageBox::NoButton : answers.takeFirst();
        });
        m_config.Init(m_home.filePath("LUMENTIDE.cfg"));
        // Both lists start empty, so the entry counts and the numbers in front of the entries
        // depend on the test's own additions alone.
        m_config.DeleteAllRemoteConfig();
        m_config.DeleteAllFtpTransRemoteConfig();
    }
    // The dialog was given the centre's pointer, so it goes before the centre. The sink captures
    // this fixture and must be replaced before the fixture ends.
    void TearDown() override {
        m_dialog.reset();
        if (m_centre) DestoryClientsCenter();
        ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
    }
    // A player of the settings: name, address and port as the combo box shows them.
    GUID AddPlayer(const QString& name, const QString& host, int port) {
        // Nothing here deletes the entry after it is added, and it is still read through this
        // pointer to return its GUID.
        auto* entry = new CRemoteConfig;
        entry->SetLedName(name);
        entry->SetIP(host);
        entry->SetPort(port);
        entry->SetID(lt::NewRandomGuid());
        m_config.AddRemoteConfig(entry);
        return entry->GetId();
    }
    // The centre with that player logged on to the daemon at port.
    void LogOn(const GUID& player, uint16_t port, const QString& password = {}) {
        // A second log-on uses the same centre. The ASSERT macros leave only this helper, so after
        // a failure the calling test runs on.
        if (!m_centre) m_centre = CreateClientsCenter();
        ASSERT_NE(m_centre, nullptr);
        SLiveClient c;
        c.guid = player;
        c.host = "127.0.0.1";
        c.port = port;
        c.user = "Admin";
        c.password = password;
        ASSERT_EQ(m_centre->AddClient(&c), S_OK);
        ASSERT_EQ(m_centre->ConnectClient(&player), S_OK);
        // Connecting goes on after ConnectClient returns, so the state is polled until it is 3; s
        // starts at -1 so that a failed query cannot pass for a state.
        ASSERT_TRUE(lt::test::WaitFor([&] {
            int32_t s = -1;
            return m_centre->GetClientState(&player, &s) == S_OK && s == 3;
        }));
    }
    // The content is just the letter x, whatever the extension says, because these tests look at
    // sizes and transfer, not at the picture. EXPECT is used since ASSERT cannot stand in a
    // function that returns a value.
    QString File(const QString& name, int size) {
        const QString path = m_media.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    // The task's GUID is chosen by the caller of SendFiles, so a test can look up this very task
    // later through StateOf or GetTask.
    GUID SendFile(const GUID& player, const QString& path, const QString& target) {
        const GUID task = lt::NewRandomGuid();
        EXPECT_EQ(m_centre->SendFiles(&player, &task, {path}, target), S_OK);
        return task;
    }
    // The entry and the FTP flag are set before show(), as the tests read the list and rows right
    // after this call. A second Open destroys the earlier dialog, so references from the first
    // must not be used any more.
    CDlgTranTaskInfo& Open(const GUID& shown = {}, bool ftp = false) {
        m_dialog = std::make_unique<CDlgTranTaskInfo>(m_config, m_centre);
        m_dialog->shown = shown;
        m_dialog->ftp = ftp;
        m_dialog->show();
        return *m_dialog;
    }
    // A missing row or cell reads as an empty text, so a short table fails a comparison instead of
    // crashing the test.
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = m_dialog->Tasks()->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < m_dialog->Tasks()->rowCount(); ++r) out << Cell(r, column);
        return out;
    }
    // Finds the action by the command stored in its data, so the order and the wording of the menu
    // do not matter. Enabled expects all three commands to be found.
    static QAction* Item(QMenu& menu, int command) {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == command) return a;
        return nullptr;
    }
    // Pause, resume and delete enabled, in that order.
    static std::vector<bool> Enabled(QMenu& menu) {
        return {Item(menu, CDlgTranTaskInfo::kPause)->isEnabled(),
                Item(menu, CDlgTranTaskInfo::kResume)->isEnabled(),
                Item(menu, CDlgTranTaskInfo::kDelete)->isEnabled()};
    }
    // The tests rely on 0 for a running task, 1 for a paused one and 3 for a finished one.
    uint32_t StateOf(const GUID& player, const GUID& task) {
        STranTask t;
        EXPECT_EQ(m_centre->GetTask(&player, &task, &t), S_OK);
        return t.state;
    }

    // Members are destroyed in reverse order: the dialog is declared after the settings it was
    // constructed with, and the settings after their folder.
    QTemporaryDir m_home, m_media;
    CZk4Config m_config;
    IClientsCenter* m_centre = nullptr;
    std::unique_ptr<CDlgTranTaskInfo> m_dialog;
    // The keys of the questions so far, oldest first, and the answers still to be given, taken
    // from the front.
    QStringList asked;
    QList<QMessageBox::StandardButton> answers;
};

// The name "Hall %1" must appear unchanged: a label built by chained QString::arg calls would put
// the address into the name's own %1.
TEST_F(TranTaskInfo, ListsThePlayersOrTheFtpSitesAndSelectsTheOneGiven) {
    AddPlayer("ledname", "127.0.0.1", 6000);
    const GUID hall = AddPlayer("Hall %1", "10.0.0.2", 6001);
    auto* site = new CRemoteConfig;
    site->SetLedName("Lobby");
    site->SetIP("192.168.1.9");
    site->SetPort(21);
    site->SetID(lt::NewRandomGuid());
    m_config.AddFtpTransRemoteConfig(site);

    CDlgTranTaskInfo& dialog = Open(hall);
    ASSERT_EQ(dialog.Entries()->count(), 2);
    EXPECT_EQ(dialog.Entries()->itemText(0), "1  ledname  127.0.0.1:6000");
    EXPECT_EQ(dialog.Entries()->itemText(1), "2  Hall %1  10.0.0.2:6001");
    EXPECT_EQ(dialog.Entries()->currentIndex(), 1);
    EXPECT_EQ(dialog.shown, hall);

    // An unknown GUID shows the first entry; the FTP flag lists the sites.
    CDlgTranTaskInfo& ftp = Open(lt::NewRandomGuid(), true);
    ASSERT_EQ(ftp.Entries()->count(), 1);
    EXPECT_EQ(ftp.Entries()->itemText(0), "1  Lobby  192.168.1.9:21");
    EXPECT_EQ(ftp.shown, site->GetId());
}

// m_centre stays null here. A row of -1 still gives a menu with its three actions disabled, and
// triggering delete must not even ask.
TEST_F(TranTaskInfo, WithoutACentreNothingHappens) {
    const GUID player = AddPlayer("ledname", "127.0.0.1", 6000);
    CDlgTranTaskInfo& dialog = Open(player);
    dialog.Refresh();
    EXPECT_EQ(dialog.Tasks()->rowCount(), 0);
    std::unique_ptr<QMenu> menu = dialog.MenuFor(-1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Enabled(*menu), (std::vector<bool>{false, false, false}));
    Item(*menu, CDlgTranTaskInfo::kDelete)->trigger();
    EXPECT_TRUE(asked.isEmpty());
}

// The fake daemon leaves the tasks waiting, so progress stays at 0.0% and the states change only
// by the menu. Rows keep the order in which the tasks were sent.
TEST_F(TranTaskInfo, RowsFollowTheTasksThroughPauseResumeAndDelete) {
    ltsupport::FakePlayerDaemon daemon;
    const GUID player = AddPlayer("ledname", "127.0.0.1", daemon.Port());
    LogOn(player, daemon.Port());
    const QString a = File("a.jpg", 1025), b = File("b.jpg", 1024), c = File("c.jpg", 1572864);
    const GUID first = SendFile(player, a, "one");
    SendFile(player, b, "two");
    SendFile(player, c, "three");

    CDlgTranTaskInfo& dialog = Open(player);
    ASSERT_EQ(dialog.Tasks()->rowCount(), 3);
    EXPECT_EQ(Column(1), (QStringList{"1.0 KB", "1024 Bytes", "1.5 MB"}));
    EXPECT_EQ(Column(2), QStringList(3, "0.0%"));
    EXPECT_EQ(Column(3), QStringList(3, "IDS_SendTaskInfo_Sending"));
    EXPECT_EQ(Column(4), (QStringList{"one", "two", "three"}));
    // The path of a SendFiles task is shown in quotes, while the FTP program further down is
    // expected without them.
    EXPECT_EQ(Cell(0, 5), '"' + a + '"');
    EXPECT_FALSE(Cell(0, 0).isEmpty());

    // A running task can be paused, not resumed; a paused one the other way.
    std::unique_ptr<QMenu> menu = dialog.MenuFor(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Enabled(*menu), (std::vector<bool>{true, false, true}));
    // The centre has the new state as soon as the action returns; the row follows at a later
    // refresh, hence the wait below.
    Item(*menu, CDlgTranTaskInfo::kPause)->trigger();
    EXPECT_EQ(StateOf(player, first), 1u);
    // The timer shows it.
    EXPECT_TRUE(lt::test::WaitFor([&] { return Cell(0, 3) == "IDS_SendTaskInfo_Pause"; }, 3000));
    // The enabled actions belong to the state at the time the menu was made, so a paused task
    // needs a new menu.
    menu = dialog.MenuFor(0);
    EXPECT_EQ(Enabled(*menu), (std::vector<bool>{false, true, true}));
    Item(*menu, CDlgTranTaskInfo::kResume)->trigger();
    EXPECT_EQ(StateOf(player, first), 0u);

    // Delete asks; No keeps the task.
    answers << QMessageBox::No;
    // This menu was made while the task was paused. Its delete action still works after the resume
    // and can be triggered twice, the first time answered with No.
    Item(*menu, CDlgTranTaskInfo::kDelete)->trigger();
    EXPECT_EQ(asked, QStringList{"IDS_SendTaskInfo_AskFor_Delete"});
    EXPECT_EQ(dialog.Tasks()->rowCount(), 3);
    // Yes removes it, and the last row does not stay behind.
    answers << QMessageBox::Yes;
    Item(*menu, CDlgTranTaskInfo::kDelete)->trigger();
    EXPECT_EQ(Column(4), (QStringList{"two", "three"}));

    // A task gone from the centre since the last refresh shows no menu.
    STranTask gone;
    ASSERT_EQ(m_centre->GetTask(&player, &first, &gone), E_FAIL);
    // After the delete the list holds "two" and "three", so now[1] is the task of row 1. GetTasks
    // hands out objects the caller deletes, and the GUID is taken from one of them before that.
    std::vector<STranTask*> now;
    ASSERT_EQ(m_centre->GetTasks(&player, now), S_OK);
    ASSERT_EQ(m_centre->CancelTask(&player, &now[1]->task), S_OK);
    for (STranTask* t : now) delete t;
    // The cancel went to the centre directly, past the dialog. A row whose task is gone gives no
    // menu at all, unlike a position without a row, which gives a disabled one.
    EXPECT_EQ(dialog.MenuFor(1), nullptr);
    EXPECT_NE(dialog.MenuFor(0), nullptr);
}

TEST_F(TranTaskInfo, ChoosingAnotherEntryShowsItsTasksOnly) {
    ltsupport::FakePlayerDaemon daemon;
    const GUID player = AddPlayer("ledname", "127.0.0.1", daemon.Port());
    AddPlayer("unknown", "127.0.0.2", 6000);  // not in the centre: its fetch fails
    LogOn(player, daemon.Port());
    SendFile(player, File("a.jpg", 10), "one");

    CDlgTranTaskInfo& dialog = Open(player);
    ASSERT_EQ(dialog.Tasks()->rowCount(), 1);
    // The entry whose tasks cannot be fetched must clear the table rather than leave the previous
    // player's row standing.
    dialog.Entries()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Tasks()->rowCount(), 0);
    EXPECT_EQ(dialog.MenuFor(0)->actions().size(), 3);
    EXPECT_EQ(Enabled(*dialog.MenuFor(0)), (std::vector<bool>{false, false, false}));
    dialog.Entries()->setCurrentIndex(0);
    EXPECT_EQ(dialog.shown, player);
    EXPECT_EQ(Column(4), QStringList{"one"});
}

// The size is 200000 / 1024 = 195.31, shown as "195.3 KB". The dialog opens only after the task
// has reached state 3, so its first rows already show the end.
TEST_F(TranTaskInfo, AFinishedTaskCanOnlyBeDeleted) {
    ltsupport::TideMonitorProcess daemon;
    ASSERT_TRUE(daemon.Running()) << daemon.Failure().toStdString();
    const GUID player = AddPlayer("ledname", "127.0.0.1", daemon.Port());
    LogOn(player, daemon.Port(), "secret");
    const GUID task = SendFile(player, File("a.jpg", 200000), "shows");
    ASSERT_TRUE(lt::test::WaitFor([&] { return StateOf(player, task) == 3; }, 10000));

    CDlgTranTaskInfo& dialog = Open(player);
    EXPECT_EQ(Cell(0, 1), "195.3 KB");
    EXPECT_EQ(Cell(0, 2), "100%");
    EXPECT_EQ(Cell(0, 3), "IDS_SendTaskInfo_SendFinished");
    std::unique_ptr<QMenu> menu = dialog.MenuFor(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Enabled(*menu), (std::vector<bool>{false, false, true}));
    answers << QMessageBox::Yes;
    Item(*menu, CDlgTranTaskInfo::kDelete)->trigger();
    EXPECT_EQ(dialog.Tasks()->rowCount(), 0);
}

// The FTP flag shows an FTP site's tasks: a program stored on pyftpdlib.
TEST_F(TranTaskInfo, TheFtpFlagShowsTheSitesTasks) {
    lt::testing::FtpServer server{lt::testing::FtpServer::PyFtpd};
    ASSERT_TRUE(server.Start());
    const QString picture = File("a.jpg", 3000);
    smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
    smtest::SourceOf(item)->SetFilePath(picture);
    const QString project = m_media.filePath("show.tdn");
    ASSERT_EQ(SaveProject(smtest::ProjectWith({item}).Get(), project, 0), S_OK);

    // The settings entry and the centre's site share one GUID, which is how the dialog finds the
    // tasks. The entry's address is not set, as the connection uses the one in the SFTPClient
    // below.
    auto* entry = new CRemoteConfig;
    entry->SetLedName("LED1");
    entry->SetPort(server.Port());
    entry->SetID(lt::NewRandomGuid());
    m_config.AddFtpTransRemoteConfig(entry);
    const GUID siteId = entry->GetId();
    m_centre = CreateClientsCenter();
    SFTPClient site;
    site.guid = siteId;
    site.host = "127.0.0.1";
    site.port = uint32_t(server.Port());
    site.user = server.User();
    site.password = server.Password();
    site.playerFolder = "LED1";
    ASSERT_EQ(m_centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(m_centre->ConnectFtpSite(&siteId), S_OK);
    // A connected FTP site reports 2, whereas a connected player reports 3.
    ASSERT_TRUE(lt::test::WaitFor([&] {
        int32_t s = -1;
        return m_centre->GetFtpSiteState(&siteId, &s) == S_OK && s == 2;
    }));
    const GUID task = lt::NewRandomGuid();
    ASSERT_EQ(m_centre->SendProgramByFtp(&siteId, &task, project, QString(), 1), S_OK);
    // The state is looked at only after GetFtpTask has succeeded, so the default values of t
    // cannot end the wait.
    STranTask t;
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return m_centre->GetFtpTask(&siteId, &task, &t) == S_OK && t.state == 3; }, 20000));

    CDlgTranTaskInfo& dialog = Open(siteId, true);
    ASSERT_EQ(dialog.Tasks()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 2), "100%");
    EXPECT_EQ(Cell(0, 3), "IDS_SendTaskInfo_SendFinished");
    EXPECT_EQ(Cell(0, 5), project);
    std::unique_ptr<QMenu> menu = dialog.MenuFor(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Enabled(*menu), (std::vector<bool>{false, false, true}));
    answers << QMessageBox::Yes;
    Item(*menu, CDlgTranTaskInfo::kDelete)->trigger();
    EXPECT_EQ(dialog.Tasks()->rowCount(), 0);
    // The delete must reach the centre's FTP tasks, not just take the row out of the table.
    EXPECT_EQ(m_centre->GetFtpTask(&siteId, &task, &t), E_FAIL);
}

}  // namespace
}  // namespace lt::remote::test
