// The brightness dialog without a sending card, and the blocks it writes.
#include <QTest>

#include "BrightAdjFixture.h"

namespace lt::maintenance::test {
namespace {

using Block = std::array<uint8_t, 7>;

TEST(BrightBlocks, TheSendingCardsBlockTheDefaultTableAndTheReloadCommand) {
    struct SCase {
        float brightness;
        int32_t kelvin;
        Block block;
    };
    const SCase cases[] = {
        {0.5f, 0, {193, 255, 255, 255, 255, 0, 0}},
        {1.0f, 6500, {255, 255, 255, 255, 255, 0x19, 0x64}},
        {1.0f, 3000, {255, 255, 237, 95, 255, 0x0B, 0xB8}},
        {0.0f, 0, {0, 255, 255, 255, 255, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << " " << c.kelvin);
        EXPECT_EQ(SendingCardBrightnessBlock(c.brightness, c.kelvin), c.block);
    }
    const auto& table = DefaultBrightnessTable();
    for (int i = 0; i <= 76; ++i) EXPECT_EQ(table[size_t(i)], 217) << i;
    EXPECT_EQ(table[77], 215);
    EXPECT_EQ(table[126], 47);
    EXPECT_EQ(table[127], 38);
    const auto command = BrightnessReloadCommand();
    EXPECT_EQ(command[0], 0xAA);
    EXPECT_EQ(command[1], 0x44);
    EXPECT_EQ(command[2], 3);
    EXPECT_TRUE(std::all_of(command.begin() + 3, command.begin() + 261, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(command[261], 0x47);
}

using BrightAdjNoCard = BrightAdjTestOn<::testing::Test>;

TEST_F(BrightAdjNoCard, TheTemperatureListOffers2000To9200) {
    struct SCase {
        int kelvin;
        QString selected;
    };
    for (const SCase& c : {SCase{4200, "4500"}, SCase{2000, "2000"}, SCase{9500, ""}}) {
        SCOPED_TRACE(c.kelvin);
        m_config.SetColorTempture(uint16_t(c.kelvin));
        m_bright.reset();
        QComboBox* list = Bright().TemperatureList();
        ASSERT_EQ(list->count(), 14);
        EXPECT_EQ(list->itemText(0), "2000");
        EXPECT_EQ(list->itemText(13), "9200");
        EXPECT_EQ(list->currentText(), c.selected);
    }
}

TEST_F(BrightAdjNoCard, TheBrightnessGoesToTheSettings) {
    m_config.SetGlobalBrightness(30);
    Bright();
    EXPECT_EQ(Bright().Slider()->value(), 30);
    EXPECT_FLOAT_EQ(output::PlaybackValues().brightness.load(), 0.3f);
    EXPECT_EQ(Bright().Button(1852)->text(), "IDS_BRIGHT_SAVE");

    // The slider takes effect at once.
    Bright().Slider()->setValue(50);
    EXPECT_FLOAT_EQ(output::PlaybackValues().brightness.load(), 0.5f);
    EXPECT_EQ(Text(1854), "50%");
    EXPECT_EQ(m_config.GetGlobalBrightness(), 30);

    // Enter stores it and leaves the dialog open.
    Bright().show();
    Bright().Slider()->setValue(70);
    QTest::keyClick(&Bright(), Qt::Key_Return);
    EXPECT_EQ(m_config.GetGlobalBrightness(), 70);
    EXPECT_TRUE(Bright().isVisible());

    // Save stores round(100 x brightness) only.
    output::PlaybackValues().brightness = 0.456f;
    Bright().Button(1852)->click();
    EXPECT_EQ(m_config.GetGlobalBrightness(), 46);
    EXPECT_EQ(shown, QStringList{"IDS_BRIGHT_SAVE_SUCCEEDED"});
    EXPECT_TRUE(Bright().IsIdle());
}

}  // namespace
}  // namespace lt::maintenance::test
