// The player dialogs over the clients centre: players against the scripted
// daemon for states and reports and against the real daemon for a
// command's answer; FTP sites against pyftpdlib.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <thread>

#include "FileHelpers.h"
#include "PlayersFixture.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/SendChoosers.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TimingCmdDialogs.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltapp/remote/TranTaskInfo.h"
#include "ltsupport/CentreWatcher.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/LoopbackPort.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/TideMonitorProcess.h"
#include "ltsupport/WaitFor.h"
#include "walllink/Viewer.h"

namespace lt::remote::test {
namespace {

using ltsupport::DaemonFrame;
using ltsupport::FakePlayerDaemon;

constexpr int kConnect = 1379;

class CentrePlayers : public PlayersTestOn<::testing::Test> {
protected:
    void SetUp() override {
        PlayersTestOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        m_config.DeleteAllRemoteConfig();
        m_config.DeleteAllFtpTransRemoteConfig();
        SetWallLinkLanPath(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        m_centre = CreateClientsCenter();
        ASSERT_NE(m_centre, nullptr);
    }
    void TearDown() override {
        DestoryClientsCenter();
        SetWallLinkLanPath({});
        PlayersTestOn<::testing::Test>::TearDown();
    }

    // A player of the settings that the centre knows, as the main window
    // lists them at start-up.
    GUID AddPlayer(const QString& name, uint16_t port) {
        auto* e = new CRemoteConfig;
        e->SetLedName(name);
        e->SetPort(port);
        e->SetPassword(QStringLiteral("secret"));
        m_config.AddRemoteConfig(e);
        SLiveClient c;
        c.guid = e->GetId();
        c.host = e->GetIP();
        c.port = port;
        c.user = e->GetUserNameW();
        c.password = e->GetPassword();
        EXPECT_EQ(m_centre->AddClient(&c), S_OK);
        return c.guid;
    }
    int32_t State(const GUID& player) {
        int32_t s = -1;
        m_centre->GetClientState(&player, &s);
        return s;
    }
    bool LogOn(const GUID& player) {
        m_centre->ConnectClient(&player);
        return lt::test::WaitFor([&] { return State(player) == 3; });
    }
    // A saved project of one picture beside it; empty when it cannot be made.
    static QString ProjectOf(const QString& picture) {
        if (!smtest::WriteAll(picture, QByteArray(3000, 'a'))) return {};
        smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
        smtest::SourceOf(item)->SetFilePath(picture);
        const QString project = QFileInfo(picture).absolutePath() + QStringLiteral("/show.tdn");
        return SaveProject(smtest::ProjectWith({item}).Get(), project, 0) == S_OK ? project : QString();
    }
    static QStringList Column(const CPlayersDlg& d, int c) {
        QStringList out;
        for (int r = 0; r < d.List()->rowCount(); ++r) out << d.RowTexts(r).value(c);
        return out;
    }

    IClientsCenter* m_centre = nullptr;
};

TEST_F(CentrePlayers, StatesShowInTheRowsAndDecideTheButtons) {
    FakePlayerDaemon accepting, refusing;
    refusing.ScriptLogonResults({-1, -1, -1, -1, -1, -1, -1, -1});
    const GUID loggedOn = AddPlayer(QStringLiteral("on"), accepting.Port());
    const GUID connected = AddPlayer(QStringLiteral("refused"), refusing.Port());
    AddPlayer(QStringLiteral("idle"), accepting.Port());
    ASSERT_TRUE(LogOn(loggedOn));
    m_centre->ConnectClient(&connected);
    ASSERT_TRUE(lt::test::WaitFor([&] { return State(connected) == 2; }));

    // The centre's state 0 means a player it was never asked to dial; one it
    // does not know at all reads as not connected.
    m_config.AddRemoteConfig(new CRemoteConfig);
    CRemoteOp d(m_config, m_centre);
    EXPECT_TRUE(lt::test::WaitFor([&] {
        return Column(d, 4) ==
               QStringList{"Connection_Status_live_has_logon", "Connection_Status_live_connected",
                           "Connection_Status_live_invalid", "Connection_Status_live_notConnected"};
    })) << Column(d, 4).join('|').toStdString();
    EXPECT_EQ(m_config.GetRemoteConfig(0)->GetConnStatus(), "Connection_Status_live_has_logon");

    const int send[] = {1982, 1979, 1045, 1980, 1983, 1981};
    struct Case {
        int row;
        bool sending;
        const char* connectKey;
    };
    for (const Case& c : {Case{0, true, "IDD263_1379_RECONNECT"}, Case{1, false, "IDD263_1379_RECONNECT"},
                          Case{2, false, "IDD263_1379"}, Case{3, false, "IDD263_1379"}}) {
        SCOPED_TRACE(c.row);
        d.List()->selectRow(c.row);
        for (int id : send) EXPECT_EQ(d.Button(id)->isEnabled(), c.sending) << id;
        EXPECT_EQ(d.Button(kConnect)->text(), c.connectKey);
    }
    // Two rows: the timer's refresh leaves the send buttons off.
    d.List()->selectRow(0);
    d.List()->selectionModel()->select(d.List()->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    lt::test::Pump(2 * CPlayersDlg::kRefreshPeriodMs);
    for (int id : send) EXPECT_FALSE(d.Button(id)->isEnabled()) << id;
}

TEST_F(CentrePlayers, ConnectDialsOnePlayerOrAgainEveryPlayer) {
    FakePlayerDaemon first, second;
    const GUID a = AddPlayer(QStringLiteral("a"), first.Port());
    const GUID b = AddPlayer(QStringLiteral("b"), second.Port());
    CRemoteOp d(m_config, m_centre);
    d.List()->selectRow(0);
    d.Button(kConnect)->click();
    ASSERT_TRUE(lt::test::WaitFor([&] { return State(a) == 3; }));
    EXPECT_EQ(State(b), 0);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(kConnect)->text() == "IDD263_1379_RECONNECT"; }));
    ASSERT_TRUE(LogOn(b));

    // Logged on: every player is dialled again, not only the selected one.
    d.Button(kConnect)->click();
    EXPECT_TRUE(first.WaitForType(1005, 2));
    EXPECT_TRUE(second.WaitForType(1005, 2));
    EXPECT_TRUE(lt::test::WaitFor([&] { return State(a) == 3 && State(b) == 3; }));
}

TEST_F(CentrePlayers, ALogonShowsTheFirstEightScreens) {
    FakePlayerDaemon daemon;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int i = 1; i <= 10; ++i) sizes.push_back({100 * i, 10 * i});
    daemon.ScriptScreens(10, sizes);
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    CRemoteOp d(m_config, m_centre);
    m_centre->ConnectClient(&player);
    const QString eight = "(100,10) (200,20) (300,30) (400,40) (500,50) (600,60) (700,70) (800,80) ";
    EXPECT_TRUE(lt::test::WaitFor([&] { return d.RowTexts(0).value(2) == eight; }))
        << d.RowTexts(0).value(2).toStdString();
    EXPECT_EQ(m_config.GetRemoteConfig(0)->GetScreenSize(), eight);
    EXPECT_EQ(d.RowTexts(0).value(4), "Connection_Status_live_has_logon");
}

TEST_F(CentrePlayers, ACommandGoesAsItsDocumentWithItsZero) {
    FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    ASSERT_TRUE(LogOn(player));
    CRemoteOp d(m_config, m_centre);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(1982)->isEnabled(); }));
    const CTdnCommand stop(QStringLiteral("TideCmd_Stop"));
    for (int i = 0; i < 2; ++i) {
        Answer<CDlgNetCommand>([](CDlgNetCommand& c) {
            c.Commands()->setCurrentIndex(int(CDlgNetCommand::CommandNames().indexOf("TideCmd_Stop")));
            c.accept();
        });
        d.Button(1982)->click();
    }
    ASSERT_TRUE(daemon.WaitForType(1010, 2));
    const auto frames = daemon.FramesOfType(1010);
    QString document;
    ASSERT_EQ(stop.GetXmlString(&document), S_OK);
    for (const DaemonFrame& f : frames) {
        ASSERT_GE(f.BodySize(), 22u);
        const uint32_t n = lt::ReadLE32(f.Body() + 18);
        EXPECT_EQ(n, uint32_t(2 * document.size() + 2));
        ASSERT_EQ(f.BodySize(), 22u + n);
        const QString sent =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(f.Body() + 22), qsizetype(n / 2 - 1));
        EXPECT_EQ(sent, document);
        EXPECT_EQ(f.Body()[22 + n - 1], 0);
        EXPECT_EQ(f.Body()[22 + n - 2], 0);
    }
    // Each command has an id of its own.
    EXPECT_NE(lt::GuidFromBytes(frames[0].Body() + 2), lt::GuidFromBytes(frames[1].Body() + 2));
}

TEST_F(CentrePlayers, FilesFolderAndProjectStartTasksOfTheirOwn) {
    QTemporaryDir media;
    const QString picture = media.filePath(QStringLiteral("a.jpg"));
    const QString project = ProjectOf(picture);
    ASSERT_FALSE(project.isEmpty());

    FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    ASSERT_TRUE(LogOn(player));
    CRemoteOp d(m_config, m_centre);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(1980)->isEnabled(); }));
    lt::test::CScriptedPrompter prompter;
    prompter.ScriptFiles({picture});
    prompter.ScriptFolder(media.path());
    prompter.ScriptFiles({project});
    Answer<CNetSendFiles>([](CNetSendFiles& c) {
        c.AddFiles();
        c.Target()->setText(QStringLiteral("in"));
        c.accept();
    });
    d.Button(1980)->click();
    Answer<CDlgNetSendDir>([](CDlgNetSendDir& c) {
        c.Browse();
        c.accept();
    });
    d.Button(1983)->click();
    Answer<CDlgSendProject>([](CDlgSendProject& c) {
        c.Browse();
        c.accept();
    });
    d.Button(1981)->click();

    std::vector<STranTask*> tasks;
    ASSERT_EQ(m_centre->GetTasks(&player, tasks), S_OK);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0]->kind, 1u);
    EXPECT_EQ(tasks[0]->target, "in");
    EXPECT_EQ(tasks[1]->kind, 2u);
    EXPECT_EQ(tasks[1]->source, media.path());
    EXPECT_EQ(tasks[2]->kind, 3u);
    EXPECT_EQ(tasks[2]->source, project);
    EXPECT_EQ(tasks[2]->play, 1u);
    EXPECT_NE(tasks[0]->task, tasks[1]->task);
    EXPECT_NE(tasks[1]->task, tasks[2]->task);
    EXPECT_NE(tasks[0]->task, tasks[2]->task);
    for (STranTask* t : tasks) {
        EXPECT_FALSE(t->task.IsNull());
        delete t;
    }
}

TEST_F(CentrePlayers, TheTaskListShowsTheSelectedEntryOfItsKind) {
    FakePlayerDaemon daemon;
    AddPlayer(QStringLiteral("a"), daemon.Port());
    const GUID b = AddPlayer(QStringLiteral("b"), daemon.Port());
    auto* site = new CRemoteConfig;
    m_config.AddFtpTransRemoteConfig(site);
    struct Case {
        bool ftp;
        int row;
        GUID shown;
    };
    for (const Case& c : {Case{false, 1, b}, Case{false, -1, GUID{}}, Case{true, 0, site->GetId()}}) {
        SCOPED_TRACE(c.row);
        std::unique_ptr<CPlayersDlg> d;
        if (c.ftp)
            d = std::make_unique<CFtpTransDlg>(m_config, m_centre);
        else
            d = std::make_unique<CRemoteOp>(m_config, m_centre);
        if (c.row < 0)
            d->List()->clearSelection();
        else
            d->List()->selectRow(c.row);
        bool opened = false, ftp = !c.ftp;
        GUID shown = lt::NewRandomGuid();
        Answer<CDlgTranTaskInfo>([&](CDlgTranTaskInfo& t) {
            opened = true;
            ftp = t.ftp;
            shown = t.shown;
            t.reject();
        });
        d->Button(1046)->click();
        EXPECT_TRUE(opened);
        EXPECT_EQ(ftp, c.ftp);
        // Without a selection the list starts at its first entry.
        EXPECT_EQ(shown, c.row < 0 ? m_config.GetRemoteConfig(0)->GetId() : c.shown);
    }
}

// The server's side of an RFB 3.8 handshake without security, in the
// daemon's 1025 frames; answers what the viewer sent after the server's
// init: its pixel format and encodings message, whole.
std::vector<uint8_t> ServeDesktop(FakePlayerDaemon& daemon) {
    auto bytesOf = [](const std::vector<DaemonFrame>& frames) {
        std::vector<uint8_t> all;
        for (const DaemonFrame& f : frames)
            if (f.Type() == 1025) all.insert(all.end(), f.Body(), f.Body() + f.BodySize());
        return all;
    };
    auto bytesFromViewer = [&] { return bytesOf(daemon.Frames()); };
    auto waitBytes = [&](size_t n) {
        return daemon.WaitFor(
            [&](const std::vector<DaemonFrame>& frames) { return bytesOf(frames).size() >= n; }, 10000);
    };
    if (!daemon.WaitForType(1015, 1, 10000)) return {};
    const std::string version = "RFB 003.008\n";
    daemon.SendTyped(1025, std::vector<uint8_t>(version.begin(), version.end()));
    if (!waitBytes(12)) return {};
    daemon.SendTyped(1025, {1, 1});  // one type: none
    if (!waitBytes(13)) return {};
    daemon.SendTyped(1025, {0, 0, 0, 0});
    if (!waitBytes(14)) return {};  // the shared flag
    // 64 x 48, 32 bits of depth 24, true colour, red at 16, green 8, blue 0.
    daemon.SendTyped(1025, {0,  64, 0, 48, 32, 24, 0, 1, 0, 255, 0,   255, 0,   255,
                            16, 8,  0, 0,  0,  0,  0, 0, 0, 4,   'w', 'a', 'l', 'l'});
    constexpr size_t kInit = 14, kFormat = 20;
    if (!waitBytes(kInit + kFormat + 4)) return {};
    const std::vector<uint8_t> head = bytesFromViewer();
    const size_t count = size_t(head[kInit + kFormat + 2] << 8 | head[kInit + kFormat + 3]);
    if (!waitBytes(kInit + kFormat + 4 + 4 * count)) return {};
    const std::vector<uint8_t> all = bytesFromViewer();
    return {all.begin() + kInit, all.begin() + kInit + kFormat + 4 + long(4 * count)};
}

// The remote desktop of the dialog's player, opened with its button while
// the daemon serves it; empty when the session did not start.
std::vector<uint8_t> OpenDesktop(CRemoteOp& d, FakePlayerDaemon& daemon) {
    if (!lt::test::WaitFor([&] { return d.Button(1979)->isEnabled(); })) return {};
    std::vector<uint8_t> sent;
    std::thread server([&] { sent = ServeDesktop(daemon); });
    d.Button(1979)->click();
    server.join();
    return sent;
}

TEST_F(CentrePlayers, RemoteDesktopOpensWithTheEntrysQualityPreset) {
    struct Case {
        int quality;
        int bitsPerPixel;
        int32_t firstEncoding;
        int32_t pseudoEncoding;  // compression level 6, JPEG quality 6; 0 for none asked
    };
    for (const Case& c : {Case{0, 8, 7, -256 + 6}, Case{1, 32, 7, -32 + 6}, Case{2, 32, 5, 0}}) {
        SCOPED_TRACE(c.quality);
        FakePlayerDaemon daemon;
        m_config.DeleteAllRemoteConfig();
        const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
        m_config.GetRemoteConfig(0)->SetVncQuality(c.quality);
        ASSERT_TRUE(LogOn(player));
        CRemoteOp d(m_config, m_centre);
        const std::vector<uint8_t> sent = OpenDesktop(d, daemon);
        ASSERT_GE(sent.size(), 24u);
        EXPECT_EQ(sent[0], 0);  // SetPixelFormat
        EXPECT_EQ(sent[4], c.bitsPerPixel);
        EXPECT_EQ(sent[20], 2);  // SetEncodings
        std::vector<int32_t> codes;
        for (size_t at = 24; at + 4 <= sent.size(); at += 4)
            codes.push_back(int32_t(uint32_t(sent[at]) << 24 | uint32_t(sent[at + 1]) << 16 |
                                    uint32_t(sent[at + 2]) << 8 | sent[at + 3]));
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes[0], c.firstEncoding);
        if (c.pseudoEncoding) {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), c.pseudoEncoding), 1);
        }
        // The session's window goes while the centre is there: the viewer
        // reaches the centre as it closes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &d && w->isWindow()) w->close();
        lt::test::Pump(100);
        m_centre->RemoveClient(&player);
    }
}

// At shutdown the main window frees the centre while a session's window
// may still be open: closing that window afterwards must not reach the
// freed centre.
TEST_F(CentrePlayers, ASessionWindowClosesAfterTheCentreIsGone) {
    FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    ASSERT_TRUE(LogOn(player));
    {
        CRemoteOp d(m_config, m_centre);
        ASSERT_FALSE(OpenDesktop(d, daemon).empty());
    }
    auto sessionWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->isWindow();
        return n;
    };
    ASSERT_EQ(sessionWindows(), 1);
    DestoryClientsCenter();
    m_centre = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow()) w->close();
    EXPECT_TRUE(lt::test::WaitFor([&] { return sessionWindows() == 0; }));
    lt::test::Pump(100);
}

// A table of one record, its switch off, at path.
void WriteTable(const QString& path) {
    CTimingCmdTable table;
    table.Load(path);
    auto record = std::make_unique<TimeData>();
    record->command.SetType(QStringLiteral("TideCmd_Stop"));
    table.Add(std::move(record));
    table.SetWriteEnableFlag(1);
    ASSERT_EQ(table.Save(), S_OK);
}

// The editor empties the table and sends it, its switch on.
void EmptyAndSend(CAction& editor) {
    editor.OnDeleteAll();
    editor.OnSwitch(true);
    editor.OnSend();
}

TEST_F(CentrePlayers, AChangedTableIsSavedAndSentWithItsSwitch) {
    const QString path = m_home.filePath(QStringLiteral("action_remote.dat"));
    WriteTable(path);
    FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    ASSERT_TRUE(LogOn(player));
    CRemoteOp d(m_config, m_centre);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(1045)->isEnabled(); }));
    Answer<CAction>(&EmptyAndSend);
    d.Button(1045)->click();

    CTimingCmdTable saved;
    ASSERT_EQ(saved.Load(path), S_OK);
    EXPECT_EQ(saved.Count(), 0);
    EXPECT_EQ(saved.EnableFlag(), 1);
    ASSERT_TRUE(daemon.WaitForType(1035, 1));
    const DaemonFrame file = daemon.FramesOfType(1035)[0];
    ASSERT_GE(file.BodySize(), 8u);
    const uint32_t original = lt::ReadLE32(file.Body() + 4);
    QByteArray packed(4, 0);
    for (int i = 0; i < 4; ++i) packed[i] = char(original >> (24 - 8 * i));
    packed.append(reinterpret_cast<const char*>(file.Body() + 8), qsizetype(file.BodySize() - 8));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray sent = qUncompress(packed);
    EXPECT_EQ(sent, written.readAll());
    EXPECT_TRUE(sent.contains("EnableTimingCmd"));

    daemon.SendFileResult(0);
    EXPECT_TRUE(lt::test::WaitFor([&] { return shown.contains("IDS_TIME_TALBE_SEND_OK"); }));
    daemon.SendFileResult(-1);
    EXPECT_TRUE(lt::test::WaitFor([&] { return shown.contains("IDS_TIME_TALBE_SEND_FAILED"); }));
}

TEST_F(CentrePlayers, ReportsForPlayersNotListedAreDropped) {
    FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
    CRemoteOp d(m_config, m_centre);
    d.OnPlayerReport(lt::NewRandomGuid(), true, QStringLiteral("(1,1) "));
    EXPECT_EQ(d.RowTexts(0).value(2), "256*256");
    d.OnPlayerReport(player, true, QStringLiteral("(1,1) "));
    EXPECT_EQ(d.RowTexts(0).value(2), "(1,1) ");
}

// The real daemon and its main program answer the command with each result.
TEST_F(CentrePlayers, TheDaemonsAnswerToACommandIsShown) {
    struct Case {
        const char* result;
        const char* key;
    };
    for (const Case& c : {Case{"0", "IDS_LIVE_CMD_OK"}, Case{"-1", "IDS_LIVE_CMD_FAILED"}}) {
        SCOPED_TRACE(c.result);
        ltsupport::TideMonitorOptions options;
        options.commandResult = QString::fromLatin1(c.result);
        ltsupport::TideMonitorProcess daemon(options);
        ASSERT_TRUE(daemon.Running()) << daemon.Failure().toStdString();
        m_config.DeleteAllRemoteConfig();
        const GUID player = AddPlayer(QStringLiteral("wall"), daemon.Port());
        ASSERT_TRUE(LogOn(player));
        CRemoteOp d(m_config, m_centre);
        shown.clear();
        d.SendChosenCommand(CTdnCommand(QStringLiteral("TideCmd_Stop")));
        EXPECT_TRUE(ltsupport::TideMonitorProcess::Until([&] { return !shown.isEmpty(); }, 15000));
        EXPECT_EQ(shown, QStringList{c.key});
        m_centre->RemoveClient(&player);
    }
}

// ---- FTP sites ------------------------------------------------------------------------

class CentreFtpSites : public CentrePlayers {
protected:
    void SetUp() override {
        CentrePlayers::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_server.Start());
    }
    GUID AddSite(const QString& name) {
        auto* e = new CRemoteConfig;
        e->SetLedName(name);
        e->SetIP(QStringLiteral("127.0.0.1"));
        e->SetPort(m_server.Port());
        e->SetUserName(m_server.User());
        e->SetPassword(m_server.Password());
        m_config.AddFtpTransRemoteConfig(e);
        SFTPClient c;
        c.guid = e->GetId();
        c.host = e->GetIP();
        c.port = uint32_t(e->GetPort());
        c.user = e->GetUserNameW();
        c.password = e->GetPassword();
        c.playerFolder = name;
        EXPECT_EQ(m_centre->AddFtpSite(&c), S_OK);
        return c.guid;
    }
    int32_t SiteState(const GUID& site) {
        int32_t s = -1;
        m_centre->GetFtpSiteState(&site, &s);
        return s;
    }
    bool SiteLoggedOn(const GUID& site) {
        m_centre->ConnectFtpSite(&site);
        return lt::test::WaitFor([&] { return SiteState(site) == 2; }, 10000);
    }
    QByteArray OnServer(const QString& path) {
        QFile f(m_server.Disk(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList TempFiles() {
        return QDir(m_home.filePath(QStringLiteral("temp"))).entryList(QDir::Files, QDir::Name);
    }

    lt::testing::FtpServer m_server{lt::testing::FtpServer::PyFtpd};
    lt::test::CScriptedPrompter m_prompter;
};

TEST_F(CentreFtpSites, CommandsGoAsNumberedFilesFromTheirOwnTemporaryFiles) {
    const GUID site = AddSite(QStringLiteral("LED1"));
    ASSERT_TRUE(SiteLoggedOn(site));
    CFtpTransDlg d(m_config, m_centre);
    ASSERT_TRUE(
        lt::test::WaitFor([&] { return d.RowTexts(0).value(4) == "Connection_Status_live_has_logon"; }));
    EXPECT_TRUE(d.Button(1982)->isEnabled());
    EXPECT_EQ(d.Button(kConnect)->text(), "IDD263_1379_RECONNECT");

    d.SendChosenCommand(CTdnCommand(QStringLiteral("TideCmd_Stop")));
    d.SendChosenCommand(CTdnCommand(QStringLiteral("TideCmd_Play")));
    const QStringList temp = TempFiles();
    ASSERT_EQ(temp.size(), 2);
    static const QRegularExpression name(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.xml$"));
    for (const QString& f : temp) EXPECT_TRUE(name.match(f).hasMatch()) << f.toStdString();
    QStringList sent;
    for (const char* n : {"LED1/Command/1.cmd", "LED1/Command/2.cmd"})
        sent << QString::fromUtf8(OnServer(QString::fromLatin1(n)));
    EXPECT_TRUE(sent[0].contains("TideCmd_Stop")) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains("TideCmd_Play")) << sent[1].toStdString();
    EXPECT_EQ(m_prompter.Messages(),
              (QStringList{"IDS_Send_Immediate_Orders_Success", "IDS_Send_Immediate_Orders_Success"}));
}

TEST_F(CentreFtpSites, ARenamedSiteStaysConnectedAndUploadsToItsNewFolder) {
    const GUID site = AddSite(QStringLiteral("LED1"));
    ASSERT_TRUE(SiteLoggedOn(site));
    CFtpTransDlg d(m_config, m_centre);
    int changes = 0;
    struct Counter : ltsupport::CCentreWatcher {
        int* n;
        explicit Counter(int* count) : n(count) {}
        HRESULT OnFtpConnectionChanged(const GUID*) override { return ++*n, 0; }
    } counter(&changes);
    m_centre->AddWatcher(&counter);
    AnswerSettings(QStringLiteral("LED2"));
    d.Button(1376)->click();
    EXPECT_EQ(d.RowTexts(0),
              (QStringList{"1", "LED2", "256*256", QStringLiteral("127.0.0.1 : %1").arg(m_server.Port()),
                           "Connection_Status_live_has_logon"}));
    EXPECT_EQ(SiteState(site), 2);
    d.SendChosenCommand(CTdnCommand(QStringLiteral("TideCmd_Stop")));
    EXPECT_TRUE(OnServer(QStringLiteral("LED2/Command/1.cmd")).contains("TideCmd_Stop"));
    EXPECT_FALSE(QFile::exists(m_server.Disk(QStringLiteral("LED1/Command/1.cmd"))));
    m_centre->RemoveWatcher(&counter);
    EXPECT_EQ(changes, 0);
}

TEST_F(CentreFtpSites, ConnectOnALoggedOnSiteDialsEverySite) {
    const GUID first = AddSite(QStringLiteral("LED1"));
    const GUID second = AddSite(QStringLiteral("LED2"));
    CFtpTransDlg d(m_config, m_centre);
    EXPECT_EQ(d.RowTexts(1).value(4), "Connection_Status_live_invalid");
    d.List()->selectRow(0);
    d.Button(kConnect)->click();
    ASSERT_TRUE(lt::test::WaitFor([&] { return SiteState(first) == 2; }, 10000));
    EXPECT_EQ(SiteState(second), 0);
    ASSERT_TRUE(SiteLoggedOn(second));
    EXPECT_TRUE(
        lt::test::WaitFor([&] { return d.RowTexts(1).value(4) == "Connection_Status_live_has_logon"; }));
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_server.Log().count("logged in") == 2; }, 10000));

    d.Button(kConnect)->click();
    EXPECT_TRUE(lt::test::WaitFor([&] { return m_server.Log().count("logged in") == 4; }, 10000))
        << m_server.Log().toStdString();
    EXPECT_TRUE(lt::test::WaitFor([&] { return SiteState(first) == 2 && SiteState(second) == 2; }, 10000));
}

TEST_F(CentreFtpSites, AProjectGoesToTheSitesFolderWithThePlayFlag) {
    QTemporaryDir media;
    const QString project = ProjectOf(media.filePath(QStringLiteral("a.jpg")));
    ASSERT_FALSE(project.isEmpty());
    const GUID site = AddSite(QStringLiteral("LED1"));
    ASSERT_TRUE(SiteLoggedOn(site));
    CFtpTransDlg d(m_config, m_centre);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(1981)->isEnabled(); }));
    m_prompter.ScriptFiles({project});
    Answer<CDlgSendProject>([](CDlgSendProject& c) {
        c.Browse();
        c.accept();
    });
    d.Button(1981)->click();
    std::vector<STranTask*> tasks;
    ASSERT_EQ(m_centre->GetFtpTasks(&site, tasks), S_OK);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->source, project);
    EXPECT_EQ(tasks[0]->play, 1u);
    EXPECT_FALSE(tasks[0]->task.IsNull());
    delete tasks[0];
}

TEST_F(CentreFtpSites, TheTableGoesToItsFolderWithoutTheSwitch) {
    const QString path = m_home.filePath(QStringLiteral("action_remote.dat"));
    WriteTable(path);
    const GUID site = AddSite(QStringLiteral("LED1"));
    ASSERT_TRUE(SiteLoggedOn(site));
    CFtpTransDlg d(m_config, m_centre);
    ASSERT_TRUE(lt::test::WaitFor([&] { return d.Button(1045)->isEnabled(); }));
    Answer<CAction>(&EmptyAndSend);
    d.Button(1045)->click();
    const QString uploaded = QStringLiteral("LED1/TimingCmdTalbe/action_remote.dat");
    EXPECT_TRUE(lt::test::WaitFor([&] { return QFile::exists(m_server.Disk(uploaded)); }, 10000));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray table = written.readAll();
    EXPECT_FALSE(table.contains("EnableTimingCmd"));
    EXPECT_TRUE(lt::test::WaitFor([&] { return OnServer(uploaded) == table; }, 10000));
    // The FTP player's switch is the settings'.
    EXPECT_EQ(m_config.IsTimeCmd(), 1);
}

TEST_F(CentreFtpSites, AReportOfASiteNotListedFails) {
    const GUID site = AddSite(QStringLiteral("LED1"));
    CFtpTransDlg d(m_config, m_centre);
    EXPECT_EQ(d.OnSiteReport(lt::NewRandomGuid()), E_FAIL);
    EXPECT_EQ(d.OnSiteReport(site), S_OK);
}

}  // namespace
}  // namespace lt::remote::test
