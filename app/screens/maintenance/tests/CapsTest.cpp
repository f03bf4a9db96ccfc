/*
 * Checks what a sending card can do, judged by its type and version: the feature mask, the flash
 * blocks for program and brightness, and the number of ports offered. The first two tests pass
 * type and version explicitly and compare with tables of cases. The short forms take the type from
 * the shared SendingCardState instead, so that test saves the state and puts it back. The port
 * test drives the dialog without showing it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "ltapp/maintenance/SendingCardCaps.h"
#include "ltapp/output/SenderEvents.h"

namespace lt::maintenance {
namespace {

struct FeatureCase {
    uint8_t type;
    int major, minor;
    uint32_t mask;
};

TEST(SendingCardCaps, FeatureMaskByTypeAndVersion) {
    // The cases sit on both sides of each version step. Major counts before minor: 9.99 is still
    // below 10.60, and 11.0 is above it.
    const FeatureCase cases[] = {
        {0, 10, 59, 1537}, {0, 10, 60, 1729},  {0, 9, 99, 1537},   {0, 11, 0, 1729},
        {1, 1, 9, 0x6FF},  {1, 1, 10, 0x1EFF}, {1, 1, 26, 0x1FFF}, {1, 2, 0, 0x1FDF},
        {2, 1, 9, 0x6FF},  {2, 2, 0, 0x1FDF},  {3, 0, 0, 16095},   {5, 2, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSendingCardFeatures(c.type, c.major, c.minor), c.mask)
            << "type " << int(c.type) << " " << c.major << "." << c.minor;
        // The program operations follow bit 0x40.
        EXPECT_EQ((c.mask & kFeatureProgram) != 0,
                  (c.type == 0 && c.mask == 1729) || (c.type >= 1 && c.type <= 3))
            << int(c.type);
    }
}

TEST(SendingCardCaps, FlashBlocksByType) {
    struct Case {
        uint8_t type;
        int kind, major;
        int has;
        SFlashBlock block;
    };
    const Case cases[] = {
        {0, kFlashBlockProgram, 10, 1, {0, 196608, 0, false}},
        {3, kFlashBlockProgram, 1, 1, {0, 196608, 0, false}},
        {1, kFlashBlockProgram, 1, 1, {1, 1310720, 0, true}},
        {2, kFlashBlockProgram, 2, 1, {1, 1310720, 0, false}},
        {0, kFlashBlockBrightness, 10, 1, {0, 7, 0x30000, false}},
        {1, kFlashBlockBrightness, 1, 1, {0, 7, 0x30000, true}},
        {1, kFlashBlockBrightness, 2, 1, {0, 7, 0x30000, false}},
        {3, kFlashBlockBrightness, 1, 1, {0, 7, 0x30000, false}},
        {5, kFlashBlockProgram, 1, 0, {}},
        {5, kFlashBlockBrightness, 1, 0, {}},
        {0, 2, 10, 0, {}},
    };
    for (const auto& c : cases) {
        // Filled with values no case expects in the numeric fields, so one the call leaves unset
        // shows up.
        SFlashBlock b{9, 9, 9, true};
        ASSERT_EQ(GetSendingCardFlashBlock(c.type, c.kind, c.major, 0, b), c.has)
            << int(c.type) << "/" << c.kind;
        if (!c.has) continue;
        EXPECT_EQ(b.flashSelect, c.block.flashSelect) << int(c.type) << "/" << c.kind;
        EXPECT_EQ(b.length, c.block.length) << int(c.type) << "/" << c.kind;
        EXPECT_EQ(b.address, c.block.address) << int(c.type) << "/" << c.kind;
        EXPECT_EQ(b.style4k, c.block.style4k) << int(c.type) << "/" << c.kind;
    }
}

TEST(SendingCardCaps, ShortFormsReadTheSendingCardState) {
    auto& state = output::SendingCardState();
    const auto saved = state;
    state.type = 1;
    // High byte major, low byte minor: 0x0110 is 1.16, between the steps at 1.10 and 1.26, hence
    // 0x1EFF.
    state.version = 0x0110;
    SFlashBlock b;
    EXPECT_EQ(GetSendingCardFeatures(CurrentSendingCardMajor(), CurrentSendingCardMinor()), 0x1EFFu);
    ASSERT_EQ(GetSendingCardFlashBlock(kFlashBlockProgram, 1, 16, b), 1);
    EXPECT_EQ(b.length, 1310720);
    // Only the type changes; the same arguments now find no block.
    state.type = 5;
    EXPECT_EQ(GetSendingCardFlashBlock(kFlashBlockProgram, 1, 16, b), 0);
    state = saved;
}

TEST(SendingCardCaps, PortDialogOffersFourPortsOnlyForTypesOneAndTwo) {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
    for (auto [type, ports] : {std::pair{0, 2}, {1, 4}, {2, 4}, {3, 2}}) {
        CNetPortSelectDlg dlg;
        dlg.SetType(uint8_t(type));
        dlg.InitDialog();
        EXPECT_EQ(dlg.Combo()->count(), ports) << type;
        EXPECT_EQ(dlg.Combo()->currentIndex(), 0);
        if (ports == 4) {
            // Index 3 exists only with four ports, and the accepted port is the zero-based index.
            dlg.Combo()->setCurrentIndex(3);
            dlg.accept();
            EXPECT_EQ(dlg.Port(), 3);
        }
    }
}

}  // namespace
}  // namespace lt::maintenance
