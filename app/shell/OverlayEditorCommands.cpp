#include "OverlayEditorCommands.h"

#include "Commands.h"
#include "MainDialog.h"
#include "ProgramObjects.h"
#include "ltapp/editor/pages/OverlayEditors.h"

namespace lt::shell {

void RegisterOverlayEditorCommands() {
    SetCommandHandler(33257, [](QWidget* parent) {
        lt::editor::RunNoticeEditor(parent, ScreenInfoList(), CurrentNotice());
    });
    SetCommandHandler(
        33259, [](QWidget* parent) { lt::editor::RunScoreEditor(parent, ScreenInfoList(), CurrentScore()); });
}

}  // namespace lt::shell
