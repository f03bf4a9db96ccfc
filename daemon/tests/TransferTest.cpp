// The controller's transfer tasks against the daemon TideMonitor running as a
// process on loopback: a logged-on controller, a player connection of the
// connection client and the tasks it starts; what arrives is compared byte
// for byte.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "P2PClient.h"
#include "ScriptedController.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "ltsupport/TideMonitorProcess.h"
#include "ltsupport/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using scripted::Md5;

// One decoded progress notification; the tests treat finished == 1 as the end of a task.
struct SProgress {
    uint32_t finished;
    float fraction;
};

// Collects progress reports in arrival order. The mutex lets OnNotify append while the test thread
// polls Finished() or copies the list with All().
class CProgressSink : public IP2PClientNotify {
public:
    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        // The length check guards the two reads below: four bytes at offset 16 and four at offset
        // 20 end exactly at 24. Other notifications are acknowledged and dropped.
        if (code != kP2PProgress || length != 24) return S_OK;
        const auto* p = static_cast<const uint8_t*>(data);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress.push_back({lt::ReadLE32(p + 16), lt::ReadLEFloat(p + 20)});
        return S_OK;
    }
    bool Finished() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the newest report counts, and an empty list means not finished, so polling may
        // begin before the first report.
        return !m_progress.empty() && m_progress.back().finished == 1;
    }
    std::vector<SProgress> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

private:
    std::mutex m_mutex;
    std::vector<SProgress> m_progress;
};

// i * 7 alone repeats every 256 bytes, so all 4096-byte blocks would be equal. The shift adds one
// per block: with seed 1, byte 0 is 1 and byte 4096 is 2. Swapping neighbouring blocks therefore
// changes the digest. The whole sequence repeats after 1048576 bytes.
QByteArray Pattern(qint64 n, int seed) {
    QByteArray b(n, 0);
    for (qint64 i = 0; i < n; ++i) b[i] = char(i * 7 + seed + (i >> 12));
    return b;
}

// Creates missing parent folders first. A failed ASSERT_TRUE here returns from this helper only;
// the calling test is marked failed but runs on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files below a folder, relative, with no ".tmp" among them.
QStringList FilesBelow(const QString& root) {
    QStringList out;
    // The prefix is cut by length, so root needs its trailing slash to give "sub/big.bin" rather
    // than "/sub/big.bin". Nothing is filtered by name, so a leftover partial file would show up
    // in the list.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(root.size());
    // QDirIterator promises no order; sorting makes the list comparable with a literal one.
    out.sort();
    return out;
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        lttest::App();
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_daemon.Running()) << m_daemon.Failure().toStdString() << "\n"
                                        << m_daemon.Output().toStdString();
        m_receive = m_daemon.ReceiveFolder();
        m_port = m_daemon.Port();
        // Process-wide setting, put in place before the client is created and removed again in
        // TearDown.
        qputenv("LUMENTIDE_HOME", m_root.filePath("program/").toLocal8Bit());
        // The controller's logon on a connection of its own, from 127.0.0.1.
        m_logon = std::make_unique<scripted::Controller>(m_port);
        m_logon->Send(scripted::Logon(scripted::kController, u"pw"));
        std::vector<uint8_t> reply;
        ASSERT_TRUE(m_logon->Next(reply, 20000));
        ASSERT_EQ(reply.size(), 76u);
        // The status is the last four of the 76 bytes, which is why the size is asserted first.
        ASSERT_EQ(scripted::Get32(reply, 72), 0u);

        ASSERT_EQ(CreateP2PClient(&m_client), S_OK);
        m_client->Advise(&m_sink);
        ASSERT_EQ(m_client->Connect("127.0.0.1", m_port, &m_handle), S_OK);
    }
    void TearDown() override {
        // A fatal failure in SetUp still leads here, possibly before the client exists. Releasing
        // here, not later, means m_sink still exists at that point.
        if (m_client) m_client->Release();
        qunsetenv("LUMENTIDE_HOME");
    }
    bool Until(const std::function<bool()>& done, int ms = 60000) { return lt::test::WaitFor(done, ms); }

    QTemporaryDir m_root;
    QString m_receive;
    uint16_t m_port = 0;
    // Built with the fixture, before SetUp checks Running(). Members are destroyed in reverse
    // order, so m_logon closes its connection before this process object goes. The password
    // matches the one sent in the logon.
    ltsupport::TideMonitorProcess m_daemon{[] {
        ltsupport::TideMonitorOptions o;
        o.users = QStringList{"admin:pw"};
        return o;
    }()};
    std::unique_ptr<scripted::Controller> m_logon;
    IP2PClient* m_client = nullptr;
    CProgressSink m_sink;
    uint32_t m_handle = 0;
};

TEST_F(TransferTest, FilesAndAFolderTreeArriveByteIdentical) {
    const QString src = m_root.filePath("src/");
    // Three sizes: an exact multiple of 1 MiB, one byte past 1 MiB, and zero bytes.
    Write(src + "big.bin", Pattern(5 * 1048576, 1));
    Write(src + "odd.bin", Pattern(1048577, 2));
    Write(src + "empty.bin", {});
    ASSERT_EQ(m_client->SendFiles(m_handle, lt::NewRandomGuid(),
                                  {src + "big.bin", src + "odd.bin", src + "empty.bin"}, "sub"),
              S_OK);
    ASSERT_TRUE(Until([&] { return m_sink.Finished(); }));
    for (const char* name : {"big.bin", "odd.bin", "empty.bin"})
        EXPECT_EQ(Md5(m_receive + "sub/" + name), Md5(src + name)) << name;
    EXPECT_EQ(FilesBelow(m_receive), (QStringList{"sub/big.bin", "sub/empty.bin", "sub/odd.bin"}));
    // Progress grows to 1 and only the last report is finished.
    const auto progress = m_sink.All();
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].fraction, progress[i - 1].fraction);
    EXPECT_FLOAT_EQ(progress.back().fraction, 1.0f);

    const QString tree = m_root.filePath("tree");
    Write(tree + "/a.txt", "alpha");
    Write(tree + "/inner/b.txt", Pattern(20000, 3));
    Write(tree + "/inner/deeper/c.txt", "gamma");
    // A fresh sink is needed because m_sink already ends in a finished report, so waiting on it
    // would return at once.
    CProgressSink second;
    m_client->Advise(&second);
    ASSERT_EQ(m_client->SendDirectory(m_handle, lt::NewRandomGuid(), tree, "t"), S_OK);
    ASSERT_TRUE(Until([&] { return second.Finished(); }));
    for (const char* name : {"a.txt", "inner/b.txt", "inner/deeper/c.txt"})
        EXPECT_EQ(Md5(m_receive + "t/tree/" + name), Md5(tree + "/" + name)) << name;
}

TEST_F(TransferTest, APausedTransferResumesWhereThePartialFileEnds) {
    const QString src = m_root.filePath("src/movie.bin");
    // Large enough to leave time for pausing while the transfer is still under way.
    Write(src, Pattern(128 * 1048576, 4));
    const GUID task = lt::NewRandomGuid();
    ASSERT_EQ(m_client->SendFiles(m_handle, task, {src}, ""), S_OK);
    const QString partial = m_receive + "movie.bin.tmp";
    ASSERT_TRUE(Until([&] { return QFileInfo(partial).size() > 1048576; }));
    m_client->PauseTask(task);
    // Lets data already in flight land before the size is taken; the second pause then shows that
    // the file has stopped growing.
    std::this_thread::sleep_for(300ms);
    const qint64 held = QFileInfo(partial).size();
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(QFileInfo(partial).size(), held);  // nothing more arrives
    // The share computed below leaves out 16 bytes of the partial file, so more than that must be
    // held.
    ASSERT_GT(held, 16);
    ASSERT_LT(held, 128 * 1048576);
    m_client->ResumeTask(task);
    ASSERT_TRUE(Until([&] { return m_sink.Finished(); }));
    EXPECT_EQ(Md5(m_receive + "movie.bin"), Md5(src));
    EXPECT_FALSE(QFileInfo::exists(partial));
    // The resumed begin's reply moved the progress to the held share at once.
    bool jumped = false;
    for (const SProgress& p : m_sink.All())
        jumped |= p.fraction >= float(double(held - 16) / (128.0 * 1048576)) - 1e-6f && p.fraction < 1.0f;
    EXPECT_TRUE(jumped);
}

TEST_F(TransferTest, PackedFilesWithoutFingerprintTextAreFingerprintedOnTheWay) {
    const QString src = m_root.filePath("packed/");
    Write(src + "show.tdn", Pattern(5000, 5));
    Write(src + "media/clip.bin", Pattern(300000, 6));
    // A partial file of other content under the same name must not be spliced.
    Write(m_receive + "prog/media/clip.bin.tmp", Pattern(1000, 9) + QByteArray(16, 0));
    std::vector<STranFileInfo> files(2);
    // The first field stays empty in both entries. Target paths use backslashes, and the leading
    // ".\" vanishes: this one lands at prog/show.tdn.
    files[0] = {"", src + "show.tdn", ".\\show.tdn", 5000, 0};
    files[1] = {"", src + "media/clip.bin", "media\\clip.bin", 300000, 0};
    ASSERT_EQ(m_client->SendPackedFiles(m_handle, lt::NewRandomGuid(), files, "prog"), S_OK);
    ASSERT_TRUE(Until([&] { return m_sink.Finished(); }));
    EXPECT_EQ(Md5(m_receive + "prog/show.tdn"), Md5(src + "show.tdn"));
    // Had the 1000 foreign bytes been kept as the start, the first byte would be 9 instead of 6
    // and the digests would differ.
    EXPECT_EQ(Md5(m_receive + "prog/media/clip.bin"), Md5(src + "media/clip.bin"));
}

}  // namespace
