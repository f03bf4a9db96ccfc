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

void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& window);

// The LED output on or off through the sending card's show command, when a
// sending card was found; the screen-off flag follows either way.
void SwitchScreenOutput(bool on);

// A request of kinds 17 to 22 from another program, of the bytes its kind
// needs. Brightness outside 0 to 1 (or not a number) changes nothing.
void OnDaemonRequest(uint32_t kind, const QByteArray& request);

}  // namespace lt::shell
