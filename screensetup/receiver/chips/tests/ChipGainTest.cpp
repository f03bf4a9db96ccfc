// The current-gain dialogs: the currents their codes give, their register
// maps as image diffs, and what OK, Cancel, the defaults and the remembered
// settings do.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <memory>

#include "ChipFixture.h"
#include "ChipGain.h"

namespace lt::screensetup::test {
namespace {

using ChipGainTest = ChipTest;
using E = EGainMember;

std::unique_ptr<CChipGainDialog> Make(E member, CHWParamRcvGeneral* g) {
    switch (member) {
        case E::kMbi5042:
            return std::make_unique<CChipSetting_MBI5042>(g);
        case E::kMbi5050:
            return std::make_unique<CChipSetting_MBI5050>(g);
        case E::kMbi5053:
            return std::make_unique<CChipSetting_MBI5053>(g);
        case E::kMy9266:
            return std::make_unique<CChipSetting_MY9266>(g);
        case E::kMy9268:
            return std::make_unique<CChipSetting_MY9268>(g);
        case E::kSum2030:
            return std::make_unique<CChipSetting_SUM2030>(g);
    }
    return nullptr;
}

QString TextOf(QWidget* dlg, int id) {
    if (auto* label = FindControl<QLabel>(dlg, id)) return label->text();
    return FindControl<QLineEdit>(dlg, id)->text();
}

TEST_F(ChipGainTest, CurrentsAtOneCodeAndResistor) {
    struct Case {
        E member;
        uint8_t chip;
        int code;
        const char *gain, *current, *percent;
    } cases[] = {
        {E::kMbi5042, 16, 43, "1.0", "14.25 mA", "102%"}, {E::kMbi5050, 17, 43, "1.0", "15.48 mA", "102%"},
        {E::kMbi5053, 28, 43, "1.0", "14.25 mA", "102%"}, {E::kMy9266, 25, 43, "0.5", "10.21 mA", "52%"},
        {E::kSum2030, 30, 43, "0.6", "9.50 mA", "63%"},   {E::kMy9268, 20, 255, "1.0", "18.00 mA", "100%"},
    };
    for (const Case& c : cases) {
        G().SetChipType(c.chip);
        chips::ChipMemory(GainMember(c.member).className).gainAdjust = true;
        G().SetRedCurrent(c.code);
        auto dlg = Make(c.member, &G());
        EXPECT_EQ(C<QSlider>(dlg.get(), 8123)->value(), c.code) << int(c.chip);
        EXPECT_EQ(TextOf(dlg.get(), 8261), c.gain) << int(c.chip);
        EXPECT_EQ(TextOf(dlg.get(), 8267), c.current) << int(c.chip);
        EXPECT_EQ(TextOf(dlg.get(), 1054), c.percent) << int(c.chip);
        EXPECT_TRUE(C(dlg.get(), 8050)->isVisibleTo(dlg.get()));
        // A resistor of 0 gives no current.
        Type(dlg.get(), 8050, "0");
        EXPECT_EQ(TextOf(dlg.get(), 8267), "") << int(c.chip);
        Type(dlg.get(), 8050, "x");
        EXPECT_EQ(TextOf(dlg.get(), 8050), "0") << "refused, the value before kept";
        EXPECT_EQ(m_prompter.Messages().back(), "Please enter an integer.");
    }
    // Gain adjustment off hides the current controls.
    G().SetChipType(17);
    chips::ChipMemory("CChipSetting_MBI5050").gainAdjust = false;
    CChipSetting_MBI5050 off(&G());
    for (int id : {8050, 8261, 8267, 1186, 8264}) EXPECT_FALSE(C(&off, id)->isVisibleTo(&off)) << id;
    C<QCheckBox>(&off, 8022)->click();
    EXPECT_TRUE(C(&off, 8267)->isVisibleTo(&off));
    EXPECT_TRUE(chips::ChipMemory("CChipSetting_MBI5050").gainAdjust);
}

// Every register switch of every member: what it writes into a blank image
// and that a dialog opened on the result shows it again.
TEST_F(ChipGainTest, RegisterSwitchesWriteTheirBits) {
    struct Case {
        E member;
        uint8_t chip;
        int control;  // a check box or the radio that sets the bits
        std::vector<int> bytes;
        uint8_t bits;
    } cases[] = {
        {E::kMbi5050, 17, 8031, {2, 4, 6}, 0x10}, {E::kMbi5050, 17, 8029, {2, 4, 6}, 0x20},
        {E::kMbi5053, 28, 8296, {2, 4, 6}, 0x80}, {E::kMbi5053, 28, 8024, {2, 4, 6}, 0x40},
        {E::kMbi5053, 28, 8026, {3, 5, 7}, 0x40}, {E::kMbi5053, 28, 8167, {2, 4, 6}, 0x20},
        {E::kMbi5053, 28, 8031, {3, 5, 7}, 0x80}, {E::kMy9266, 25, 8023, {2, 4, 6}, 0x02},
        {E::kMy9266, 25, 8169, {2, 4, 6}, 0x01},  {E::kMy9266, 25, 8177, {2}, 0x40},
        {E::kMy9266, 25, 8179, {4}, 0x40},        {E::kMy9266, 25, 8181, {6}, 0x40},
        {E::kMy9268, 20, 8023, {2}, 0x02},        {E::kMy9268, 20, 8169, {2}, 0x01},
    };
    for (const Case& c : cases) {
        G().SetChipType(c.chip);
        SetBytes({});
        auto dlg = Make(c.member, &G());
        auto* control = C<QAbstractButton>(dlg.get(), c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isChecked()) << c.control;
        control->click();
        Image expected{};
        for (int b : c.bytes) expected[size_t(b)] = c.bits;
        EXPECT_EQ(Bytes(), expected) << c.control;
        auto again = Make(c.member, &G());
        EXPECT_TRUE(C<QAbstractButton>(again.get(), c.control)->isChecked()) << c.control;
    }

    // MBI5050: bit 5 set means the source from GCLK, so a blank image opens
    // on the independent clock.
    G().SetChipType(17);
    SetBytes({});
    CChipSetting_MBI5050 gclk(&G());
    EXPECT_TRUE(C<QRadioButton>(&gclk, 8167)->isChecked());

    // MY9266 low-grey compensation: whole bytes 8 and 9, 0 to 255.
    G().SetChipType(25);
    Image grey{};
    grey[8] = 7;
    SetBytes(grey);
    CChipSetting_MY9266 my(&G());
    EXPECT_EQ(TextOf(&my, 8413), "7");
    Type(&my, 8413, "200");
    Type(&my, 8414, "12");
    grey[8] = 200;
    grey[9] = 12;
    EXPECT_EQ(Bytes(), grey);
    Type(&my, 8414, "256");
    EXPECT_EQ(Bytes(), grey);
    EXPECT_EQ(TextOf(&my, 8414), "12");
    EXPECT_EQ(m_prompter.Messages().back(), "Please enter an integer between 0 and 255.");

    // SUM2030: bits 7-5 of byte 3 = 7 are no grey level; an item chosen
    // writes its index into bytes 3, 5 and 7.
    G().SetChipType(30);
    Image sum{};
    sum[3] = 0xE0 | 0x08;
    sum[5] = 0x1F;
    SetBytes(sum);
    CChipSetting_SUM2030 s(&G());
    auto* grade = C<QComboBox>(&s, 8020);
    EXPECT_EQ(grade->currentIndex(), -1);
    EXPECT_EQ(grade->itemText(0), Text("IDS_ScreenSetup_GrayLevel_16"));
    EXPECT_EQ(C<QComboBox>(&s, 8022)->currentIndex(), 1);
    grade->setCurrentIndex(3);
    emit grade->activated(3);
    sum[3] = 0x60 | 0x08;
    sum[5] = 0x60 | 0x1F;
    sum[7] = 0x60;
    EXPECT_EQ(Bytes(), sum);
}

TEST_F(ChipGainTest, SlidersWriteTheirGainBits) {
    // Link off: only bits 0-5 of the moved channel's byte.
    G().SetChipType(28);
    Image image;
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(0xC0 + i);
    SetBytes(image);
    CChipSetting_MBI5053 mbi(&G());
    C<QSlider>(&mbi, 8123)->setValue(9);
    image[3] = 0xC0 | 9;
    EXPECT_EQ(Bytes(), image);
    EXPECT_EQ(Modified(), 0) << "the byte members leave the mark to OK";

    // MBI5050: byte 3 = 0xC5 is code 5; red to 7 keeps bits 6-7.
    G().SetChipType(17);
    Image five{};
    five[3] = 0xC5;
    SetBytes(five);
    CChipSetting_MBI5050 m50(&G());
    EXPECT_EQ(C<QSlider>(&m50, 8123)->value(), 5);
    C<QSlider>(&m50, 8123)->setValue(7);
    EXPECT_EQ(Bytes()[3], 0xC7);

    // Link on: every channel takes the code, its percentage and its current
    // through its own resistor.
    G().SetChipType(16);
    chips::ChipMemory("CChipSetting_MBI5042") = {{1000, 2000, 1000, 1000}, true, true};
    CChipSetting_MBI5042 linked(&G());
    C<QSlider>(&linked, 8124)->setValue(43);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(C<QSlider>(&linked, 8123 + ch)->value(), 43) << ch;
        EXPECT_EQ(TextOf(&linked, 1054 + ch), "102%") << ch;
    }
    EXPECT_EQ(G().GetRedCurrent(), 43);
    EXPECT_EQ(G().GetBlueCurrent(), 43);
    EXPECT_EQ(G().GetVirtualRedCurrent(), 43);
    EXPECT_EQ(TextOf(&linked, 8267), "14.25 mA");
    EXPECT_EQ(TextOf(&linked, 8268), "7.12 mA") << "green through 2000 ohms";
    EXPECT_EQ(Modified(), 1) << "MBI5042 marks the set as the slider moves";

    G().SetChipType(25);
    SetBytes({});
    chips::ChipMemory("CChipSetting_MY9266").link = true;
    CChipSetting_MY9266 my(&G());
    EXPECT_EQ(C<QSlider>(&my, 8123)->maximum(), 63);
    C<QSlider>(&my, 8125)->setValue(60);
    Image sixty{};
    sixty[3] = sixty[5] = sixty[7] = 60;
    EXPECT_EQ(Bytes(), sixty);
}

TEST_F(ChipGainTest, CancelAndOk) {
    // Byte members: Cancel writes the opening image back, the mark stays.
    G().SetChipType(17);
    Image image{};
    image[3] = 0x45;
    SetBytes(image);
    {
        CChipSetting_MBI5050 dlg(&G());
        C<QSlider>(&dlg, 8123)->setValue(2);
        C<QRadioButton>(&dlg, 8031)->click();
        G().SetModified(1);
        dlg.reject();
        EXPECT_EQ(Bytes(), image);
        EXPECT_EQ(Modified(), 1);
    }
    // OK after changes undone by hand marks nothing; a real change marks.
    G().SetModified(0);
    {
        CChipSetting_MBI5050 dlg(&G());
        C<QSlider>(&dlg, 8123)->setValue(2);
        C<QSlider>(&dlg, 8123)->setValue(5);
        dlg.accept();
        EXPECT_EQ(Modified(), 0);
    }
    {
        CChipSetting_MBI5050 dlg(&G());
        C<QSlider>(&dlg, 8123)->setValue(2);
        dlg.accept();
        EXPECT_EQ(Modified(), 1);
    }
    // MBI5042 gives back its four codes only.
    G().SetChipType(16);
    G().SetRedCurrent(10);
    G().SetGreenCurrent(11);
    G().SetBlueCurrent(12);
    G().SetVirtualRedCurrent(13);
    {
        CChipSetting_MBI5042 dlg(&G());
        C<QSlider>(&dlg, 8123)->setValue(40);
        C<QSlider>(&dlg, 8126)->setValue(41);
        dlg.reject();
    }
    EXPECT_EQ((std::array<int, 4>{G().GetRedCurrent(), G().GetGreenCurrent(), G().GetBlueCurrent(),
                                  int(G().GetVirtualRedCurrent())}),
              (std::array<int, 4>{10, 11, 12, 13}));
}

TEST_F(ChipGainTest, DefaultsAndRememberedSettings) {
    // A resistor typed for MBI5051 starts the MBI5052 and MBI5053 dialogs,
    // not the MBI5050 one.
    G().SetChipType(18);
    {
        CChipSetting_MBI5053 dlg(&G());
        Type(&dlg, 8051, "1500");
    }
    for (uint8_t chip : {uint8_t(27), uint8_t(28)}) {
        G().SetChipType(chip);
        CChipSetting_MBI5053 dlg(&G());
        EXPECT_EQ(TextOf(&dlg, 8051), "1500") << int(chip);
    }
    G().SetChipType(17);
    CChipSetting_MBI5050 other(&G());
    EXPECT_EQ(TextOf(&other, 8051), "1000");

    // SUM2030's default turns link off for this and the next dialog and
    // writes code 43 without marking.
    G().SetChipType(30);
    SetBytes({});
    chips::ChipMemory("CChipSetting_SUM2030").link = true;
    {
        CChipSetting_SUM2030 dlg(&G());
        EXPECT_TRUE(C<QCheckBox>(&dlg, 8021)->isChecked());
        C<QPushButton>(&dlg, 8025)->click();
        EXPECT_FALSE(C<QCheckBox>(&dlg, 8021)->isChecked());
        EXPECT_EQ(C<QSlider>(&dlg, 8124)->value(), 43);
    }
    Image sum{};
    sum[2] = sum[4] = sum[6] = 43;
    EXPECT_EQ(Bytes(), sum);
    EXPECT_EQ(Modified(), 0);
    CChipSetting_SUM2030 next(&G());
    EXPECT_FALSE(C<QCheckBox>(&next, 8021)->isChecked());

    // MY9268's default is the chip's own through the setters, and marks.
    G().SetChipType(20);
    SetBytes({});
    CChipSetting_MY9268 my(&G());
    C<QPushButton>(&my, 8025)->click();
    Image mid{};
    mid[3] = mid[5] = mid[7] = 127;
    EXPECT_EQ(Bytes(), mid);
    EXPECT_EQ(TextOf(&my, 1055), "50%");
    EXPECT_EQ(Modified(), 1);
}

}  // namespace
}  // namespace lt::screensetup::test
