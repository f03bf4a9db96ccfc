// The brightness dialog saving into the sending card on the simulator.
#include "BrightAdjFixture.h"
#include "SerialCardLink.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {
namespace {

using Bytes = std::vector<uint8_t>;

class BrightAdjSerial : public BrightAdjTestOn<::testing::Test> {
protected:
    void SetUp() override {
        BrightAdjTestOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        if (!m_link.pair.Ok()) GTEST_SKIP() << m_link.pair.Error();
        ASSERT_TRUE(m_link.Start());
        m_config.SetIsUseSendCard(1);
        output::SendingCardState().port = 1;
        output::SendingCardState().autoBrightness = 0;
    }
    void TearDown() override {
        m_bright.reset();
        m_link.Stop();
        BrightAdjTestOn<::testing::Test>::TearDown();
    }
    bool Save() {
        Bright().Button(1852)->click();
        return lt::test::WaitFor([&] { return !shown.isEmpty() && Bright().IsIdle(); }, 60000);
    }
    size_t ReloadCommands() {
        const auto command = BrightnessReloadCommand();
        size_t n = 0;
        for (const auto& f : m_sim.Frames()) n += f.bytes == Bytes(command.begin(), command.end());
        return n;
    }

    SSerialCardLink m_link;
    lt::test::CSendingCardSimulator& m_sim = m_link.sim;
};

TEST_F(BrightAdjSerial, TheBlockGoesToTheFlashAndTheCardReloadsIt) {
    struct SCase {
        const char* name;
        uint8_t type;
        uint16_t version;
        float brightness;
        int kelvin;  // 0: colour temperature off
        Bytes block;
        size_t reloads;
    };
    const SCase cases[] = {
        {"type 1 below 2.00, 4-KB style", 1, 0x0119, 0.5f, 0, {193, 255, 255, 255, 255, 0, 0}, 1},
        {"type 0 with 6500 K", 0, 0x0A3B, 1.0f, 6500, {255, 255, 255, 255, 255, 0x19, 0x64}, 1},
        {"type 3: no command", 3, 0x0200, 1.0f, 3000, {255, 255, 237, 95, 255, 0x0B, 0xB8}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_bright.reset();
        m_sim.ClearFrames();
        m_sim.ProgramFlash(0, 0x30000, Bytes(7, 0x11));
        output::SendingCardState().type = c.type;
        output::SendingCardState().version = c.version;
        output::PlaybackValues().colorTemp = c.kelvin ? c.kelvin : 6500;
        output::PlaybackValues().useColorTemp = c.kelvin != 0;
        output::PlaybackValues().brightness = c.brightness;
        shown.clear();
        ASSERT_TRUE(Save());
        EXPECT_EQ(shown, QStringList{"IDS_BRIGHT_SAVE_SUCCEEDED"});
        EXPECT_EQ(m_sim.ReadFlash(0, 0x30000, 7), c.block);
        EXPECT_EQ(ReloadCommands(), c.reloads);
        EXPECT_TRUE(Bright().Button(1852)->isEnabled());
    }
}

TEST_F(BrightAdjSerial, AWithheldAcknowledgementFailsTheSave) {
    output::SendingCardState().type = 0;
    output::SendingCardState().version = 0x0A3B;
    m_sim.AddFault([](const lt::test::SimFrame& f) { return f.kind == lt::test::SimFrame::kFlash; },
                   lt::test::SimFault::kWithhold, -1);
    ASSERT_TRUE(Save());
    EXPECT_EQ(shown, QStringList{"IDS_BRIGHT_SAVE_FAILED"});
    EXPECT_EQ(ReloadCommands(), 0u);
}

TEST_F(BrightAdjSerial, WithoutTheCardsPortNothingIsManual) {
    output::SendingCardState().port = 0;
    EXPECT_EQ(Text(1290), "IDS_BRIGHT_NO_SC_CANNOT_MANUAL");
    EXPECT_FALSE(Bright().Slider()->isEnabled());
    EXPECT_FALSE(Bright().Button(1852)->isEnabled());
    output::SendingCardState().port = 1;
    Bright().OnTimer();
    EXPECT_EQ(Text(1290), "IDS_BRIGHT_MANUAL_TUNE");
    EXPECT_TRUE(Bright().Slider()->isEnabled());
}

}  // namespace
}  // namespace lt::maintenance::test
