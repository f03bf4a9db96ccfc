/*
 * Keeps the dialog rows and the export hook in function-local statics, so rows added during static
 * initialisation find the list already constructed.
 */
#include "SubDialogs.h"

namespace lt::screensetup {

std::vector<SSubDialogRow>& SubDialogs() {
    static std::vector<SSubDialogRow> rows;
    return rows;
}

const SSubDialogRow* FindSubDialog(int buttonId, int chipCode) {
    // The first match wins, in order of registration.
    for (const SSubDialogRow& row : SubDialogs())
        if (row.buttonId == buttonId && (row.chipCode == -1 || row.chipCode == chipCode)) return &row;
    return nullptr;
}

DeveloperExport& DeveloperExportHook() {
    static DeveloperExport hook = nullptr;
    return hook;
}

}  // namespace lt::screensetup
