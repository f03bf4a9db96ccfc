/*
 * Opens the database connection, runs the modal table editor on it and copies the path and display
 * flags back to the caller's struct, reporting the outcome as one of three codes.
 */
#include "ltapp/editor/tables/DatabaseEditorRun.h"

#include "ltapp/editor/tables/DBEdit.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"

int32_t LtRunDatabaseEditor(lt::editor::SDatabaseEditorRun* run) {
    using namespace lt::editor;
    if (!run) return kDatabaseNotOpened;
    // Declared before the editor, which is given a pointer to it, so it is destroyed after the
    // editor.
    CDatabaseExtend2 connection;
    if (LT_FAILED(connection.OpenDatabase(run->source, run->folder, run->error))) return kDatabaseNotOpened;
    CDBEdit editor(run->parent);
    editor.connection = &connection;
    editor.source = run->source;
    editor.path = run->path;
    editor.showName = run->showName;
    editor.showHeader = run->showHeader;
    const bool accepted = editor.exec() == QDialog::Accepted;
    run->path = editor.path;
    run->showName = editor.showName;
    run->showHeader = editor.showHeader;
    return accepted ? kDatabaseEditorAccepted : kDatabaseEditorRejected;
}
