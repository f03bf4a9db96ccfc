/*
 * Checks how a client socket cuts a byte stream into frames and puts frames onto it, with a plain
 * loopback descriptor as the other end. A frame is a 4-byte little-endian length and its payload;
 * a typed frame starts that payload with a 2-byte type. The socket under test works from the
 * test's event loop, so the test pumps it while a second thread reads or writes the peer end.
 * Frames collected by such a thread are compared only after it has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "LoopbackPeer.h"
#include "walllink/BaseSocket.h"

using namespace lttest;

namespace {

// Records what the socket reports: an error code for each connect, 0 meaning success, a copy of
// each payload, and the number of closes, so that a close told twice shows up.
struct Owner : IClientSocketOwner {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> connects;
    int closes = 0;
    void OnConnected(int error) override { connects.push_back(error); }
    void OnMessage(const uint8_t* p, int32_t n) override { frames.emplace_back(p, p + n); }
    void OnClosed() override { ++closes; }
};

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> Length(int32_t n) {
    // Goes through unsigned, so a negative length can be written too: -1 becomes four bytes of
    // 0xFF.
    const uint32_t u = uint32_t(n);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// A controller socket connected to a plain peer end.
struct Connected {
    Listener listener;
    Owner owner;
    // Declared after the owner it points to, so it is destroyed first and never holds a pointer to
    // a dead owner.
    CClientSocket socket{&owner};
    int peer = -1;
    Connected() {
        App();
        EXPECT_EQ(socket.Connect("127.0.0.1", listener.Port()), S_OK);
        // Accepting before the event loop turns works because the system completes the handshake
        // for a listening socket by itself.
        peer = listener.Accept();
        EXPECT_TRUE(PumpUntil([&] { return !owner.connects.empty(); }));
        EXPECT_EQ(owner.connects, std::vector<int>{0});
    }
    // A test that closes the peer itself sets it to -1, or the descriptor would be closed twice.
    ~Connected() {
        if (peer >= 0) ::close(peer);
    }
};

struct ReceiveCase {
    const char* name;
    std::vector<std::vector<uint8_t>> pieces;  // written apart, each read before the next
    std::vector<std::vector<uint8_t>> frames;
    bool closes;
};

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A payload of exactly the largest length a frame may have.
const std::vector<uint8_t> kMax(CBaseSocket::kMaxFrameLength, 0x5A);

class FramingReceive : public testing::TestWithParam<ReceiveCase> {};

TEST_P(FramingReceive, DeliversWholeFramesInOrder) {
    Connected c;
    // Each piece is written after the one before has had time to be read.
    std::atomic<bool> written{false};
    // Writes from a thread of its own, because a large piece may block until the test thread pumps
    // the socket and takes bytes off.
    std::thread writer([&] {
        for (const auto& piece : GetParam().pieces) {
            WriteAll(c.peer, piece.data(), piece.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // Set after the last pause, so the loop below keeps pumping while pieces are still being
        // written.
        written = true;
    });
    PumpUntil([&] { return written.load(); }, 30000);
    writer.join();
    if (GetParam().closes)
        EXPECT_TRUE(PumpUntil([&] { return c.owner.closes > 0; }));
    else
        PumpUntil([&] { return c.owner.frames.size() >= GetParam().frames.size(); });
    // Pumps on a little, so that a surplus frame or a second close would still be caught by the
    // exact comparisons.
    Pump(30);
    EXPECT_EQ(c.owner.frames, GetParam().frames);
    EXPECT_EQ(c.owner.closes, GetParam().closes ? 1 : 0);
    EXPECT_EQ(c.socket.IsOpen(), !GetParam().closes);
}

// The first case splits the length 3 as 03, 00 00, 00. A length of 0 delivers one empty frame. A
// length of -1 or one above the maximum closes the socket as soon as it is read, and bytes that
// follow, such as "xyz", are not delivered.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingReceive,
    testing::Values(
        ReceiveCase{
            "LengthInPiecesOf1_2_1", {{0x03}, {0x00, 0x00}, {0x00}, Bytes("abc")}, {Bytes("abc")}, false},
        ReceiveCase{"EmptyPayload", {Length(0)}, {{}}, false},
        ReceiveCase{"TwoFramesInOneSegment",
                    {Join(Join(Length(2), Bytes("ab")), Join(Length(3), Bytes("cde")))},
                    {Bytes("ab"), Bytes("cde")},
                    false},
        ReceiveCase{"WholeFrameThenPartOfTheNext",
                    {Join(Join(Length(2), Bytes("ab")), Join(Length(3), Bytes("c"))), Bytes("de"),
                     Join(Length(1), Bytes("f"))},
                    {Bytes("ab"), Bytes("cde"), Bytes("f")},
                    false},
        ReceiveCase{"NegativeLengthCloses", {Length(-1), Bytes("xyz")}, {}, true},
        ReceiveCase{"MaximumPlusOneCloses", {Length(CBaseSocket::kMaxFrameLength + 1)}, {}, true},
        ReceiveCase{"MaximumIsAccepted", {Join(Length(CBaseSocket::kMaxFrameLength), kMax)}, {kMax}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that comes late makes the network take a large frame in many
// parts while a second one waits behind it; both arrive whole and in order.
TEST(FramingSend, BacklogLeavesWholeAndInOrder) {
    Connected c;
    const int small = 4096;
    // A small send buffer makes the system take the large frame in parts, which leaves a backlog
    // to test.
    setsockopt(c.socket.Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::vector<uint8_t> big(3 * 1024 * 1024);
    // The added i / 251 keeps the pattern from repeating every 256 bytes, so a part lost or sent
    // twice would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
    const std::vector<uint8_t> next = Bytes("next");
    ASSERT_EQ(c.socket.SendFrame(big.data(), int32_t(big.size())), S_OK);
    ASSERT_EQ(c.socket.SendTyped(1005, next.data(), int32_t(next.size())), S_OK);
    // Both sends returned S_OK with bytes still waiting: success means accepted, not sent.
    EXPECT_GT(c.socket.UnsentCount(), 0);

    std::vector<std::vector<uint8_t>> got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> p;
        while (got.size() < 2 && ReadFrame(c.peer, p)) {
            got.push_back(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(PumpUntil([&] { return c.socket.UnsentCount() == 0; }, 30000));
    reader.join();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], big);
    // The type 1005 leads the payload as 0xED 0x03.
    EXPECT_EQ(got[1], (std::vector<uint8_t>{0xED, 0x03, 'n', 'e', 'x', 't'}));
}

// Small frames held for coalescing, a large one sent from the caller's
// buffer between them, and frames sent just before a close: all arrive whole
// and in order.
TEST(FramingSend, HeldAndDirectFramesKeepTheirOrder) {
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        bool closeAtOnce;  // close without letting the event loop turn
    };
    // The sizes mix small frames with large ones and an empty one. With its length, the payload of
    // 64 * 1024 - 4 makes exactly 65536 bytes.
    const Case cases[] = {
        {"ManySmall", std::vector<size_t>(1000, 60), false},
        {"SmallLargeSmall", {10, 20, 200 * 1024, 30, 64 * 1024 - 4, 0, 40}, false},
        {"SmallThenClose", {5, 6, 7, 8}, true},
        {"LargeBehindSmallThenClose", {100, 100 * 1024, 3}, true},
    };
    for (const Case& k : cases) {
        Connected c;
        std::vector<std::vector<uint8_t>> sent, got;
        for (size_t i = 0; i < k.sizes.size(); ++i) {
            std::vector<uint8_t> p(k.sizes[i]);
            // The fill depends on the frame's number as well as the position, so neighbouring
            // frames of the same size differ and a swap is noticed.
            for (size_t j = 0; j < p.size(); ++j) p[j] = uint8_t(i * 31 + j);
            ASSERT_EQ(c.socket.SendFrame(p.data(), int32_t(p.size())), S_OK) << k.name;
            sent.push_back(std::move(p));
        }
        std::thread reader([&] {
            std::vector<uint8_t> p;
            while (got.size() < sent.size() && ReadFrame(c.peer, p, 5000)) got.push_back(p);
        });
        // Closing here must not drop frames that were already accepted; the reader still expects
        // all of them.
        if (k.closeAtOnce)
            c.socket.Close();
        else
            EXPECT_TRUE(PumpUntil([&] { return c.socket.UnsentCount() == 0; })) << k.name;
        reader.join();
        EXPECT_EQ(got, sent) << k.name;
    }
}

// Frames whose bodies lie in a shared block, between small frames and
// behind a reader that comes late: whole and in order, and the block is let
// go once its frames are sent, or when the socket closes with them unsent.
TEST(FramingSend, SharedBodiesKeepTheirOrderAndAreLetGo) {
    const int small = 4096;
    std::vector<uint8_t> bytes(256 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + i / 509);
    for (bool closeUnsent : {false, true}) {
        Connected c;
        setsockopt(c.socket.Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        std::shared_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
        std::memcpy(block.get(), bytes.data(), bytes.size());
        std::vector<std::vector<uint8_t>> sent;
        const uint8_t prefix[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // 256 KiB in steps of 8192 gives 32 frames, and a small one follows each fifth, at k = 0,
        // 5, up to 30: 39 in all.
        for (size_t at = 0, k = 0; at < bytes.size(); at += 8192, ++k) {
            ASSERT_EQ(c.socket.SendTypedParts(3, prefix, sizeof prefix, block, block.get() + at, 8192), S_OK);
            // What the reader should see: type 3 in two bytes, the 12 bytes of prefix and 8192
            // from the block, 8206 together.
            std::vector<uint8_t> p{3, 0};
            p.insert(p.end(), prefix, prefix + sizeof prefix);
            p.insert(p.end(), bytes.begin() + long(at), bytes.begin() + long(at) + 8192);
            sent.push_back(std::move(p));
            if (k % 5 == 0) {
                const std::vector<uint8_t> tiny = Bytes("k" + std::to_string(k));
                ASSERT_EQ(c.socket.SendTyped(1005, tiny.data(), int32_t(tiny.size())), S_OK);
                sent.push_back(Join({0xED, 0x03}, tiny));
            }
        }
        Pump(20);
        EXPECT_GT(c.socket.UnsentCount(), 0);
        // More than one owner means the socket still holds the block for frames it has not sent.
        EXPECT_GT(block.use_count(), 1);
        if (closeUnsent) {
            c.socket.Close();
            // Back to the test's own reference straight after Close, without a turn of the event
            // loop.
            EXPECT_EQ(block.use_count(), 1);
            continue;
        }
        std::vector<std::vector<uint8_t>> got;
        std::thread reader([&] {
            std::vector<uint8_t> p;
            while (got.size() < sent.size() && ReadFrame(c.peer, p, 5000)) got.push_back(p);
        });
        EXPECT_TRUE(PumpUntil([&] { return c.socket.UnsentCount() == 0; }, 30000));
        reader.join();
        EXPECT_EQ(got, sent);
        EXPECT_EQ(block.use_count(), 1);
    }
}

TEST(FramingSend, RefusesWhatThePeerWouldRefuse) {
    Connected c;
    std::vector<uint8_t> tooBig(size_t(CBaseSocket::kMaxFrameLength) + 1);
    EXPECT_EQ(c.socket.SendFrame(tooBig.data(), int32_t(tooBig.size())), E_FAIL);
    // The two bytes of the type count as well: maximum - 1 + 2 is one too many.
    EXPECT_EQ(c.socket.SendTyped(1, tooBig.data(), CBaseSocket::kMaxFrameLength - 1), E_FAIL);
    EXPECT_EQ(c.socket.SendFrame(tooBig.data(), -1), E_FAIL);
    // A refused frame costs nothing else: the socket stays open and no part of the frame is
    // queued.
    EXPECT_TRUE(c.socket.IsOpen());
    EXPECT_EQ(c.socket.UnsentCount(), 0);
}

TEST(FramingClose, OwnerHearsOneClose) {
    Connected c;
    c.socket.Close();
    // The second close finds the socket closed and must not tell the owner again.
    c.socket.Close();
    EXPECT_EQ(c.owner.closes, 1);

    Connected d;
    ::close(d.peer);
    d.peer = -1;
    EXPECT_TRUE(PumpUntil([&] { return d.owner.closes > 0; }));
    // The peer's leaving was already told as the one close, so closing this end adds none.
    d.socket.Close();
    Pump(30);
    EXPECT_EQ(d.owner.closes, 1);
}

TEST(FramingClose, SendAfterPeerLeftFailsWithoutSignal) {
    Connected c;
    ::close(c.peer);
    c.peer = -1;
    const std::vector<uint8_t> data(64 * 1024, 1);
    HRESULT hr = S_OK;
    // The first sends may still be taken by the local stack; a later one
    // meets the reset, which closes the socket instead of raising SIGPIPE.
    for (int i = 0; i < 200 && hr == S_OK && c.socket.IsOpen(); ++i) {
        // A failed send ends the loop, as does a socket found closed after the pump.
        hr = c.socket.SendFrame(data.data(), int32_t(data.size()));
        Pump(5);
    }
    EXPECT_FALSE(c.socket.IsOpen());
    EXPECT_EQ(c.owner.closes, 1);
}

TEST(FramingConnect, RefusedConnectionIsReportedOnlyAsConnect) {
    App();
    uint16_t port;
    {
        // Bound only to learn a port; leaving the block closes the listener, so nothing accepts
        // there any more.
        Listener gone;
        port = gone.Port();
    }
    Owner owner;
    CClientSocket socket(&owner);
    // The result is not checked, as the refusal is expected through OnConnected.
    socket.Connect("127.0.0.1", port);
    EXPECT_TRUE(PumpUntil([&] { return !owner.connects.empty(); }));
    EXPECT_EQ(owner.connects, std::vector<int>{ECONNREFUSED});
    // A connection that never opened is not reported as closed.
    EXPECT_EQ(owner.closes, 0);
    EXPECT_FALSE(socket.IsOpen());
}

}  // namespace
