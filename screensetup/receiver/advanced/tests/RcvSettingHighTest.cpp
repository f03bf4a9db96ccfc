/*
 * Drives the CRcvSettingHigh page through its control ids and checks what reaches the parameters:
 * encodings of checks and radios, shared registers, rounding of the module size, hidden controls
 * and the swap tables. DialogTest supplies the host, the parameters and a cleared modified mark.
 * The swap dialog is replaced by a function put into DataSwapDialog(), so OK and Cancel can be
 * played without a window. The last test opens the void point table for real and closes it from a
 * timer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstring>

#include "Fixture.h"
#include "RcvSettingHigh.h"
#include "SubDialogs.h"

namespace lt::screensetup::test {
namespace {

class RcvSettingHighTest : public DialogTest {
protected:
    // The replacement functions capture locals of a test by reference, so they must not remain in
    // the hook once it ends.
    void TearDown() override { DataSwapDialog() = nullptr; }
    // An edit's change as the framework reports it, the whole text at once.
    static void Edit(QWidget* dlg, int id, const QString& text) {
        auto* e = FindControl<QLineEdit>(dlg, id);
        // setText does not emit textEdited, so the signal is sent by hand, once for the whole
        // text; real keystrokes would also store the partial numbers.
        e->setText(text);
        emit e->textEdited(text);
    }
    static void Click(QWidget* dlg, int id) { FindControl<QAbstractButton>(dlg, id)->click(); }
};

TEST_F(RcvSettingHighTest, ChecksAndRadiosWriteTheirEncodings) {
    G().Set123Check(1);
    G().SetOutputExtendEx(0x34);
    G().SetBCDAsClock(2);
    CRcvSettingHigh dlg(&G());
    EXPECT_TRUE(FindControl<QCheckBox>(&dlg, 8119)->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 1026)->isChecked())
        << "any other value shows the third radio";
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, 8199)->isChecked()) << "0x34 is style two";
    auto* extend = FindControl<QCheckBox>(&dlg, 8135);
    EXPECT_TRUE(extend->isChecked());

    // The check is stored as 1 for on and 2 for off, not as 1 and 0.
    Click(&dlg, 8119);
    EXPECT_EQ(G().Get123Check(), 2);
    Click(&dlg, 8119);
    EXPECT_EQ(G().Get123Check(), 1);
    Click(&dlg, 8135);
    // Only the low four bits carry the extension: unticking turns 0x34 into 0x30, and ticking
    // again writes 1 there, not the earlier 4.
    EXPECT_EQ(G().GetOutputExtendEx(), 0x30);
    Click(&dlg, 8135);
    EXPECT_EQ(G().GetOutputExtendEx(), 0x31);
    Click(&dlg, 8293);
    EXPECT_EQ(G().GetOutPutExtendStly(), 0);
    Click(&dlg, 8199);
    EXPECT_EQ(G().GetOutPutExtendStly(), 1);
    // The third radio also shows for a stored 2, but clicking it writes 3.
    for (auto [id, value] : {std::pair{8311, 0}, std::pair{8117, 1}, std::pair{1026, 3}}) {
        Click(&dlg, id);
        EXPECT_EQ(G().IsBCDAsClock(), value) << id;
    }
    EXPECT_EQ(Modified(), 1);
}

TEST_F(RcvSettingHighTest, VoltageLimitsIndicatorAndSerialStyleShareTheirRegisters) {
    G().SetClipRegEx(0x0102);
    m_host.SetAnswer("GetEditionCode", 13);
    CRcvSettingHigh dlg(&G());
    for (int id : {8021, 8194, 8066, 8020}) EXPECT_FALSE(FindControl(&dlg, id)->isHidden()) << id;
    EXPECT_FALSE(FindControl<QCheckBox>(&dlg, 8021)->isChecked()) << "bit 8 set hides the light";
    EXPECT_EQ(FindControl<QComboBox>(&dlg, 8020)->currentIndex(), 2);
    Edit(&dlg, 8194, "10");
    Edit(&dlg, 8066, "200");
    // The two limits share one register: 10 is 0x0A in the high byte and 200 is 0xC8 in the low
    // byte.
    EXPECT_EQ(G().GetClipReg(), 0x0AC8);
    Click(&dlg, 8021);
    // Ticking the light clears bit 8 and must leave the 2 that the combo box shows.
    EXPECT_EQ(G().GetClipRegEx(), 0x0002);
    Click(&dlg, 8021);
    EXPECT_EQ(G().GetClipRegEx(), 0x0102);

    // A second page is built because the first was set up under the other edition code.
    m_host.SetAnswer("GetEditionCode", 12);
    CRcvSettingHigh other(&G());
    for (int id : {8021, 8194, 8066, 8020}) EXPECT_TRUE(FindControl(&other, id)->isHidden()) << id;
    EXPECT_EQ(FindControl<QLineEdit>(&other, 8194)->text(), "10") << "hidden, still loaded";
}

TEST_F(RcvSettingHighTest, ModuleSizeRoundsToTheModule) {
    SModuleInfo m = G().GetModuleInfo();
    m.width = 16;
    m.height = 0;
    G().SetModuleInfo(m);
    G().SetRealMoudleWidth(64);
    G().SetRealMoudleHeight(64);
    CRcvSettingHigh dlg(&G());
    struct Case {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {{"40", 32, "40"}, {"10", 16, "10"}, {"256", 0, "256"}, {"257", 0, "256"}, {"0", 0, "256"}};
    // With a width of 16 the number is rounded down to whole modules but not below one: 40 gives
    // 32 and 10 gives 16. 256 is stored as 0, larger input is shown as 256, and a typed 0 ends up
    // the same way.
    for (const Case& c : cases) {
        Edit(&dlg, 8290, c.typed);
        EXPECT_EQ(G().GetRealMoudleWidth(), c.stored) << c.typed;
        EXPECT_EQ(FindControl<QLineEdit>(&dlg, 8290)->text(), c.shown) << c.typed;
    }
    Edit(&dlg, 8292, "32");
    EXPECT_EQ(G().GetRealMoudleHeight(), 64) << "a module without a height refuses the edit";
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, 8292)->text(), "64");
}

TEST_F(RcvSettingHighTest, ScanStyleHiddenWithoutHighRefresh) {
    G().SetScanMethod(0);
    // Guards the precondition: if high refresh were valid, the hidden controls would prove
    // nothing.
    ASSERT_FALSE(G().IsHighRefreshValid());
    CRcvSettingHigh dlg(&G());
    EXPECT_TRUE(FindControl(&dlg, 8409)->isHidden());
    EXPECT_TRUE(FindControl(&dlg, 8410)->isHidden());
    for (int id : {8143, 8025, 2163, 8312, 8138}) EXPECT_TRUE(FindControl(&dlg, id)->isHidden()) << id;
}

TEST_F(RcvSettingHighTest, SwapTablesFitTheOutputModeAndCancelRestoresThem) {
    struct Case {
        uint8_t bcd, extend;
        int index;  // into the three tables as one block of 64
        uint8_t entry;
        bool reset;
    } cases[] = {
        {0, 0, 0, 17, true},  {0, 0, 0, 16, false}, {3, 0, 16, 64, false},
        {3, 0, 16, 65, true}, {0, 1, 20, 32, true}, {1, 0, 3, 31, false},
    };
    // The cases sit around the largest entry a mode allows. With both settings 0, entry 16 is kept
    // and 17 resets the tables; with clock value 3 the step lies between 64 and 65.
    for (const Case& c : cases) {
        G().SetBCDAsClock(c.bcd);
        G().SetOutputExtendEx(c.extend);
        uint8_t* tables[3] = {G().GetDataSwap(), G().GetDataSwapEx32(), G().GetDataSwapEx64()};
        for (int i = 0; i < 64; ++i)
            (i < 16 ? tables[0][i] : i < 32 ? tables[1][i - 16] : tables[2][i - 32]) = 5;
        (c.index < 16 ? tables[0][c.index] : tables[1][c.index - 16]) = c.entry;
        uint8_t before[64];
        std::memcpy(before, tables[0], 16);
        std::memcpy(before + 16, tables[1], 16);
        std::memcpy(before + 32, tables[2], 32);
        uint8_t seen[16] = {};
        // Copies the first table while the dialog would be open, since Cancel later puts the old
        // contents back and hides the reset.
        DataSwapDialog() = [&](QWidget*, CHWParamRcvGeneral* g) {
            std::memcpy(seen, g->GetDataSwap(), 16);
            return int(QDialog::Rejected);
        };
        m_host.RcvParam().SetModified(0);
        CRcvSettingHigh dlg(&G());
        Click(&dlg, 8057);
        // A reset table counts 0 to 15, which the filler value 5 cannot imitate. The cast prints
        // the entry as a number instead of a character.
        EXPECT_EQ(seen[0] == 0 && seen[15] == 15, c.reset) << int(c.entry);
        EXPECT_EQ(std::memcmp(before, tables[0], 16), 0) << "Cancel puts back the tables as they were";
        EXPECT_EQ(std::memcmp(before + 16, tables[1], 16), 0);
        EXPECT_EQ(std::memcmp(before + 32, tables[2], 32), 0);
        EXPECT_EQ(Modified(), 0);
    }

    G().SetBCDAsClock(0);
    G().SetOutputExtendEx(0);
    G().GetDataSwap()[0] = 17;
    DataSwapDialog() = [](QWidget*, CHWParamRcvGeneral*) { return int(QDialog::Accepted); };
    CRcvSettingHigh dlg(&G());
    Click(&dlg, 8057);
    EXPECT_EQ(G().GetDataSwap()[0], 0) << "OK keeps the corrected table";
    EXPECT_EQ(Modified(), 1);
}

TEST_F(RcvSettingHighTest, PageButtonsOpenTheirDialogs) {
    for (int id : {9062, 8055, 8026}) EXPECT_NE(FindSubDialog(id), nullptr) << id;
    SVoidPointInfo info;
    info.mode = 0;
    G().SetVoidPointInfo(info);
    // Queued before open, which blocks while the table is shown; the timer then fires inside the
    // modal event loop.
    QTimer::singleShot(0, [] {
        QWidget* table = QApplication::activeModalWidget();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->windowTitle(), QStringLiteral("插点查看"));
        FindControl<QRadioButton>(table, 8030)->click();  // hidden, still handled
        // In table mode reject closes only if the module's count equals the map's; otherwise the
        // call to open would not return.
        qobject_cast<QDialog*>(table)->reject();
    });
    FindSubDialog(8026)->open(nullptr, &G());
    EXPECT_EQ(G().GetVoidPointInfo()->mode, 2);
    EXPECT_EQ(Modified(), 0) << "the page, not the table, marks the set";
}

}  // namespace
}  // namespace lt::screensetup::test
