// Card flash and coefficient writes over the serial link: each packet crosses
// as a data frame the sending card acknowledges.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "SenderState.h"
#include "serial/tests/SerialFixture.h"

using namespace std::chrono_literals;
using lt::test::SimFrame;

namespace {

// Drives the card flash, coefficient and module state calls over the simulated serial link and
// checks the bytes that reach it. Each test makes its engine calls first, then has Packets() strip
// the recorded data frames down to their command packets, which are compared in sending order. The
// coefficients and SenderState() are shared beyond a single test, so set-up and tear-down both
// reset them.
class SerialCoefFlash : public serialtest::SerialEngineTest {
protected:
    void SetUp() override {
        SerialEngineTest::SetUp();
        SenderState().flashPausePercent = 1;
        Zk4ClearChromaCCoefData();
    }
    void TearDown() override {
        Zk4ClearChromaCCoefData();
        SenderState().flashPausePercent = 100;
        SerialEngineTest::TearDown();
    }
    // The command packets of the data frames on output 0.
    std::vector<std::vector<uint8_t>> Packets() {
        std::vector<std::vector<uint8_t>> out;
        // A frame must exceed 8 bytes because 4 are cut from each end; the packet kept then has at
        // least one byte, so reading its index 0 is valid.
        for (const SimFrame& f : m_sim.Frames(SimFrame::kData))
            if (f.bytes.size() > 8 && f.bytes[1] == 0)
                out.emplace_back(f.bytes.begin() + 4, f.bytes.end() - 4);
        return out;
    }
};

TEST_F(SerialCoefFlash, FlashPacketsAndACoefficientWriteCrossTheSendingCard) {
    ASSERT_EQ(Zk4ClearFlashSector(0, 0, 9), S_OK);
    std::vector<uint8_t> data(256);
    // Each byte value occurs once, so a lost, repeated or shifted byte shows in the comparison
    // below.
    for (int i = 0; i < 256; ++i) data[size_t(i)] = uint8_t(i);
    ASSERT_EQ(Zk4AddCCCoef(5, data.data(), int(data.size())), S_OK);
    ASSERT_EQ(Zk4WriteCCCoefToRcvCard(0), S_OK);
    const auto packets = Packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0][0], 0x26);
    EXPECT_EQ(packets[0][7], 0x09);
    EXPECT_EQ(packets[1][0], 0x06);  // erase of block 3 for card 5
    EXPECT_EQ(packets[1][4], 5);
    EXPECT_EQ(packets[1][7], 3);
    // 10 bytes come before the 256 coefficient bytes, giving 266.
    ASSERT_EQ(packets[2].size(), 266u);
    EXPECT_EQ(packets[2][5], 0x85);
    EXPECT_EQ(std::vector<uint8_t>(packets[2].begin() + 10, packets[2].end()), data);
    EXPECT_EQ(serialtest::EventLog::Get().Of(9).back().value, 0x10064);
}

TEST_F(SerialCoefFlash, AModuleStateWithoutAnAnswerWaitsTheSerialTime) {
    uint8_t state[8] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Zk4MDetectMoudleState(0, 0, state, 8), E_FAIL);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);
    // Starts at a value other than the expected 0, so the check proves the call wrote it and that
    // the failed command left no block flag set.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    const auto packets = Packets();
    // A single packet shows that the request went out once and was not repeated during the wait.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0][0], 0x13);
}

}  // namespace
