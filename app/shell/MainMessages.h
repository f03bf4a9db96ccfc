// The main window's own message rows: the sending engine's answers, the
// sending card's detections and the notices other threads post.
#pragma once

namespace lt::ui {
struct WindowTables;
}

namespace lt::shell {

class CMainDialog;

void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& window);

}  // namespace lt::shell
