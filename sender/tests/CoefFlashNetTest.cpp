// Card and module flash, information blocks, coefficient transfer and the
// logic program on a real veth pair against the fake chain's flash. The
// flash pauses are lowered to 1 % except where a test checks them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "SenderState.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4sender/Zk4Sender.h"

using lt::test::CFakeCardFlash;
using lt::test::CFakeReceivingCard;

namespace {

using Bytes = std::vector<uint8_t>;
using Frame = CFakeReceivingCard::SFrame;

// Guards g_events, which the engine's callback fills while the tests read it.
std::mutex g_lock;
std::vector<std::pair<int, intptr_t>> g_events;

void OnEvent(int code, intptr_t value, intptr_t) {
    // Answer frames would swamp the log, and the tests here look at the result and progress events
    // alone.
    if (code == 2) return;
    std::lock_guard<std::mutex> g(g_lock);
    g_events.push_back({code, value});
}

void ClearEvents() {
    std::lock_guard<std::mutex> g(g_lock);
    g_events.clear();
}

std::vector<intptr_t> Events(int code) {
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<intptr_t> out;
    for (const auto& e : g_events)
        if (e.first == code) out.push_back(e.second);
    return out;
}

// Without the i >> 8 term all 256-byte pages would be equal, since 7 * 256 is a multiple of 256.
// With it page k starts at seed + k, so a swapped or repeated page is noticed. The sequence starts
// over after 256 pages, that is 64 KB.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
    return b;
}

// Frame bytes of a command packet: its byte k at frame byte 12 + k.
uint8_t At(const Frame& f, size_t k) {
    // A byte beyond the end of a short frame reads as 0, so a check for 0 does not prove that the
    // byte was there.
    return f.bytes.size() > 12 + k ? f.bytes[12 + k] : 0;
}
// Filler frames come from 66:55:44:33:22:22 and carry anything.
bool IsFiller(const Frame& f) {
    return f.bytes.size() > 6 && f.bytes[6] == 0x66;
}
// The high byte is the 64 KB sector and the low byte the 256-byte page within it, so 0x0900 is the
// first page of sector 9.
uint16_t PageOf(const Frame& f) {
    return uint16_t(At(f, 7) << 8 | At(f, 8));
}

// Starts each test with an empty coefficient collection, an empty event log and a running engine.
// The coefficients, callback, screens and pause percentage are process-wide, so TearDown puts them
// back, after stopping the engine that uses them.
class CoefFlash : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // The base SetUp may have skipped or failed, which ends that function but not this one.
        if (IsSkipped() || HasFatalFailure()) return;
        Zk4ClearChromaCCoefData();
        Zk4SetCallBackFun(&OnEvent);
        SenderState().flashPausePercent = 1;
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_events.clear();
        }
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4ClearChromaCCoefData();
        Zk4SetCallBackFun(nullptr);
        SenderState().flashPausePercent = 100;
        CardLinkTest::TearDown();
    }

    // The engine's command packets of a code (frame byte 12), once the last
    // may have arrived.
    std::vector<Frame> Packets(uint8_t code, size_t atLeast = 0) {
        // Looks up to 200 times, 10 ms apart, until atLeast packets are there, and then returns
        // what it has even if that is fewer, so callers check the size themselves. With the
        // default of 0 it looks once and does not wait.
        std::vector<Frame> out;
        for (int i = 0; i < 200; ++i) {
            out.clear();
            for (Frame& f : m_card.FramesOfType(code))
                if (!IsFiller(f)) out.push_back(std::move(f));
            if (out.size() >= atLeast) break;
            lt::SleepMs(10);
        }
        return out;
    }
    // An erase carries 0x23 in packet byte 5. The default codes are those of the card's own flash;
    // pass 0x0E for module flash. It takes what has been captured so far without waiting, in order
    // of capture across all the codes.
    std::vector<Frame> Erases(std::initializer_list<uint8_t> codes = {0x06, 0x26}) {
        std::vector<Frame> out;
        for (const Frame& f : m_card.HostFrames())
            if (!IsFiller(f) && std::find(codes.begin(), codes.end(), f.Type()) != codes.end() &&
                At(f, 5) == 0x23)
                out.push_back(f);
        return out;
    }
    // A page write carries 0x85 in packet byte 5. Like Erases it does not wait for late frames.
    std::vector<Frame> PageWrites(uint8_t code) {
        std::vector<Frame> out;
        for (const Frame& f : Packets(code))
            if (At(f, 5) == 0x85) out.push_back(f);
        return out;
    }
    static int Flags() {
        int flags = -1;
        Zk4GetBlockFlags(&flags);
        return flags;
    }

    // Built on the base class's m_card, which exists before this member and outlives it.
    CFakeCardFlash m_flash{m_card};
};

// Records what it is told and refuses nothing. The ends counter lets a test prove that End was not
// called.
class CWatcher final : public IProgressWatcher {
public:
    HRESULT Begin() override { return S_OK; }
    HRESULT Progress(float f, int32_t) override {
        fractions.push_back(f);
        return S_OK;
    }
    HRESULT End(HRESULT) override {
        ++ends;
        return S_OK;
    }
    std::vector<float> fractions;
    int ends = 0;
};

}  // namespace

TEST_F(CoefFlash, SingleFlashCommandsReachCardsAndModules) {
    // Sectors 9 and 7 lie on either side of the change of packet code: from sector 8 on the card's
    // flash is addressed with 0x26, below it with 0x06.
    ASSERT_EQ(Zk4ClearFlashSector(255, 0, 9), S_OK);
    ASSERT_EQ(Zk4ClearFlashSector(255, 0, 7), S_OK);
    auto erases = Packets(0x26, 1);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(At(erases[0], 5), 0x23);
    EXPECT_EQ(PageOf(erases[0]), 0x0900);
    ASSERT_EQ(Packets(0x06, 1).size(), 1u);
    EXPECT_EQ(PageOf(Packets(0x06)[0]), 0x0700);

    // Later waits count packets from zero, so the frames of the earlier erases have to go first.
    m_card.ClearFrames();
    EXPECT_EQ(Zk4Write256BytesToFlash(255, 0, 0x12, 0x34, nullptr), lt::E_PARAM);
    EXPECT_EQ(Zk4MWrite256BytesToFlash(255, 0, 1, 2, 0, 0, nullptr), lt::E_PARAM);
    // Bits only clear: two writes of one page give their AND; a 4 KB erase
    // clears its 16 pages and no others.
    const Bytes a = Pattern(256, 1), b = Pattern(256, 99);
    ASSERT_EQ(Zk4Write256BytesToFlash(255, 0, 0x12, 0x34, a.data()), S_OK);
    ASSERT_EQ(Zk4Write256BytesToFlash(255, 0, 0x12, 0x34, b.data()), S_OK);
    ASSERT_EQ(Zk4Write256BytesToFlash(255, 0, 0x12, 0x40, a.data()), S_OK);
    ASSERT_EQ(Packets(0x26, 3).size(), 3u);
    Bytes both(256);
    for (int i = 0; i < 256; ++i) both[size_t(i)] = a[size_t(i)] & b[size_t(i)];
    // The first byte shows it: 0x01 and 0x63 written to the same place leave 0x01.
    EXPECT_EQ(m_flash.Read(0, 0x1234, 256), both);
    // Page 0x35 lies in the 4 KB group 0x30 to 0x3F, so page 0x34 is erased with it, while 0x40
    // opens the next group and keeps its data.
    ASSERT_EQ(Zk4ClearFlashSector4KB(255, 0, 0x12, 0x35), S_OK);
    // Called for its wait alone: the erase has to reach the fake card before the flash is read.
    Packets(0x26, 4);
    EXPECT_EQ(m_flash.Read(0, 0x1234, 256), Bytes(256, 0xFF));
    EXPECT_EQ(m_flash.Read(0, 0x1240, 256), a);

    // Module flash: written, read back over two requests, erased by sector.
    Bytes page2 = Pattern(256, 5);
    ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, 3, 4, 0x02, 0x00, a.data()), S_OK);
    ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, 3, 4, 0x02, 0x04, page2.data()), S_OK);
    // Page 0x04 starts 4 * 256 = 1024 bytes after page 0x00, so a read of 1100 bytes ends 76 bytes
    // into the second pattern.
    Bytes read(1100, 0);
    ASSERT_EQ(Zk4MReadFlashToBuffer(255, 0, 3, 4, 0x02, 0x00, int(read.size()), read.data(), 0), S_OK);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 256), a);
    EXPECT_EQ(Bytes(read.begin() + 1024, read.begin() + 1100), Bytes(page2.begin(), page2.begin() + 76));
    EXPECT_EQ(m_flash.ReadModule(0, 3, 4, 0x0200, 256), a);
    EXPECT_EQ(m_flash.Read(0, 0x0200, 256), Bytes(256, 0xFF));  // the card's own flash untouched
    ASSERT_EQ(Zk4MClearFlashSector(255, 0, 3, 4, 2), S_OK);
    const auto moduleErase = Packets(0x0E, 6).back();
    EXPECT_EQ(At(moduleErase, 5), 0x23);
    // A module packet names the module in bytes 7 and 8, which moves the sector and page to bytes
    // 9 and 10. PageOf, which reads bytes 7 and 8, therefore does not fit these packets.
    EXPECT_EQ(At(moduleErase, 7), 3);
    EXPECT_EQ(At(moduleErase, 8), 4);
    EXPECT_EQ(At(moduleErase, 9), 2);
    EXPECT_EQ(At(moduleErase, 10), 0);
    // The packet has been captured; the pause leaves the fake time to carry out the erase before
    // it is counted.
    lt::SleepMs(50);
    EXPECT_EQ(m_flash.ModuleErases(0, 3, 4), 1);
    m_flash.SetModuleEmpty(0, 3, 4, true);
    EXPECT_EQ(Zk4MReadFlashToBuffer(255, 0, 3, 4, 0x02, 0x00, 16, read.data(), 0), E_FAIL);

    // The module-state answer from its byte 15; none: E_FAIL with the flags cleared.
    m_flash.SetModuleState({9, 8, 7, 6});
    uint8_t state[4] = {};
    ASSERT_EQ(Zk4MDetectMoudleState(255, 0, state, 4), S_OK);
    EXPECT_EQ(Bytes(state, state + 4), (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(Zk4MDetectMoudleState(255, 0, state, 64), E_FAIL);  // more than the answer holds
    // Card 7 gives no answer in this chain, which reads as E_FAIL and leaves the block flags at 0.
    EXPECT_EQ(Zk4MDetectMoudleState(255, 7, state, 4), E_FAIL);
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(Zk4MDetectMoudleState(255, 0, nullptr, 4), lt::E_PARAM);

    // With the engine stopped the erase and state calls report E_NICNOTINIT, but the module read
    // gives the same E_FAIL as for an absent module.
    Zk4SenderStop();
    EXPECT_EQ(Zk4ClearFlashSector(255, 0, 9), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4MClearFlashSector(255, 0, 1, 1, 1), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4MDetectMoudleState(255, 0, state, 4), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4MReadFlashToBuffer(255, 0, 3, 4, 0, 0, 16, read.data(), 0), E_FAIL);
}

namespace {
// Builds a first information part: the four mark bytes, then the part's own length at byte 8 in
// little-endian order, over a pattern. Another last value spoils the mark. n must be at least 12.
Bytes Part1(size_t n, uint8_t last = 0x77) {
    Bytes p = Pattern(n, 3);
    p[0] = 0x11, p[1] = 0x33, p[2] = 0x55, p[3] = last;
    lt::WriteLE32(&p[8], uint32_t(n));
    return p;
}
// The second part has no mark; it holds its length at byte 4 and a value at byte 8. The reader
// accepts the part with value 5, and with 20 it still succeeds but reports a length of 0.
Bytes Part2(size_t n, uint32_t value) {
    Bytes p = Pattern(n, 40);
    lt::WriteLE32(&p[4], uint32_t(n));
    lt::WriteLE32(&p[8], value);
    return p;
}
}  // namespace

// Information block 0 sits in sector 23 (0x17), with part 1 from page 0x00 and part 2 from page
// 0x80. Each part thus has half a sector, 0x80 * 256 = 0x8000 bytes.
TEST_F(CoefFlash, InformationBlocksAreWrittenAndReadBack) {
    const Bytes p1 = Part1(300), p2 = Part2(16, 5);
    // The erase wait queues a black picture every round: at 1 % of the pause a
    // loaded machine's send thread falls behind and the full queue refuses some.
    SenderState().flashPausePercent = 10;
    CWatcher watcher;
    ASSERT_EQ(Zk4WriteModuleInfo(255, 0, 0, p1.data(), 300, p2.data(), 16, &watcher), S_OK);
    const auto erases = Erases();
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].Type(), 0x26);
    EXPECT_EQ(PageOf(erases[0]), 0x1700);
    const auto writes = PageWrites(0x26);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(PageOf(writes[0]), 0x1700);
    EXPECT_EQ(PageOf(writes[1]), 0x1701);
    EXPECT_EQ(PageOf(writes[2]), 0x1780);
    // The last page holds the 44 bytes left of the 300 and is filled up with zeros, not with the
    // 0xFF of erased flash.
    Bytes second(p1.begin() + 256, p1.end());
    second.resize(256, 0);
    EXPECT_EQ(m_flash.Read(0, 0x1701, 256), second);
    // The black pictures (two rows) of the erase wait; the capture may lag.
    EXPECT_EQ(Packets(0x55, 2u * 50u).size(), 2u * 50u);
    ASSERT_FALSE(watcher.fractions.empty());
    EXPECT_TRUE(std::is_sorted(watcher.fractions.begin(), watcher.fractions.end()));
    EXPECT_FLOAT_EQ(watcher.fractions.back(), 1.0f);
    // Progress has reached 1.0, yet End was not called on the watcher.
    EXPECT_EQ(watcher.ends, 0);
    EXPECT_EQ(Flags(), 0);

    // Filled with 0xEE and -1, so that values left over from an earlier step cannot pass for a
    // result.
    Bytes b1(ZK4_INFO_PART_BYTES, 0xEE), b2(ZK4_INFO_PART_BYTES, 0xEE);
    int l1 = -1, l2 = -1;
    ASSERT_EQ(Zk4ReadModuleInfo(255, 0, 0, b1.data(), &l1, b2.data(), &l2, 0), S_OK);
    EXPECT_EQ(l1, 300);
    EXPECT_EQ(l2, 16);
    EXPECT_EQ(Bytes(b1.begin(), b1.begin() + 300), p1);
    EXPECT_EQ(Bytes(b2.begin(), b2.begin() + 16), p2);

    // Stored blocks of other forms, laid into the flash by hand.
    struct Case {
        const char* what;
        Bytes part1, part2;
        HRESULT result;
        int length1, length2;
    } cases[] = {
        {"mark 78", Part1(64, 0x78), Part2(16, 5), lt::E_BADSIGNATURE, 0, 0},
        {"part 2 value 20", Part1(64), Part2(16, 20), S_OK, 64, 0},
        {"part 1 past its half", Part1(64), Part2(16, 5), lt::E_BADSIGNATURE, 0, 0},
        {"part 2 past its half", Part1(64), Part2(16, 5), lt::E_BADSIGNATURE, 0, 0},
    };
    // One byte more than the 0x8000 that half a sector holds, written over the length that the
    // builders stored.
    lt::WriteLE32(&cases[2].part1[8], 0x8001);
    lt::WriteLE32(&cases[3].part2[4], 0x8001);
    for (Case& c : cases) {
        // Writing can only clear bits, so without this erase each case would be mixed with the
        // block of the one before.
        ASSERT_EQ(Zk4ClearFlashSector(255, 0, 23), S_OK);
        // The write call takes no length and sends a whole 256-byte page, so the short parts are
        // extended to that size first.
        c.part1.resize(256, 0);
        c.part2.resize(256, 0);
        ASSERT_EQ(Zk4Write256BytesToFlash(255, 0, 0x17, 0x00, c.part1.data()), S_OK);
        ASSERT_EQ(Zk4Write256BytesToFlash(255, 0, 0x17, 0x80, c.part2.data()), S_OK);
        lt::SleepMs(50);
        // Set to -1 so that the zeros expected after a refusal must have been written by the call.
        l1 = l2 = -1;
        EXPECT_EQ(Zk4ReadModuleInfo(255, 0, 0, b1.data(), &l1, b2.data(), &l2, 0), c.result) << c.what;
        EXPECT_EQ(l1, c.length1) << c.what;
        EXPECT_EQ(l2, c.length2) << c.what;
    }

    // Refused before anything is erased.
    m_card.ClearFrames();
    const Bytes big(ZK4_INFO_PART_BYTES + 1, 0);
    EXPECT_EQ(Zk4WriteModuleInfo(255, 0, 0, big.data(), int(big.size()), p2.data(), 16, nullptr),
              lt::E_PARAM);
    EXPECT_EQ(Zk4WriteModuleInfo(255, 0, 0, p1.data(), 300, nullptr, 16, nullptr), lt::E_PARAM);
    // Block 0 is at sector 23 and block 1 at sector 39, sixteen further on. At that step block 15
    // would be at sector 263, beyond what one byte can name.
    EXPECT_EQ(Zk4WriteModuleInfo(255, 0, 15, p1.data(), 300, p2.data(), 16, nullptr), lt::E_PARAM);
    EXPECT_EQ(Zk4ReadModuleInfo(255, 0, -1, b1.data(), &l1, b2.data(), &l2, 0), lt::E_PARAM);
    lt::SleepMs(50);
    EXPECT_TRUE(Erases().empty());

    // An empty second part is allowed, and block 1 begins at page 0x2700.
    ASSERT_EQ(Zk4WriteModuleInfo(255, 0, 1, p1.data(), 20, p2.data(), 0, nullptr), S_OK);
    ASSERT_EQ(Erases().size(), 1u);
    EXPECT_EQ(PageOf(Erases()[0]), 0x2700);
    EXPECT_EQ(PageOf(PageWrites(0x26).at(0)), 0x2700);

    // A module's block: selector 2 is its index.
    ASSERT_EQ(Zk4MClearFlashSector(255, 0, 6, 0, 23), S_OK);
    Bytes m1 = p1, m2 = p2;
    // The module writes also take full pages: 300 bytes are extended to 512 for two pages, and
    // part 2 to one.
    m1.resize(512, 0);
    m2.resize(256, 0);
    ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, 6, 0, 0x17, 0x00, m1.data()), S_OK);
    ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, 6, 0, 0x17, 0x01, m1.data() + 256), S_OK);
    ASSERT_EQ(Zk4MWrite256BytesToFlash(255, 0, 6, 0, 0x17, 0x80, m2.data()), S_OK);
    lt::SleepMs(50);
    ASSERT_EQ(Zk4MReadModuleInfo(255, 0, 6, 0, b1.data(), &l1, b2.data(), &l2, 0), S_OK);
    EXPECT_EQ(l1, 300);
    EXPECT_EQ(l2, 16);
    EXPECT_EQ(Bytes(b1.begin(), b1.begin() + 300), p1);
}

TEST_F(CoefFlash, ColourCoefficientsGoToBlocksThreeOnAndAreLoaded) {
    m_flash.SetKinds({4, 4});
    EXPECT_EQ(Zk4WriteCCCoefToRcvCard(255), lt::E_NOCOEFFICIENTS);
    const Bytes big = Pattern(0x20000, 11), small = Pattern(0x100, 77);
    EXPECT_EQ(Zk4AddCCCoef(2048, big.data(), 16), lt::E_PARAM);
    EXPECT_EQ(Zk4AddCCCoef(0, nullptr, 16), lt::E_PARAM);
    EXPECT_EQ(Zk4AddCCCoef(0, big.data(), 0), lt::E_PARAM);
    ASSERT_EQ(Zk4AddCCCoef(0, big.data(), int(big.size())), S_OK);
    ASSERT_EQ(Zk4AddCCCoef(1, small.data(), int(small.size())), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(255), S_OK);

    const auto erases = Erases();
    ASSERT_EQ(erases.size(), 4u);
    // Each row is a card number and a page. Both cards erase block 3 before either goes on to
    // block 4, and card 1 takes part in the second round although its own 256 bytes fit into the
    // first.
    const uint16_t expected[4][2] = {{0, 0x0300}, {1, 0x0300}, {0, 0x0400}, {1, 0x0400}};
    for (int i = 0; i < 4; ++i) {
        // Frame byte 15 is packet byte 3, where the card number stands in big-endian order.
        EXPECT_EQ(lt::ReadBE16(&erases[size_t(i)].bytes[15]), expected[i][0]);
        EXPECT_EQ(PageOf(erases[size_t(i)]), expected[i][1]);
        EXPECT_EQ(erases[size_t(i)].bytes.size(), 12u + 128u);
    }
    // 0x20000 bytes are 512 pages, and card 1 is sent as many as card 0.
    EXPECT_EQ(PageWrites(0x06).size(), 2u * 512u);
    EXPECT_EQ(m_flash.Read(0, 0x0300, big.size()), big);
    EXPECT_EQ(m_flash.Read(1, 0x0300, 256), small);
    // Behind its 256 bytes card 1 reads 0xFF up to the end of the two blocks: 0x20000 - 0x100 =
    // 0x1FF00 bytes.
    EXPECT_EQ(m_flash.Read(1, 0x0301, 0x1FF00), Bytes(0x1FF00, 0xFF));

    std::vector<intptr_t> progress;
    // The erase waits take the first 60 percent in 40 steps, 20 for each of the two blocks, and
    // the pages the other 40. Integer division gives 0, 1, 3, 4 and so on up to 58, then 60, and
    // the last page gives 60 + 511 * 40 / 512 = 99. The closing 0x10064 is 0x10000 plus 100.
    for (int k = 0; k < 40; ++k) progress.push_back(k * 60 / 40);
    progress.push_back(60);
    for (int p = 0; p < 512; ++p) progress.push_back(60 + p * 40 / 512);
    progress.insert(progress.end(), {100, 100, 0x10064});
    EXPECT_EQ(Events(9), progress);
    EXPECT_EQ(Flags(), 0);

    // Card 300 is named in bytes 3-4; the collection stays for another write.
    m_card.ClearFrames();
    ASSERT_EQ(Zk4ClearCCCoefData(), S_OK);
    EXPECT_EQ(Zk4WriteCCCoefToRcvCard(255), lt::E_NOCOEFFICIENTS);
    // Card 300 does not fit into one byte and travels as 01 2C. Its 1000 bytes need one block, so
    // two writes of the same collection make two erases.
    ASSERT_EQ(Zk4AddCCCoef(300, big.data(), 1000), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(255), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(255), S_OK);
    ASSERT_EQ(Erases().size(), 2u);
    EXPECT_EQ(lt::ReadBE16(&Erases()[0].bytes[15]), 300);
    EXPECT_EQ(lt::ReadBE16(&PageWrites(0x06).at(0).bytes[15]), 300);

    // 0x40000 bytes fill blocks 3 to 6.
    m_card.ClearFrames();
    const Bytes full = Pattern(0x40000, 1);
    ASSERT_EQ(Zk4AddCCCoef(300, full.data(), int(full.size())), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(255), S_OK);
    std::vector<int> blocks;
    for (const Frame& f : Erases()) blocks.push_back(At(f, 7));
    EXPECT_EQ(blocks, (std::vector<int>{3, 4, 5, 6}));

    m_card.ClearFrames();
    ASSERT_EQ(Zk4LoadRcvCCCoef(255), S_OK);
    ASSERT_EQ(Zk4LoadRcvChromaCCoef(255), S_OK);
    ASSERT_EQ(Zk4LoadRcvCurrent(255), S_OK);
    const auto loads = Packets(0x06, 3);
    ASSERT_EQ(loads.size(), 3u);
    Bytes load(128, 0);
    // The load packets have 0xFFFF where a card number would stand, and differ from one another in
    // the command at byte 5 alone.
    load[0] = 0x06, load[3] = 0xFF, load[4] = 0xFF;
    for (int i = 0; i < 3; ++i) {
        load[5] = (const uint8_t[]){0x66, 0x69, 0x80}[i];
        EXPECT_EQ(Bytes(loads[size_t(i)].bytes.begin() + 12, loads[size_t(i)].bytes.end()), load);
    }
    Zk4SenderStop();
    EXPECT_EQ(Zk4LoadRcvCCCoef(255), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4WriteCCCoefToRcvCard(255), lt::E_NICNOTINIT);
    EXPECT_EQ(Events(9).back(), 0x20000);
}

TEST_F(CoefFlash, ChromaCoefficientsInTheirForms) {
    // 38,229 pixels: 458,748 chroma bytes in seven blocks, the colour part
    // held to 0x40000 bytes in four.
    constexpr int kPixels = 38229;
    // Nine floats, 36 bytes, for each pixel. Elements 8, 4 and 0 go into the colour part; the
    // other six make up the chroma part.
    std::vector<float> px(size_t(kPixels) * 9, 0.0f);
    for (int i = 0; i < kPixels; ++i) {
        float* c = &px[size_t(i) * 9];
        c[8] = 1.0f, c[4] = 0.5f, c[0] = 0.25f;
        c[1] = 0.5f, c[2] = 0.1f, c[3] = 1.00001f, c[5] = 0.0f, c[6] = 0.75f, c[7] = 1.0f / 65535;
    }
    const int length = int(px.size() * sizeof(float));
    // At 12 chroma bytes each, 43,691 pixels come to 524,292 bytes, four more than 0x80000. The
    // length also exceeds px, so the refusal has to come before the pixels are read.
    EXPECT_EQ(Zk4AddChromaCCoef16(0, px.data(), 43691 * 36), E_FAIL);
    ASSERT_EQ(Zk4AddChromaCCoef16(0, px.data(), length), S_OK);
    EXPECT_EQ(Zk4WriteChromaCCoefToRcvCardMoudle(255), E_FAIL);  // no module records
    EXPECT_EQ(Events(9).back(), 0x20000);
    ClearEvents();
    ASSERT_EQ(Zk4WriteChromaCCoefToRcvCard(255), S_OK);

    std::vector<int> blocks;
    for (const Frame& f : Erases()) {
        blocks.push_back(At(f, 7));
        // The packet code follows the sector: 0x06 below 8 and 0x26 from there on, within one
        // transfer.
        EXPECT_EQ(f.Type(), At(f, 7) < 8 ? 0x06 : 0x26);
    }
    // The colour part occupies blocks 3, 4, 24 and 25, the chroma part 5, 6 and 26 to 30. Blocks 3
    // and 4 are erased first, then 24 and 25, and the chroma blocks follow.
    EXPECT_EQ(blocks, (std::vector<int>{3, 4, 24, 25, 5, 6, 26, 27, 28, 29, 30}));
    size_t colourPages = 0, chromaPages = 0;
    for (uint8_t code : {uint8_t(0x06), uint8_t(0x26)})
        for (const Frame& f : PageWrites(code)) {
            const int high = At(f, 7);
            (high == 3 || high == 4 || high == 24 || high == 25 ? colourPages : chromaPages)++;
        }
    // Whole blocks are written, 256 pages each: four colour blocks make 1024 and seven chroma
    // blocks 1792.
    EXPECT_EQ(colourPages, 1024u);
    EXPECT_EQ(chromaPages, 1792u);
    // Values are scaled by 65535 and rounded: 1.0 gives FFFF, 0.5 gives 32767.5 and so 8000, 0.25
    // gives 16383.75 and so 4000. The fourth word of the pixel is FFFF.
    EXPECT_EQ(m_flash.Read(0, 0x0300, 8), (Bytes{0xFF, 0xFF, 0x80, 0x00, 0x40, 0x00, 0xFF, 0xFF}));
    // c1 c2 c3 c5 c6 c7; 1.00001 stays full instead of wrapping to 0.
    EXPECT_EQ(m_flash.Read(0, 0x0500, 12),
              (Bytes{0x80, 0x00, 0x19, 0x9A, 0xFF, 0xFF, 0x00, 0x00, 0xBF, 0xFF, 0x00, 0x01}));
    const auto events = Events(9);
    ASSERT_GE(events.size(), 3u);
    // The last event is left out of the order check because it is the closing code, not a
    // percentage.
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end() - 1));
    EXPECT_EQ(events.back(), 0x10064);

    // The 8-bit forms.
    m_card.ClearFrames();
    float one[9] = {1.0f, 0.5f, 0.1f, 0, 0.5f, 0, 0, 0, 0.25f};
    ASSERT_EQ(Zk4AddChromaCCoef8(0, one, 36, 1), S_OK);
    EXPECT_EQ(Zk4AddChromaCCoef8(0, px.data(), 43691 * 36, 1), E_FAIL);
    ASSERT_EQ(Zk4WriteChromaCCoefToRcvCard(255), S_OK);
    // In the 8-bit form the scale is 255: 0.25 gives 64, 0.5 gives 128 and 1.0 gives 255, in the
    // order of elements 8, 4, 0. In the next check 0.1 becomes 25.5 and is rounded to 0x1A.
    EXPECT_EQ(m_flash.Read(0, 0x0300, 4), (Bytes{64, 128, 255, 63}));
    EXPECT_EQ(m_flash.Read(0, 0x0500, 4), (Bytes{0x00, 0x00, 0x00, 0x1A}));

    // This call empties the chroma data too, as the write that follows finds nothing to send.
    ASSERT_EQ(Zk4ClearCCCoefData(), S_OK);
    EXPECT_EQ(Zk4WriteChromaCCoefToRcvCard(255), lt::E_NOCOEFFICIENTS);
}

TEST_F(CoefFlash, ModuleRecordsGoToTheirModules) {
    const Bytes colour = Pattern(300, 9);
    ASSERT_EQ(Zk4AddCCCoef16(0, 1, 2, colour.data(), int(colour.size())), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCardMoudle(255), S_OK);
    const auto erases = Erases({0x0E});
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(At(erases[0], 9), 1);
    EXPECT_EQ(PageWrites(0x0E).size(), 2u);
    // The 300 bytes take two pages, and the rest of the second is 0xFF, unlike the zero fill of
    // the information blocks.
    Bytes expected = colour;
    expected.resize(512, 0xFF);
    EXPECT_EQ(m_flash.ReadModule(0, 1, 2, 0x0100, 512), expected);
    EXPECT_EQ(Events(9).back(), 0x10064);

    // A 128 x 64 module: every row's CRC, the last one too, reaches the module.
    const int w = 128, h = 64;
    std::vector<float> px(size_t(w) * h * 9);
    // Spreads the values from 0 to 1 in steps of 1/96, so that pixels differ along a row and
    // between rows.
    for (size_t i = 0; i < px.size(); ++i) px[i] = float(i % 97) / 96.0f;
    EXPECT_EQ(Zk4AddMoudleChromaCCoef16(0, 3, 4, 10, 0, 10, h, px.data(), int(px.size() * 4)), lt::E_PARAM);
    // One pixel, 36 bytes, is missing for the stated size, which counts as a bad parameter. The
    // next call has a matching length but one row more than 64, and fails with E_FAIL.
    EXPECT_EQ(Zk4AddMoudleChromaCCoef16(0, 3, 4, 0, 0, w, h, px.data(), int(px.size() * 4) - 36),
              lt::E_PARAM);
    EXPECT_EQ(Zk4AddMoudleChromaCCoef16(0, 3, 4, 0, 0, w, h + 1, px.data(), int(px.size() * 4) + 36 * w),
              E_FAIL);
    ASSERT_EQ(Zk4AddMoudleChromaCCoef16(0, 3, 4, 0, 0, w, h, px.data(), int(px.size() * 4)), S_OK);
    m_card.ClearFrames();
    ASSERT_EQ(Zk4WriteChromaCCoefToRcvCardMoudle(255), S_OK);
    // A row is 128 pixels of 20 bytes plus a four-byte CRC, 2564 bytes; 64 rows give 164,096.
    const size_t recordBytes = (size_t(w) * h * 5 + h) * 4;
    ASSERT_EQ(recordBytes, 163840u + 256u);
    const Bytes record = m_flash.ReadModule(0, 3, 4, 0x0100, recordBytes);
    const size_t rowBytes = size_t(w) * 20;
    for (int row : {0, h - 1}) {
        // Rows are spaced by their data plus the CRC. The CRC covers the row's 2560 data bytes,
        // starts from 0 and is stored in little-endian order.
        const uint8_t* r = &record[size_t(row) * (rowBytes + 4)];
        EXPECT_EQ(lt::ReadLE32(r + rowBytes), uint32_t(crc32(0, r, uInt(rowBytes)))) << row;
    }
    // Pixel 0: r(c8), r(c4), r(c0), FFFF, then c1 c2 c3 c5 c6 c7.
    EXPECT_EQ(lt::ReadBE16(&record[0]), uint16_t(std::floor(8 / 96.0 * 65535 + 0.5)));
    EXPECT_EQ(lt::ReadBE16(&record[6]), 0xFFFF);
    std::vector<int> moduleBlocks;
    for (const Frame& f : Erases({0x0E})) moduleBlocks.push_back(At(f, 9));
    // 164,096 bytes are a little over two and a half blocks of 65,536, so three are erased, from
    // sector 1 of the module.
    EXPECT_EQ(moduleBlocks, (std::vector<int>{1, 2, 3}));

    // Adding the card's colour data again drops its module records.
    ASSERT_EQ(Zk4AddCCCoef(0, colour.data(), 16), S_OK);
    m_card.ClearFrames();
    // The card still has colour data, but no module records, so the module write fails without
    // erasing anything.
    EXPECT_EQ(Zk4WriteCCCoefToRcvCardMoudle(255), E_FAIL);
    EXPECT_TRUE(Erases({0x0E}).empty());
}

TEST_F(CoefFlash, ACoefficientBlockWaitsItsFullSixSeconds) {
    // Undoes the fixture's 1 percent for this test, which therefore takes more than six seconds.
    SenderState().flashPausePercent = 100;
    const Bytes data = Pattern(256, 3);
    ASSERT_EQ(Zk4AddCCCoef(0, data.data(), int(data.size())), S_OK);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(255), S_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
    // Between the erase and the first page: 20 rounds of filler frames. A
    // filler carries stale bytes that can read as any command, so it is no
    // erase or page.
    const auto frames = m_card.HostFrames();
    const auto erase = std::find_if(frames.begin(), frames.end(),
                                    [](const Frame& f) { return !IsFiller(f) && At(f, 5) == 0x23; });
    const auto page = std::find_if(frames.begin(), frames.end(),
                                   [](const Frame& f) { return !IsFiller(f) && At(f, 5) == 0x85; });
    ASSERT_TRUE(erase != frames.end() && page != frames.end());
    // Measured between captured frames, so 100 ms are allowed for differences in delivery.
    EXPECT_GE((page->timeNs - erase->timeNs) / 1000000, 5900);
    EXPECT_GE(std::count_if(erase, page, IsFiller), 20);
}

// Upgrades a logic program and reads it back for three placements: type 2 from sector 13, type 0
// from sector 0, and the large image from sector 96. Each time the erased sectors, the page writes
// or the flash contents are compared with the image.
TEST_F(CoefFlash, LogicProgramsAreUpgradedAndReadBack) {
    const Bytes image = Pattern(ZK4_LOGIC_IMAGE_BYTES, 17);
    // The length must fit the image: 0x1000 is refused here, while 0 is accepted further down and
    // the size then follows the choice of normal or large image. Neither refusal puts a frame on
    // the wire.
    EXPECT_EQ(Zk4UpgradeRcvCardFPGA2Ex(image.data(), 0x1000, 0, 255, 3, 0, 2), lt::E_PARAM);
    EXPECT_EQ(Zk4UpgradeRcvCardFPGA2Ex(nullptr, 0, 0, 255, 3, 0, 2), lt::E_PARAM);
    lt::SleepMs(50);
    EXPECT_TRUE(m_card.HostFrames().empty());

    ASSERT_EQ(Zk4UpgradeRcvCardFPGA2Ex(image.data(), ZK4_LOGIC_IMAGE_BYTES, 0, 255, 3, 0, 2), S_OK);
    std::vector<uint16_t> erased;
    for (const Frame& f : Erases()) {
        erased.push_back(PageOf(f));
        EXPECT_EQ(f.Type(), 0x26);
    }
    EXPECT_EQ(erased, (std::vector<uint16_t>{0x0D00, 0x0E00, 0x0F00}));
    const auto pages = PageWrites(0x26);
    // Three sectors of 256 pages, 0x0D00 to 0x0FFF.
    ASSERT_EQ(pages.size(), 768u);
    EXPECT_EQ(PageOf(pages.front()), 0x0D00);
    EXPECT_EQ(PageOf(pages.back()), 0x0FFF);
    EXPECT_EQ(m_flash.Read(0, 0x0D00, image.size()), image);
    // The upgrade mode around it: on before the first erase, off after the last page.
    const auto modes20 = Packets(0x20, 2), modes23 = Packets(0x23, 2);
    ASSERT_EQ(modes20.size(), 2u);
    ASSERT_EQ(modes23.size(), 2u);
    // Byte 5 is 0xFF to switch the mode on and 0x00 to switch it off. Mask 3 sends such a pair for
    // both packet codes, 0x20 and 0x23.
    EXPECT_EQ(At(modes20[0], 5), 0xFF);
    EXPECT_EQ(At(modes20[1], 5), 0x00);
    EXPECT_LT(modes23[0].timeNs, Erases()[0].timeNs);
    EXPECT_GT(modes23[1].timeNs, pages.back().timeNs);
    auto logic = Events(6);
    ASSERT_GE(logic.size(), 3u);
    // A successful upgrade opens with 0x20000, passes 0x30000 once and closes with 0x1000000; a
    // failed read, further down, closes with 0x2000000.
    EXPECT_EQ(logic.front(), 0x20000);
    EXPECT_EQ(std::count(logic.begin(), logic.end(), 0x30000), 1);
    EXPECT_EQ(logic.back(), 0x1000000);

    Bytes back(ZK4_LOGIC_IMAGE_BYTES, 0);
    int length = 0;
    ASSERT_EQ(Zk4ReadRcvCardFPGA2Ex(back.data(), &length, 0, 255, 0, 2), S_OK);
    EXPECT_EQ(length, ZK4_LOGIC_IMAGE_BYTES);
    EXPECT_EQ(back, image);

    // Type 0 at sectors 0 to 2 with code 0x06, no mode packets for mask 0.
    m_card.ClearFrames();
    ASSERT_EQ(Zk4UpgradeRcvCardFPGA2(image.data(), 0, 0, 255, 0, 0), S_OK);
    erased.clear();
    for (const Frame& f : Erases()) {
        erased.push_back(PageOf(f));
        EXPECT_EQ(f.Type(), 0x06);
    }
    EXPECT_EQ(erased, (std::vector<uint16_t>{0x0000, 0x0100, 0x0200}));
    EXPECT_TRUE(Packets(0x20).empty());

    // The large image at sector 96 whatever the type.
    m_card.ClearFrames();
    const Bytes large = Pattern(ZK4_LOGIC_LARGE_BYTES, 5);
    ASSERT_EQ(Zk4UpgradeRcvCardFPGA2Ex(large.data(), 0, 0, 255, 0, 1, 3), S_OK);
    erased.clear();
    for (const Frame& f : Erases()) erased.push_back(PageOf(f));
    // The large image takes 20 sectors, 0x60 to 0x73, which makes 20 * 256 = 5120 pages.
    ASSERT_EQ(erased.size(), 20u);
    EXPECT_EQ(erased.front(), 0x6000);
    EXPECT_EQ(erased.back(), 0x7300);
    const auto largePages = PageWrites(0x26);
    ASSERT_EQ(largePages.size(), 5120u);
    EXPECT_EQ(PageOf(largePages.back()), 0x73FF);
    EXPECT_EQ(m_flash.Read(0, 0x6000, large.size()), large);

    // A card that does not answer: the read fails, the length is the image's.
    length = 0;
    EXPECT_NE(Zk4ReadRcvCardFPGA2(back.data(), &length, 9, 255, 1), S_OK);
    EXPECT_EQ(length, ZK4_LOGIC_LARGE_BYTES);
    EXPECT_EQ(Events(6).back(), 0x2000000);
}

// A finished read puts the image into the file, and a read that fails leaves the earlier contents
// there. The outcome is told by event 5 while the engine runs, and by event 4 when it is stopped.
TEST_F(CoefFlash, LogicReadIntoAFileReplacesItOnlyWhenWhole) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/logic.bin").toStdString();
    EXPECT_EQ(Zk4ReadRcvCardFPGA("ab", 0, 255), lt::E_PARAM);
    const Bytes image = Pattern(ZK4_LOGIC_IMAGE_BYTES, 23);
    // Puts a known image into the flash, so that there is something to read into the file.
    ASSERT_EQ(Zk4UpgradeRcvCardFPGA2(image.data(), 0, 0, 255, 0, 0), S_OK);
    ASSERT_EQ(Zk4ReadRcvCardFPGA(path.c_str(), 0, 255), S_OK);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray got = file.readAll();
    file.close();
    EXPECT_EQ(Bytes(got.begin(), got.end()), image);
    auto fileEvents = Events(5);
    ASSERT_EQ(fileEvents.size(), 2u);
    EXPECT_EQ(fileEvents[0], 0);
    EXPECT_EQ(fileEvents[1], 0x1000000 + 0x040000);  // kind 4, card 0

    // The card stops answering reads: the file keeps what it held.
    m_card.SetHandler(0x06, [](CFakeReceivingCard&, const Frame&) {});
    EXPECT_NE(Zk4ReadRcvCardFPGA(path.c_str(), 0, 255), S_OK);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().size(), qsizetype(image.size()));
    // The same kind and card as in the successful run; the top part has changed from 0x1000000 to
    // 0x2000000 for failure.
    EXPECT_EQ(Events(5).back(), 0x2000000 + 0x040000);

    Zk4SenderStop();
    EXPECT_EQ(Zk4ReadRcvCardFPGA(path.c_str(), 0, 255), lt::E_NICNOTINIT);
    EXPECT_EQ(Events(4).back(), 0x2000000);
}
