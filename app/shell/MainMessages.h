// The main window's own message rows: the sending engine's answers, the
// sending card's detections and the notices other threads post.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace lt::ui {
struct WindowTables;
}

namespace lt::shell {

class CMainDialog;

// Before a change of play mode (wParam the mode, lParam 1 to tell why not):
// negative refuses it; after one, applied.
constexpr uint32_t kMsgPlayModeCheck = 1265;
constexpr uint32_t kMsgPlayModeChanged = 1264;

void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& window);
// The LED test show's messages and the Debug rows' hooks (MainLedTest.cpp).
void RegisterLedTestRows(lt::ui::WindowTables& tables, CMainDialog& window);

// The LED output on or off through the sending card's show command, when a
// sending card was found; the screen-off flag follows either way.
void SwitchScreenOutput(bool on);

// A request of kinds 17 to 22 from another program (process sender), of
// the bytes its kind needs. Brightness outside 0 to 1 (or not a number)
// changes nothing; the play mode goes through window, and nowhere without
// one; the card reads of 20 and 22 run on a worker and answer when done.
void OnDaemonRequest(CMainDialog* window, uint32_t kind, const QByteArray& request, int32_t sender);

// Kinds 20 and 22: a receiving card's parameter image (kind 21: status,
// length, at most 32768 bytes) or its detection answer (kind 23: status,
// 2048, 2048 bytes), sent to the requesting window when it still exists and
// is an endpoint of the process sender: the handle is the requester's word.
// The answer built. Any thread.
QByteArray ReadCardParamsForRequest(const QByteArray& request, int32_t sender);
QByteArray DetectCardForRequest(const QByteArray& request, int32_t sender);

}  // namespace lt::shell
