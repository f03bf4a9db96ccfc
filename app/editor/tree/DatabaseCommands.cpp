// The tree's commands that add and re-open database items through the
// database editor. The editor and its connection live in a module of the
// program folder, loaded at the first use: the program itself never loads
// unixODBC.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "NodeFace.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/editor/tables/DatabaseEditorRun.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4common/DBSource.h"
#include "zk4common/HostPrompter.h"

// Adds database items to the selected region and re-opens existing ones, with the editing itself
// done by an entry function reached through a pointer. That pointer is either handed in when the
// commands are registered or taken from the loaded module. One SDatabaseEditorRun record carries
// the source, folder, path and display flags to the editor and brings back its results and error
// text. The item is created or updated only after the editor returns, and the main window is then
// told of the change.
Q_LOGGING_CATEGORY(lcDatabaseEditor, "lt.editor.database", QtWarningMsg)

namespace lt::editor {

namespace {

using lt::ComPtr;

// Pairs of label and pattern separated by bars, with a double bar at the end. The label is not
// plain ASCII, so the text must be converted with fromUtf8.
constexpr char kFilterAccess[] = "Access文件(*.mdb)|*.mdb||";
constexpr char kPasswordMask[] = "********";

// The driver's text may repeat the connect string: the password never
// reaches the screen.
void TellOpenFailed(const CDBSource& source, QString error) {
    const QString password = source.GetPsw();
    // Replacing an empty string would put the mask between all the characters of the message,
    // hence the test.
    if (!password.isEmpty()) error.replace(password, QString::fromLatin1(kPasswordMask));
    lt::ui::ShellMessage m;
    m.text = error;
    m.icon = QMessageBox::Critical;
    // Plain text keeps any markup characters in the driver's message visible as they are.
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
}

// The editor's entry from the module beside the program, loaded once; null
// (the user told, the reason logged) when it cannot be loaded, and tried
// again at the next use.
DatabaseEditorEntry LoadDatabaseEditor() {
    static DatabaseEditorEntry entry = nullptr;
    if (entry) return entry;
    const QString path = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kDatabaseEditorModule);
    QString why;
    // RTLD_NOW resolves the module's symbols here, so an unresolved function shows up as a load
    // error and not in the middle of an edit. RTLD_LOCAL keeps its symbols out of later lookups.
    // The handle is not closed, because the cached entry points into the module.
    if (void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
        entry = reinterpret_cast<DatabaseEditorEntry>(dlsym(module, kDatabaseEditorEntryName));
        if (!entry) why = QStringLiteral("%1 has no %2").arg(path, QLatin1String(kDatabaseEditorEntryName));
    } else {
        // dlerror clears its state when read, so the text is fetched once and kept; a second call
        // would return null.
        const char* error = dlerror();
        why = error ? QString::fromLocal8Bit(error) : QStringLiteral("%1 cannot be loaded").arg(path);
    }
    if (!entry) {
        qCWarning(lcDatabaseEditor).noquote() << "the database editor is not loaded:" << why;
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_DBEditorNotLoaded"),
                             QMessageBox::Critical);
    }
    return entry;
}

}  // namespace

// A non-null entry is used for both commands in place of the module; with null, the module is
// loaded when a command first needs it.
void CProjectTree::AddDatabaseCommands(DatabaseEditorEntry linked) {
    m_databaseEditor = linked;
    AddCommand(33166, [this] { AddDatabase(); });
    AddCommand(33168, [this] { EditDatabase(); });
}

void CProjectTree::AddDatabase() {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    // The editor is obtained before the first dialog, so the user is not asked for a kind and a
    // server when nothing could open them.
    const DatabaseEditorEntry runEditor = m_databaseEditor ? m_databaseEditor : LoadDatabaseEditor();
    if (!runEditor) return;
    CDatabaseTypeSelDlg kinds(this);
    if (kinds.exec() != QDialog::Accepted) return;
    CDBSource source;
    source.SetDBType(kinds.kind);
    switch (kinds.kind) {
        case DB_ACCESS: {
            IHostPrompter* prompter = GetHostPrompter();
            if (!prompter) return;
            FileRequest request;
            request.mode = FileRequest::kOpen;
            request.filter = QString::fromUtf8(kFilterAccess);
            request.defaultExtension = QStringLiteral("mdb");
            const QStringList chosen = prompter->ChooseFile(request);
            if (chosen.isEmpty()) return;
            source.SetAbsolutePath(chosen.first());
            break;
        }
        case DB_ODBC_DSN:
            // The data source is chosen as the connection opens.
            break;
        case DB_SQL_SERVER: {
            CRemoteDBParamDlg server(this);
            if (server.exec() != QDialog::Accepted) return;
            source.SetIpAddress(server.address);
            source.SetDBName(server.databaseName);
            source.SetUserName(server.userName);
            source.SetPsw(server.password);
            break;
        }
        // Other kinds run no editor and create no item, but the main window still gets the change
        // message.
        default:
            SendToMainWindow(kMsgProjectChanged, 0, 0);
            return;
    }
    SDatabaseEditorRun run;
    run.parent = this;
    run.source = source;
    // The host callback is optional; without it the folder is empty.
    run.folder = m_host.projectFolder ? m_host.projectFolder() : QString();
    const int32_t result = runEditor(&run);
    if (result == kDatabaseNotOpened) {
        // The run's own copy of the source is used, since the editor may have filled in a password
        // that the local one lacks, and the masking needs it.
        TellOpenFailed(run.source, run.error);
        return;
    }
    // An item needs both an accepted dialog and a path to show; either one missing leaves the
    // project as it was.
    if (result != kDatabaseEditorAccepted || run.path.isEmpty()) return;
    ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_DATABASE)) || !item) return;
    SetItemPath(item.Get(), run.path);
    if (auto database = Face<IDatabase>(item.Get())) {
        database->SetShowTableName(run.showName);
        database->SetShowHead(run.showHeader);
    }
    // The name also comes from the run's source: an ODBC data source chosen while connecting is
    // not known to the local copy. Access items take the file name of the path the editor
    // returned.
    switch (run.source.GetDBType()) {
        case DB_ACCESS:
            item->SetName(FileNameOf(run.path));
            break;
        case DB_ODBC_DSN:
            item->SetName(run.source.GetDSNName());
            break;
        default:
            item->SetName(run.source.GetDBName());
            break;
    }
    // A null row means the region refused the item; the selection then stays where it was.
    if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), false))
        setCurrentItem(shown);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::EditDatabase() {
    ComPtr<IItem> item = Face<IItem>(SelectedNode());
    if (!item || item->GetKind() != ITEM_DATABASE) return;
    ComPtr<IDatabase> database = Face<IDatabase>(item.Get());
    if (!database) return;
    const DatabaseEditorEntry runEditor = m_databaseEditor ? m_databaseEditor : LoadDatabaseEditor();
    if (!runEditor) return;
    ComPtr<IFileSource> file = SourceOf(item.Get());
    const QString folder = m_host.projectFolder ? m_host.projectFolder() : QString();
    const QString path = file ? file->GetFullPath(folder) : QString();
    const QFileInfo info(path);
    // A folder also passes exists(), so it is ruled out separately.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_DBFileNotExist"),
                             QMessageBox::Critical);
        return;
    }
    QFile set(path);
    // Only the leading kImageSize bytes describe the source. A file that cannot be opened gives an
    // empty image, and ReadImage gets a size of 0 to judge.
    const QByteArray image = set.open(QIODevice::ReadOnly) ? set.read(CDBSource::kImageSize) : QByteArray();
    CDBSource source;
    if (LT_FAILED(
            source.ReadImage(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size())))) {
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_DBFileReadFailed"),
                             QMessageBox::Critical);
        return;
    }
    // Closed before the editor is handed the same path.
    set.close();
    SDatabaseEditorRun run;
    run.parent = this;
    run.source = source;
    run.folder = folder;
    run.path = path;
    run.showName = database->GetShowTableName();
    run.showHeader = database->GetShowHead();
    // Only a failed open stops here. After any other result the flags are written back as the run
    // holds them, and since they were loaded from the item above, untouched flags keep their
    // values.
    if (runEditor(&run) == kDatabaseNotOpened) {
        TellOpenFailed(run.source, run.error);
        return;
    }
    database->SetShowTableName(run.showName);
    database->SetShowHead(run.showHeader);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    // The cast to IPrjNode comes before the one to an integer because a base pointer may have
    // another address than the IItem pointer. The receiver has to turn the number back into
    // exactly that type.
    SendToMainWindow(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())), 0);
}

}  // namespace lt::editor
