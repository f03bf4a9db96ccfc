#include "OfficeToolCommands.h"

#include "Commands.h"
#include "MainDialog.h"
#include "ltapp/editor/office/OfficeTools.h"
#include "ltapp/editor/tree/ProjectTree.h"

namespace lt::shell {

namespace {

IPrjNode* SelectedNode(const CMainDialog& w) {
    return w.ProjectTree() ? w.ProjectTree()->SelectedNode() : nullptr;
}

}  // namespace

void RegisterOfficeToolCommands() {
    // The rows hand the main window as the parent.
    SetCommandHandler(32917, [](QWidget* parent) {
        if (auto* w = qobject_cast<CMainDialog*>(parent))
            lt::editor::RunWordTool(w, w->Project(), SelectedNode(*w));
    });
    SetCommandHandler(32918, [](QWidget* parent) {
        if (auto* w = qobject_cast<CMainDialog*>(parent))
            lt::editor::RunExcelTool(w->Project(), SelectedNode(*w));
    });
}

}  // namespace lt::shell
