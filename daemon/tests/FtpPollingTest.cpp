// The FTP pollers against real FTP servers on loopback: what a controller left
// in the player's folder reaches the command queue and the frame relay.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>

#include "CmdTransceiver.h"
#include "FtpDaemon.h"
#include "FtpTestFiles.h"
#include "MainFrame.h"
#include "lt/endian.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ShowModel.h"
#include "zk4common/UploadTask.h"

using lt::testing::FtpServer;

namespace {

struct SRelayed {
    uint32_t message;
    std::vector<uint8_t> block;
    bool ftp;
};

// The frame as the pollers see it; says "taken" or "no main program" as told.
class CRecordingRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t> block, bool ftp,
               std::function<void(bool)> delivered) override {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_relayed.push_back({message, std::move(block), ftp});
        }
        if (delivered) delivered(taken.load());
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done({}); }
    std::vector<SRelayed> Of(uint32_t message) {
        std::lock_guard<std::mutex> l(m_lock);
        std::vector<SRelayed> out;
        for (const SRelayed& r : m_relayed)
            if (r.message == message) out.push_back(r);
        return out;
    }
    std::atomic<bool> taken{true};

private:
    std::mutex m_lock;
    std::vector<SRelayed> m_relayed;
};

// The type of a queued command, read back from its UTF-16 text.
QString TypeOf(const STdnCmdData& c) {
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(c.data.data()),
                                            qsizetype(c.data.size() / 2) - 1);
    CTdnCommand back;
    return back.LoadXmlString(text) == S_OK ? back.GetType() : QStringLiteral("<unreadable>");
}

// Commands the server logged, e.g. "<- RETR LED1/x" (paths from its root).
int Count(const FtpServer& server, const QString& pattern) {
    return int(QString::fromUtf8(server.Log()).count(QRegularExpression(pattern)));
}

class FtpPolling : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<FtpServer>(FtpServer::PyFtpd);
        if (!server->Start()) server.reset();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(server) << "pyftpdlib did not start";
        settings.localFolder = local.path();
        settings.ledName = QStringLiteral("LED1");
        settings.commandIntervalS = 1;
        settings.programIntervalS = 1;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = server->Port();
        settings.user = server->User();
        settings.password = server->Password();
    }
    void TearDown() override { daemon.reset(); }
    void Start() { daemon = std::make_unique<CFtpDaemon>(settings, &queue, &relay); }
    QString Local(const QString& relative) const { return local.filePath(relative); }
    // Waits until the server logged count lines of the pattern.
    bool Served(const QString& pattern, int count, int ms = 10000) {
        return lt::test::WaitFor([&] { return Count(*server, pattern) >= count; }, ms);
    }

    // A program the way a controller leaves it in a site folder: media under
    // fingerprint names, the list (unless left out), the status with its id.
    struct SMedia {
        QString origin;  // "\\media\\a.jpg"
        QByteArray bytes;
    };
    void PutProgram(const QString& site, const QString& name, const QString& id,
                    const std::vector<SMedia>& media, bool withList = true) {
        CUploadFtpProgFileList list;
        for (const SMedia& m : media) {
            const QString scratch = scratchDir.filePath(QStringLiteral("m"));
            ASSERT_TRUE(WriteFile(scratch, m.bytes));
            QString md5;
            ASSERT_TRUE(GetFileMD5(scratch, md5));
            // Beside the original's folder; a name that is no plain path lies in the folder itself.
            const bool plain =
                m.origin.startsWith(QLatin1Char('\\')) && !m.origin.contains(QStringLiteral(".."));
            const QString folder = plain ? m.origin.section(QLatin1Char('\\'), 0, -2) : QString();
            auto* f = new SUploadFtpProgFile;
            f->originName = m.origin;
            f->md5Name = folder + QLatin1Char('\\') + md5 + QStringLiteral(".bin");
            f->size = m.bytes.size();
            QString stored = f->md5Name.mid(1);
            stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
            ASSERT_TRUE(WriteFile(site + QStringLiteral("Program/") + stored, m.bytes));
            list.Add(f);
        }
        ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("Program")));
        if (withList) {
            ASSERT_GE(list.Save(site + QStringLiteral("Program/~%1.lst").arg(name)), 0);
        }
        const QString status = site + QStringLiteral("Program/~%1.sts").arg(name);
        ASSERT_TRUE(
            WriteFile(status, "<UploadProgramTask><ID>" + id.toUtf8() +
                                  "</ID><PlayAfterDownload>1</PlayAfterDownload></UploadProgramTask>"));
    }

    static std::unique_ptr<FtpServer> server;
    QTemporaryDir local, scratchDir;
    SFtpPollSettings settings;
    CCmdTransceiver queue;
    CRecordingRelay relay;
    std::unique_ptr<CFtpDaemon> daemon;
};
std::unique_ptr<FtpServer> FtpPolling::server;

TEST_F(FtpPolling, CommandsNewerThanEveryLocalOneArriveInOrderOnce) {
    settings.ledName = QStringLiteral("CMD");
    const QString site = server->Disk(QStringLiteral("CMD/Command/"));
    ASSERT_TRUE(WriteFile(Local(QStringLiteral("Command/7.cmd")), CommandDocument("TideCmd_Seven")));
    ASSERT_TRUE(WriteFile(site + "5.cmd", CommandDocument("TideCmd_Five")));
    ASSERT_TRUE(WriteFile(site + "8.cmd", CommandDocument("TideCmd_Eight")));
    ASSERT_TRUE(WriteFile(site + "9.CMD", CommandDocument("TideCmd_Nine")));
    ASSERT_TRUE(WriteFile(site + "notes.txt", "not a command"));
    Start();
    ASSERT_TRUE(lt::test::WaitFor([&] { return queue.Count() >= 2; }, 10000));
    std::unique_ptr<STdnCmdData> first = queue.PopIncoming(), second = queue.PopIncoming();
    EXPECT_EQ(TypeOf(*first), QStringLiteral("TideCmd_Eight"));
    EXPECT_EQ(TypeOf(*second), QStringLiteral("TideCmd_Nine"));
    EXPECT_EQ(first->sender, kFtpSenderId);
    EXPECT_TRUE(first->playerName.isEmpty());
    EXPECT_EQ(ReadFile(Local(QStringLiteral("Command/9.cmd"))), CommandDocument("TideCmd_Nine"));

    // One that does not parse is kept and counts as fetched; the next still comes.
    ASSERT_TRUE(WriteFile(site + "10.cmd", "<TdnCommand><Type>"));
    ASSERT_TRUE(WriteFile(site + "11.cmd", CommandDocument("TideCmd_Eleven")));
    ASSERT_TRUE(lt::test::WaitFor([&] { return queue.Count() >= 1; }, 10000));
    EXPECT_EQ(TypeOf(*queue.PopIncoming()), QStringLiteral("TideCmd_Eleven"));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("Command/10.cmd"))));
    const int lists = Count(*server, QStringLiteral("<- LIST CMD/Command"));
    ASSERT_TRUE(Served(QStringLiteral("<- LIST CMD/Command"), lists + 2));
    EXPECT_EQ(queue.Count(), 0u);
    // Nothing is deleted on the server, and no partial file stays here.
    EXPECT_TRUE(QFile::exists(site + "5.cmd"));
    EXPECT_EQ(QDir(Local(QStringLiteral("Command"))).entryList(QDir::Files),
              (QStringList{"10.cmd", "11.cmd", "7.cmd", "8.cmd", "9.cmd"}));
}

TEST_F(FtpPolling, ATableGoesWhenItsIdChangesAndTheIdIsKeptOnceAMainProgramTookIt) {
    settings.ledName = QStringLiteral("TAB");
    const QString site = server->Disk(QStringLiteral("TAB/"));
    QByteArray table;
    for (int i = 0; i < 4000; ++i) table += QByteArray::number(i * 7919 % 1000) + ';';
    ASSERT_TRUE(WriteFile(site + "TimingCmdTalbe/action_remote.dat", table));
    ASSERT_TRUE(
        WriteFile(site + "TimingCmdTalbe.id",
                  "<TimingCmdTableID><ID>B11D5444-ECAA-43B3-89B4-11AAE35909D1</ID></TimingCmdTableID>"));
    // The same id in other letters: nothing to fetch.
    ASSERT_TRUE(
        WriteFile(Local(QStringLiteral("TimingCmdTalbe.id")),
                  "<TimingCmdTableID><ID>b11d5444-ecaa-43b3-89b4-11aae35909d1</ID></TimingCmdTableID>"));
    Start();
    ASSERT_TRUE(Served(QStringLiteral("<- RETR TAB/TimingCmdTalbe\\.id"), 2));
    EXPECT_TRUE(relay.Of(kFrameRelayCompressedFile).empty());
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("TimingCmdTalbe/action_remote.dat"))));

    // A new id while no main program takes FTP work: sent, not kept.
    relay.taken = false;
    const QByteArray fresh =
        "<TimingCmdTableID><ID>0F0E0D0C-0B0A-0908-0706-050403020100</ID></TimingCmdTableID>";
    ASSERT_TRUE(WriteFile(site + "TimingCmdTalbe.id", fresh));
    ASSERT_TRUE(lt::test::WaitFor([&] { return relay.Of(kFrameRelayCompressedFile).size() >= 2; }, 10000));
    CTimingCmdTableId kept;
    ASSERT_GE(kept.Load(Local(QStringLiteral("TimingCmdTalbe.id"))), 0);
    EXPECT_EQ(kept.GetId(), QStringLiteral("b11d5444-ecaa-43b3-89b4-11aae35909d1"));

    // Once one takes it, the id is kept and nothing more goes.
    relay.taken = true;
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return ReadFile(Local(QStringLiteral("TimingCmdTalbe.id"))) == fresh; }, 10000));
    const size_t sent = relay.Of(kFrameRelayCompressedFile).size();
    const int polls = Count(*server, QStringLiteral("<- RETR TAB/TimingCmdTalbe\\.id"));
    ASSERT_TRUE(Served(QStringLiteral("<- RETR TAB/TimingCmdTalbe\\.id"), polls + 2));
    EXPECT_EQ(relay.Of(kFrameRelayCompressedFile).size(), sent);

    const SRelayed r = relay.Of(kFrameRelayCompressedFile).back();
    EXPECT_TRUE(r.ftp);
    EXPECT_EQ(Uncompressed(r.block), table);
}

TEST_F(FtpPolling, AProgramIsStoredByItsOriginalNamesAndOpenedOnce) {
    settings.ledName = QStringLiteral("PRG");
    // As a setting written on Windows may have it.
    settings.localFolder = local.path() + QStringLiteral("\\data");
    QByteArray picture(300000, 0);
    for (int i = 0; i < picture.size(); ++i) picture[i] = char(i * 31 % 251);
    const QByteArray project("<Project/>");
    const std::vector<SMedia> media = {{QStringLiteral("\\media\\a.jpg"), picture},
                                       {QStringLiteral("\\show.tdn"), project}};
    const QString site = server->Disk(QStringLiteral("PRG/"));
    PutProgram(site, QStringLiteral("show.tdn"), QStringLiteral("AAAA0000-0000-0000-0000-000000000001"),
               media);
    // The same program again in other letters, and one whose list is missing.
    PutProgram(site, QStringLiteral("again.tdn"), QStringLiteral("aaaa0000-0000-0000-0000-000000000001"),
               media);
    PutProgram(site, QStringLiteral("lost.tdn"), QStringLiteral("BBBB0000-0000-0000-0000-000000000002"),
               media, false);
    Start();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !relay.Of(kFrameRelayPlayPath).empty(); }, 20000));
    const QString program = local.path() + QStringLiteral("/data/Program/");
    EXPECT_EQ(ReadFile(program + "media/a.jpg"), picture);
    EXPECT_EQ(ReadFile(program + "show.tdn"), project);
    const int polls = Count(*server, QStringLiteral("<- LIST PRG/Program"));
    ASSERT_TRUE(Served(QStringLiteral("<- LIST PRG/Program"), polls + 2));
    // A missing file is asked for by its size alone.
    EXPECT_EQ(Count(*server, QStringLiteral("<- SIZE PRG/Program/~lost\\.tdn\\.lst")), 1);
    // Whichever of the two the listing named first is fetched, once.
    EXPECT_EQ(Count(*server, QStringLiteral("<- RETR PRG/Program/~(show|again)\\.tdn\\.lst")), 1);

    const std::vector<SRelayed> played = relay.Of(kFrameRelayPlayPath);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].ftp);
    const QString path = QString::fromUtf16(reinterpret_cast<const char16_t*>(played[0].block.data()));
    EXPECT_TRUE(path == program + "show.tdn" || path == program + "again.tdn") << path.toStdString();
}

TEST_F(FtpPolling, NamesOfAHostileListWriteNothingOutsideTheProgramFolder) {
    settings.ledName = QStringLiteral("EVIL");
    settings.localFolder = local.filePath(QStringLiteral("a/b"));
    const QByteArray bytes("hostile");
    // Each its own program; only "/etc/x", one leading separator dropped, is a path below "Program/".
    const char* origins[] = {"..\\..\\x", "/etc/x", "a/../../x", "C:\\x", "\\\\x"};
    for (int i = 0; i < 5; ++i)
        PutProgram(server->Disk(QStringLiteral("EVIL/")), QStringLiteral("evil%1.tdn").arg(i),
                   QStringLiteral("CCCC0000-0000-0000-0000-00000000000%1").arg(i),
                   {{QString::fromUtf8(origins[i]), bytes}});
    Start();
    ASSERT_TRUE(lt::test::WaitFor([&] { return relay.Of(kFrameRelayPlayPath).size() >= 1; }, 20000));
    const int polls = Count(*server, QStringLiteral("<- LIST EVIL/Program"));
    ASSERT_TRUE(Served(QStringLiteral("<- LIST EVIL/Program"), polls + 2));
    // The other pollers' fetches in flight write parts of their own: the
    // daemon is stopped before the folder is read.
    daemon.reset();
    QStringList written;
    QDirIterator it(local.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(local.path().size() + 1);
        if (!path.startsWith(QStringLiteral("a/b/Program/~"))) written << path;
    }
    EXPECT_EQ(written, QStringList{"a/b/Program/etc/x"});
    EXPECT_EQ(relay.Of(kFrameRelayPlayPath).size(), 1u);
}

// A server whose listing names a status file with a separator, and files it
// then does not give: nothing is asked for outside the folder, and a fetch
// that failed leaves no file that would count as fetched.
TEST(FtpPollingScripted, ListedNamesThatNameAnotherFolderOrCannotBeFetchedLeaveNothing) {
    QTemporaryDir dir;
    const QString listing = dir.filePath(QStringLiteral("listing"));
    ASSERT_TRUE(WriteFile(listing,
                          "-rw-r--r-- 1 u g 10 Jan 01 00:00 ../a.sts\r\n"
                          "-rw-r--r-- 1 u g 10 Jan 01 00:00 ~b.sts\r\n"
                          "-rw-r--r-- 1 u g 10 Jan 01 00:00 3.cmd\r\n"));
    FtpServer server(FtpServer::Scripted);
    const QString log = dir.filePath(QStringLiteral("commands"));
    ASSERT_TRUE(server.StartScript(QStringLiteral(LT_SCRIPTED_FTP), {"--log", log, "--listing", listing}));
    SFtpPollSettings s;
    s.localFolder = dir.filePath(QStringLiteral("local"));
    s.ledName = QStringLiteral("LED1");
    s.commandIntervalS = s.programIntervalS = 1;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.Port();
    s.user = QStringLiteral("u");
    s.password = QStringLiteral("p");
    CCmdTransceiver queue;
    CRecordingRelay relay;
    {
        CFtpDaemon daemon(s, &queue, &relay);
        ASSERT_TRUE(lt::test::WaitFor(
            [&] { return ReadFile(log).count("~b.sts") >= 2 && ReadFile(log).count("3.cmd") >= 2; }, 10000));
    }
    EXPECT_FALSE(ReadFile(log).contains("a.sts")) << ReadFile(log).toStdString();
    QStringList left;
    QDirIterator it(s.localFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(FtpPolling, PollsStartAtOnceThenComeOneIntervalApart) {
    settings.ledName = QStringLiteral("TIME");
    settings.commandIntervalS = 0;  // what an interval text "abc" reads as
    settings.programIntervalS = 2;
    std::vector<qint64> commands, programs;
    QElapsedTimer clock;
    const auto seen = [&](const QString& pattern, std::vector<qint64>& at) {
        while (Count(*server, pattern) > int(at.size())) at.push_back(clock.elapsed());
    };
    const int commandsBefore = Count(*server, QStringLiteral("<- LIST TIME/Command"));
    ASSERT_EQ(commandsBefore, 0);
    clock.start();
    Start();
    lt::test::WaitFor(
        [&] {
            seen(QStringLiteral("<- LIST TIME/Command"), commands);
            seen(QStringLiteral("<- LIST TIME/Program"), programs);
            return clock.elapsed() > 4500;
        },
        10000);
    ASSERT_GE(commands.size(), 3u);
    ASSERT_GE(programs.size(), 2u);
    EXPECT_LT(commands[0], 1000);
    EXPECT_LT(programs[0], 1000);
    for (size_t i = 1; i < commands.size(); ++i) EXPECT_GE(commands[i] - commands[i - 1], 900);
    for (size_t i = 1; i < programs.size(); ++i) EXPECT_GE(programs[i] - programs[i - 1], 1900);
    EXPECT_LE(commands.size(), 6u);
}

TEST_F(FtpPolling, StoppingDuringADownloadJoinsThePollers) {
    // A server that sends 64 KiB a second: the program below takes half a minute.
    FtpServer slow(FtpServer::Scripted);
    ASSERT_TRUE(slow.StartScript(QStringLiteral(LT_THROTTLED_FTP),
                                 {slow.Disk(), settings.user, settings.password, QStringLiteral("65536")}));
    settings.port = slow.Port();
    QByteArray big(2 << 20, 0);
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 % 253);
    PutProgram(slow.Disk(QStringLiteral("LED1/")), QStringLiteral("big.tdn"),
               QStringLiteral("DDDD0000-0000-0000-0000-000000000004"), {{QStringLiteral("\\big.jpg"), big}});
    Start();
    const QString part = Local(QStringLiteral("Program/big.jpg.tmp"));
    ASSERT_TRUE(lt::test::WaitFor([&] { return QFileInfo(part).size() > 0; }, 20000));
    QElapsedTimer stopping;
    stopping.start();
    daemon.reset();
    EXPECT_LT(stopping.elapsed(), 5000);
    // Nothing moves once the pollers are gone.
    const qint64 size = QFileInfo(part).size();
    lt::test::Pump(1500);
    EXPECT_EQ(QFileInfo(part).size(), size);
    EXPECT_LT(size, big.size());
    EXPECT_TRUE(relay.Of(kFrameRelayPlayPath).empty());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    return result;
}
