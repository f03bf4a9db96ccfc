// The brightness over the serial link: one sending-card command, sent at once.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "serial/tests/SerialFixture.h"

using namespace std::chrono_literals;

namespace {

class SerialBrightness : public serialtest::SerialEngineTest {};

TEST_F(SerialBrightness, GoesToTheSendingCardWithTheColourTemperature) {
    ASSERT_EQ(Zk4SetBirghtness(64, 255, 128, 0, 255, 6500), S_OK);
    ASSERT_TRUE(m_sim.WaitForFrames(1, 2s));
    const std::vector<uint8_t> expected = {0x80, 0x11, 0x22, 0x33, 0x44, 147,  255,
                                           128,  0,    0xFF, 0x19, 0x64, 0x00, 0x00};
    EXPECT_EQ(m_sim.Frames()[0].bytes, expected);
    // The Ethernet triple is left alone.
    SSenderState& state = SenderState();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    EXPECT_EQ(std::vector<uint8_t>(state.brightness, state.brightness + 3),
              (std::vector<uint8_t>{255, 255, 255}));
}

}  // namespace
