// The parameters page's chip buttons: 8121 opens the dialog of the chip
// code, 8122 the raw register bytes.
#include "ChipGain.h"
#include "ChipRegisters.h"
#include "ChipScl8060.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"

namespace lt::screensetup {
namespace {

// A null key gives an empty caption, with which the gain dialogs keep their template's title.
QString Caption(const char* key) {
    return key ? Text(QString::fromLatin1(key)) : QString();
}

// For dialogs whose constructor takes a caption. The result of exec is not looked at, so storing
// or undoing changes is the dialog's own work.
template <class Dialog>
void Run(QWidget* parent, CHWParamRcvGeneral* general, const char* key) {
    Dialog dialog(general, Caption(key), parent);
    dialog.exec();
}

// The same for the classes whose constructor has no caption parameter.
template <class Dialog>
void RunUncaptioned(QWidget* parent, CHWParamRcvGeneral* general) {
    Dialog dialog(general, parent);
    dialog.exec();
}

void OpenChipCustom(QWidget* parent, CHWParamRcvGeneral* general) {
    CChipCustom2 dialog(parent);
    const SChipCustom before = general->GetChipCustom();
    dialog.SetRegisterTexts(before.bytes);
    // The dialog holds only texts, so leaving without OK needs no undo: the parameters have not
    // been touched.
    if (dialog.exec() != QDialog::Accepted) return;
    SChipCustom after;
    dialog.GetRegisterBytes(after.bytes);
    general->SetChipCustom(after);
}

// The initialiser runs during static initialisation and adds the rows as a side effect; the bool
// exists only to give it a place to run. Each row holds the button, the chip code and the function
// that opens the dialog.
[[maybe_unused]] const bool g_rows = [] {
    auto& rows = SubDialogs();
    using P = QWidget*;
    using G = CHWParamRcvGeneral*;
    rows.push_back(
        {8121, 8, [](P p, G g) { Run<CChipSetting_MBI5042>(p, g, "LUMENTIDE_ScreenSetup_RcvSettingTab1"); }});
    // Shares the dialog of code 8 but passes no key, so the template's caption stays.
    rows.push_back({8121, 16, [](P p, G g) { Run<CChipSetting_MBI5042>(p, g, nullptr); }});
    rows.push_back(
        {8121, 17, [](P p, G g) { Run<CChipSetting_MBI5050>(p, g, "IDS_ScreenSetup_MBI5050_ParamSet"); }});
    // Codes 18, 27 and 28 open the same dialog class with the same member row; only the caption
    // tells them apart.
    rows.push_back(
        {8121, 18, [](P p, G g) { Run<CChipSetting_MBI5053>(p, g, "IDS_ScreenSetup_MBI5051_ParamSet"); }});
    rows.push_back(
        {8121, 27, [](P p, G g) { Run<CChipSetting_MBI5053>(p, g, "IDS_ScreenSetup_MBI5052_ParamSet"); }});
    rows.push_back(
        {8121, 28, [](P p, G g) { Run<CChipSetting_MBI5053>(p, g, "IDS_ScreenSetup_MBI5053_ParamSet"); }});
    rows.push_back({8121, 20, [](P p, G g) {
                        Run<CChipSetting_MY9268>(p, g, "LUMENTIDE_ScreenSetup_RcvSettingTab1_9268");
                    }});
    // Codes 24 and 25 likewise differ in the caption alone.
    rows.push_back(
        {8121, 24, [](P p, G g) { Run<CChipSetting_MY9266>(p, g, "IDS_ScreenSetup_MY9269_ParamSet"); }});
    rows.push_back(
        {8121, 25, [](P p, G g) { Run<CChipSetting_MY9266>(p, g, "IDS_ScreenSetup_MY9266_ParamSet"); }});
    rows.push_back({8121, 21, &RunUncaptioned<CChipSetting_SCL8060>});
    rows.push_back({8121, 23, &RunUncaptioned<CChipSetting_SCL8060A7>});
    rows.push_back({8121, 30, &RunUncaptioned<CChipSetting_SUM2030>});
    // Codes 33 and 68 edit the same four pulse-time bytes through one dialog.
    rows.push_back({8121, 33, &RunUncaptioned<CChipSetting_MY1812>});
    rows.push_back({8121, 68, &RunUncaptioned<CChipSetting_MY1812>});
    // Here -1 takes the place of a chip code, as the raw bytes are edited alike for any chip.
    rows.push_back({8122, -1, &OpenChipCustom});
    return true;
}();

}  // namespace
}  // namespace lt::screensetup
