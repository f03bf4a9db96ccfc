// The FTP transfer client and its workers against pyftpdlib and vsftpd:
// tasks with progress, resume and digests, and the numbered command files.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "FtpTestSupport.h"
#include "showmodel/ShowModel.h"

using namespace ftptest;

namespace {

// Counts the live threads of this process: Linux keeps one directory per thread under
// /proc/self/task. The figure covers the whole process, so it means something only against an
// earlier reading, as in the cancel test.
int ThreadCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

// The tag lands in the low byte of Data1 and the other fields stay zero, so TaskGuid(5) has Data1
// 0x45000005. Tasks meant to be told apart need different tags; the cancel test reuses one on
// purpose.
GUID TaskGuid(uint8_t tag) {
    GUID g{};
    g.Data1 = 0x45000000u | tag;
    return g;
}

// One client with its own sink. The destructor body runs before the members are destroyed, so the
// client is released while the sink it was advised of still exists. A test that releases the
// client itself must null the pointer, or it would be released twice.
struct Client {
    ClientSink sink;
    IFTPClient* client = nullptr;
    uint32_t handle = 0;
    Client() {
        CreateFTPClient(&client);
        SFTPClientInit init;
        init.encoding = 1;
        client->Init(&init);
        client->Advise(&sink);
    }
    ~Client() {
        if (client) client->Release();
    }
    // True means that some connect text arrived within 30 seconds, not that the login worked: a
    // refused connection also yields a text. Callers that need a session must look at the text.
    // The wait looks for any such text, so a second call on the same sink would return at once on
    // the old one.
    bool Connect(const FtpServer& s, const QString& password) {
        client->Connect(QStringLiteral("127.0.0.1"), uint32_t(s.Port()), s.User(), password, &handle);
        return lt::test::WaitFor([&] { return !sink.Of(kFtpConnectText).empty(); }, 30000);
    }
};

// Size may be passed as 0, as the digest downloads do. Resume is off unless asked for.
STranFileInfo File(const QString& local, const QString& target, int64_t size, uint32_t resume = 0) {
    STranFileInfo f;
    f.localPath = local;
    f.targetPath = target;
    f.size = size;
    f.resume = resume;
    return f;
}

// A file's name as the store-and-forward layout gives it: its digest as GUID text.
QString DigestName(const QByteArray& data) {
    return GetBytesMD5(data) + QStringLiteral(".bin");
}

}  // namespace

// Each TEST_P below runs once per server kind. Members are destroyed in reverse order: the client
// goes first, while the local files and the server are still there for workers that have not ended
// yet.
class FtpClientServers : public ::testing::TestWithParam<FtpServer::Kind> {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies can
        // take a logged-in client for granted.
        if (GetParam() == FtpServer::Vsftpd && !FtpServer::VsftpdUsable())
            GTEST_SKIP() << "vsftpd needs root";
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(c.Connect(server, server.Password()));
        // Connect also returns true on failure, so the success is proved here: one connected
        // notice, and the success wording as the last text.
        ASSERT_EQ(c.sink.Of(kFtpConnected).size(), 1u);
        ASSERT_EQ(c.sink.Of(kFtpConnectText).back().Text(), QStringLiteral("成功建立连接"));
    }
    QString Local(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }
    FtpServer server{GetParam()};
    QTemporaryDir tmp;
    Client c;
};

// The three files make 1000 bytes in one task. Progress must never fall, which a fraction counted
// per file would do when the second file starts. Reaching 1.0 and being finished are two separate
// reports, in that order.
TEST_P(FtpClientServers, FractionsReachOneOnTheLastByteAndFinishOnce) {
    std::vector<STranFileInfo> files;
    for (int size : {100, 200, 700}) {
        const QString name = QStringLiteral("f%1.bin").arg(size);
        ASSERT_TRUE(WriteAll(Local(name), Pattern(size, size)));
        // The target is written with backslashes and joined to the folder given to UploadFiles:
        // \Led1\f100.bin under Program ends up on disk as Program/Led1/f100.bin.
        files.push_back(File(Local(name), QStringLiteral("\\Led1\\") + name, size));
    }
    ASSERT_EQ(c.client->UploadFiles(c.handle, TaskGuid(1), files, server.Site() + QStringLiteral("Program")),
              S_OK);
    ASSERT_TRUE(c.sink.WaitFinished(30000));
    // Keeps events running a little longer, so that a wrongly repeated finish report would still
    // be counted.
    lt::test::Pump(300);
    const auto reports = c.sink.Of(kFtpProgress);
    ASSERT_FALSE(reports.empty());
    int finished = 0;
    // The report count serves as "not found". The check after the loop then fails both when no
    // report reached 1.0 and when the first to do so was the last one: with five reports, the
    // index must be 3 or less.
    size_t firstWhole = reports.size();
    for (size_t i = 0; i < reports.size(); ++i) {
        // The task GUID is the first thing in a progress report's bytes.
        EXPECT_EQ(lt::GuidFromBytes(reinterpret_cast<const uint8_t*>(reports[i].data.constData())),
                  TaskGuid(1));
        finished += int(reports[i].Finished());
        // An exact comparison is intended: the whole must give exactly 1.0, not a rounded
        // neighbour.
        if (reports[i].Fraction() == 1.0f && firstWhole == reports.size()) firstWhole = i;
        if (i > 0) {
            EXPECT_GE(reports[i].Fraction(), reports[i - 1].Fraction());
        }
    }
    EXPECT_EQ(finished, 1);
    ASSERT_LT(firstWhole, reports.size() - 1);
    EXPECT_EQ(reports[firstWhole].Finished(), 0u);
    EXPECT_EQ(reports.back().Finished(), 1u);
    EXPECT_EQ(reports.back().Fraction(), 1.0f);
    for (int size : {100, 200, 700}) {
        EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("Program/Led1/f%1.bin").arg(size))),
                  Pattern(size, size));
    }
}

// The server already holds the first 400 of 1000 bytes, so the first report must start at 400 /
// 1000 = 0.4 instead of 0.
TEST_P(FtpClientServers, AnUploadWithResumeAppendsTheRest) {
    const QByteArray data = Pattern(1000, 9);
    ASSERT_TRUE(WriteAll(Local(QStringLiteral("r.bin")), data));
    ASSERT_TRUE(WriteAll(server.Disk(QStringLiteral("r.bin")), data.left(400)));
    server.Adopt(server.Disk(QStringLiteral("r.bin")));
    ASSERT_EQ(c.client->UploadFiles(
                  c.handle, TaskGuid(2),
                  {File(Local(QStringLiteral("r.bin")), server.Site() + QStringLiteral("r.bin"), 1000, 1)},
                  QString()),
              S_OK);
    ASSERT_TRUE(c.sink.WaitFinished(30000));
    EXPECT_FLOAT_EQ(c.sink.Of(kFtpProgress).front().Fraction(), 0.4f);
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("r.bin"))), data);
    // Sending the file again from the start would leave the same content, so only the command in
    // the log shows that the rest was appended.
    EXPECT_TRUE(server.Log().contains("APPE")) << server.Log().right(2000).toStdString();
}

// Two downloads in one task, one honest and one whose content can never match the digest in its
// name. Both have a leftover .tmp file that must not be used for resuming.
TEST_P(FtpClientServers, DigestNamedDownloads) {
    const QByteArray good = Pattern(50000, 3);
    const QString goodName = DigestName(good);
    ASSERT_TRUE(WriteAll(server.Disk(goodName), good));
    // A served file whose content is not what its name says.
    const QString liarName = DigestName(Pattern(10, 1));
    ASSERT_TRUE(WriteAll(server.Disk(liarName), Pattern(20000, 5)));
    // A partial file of exactly its digest's length, and one ending in another digest.
    ASSERT_TRUE(WriteAll(Local(QStringLiteral("g.bin.tmp")), QByteArray(16, 'x')));
    const QByteArray other = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // A .tmp file carries a 16-byte digest after its data. This one has 300 bytes of data and a
    // digest that belongs to something else, 316 bytes in all; the one above has room for a digest
    // and no data.
    ASSERT_TRUE(WriteAll(Local(QStringLiteral("l.bin.tmp")), Pattern(300) + other));

    ASSERT_EQ(c.client->DownloadFiles(c.handle, TaskGuid(3),
                                      {File(Local(QStringLiteral("g.bin")), server.Site() + goodName, 0),
                                       File(Local(QStringLiteral("l.bin")), server.Site() + liarName, 0)},
                                      QString()),
              S_OK);
    // Waits for the file itself and not for the task's finish, since the other file of the task is
    // expected never to be accepted.
    ASSERT_TRUE(lt::test::WaitFor([&] { return ReadAll(Local(QStringLiteral("g.bin"))) == good; }, 30000));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("g.bin.tmp"))));
    // Both started from 0: nothing was resumed.
    EXPECT_FALSE(QString::fromUtf8(server.Log()).contains(QRegularExpression(QStringLiteral("REST [1-9]"))));
    lt::test::Pump(3000);  // a few attempts of the liar
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("l.bin"))));

    // A target already bearing its digest finishes without a connection.
    c.client->Close(c.handle);  // ends the liar's retries
    // A second client brings an empty sink, so reports of the first task cannot be taken for those
    // of the new one.
    Client again;
    ASSERT_TRUE(again.Connect(server, server.Password()));
    // Counted after the new client has logged in, so its own session is already included and any
    // increase comes from the download. The two servers log a new session in different words.
    const int sessions = server.Log().count(GetParam() == FtpServer::Vsftpd ? "CONNECT" : "session opened");
    ASSERT_EQ(again.client->DownloadFiles(again.handle, TaskGuid(4),
                                          {File(Local(QStringLiteral("g.bin")), server.Site() + goodName, 0)},
                                          QString()),
              S_OK);
    ASSERT_TRUE(again.sink.WaitFinished(10000));
    EXPECT_EQ(again.sink.Of(kFtpProgress).back().Fraction(), 1.0f);
    // Gives a connection that should not have been made time to show up in the log.
    lt::test::Pump(200);
    EXPECT_EQ(server.Log().count(GetParam() == FtpServer::Vsftpd ? "CONNECT" : "session opened"), sessions);
}

// Two uploads of 64 MiB each run under the same GUID, large enough to be still under way when the
// cancel arrives. A cancel that stopped at the first match would leave the other one reporting and
// growing.
TEST_P(FtpClientServers, CancelReachesEveryTaskOfTheGuid) {
    const QByteArray big = Pattern(64 << 20, 1);
    ASSERT_TRUE(WriteAll(Local(QStringLiteral("big1")), big));
    ASSERT_TRUE(WriteAll(Local(QStringLiteral("big2")), big));
    // Taken with the client connected but no upload started, so it includes the threads the
    // connection itself needs.
    const int before = ThreadCount();
    ASSERT_EQ(c.client->UploadFiles(
                  c.handle, TaskGuid(5),
                  {File(Local(QStringLiteral("big1")), server.Site() + QStringLiteral("b1"), big.size())},
                  QString()),
              S_OK);
    ASSERT_EQ(c.client->UploadFiles(
                  c.handle, TaskGuid(5),
                  {File(Local(QStringLiteral("big2")), server.Site() + QStringLiteral("b2"), big.size())},
                  QString()),
              S_OK);
    // Pausing first checks that the cancel also gets through to paused work.
    c.client->PauseTask(TaskGuid(5));
    EXPECT_EQ(c.client->CancelTask(TaskGuid(5)), S_OK);
    // Reports already on their way may still arrive in this half second. After that the count must
    // stand still for 1.5 seconds.
    lt::test::Pump(500);
    const size_t reports = c.sink.Of(kFtpProgress).size();
    lt::test::Pump(1500);
    EXPECT_EQ(c.sink.Of(kFtpProgress).size(), reports);
    for (const Report& r : c.sink.Of(kFtpProgress)) {
        EXPECT_EQ(r.Finished(), 0u);
    }
    // A file that was never created has size 0 here and passes as well, since the cancel may come
    // before an upload has begun.
    EXPECT_LT(QFileInfo(server.Disk(QStringLiteral("b1"))).size(), big.size());
    EXPECT_LT(QFileInfo(server.Disk(QStringLiteral("b2"))).size(), big.size());
    // Cancelled workers end on their own; none is left by the release.
    c.client->Release();
    // Keeps the Client destructor from releasing it a second time.
    c.client = nullptr;
    // One less than before, because the connected client's own thread must go too: with 4 threads
    // before the uploads, at most 3 may remain.
    EXPECT_TRUE(lt::test::WaitFor([&] { return ThreadCount() <= before - 1; }, 5000))
        << ThreadCount() << " threads, " << before << " before";
}

// The generator puts the server's name into the test name. GoogleTest needs these to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, FtpClientServers, ::testing::Values(FtpServer::PyFtpd, FtpServer::Vsftpd),
                         [](const auto& info) { return std::string(FtpServer::Name(info.param)); });

// Kills the server partway through a 64 MiB download, starts it again and checks that the transfer
// goes on from the bytes already on disk. Nothing here calls Reconnect: the download has to
// recover by itself.
TEST(FtpClient, ADownloadCutMidwayResumesAfterTheLastWrittenByte) {
    FtpServer server(FtpServer::PyFtpd);
    ASSERT_TRUE(server.Start());
    QTemporaryDir tmp;
    const QByteArray data = Pattern(64 << 20, 7);
    const QString name = DigestName(data);
    ASSERT_TRUE(WriteAll(server.Disk(name), data));
    Client c;
    ASSERT_TRUE(c.Connect(server, server.Password()));
    // Atomic because the progress callback sets it while the test waits on it, whichever thread
    // the callback runs on. It also makes the kill happen once: after the restart the fraction is
    // above 0.3 again, and the process id is then a stale one.
    std::atomic<bool> killed{false};
    const qint64 pid = server.Pid();
    c.sink.onProgress = [&](const Report& r) {
        // A slow reader, so that the server is still sending when it dies.
        if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!killed && r.Fraction() > 0.3f) {
            killed = true;
            ::kill(pid_t(pid), SIGKILL);
        }
    };
    const QString target = tmp.path() + QStringLiteral("/got.bin");
    ASSERT_EQ(c.client->DownloadFiles(c.handle, GUID{}, {File(target, name, data.size())}, QString()), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return killed.load(); }, 30000));
    // Lets the worker notice the broken connection and finish writing before the partial file is
    // measured.
    lt::test::Pump(1500);
    // The last 16 bytes are the digest and not data. A .tmp file of 20971536 bytes thus means
    // 20971520 bytes received, and the log must later show REST 20971520. A missing file gives -16
    // and fails the next check.
    const int64_t partial = QFileInfo(target + QStringLiteral(".tmp")).size() - 16;
    ASSERT_GT(partial, 0);
    server.Stop();
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(lt::test::WaitFor([&] { return QFile::exists(target); }, 60000));
    EXPECT_EQ(ReadAll(target), data);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
    EXPECT_TRUE(server.Log().contains("REST " + QByteArray::number(partial))) << partial;
}

// Drives the engine directly, because its sink shows the state and the attempt count of a single
// job, which the client's task reports do not give here. The job ends in state 6 after the first
// try and 30 more.
TEST(FtpClient, AnEmptyRemoteFileFailsAfterItsAttempts) {
    FtpServer server(FtpServer::PyFtpd);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(WriteAll(server.Disk(QStringLiteral("zero.bin")), QByteArray()));
    QTemporaryDir tmp;
    EngineSink sink;
    IFtpxLib* engine = lt::ftp::CreateFtpxLib();
    engine->Open(SFtpxOpen{1, 0, 1, 1}, &sink);
    engine->Connect(QStringLiteral("127.0.0.1"), uint32_t(server.Port()), server.User(), server.Password());
    QString site;
    // The site address is asked for after Connect, which supplies the host, port and account it is
    // made from.
    engine->GetUrl(site);
    STransTask job;
    job.direction = 1;
    job.id = QStringLiteral("zero");
    job.localPath = tmp.path() + QStringLiteral("/zero.bin");
    job.url = lt::ftp::CombineUrl(site, QStringLiteral("zero.bin"));
    engine->StartDownload({job});
    EXPECT_TRUE(lt::test::WaitFor([&] { return sink.Last(QStringLiteral("zero")).state == 6; }, 90000));
    EXPECT_EQ(sink.Last(QStringLiteral("zero")).attempts, 31);
    EXPECT_EQ(server.Log().count("session opened"), 32);  // the control connection and 31 attempts
    // The engine was given the address of a local sink, so it is closed before that sink goes out
    // of scope.
    engine->Close();
}

// The user name, password and paths hold characters with a meaning in URLs: a bare # would start a
// fragment and a bare % an escape. They must arrive at the server unchanged, and the files must be
// sent in the order given.
TEST(FtpClient, CredentialsAndOrder) {
    FtpServer server(FtpServer::PyFtpd);
    server.SetAccount(QStringLiteral("us er"), QStringLiteral("p@:%#w"));
    ASSERT_TRUE(server.Start());
    QTemporaryDir tmp;
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/a"), Pattern(3000, 1)));
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/b"), Pattern(3000, 2)));
    Client c;
    ASSERT_TRUE(c.Connect(server, server.Password()));
    ASSERT_EQ(c.sink.Of(kFtpConnectText).back().Text(), QStringLiteral("成功建立连接"));
    ASSERT_EQ(c.client->UploadFiles(
                  c.handle, TaskGuid(6),
                  {File(tmp.path() + QStringLiteral("/a"), QStringLiteral("sp ace/first#.bin"), 3000),
                   File(tmp.path() + QStringLiteral("/b"), QStringLiteral("sp ace/50%.bin"), 3000)},
                  QString()),
              S_OK);
    ASSERT_TRUE(c.sink.WaitFinished(30000));
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("sp ace/first#.bin"))), Pattern(3000, 1));
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("sp ace/50%.bin"))), Pattern(3000, 2));
    const QByteArray log = server.Log();
    // A missing entry gives index -1, which would pass as "earlier"; the check after this one
    // rules that out for the first file.
    EXPECT_LT(log.indexOf("STOR first#.bin"), log.indexOf("STOR 50%.bin"));
    EXPECT_GE(log.indexOf("STOR first#.bin"), 0);
}

// The user part of the URL has no colon and so no password. The engine then logs in as Anonymous
// and does not send the name nobody.
TEST(FtpClient, CredentialsWithoutAColonLogInAnonymously) {
    if (!FtpServer::VsftpdUsable()) GTEST_SKIP() << "vsftpd needs root";
    FtpServer server(FtpServer::Vsftpd);
    ASSERT_TRUE(server.Start());
    QTemporaryDir tmp;
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/a"), Pattern(500)));
    EngineSink sink;
    IFtpxLib* engine = lt::ftp::CreateFtpxLib();
    engine->Open(SFtpxOpen{1, 0, 1, 1}, &sink);
    STransTask job;
    job.id = QStringLiteral("anon");
    job.localPath = tmp.path() + QStringLiteral("/a");
    // The engine is never connected in this test: the job's URL alone says where to go. The /w/
    // folder of the URL is the server's disk folder, where the file is looked for below.
    job.url = QStringLiteral("ftp://nobody@127.0.0.1:%1/w/anon.bin").arg(server.Port());
    engine->StartUpload(TaskGuid(7), {job});
    EXPECT_TRUE(lt::test::WaitFor([&] { return sink.Last(QStringLiteral("anon")).state == 4; }, 30000));
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("anon.bin"))), Pattern(500));
    EXPECT_TRUE(server.Log().contains("USER Anonymous")) << server.Log().toStdString();
    engine->Close();
}

// The server takes all 20000 bytes and then answers the store with 552. Bytes sent are therefore
// not enough to call an upload finished; the server's final reply decides.
TEST(FtpClient, ARefusedCompletionLeavesTheUploadUnfinished) {
    QTemporaryDir tmp;
    FtpServer server(FtpServer::Scripted);
    ASSERT_TRUE(server.StartScript(QStringLiteral(LT_SCRIPTED_FTP),
                                   {QStringLiteral("--log"), tmp.path() + QStringLiteral("/log"),
                                    QStringLiteral("--store-reply"), QStringLiteral("552 Quota exceeded")}));
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/a"), Pattern(20000)));
    Client c;
    ASSERT_TRUE(c.Connect(server, server.Password()));
    ASSERT_EQ(c.client->UploadFiles(c.handle, TaskGuid(8),
                                    {File(tmp.path() + QStringLiteral("/a"), "q.bin", 20000)}, QString()),
              S_OK);
    // Two stores of the same name show that the upload was tried again after the refusal, and
    // still no report may say finished.
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return ReadAll(tmp.path() + QStringLiteral("/log")).count("STORED q.bin") >= 2; }, 15000));
    for (const Report& r : c.sink.Of(kFtpProgress)) {
        EXPECT_EQ(r.Finished(), 0u);
    }
}

TEST(FtpClient, AClosedPortGivesOnlyTheFailureText) {
    FtpServer server(FtpServer::PyFtpd);
    ASSERT_TRUE(server.Start());
    // Starting and stopping the server gives a port on which nothing listens any more.
    server.Stop();
    Client c;
    // This succeeds because the failure text is a connect text too.
    ASSERT_TRUE(c.Connect(server, server.Password()));
    lt::test::Pump(200);
    // Exactly one call in all: the failure text, with no connected notice beside it.
    ASSERT_EQ(c.sink.Count(), 1u);
    EXPECT_EQ(c.sink.Of(kFtpConnectText).front().Text(), QStringLiteral("FTP连接错误"));
    // A handle the client never gave out is refused, both here and for List.
    EXPECT_EQ(c.client->Reconnect(c.handle + 1), E_FAIL);
    std::vector<SRemoteItem> items;
    EXPECT_EQ(c.client->List(c.handle + 1, QString(), items), E_FAIL);
}

// PutNumberedCommand lists the folder, uploads the file under the number after the highest one,
// and prunes the oldest so that 32 command files remain. Each row gives a folder's content and
// what must be there afterwards.
TEST(FtpClient, NumberedCommandFiles) {
    // An empty expectNew means the call must fail and leave no new file. The names in gone must be
    // deleted; every other file and folder of the row must survive.
    struct Row {
        const char* name;
        std::vector<QString> files;
        std::vector<QString> folders;
        bool localMissing;
        QString expectNew;
        std::vector<QString> gone;
    };
    std::vector<QString> forty;
    for (int i = 1; i <= 40; ++i) forty.push_back(QStringLiteral("%1.cmd").arg(i));
    std::vector<QString> oneToNine;
    for (int i = 1; i <= 9; ++i) oneToNine.push_back(QStringLiteral("%1.cmd").arg(i));
    // Numbers are compared as numbers: after 3.cmd and 10.cmd comes 11.cmd, where text order would
    // give 4.cmd. With 40 files and a new 41.cmd there are 41, so the nine lowest go and 32 stay.
    // A folder called 7.cmd does not count, so the next file is 1.cmd. 2147483647 is the largest
    // signed 32-bit value and has no successor.
    const std::vector<Row> rows = {
        {"empty folder", {}, {}, false, QStringLiteral("1.cmd"), {}},
        {"after the highest",
         {QStringLiteral("3.cmd"), QStringLiteral("10.cmd")},
         {},
         false,
         QStringLiteral("11.cmd"),
         {}},
        {"32 stay", forty, {}, false, QStringLiteral("41.cmd"), oneToNine},
        {"others stay",
         {QStringLiteral("0.cmd"), QStringLiteral("abc.cmd"), QStringLiteral("notes.txt")},
         {QStringLiteral("7.cmd")},
         false,
         QStringLiteral("1.cmd"),
         {}},
        {"any case", {QStringLiteral("12.CMD")}, {}, false, QStringLiteral("13.cmd"), {}},
        {"a failed upload still prunes", forty, {}, true, QString(), oneToNine},
        // No number follows: a name the readers would never take is not sent.
        {"no number after the highest", {QStringLiteral("2147483647.cmd")}, {}, false, QString(), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh server for each row, so that neither files nor log entries of one row can
        // satisfy the checks of the next.
        FtpServer server(FtpServer::PyFtpd);
        ASSERT_TRUE(server.Start());
        QTemporaryDir tmp;
        QDir().mkpath(server.Disk(QStringLiteral("Led1/Command")));
        for (const QString& f : r.files) {
            ASSERT_TRUE(WriteAll(server.Disk(QStringLiteral("Led1/Command/") + f), "old"));
        }
        for (const QString& d : r.folders) {
            ASSERT_TRUE(QDir().mkpath(server.Disk(QStringLiteral("Led1/Command/") + d)));
        }
        const QString local = tmp.path() + QStringLiteral("/cmd.xml");
        if (!r.localMissing) {
            ASSERT_TRUE(WriteAll(local, "<TdnCommand/>"));
        }
        Client c;
        ASSERT_TRUE(c.Connect(server, server.Password()));
        const HRESULT hr = c.client->PutNumberedCommand(c.handle, local, QStringLiteral("Led1\\Command"));
        // Folders are included so that their survival can be checked; the dot entries are left out
        // because the size is compared below.
        const QStringList now = QDir(server.Disk(QStringLiteral("Led1/Command")))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (r.expectNew.isEmpty()) {
            EXPECT_TRUE(LT_FAILED(hr));
            // The check for no upload is made just for the row without a next number. With the
            // local file missing, the failure has another cause and the log is not looked at.
            if (!r.localMissing) {
                EXPECT_FALSE(server.Log().contains("STOR "));
            }
        } else {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("Led1/Command/") + r.expectNew)), "<TdnCommand/>");
            // Written aside and renamed once whole.
            const QByteArray log = server.Log();
            // The name carries the whole path here, unlike the task uploads, whose STOR gives the
            // bare file name.
            EXPECT_GE(log.indexOf("STOR Led1/Command/" + r.expectNew.toUtf8() + ".part"), 0);
            // If no rename was logged the index is -1, which lies below that of STOR and fails the
            // check.
            EXPECT_GE(log.indexOf("RNTO "), log.indexOf("STOR "));
        }
        for (const QString& g : r.gone) {
            EXPECT_FALSE(now.contains(g)) << g.toStdString();
        }
        for (const QString& f : r.files) {
            if (std::find(r.gone.begin(), r.gone.end(), f) == r.gone.end()) {
                EXPECT_TRUE(now.contains(f)) << f.toStdString();
            }
        }
        for (const QString& d : r.folders) {
            EXPECT_TRUE(now.contains(d));
        }
        // No half-written file may be left behind, whether the call succeeded or failed.
        for (const QString& f : now) {
            EXPECT_FALSE(f.endsWith(QLatin1String(".part"))) << f.toStdString();
        }
        // The row with the missing local file is excluded: it prunes the same nine files but adds
        // none, which leaves 31.
        if (r.files.size() == 40 && !r.localMissing) {
            EXPECT_EQ(now.size(), 32);
        }
    }
}

// Without a listing the highest number is unknown. Treating the refusal as an empty folder would
// choose 1.cmd and could replace a command that is already there.
TEST(FtpClient, AFailedListingUploadsNothing) {
    QTemporaryDir tmp;
    FtpServer server(FtpServer::Scripted);
    const QString log = tmp.path() + QStringLiteral("/log");
    ASSERT_TRUE(server.StartScript(QStringLiteral(LT_SCRIPTED_FTP),
                                   {QStringLiteral("--log"), log, QStringLiteral("--refuse-list")}));
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/c"), "<TdnCommand/>"));
    Client c;
    ASSERT_TRUE(c.Connect(server, server.Password()));
    EXPECT_EQ(
        c.client->PutNumberedCommand(c.handle, tmp.path() + QStringLiteral("/c"), QStringLiteral("Command")),
        lt::E_FTPLISTCONNECT);
    EXPECT_FALSE(ReadAll(log).contains("STOR"));
}

// The server cuts the listing after its first line: the numbers seen are not
// all there are, and the next one could be one already taken.
TEST(FtpClient, ACutListingUploadsNothing) {
    QTemporaryDir tmp;
    const QString log = tmp.path() + QStringLiteral("/log");
    const QString listing = tmp.path() + QStringLiteral("/listing");
    // Taken as complete, this listing would make 2.cmd the next name. The 426 reply after it says
    // that more entries may exist.
    ASSERT_TRUE(WriteAll(listing, "-rw-r--r-- 1 ftp ftp 3 Mar 5 10:15 1.cmd\r\n"));
    FtpServer server(FtpServer::Scripted);
    ASSERT_TRUE(server.StartScript(
        QStringLiteral(LT_SCRIPTED_FTP),
        {QStringLiteral("--log"), log, QStringLiteral("--listing"), listing, QStringLiteral("--list-reply"),
         QStringLiteral("426 Connection closed; transfer aborted")}));
    // The local file exists, so the failure expected below cannot come from a missing source.
    ASSERT_TRUE(WriteAll(tmp.path() + QStringLiteral("/c"), "<TdnCommand/>"));
    Client c;
    ASSERT_TRUE(c.Connect(server, server.Password()));
    std::vector<SRemoteItem> items;
    // List itself must report the cut and not pass the part it received off as a success.
    EXPECT_TRUE(LT_FAILED(c.client->List(c.handle, QStringLiteral("Command"), items)));
    EXPECT_TRUE(LT_FAILED(c.client->PutNumberedCommand(c.handle, tmp.path() + QStringLiteral("/c"),
                                                       QStringLiteral("Command"))));
    EXPECT_FALSE(ReadAll(log).contains("STOR"));
}
