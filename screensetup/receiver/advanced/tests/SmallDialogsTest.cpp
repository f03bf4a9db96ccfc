/*
 * Drives three small receiver dialogs by their control numbers and checks what keystrokes and
 * clicks leave in the receiver settings or the region data. Edits are stored while the operator
 * types, so the tests look at the stored value, the shown text, the messages and the modified mark
 * straight after typing. Closing is a step of its own: rejecting line blanking restores the
 * opening value, and the offsets dialog stays open while a value is out of range.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "Fixture.h"
#include "SmallDialogs.h"

namespace lt::screensetup::test {
namespace {

using SmallDialogsTest = DialogTest;

TEST_F(SmallDialogsTest, LineBlankingStoresInRangeAndCancelPutsTheOpeningValueBack) {
    G().SetLineBlanking(10);
    CLineBlankingSetting dlg(&G());
    EXPECT_EQ(Text(&dlg, 8166), "10");
    // Typed digit by digit: 1638 is accepted and stored, then the last digit makes 16384, one
    // above the largest accepted value.
    Type(&dlg, 8166, "16384");
    EXPECT_EQ(G().GetLineBlanking(), 1638);
    EXPECT_EQ(Text(&dlg, 8166), "1638") << "the refused value gives way to the stored one";
    EXPECT_EQ(m_prompter.Messages().size(), 1);
    Type(&dlg, 8166, "16383");
    EXPECT_EQ(G().GetLineBlanking(), 16383);
    Type(&dlg, 8166, "20");
    EXPECT_EQ(Modified(), 1);
    // Cleared so that the mark checked below can only come from reject.
    m_host.RcvParam().SetModified(0);
    dlg.reject();
    EXPECT_EQ(G().GetLineBlanking(), 10);
    EXPECT_EQ(Modified(), 1) << "putting it back is a change too";

    CLineBlankingSetting same(&G());
    m_host.RcvParam().SetModified(0);
    same.accept();
    EXPECT_EQ(Modified(), 0);
}

TEST_F(SmallDialogsTest, LineBlankingWritesUnderTheSetsLock) {
    G().SetLineBlanking(10);
    CLineBlankingSetting dlg(&G());
    // Another thread holding the set's lock holds the write back.
    std::atomic<bool> held{false}, release{false};
    // The order matters: this thread holds the lock before the main thread types, so the write has
    // to wait. The releaser checks after 100 ms that 10 is still stored and then lets go; it needs
    // a thread of its own because the main one is held up in Type.
    std::thread engine([&] {
        CZk4LockGuard hold(&G());
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(G().GetLineBlanking(), 10) << "no write while the engine holds the set";
        release = true;
    });
    Type(&dlg, 8166, "3");
    releaser.join();
    engine.join();
    EXPECT_EQ(G().GetLineBlanking(), 3);
}

TEST_F(SmallDialogsTest, SpecialModuleFlagAndLinesPerGroup) {
    G().SetIsSpecialMoudle(0);
    // A stored 0 shows as the first entry, 16; one step down the list stores 1.
    G().SetSPMLinePerOutput(0);
    CSpecailModuleSetting dlg(&G());
    dlg.show();
    auto* lines = FindControl<QComboBox>(&dlg, 8020);
    EXPECT_EQ(lines->currentText(), "16");
    lines->setFocus();
    QTest::keyClick(lines, Qt::Key_Down);
    EXPECT_EQ(G().GetSPMLinePerOutput(), 1);
    EXPECT_EQ(Modified(), 1);
    FindControl<QCheckBox>(&dlg, 8021)->click();
    EXPECT_EQ(G().IsSpecialMoudle(), 1);
}

TEST_F(SmallDialogsTest, OffsetsWriteTheirBytesAndTheOffsetFlag) {
    SRcvRegionData region;
    region.flags = SRcvRegionData::kInited;
    COutputOffset dlg(&region);
    Type(&dlg, 8067, "5");                  // J3
    EXPECT_EQ(region.outputOffsets[2], 5);  // stored as byte 15
    EXPECT_EQ(region.flags, SRcvRegionData::kInited | SRcvRegionData::kOutOffset);
    // With the last offset back at 0 the offset flag goes too, while kInited stays.
    Type(&dlg, 8067, "0");
    EXPECT_EQ(region.flags, SRcvRegionData::kInited);

    FindControl<QCheckBox>(&dlg, 8021)->setChecked(true);
    Type(&dlg, 8074, "7");  // J10
    // The ticked box links the outputs: one edit at index 9 (8074 less 8065) reaches all 16 bytes
    // and fields.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(region.outputOffsets[i], 7) << i;
        EXPECT_EQ(Text(&dlg, 8065 + i), "7") << i;
    }
    auto* j6 = FindControl<QLineEdit>(&dlg, 8070);
    j6->setCursorPosition(0);
    QTest::keyClick(j6, Qt::Key_0);  // "07": an edit that changes no value
    EXPECT_EQ(j6->text(), "07");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(region.outputOffsets[i], 7) << i;
    FindControl<QCheckBox>(&dlg, 8021)->setChecked(false);

    Type(&dlg, 8065, "300");
    // 300 does not fit a byte, which holds 300 - 256 = 44.
    EXPECT_EQ(region.outputOffsets[0], 44);
    EXPECT_EQ(m_prompter.Messages().size(), 1);
    dlg.show();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << "OK waits for a value in range";
    FindControl<QPushButton>(&dlg, 8025)->click();
    EXPECT_TRUE(std::all_of(std::begin(region.outputOffsets), std::end(region.outputOffsets),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(region.flags, SRcvRegionData::kInited);
    EXPECT_EQ(Text(&dlg, 8065), "0");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace lt::screensetup::test
