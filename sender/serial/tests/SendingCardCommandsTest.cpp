#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

#include "SerialFixture.h"
#include "lt/endian.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4common/RcvParamPacks.h"

using namespace std::chrono_literals;
using lt::test::SimFault;
using lt::test::SimFrame;
using serialtest::EventLog;

namespace {

// The sending card's waits (up to 1 s per try) run at a tenth here.
class SendingCardTest : public serialtest::SerialEngineTest {
protected:
    // Shortens the pauses but must leave them noticeable: the last test needs an unanswered erase
    // to be still waiting 200 ms after it began.
    int WaitPercent() const override { return 10; }
};

// One watcher call. fraction and kind carry data for 'P' and result for 'E'; the fields a call
// does not use are 0.
struct Report {
    char what;  // 'B' begin, 'P' progress, 'E' end
    float fraction;
    int kind;
    HRESULT result;
};

// Keeps the calls in the order they came, so a test can check the count and the position of each
// report. The tests create it on the stack and pass its address, so it has to outlive the command.
class RecordingWatcher final : public IProgressWatcher {
public:
    HRESULT Begin() override { return Add({'B', 0, 0, 0}); }
    HRESULT Progress(float f, int32_t kind) override { return Add({'P', f, kind, 0}); }
    HRESULT End(HRESULT r) override { return Add({'E', 0, 0, r}); }
    std::vector<Report> reports;

private:
    // Answers S_OK to every report, so the watcher itself gives the command no reason to stop.
    HRESULT Add(Report r) {
        reports.push_back(r);
        return S_OK;
    }
};

// There is no range check: from + n must not exceed v.size(). Callers therefore assert the frame
// size or frame count first where it could be wrong.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t n) {
    return std::vector<uint8_t>(v.begin() + long(from), v.begin() + long(from + n));
}

// Covers the half-open range [from, to). The start matters: flash writes are checked from byte 0,
// the parameter frames from byte 1, and the two results differ by the leading 0xAA.
uint8_t XorOf(const std::vector<uint8_t>& b, size_t from, size_t to) {
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i) x ^= b[i];
    return x;
}

// Sums the first to bytes modulo 256, the checksum that closes a 0x99 frame.
uint8_t SumOf(const std::vector<uint8_t>& b, size_t to) {
    uint8_t s = 0;
    for (size_t i = 0; i < to; ++i) s = uint8_t(s + b[i]);
    return s;
}

// Takes the events of code 10 and drops those with value 0. In the tests below a plain write gives
// 0x10000, 0x20000, 0x30000, a successful read 0x1000000 and a failed one 0x2000000.
std::vector<intptr_t> FlashPhases() {
    std::vector<intptr_t> phases;
    for (const serialtest::Event& e : EventLog::Get().Of(10))
        if (e.value != 0) phases.push_back(e.value);
    return phases;
}

// The kind is tested first, so byte 1 is looked at in flash frames only.
bool SubCommand(const SimFrame& f, uint8_t sub) {
    return f.kind == SimFrame::kFlash && f.bytes[1] == sub;
}

}  // namespace

// Expected bytes of the same write in one address form: the sub-commands for erase and page write,
// and bytes 2-4 of the three frames.
struct FlashWriteCase {
    const char* name;
    int bank;
    int extended;
    uint8_t erase, write;
    std::vector<uint8_t> eraseAddress, page0, page1;
};

class FlashWriteTest : public SendingCardTest, public ::testing::WithParamInterface<FlashWriteCase> {};

// 300 bytes need two pages, 256 + 44, and lie within one erase unit, which makes three frames in
// all.
TEST_P(FlashWriteTest, ThreeHundredBytesEraseOneSectorAndWriteTwoPages) {
    const FlashWriteCase& c = GetParam();
    std::vector<uint8_t> data(300);
    // The values wrap after 0xFF: data[249] is 0 and data[256] is 7 again.
    std::iota(data.begin(), data.end(), 7);
    ASSERT_EQ(Zk4WriteSendingFlash(0x10000, data.data(), 300, c.bank, c.extended), S_OK);

    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kFlash);
    ASSERT_EQ(frames.size(), 3u);
    for (const SimFrame& f : frames) {
        // A flash frame has 2 head bytes, 3 address bytes, 256 data bytes and a checksum: 2 + 3 +
        // 256 = 261, so the checksum sits at index 261. Slice below relies on this size.
        ASSERT_EQ(f.bytes.size(), 262u);
        EXPECT_EQ(f.bytes[261], XorOf(f.bytes, 0, 261));
    }
    EXPECT_EQ(frames[0].bytes[1], c.erase);
    EXPECT_EQ(Slice(frames[0].bytes, 2, 3), c.eraseAddress);
    EXPECT_EQ(Slice(frames[0].bytes, 5, 256), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(frames[1].bytes[1], c.write);
    EXPECT_EQ(Slice(frames[1].bytes, 2, 3), c.page0);
    EXPECT_EQ(Slice(frames[1].bytes, 5, 256), Slice(data, 0, 256));
    EXPECT_EQ(frames[2].bytes[1], c.write);
    EXPECT_EQ(Slice(frames[2].bytes, 2, 3), c.page1);
    // The short last page carries zeros behind its 44 bytes.
    EXPECT_EQ(Slice(frames[2].bytes, 5, 44), Slice(data, 256, 44));
    // The 44 data bytes begin at 5 and end before 49; 212 zeros then fill up to the checksum at
    // 261.
    EXPECT_EQ(Slice(frames[2].bytes, 49, 212), std::vector<uint8_t>(212, 0));

    EXPECT_EQ(m_sim.ReadFlash(c.bank, 0x010000, 300), data);
    EXPECT_EQ(FlashPhases(), (std::vector<intptr_t>{0x10000, 0x20000, 0x30000}));
    // Starts at -1 so that the 0 expected below has to come from the call.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
}

// The second page is at 0x010100. The standard form sends address bits 16-23, then 8-15, then 0:
// 01 01 00. The extended form puts the bank in the high nibble of the first byte and moves the
// address one byte on: 10 01 01.
INSTANTIATE_TEST_SUITE_P(
    AddressForms, FlashWriteTest,
    ::testing::Values(
        FlashWriteCase{"Standard", 0, 0, 0x23, 0x85, {0x01, 0, 0}, {0x01, 0x00, 0}, {0x01, 0x01, 0}},
        FlashWriteCase{
            "ExtendedBank1", 1, 1, 0x67, 0x77, {0x10, 0x01, 0}, {0x10, 0x01, 0x00}, {0x10, 0x01, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

// 384 bytes from 0x1FF00 end at 0x20080, so 256 lie below the 0x20000 boundary and 128 above it.
// The 4 KB write from 0x60F00 ends at 0x61080 and crosses 0x61000 in the same way. If only the
// first unit were erased, the old contents of the second would remain under the new data.
TEST_F(SendingCardTest, AWriteAcrossAnEraseBoundaryErasesEveryUnitItTouches) {
    // Old contents in the units the write reaches past its first one.
    m_sim.ProgramFlash(0, 0x20000, std::vector<uint8_t>(512, 0x00));
    m_sim.ProgramFlash(0, 0x61000, std::vector<uint8_t>(512, 0x00));
    std::vector<uint8_t> data(384);
    std::iota(data.begin(), data.end(), 0x40);

    ASSERT_EQ(Zk4WriteSendingFlash(0x1FF00, data.data(), 384, 0, 0), S_OK);
    EXPECT_EQ(m_sim.ReadFlash(0, 0x1FF00, 384), data);
    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kFlash);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(Slice(frames[0].bytes, 1, 2), (std::vector<uint8_t>{0x23, 0x01}));
    EXPECT_EQ(Slice(frames[1].bytes, 1, 2), (std::vector<uint8_t>{0x23, 0x02}));

    m_sim.ClearFrames();
    ASSERT_EQ(Zk4WriteSendingFlash4kBStyle(nullptr, 0x60F00, data.data(), 384, 0, 0), S_OK);
    EXPECT_EQ(m_sim.ReadFlash(0, 0x60F00, 384), data);
    // The blocks go out at the write's own address and 4 KB on, page form.
    frames = m_sim.Frames(SimFrame::kFlash);
    // The second block address is 0x60F00 + 0x1000 = 0x61F00. It is not aligned, but it lies in
    // the unit at 0x61000 that the write runs into.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(Slice(frames[0].bytes, 1, 4), (std::vector<uint8_t>{0xED, 0x06, 0x0F, 0}));
    EXPECT_EQ(Slice(frames[1].bytes, 1, 4), (std::vector<uint8_t>{0xED, 0x06, 0x1F, 0}));
}

TEST_F(SendingCardTest, UnacknowledgedEraseOrPageFailsTheWrite) {
    std::vector<uint8_t> data(600, 0x5A);
    // With the erase unanswered no page may follow, hence a single frame.
    m_sim.AddFault([](const SimFrame& f) { return SubCommand(f, 0x23); }, SimFault::kWithhold);
    EXPECT_EQ(Zk4WriteSendingFlash(0x20000, data.data(), 600, 0, 0), lt::E_SENDINGSTEP1);
    EXPECT_EQ(m_sim.Frames(SimFrame::kFlash).size(), 1u);

    m_sim.ClearFrames();
    // Byte 3 is the page number within the 64 KB, so this hits the page at 0x20100. The erase of
    // this second write has to be acknowledged, otherwise the result would be the step 1 code
    // again.
    m_sim.AddFault([](const SimFrame& f) { return SubCommand(f, 0x85) && f.bytes[3] == 0x01; },
                   SimFault::kCorruptAck);
    EXPECT_EQ(Zk4WriteSendingFlash(0x20000, data.data(), 600, 0, 0), lt::E_SENDINGSTEP2);
    EXPECT_EQ(m_sim.Frames(SimFrame::kFlash).size(), 3u);  // erase, page 0, page 1; page 2 never sent
}

TEST_F(SendingCardTest, FlashReadCopiesOnlyTheBytesAskedFor) {
    std::vector<uint8_t> stored(300);
    std::iota(stored.begin(), stored.end(), 1);
    m_sim.ProgramFlash(0, 0x30000, stored);
    uint8_t buffer[512];
    // The 0xCD filling is a guard: a byte that still holds it was not written by the read.
    std::memset(buffer, 0xCD, sizeof buffer);
    ASSERT_EQ(Zk4ReadSendingFlash(0x30000, buffer, 100, 0, 0), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 100), Slice(stored, 0, 100));
    EXPECT_EQ(std::vector<uint8_t>(buffer + 100, buffer + 512), std::vector<uint8_t>(412, 0xCD));
    ASSERT_EQ(m_sim.Frames().size(), 1u);
    // The address 0x30000 goes out as 03 00 00 behind 0xAA and the read sub-command 0x55.
    EXPECT_EQ(Slice(m_sim.Frames()[0].bytes, 0, 5), (std::vector<uint8_t>{0xAA, 0x55, 0x03, 0x00, 0}));

    ASSERT_EQ(Zk4ReadSendingFlash(0x30000, buffer, 300, 0, 0), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 300), stored);
    // The second page contributes 44 of its 256 bytes; the byte right behind them must keep the
    // guard value.
    EXPECT_EQ(buffer[300], 0xCD);

    m_sim.AddFault([](const SimFrame& f) { return SubCommand(f, 0x55); }, SimFault::kCorruptAck);
    EXPECT_EQ(Zk4ReadSendingFlash(0x30000, buffer, 100, 0, 0), E_FAIL);
    // The log was not cleared between the calls, so it holds one value for each of the three
    // reads: two successes and the failure.
    EXPECT_EQ(FlashPhases(), (std::vector<intptr_t>{0x1000000, 0x1000000, 0x2000000}));
}

// 5000 bytes take 20 pages, since 19 pages hold 4864. The plain watched write and the 4 KB style
// count their steps differently, so each has its own expected fractions.
TEST_F(SendingCardTest, ProgressOfTheWatchedWrites) {
    std::vector<uint8_t> data(5000, 0x11);
    RecordingWatcher one;
    ASSERT_EQ(Zk4WriteSendingFlash1(&one, 0x40000, data.data(), 5000, 0, 0), S_OK);
    // 1 sector and 20 pages: 0/21 after the sector, (j + 1)/21 after page j; no End.
    ASSERT_EQ(one.reports.size(), 22u);
    EXPECT_EQ(one.reports[0].what, 'B');
    // Report 1 is 0/21 and report 21 is 20/21, so this write stays short of 1.0 even when it
    // succeeds.
    for (size_t i = 1; i < 22; ++i) {
        EXPECT_EQ(one.reports[i].what, 'P');
        EXPECT_FLOAT_EQ(one.reports[i].fraction, float(i - 1) / 21.0f);
        EXPECT_EQ(one.reports[i].kind, 1);
    }
    // The erase phase appears three times here, against once in the unwatched write. It is checked
    // before the next command can add to the log.
    EXPECT_EQ(FlashPhases(), (std::vector<intptr_t>{0x10000, 0x10000, 0x10000, 0x20000, 0x30000}));

    RecordingWatcher four;
    m_sim.ClearFrames();
    ASSERT_EQ(Zk4WriteSendingFlash4kBStyle(&four, 0x50000, data.data(), 5000, 0, 0), S_OK);
    // 2 blocks of 4 KB count 3 steps each, then 20 pages: total 26.
    ASSERT_EQ(four.reports.size(), 23u);
    EXPECT_FLOAT_EQ(four.reports[1].fraction, 3.0f / 26);
    EXPECT_FLOAT_EQ(four.reports[2].fraction, 6.0f / 26);
    // The two blocks bring the count to 6 and the 20 pages to 26, so unlike the write above this
    // one ends at 26/26.
    EXPECT_FLOAT_EQ(four.reports[22].fraction, 1.0f);
    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kFlash);
    // 2 erase frames and 20 pages. The second erase is at 0x51000, hence 05 10 00 in the next
    // check.
    ASSERT_EQ(frames.size(), 22u);
    EXPECT_EQ(Slice(frames[1].bytes, 0, 5), (std::vector<uint8_t>{0xAA, 0xED, 0x05, 0x10, 0}));
    EXPECT_EQ(m_sim.ReadFlash(0, 0x50000, 5000), data);

    // An erase block without acknowledgement ends the watcher with the code.
    RecordingWatcher failed;
    m_sim.AddFault([](const SimFrame& f) { return SubCommand(f, 0xED); }, SimFault::kWithhold);
    EXPECT_EQ(Zk4WriteSendingFlash4kBStyle(&failed, 0x50000, data.data(), 5000, 0, 0), lt::E_SENDINGSTEP1);
    // Begin and End, with no progress between them, because the first step already failed.
    ASSERT_EQ(failed.reports.size(), 2u);
    EXPECT_EQ(failed.reports[1].what, 'E');
    EXPECT_EQ(failed.reports[1].result, lt::E_SENDINGSTEP1);
}

namespace {

// Builds a valid 83-byte block. The tests rely on these offsets in it: the signature from byte 0,
// the version at 16, four rectangles of 8 bytes from 20, and the 5 bytes of the take-out parameter
// from 59. The rectangles differ from each other, so a mix-up shows.
std::vector<uint8_t> ParamBlock() {
    CHWParamSendingCard card;
    for (int r = 0; r < 4; ++r)
        card.SetOutputRect(
            r, {{uint16_t(0x0102 + r), uint16_t(0x0304 + r), uint16_t(0x0506 + r), uint16_t(0x0708 + r)}});
    card.SetRotate(2);
    // 9 rather than 1 on purpose of the check: the frame must carry 1 in its place.
    card.SetIsAutoBrighte(9);
    card.SetFrameRate(50);
    card.SetRealParamFlags(0x44);
    card.SetTakeOutParam({0x0A0B0C0D, 0x0E});
    std::vector<uint8_t> block(83);
    card.SaveToBuffer(block.data(), 83);
    return block;
}

}  // namespace

// The order is one erase, four writes and a finishing frame. The first write holds the settings
// and rectangle 0; rectangles 1 to 3 each get a page of their own at 0x50400, 0x50500 and 0x50600.
TEST_F(SendingCardTest, ParameterBlockGoesOutInSixFrames) {
    const std::vector<uint8_t> block = ParamBlock();
    RecordingWatcher watcher;
    ASSERT_EQ(Zk4SetSendingCardParam(&watcher, 0, block.data(), 83), S_OK);
    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kFlash);
    ASSERT_EQ(frames.size(), 6u);
    const std::vector<uint8_t> heads[6] = {{0x23, 5, 0, 0}, {0x85, 5, 0, 0}, {0x85, 5, 4, 0},
                                           {0x85, 5, 5, 0}, {0x85, 5, 6, 0}, {0x44, 6, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const std::vector<uint8_t>& f = frames[size_t(i)].bytes;
        EXPECT_EQ(f[0], 0xAA);
        EXPECT_EQ(Slice(f, 1, 4), heads[i]) << i;
        EXPECT_EQ(f[261], XorOf(f, 1, 261)) << i;  // the leading 0xAA left out
    }
    std::vector<uint8_t> step2(256, 0);
    step2[0] = 6;
    step2[1] = 0x33;
    step2[6] = 1;   // automatic brightness on
    step2[7] = 50;  // frame rate
    step2[8] = 0x44;
    step2[9] = 2;  // rotation
    step2[13] = 1;
    // Rectangle 0 lands at bytes 16-23 of the page and the take-out parameter directly behind it
    // at 24-28.
    std::copy(block.begin() + 20, block.begin() + 28, step2.begin() + 16);
    std::copy(block.begin() + 59, block.begin() + 64, step2.begin() + 24);
    EXPECT_EQ(Slice(frames[1].bytes, 5, 256), step2);
    // Rectangle r travels in frame r + 1. For r = 3 that is frame 4 with block bytes 44 to 51; the
    // rest of the page is zero.
    for (int r = 1; r < 4; ++r) {
        std::vector<uint8_t> want(256, 0);
        std::copy(block.begin() + 20 + 8 * r, block.begin() + 28 + 8 * r, want.begin());
        EXPECT_EQ(Slice(frames[size_t(r + 1)].bytes, 5, 256), want) << r;
    }
    EXPECT_EQ(Slice(frames[0].bytes, 5, 256), std::vector<uint8_t>(256, 0));

    std::vector<float> fractions;
    for (const Report& r : watcher.reports)
        if (r.what == 'P') fractions.push_back(r.fraction);
    // Compared for exact equality, so the command must report these very float values. There are
    // five for six frames; the finish is reported through End.
    EXPECT_EQ(fractions, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.76f, 0.92f}));
    EXPECT_EQ(watcher.reports.front().what, 'B');
    EXPECT_EQ(watcher.reports.back().what, 'E');
    EXPECT_EQ(watcher.reports.back().result, S_OK);

    // The bank reaches only the fifth frame.
    m_sim.ClearFrames();
    ASSERT_EQ(Zk4SetSendingCardParam(nullptr, 1, block.data(), 83), S_OK);
    // Bank 1 goes into the high nibble of the address byte: 0x05 becomes 0x15.
    EXPECT_EQ(m_sim.Frames(SimFrame::kFlash)[4].bytes[2], 0x15);
    EXPECT_EQ(m_sim.Frames(SimFrame::kFlash)[1].bytes[2], 0x05);
}

// step counts flash frames from 0, so 0 is the erase, 1 to 4 are the writes and 5 is the finish.
// fractions lists the progress expected up to the failure.
struct ParamFaultCase {
    const char* name;
    int step;  // frame index withheld
    HRESULT result;
    std::vector<float> fractions;
    // True where the failure must leave the serial port closed.
    bool closesPort = false;
};

class ParamFaultTest : public SendingCardTest, public ::testing::WithParamInterface<ParamFaultCase> {};

TEST_P(ParamFaultTest, AMissingAcknowledgementEndsTheWatcherWithTheStepsCode) {
    const ParamFaultCase& c = GetParam();
    const std::vector<uint8_t> block = ParamBlock();
    int seen = 0;
    const int step = c.step;
    // seen advances for flash frames alone, because && skips it for other kinds. It passes step
    // once, so exactly one frame goes unanswered.
    m_sim.AddFault([&seen, step](const SimFrame& f) { return f.kind == SimFrame::kFlash && seen++ == step; },
                   SimFault::kWithhold);
    RecordingWatcher watcher;
    EXPECT_EQ(Zk4SetSendingCardParam(&watcher, 0, block.data(), 83), c.result);
    // The failed frame is the last one sent: it is not repeated and no later step follows. For
    // step 3 that makes 4 frames.
    EXPECT_EQ(m_sim.Frames(SimFrame::kFlash).size(), size_t(c.step + 1));
    std::vector<float> fractions;
    for (const Report& r : watcher.reports)
        if (r.what == 'P') fractions.push_back(r.fraction);
    EXPECT_EQ(fractions, c.fractions);
    ASSERT_FALSE(watcher.reports.empty());
    EXPECT_EQ(watcher.reports.back().what, 'E');
    EXPECT_EQ(watcher.reports.back().result, c.result);
    // The port comes with a reference that the Release below gives back.
    ISerialPort* com = lt::serial::GetNormalSerialPort();
    EXPECT_EQ(com->IsOpen() == 0, c.closesPort);
    com->Release();
}

// 0.2 is reported before the erase is acknowledged, so it appears even when the erase fails, and a
// failed first write adds nothing to it. Of these four failures only the third write's closes the
// port.
INSTANTIATE_TEST_SUITE_P(
    Steps, ParamFaultTest,
    ::testing::Values(ParamFaultCase{"Erase", 0, lt::E_SENDINGSTEP1, {0.2f}},
                      ParamFaultCase{"FirstWrite", 1, lt::E_SENDINGSTEP2, {0.2f}},
                      ParamFaultCase{"ThirdWrite", 3, lt::E_SENDINGSTEP2, {0.2f, 0.4f, 0.6f}, true},
                      ParamFaultCase{"Finish", 5, lt::E_SENDINGSTEP6, {0.2f, 0.4f, 0.6f, 0.76f, 0.92f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendingCardTest, ABadBlockIsRefusedBeforeAnythingIsSent) {
    std::vector<uint8_t> block = ParamBlock();
    block[16] = 2;
    EXPECT_EQ(Zk4SetSendingCardParam(nullptr, 0, block.data(), 83), lt::E_BADVERSION);
    // The version is put back so that the short length is the sole defect in the next call; the
    // signature is damaged last.
    block[16] = 1;
    EXPECT_EQ(Zk4SetSendingCardParam(nullptr, 0, block.data(), 82), lt::E_PARAM);
    block[0] ^= 1;
    EXPECT_EQ(Zk4SetSendingCardParam(nullptr, 0, block.data(), 83), lt::E_BADSIGNATURE);
    EXPECT_TRUE(m_sim.Frames().empty());
}

// Each decimal digit takes one nibble: 2.2 gives 0x22. 2.8 as a float is about 2.79999995, so
// truncation leaves 7 tenths and the code is 0x27. Rounding would give 0x28, and so would
// multiplying by ten in float precision, where the product becomes exactly 28.
TEST(SendingCardGama, CodeIsBinaryCodedDecimalOfTheTruncatedTenths) {
    struct Case {
        float gamma;
        uint8_t code;
    } cases[] = {{2.2f, 0x22}, {2.8f, 0x27}, {1.0f, 0x10}, {3.5f, 0x35}, {2.0f, 0x20}, {0.0f, 0x00}};
    for (const Case& c : cases) EXPECT_EQ(GamaCode(c.gamma), c.code) << c.gamma;
}

TEST_F(SendingCardTest, GammaGoesOutAsOne780ByteCommandFrame) {
    ASSERT_EQ(Zk4SetSendingCardGama(0, 0, 2.2f), S_OK);
    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kCommand99);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t>& f = frames[0].bytes;
    ASSERT_EQ(f.size(), 780u);
    // Bytes 2 and 3 are the length of the whole frame, high byte first: 0x030C = 780. Byte 5 is
    // the gamma code of 2.2.
    EXPECT_EQ(Slice(f, 0, 7), (std::vector<uint8_t>{0x99, 0xF0, 0x03, 0x0C, 0x01, 0x22, 0xFF}));
    EXPECT_EQ(Slice(f, 7, 4), (std::vector<uint8_t>{4, 0, 0, 0}));
    EXPECT_EQ(lt::ReadBE16(&f[11 + 2 * 255]), 4095);  // a 12-bit table
    // Entry i is a big-endian word at 11 + 2 * i. For 128 the curve gives 4095 * (128 / 255)^2.2,
    // about 898.9, stored as 899.
    EXPECT_EQ(lt::ReadBE16(&f[11 + 2 * 128]), 899);
    EXPECT_EQ(f[779], SumOf(f, 779));

    // The gamma frame is acknowledged in byte 1: an answer with 3 only in
    // byte 2 (as the other 0x99 commands are answered) does not count.
    m_sim.AddFault([](const SimFrame& s) { return s.kind == SimFrame::kCommand99; }, SimFault::kCorruptAck);
    EXPECT_EQ(Zk4SetSendingCardGama(0, 0, 2.2f), lt::E_SENDINGSTEP1);
}

TEST_F(SendingCardTest, GammaToFlashWritesTheWholeBlockAt0x60000) {
    ASSERT_EQ(Zk4SetSendingCardGama(1, 1, 2.8f), S_OK);
    // 788 bytes are a 16-byte head, 4 bytes in front of the table and 768 bytes of table. Three
    // pages hold 768, so a fourth is needed.
    std::vector<uint8_t> stored = m_sim.ReadFlash(1, 0x60000, 788);
    CHWParamReceiver param;
    // The expected table comes from the receiver parameters, with the gamma set before the table
    // is calculated from it, so the flash copy must match what they produce for 2.8.
    param.GetParamGeneral()->SetGamma(2.8f);
    param.GetParamGeneral()->CalGamaTable();
    SGamaTablePack pack{};
    ASSERT_EQ(param.GetGamaTable(&pack), S_OK);
    EXPECT_EQ(Slice(stored, 0, 4), (std::vector<uint8_t>{0x27, 3, 4, 0}));
    EXPECT_EQ(Slice(stored, 16, 4), (std::vector<uint8_t>{4, 0, 0, 0}));
    EXPECT_EQ(Slice(stored, 20, 768), std::vector<uint8_t>(pack.data, pack.data + 768));
    std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kFlash);
    ASSERT_EQ(frames.size(), 5u);  // one 4 KB erase, four pages
    EXPECT_EQ(Slice(frames[0].bytes, 1, 4), (std::vector<uint8_t>{0xED, 0x16, 0x00, 0}));
}

// call is stored and not run at once, so that the loop can clear the frames just before each
// command.
struct Command99Case {
    const char* what;
    std::function<int32_t()> call;
    std::vector<uint8_t> head;  // bytes 0-6
    std::vector<uint8_t> data;
};

// A frame is 7 head bytes, the data and a sum, and bytes 2-3 hold that total: 7 data bytes give
// 0x0F, one gives 9, none gives 8. The card number goes into the high nibble of byte 1, so 1
// becomes 0x10 and 0xFF becomes 0xF0.
TEST_F(SendingCardTest, CommandFramesOfDateTimeBackupAndTestingMode) {
    const uint8_t when[7] = {0x26, 0x12, 0x21, 0x01, 0x15, 0x30, 0x05};
    const Command99Case cases[] = {
        {"date and time",
         [&] { return Zk4SetSendingCardDateTime(1, when); },
         {0x99, 0x10, 0x00, 0x0F, 0x02, 0x00, 0xFF},
         std::vector<uint8_t>(when, when + 7)},
        {"backup mode",
         [] { return SetSendingEnableBackupMode(0xFF, 1); },
         {0x99, 0xF0, 0x00, 0x09, 0xA9, 0x00, 0xFF},
         {1}},
        {"testing mode",
         [] { return Zk4SetSendingCardTestingMode(2, 7); },
         {0x99, 0x20, 0x00, 0x09, 0x03, 0x00, 0xFF},
         {7}},
        {"raw 0x99",
         [] { return Zk4SendSending0x99Cmd(3, 0x55, 1, 2, nullptr, 0); },
         {0x99, 0x30, 0x00, 0x08, 0x55, 0x01, 0x02},
         {}},
    };
    for (const Command99Case& c : cases) {
        m_sim.ClearFrames();
        EXPECT_EQ(c.call(), S_OK) << c.what;
        std::vector<SimFrame> frames = m_sim.Frames(SimFrame::kCommand99);
        ASSERT_EQ(frames.size(), 1u) << c.what;
        const std::vector<uint8_t>& f = frames[0].bytes;
        ASSERT_EQ(f.size(), 8 + c.data.size()) << c.what;
        EXPECT_EQ(Slice(f, 0, 7), c.head) << c.what;
        EXPECT_EQ(Slice(f, 7, c.data.size()), c.data) << c.what;
        EXPECT_EQ(f.back(), SumOf(f, f.size() - 1)) << c.what;
    }
    m_sim.AddFault([](const SimFrame& s) { return s.kind == SimFrame::kCommand99; }, SimFault::kWithhold);
    EXPECT_EQ(Zk4SetSendingCardDateTime(1, when), lt::E_SENDINGSTEP1);
    EXPECT_EQ(Zk4SetSendingCardDateTime(1, nullptr), lt::E_PARAM);
}

TEST_F(SendingCardTest, RawCommandsGoOutUnframed) {
    const uint8_t cmd[5] = {0x5A, 1, 2, 3, 4};
    ASSERT_EQ(Zk4SendSendingCmd(cmd, 5), S_OK);
    // The plain send gets no reply that would show the bytes have arrived, so the test waits for
    // the simulator to record them.
    ASSERT_TRUE(m_sim.WaitForFrames(1, 2s));
    EXPECT_EQ(m_sim.Frames()[0].bytes, std::vector<uint8_t>(cmd, cmd + 5));

    m_sim.SetRawReply({9, 8, 7, 6, 5, 4});
    uint8_t reply[4] = {};
    // room is passed by address: it gives the space in reply, and the call leaves the number of
    // bytes there. Of the six bytes offered, four fit and the other two are dropped.
    int room = 4;
    ASSERT_EQ(Zk4SendSendingCmdEx(cmd, 5, reply, &room, 100, 0), S_OK);
    EXPECT_EQ(room, 4);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
    m_sim.SetRawReply({});
    room = 4;
    EXPECT_EQ(Zk4SendSendingCmdEx(cmd, 5, reply, &room, 50, 0), E_FAIL);
}

TEST_F(SendingCardTest, DetectionTurnsTheColourTemperatureDefaultAndChecksTheTarget) {
    Zk4SenderStop();  // the search needs no engine
    std::array<uint8_t, 114> answer{};
    answer[0] = 0xAA;
    // Bytes 43-46 stay 0, which counts as a colour temperature that is not set. Bytes 47 and 48
    // get values so that the check can see them cleared along with the default.
    answer[2] = 3;
    answer[47] = 0x12;
    answer[48] = 0x34;
    answer[80] = 0x33;
    m_sim.SetDetectAnswer(answer);
    int port = 1;
    uint8_t out[114] = {};
    ASSERT_EQ(Zk4DetectSendingCard(&port, 0x02, out, sizeof out), S_OK);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(std::vector<uint8_t>(out + 43, out + 49), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(out[1] >> 4, 2);
    EXPECT_EQ(out[80], 0x33);
    ASSERT_EQ(m_sim.Frames().size(), 1u);
    const std::vector<uint8_t> frame = m_sim.Frames()[0].bytes;
    // Target 2 is sent in the high nibble of byte 2.
    EXPECT_EQ(Slice(frame, 0, 3), (std::vector<uint8_t>{0xAA, 0x44, 0x20}));
    EXPECT_EQ(frame[261], 0);  // no checksum

    // Target 0x12 goes out as nibble 2 and is never accepted.
    m_sim.ClearFrames();
    // Refilled so that the check on out[0] shows that a failed detection does not hand its answer
    // to the caller.
    std::memset(out, 0xCD, sizeof out);
    EXPECT_EQ(Zk4DetectSendingCard(&port, 0x12, out, sizeof out), E_FAIL);
    EXPECT_EQ(m_sim.Frames()[0].bytes[2], 0x20);
    EXPECT_EQ(out[0], 0xCD);

    // A buffer one byte short fails before any port is touched.
    ISerialPort* com = lt::serial::GetNormalSerialPort();
    // Closed beforehand, so that finding it closed afterwards proves the refused calls did not
    // open it.
    com->Close();
    m_sim.ClearFrames();
    EXPECT_EQ(Zk4DetectSendingCard(&port, 0x02, out, 113), lt::E_PARAM);
    EXPECT_EQ(Zk4DetectSendingCard(nullptr, 0x02, out, 114), lt::E_PARAM);
    EXPECT_FALSE(com->IsOpen());
    // Gives a frame sent by mistake time to reach the simulator before the check for none.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(m_sim.Frames().empty());
    com->Release();

    // A card whose colour temperature is set keeps it.
    answer[43] = 0x10;
    answer[47] = 0x12;
    m_sim.SetDetectAnswer(answer);
    ASSERT_EQ(Zk4DetectSendingCard(&port, 0x02, out, sizeof out), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(out + 43, out + 49), (std::vector<uint8_t>{0x10, 0, 0, 0, 0x12, 0x34}));
}

// Without the fixture the test has to clear the log and install the callback itself, and removes
// it again at the end. The refused read must still report its failure phase 0x2000000.
TEST(SendingCardExports, WithoutAnEngineEveryCommandIsRefused) {
    EventLog::Get().Clear();
    Zk4SetCallBackFun(&EventLog::Callback);
    uint8_t buffer[256];
    EXPECT_EQ(Zk4ReadSendingFlash(0, buffer, 256, 0, 0), lt::E_NICNOTINIT);
    ASSERT_EQ(EventLog::Get().Of(10).size(), 1u);
    EXPECT_EQ(EventLog::Get().Of(10)[0].value, 0x2000000);
    EXPECT_EQ(Zk4ClearSendingFlash64kB(0, 0, 0), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4SendSendingCmd(buffer, 4), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4SetSendingCardParam(nullptr, 0, buffer, 83), lt::E_NICNOTINIT);
    // The flash writes ask for the serial link first.
    EXPECT_EQ(Zk4WriteSendingFlash(0, buffer, 256, 0, 0), E_FAIL);
    EXPECT_EQ(Zk4WriteSendingFlash4kBStyle(nullptr, 0, buffer, 256, 0, 0), E_FAIL);
    EXPECT_EQ(Zk4SetSendingCardGama(0, 0, 2.2f), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4SetSendingCardDateTime(1, buffer), lt::E_NICNOTINIT);
    Zk4SetCallBackFun(nullptr);
}

namespace {

// An Ethernet engine's link as the sending-card commands see it: every
// sending-card operation is refused; nothing reaches it from these commands.
class EthernetLikeLink final : public lt::CUnknownImpl<EthernetLikeLink, ICommunicator> {
public:
    // Static because the factory creates the link and the test holds no pointer to it.
    static inline std::atomic<int> s_cardCalls{0};
    HRESULT Open(const void*) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT SendPicture(CSendBuf&, int) override { return S_OK; }
    HRESULT SendCorrectCoef(CSendBuf&) override { return S_OK; }
    HRESULT SendControl(const CSendControl&, int) override { return S_OK; }
    HRESULT SendDelayPacket(const CDelayPacket&) override { return S_OK; }
    HRESULT Receive(const uint8_t**, int*, int) override { return lt::E_NONICDATA; }
    HRESULT WaitAnswer(const uint8_t**, int*, uint8_t, uint32_t, int) override {
        return lt::E_NICREADTIMEOUT;
    }
    HRESULT SendAndWait(const CSendControl&, const uint8_t**, int*) override { return lt::E_NICREADTIMEOUT; }
    HRESULT EraseSendingFlash(uint32_t, int, int) override { return Card(); }
    HRESULT WriteSendingFlash(uint32_t, const uint8_t*, int, int, int) override { return Card(); }
    HRESULT WriteSendingFlash1(void*, uint32_t, const uint8_t*, int, int, int) override { return Card(); }
    HRESULT WriteSendingFlash4kBStyle(void*, uint32_t, const uint8_t*, int, int, int) override {
        return Card();
    }
    HRESULT ReadSendingFlash(uint32_t, uint8_t*, int, int, int) override { return Card(); }
    HRESULT ClearSendingFlash4kB(uint32_t, int, int) override { return Card(); }
    HRESULT ClearSendingFlash64kB(uint32_t, int, int) override { return Card(); }
    HRESULT AtomicWriteSending256Bytes(uint32_t, const uint8_t*, int, int) override { return Card(); }
    HRESULT SendSendingCmd(const uint8_t*, int) override { return Card(); }
    HRESULT SendSendingCmdEx(const uint8_t*, int, uint8_t*, int*, uint32_t, int) override { return Card(); }
    HRESULT SetSendingCardGama(int, int, float) override { return Card(); }
    HRESULT SendSending0x99Cmd(int, int, uint8_t, uint8_t, const uint8_t*, int) override { return Card(); }
    HRESULT SetSendingCardTestingMode(int, uint8_t) override { return Card(); }
    HRESULT SetSendingCardParam(void*, int, const uint8_t*, int) override { return Card(); }

private:
    // Counts the call before refusing it. The count is expected to stay 0, which shows that the
    // refusals seen by the caller were made before the link was reached.
    static HRESULT Card() {
        ++s_cardCalls;
        return lt::E_UNSUPPORT;
    }
};

// Has the form of a LinkFactory, so that its address can take the Ethernet entry in the sender
// state.
HRESULT CreateEthernetLikeLink(SSenderState&, lt::ComPtr<ICommunicator>& out) {
    out = lt::ComPtr<ICommunicator>::Adopt(new EthernetLikeLink);
    return S_OK;
}

}  // namespace

TEST(SendingCardExports, OnAnEthernetEngineTheyAnswerNotSupportedAndLeaveTheFlags) {
    SSenderState& state = SenderState();
    LinkFactory nic = state.linkFactories[ZK4_LINK_ETHERNET];
    // The entry is replaced before the engine starts, since the start is what needs a link; the
    // old one is kept to be put back at the end.
    state.linkFactories[ZK4_LINK_ETHERNET] = &CreateEthernetLikeLink;
    ASSERT_EQ(Zk4CreateScreen(1, 64, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(ZK4_LINK_ETHERNET, const_cast<char*>("eth-test")), S_OK);
    // A flag set in advance shows whether a refused command clears or replaces the flags.
    ASSERT_EQ(Zk4SetBlockFlags(ZK4_BLOCK_COEF), S_OK);

    const uint8_t when[7] = {};
    uint8_t buffer[256] = {};
    EXPECT_EQ(Zk4SetSendingCardGama(0, 0, 2.2f), lt::E_UNSUPPORT);
    EXPECT_EQ(Zk4SetSendingCardDateTime(1, when), lt::E_UNSUPPORT);
    EXPECT_EQ(Zk4SendSending0x99Cmd(1, 2, 0, 0, when, 7), lt::E_UNSUPPORT);
    EXPECT_EQ(SetSendingEnableBackupMode(1, 1), lt::E_UNSUPPORT);
    EXPECT_EQ(Zk4SetSendingCardTestingMode(1, 1), lt::E_UNSUPPORT);
    // The flash and parameter commands answer with the general E_FAIL, the 0x99 commands above
    // with E_UNSUPPORT.
    EXPECT_EQ(Zk4ReadSendingFlash(0, buffer, 256, 0, 0), E_FAIL);
    EXPECT_EQ(Zk4WriteSendingFlash(0, buffer, 256, 0, 0), E_FAIL);
    EXPECT_EQ(Zk4ClearSendingFlash4kB(0, 0, 0), E_FAIL);
    EXPECT_EQ(Zk4SetSendingCardParam(nullptr, 0, buffer, 83), E_FAIL);
    int flags = 0;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, ZK4_BLOCK_COEF);
    EXPECT_EQ(EthernetLikeLink::s_cardCalls.load(), 0);

    // The flags, engine, screen and factory entry outlive the test, so they are reset here for the
    // tests that follow.
    Zk4SetBlockFlags(0);
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    state.linkFactories[ZK4_LINK_ETHERNET] = nic;
}

TEST_F(SendingCardTest, ASecondCommandDoesNotClearTheFlagsOfOneStillRunning) {
    // The first command waits a long time for an erase acknowledgement.
    m_sim.AddFault([](const SimFrame& f) { return SubCommand(f, 0x23); }, SimFault::kWithhold);
    std::thread slow([] { Zk4ClearSendingFlash64kB(0x70000, 0, 0); });
    // Gives the thread time to send its erase and start waiting, so that the next command really
    // overlaps with it.
    std::this_thread::sleep_for(200ms);
    const uint8_t cmd[2] = {1, 2};
    EXPECT_EQ(Zk4SendSendingCmd(cmd, 2), S_OK);
    int flags = 0;
    Zk4GetBlockFlags(&flags);
    // -1 is the state while a command runs. The raw command has already returned, so the value
    // must still belong to the erase.
    EXPECT_EQ(flags, -1);
    // Once the slow command has ended as well, nothing holds the flags and they must be back at 0.
    slow.join();
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
}
