// The grey clock and grey compensation dialogs offscreen on the test host,
// each change read back from the host's parameter set.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <atomic>
#include <thread>

#include "DutyRatioSetting.h"
#include "GamaModify.h"
#include "GckSetting.h"
#include "GrayCompensionSet.h"
#include "SubDialogs.h"
#include "advanced/RcvSettingHigh.h"
#include "advanced/tests/Fixture.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::screensetup::test {
namespace {

using TimingDialogs = DialogTest;

// Stores the word with its high byte in bytes[0], so 0x8060 becomes 0x80, 0x60. The other fourteen
// bytes take the pattern 0xA2 to 0xAF, which lets a test notice a dialog that writes past the
// first two.
void SetWord(CHWParamRcvGeneral& g, uint16_t word) {
    SChipCustom c;
    for (int i = 0; i < 16; ++i) c.bytes[i] = uint8_t(0xA0 + i);
    c.bytes[0] = uint8_t(word >> 8);
    c.bytes[1] = uint8_t(word);
    g.SetChipCustom(c);
}

// The top bit of the word selects the independent clock and the rest is its divider. The expected
// texts fit 125 divided by the divider: the 96 stored for 1.3 MHz in the next test gives 1.302,
// and the serial clock's 20 gives 6.25. A divider the list does not have, such as 1000, opens at
// the nearest entry.
TEST_F(TimingDialogs, GreyClockOpensAtTheNearestDivider) {
    G().SetSerialClockFrequency(20);
    struct Case {
        uint16_t word;
        const char* shown;
    };
    for (const Case& c :
         {Case{0x8000 | 100, "1.3 MHz"}, Case{0x8000 | 115, "1.0 MHz"}, Case{0x8000 | 17, "7.8 MHz"},
          Case{0x8000 | 2, "41.7 MHz"}, Case{0x8000 | 1000, "0.2 MHz"},
          Case{0x8000, "6.3 MHz"},  // no divider: the serial clock's
          Case{100, "6.3 MHz"}}) {  // from SCK: the serial clock's
        SetWord(G(), c.word);
        CGckSetting dlg(&G());
        auto* list = FindControl<QComboBox>(&dlg, 8020);
        ASSERT_EQ(list->count(), 30);
        EXPECT_EQ(list->itemText(0), "41.7 MHz");
        EXPECT_EQ(list->currentText(), c.shown) << c.word;
        EXPECT_EQ(FindControl<QRadioButton>(&dlg, 8167)->isChecked(), (c.word & 0x8000) != 0) << c.word;
    }
    EXPECT_EQ(Modified(), 0) << "opening stores nothing";
}

// The steps alternate between the source buttons and the divider list and compare both bytes after
// each, because a source change may touch the top bit alone and a divider change must leave that
// bit as it was.
TEST_F(TimingDialogs, GreyClockSourceAndDividerStoreTheirBitsAlone) {
    SetWord(G(), 0);
    const SChipCustom before = G().GetChipCustom();
    CGckSetting dlg(&G());
    auto* list = FindControl<QComboBox>(&dlg, 8020);
    auto bytes = [&] { return std::pair{G().GetChipCustom().bytes[0], G().GetChipCustom().bytes[1]}; };

    FindControl<QRadioButton>(&dlg, 8167)->click();
    list->setCurrentIndex(list->findText("1.3 MHz"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    emit list->activated(list->currentIndex());
    EXPECT_EQ(bytes(), (std::pair<uint8_t, uint8_t>{0x80, 0x60}));
    for (int i = 2; i < 16; ++i) EXPECT_EQ(G().GetChipCustom().bytes[i], before.bytes[i]) << i;
    EXPECT_EQ(Modified(), 1);

    FindControl<QRadioButton>(&dlg, 8029)->click();
    EXPECT_EQ(bytes(), (std::pair<uint8_t, uint8_t>{0x00, 0x60})) << "the divider stays";
    list->setCurrentIndex(list->findText("0.2 MHz"));
    emit list->activated(list->currentIndex());
    EXPECT_EQ(bytes(), (std::pair<uint8_t, uint8_t>{0x02, 0x84})) << "644 kept while from SCK";
    FindControl<QRadioButton>(&dlg, 8167)->click();
    EXPECT_EQ(bytes(), (std::pair<uint8_t, uint8_t>{0x82, 0x84}));
    FindControl<QPushButton>(&dlg, 2)->click();
    EXPECT_EQ(bytes(), (std::pair<uint8_t, uint8_t>{0x82, 0x84})) << "Cancel undoes nothing";
    ASSERT_NE(FindSubDialog(8121, 48), nullptr);
}

// Text box, slider and spin buttons all lead to entry 0, whose range is 0 to 15, and each change
// has to show in the other controls too.
TEST_F(TimingDialogs, CompensationFollowsEachControlAndKeepsTheLimits) {
    G().SetGrayCompensation(0, 4);
    G().SetGrayCompensation(1, 9);
    CGrayCompensionSet dlg(&G());
    auto* slider = FindControl<QSlider>(&dlg, 8169);
    auto* spin = FindControl<QAbstractSpinBox>(&dlg, 8283);
    EXPECT_EQ(Text(&dlg, 8049), "4");
    EXPECT_EQ(slider->value(), 4);

    struct Case {
        const char* typed;
        int stored;
    };
    for (const Case& c : {Case{"20", 15}, Case{"-3", 0}, Case{"7", 7}}) {
        Type(&dlg, 8049, QString::fromLatin1(c.typed));
        EXPECT_EQ(G().GetGrayCompensation(0), c.stored) << c.typed;
        EXPECT_EQ(G().GetGrayCompensation(1), 0) << "the store clears entry 1";
        EXPECT_EQ(Text(&dlg, 8049), QString::number(c.stored)) << c.typed;
        EXPECT_EQ(slider->value(), c.stored) << c.typed;
    }
    slider->setValue(15);
    EXPECT_EQ(G().GetGrayCompensation(0), 15);
    EXPECT_EQ(Text(&dlg, 8049), "15");
    // Entry 1 serves as a marker here. A store would clear it, so a 7 that survives the step up
    // proves that 15 was not simply written again.
    G().SetGrayCompensation(1, 7);
    spin->stepBy(1);
    EXPECT_EQ(G().GetGrayCompensation(1), 7) << "up at 15 stores nothing";
    EXPECT_EQ(Text(&dlg, 8049), "15");
    spin->stepBy(-1);
    EXPECT_EQ(G().GetGrayCompensation(0), 14);
    EXPECT_EQ(slider->value(), 14);
    EXPECT_EQ(Modified(), 0) << "the caller marks the set";
}

// A typed value waits for the set's lock as a slider's does.
TEST_F(TimingDialogs, CompensationTypedWaitsForTheSetsLock) {
    G().SetGrayCompensation(0, 1);
    CGrayCompensionSet dlg(&G());
    std::atomic<int> stage{0};
    std::thread engine([&] {
        // The guard is released when the lambda ends, which is after stage becomes 2. The typing
        // below starts only once stage has left 0, so it is certain to meet a held lock.
        CZk4LockGuard hold(&G());
        stage = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(G().GetGrayCompensation(0), 1) << "nothing written while the engine holds the set";
        stage = 2;
    });
    while (stage.load() == 0) std::this_thread::yield();
    Type(&dlg, 8049, "6");
    // Type has returned, so its store is done. Had it not waited for the lock, stage would still
    // read 1 during the engine's 150 ms sleep.
    EXPECT_EQ(stage.load(), 2);
    engine.join();
    EXPECT_EQ(G().GetGrayCompensation(0), 6);
}

// From the advanced dialog: the close box keeps what was stored and the
// changed block marks the set.
TEST_F(TimingDialogs, CompensationFromTheAdvancedDialogMarksAChangedBlock) {
    G().SetGrayCompensation(0, 2);
    // Entry 1 must start at 0: a store clears it, so any other value would make typing the
    // unchanged 2 alter the block and set the mark.
    G().SetGrayCompensation(1, 0);
    CRcvSettingHigh advanced(&G());
    m_host.RcvParam().SetModified(0);
    // The unchanged value goes first, because the mark left by 9 would still be set when 2 is
    // checked.
    for (const char* typed : {"2", "9"}) {
        // Queued before the click, since the click does not return until the modal dialog closes;
        // the timer fires inside that dialog's event loop.
        QTimer::singleShot(0, [typed] {
            auto* d = qobject_cast<CGrayCompensionSet*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            Type(d, 8049, QString::fromLatin1(typed));
            d->close();
        });
        FindControl<QPushButton>(&advanced, 8058)->click();
        EXPECT_EQ(Modified(), typed[0] == '9') << typed;
    }
    EXPECT_EQ(G().GetGrayCompensation(0), 9);
}

// The shipped English file names each dialog and its controls.
TEST_F(TimingDialogs, TheShippedEnglishTexts) {
    // Set before Init and before the dialogs are made, as they take their texts while being built.
    m_host.SetLanguageFile(QStringLiteral(LT_SOURCE_DIR "/app/shell/ship/Language/Multi_eng.ini"));
    IZk4ScreenSetup* entry = nullptr;
    ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
    ASSERT_EQ(entry->Init(&m_host), S_OK);
    CGckSetting gck(&G());
    EXPECT_EQ(gck.windowTitle(), "GCK Setting");
    EXPECT_EQ(FindControl<QRadioButton>(&gck, 8167)->text(), "Independent clock");
    CGrayCompensionSet compensation(&G());
    EXPECT_EQ(compensation.windowTitle(), "Grey Compensation");
    CDutyRatioSetting duty(&G());
    EXPECT_EQ(duty.windowTitle(), "Duty Ratio");
    EXPECT_EQ(FindControl<QPushButton>(&duty, 2)->text(), "Cancel");
    CGamaModify gamma(&G());
    EXPECT_EQ(gamma.windowTitle(), "Gamma Correction");
    EXPECT_EQ(FindControl<CGridCtrl>(&gamma, 8203)->GetItemText(0, 3), "Blue");
}

}  // namespace
}  // namespace lt::screensetup::test
