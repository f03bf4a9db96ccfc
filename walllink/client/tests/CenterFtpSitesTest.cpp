// The centre's FTP sites against a real pyftpdlib server on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <mutex>
#include <vector>

#include "FileHelpers.h"
#include "lt/quuid.h"
#include "ltsupport/CentreWatcher.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/WaitFor.h"
#include "walllink/ClientsCenter.h"
#include "walllink/Viewer.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/UploadTask.h"

using lt::testing::FtpServer;

namespace {

struct FtpWatcher : ltsupport::CCentreWatcher {
    IClientsCenter* centre = nullptr;
    std::mutex lock;
    std::vector<int32_t> states;  // the site's state as each change is heard
    HRESULT OnFtpConnectionChanged(const GUID* site) override {
        int32_t s = -1;
        centre->GetFtpSiteState(site, &s);
        std::lock_guard<std::mutex> l(lock);
        states.push_back(s);
        return S_OK;
    }
    std::vector<int32_t> Heard() {
        std::lock_guard<std::mutex> l(lock);
        return states;
    }
};

struct Prompter : IHostPrompter {
    std::vector<QString> shown;
    void ShowMessage(const QString& text) override { shown.push_back(text); }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CentreFtpSites : public testing::Test {
protected:
    void SetUp() override {
        SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        SetHostPrompter(&prompter);
        centre = CreateClientsCenter();
        ASSERT_NE(centre, nullptr);
        watcher.centre = centre;
        centre->AddWatcher(&watcher);
        ASSERT_TRUE(server.Start());
        site.guid = lt::NewRandomGuid();
        site.host = QStringLiteral("127.0.0.1");
        site.port = static_cast<uint32_t>(server.Port());
        site.user = server.User();
        site.password = server.Password();
        site.playerFolder = QStringLiteral("LED1");
        command = tmp.filePath(QStringLiteral("c.xml"));
        QFile f(command);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TdnCommand><Cmd>7</Cmd></TdnCommand>");
    }
    void TearDown() override {
        centre->RemoveWatcher(&watcher);
        DestoryClientsCenter();
        SetHostPrompter(nullptr);
        SetWallLinkLanPath({});
    }
    int32_t State() {
        int32_t s = -1;
        centre->GetFtpSiteState(&site.guid, &s);
        return s;
    }
    bool LoggedOn() {
        return lt::test::WaitFor([&] { return State() == 2; });
    }

    FtpServer server{FtpServer::PyFtpd};
    QTemporaryDir tmp;
    Prompter prompter;
    FtpWatcher watcher;
    IClientsCenter* centre = nullptr;
    SFTPClient site;
    QString command;
};

TEST_F(CentreFtpSites, RecordsAndArgumentsAreChecked) {
    struct Case {
        const char* what;
        void (*spoil)(SFTPClient&);
    };
    const Case cases[] = {
        {"zero GUID", [](SFTPClient& s) { s.guid = GUID{}; }},
        {"empty host", [](SFTPClient& s) { s.host.clear(); }},
        {"port 0", [](SFTPClient& s) { s.port = 0; }},
        {"empty user", [](SFTPClient& s) { s.user.clear(); }},
    };
    for (const Case& c : cases) {
        SFTPClient bad = site;
        c.spoil(bad);
        EXPECT_EQ(centre->AddFtpSite(&bad), lt::E_PARAM) << c.what;
    }
    EXPECT_EQ(centre->AddFtpSite(nullptr), lt::E_PARAM);
    EXPECT_EQ(centre->UpdateFtpSite(&site), lt::E_PARAM);
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    EXPECT_EQ(centre->AddFtpSite(&site), S_FALSE);

    const GUID unknown = lt::NewRandomGuid();
    int32_t out = 0;
    EXPECT_EQ(centre->ConnectFtpSite(&unknown), E_FAIL);
    EXPECT_EQ(centre->DisconnectFtpSite(&unknown), E_FAIL);
    EXPECT_EQ(centre->GetFtpSiteState(&unknown, &out), E_FAIL);
    EXPECT_EQ(centre->GetFtpSiteState(&site.guid, nullptr), lt::E_PARAM);
    EXPECT_EQ(centre->GetFtpSiteValue(&site.guid, nullptr), lt::E_PARAM);
    EXPECT_EQ(centre->RemoveFtpSite(&unknown), S_FALSE);
    EXPECT_EQ(centre->GetFtpSiteState(&site.guid, &out), S_OK);
    EXPECT_EQ(out, 0);
    // Nothing dialled yet: no FTP client.
    EXPECT_EQ(centre->GetFtpSiteValue(&site.guid, &out), E_FAIL);
    EXPECT_EQ(centre->ResetAllFtpSites(), S_FALSE);
    EXPECT_EQ(centre->DisconnectFtpSite(&site.guid), S_FALSE);

    // Not logged on: refused, and no box.
    EXPECT_EQ(centre->SendCommandsByFtp(&site.guid, &unknown, command), E_FAIL);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(centre->RemoveFtpSite(&site.guid), S_OK);
}

TEST_F(CentreFtpSites, SessionRunsThroughItsStatesAndTheClientGoesWithTheLastSite) {
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    EXPECT_GE(State(), 1);
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ(watcher.Heard(), std::vector<int32_t>{2});
    EXPECT_EQ(centre->ConnectFtpSite(&site.guid), S_FALSE);
    int32_t value = -1;
    EXPECT_EQ(centre->GetFtpSiteValue(&site.guid, &value), S_OK);

    EXPECT_EQ(centre->DisconnectFtpSite(&site.guid), S_OK);
    EXPECT_EQ(State(), 0);
    // Released with the last site: the calls that need a client say so.
    EXPECT_EQ(centre->GetFtpSiteValue(&site.guid, &value), E_FAIL);
    EXPECT_EQ(centre->ReconnectIdleFtpSites(), S_FALSE);
    EXPECT_EQ(centre->DisconnectAllFtpSites(), S_FALSE);

    // The next connect makes a client again.
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ(centre->SendCommandsByFtp(&site.guid, &site.guid, command), S_OK);
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("LED1/Command/1.cmd"))), ReadAll(command));
    EXPECT_EQ(centre->DisconnectAllFtpSites(), S_OK);
    EXPECT_EQ(State(), 0);
}

TEST_F(CentreFtpSites, CommandsAreNumberedInThePlayerFolderAndTheBoxTellsTheOutcome) {
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    EXPECT_EQ(centre->SendCommandsByFtp(&site.guid, &site.guid, command), S_OK);
    EXPECT_EQ(centre->SendCommandsByFtp(&site.guid, &site.guid, command), S_OK);
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("LED1/Command/2.cmd"))), ReadAll(command));
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0], QStringLiteral("The command was sent to the player."));

    // A new folder alone keeps the session; later uploads go there.
    site.playerFolder.clear();
    ASSERT_EQ(centre->UpdateFtpSite(&site), S_OK);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(centre->SendCommandsByFtp(&site.guid, &site.guid, command), S_OK);
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("Command/1.cmd"))), ReadAll(command));

    // A folder the server cannot make: the upload is refused.
    QFile blocker(server.Disk(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    site.playerFolder = QStringLiteral("blocked");
    ASSERT_EQ(centre->UpdateFtpSite(&site), S_OK);
    EXPECT_LT(centre->SendCommandsByFtp(&site.guid, &site.guid, command), 0);
    EXPECT_EQ(prompter.shown.back(), QStringLiteral("The command could not be sent to the player."));
}

TEST_F(CentreFtpSites, ANewPasswordDialsAgain) {
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    const QString right = site.password;
    site.password = right + QStringLiteral("x");
    ASSERT_EQ(centre->UpdateFtpSite(&site), S_OK);
    // Dropped and dialled again with a password the server refuses.
    EXPECT_EQ(State(), 1);
    lt::test::Pump(300);
    EXPECT_EQ(State(), 1);
    site.password = right;
    ASSERT_EQ(centre->UpdateFtpSite(&site), S_OK);
    EXPECT_TRUE(LoggedOn());
}

}  // namespace

namespace {

const GUID kTable = [] {
    GUID g;
    lt::GuidFromString("B11D5444-ECAA-43B3-89B4-11AAE35909D1", g);
    return g;
}();

TEST_F(CentreFtpSites, ATableGoesBeforeItsIdAndAResendReplacesTheFirst) {
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    const QString table = tmp.filePath(QStringLiteral("t.dat"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200000, 'T'));
    f.close();

    ASSERT_EQ(centre->SendTimingTableByFtp(&site.guid, table), S_OK);
    ASSERT_EQ(centre->SendTimingTableByFtp(&site.guid, table), S_OK);
    std::vector<STranTask*> tasks;
    const auto newestFinished = [&] {
        centre->GetFtpTasks(&site.guid, tasks);
        return tasks.size() == 2 && tasks.back()->state == 3;
    };
    ASSERT_TRUE(lt::test::WaitFor(newestFinished, 20000));
    for (const STranTask* t : tasks) EXPECT_EQ(t->task, kTable);
    EXPECT_FLOAT_EQ(tasks.back()->fraction, 1.0f);
    for (STranTask* t : tasks) delete t;

    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("LED1/TimingCmdTalbe/action_remote.dat"))), ReadAll(table));
    EXPECT_TRUE(ReadAll(server.Disk(QStringLiteral("LED1/TimingCmdTalbe.id"))).contains("<ID>"));
    // The id is stored only after the table it names.
    const QByteArray log = server.Log();
    const qsizetype tableAt = log.lastIndexOf("action_remote.dat");
    const qsizetype idAt = log.lastIndexOf("TimingCmdTalbe.id");
    ASSERT_GE(tableAt, 0);
    EXPECT_GT(idAt, tableAt);
}

TEST_F(CentreFtpSites, ATableThatFailsLeavesNoIdFile) {
    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    // A table folder the server cannot make: a file lies where it should be.
    ASSERT_TRUE(QDir().mkpath(server.Disk(QStringLiteral("LED1"))));
    QFile blocker(server.Disk(QStringLiteral("LED1/TimingCmdTalbe")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString table = tmp.filePath(QStringLiteral("t.dat"));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table");
    f.close();
    ASSERT_EQ(centre->SendTimingTableByFtp(&site.guid, table), S_OK);
    STranTask t;
    lt::test::Pump(4000);
    ASSERT_EQ(centre->GetFtpTask(&site.guid, &kTable, &t), S_OK);
    EXPECT_NE(t.state, 3u);
    EXPECT_FALSE(QFile::exists(server.Disk(QStringLiteral("LED1/TimingCmdTalbe.id"))));
    EXPECT_FALSE(QFile::exists(server.Disk(QStringLiteral("action_remote.dat"))));
}

TEST_F(CentreFtpSites, AProgramGoesByFingerprintThenItsListAndItsStatusLast) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("LUMENTIDE_HOME", home.path().toUtf8());
    const QString picture = tmp.filePath(QStringLiteral("media/a.jpg"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("media"))));
    const QByteArray bytes(300000, 'p');
    ASSERT_TRUE(smtest::WriteAll(picture, bytes));
    smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
    smtest::SourceOf(item)->SetFilePath(picture);
    const QString project = tmp.filePath(QStringLiteral("show.tdn"));
    ASSERT_EQ(SaveProject(smtest::ProjectWith({item}).Get(), project, 0), S_OK);

    ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
    const GUID g = lt::NewRandomGuid();
    EXPECT_EQ(centre->SendProgramByFtp(&site.guid, &g, project, QString(), 1), E_FAIL);
    EXPECT_EQ(
        centre->SendProgramByFtp(&site.guid, &g, tmp.filePath(QStringLiteral("none.tdn")), QString(), 1),
        E_POINTER);
    ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
    ASSERT_TRUE(LoggedOn());
    ASSERT_EQ(centre->SendProgramByFtp(&site.guid, &g, project, QString(), 1), S_OK);
    STranTask t;
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return centre->GetFtpTask(&site.guid, &g, &t) == S_OK && t.state == 3; }, 20000));
    EXPECT_EQ(t.kind, 3u);
    EXPECT_EQ(t.play, 1u);
    EXPECT_FLOAT_EQ(t.fraction, 1.0f);

    CUploadFtpProgFileList list;
    ASSERT_GE(list.Load(server.Disk(QStringLiteral("LED1/Program/~show.tdn.lst"))), 0);
    ASSERT_EQ(list.GetFileCount(), 2);
    const SUploadFtpProgFile* media = list.GetFile(0);
    // The packer gathers media beside the project; the list keeps its names.
    EXPECT_EQ(media->originName, QStringLiteral("\\show.files\\a.jpg"));
    EXPECT_TRUE(media->md5Name.startsWith(QStringLiteral("\\show.files\\")) &&
                media->md5Name.endsWith(".jpg"))
        << media->md5Name.toStdString();
    EXPECT_NE(media->md5Name, media->originName);
    QString stored = media->md5Name.mid(1);
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("LED1/Program/") + stored)), bytes);
    CUploadProgramTask status;
    ASSERT_GE(status.Load(server.Disk(QStringLiteral("LED1/Program/~show.tdn.sts"))), 0);
    EXPECT_EQ(status.IsPlayAfterDownload(), 1);

    // The status is stored last, after the list and every media file.
    const QByteArray log = server.Log();
    const qsizetype stsAt = log.lastIndexOf("~show.tdn.sts");
    EXPECT_GT(stsAt, log.lastIndexOf("~show.tdn.lst"));
    EXPECT_GT(stsAt, log.lastIndexOf(stored.section(QLatin1Char('/'), -1).toUtf8()));
    EXPECT_GT(log.lastIndexOf("~show.tdn.lst"), 0);
    qunsetenv("LUMENTIDE_HOME");
}

}  // namespace
