// The Settings menu's notice and score-board rows: the editor's two
// overlay editors over the main window's screens and current references.
#pragma once

namespace lt::shell {

// Registers the handlers of rows 33257 (notice) and 33259 (score board).
void RegisterOverlayEditorCommands();

}  // namespace lt::shell
