// The Word and Excel rows of the Tools menu, whose work the editor's Office
// tools do over the main window's project and tree selection.
#pragma once

namespace lt::shell {

// Registers the handlers of rows 32917 (Word) and 32918 (Excel).
void RegisterOfficeToolCommands();

}  // namespace lt::shell
