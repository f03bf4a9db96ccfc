// The parameters page's buttons that open the dialogs of this folder.
#include "RcvSettingHigh.h"
#include "SubDialogs.h"
#include "VoidPoints.h"
#include "WhiteBalance.h"

namespace lt::screensetup {
namespace {

void OpenWhiteBalance(QWidget* parent, CHWParamRcvGeneral* general) {
    CWhiteBalanceAdjDlg dialog(general, parent);
    dialog.exec();
}

void OpenAdvanced(QWidget* parent, CHWParamRcvGeneral* general) {
    CRcvSettingHigh dialog(general, parent);
    dialog.exec();
}

// The table marks nothing itself: the page marks the set when the map moved.
void OpenVoidPoints(QWidget* parent, CHWParamRcvGeneral* general) {
    CInsertTableDlg dialog(general, parent);
    dialog.exec();
}

[[maybe_unused]] const bool g_rows = [] {
    SubDialogs().push_back({9062, -1, &OpenWhiteBalance});
    SubDialogs().push_back({8055, -1, &OpenAdvanced});
    SubDialogs().push_back({8026, -1, &OpenVoidPoints});
    return true;
}();

}  // namespace
}  // namespace lt::screensetup
