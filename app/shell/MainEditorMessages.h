// The main window's rows of the messages between the editor, the pages,
// the screen windows and playback: selection and changes of nodes, render
// flags, opening and stopping, seeking, the pointer's pixel, device loss,
// run-time queries and the notice and score overlays.
#pragma once

namespace lt::ui {
struct WindowTables;
}

namespace lt::shell {

class CMainDialog;

void RegisterEditorMessages(lt::ui::WindowTables& tables, CMainDialog& window);

}  // namespace lt::shell
