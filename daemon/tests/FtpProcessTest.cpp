// FTP store-and-forward end to end: WallLink's centre leaves work on a real
// FTP server on loopback, the real TideMonitor polls it as a process of its
// own, and the fake main program logs what it was handed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FileHelpers.h"
#include "FtpTestFiles.h"
#include "lt/quuid.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/TideMonitorProcess.h"
#include "showmodel/PrjExports.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/UploadTask.h"

using lt::testing::FtpServer;
using ltsupport::TideMonitorOptions;
using ltsupport::TideMonitorProcess;

namespace {

// {7C003C9D-6097-4C8B-9C00-D7DCD173DBA5} as it lies in a block.
const QString kFtpSenderHex = QStringLiteral("9d3c007c97608b4c9c00d7dcd173dba5");

TideMonitorOptions FtpOptions(const FtpServer& server) {
    TideMonitorOptions o;
    o.ftp = true;
    o.ftpServer = QStringLiteral("127.0.0.1");
    o.ftpPort = server.Port();
    o.ftpUser = server.User();
    o.ftpPassword = server.Password();
    o.ftpLedName = QStringLiteral("LED1");
    return o;
}

class FtpProcess : public testing::Test {
protected:
    explicit FtpProcess(FtpServer::Kind k = FtpServer::PyFtpd) : kind(k) {}
    const FtpServer::Kind kind;
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("LUMENTIDE_HOME", home.path().toUtf8());
        ASSERT_TRUE(StartServer());
        daemon = std::make_unique<TideMonitorProcess>(Options());
        ASSERT_TRUE(daemon->Running()) << daemon->Failure().toStdString();
    }
    void TearDown() override {
        if (centre) DestoryClientsCenter();
        daemon.reset();
        qunsetenv("LUMENTIDE_HOME");
    }
    // The centre logged on to the server as the player's controller.
    void Controller() {
        centre = CreateClientsCenter();
        ASSERT_TRUE(centre);
        site.guid = lt::NewRandomGuid();
        site.host = QStringLiteral("127.0.0.1");
        site.port = uint32_t(server.Port());
        site.user = server.User();
        site.password = server.Password();
        site.playerFolder = QStringLiteral("LED1");
        ASSERT_EQ(centre->AddFtpSite(&site), S_OK);
        ASSERT_EQ(centre->ConnectFtpSite(&site.guid), S_OK);
        ASSERT_TRUE(TideMonitorProcess::Until([&] {
            int32_t s = -1;
            return centre->GetFtpSiteState(&site.guid, &s) == S_OK && s == 2;
        }));
    }
    QStringList Blocks(const char* message) const {
        return daemon->MainLog(QStringLiteral("block ") + message);
    }
    int Served(const QString& pattern) const {
        return int(QString::fromUtf8(server.Log()).count(QRegularExpression(pattern)));
    }
    virtual bool StartServer() { return server.Start(); }
    virtual TideMonitorOptions Options() const { return FtpOptions(server); }

    QTemporaryDir home, scratch;
    FtpServer server{kind};
    std::unique_ptr<TideMonitorProcess> daemon;
    IClientsCenter* centre = nullptr;
    SFTPClient site;
};

TEST_F(FtpProcess, CommandFilesNewerThanTheLocalOnesReachTheMainProgramInOrder) {
    ASSERT_TRUE(WriteFile(daemon->ReceiveFolder() + "Command/7.cmd", CommandDocument("TideCmd_Seven")));
    const QString folder = server.Disk(QStringLiteral("LED1/Command/"));
    ASSERT_TRUE(WriteFile(folder + "5.cmd", CommandDocument("TideCmd_Five")));
    ASSERT_TRUE(WriteFile(folder + "8.cmd", CommandDocument("TideCmd_Eight")));
    ASSERT_TRUE(WriteFile(folder + "9.CMD", CommandDocument("TideCmd_Nine")));
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return Blocks("627").size() >= 2; }, 20000));
    QStringList got = Blocks("627");
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].contains("TideCmd_Eight")) << got[0].toStdString();
    EXPECT_TRUE(got[1].contains("TideCmd_Nine")) << got[1].toStdString();
    // From the FTP sender, as the block's header says.
    EXPECT_EQ(got[0].section(' ', 3, 3).mid(4, 32), kFtpSenderHex);

    // The centre's next command is numbered after the server's highest.
    Controller();
    const QString file = scratch.filePath(QStringLiteral("c.xml"));
    ASSERT_TRUE(WriteFile(file, CommandDocument("TideCmd_Ten")));
    ASSERT_EQ(centre->SendCommandsByFtp(&site.guid, &site.guid, file), S_OK);
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return Blocks("627").size() >= 3; }, 20000));
    EXPECT_TRUE(Blocks("627")[2].contains("TideCmd_Ten"));
    EXPECT_TRUE(QFile::exists(daemon->ReceiveFolder() + "Command/10.cmd"));
    EXPECT_FALSE(QFile::exists(daemon->ReceiveFolder() + "Command/5.cmd"));
}

// A picture project of the editor's own kind, packed by the centre on the way.
QString PictureProject(const QTemporaryDir& dir, const QByteArray& picture) {
    const QString media = dir.filePath(QStringLiteral("media/a.jpg"));
    if (!smtest::WriteAll(media, picture)) return {};
    smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
    smtest::SourceOf(item)->SetFilePath(media);
    const QString project = dir.filePath(QStringLiteral("show.tdn"));
    return SaveProject(smtest::ProjectWith({item}).Get(), project, 0) == S_OK ? project : QString();
}

QByteArray Pattern(int bytes, int seed) {
    QByteArray b(bytes, 0);
    for (int i = 0; i < bytes; ++i) b[i] = char((i * 31 + seed) % 251);
    return b;
}

TEST_F(FtpProcess, TablesAndProgramsFromTheCentreReachTheMainProgram) {
    Controller();
    const QString table = scratch.filePath(QStringLiteral("action_remote.dat"));
    ASSERT_TRUE(WriteFile(table, Pattern(200000, 1)));
    ASSERT_EQ(centre->SendTimingTableByFtp(&site.guid, table), S_OK);
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return Blocks("628").size() >= 1; }, 30000));
    EXPECT_EQ(ReadFile(daemon->ReceiveFolder() + "TimingCmdTalbe/action_remote.dat"), ReadFile(table));
    // Sent again, it carries a new id: the main program gets it again.
    ASSERT_EQ(centre->SendTimingTableByFtp(&site.guid, table), S_OK);
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return Blocks("628").size() >= 2; }, 30000));
    // The main program took it, so its id is kept: later polls send nothing.
    const QString idPolls = QStringLiteral("<- RETR LED1/TimingCmdTalbe\\.id");
    const int polled = Served(idPolls);
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return Served(idPolls) >= polled + 2; }));
    EXPECT_EQ(Blocks("628").size(), 2);

    const QByteArray picture = Pattern(300000, 2);
    const QString project = PictureProject(scratch, picture);
    ASSERT_FALSE(project.isEmpty());
    const GUID task = lt::NewRandomGuid();
    ASSERT_EQ(centre->SendProgramByFtp(&site.guid, &task, project, QString(), 1), S_OK);
    ASSERT_TRUE(TideMonitorProcess::Until([&] { return !daemon->MainLog("play").isEmpty(); }, 60000));
    const QString program = daemon->ReceiveFolder() + "Program/";
    EXPECT_EQ(daemon->MainLog("play"), QStringList{"play " + program + "show.tdn"});
    // Every listed file under its original name, as the server holds it.
    CUploadFtpProgFileList list;
    ASSERT_GE(list.Load(server.Disk(QStringLiteral("LED1/Program/~show.tdn.lst"))), 0);
    ASSERT_GE(list.GetFileCount(), 2);
    bool sawPicture = false;
    for (int32_t i = 0; i < list.GetFileCount(); ++i) {
        QString origin = list.GetFile(i)->originName.mid(1), stored = list.GetFile(i)->md5Name.mid(1);
        origin.replace('\\', '/');
        stored.replace('\\', '/');
        const QByteArray got = ReadFile(program + origin);
        EXPECT_EQ(got, ReadFile(server.Disk(QStringLiteral("LED1/Program/") + stored)))
            << origin.toStdString();
        sawPicture = sawPicture || got == picture;
    }
    EXPECT_TRUE(sawPicture);
    QDirIterator parts(program, {QStringLiteral("*.tmp")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(parts.hasNext());
}

// The same, against a server that sends 64 KiB a second.
class FtpProcessSlow : public FtpProcess {
protected:
    FtpProcessSlow() : FtpProcess(FtpServer::Scripted) {}
    bool StartServer() override {
        return server.StartScript(QStringLiteral(LT_THROTTLED_FTP),
                                  {server.Disk(), server.User(), server.Password(), QStringLiteral("65536")});
    }
    // A command interval that is no number polls once a second.
    TideMonitorOptions Options() const override {
        TideMonitorOptions o = FtpOptions(server);
        o.ftpCommandInterval = QStringLiteral("abc");
        return o;
    }
};

TEST_F(FtpProcessSlow, NewIntervalsAloneRestartNothingAndPollingStopsDuringADownload) {
    Controller();
    const QByteArray picture = Pattern(2 << 20, 3);
    const QString project = PictureProject(scratch, picture);
    ASSERT_FALSE(project.isEmpty());
    const GUID task = lt::NewRandomGuid();
    ASSERT_EQ(centre->SendProgramByFtp(&site.guid, &task, project, QString(), 1), S_OK);

    // A new command interval alone: the running pollers keep one second.
    const QString polls = QStringLiteral("<- LIST LED1/Command");
    ASSERT_TRUE(
        daemon->Reconfigure([](TideMonitorOptions& o) { o.ftpCommandInterval = QStringLiteral("30"); }));
    const int before = Served(polls);
    TideMonitorProcess::Until([] { return false; }, 3500);
    EXPECT_GE(Served(polls) - before, 2);
    EXPECT_LE(Served(polls) - before, 5);

    // The picture comes slowly; polling stops while it does.
    QString part;
    ASSERT_TRUE(TideMonitorProcess::Until(
        [&] {
            QDirIterator it(daemon->ReceiveFolder() + "Program", {QStringLiteral("*.tmp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            part = it.hasNext() ? it.next() : QString();
            return !part.isEmpty() && QFileInfo(part).size() > 0;
        },
        60000));
    ASSERT_TRUE(daemon->Reconfigure([](TideMonitorOptions& o) { o.ftp = false; }));
    // Every session of the pollers and of the download ends; the centre's stays.
    const auto open = [&] { return Served("FTP session opened") - Served("FTP session closed"); };
    EXPECT_TRUE(TideMonitorProcess::Until([&] { return open() == 1; }, 20000)) << open();
    const qint64 size = QFileInfo(part).size();
    TideMonitorProcess::Until([] { return false; }, 1500);
    EXPECT_EQ(QFileInfo(part).size(), size);
    EXPECT_TRUE(daemon->MainLog("play").isEmpty());
    // The daemon ends cleanly when the fixture closes it.
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
