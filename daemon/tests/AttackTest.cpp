// The daemon TideMonitor as a process of its own, run with a soft limit of
// 1,024 descriptors, against peers that do what a hostile one would: hold
// connections open, announce huge frames, write without logging on, plant
// links, end files early, flood commands and guess passwords. Each test
// checks that the daemon keeps serving and grants nothing it should not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "ScriptedController.h"
#include "lt/quuid.h"
#include "ltsupport/TideMonitorProcess.h"

namespace {

using namespace scripted;
using ltsupport::TideMonitorProcess;

// Short times for most tests; the first test runs on the daemon's own defaults.
const QString kShortLimits =
    "logon_timeout_ms=2000,idle_timeout_ms=3000,frame_timeout_ms=1000,logon_step_ms=50";
constexpr int32_t kFail = int32_t(0x80004005);

std::array<uint8_t, 16> FingerprintOf(const QByteArray& content) {
    // Up to 1 MiB the fingerprint is the MD5 of the whole file.
    const QByteArray md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    std::array<uint8_t, 16> out;
    std::memcpy(out.data(), md5.constData(), 16);
    return out;
}

std::vector<uint8_t> Data(int64_t offset, const QByteArray& bytes) {
    return scripted::Data(offset, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Play(const std::u16string& path) {
    std::vector<uint8_t> body(520, 0);
    PutText(body, 0, path);
    return Typed(1040, body);
}

// A command whose document is the UTF-16 text.
std::vector<uint8_t> TextCommand(const QString& text) {
    std::vector<uint8_t> doc(size_t(text.size()) * 2);
    std::memcpy(doc.data(), text.utf16(), doc.size());
    return Command(doc, uint32_t(doc.size()));
}

QByteArray Pattern(int n, int seed) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i) b[i] = char(i * 7 + seed + (i >> 12));
    return b;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void RaiseOwnFileLimit(rlim_t files) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = files;
    r.rlim_max = std::max(files, r.rlim_max);
    setrlimit(RLIMIT_NOFILE, &r);
}

int Descriptors(qint64 pid) {
    return int(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

long ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct SReply {
    int32_t exists = -1;
    int64_t offset = -1;
    int32_t error = 0;
};

class Attack : public ::testing::Test {
protected:
    void Start(const QString& limits, const QStringList& environment = {}, int fileLimit = 1024) {
        ltsupport::TideMonitorOptions o;
        o.environment = environment;
        o.users = QStringList{"admin:pw"};
        o.commandResult = "7";
        o.limits = limits;
        o.fileLimit = fileLimit;
        m_daemon = std::make_unique<TideMonitorProcess>(o);
        ASSERT_TRUE(m_daemon->Running()) << m_daemon->Failure().toStdString() << "\n"
                                         << m_daemon->Output().toStdString();
        m_port = m_daemon->Port();
    }
    static bool Until(const std::function<bool()>& done, int ms = 10000) {
        return TideMonitorProcess::Until(done, ms);
    }
    // The result of the next 1006, or 1 when none came.
    static int32_t LogonResult(Controller& c, int ms = 10000) {
        std::vector<uint8_t> reply;
        while (c.Next(reply, ms))
            if (reply.size() == 76 && (reply[0] | reply[1] << 8) == 1006) return int32_t(Get32(reply, 72));
        return 1;
    }
    static void LogOn(Controller& c, const GUID& g = kController) {
        c.Send(Logon(g, u"pw", 402, u""));
        ASSERT_EQ(LogonResult(c), 0);
    }
    static SReply AskBegin(Controller& c, const std::u16string& path, int64_t size,
                           const std::array<uint8_t, 16>& fp) {
        c.Send(Begin(path, size, fp));
        std::vector<uint8_t> p;
        SReply r;
        if (!c.Next(p) || p.size() != 18 || p[0] != 2) return r;
        r.exists = int32_t(Get32(p, 2));
        r.offset = int64_t(uint64_t(Get32(p, 6)) | uint64_t(Get32(p, 10)) << 32);
        r.error = int32_t(Get32(p, 14));
        return r;
    }
    // Data from offset in frames of 8,192, each acknowledged.
    static void SendFrom(Controller& c, const QByteArray& file, int64_t from, int64_t to = -1) {
        if (to < 0) to = file.size();
        for (int64_t at = from; at < to; at += 8192) {
            const int n = int(std::min<int64_t>(8192, to - at));
            c.Send(Data(at, file.mid(at, n)));
            std::vector<uint8_t> ack;
            ASSERT_TRUE(c.Next(ack));
            ASSERT_EQ(ack.size(), 10u);
            ASSERT_EQ(Get32(ack, 2), 0u);
        }
    }
    // The next type-4 end, or the error of a type-2 reply in its place.
    static int32_t End(Controller& c, int ms = 5000) {
        c.Send(Typed(4, {}));
        std::vector<uint8_t> p;
        if (!c.Next(p, ms)) return 1;
        if (p == Typed(4, {})) return 0;
        return p.size() == 18 && p[0] == 2 ? int32_t(Get32(p, 14)) : 1;
    }
    static QStringList Entries(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next().mid(folder.size());
        out.sort();
        return out;
    }

    std::unique_ptr<TideMonitorProcess> m_daemon;
    uint16_t m_port = 0;
};

TEST_F(Attack, TwoThousandIdleConnectionsNeitherCrashNorLockOutAController) {
    Start({});  // the daemon's own time-outs: 10 s for a logon
    RaiseOwnFileLimit(8192);
    const qint64 pid = m_daemon->Pid();
    QElapsedTimer since;
    since.start();
    // Descriptors sampled throughout.
    std::atomic<bool> sampling{true};
    std::atomic<int> most{0};
    std::thread sampler([&] {
        while (sampling) {
            most = std::max(most.load(), Descriptors(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // One after another as fast as they connect, while controllers log on; each one's end
    // is seen within a few connections' time.
    std::vector<std::unique_ptr<Controller>> idle;
    std::vector<pollfd> open;
    // seenOpen: the latest time a connection was certainly open, a lower bound for its
    // end that holds however late a starved sweep sees the close.
    std::vector<int64_t> openedAt, life, seenOpen;
    size_t left = 0;
    auto sweep = [&](int ms) {
        const int64_t before = since.elapsed();
        ::poll(open.data(), open.size(), ms);
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i].fd < 0) continue;
            if (!open[i].revents) {
                seenOpen[i] = before;
                continue;
            }
            char c;
            const ssize_t n = ::recv(open[i].fd, &c, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                life[i] = since.elapsed() - openedAt[i];
                open[i].fd = -1;  // poll skips it
                --left;
            }
        }
    };
    std::atomic<int> opened{0};
    std::thread flood([&] {
        for (int i = 0; i < 2000; ++i, ++opened) {
            idle.push_back(std::make_unique<Controller>(m_port, "127.0.0.1"));
            open.push_back({idle.back()->Handle(), POLLIN, 0});
            openedAt.push_back(since.elapsed());
            seenOpen.push_back(openedAt.back());
            life.push_back(-1);
            ++left;
            if (i % 16 == 0) sweep(0);
        }
    });
    int64_t fastest = 1 << 30;
    std::vector<std::unique_ptr<Controller>> controllers;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        Until([&] { return opened >= 300 * int(controllers.size() + 1); }, 30000);
        QElapsedTimer logon;
        logon.start();
        controllers.push_back(std::make_unique<Controller>(m_port, from));
        controllers.back()->Send(Logon(lt::NewRandomGuid(), u"pw", 402, u""));
        EXPECT_EQ(LogonResult(*controllers.back()), 0) << from;
        fastest = std::min(fastest, int64_t(logon.elapsed()));
    }
    flood.join();
    EXPECT_LT(fastest, 100) << "logon in ms";
    RecordProperty("logon_ms", int(fastest));
    RecordProperty("open_ms", int(since.elapsed()));
    while (left > 0 && since.elapsed() < openedAt.back() + 14000) sweep(20);
    sampling = false;
    sampler.join();
    EXPECT_EQ(left, 0u) << "idle connections still open";
    // Those past the cap end at once; at most 16 at a time are held, each to the 10 s logon time-out.
    // Counted together: those certainly open when another held one opened.
    int held = 0;
    for (size_t i = 0; i < life.size(); ++i) {
        if (life[i] < 5000) continue;
        int together = 0;
        for (size_t k = 0; k < life.size(); ++k)
            together += life[k] >= 5000 && openedAt[k] <= openedAt[i] && seenOpen[k] >= openedAt[i];
        held = std::max(held, together);
    }
    // A handshake whose last step met a full backlog is completed by the kernel's retry 1 or 3 s
    // later, before the daemon sees it: seen from here it opened earlier than the daemon knows.
    EXPECT_LE(held, 16 + 4);
    EXPECT_LE(*std::max_element(life.begin(), life.end()), 11000 + 3000) << "ms an idle connection lived";
    RecordProperty("held", int(held));
    EXPECT_GT(most, 0) << "the daemon went";
    EXPECT_LT(most, 200);
    // The logged-on controllers stay, and the port still serves.
    EXPECT_FALSE(controllers[0]->Ended(100));
    Controller late(m_port, "127.0.0.5");
    LogOn(late, lt::NewRandomGuid());
}

TEST_F(Attack, TheLastDescriptorsAreNeverTakenByPeers) {
    Start(kShortLimits, {}, 128);
    // More connections, from many addresses, than the daemon has descriptors for.
    std::vector<std::unique_ptr<Controller>> peers;
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        peers.push_back(
            std::make_unique<Controller>(m_port, ("127.0.2." + std::to_string(1 + i % 100)).c_str()));
        most = std::max(most, Descriptors(m_daemon->Pid()));
    }
    EXPECT_LT(most, 128);
    EXPECT_GT(Descriptors(m_daemon->Pid()), 0) << "the daemon went";
    for (auto& p : peers) EXPECT_TRUE(p->Ended(5000));
    // Once they are gone the port serves as before.
    Controller c(m_port, "127.0.0.9");
    LogOn(c);
}

TEST_F(Attack, HugeAnnouncementsAndStalledFramesHoldNoMemory) {
    Start(kShortLimits);
    const long before = m_daemon->ResidentKb();
    std::vector<std::unique_ptr<Controller>> peers;
    std::vector<uint8_t> huge{0, 0, 0, 1};  // 16 MiB
    huge.resize(4 + 1000, 0x55);
    for (int i = 1; i <= 100; ++i) {
        peers.push_back(std::make_unique<Controller>(m_port, ("127.0.1." + std::to_string(i)).c_str()));
        peers.back()->Raw(huge);
    }
    for (auto& p : peers) EXPECT_TRUE(p->Ended(2000));
    EXPECT_LT(m_daemon->ResidentKb() - before, 16 * 1024) << "kB grown";

    // After logon: a frame announcing 1,000 bytes and bringing 10 ends at the frame deadline.
    Controller c(m_port, "127.0.0.1");
    LogOn(c);
    QElapsedTimer t;
    t.start();
    std::vector<uint8_t> stalled{0xE8, 0x03, 0, 0};
    stalled.resize(14, 1);
    c.Raw(stalled);
    EXPECT_TRUE(c.Ended(5000));
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 2500);

    // A logged-on controller stays past the idle time while it sends, and while quiet as long as its
    // system answers the keep-alive probes.
    Controller d(m_port, "127.0.0.1");
    LogOn(d, lt::NewRandomGuid());
    for (int i = 0; i < 10; ++i) {
        d.Send(Typed(9999, {}));
        EXPECT_FALSE(d.Ended(500));
    }
    EXPECT_FALSE(d.Ended(5000));
    d.Send(TextCommand("still here"));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(d.Next(reply, 10000));
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
}

TEST_F(Attack, OnlyTheConnectionThatLoggedOnMayCommandPlayOrWrite) {
    Start(kShortLimits);
    Controller session(m_port, "127.0.0.1");
    LogOn(session);
    const QByteArray file = Pattern(20000, 1);
    const auto fp = FingerprintOf(file);

    // Same address, never logged on: its command, play path and file go nowhere.
    Controller stranger(m_port, "127.0.0.1");
    stranger.Send(TextCommand("c0"));
    stranger.Send(Play(u".\\show.tdn"));
    stranger.Send(Typed(1015, {}));
    const SReply refused = AskBegin(stranger, u"x.bin", file.size(), fp);
    EXPECT_EQ(refused.error, kFail);
    stranger.Send(Data(0, file.left(8192)));
    EXPECT_EQ(End(stranger, 300), 1);  // no answer at all
    // Another address with no session of its own.
    Controller elsewhere(m_port, "127.0.0.3");
    EXPECT_EQ(AskBegin(elsewhere, u"y.bin", file.size(), fp).error, kFail);

    // A transfer connection of the session's address is served while the session lasts.
    Controller transfer(m_port, "127.0.0.1");
    ASSERT_EQ(AskBegin(transfer, u"t.bin", file.size(), fp).error, 0);
    SendFrom(transfer, file, 0, 8192);
    ::shutdown(session.Handle(), SHUT_RDWR);
    ASSERT_TRUE(Until([&] { return !m_daemon->MainLog("block 63d").isEmpty(); }));
    transfer.Send(Data(8192, file.mid(8192, 8192)));
    std::vector<uint8_t> none;
    EXPECT_FALSE(transfer.Next(none, 300));
    EXPECT_EQ(AskBegin(transfer, u"t.bin", file.size(), fp).error, kFail);

    EXPECT_TRUE(m_daemon->MainLog("block 627").isEmpty());
    EXPECT_TRUE(m_daemon->MainLog("play").isEmpty());
    EXPECT_EQ(Entries(m_daemon->ReceiveFolder()), QStringList{"t.bin.tmp"});
    EXPECT_EQ(ReadAll(m_daemon->ReceiveFolder() + "t.bin.tmp").size(), 8192 + 16);
    // "Controller gone" was told once, for the session alone.
    EXPECT_EQ(m_daemon->MainLog("block 63d").size(), 1);
}

TEST_F(Attack, ClosedConnectionsThatNeverLoggedOnTellNoControllerGone) {
    Start(kShortLimits);
    Controller session(m_port, "127.0.0.1");
    LogOn(session);
    {
        Controller impostor(m_port, "127.0.0.1");
        impostor.Send(Logon(kController, u"wrong", 402, u""));  // the session's GUID, refused
        EXPECT_EQ(LogonResult(impostor), -1);
        Controller silent(m_port, "127.0.0.1");
        silent.Send(Typed(9999, {}));
    }
    ASSERT_TRUE(Until([&] { return m_daemon->Connections() == 1; }));
    EXPECT_TRUE(m_daemon->MainLog("block 63d").isEmpty());
    // The session still works.
    session.Send(TextCommand("still"));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(session.Next(reply, 10000));
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
}

TEST_F(Attack, LinksPlantedInTheReceiveFolderAreNeverFollowedNorFingerprinted) {
    Start(kShortLimits);
    QTemporaryDir outside;
    const QString receive = m_daemon->ReceiveFolder();
    QDir().mkpath(receive);
    const QByteArray secret = "the content of a file the daemon may read";
    {
        QFile f(outside.filePath("secret.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(secret);
    }
    ASSERT_TRUE(QFile::link(outside.path(), receive + "out"));
    ASSERT_TRUE(QFile::link(outside.filePath("secret.txt"), receive + "secret.txt"));
    ASSERT_TRUE(QFile::link(outside.filePath("planted"), receive + "p.bin.tmp"));

    Controller session(m_port, "127.0.0.1");
    LogOn(session);
    Controller t(m_port, "127.0.0.1");
    const QByteArray file = Pattern(100, 2);
    for (const char16_t* path : {u"out\\x.bin", u"out\\sub\\x.bin", u"p.bin"}) {
        const SReply r = AskBegin(t, path, file.size(), FingerprintOf(file));
        EXPECT_EQ(r.error, kFail) << QString::fromUtf16(path).toStdString();
    }
    const SReply oracle = AskBegin(t, u"secret.txt", secret.size(), FingerprintOf(secret));
    EXPECT_EQ(oracle.exists, 0);
    EXPECT_EQ(oracle.error, kFail);
    EXPECT_EQ(Entries(outside.path()), QStringList{"/secret.txt"});
    EXPECT_EQ(ReadAll(outside.filePath("secret.txt")), secret);
}

TEST_F(Attack, AFileLandsOnlyWholeAndAsAnnounced) {
    Start(kShortLimits);
    Controller session(m_port, "127.0.0.1");
    LogOn(session);
    const QString receive = m_daemon->ReceiveFolder();
    const QByteArray file = Pattern(20000, 3);
    const auto fp = FingerprintOf(file);
    {
        Controller t(m_port, "127.0.0.1");
        ASSERT_EQ(AskBegin(t, u"f.bin", file.size(), fp).offset, 0);
        SendFrom(t, file, 0, 16384);
        // At the partial file's end (its trailer), and past the announced size: refused.
        t.Send(Data(16384 + 16, file.mid(16384, 100)));
        t.Send(Data(16384, Pattern(8192, 0)));
        std::vector<uint8_t> none;
        EXPECT_FALSE(t.Next(none, 300));
        // An early end: failure, the partial file stays to be resumed, no target.
        EXPECT_EQ(End(t), kFail);
        EXPECT_FALSE(QFileInfo::exists(receive + "f.bin"));
        EXPECT_EQ(ReadAll(receive + "f.bin.tmp"),
                  file.left(16384) + QByteArray(reinterpret_cast<const char*>(fp.data()), 16));
        ASSERT_EQ(AskBegin(t, u"f.bin", file.size(), fp).offset, 16384);
        SendFrom(t, file, 16384);
        EXPECT_EQ(End(t), 0);
        EXPECT_EQ(ReadAll(receive + "f.bin"), file);
    }
    {
        // Bytes other than the announced fingerprint's: nothing is kept.
        Controller t(m_port, "127.0.0.1");
        ASSERT_EQ(AskBegin(t, u"g.bin", file.size(), FingerprintOf("another file")).error, 0);
        SendFrom(t, file, 0);
        EXPECT_EQ(End(t), kFail);
        EXPECT_FALSE(QFileInfo::exists(receive + "g.bin"));
        EXPECT_FALSE(QFileInfo::exists(receive + "g.bin.tmp"));
    }

    // 20 senders killed mid-file: each next one resumes where the bytes stopped.
    const QByteArray big = Pattern(1000000, 4);
    const auto bigFp = FingerprintOf(big);
    int64_t at = 0;
    for (int kill = 0; kill < 21; ++kill) {
        Controller t(m_port, "127.0.0.1");
        SReply r;
        // The killed sender's connection may still hold the partial file a moment.
        ASSERT_TRUE(Until(
            [&] {
                r = AskBegin(t, u"big.bin", big.size(), bigFp);
                return r.error == 0;
            },
            5000));
        // Every acknowledged frame is held, a blind one whole or not at all.
        EXPECT_GE(r.offset, at) << kill;
        EXPECT_LE(r.offset, at + 2 * 8192) << kill;
        EXPECT_EQ(r.offset % 8192, 0) << kill;
        EXPECT_EQ(ReadAll(receive + "big.bin.tmp").left(int(r.offset)), big.left(int(r.offset))) << kill;
        at = r.offset;
        if (kill == 20) {
            SendFrom(t, big, at);
            EXPECT_EQ(End(t), 0);
            break;
        }
        // Acknowledged frames, then some sent blind, then a reset.
        SendFrom(t, big, at, std::min<int64_t>(big.size(), at + 3 * 8192));
        for (int64_t blind = at + 3 * 8192; blind < std::min<int64_t>(big.size(), at + 5 * 8192);
             blind += 8192)
            t.Send(Data(blind, big.mid(blind, 8192)));
        at += 3 * 8192;
        t.Abort();
    }
    EXPECT_EQ(ReadAll(receive + "big.bin"), big);
    EXPECT_FALSE(QFileInfo::exists(receive + "big.bin.tmp"));
}

TEST_F(Attack, AFloodOfCommandsIsAnsweredBusyAndHoldsNoMemory) {
    // What the daemon holds, not what a sanitizer keeps of freed memory.
    Start(kShortLimits, {"ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS") +
                         ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64"});
    Controller c(m_port, "127.0.0.1");
    LogOn(c);
    const qint64 pid = m_daemon->Pid();
    const long before = ResidentKb(pid);
    constexpr int kCommands = 1000000;
    std::atomic<int> busy{0}, answered{0};
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        // Frames parsed from large reads: the answers come far faster than one read each.
        std::vector<uint8_t> buffer;
        std::vector<uint8_t> chunk(1 << 20);
        size_t at = 0;
        while (reading) {
            pollfd p{c.Handle(), POLLIN, 0};
            if (::poll(&p, 1, 200) != 1) continue;
            const ssize_t n = ::recv(c.Handle(), chunk.data(), chunk.size(), 0);
            if (n <= 0) break;
            buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + n);
            while (buffer.size() - at >= 4) {
                const uint32_t length = Get32(buffer, at);
                if (buffer.size() - at - 4 < length) break;
                const uint8_t* f = buffer.data() + at + 4;
                if (length == 24 && (f[0] | f[1] << 8) == 1011) {
                    const int32_t value = int32_t(uint32_t(f[20]) | uint32_t(f[21]) << 8 |
                                                  uint32_t(f[22]) << 16 | uint32_t(f[23]) << 24);
                    ++(value == kFail ? busy : answered);
                }
                at += 4 + length;
            }
            buffer.erase(buffer.begin(), buffer.begin() + long(at));
            at = 0;
        }
    });
    long most = before;
    std::thread sampler([&] {
        while (reading) {
            most = std::max(most, ResidentKb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    QElapsedTimer t;
    t.start();
    std::vector<uint8_t> batch;
    for (int i = 0; i < kCommands; ++i) {
        const auto f = lttest::Frame(TextCommand("c" + QString::number(i)));
        batch.insert(batch.end(), f.begin(), f.end());
        if (batch.size() > 64 * 1024 || i + 1 == kCommands) {
            c.Raw(batch);
            batch.clear();
        }
    }
    const qint64 sent = t.elapsed();
    EXPECT_TRUE(Until([&] { return busy + answered >= kCommands - 300; }, 60000)) << busy << " busy";
    RecordProperty("flood_ms", int(sent));
    // The first 256 reach the main program in the order sent (slots freed meanwhile take later ones).
    ASSERT_TRUE(Until([&] { return m_daemon->MainLog("block 627").size() >= 256; }, 30000));
    reading = false;
    reader.join();
    sampler.join();
    const QStringList blocks = m_daemon->MainLog("block 627");
    int last = -1;
    for (int i = 0; i < blocks.size(); ++i) {
        const int n = blocks[i].section(" c", -1).toInt();
        if (i < 256) {
            EXPECT_EQ(n, i);
        }
        EXPECT_GT(n, last);
        last = n;
    }
    EXPECT_GT(busy, kCommands / 2);
    EXPECT_LT(most - before, 64 * 1024) << "kB grown";
}

TEST_F(Attack, NoControllerLogsOnUnderTheFtpPollersId) {
    // The daemon gives this id to what it fetched from its FTP server; the
    // command queue's bound spares such commands.
    const GUID ftpPoller{0x7C003C9D, 0x6097, 0x4C8B, {0x9C, 0x00, 0xD7, 0xDC, 0xD1, 0x73, 0xDB, 0xA5}};
    Start(kShortLimits, {"ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS") +
                         ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64"});
    Controller c(m_port, "127.0.0.1");
    c.Send(Logon(ftpPoller, u"pw", 402, u""));
    EXPECT_LT(LogonResult(c), 0);
    // Nor do its commands find room past the bound.
    const qint64 pid = m_daemon->Pid();
    const long before = ResidentKb(pid);
    std::vector<uint8_t> batch;
    for (int i = 0; i < 300000; ++i) {
        const auto f = lttest::Frame(TextCommand("c" + QString::number(i)));
        batch.insert(batch.end(), f.begin(), f.end());
        if (batch.size() > 64 * 1024) {
            c.Raw(batch);
            batch.clear();
        }
    }
    c.Raw(batch);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(ResidentKb(pid) - before, 16 * 1024) << "kB grown";
    // The daemon still serves a controller of its own id.
    Controller other(m_port, "127.0.0.2");
    LogOn(other);
}

TEST_F(Attack, WrongPasswordsAreSlowedForTheirAddressAlone) {
    Start(kShortLimits);  // 50 ms a step
    Controller guesser(m_port, "127.0.0.1");
    std::vector<int64_t> waited;
    for (int attempt = 1; attempt <= 20; ++attempt) {
        QElapsedTimer t;
        t.start();
        guesser.Send(Logon(kController, u"guess", 402, u""));
        if (attempt == 20) {
            // While the last one waits, another address logs on at once.
            QElapsedTimer other;
            other.start();
            Controller controller(m_port, "127.0.0.2");
            LogOn(controller, lt::NewRandomGuid());
            EXPECT_LT(other.elapsed(), 400);
        }
        ASSERT_EQ(LogonResult(guesser), -1);
        waited.push_back(t.elapsed());
    }
    ASSERT_EQ(waited.size(), 20u);
    for (int attempt = 1; attempt <= 20; ++attempt) {
        const int64_t wait = std::max(0, attempt - 5) * 50;
        EXPECT_GE(waited[size_t(attempt - 1)], wait) << attempt;
        EXPECT_LT(waited[size_t(attempt - 1)], wait + 400) << attempt;
    }
    // The right password is slowed too, and resets the address.
    QElapsedTimer t;
    t.start();
    LogOn(guesser);
    EXPECT_GE(t.elapsed(), 16 * 50);
    Controller again(m_port, "127.0.0.1");
    t.restart();
    again.Send(Logon(kController, u"guess", 402, u""));
    EXPECT_EQ(LogonResult(again), -1);
    EXPECT_LT(t.elapsed(), 400);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
