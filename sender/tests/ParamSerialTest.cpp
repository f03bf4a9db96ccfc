// The brightness over the serial link: one sending-card command, sent at once.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "serial/tests/SerialFixture.h"
#include "zk4common/HWParamReceiver.h"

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

// The erase waits send filler frames, which the serial link does not have:
// the write must go on to its pages instead of ending at the first wait.
class SerialParamWrite : public serialtest::SerialEngineTest {};

TEST_F(SerialParamWrite, AModuleWriteCompletesWithoutFillerFrames) {
    CHWParamReceiver set;
    std::vector<uint8_t> image(size_t(set.GetFileLength()));
    ASSERT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size())), S_OK);
    ASSERT_EQ(Zk4WriteHWParamToModule(image.data(), int(image.size()), 255), S_OK);
    const auto progress = serialtest::EventLog::Get().Of(3);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().value, 0x10064);
    // Six bank erases, then the table pages: more than the erases crossed.
    EXPECT_GT(m_sim.Frames(lt::test::SimFrame::kData).size(), 6u);
}

}  // namespace
