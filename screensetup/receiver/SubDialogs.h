// The dialogs the parameters page opens, as rows their own code fills: a
// button, and for the chip-parameters button the chip code (-1 for any).
// A button without a row only reloads the page.
#pragma once

#include <vector>

class QWidget;
class CHWParamRcvGeneral;

namespace lt::screensetup {

struct SSubDialogRow {
    int buttonId;
    int chipCode;
    // Runs the dialog modally on the general part; parent is the page.
    void (*open)(QWidget* parent, CHWParamRcvGeneral* general);
};

// Smart setting (1617) and quick setting (1618) open the wizard row of
// their button; the quick one passes through the same row with chip code 1.
constexpr int kQuickSettingChip = 1;

std::vector<SSubDialogRow>& SubDialogs();
// The row for a button (and chip code); null when none.
const SSubDialogRow* FindSubDialog(int buttonId, int chipCode = -1);

// The developer export of the settings dialog (Ctrl+Alt double click):
// answers 0 or more, -2 template missing, -3 output not creatable. Null until
// the export is built.
using DeveloperExport = int (*)(QWidget* dialog);
DeveloperExport& DeveloperExportHook();

}  // namespace lt::screensetup
