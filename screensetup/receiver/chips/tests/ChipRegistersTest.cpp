// The SCL8060 register dialogs, the lamp chips' level times, the raw
// register bytes and the parameters page's chip buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ChipFixture.h"
#include "ChipGain.h"
#include "ChipRegisters.h"
#include "ChipScl8060.h"
#include "ClockDividers.h"
#include "DialogFixture.h"
#include "RcvSettingTab1.h"
#include "SubDialogs.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup::test {
namespace {

using ChipRegistersTest = ChipTest;

// Both chips go through their common base, so one loop can run the same checks on each.
std::unique_ptr<CSclRegisterDialog> Scl(bool a7, CHWParamRcvGeneral* g) {
    if (a7) return std::make_unique<CChipSetting_SCL8060A7>(g);
    return std::make_unique<CChipSetting_SCL8060>(g);
}

TEST_F(ChipRegistersTest, Scl8060ClockWordAndEncoding) {
    for (bool a7 : {false, true}) {
        G().SetChipType(a7 ? 23 : 21);
        Image image{};
        // Byte 1 = 0x7D, or 125, is an exact table entry and selects item 25.
        image[1] = 0x7D;
        SetBytes(image);
        {
            auto dlg = Scl(a7, &G());
            auto* clock = C<QComboBox>(dlg.get(), 8027);
            EXPECT_EQ(clock->currentIndex(), 25) << a7;
            EXPECT_EQ(clock->currentText(), "1.0 MHz");
        }
        // 19 lies between 18 and 20: the lower; any encoding writes it back
        // as 18 with bit 7 of byte 0 kept, bits 2-0 of byte 2 set and the
        // RESET byte cleared.
        image = {};
        image[0] = 0x80;
        image[1] = 0x13;
        image[8] = 0x33;
        SetBytes(image);
        auto dlg = Scl(a7, &G());
        // Item 14 is the entry for 18, the lower neighbour of the stored 19.
        EXPECT_EQ(C<QComboBox>(dlg.get(), 8027)->currentText(), ClockText(14));
        // This box has nothing to do with the clock, yet its click encodes the whole image: the
        // clock is rewritten from the list, 0x13 becoming 0x12, and the box's own bit appears as
        // 0x10 in byte 4.
        C<QCheckBox>(dlg.get(), 8176)->click();
        Image b = Bytes();
        EXPECT_EQ(b[0], 0x80) << a7;
        EXPECT_EQ(b[1], 0x12) << a7;
        EXPECT_EQ(b[2] & 0x07, 0x07) << a7;
        EXPECT_EQ(b[4], 0x10) << a7;
        EXPECT_EQ(b[8], 0) << a7;
        EXPECT_EQ(Modified(), 1);
        // The image holds 0 in byte 8 by now, so the 0x33 that comes back cannot have been read
        // from it.
        C<QCheckBox>(dlg.get(), 8189)->click();
        EXPECT_EQ(Bytes()[8], 0x33);
        // Cancel keeps what was written.
        dlg->reject();
        EXPECT_EQ(Bytes()[8], 0x33);
    }
}

TEST_F(ChipRegistersTest, Scl8060SlidersSkewAndDefaults) {
    G().SetChipType(21);
    SetBytes({});
    // Link is set before the dialog is built; with it on, moving the first slider carries the
    // other two channels along.
    chips::ChipMemory("CChipSetting_SCL8060").link = true;
    CChipSetting_SCL8060 dlg(&G());
    EXPECT_EQ(C<QSlider>(&dlg, 8123)->maximum(), 255);
    C<QSlider>(&dlg, 8123)->setValue(200);
    for (int ch = 0; ch < 3; ++ch) {
        // The gains of the three channels lie in bytes 3, 5 and 7.
        EXPECT_EQ(Bytes()[size_t(3 + 2 * ch)], 200) << ch;
        // 200 of 255 is 78.4 percent, shown as a whole number without a sign.
        EXPECT_EQ(C<QLineEdit>(&dlg, 1054 + ch)->text(), "78") << ch;
    }
    EXPECT_EQ(Modified(), 0) << "sliders do not mark";

    Type(&dlg, 8187, "9");
    EXPECT_EQ(Bytes()[6] & 0x1F, 9);
    Type(&dlg, 8187, "40");
    EXPECT_EQ(m_prompter.Messages().back(), "Please enter an integer between 0 and 31.");
    // The edit does not go back to the 9 typed before: a value beyond the five bits of the field
    // puts 0 into both the edit and the image. The level times of the lamp chip dialog behave
    // differently and keep the old value.
    EXPECT_EQ(C<QLineEdit>(&dlg, 8187)->text(), "0");
    EXPECT_EQ(Bytes()[6] & 0x1F, 0);

    // The register defaults of each chip, read back by a dialog opened on
    // what they wrote; the clock and the gains stay.
    struct Case {
        bool a7;
        // The bytes expected after the defaults button, for a start at 0xFF.
        uint8_t byte2, byte4, byte6;
    } cases[] = {{false, 0x67, 0xCC, 0x80}, {true, 0x0F, 0x2C, 0x8D}};
    for (const Case& c : cases) {
        G().SetChipType(c.a7 ? 23 : 21);
        Image image{};
        image[1] = 0x7D;
        image[3] = 9;
        // All bits start set, so the check also proves which ones the defaults clear: 0x67 needs
        // bits 7, 4 and 3 of byte 2 taken away, which a blank image would not show.
        image[2] = image[4] = image[6] = 0xFF;
        SetBytes(image);
        auto d = Scl(c.a7, &G());
        C<QPushButton>(d.get(), 8028)->click();
        const Image b = Bytes();
        EXPECT_EQ(b[2], c.byte2) << c.a7;
        EXPECT_EQ(b[4], c.byte4) << c.a7;
        EXPECT_EQ(b[6], c.byte6) << c.a7;
        EXPECT_EQ(b[1], 0x7D);
        EXPECT_EQ(b[3], 9);
        // A second dialog has only the bytes to go by, so its controls prove that the written
        // image decodes to the intended choices. Items 3 and 2 are the same for both chips
        // although their bytes differ.
        auto again = Scl(c.a7, &G());
        EXPECT_EQ(C<QComboBox>(again.get(), 8022)->currentIndex(), 3);
        EXPECT_EQ(C<QComboBox>(again.get(), 8023)->currentIndex(), 2);
        EXPECT_EQ(C<QComboBox>(again.get(), 8020)->currentIndex(), c.a7 ? 0 : 1);
        EXPECT_EQ(C<QRadioButton>(again.get(), c.a7 ? 8029 : 8030)->isChecked(), true);
    }

    // An encoding equal to the opening image marks nothing.
    G().SetModified(0);
    // The set still holds chip 23 and the defaults written in the last pass. Encoding them again
    // after the click on 8117 gives the same bytes, while the click on 8175 changes one and so
    // marks.
    CChipSetting_SCL8060A7 same(&G());
    C<QRadioButton>(&same, 8117)->click();
    EXPECT_EQ(Modified(), 0);
    C<QCheckBox>(&same, 8175)->click();
    EXPECT_EQ(Modified(), 1);
}

// The engine thread reads the register image under the set's lock: the
// encoder and the level-time edits wait for it.
TEST_F(ChipRegistersTest, WritesWaitForTheSetsLock) {
    G().SetChipType(21);
    SetBytes({});
    // Both dialogs are built before the lock is taken, so only the click or the edit can have to
    // wait for it.
    CChipSetting_SCL8060 scl(&G());
    CChipSetting_MY1812 lamp(&G());
    const std::function<void()> writes[] = {[&] { C<QCheckBox>(&scl, 8175)->click(); },
                                            [&] { Type(&lamp, 8173, "7"); }};
    for (const auto& write : writes) {
        // Each write starts from a blank image, so that any byte written too early shows in the
        // comparison.
        SetBytes({});
        std::atomic<bool> held{false}, release{false};
        std::thread engine([&] {
            // The guard is released when this lambda ends, which is after the releaser has set the
            // flag.
            CZk4LockGuard hold(&G());
            held = true;
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        // The test thread is about to block in write(), so another thread has to let the engine
        // go. The pause gives the write time to arrive at the lock; a write that did not wait
        // would have changed the image by the check.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // This reads the image while the engine holds the set. Bytes() must therefore not wait
            // for the lock itself, or release would never be set.
            EXPECT_EQ(Bytes(), Image{}) << "nothing written while the engine holds the set";
            release = true;
        });
        // Runs on the test thread, because widgets belong to the thread of the application.
        write();
        releaser.join();
        engine.join();
        EXPECT_NE(Bytes(), Image{});
    }
}

TEST_F(ChipRegistersTest, LampChipLevelTimes) {
    G().SetChipType(33);
    Image image{};
    // Two 16-bit times, high byte first: 0x012C is 300 in bytes 0 and 1, 0x0384 is 900 in bytes 2
    // and 3.
    image[0] = 0x01, image[1] = 0x2C, image[2] = 0x03, image[3] = 0x84;
    SetBytes(image);
    CChipSetting_MY1812 dlg(&G());
    EXPECT_EQ(C<QLineEdit>(&dlg, 8173)->text(), "300");
    EXPECT_EQ(C<QLineEdit>(&dlg, 8066)->text(), "900");
    Type(&dlg, 8173, "1000");
    // 1000 is 0x03E8; the other time in bytes 2 and 3 stays as it was.
    image[0] = 0x03, image[1] = 0xE8;
    EXPECT_EQ(Bytes(), image);
    EXPECT_EQ(Modified(), 1);
    // Out of 16 bits: refused, the value before kept.
    for (const char* typed : {"70000", "-5"}) {
        Type(&dlg, 8066, typed);
        EXPECT_EQ(Bytes(), image) << typed;
        EXPECT_EQ(C<QLineEdit>(&dlg, 8066)->text(), "900") << typed;
        EXPECT_EQ(m_prompter.Messages().back(), "Please enter an integer between 0 and 65535.") << typed;
    }
    // Shown first, since a dialog never shown would pass the visibility check without Escape doing
    // anything. The time typed earlier was written at once, and closing this way takes back
    // neither it nor the mark.
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Bytes(), image);
    EXPECT_EQ(Modified(), 1);
}

TEST_F(ChipRegistersTest, CustomRegisterBytes) {
    Image image;
    // Each byte holds its own index, so the text of an edit tells which byte it shows.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i);
    SetBytes(image);
    const SSubDialogRow* row = FindSubDialog(8122);
    ASSERT_NE(row, nullptr);
    QStringList shown;
    // Queued before open(), which blocks until the dialog closes.
    WhenModal([&](QDialog* open) {
        for (auto* f : open->findChildren<QLineEdit*>()) shown << f->text();
        open->reject();
    });
    row->open(nullptr, &G());
    ASSERT_EQ(shown.size(), 16);
    EXPECT_EQ(shown.front(), "00");
    EXPECT_EQ(shown.back(), "0f");
    EXPECT_EQ(Bytes(), image) << "Cancel";

    WhenModal([&](QDialog* open) {
        auto* first = C<QLineEdit>(open, 8288);
        first->selectAll();
        QTest::keyClicks(first, "G1a9");  // G refused, the third digit too
        EXPECT_EQ(first->text(), "1a");
        first->selectAll();
        // Lower and upper case are tried in two edits, and both have to give 0xAB.
        QTest::keyClicks(first, "ab");
        auto* second = C<QLineEdit>(open, 8049);
        second->selectAll();
        QTest::keyClicks(second, "AB");
        // This is the edit of byte 15, which held 0x0F; left empty, it is stored as 0.
        C<QLineEdit>(open, 8080)->clear();
        C<QPushButton>(open, 1)->click();
    });
    row->open(nullptr, &G());
    image[0] = image[1] = 0xAB;
    image[15] = 0;
    EXPECT_EQ(Bytes(), image);
    EXPECT_EQ(Modified(), 0) << "the page marks nothing";
}

// The page's chip button opens the chip code's dialog and reloads after it.
class ChipButtonTest : public lt::test::RcvDialogTest {};

// Several chips share a dialog class, as 8 and 16 do, or open one named after another chip, as 18
// does with MBI5053. The caption and the class are therefore checked separately.
TEST_F(ChipButtonTest, OpensTheChipsDialogAndReloads) {
    struct Case {
        uint8_t chip;
        const char* key;
        const char* className;
    } cases[] = {
        {8, "LUMENTIDE_ScreenSetup_RcvSettingTab1", "CChipSetting_MBI5042"},
        {16, "ScreenSetup_IDD8052_Title", "CChipSetting_MBI5042"},
        {17, "IDS_ScreenSetup_MBI5050_ParamSet", "CChipSetting_MBI5050"},
        {18, "IDS_ScreenSetup_MBI5051_ParamSet", "CChipSetting_MBI5053"},
        {20, "LUMENTIDE_ScreenSetup_RcvSettingTab1_9268", "CChipSetting_MY9268"},
        {21, "ScreenSetup_IDD8093_Title", "CChipSetting_SCL8060"},
        {23, "ScreenSetup_IDD8090_Title", "CChipSetting_SCL8060A7"},
        {24, "IDS_ScreenSetup_MY9269_ParamSet", "CChipSetting_MY9266"},
        {30, "ScreenSetup_IDD8152_Title", "CChipSetting_SUM2030"},
        {33, "ScreenSetup_IDD8092_Title", "CChipSetting_MY1812"},
    };
    auto dialog = Open();
    CRcvSettingTab1* page = dialog->ParametersPage();
    CHWParamRcvGeneral& g = *m_host.RcvParam().GetParamGeneral();
    for (const Case& c : cases) {
        g.SetChipType(c.chip);
        // The page has to take in the new chip type before its button is pressed.
        page->UpdateFromParams();
        QString caption, name;
        float gamma = 0;
        WhenModal([&](QDialog* open) {
            caption = open->windowTitle();
            if (auto* gain = dynamic_cast<CChipGainDialog*>(open)) name = gain->Member().className;
            if (auto* scl = dynamic_cast<CSclRegisterDialog*>(open))
                name = dynamic_cast<CChipSetting_SCL8060A7*>(scl) ? "CChipSetting_SCL8060A7"
                                                                  : "CChipSetting_SCL8060";
            if (dynamic_cast<CChipSetting_MY1812*>(open)) name = "CChipSetting_MY1812";
            // The gamma is changed behind the page's back while the dialog is open, so the scroll
            // bar can show it only if the page reloads afterwards, even after a reject. It differs
            // for each chip, 2.8 for chip 8 and 5.3 for chip 33, so a value left from the pass
            // before cannot satisfy the check.
            gamma = 2.0f + float(c.chip) / 10;
            g.SetGamma(gamma);
            open->reject();
        });
        // The click returns only after the dialog has closed, so the captured caption, name and
        // gamma are set by then.
        C<QPushButton>(page, 8121)->click();
        EXPECT_EQ(caption, T(c.key)) << int(c.chip);
        EXPECT_EQ(name, c.className) << int(c.chip);
        // Adding 0.5 rounds to the nearest step, as a float product slightly under 28 would
        // otherwise be cut to 27.
        EXPECT_EQ(C<QScrollBar>(page, 1622)->value(), int(gamma * 10 + 0.5f)) << "reloaded " << int(c.chip);
    }
}

}  // namespace
}  // namespace lt::screensetup::test
