// The tree's commands that add and re-open database items through the
// database editor over an open connection. Apart from the other editor
// commands: they bring unixODBC with them.
#include <QFile>
#include <QFileInfo>

#include "NodeFace.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/tables/DBEdit.h"
#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4common/DBSource.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {

namespace {

using lt::ComPtr;

constexpr char kFilterAccess[] = "Access文件(*.mdb)|*.mdb||";
constexpr char kPasswordMask[] = "********";

// The driver's text may repeat the connect string: the password never
// reaches the screen.
void TellOpenFailed(const CDBSource& source, QString error) {
    const QString password = source.GetPsw();
    if (!password.isEmpty()) error.replace(password, QString::fromLatin1(kPasswordMask));
    lt::ui::ShellMessage m;
    m.text = error;
    m.icon = QMessageBox::Critical;
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
}

}  // namespace

void CProjectTree::AddDatabaseCommands() {
    AddCommand(33166, [this] { AddDatabase(); });
    AddCommand(33168, [this] { EditDatabase(); });
}

void CProjectTree::AddDatabase() {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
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
        default:
            SendToMainWindow(kMsgProjectChanged, 0, 0);
            return;
    }
    const QString folder = m_host.projectFolder ? m_host.projectFolder() : QString();
    CDatabaseExtend2 connection;
    QString error;
    if (LT_FAILED(connection.OpenDatabase(source, folder, error))) {
        TellOpenFailed(source, error);
        return;
    }
    CDBEdit editor(this);
    editor.connection = &connection;
    editor.source = source;
    if (editor.exec() != QDialog::Accepted || editor.path.isEmpty()) return;
    if (source.GetDBType() == DB_ODBC_DSN) connection.Close();
    ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_DATABASE)) || !item) return;
    SetItemPath(item.Get(), editor.path);
    if (auto database = Face<IDatabase>(item.Get())) {
        database->SetShowTableName(editor.showName);
        database->SetShowHead(editor.showHeader);
    }
    switch (source.GetDBType()) {
        case DB_ACCESS:
            item->SetName(FileNameOf(editor.path));
            break;
        case DB_ODBC_DSN:
            item->SetName(source.GetDSNName());
            break;
        default:
            item->SetName(source.GetDBName());
            break;
    }
    if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), false))
        setCurrentItem(shown);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::EditDatabase() {
    ComPtr<IItem> item = Face<IItem>(SelectedNode());
    if (!item || item->GetKind() != ITEM_DATABASE) return;
    ComPtr<IDatabase> database = Face<IDatabase>(item.Get());
    if (!database) return;
    ComPtr<IFileSource> file = SourceOf(item.Get());
    const QString folder = m_host.projectFolder ? m_host.projectFolder() : QString();
    const QString path = file ? file->GetFullPath(folder) : QString();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_DBFileNotExist"),
                             QMessageBox::Critical);
        return;
    }
    QFile set(path);
    const QByteArray image = set.open(QIODevice::ReadOnly) ? set.read(CDBSource::kImageSize) : QByteArray();
    CDBSource source;
    if (LT_FAILED(
            source.ReadImage(reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size())))) {
        lt::ui::MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_DBFileReadFailed"),
                             QMessageBox::Critical);
        return;
    }
    set.close();
    CDatabaseExtend2 connection;
    QString error;
    if (LT_FAILED(connection.OpenDatabase(source, folder, error))) {
        TellOpenFailed(source, error);
        return;
    }
    CDBEdit editor(this);
    editor.connection = &connection;
    editor.source = source;
    editor.path = path;
    editor.showName = database->GetShowTableName();
    editor.showHeader = database->GetShowHead();
    editor.exec();
    database->SetShowTableName(editor.showName);
    database->SetShowHead(editor.showHeader);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    SendToMainWindow(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())), 0);
}

}  // namespace lt::editor
