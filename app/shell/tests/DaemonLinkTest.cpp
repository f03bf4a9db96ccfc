/*
 * Checks how the window's side of the daemon link formats, sizes, sends, receives and filters
 * messages, using real local endpoints in a temporary runtime folder. The plain tests feed the
 * formatter and the block copier directly. The fixture tests open a CDaemonLink, send to its
 * window endpoint and then turn the event loop with Spin, because accepted blocks reach the
 * callbacks from that loop and not during the send. Daemons are played by a CEndpoint inside this
 * process, which counts as the daemon by holding its name, or by a child process that holds the
 * name instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <thread>

#include <unistd.h>

#include "DaemonLink.h"

using namespace lt::copydata;

namespace {

// Writes v low byte first, so 12 at offset 34 becomes 0c 00 00 00 in bytes 34 to 37. It doesn't
// grow the array: b must already hold at + 4 bytes.
void PutU32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

class DaemonLink : public ::testing::Test {
protected:
    // The folder has to be in the environment before a test opens an endpoint, since the
    // endpoints' names are looked up there. A fresh folder per test keeps one test's daemon name
    // from being live in the next.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    // Turns the loop ms / 5 times, with a 5 ms sleep in each turn, so Spin(50) makes 10 turns and
    // lasts at least 50 ms. A value below 5 makes no turn at all and delivers nothing.
    void Spin(int ms = 50) {
        for (int i = 0; i < ms / 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            usleep(5000);
        }
    }
    QTemporaryDir m_dir;
};

// The same window number is passed for each kind, yet it shows up in the kind 0 text alone. Kind 7
// lies past the known texts and must give an empty string.
TEST(DaemonText, RegistrationTexts) {
    const QString exe = QString::fromStdString(ExecutableOf(getpid()));
    const struct {
        int kind;
        QString text;
    } cases[] = {
        {0, "handle=0x2a0f"},
        {1, "address=" + exe},
        {2, QString("processid=%1").arg(getpid())},
        {3, "is_alive=TRUE"},
        {4, "reboot=TRUE"},
        {5, "reboot=FALSE"},
        {6, "close=TRUE"},
        {7, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDaemonText(c.kind, 0x2a0f), c.text) << c.kind;
}

TEST(DaemonBlock, SizedFromItsOwnFields) {
    // A kind 2 block is a 38-byte header plus the length announced at 34: 38 + 12 = 50 is taken,
    // 38 + 13 = 51 is not. Kinds 5, 10 and 12 keep the length at 18, but their header is 26 bytes,
    // so 26 + 5 = 31 drops a 30-byte block. In 32 bits 0xFFFFFFF0 + 38 would wrap to 22 and seem
    // to fit, so that row must be dropped as well.
    const struct {
        uint32_t kind;
        int bytes;
        int lengthAt;  // -1: fixed size
        uint32_t announced;
        int copied;  // -1: dropped
        uint32_t message;
    } cases[] = {
        {2, 50, 34, 12, 50, kMsgDaemonCommand},
        {2, 100, 34, 12, 50, kMsgDaemonCommand},  // junk after the block is not copied
        {2, 50, 34, 13, -1, 0},                   // announces more than it holds
        {2, 50, 34, 0xFFFFFFF0u, -1, 0},          // no wrap-around
        {2, 37, -1, 0, -1, 0},                    // too short for its header
        {5, 30, 18, 4, 30, kMsgDaemonTimedTable},
        {10, 30, 18, 5, -1, 0},
        {12, 26, 18, 0, 26, kMsgDaemonCoef},
        {7, 274, -1, 0, 274, kMsgDaemonLogon},
        {7, 273, -1, 0, -1, 0},
        {9, 600, -1, 0, 520, kMsgDaemonPlayPath},
        {16, 18, -1, 0, 18, kMsgDaemonControllerGone},
        {16, 17, -1, 0, -1, 0},
        // Kinds the daemon never sends here, whatever they hold.
        {3, 38, -1, 0, -1, 0},
        {4, 64, -1, 0, -1, 0},
        {6, 22, -1, 0, -1, 0},
        {8, 90, -1, 0, -1, 0},
        {11, 22, -1, 0, -1, 0},
        {13, 64, -1, 0, -1, 0},
        {14, 64, 38, 4, -1, 0},
        {15, 26, -1, 0, -1, 0},
    };
    for (const auto& c : cases) {
        QByteArray b(c.bytes, 'x');
        if (c.lengthAt >= 0) PutU32(b, c.lengthAt, c.announced);
        SDaemonBlock out;
        const bool taken = CopyDaemonBlock(c.kind, reinterpret_cast<const uint8_t*>(b.constData()),
                                           uint32_t(b.size()), &out);
        EXPECT_EQ(taken, c.copied >= 0) << c.kind << " " << c.bytes;
        // The output is compared only for a block that was taken; for a dropped one just the
        // return value counts.
        if (!taken) continue;
        EXPECT_EQ(out.block.size(), c.copied) << c.kind;
        EXPECT_EQ(out.message, c.message) << c.kind;
        EXPECT_EQ(out.block, b.left(c.copied));
        // The size that arrived is kept apart from the size copied: the 100-byte kind 2 block has
        // received 100 and a block of 50.
        EXPECT_EQ(out.received, uint32_t(c.bytes)) << c.kind;
    }
}

TEST_F(DaemonLink, TextsReachTheDaemonAndItsBlocksArePostedToTheWindow) {
    std::vector<SIncoming> atDaemon;
    std::vector<QString> texts;
    CEndpoint daemon;
    // Texts are decoded inside the handler; later checks read just the kind, size, wParam and
    // hasBlock of the kept messages.
    ASSERT_EQ(daemon.Open(kDaemonEndpoint,
                          [&](const SIncoming& in) {
                              atDaemon.push_back(in);
                              texts.push_back(lt::copydata::TextFromBlock(in.data, in.size));
                              return int64_t(1);
                          }),
              S_OK);
    std::vector<SDaemonBlock> blocks;
    std::vector<QString> fromDaemon;
    int quits = 0;
    CDaemonLink link;
    ASSERT_EQ(link.Open({[&](const SDaemonBlock& b) { blocks.push_back(b); },
                         [&](const QString& t) { fromDaemon.push_back(t); },
                         [&] { ++quits; },
                         {}}),
              S_OK);
    ASSERT_NE(link.MainWindow(), 0u);

    EXPECT_TRUE(SendDaemonText(FormatDaemonText(kDaemonTextIsAlive, link.MainWindow()), link.MainWindow()));
    EXPECT_TRUE(SendDaemonBlock(4, nullptr, link.MainWindow()));
    // No Spin comes before this check, so both sends must have run the daemon's handler by the
    // time they return.
    ASSERT_EQ(atDaemon.size(), 2u);
    EXPECT_EQ(atDaemon[0].kind, 1u);
    // Thirteen characters and the closing zero make 14 UTF-16 units, which is 28 bytes.
    EXPECT_EQ(atDaemon[0].size, 28u);  // "is_alive=TRUE" and its zero
    EXPECT_EQ(atDaemon[0].wParam, link.MainWindow());
    EXPECT_EQ(texts[0], "is_alive=TRUE");
    EXPECT_EQ(atDaemon[1].kind, 4u);
    EXPECT_FALSE(atDaemon[1].hasBlock);

    // The daemon's kind 2: taken at once, handled later from the event loop.
    QByteArray command(38 + 4, '\0');
    // Makes the block consistent: 38 header bytes and 4 announced bytes are the 42 bytes sent. A
    // larger number here would have it dropped.
    PutU32(command, 34, 4);
    int64_t result = -1;
    const std::string window = WindowEndpointName(link.MainWindow());
    ASSERT_EQ(Send(window, 0, 2, command.constData(), uint32_t(command.size()), true, &result), S_OK);
    EXPECT_EQ(result, 1);
    // The sender already has its answer of 1, but the callback must not have run yet, since the
    // event loop hasn't turned since the send.
    EXPECT_TRUE(blocks.empty());
    // The text ends at the first zero, so "junk" must not reach the callback although all 20 bytes
    // are sent.
    const char16_t play[] = u"play\0junk";
    ASSERT_EQ(Send(window, 0, 1, play, sizeof(play), true, &result), S_OK);
    ASSERT_EQ(SendQuit(window), S_OK);
    Spin();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].message, kMsgDaemonCommand);
    EXPECT_EQ(blocks[0].block, command);
    EXPECT_EQ(fromDaemon, std::vector<QString>{"play"});
    EXPECT_EQ(quits, 1);
}

// A daemon as the real one answers: a heartbeat is 1 only from a program that
// gave its process id to this daemon.
struct SAnsweringDaemon {
    CEndpoint endpoint;
    QStringList texts;
    bool knows = false;
    HRESULT Open() {
        return endpoint.Open(kDaemonEndpoint, [this](const SIncoming& in) {
            const QString text = TextFromBlock(in.data, in.size);
            // Keeps the name before the equals sign, so the list can be compared without knowing
            // the process id or the path.
            texts << text.section(u'=', 0, 0);
            // Must come before the answer is worked out: is_alive gets 0 until a processid text
            // has been seen by this very object.
            if (text.startsWith(u"processid=")) knows = true;
            return int64_t(text.startsWith(u"is_alive=") ? knows : 1);
        });
    }
};

TEST_F(DaemonLink, RegistrationWaitsForTheDaemonAndFollowsItsRestart) {
    CDaemonLink link;
    ASSERT_EQ(link.Open({}), S_OK);
    CDaemonRegistration registration(link.MainWindow());
    registration.Start();
    Spin(600);
    EXPECT_FALSE(registration.Registered()) << "no daemon yet";

    // The order matters: processid has to precede is_alive, or SAnsweringDaemon would answer the
    // heartbeat with 0.
    const QStringList full{"handle", "address", "processid", "is_alive"};
    // Turns the loop in short steps until the condition holds or ms have passed, then tests it
    // once more for the result. A quick success therefore ends the wait early.
    auto until = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) Spin(10);
        return done();
    };
    {
        // Leaving this block destroys the endpoint, so the second daemon opens the same name anew
        // with knows still false.
        SAnsweringDaemon daemon;
        ASSERT_EQ(daemon.Open(), S_OK);
        EXPECT_TRUE(until([&] { return registration.Registered(); }, 1000)) << "the retries find it";
        EXPECT_EQ(daemon.texts, full);
    }
    // A daemon started again knows nothing: the new endpoint is registered
    // with at once, long before the next heartbeat.
    SAnsweringDaemon again;
    ASSERT_EQ(again.Open(), S_OK);
    EXPECT_TRUE(until([&] { return again.texts.size() >= 4; }, 1000)) << again.texts.join(',').toStdString();
    // Compares the first four texts alone, so a heartbeat that follows them does no harm.
    EXPECT_EQ(again.texts.mid(0, 4), full);
    EXPECT_TRUE(registration.Registered());
}

TEST_F(DaemonLink, NothingIsTakenFromAProcessThatIsNotTheDaemon) {
    int calls = 0;
    CDaemonLink link;
    ASSERT_EQ(
        link.Open(
            {[&](const SDaemonBlock&) { ++calls; }, [&](const QString&) { ++calls; }, [&] { ++calls; }, {}}),
        S_OK);
    const std::string window = WindowEndpointName(link.MainWindow());
    // Kind 16 needs 18 bytes, so this block is well formed and the 0 answers below come from the
    // check of the sender.
    QByteArray gone(18, '\0');
    int64_t result = -1;

    // No daemon at all.
    EXPECT_FALSE(SendDaemonText("is_alive=TRUE", link.MainWindow()));
    // The send itself succeeds; the refusal is in the result, which turns from -1 to 0.
    ASSERT_EQ(Send(window, 0, 16, gone.constData(), 18, true, &result), S_OK);
    EXPECT_EQ(result, 0);

    // The daemon's endpoint is held by another process: we are not it.
    std::string folder;
    ASSERT_EQ(RuntimeFolder(&folder), S_OK);
    QProcess holder;
    holder.start("python3", {"-c",
                             "import socket,sys,time\n"
                             "s=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\ns.listen(8)\n"
                             "print('up',flush=True)\ntime.sleep(30)\n",
                             QString::fromStdString(folder + kDaemonEndpoint)});
    // The script prints after listen, so its first output means that the name is already held.
    if (!holder.waitForReadyRead(10000)) GTEST_SKIP() << "python3 is needed to hold the daemon's endpoint";
    ASSERT_TRUE(IsLive(kDaemonEndpoint));
    ASSERT_EQ(Send(window, 0, 16, gone.constData(), 18, true, &result), S_OK);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(SendQuit(window), S_OK);
    Spin();
    // One counter serves all three callbacks. It is read after Spin because an accepted message or
    // quit would be delivered only then.
    EXPECT_EQ(calls, 0);
    holder.kill();
    holder.waitForFinished();
}

// Requests of kinds 17 to 22 come from any program of the user, here this
// test's own, which is not the daemon; each kind's bytes are required.
TEST_F(DaemonLink, RequestsFromAnyProgramOfTheUser) {
    std::vector<std::pair<uint32_t, QByteArray>> got;
    int others = 0;
    CDaemonLink::SCallbacks callbacks{
        [&](const SDaemonBlock&) { ++others; }, [&](const QString&) { ++others; }, [&] { ++others; }, {}};
    callbacks.request = [&](uint32_t kind, uint32_t, const QByteArray& r, int32_t pid) {
        EXPECT_EQ(pid, int32_t(getpid()));
        got.emplace_back(kind, r);
    };
    CDaemonLink link;
    ASSERT_EQ(link.Open(callbacks), S_OK);
    const std::string window = WindowEndpointName(link.MainWindow());
    const QByteArray bytes = QByteArray::fromHex("0000003f0700aabbccdd");
    // Kind 17 is taken with 4 bytes and refused with 3, kind 20 is taken with 8 and refused with
    // 7. Kind 16 has its full 18 bytes but is still refused, because requests may come from any
    // program and daemon blocks may not.
    struct SCase {
        uint32_t kind;
        uint32_t size;
        int64_t result;
    } cases[] = {
        {17, 4, 1}, {17, 3, 0}, {18, 4, 1}, {19, 10, 1}, {20, 8, 1}, {20, 7, 0},
        {22, 8, 1}, {21, 8, 0}, {23, 8, 0}, {16, 18, 0}, {24, 8, 0},
    };
    for (const SCase& c : cases) {
        int64_t result = -1;
        // For sizes above 10 the sample bytes are padded with zeros, so the pointer always covers
        // the size passed to Send.
        const QByteArray block =
            bytes.left(int(std::min<uint32_t>(c.size, 10))).leftJustified(int(c.size), 0);
        ASSERT_EQ(Send(window, 0, c.kind, block.constData(), c.size, true, &result), S_OK);
        EXPECT_EQ(result, c.result) << c.kind << " " << c.size;
    }
    Spin();
    // The five taken are 17, 18, 19, 20 and 22, in the order sent. So got[2] is the kind 19
    // request, cut from 10 bytes to 4.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], std::make_pair(17u, bytes.left(4)));
    EXPECT_EQ(got[2].second, bytes.left(4));  // only the bytes the kind needs
    EXPECT_EQ(got[3], std::make_pair(20u, bytes.left(8)));
    EXPECT_EQ(got[4].first, 22u);
    EXPECT_EQ(others, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the tests run, as Spin and the posted callbacks need its event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
