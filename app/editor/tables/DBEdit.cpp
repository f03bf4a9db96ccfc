/*
 * Edits a set of database tables in one grid that shows a single table at a time. The list rows
 * and `statements` run parallel, row i with statement i, and each table's layout is parked in a
 * working file under Temp, named after the table. Switching tables writes the grid to the working
 * file of `current`, then loads the next one and refills its texts through the connection. Saving
 * writes the shown table the same way, then joins the source image and the working files, in list
 * order, into the file at `path`. `columnMap` and `hidden` describe the grid's data columns, entry
 * c - 1 for grid column c, because column 0 is a fixed one.
 */
#include "ltapp/editor/tables/DBEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <numeric>

#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/TableFile.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/EditEx.h"

namespace lt::editor {

namespace {

// Hiding overwrites the grid's column width with 0 and the former width is not kept, so a column
// shown again gets this one.
constexpr int kShownAgainWidth = 60;
// Limit for the encoded name without its extension. A three-byte UTF-8 character takes nine
// characters once encoded, so 23 of them give 207 and go over it.
constexpr int kMaxFileNameBytes = 200;

// Hands the same pointer back, so a control can be created, numbered and stored in one expression.
template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

// Qt stacks override cursors, so these may nest, but each set needs exactly one restore. A copy
// would restore twice, hence no copying.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The column map of an unmoved table: Identity(3) is {0, 1, 2}, grid column 1 showing database
// column 0. A negative n, from a grid without columns, gives an empty map.
std::vector<int> Identity(int n) {
    std::vector<int> map(size_t(std::max(n, 0)));
    std::iota(map.begin(), map.end(), 0);
    return map;
}

// Plain text keeps table names and paths that contain markup characters readable as they are.
void Tell(const QString& key, QMessageBox::Icon icon, const QString& text) {
    lt::ui::ShellMessage m;
    m.key = key;
    m.text = text;
    m.icon = icon;
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
}

}  // namespace

CDBEdit::CDBEdit(QWidget* parent) : CTableEditorBase(kDialogId, false, parent) {
    m_tables = Numbered(new QListWidget(this), 1501);
    m_tables->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* add = Numbered(new QPushButton(QStringLiteral("Add"), this), 1570);
    auto* del = Numbered(new QPushButton(QStringLiteral("Delete"), this), 1571);
    auto* edit = Numbered(new QPushButton(QStringLiteral("Edit"), this), 1572);
    m_columns = Numbered(new QComboBox(this), 1509);
    m_hide = Numbered(new QCheckBox(QStringLiteral("Hide"), this), 1508);
    m_width = Numbered(new QLineEdit(this), 1495);
    // The pattern also accepts an empty text and a lone minus, which occur while typing.
    // OnColumnWidth sorts those out.
    m_width->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), m_width));
    auto* left = Numbered(new QPushButton(QStringLiteral("<<"), this), 1503);
    auto* right = Numbered(new QPushButton(QStringLiteral(">>"), this), 1504);
    auto* save = Numbered(new QPushButton(QStringLiteral("Save"), this), 1059);
    ButtonRow()->addWidget(save);

    auto* side = new QVBoxLayout;
    side->addWidget(m_tables, 1);
    auto* tableButtons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, del}) tableButtons->addWidget(b);
    side->addLayout(tableButtons);
    side->addWidget(m_columns);
    auto* columnRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_hide), static_cast<QWidget*>(m_width),
                       static_cast<QWidget*>(left), static_cast<QWidget*>(right)})
        columnRow->addWidget(w);
    side->addLayout(columnRow);
    Form()->addLayout(side, 0, 1, 5, 1);
    resize(1100, 650);

    connect(add, &QPushButton::clicked, this, &CDBEdit::OnAddTable);
    connect(del, &QPushButton::clicked, this, &CDBEdit::OnDeleteTable);
    connect(edit, &QPushButton::clicked, this, &CDBEdit::OnEditTable);
    connect(left, &QPushButton::clicked, this, &CDBEdit::MoveColumnsLeft);
    connect(right, &QPushButton::clicked, this, &CDBEdit::MoveColumnsRight);
    connect(save, &QPushButton::clicked, this, &CDBEdit::OnSave);
    // Fires for selections made by code as well as by the user, so code that has already arranged
    // grid and `current` goes through SelectQuietly.
    connect(m_tables, &QListWidget::currentRowChanged, this, &CDBEdit::OnTableSelected);
    // The signals used for the column box, the hide box and the width box come from user action
    // alone. ShowChosenColumn can therefore set all three controls without its own changes coming
    // back as edits.
    connect(m_columns, &QComboBox::activated, this, &CDBEdit::OnColumnChosen);
    connect(m_hide, &QCheckBox::clicked, this, &CDBEdit::OnHideColumn);
    connect(m_width, &QLineEdit::textEdited, this, &CDBEdit::OnColumnWidth);
    for (QCheckBox* box : {ShowNameBox(), ShowHeaderBox()})
        connect(box, &QCheckBox::clicked, this, [this] { Changed(); });
    // Column 0 holds no data and never becomes the chosen column. Beginning an edit already counts
    // as a change, not just ending it.
    connect(m_grid, &CGridCtrl::Notify, this, [this](int code, int row, int col) {
        switch (code) {
            case CGridCtrl::kClick:
                ReadSelectionFormat();
                if (col >= 1) ShowChosenColumn(col);
                break;
            case CGridCtrl::kSelChanged:
                if (col > 0) ShowChosenColumn(col);
                ReadSelectionFormat();
                break;
            case CGridCtrl::kBeginEdit:
            case CGridCtrl::kEndEdit:
                GiveCellPickerFont(row, col);
                Changed();
                break;
            default:
                break;
        }
    });
}

CDBEdit::~CDBEdit() = default;

// A path takes precedence over the connection's table list. False is returned only when the table
// chooser is not accepted. A file read in part still loads, with a warning.
bool CDBEdit::LoadContent() {
    // A new set counts as modified from the start, so it can be saved without a further edit. The
    // grid's own flag, cleared at the end, is separate.
    modified = path.isEmpty() ? 1 : 0;
    m_name->setEnabled(false);
    if (!path.isEmpty()) {
        LoadDatabaseFile();
        if (!m_readWhole) lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_READPART"), QMessageBox::Warning);
    } else if (connection) {
        QStringList names;
        {
            // The inner block ends the wait cursor before the chooser opens.
            WaitCursor wait;
            connection->GetTableNamesToStringArray(names);
        }
        if (!names.isEmpty()) {
            CDBTableSelector chooser(this);
            chooser.names = names;
            // When `runSelector` is set it answers in place of the modal dialog.
            const int answer = runSelector ? runSelector(chooser) : chooser.exec();
            if (answer != QDialog::Accepted) return false;
            if (!chooser.names.isEmpty()) AddChosenTables(chooser.names);
        }
    }
    m_grid->SetModified(false);
    return true;
}

QString CDBEdit::TableName(int index) const {
    const QListWidgetItem* item = m_tables->item(index);
    return item ? item->text() : QString();
}

// "a/b" becomes "a%2Fb.tbs". An encoded name over the limit is replaced by the SHA-256 of the
// original bytes, 64 hex digits, so long names still map to the same file each time.
QString CDBEdit::WorkingFileName(const QString& tableName) {
    const QByteArray bytes = tableName.toUtf8();
    // Unreserved bytes but "~" stay; "/" and every other byte is encoded,
    // so no table name reaches outside the folder.
    QByteArray name = bytes.toPercentEncoding(QByteArray(), QByteArrayLiteral("~"));
    if (name.size() > kMaxFileNameBytes)
        name = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(name) + QStringLiteral(".tbs");
}

// The path depends on the row's name, not its number. The row must therefore be in the list, under
// its final name, before its file is written or read.
QString CDBEdit::WorkingTablePath(int index) const {
    return GetModuleFolder() + QStringLiteral("Temp/") + WorkingFileName(TableName(index));
}

// Without the blocker the row change would reach OnTableSelected, which writes the grid into the
// file of `current` at a moment when the two may not belong together.
void CDBEdit::SelectQuietly(int index) {
    const QSignalBlocker quiet(m_tables);
    m_tables->setCurrentRow(index);
}

// Leaves just the fixed row and column and drops what described the former table's columns, so no
// map or hidden mark carries over to the next one.
void CDBEdit::ResetGrid() {
    m_grid->SetRowCount(1);
    m_grid->SetColumnCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    columnMap.clear();
    hidden.clear();
    const QSignalBlocker quiet(m_columns);
    m_columns->clear();
}

// Takes the grid's widths as the truth: widths 80, 0, 50 in columns 1 to 3 give {0, 1, 0}. Call it
// after the widths are final.
void CDBEdit::RenewHidden() {
    const int n = std::max(m_grid->GetColumnCount() - 1, 0);
    hidden.assign(size_t(n), 0);
    for (int c = 1; c <= n; ++c) hidden[size_t(c - 1)] = m_grid->GetColumnWidth(c) == 0 ? 1 : 0;
}

void CDBEdit::SetColumnNames(const QStringList& names) {
    const QSignalBlocker quiet(m_columns);
    m_columns->clear();
    m_columns->addItems(names);
}

// Box index 0 is grid column 1. The answer is -1 when nothing is chosen or the grid has no such
// column.
int CDBEdit::ChosenColumn() const {
    const int index = m_columns->currentIndex();
    return index >= 0 && index + 1 < m_grid->GetColumnCount() ? index + 1 : -1;
}

// The column's choice, width and hidden state; a positive width clears a
// stale hidden mark and width 0 sets it.
void CDBEdit::ShowChosenColumn(int column) {
    // Callers pass 1 without looking, so a grid holding just its fixed column ends here.
    if (column < 1 || column >= m_grid->GetColumnCount()) return;
    {
        const QSignalBlocker quiet(m_columns);
        m_columns->setCurrentIndex(column - 1);
    }
    columnWidth = m_grid->GetColumnWidth(column);
    hideColumn = columnWidth == 0 ? 1 : 0;
    if (size_t(column - 1) < hidden.size()) hidden[size_t(column - 1)] = uint8_t(hideColumn);
    m_hide->setChecked(hideColumn != 0);
    m_width->setText(QString::number(columnWidth));
}

// Each table is queried into the shared grid once so that its layout can be written to a working
// file. The statements are built by walking the finished list, which keeps them in row order
// despite the sorted insertion.
void CDBEdit::AddChosenTables(const QStringList& names) {
    if (!connection) return;
    WaitCursor wait;
    // The list keeps its entries sorted as they are added.
    for (const QString& name : names) {
        // Skips names that sort before or equal, ignoring case: "Beta" added to "alpha", "gamma"
        // stops at row 1.
        int at = 0;
        while (at < m_tables->count() && TableName(at).compare(name, Qt::CaseInsensitive) <= 0) ++at;
        m_tables->insertItem(at, name);
    }
    currentStatement = QStringLiteral("SELECT * FROM ");
    statements.clear();
    // With an empty map WriteWorkingTable records each column at its own position, which is right
    // for freshly queried tables. A map from another table would be written into all of them.
    columnMap.clear();
    for (int i = 0; i < m_tables->count(); ++i) {
        QStringList columns;
        connection->FillGrid(QString(), TableName(i), m_grid, &columns);
        SetColumnNames(columns);
        statements.append(connection->GetTableSelectSQL(TableName(i)));
        m_grid->AutoSize();
        hidden.assign(size_t(std::max(m_grid->GetColumnCount() - 1, 0)), 0);
        current = i;
        WriteWorkingTable(i);
    }
    if (m_tables->count() == 0) return;
    // The first table is shown, and is the one written on the next switch.
    SelectQuietly(0);
    current = 0;
    currentStatement = statements[0];
    m_name->setText(TableName(0));
    QStringList columns;
    // The grid still holds the last table of the loop, so the first is queried again to match the
    // selected row.
    connection->FillGrid(QString(), TableName(0), m_grid, &columns);
    SetColumnNames(columns);
    m_grid->AutoSize();
    RenewHidden();
    columnMap = Identity(m_grid->GetColumnCount() - 1);
    ShowChosenColumn(1);
}

// Reads the source image, then tables until the end of the file, splitting each into its own
// working file. A failure stops the reading but keeps the tables already split off. It also clears
// `m_readWhole`, which makes Save ask for a file name instead of writing a partial set over the
// original.
void CDBEdit::LoadDatabaseFile() {
    m_tables->clear();
    statements.clear();
    current = -1;
    m_readWhole = true;
    CTableFileOperation in(DBTable);
    uint8_t image[CDBSource::kImageSize] = {};
    if (!in.OpenForRead(path) || in.Read(image, sizeof image) != qint64(sizeof image) ||
        LT_FAILED(source.ReadImage(image, sizeof image))) {
        m_readWhole = false;
        ResetGrid();
        return;
    }
    QDir().mkpath(GetModuleFolder() + QStringLiteral("Temp"));
    while (in.GetPosition() < in.GetLength()) {
        if (in.ReadTableContents() != 1) {
            m_readWhole = false;
            break;
        }
        const _DBTable_Head head = *static_cast<const _DBTable_Head*>(in.GetTableHead());
        const TableCellList cells = in.GetTableCells();
        const QString name = LtFixedText(head.szName);
        const int index = m_tables->count();
        // Inserted before the file is opened, since WorkingTablePath takes the name from the list.
        m_tables->insertItem(index, name);
        CTableFileOperation out(DBTable);
        if (!out.OpenForWrite(WorkingTablePath(index)) || LT_FAILED(out.WriteTableContents(&head, &cells)) ||
            out.Close() != S_OK) {
            // A table without its working file could not be shown or saved.
            delete m_tables->takeItem(index);
            m_readWhole = false;
            break;
        }
        // Appended only after the working file is complete. A failing table has its row removed
        // and adds no statement, so rows and statements stay parallel.
        statements.append(LtFixedText(head.szSQL));
    }
    if (m_tables->count() == 0) {
        ResetGrid();
        return;
    }
    const int last = m_tables->count() - 1;
    SelectQuietly(last);
    // False because the grid does not hold this table yet; writing it now would replace the
    // working file just made.
    ShowTable(last, false);
}

// Restores layout, column map and statement from the file, and the cell texts from the database
// when the statement can be opened. False means the file could not be read or its layout not
// applied, and ShowTable then falls back to a fresh query.
bool CDBEdit::LoadWorkingTable(const QString& file) {
    CTableFileOperation in(DBTable);
    if (!in.OpenForRead(file) || in.ReadTableContents() != 1) return false;
    const _DBTable_Head head = *static_cast<const _DBTable_Head*>(in.GetTableHead());
    if (!ApplyHeadLayout(head, 6)) return false;
    m_name->setText(LtFixedText(head.szName));
    const TableCellList& cells = in.GetTableCells();
    columnMap.clear();
    if (head.nCols < 1) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_ERRCOLWIDTH"), QMessageBox::Warning);
    } else {
        // The first nCols - 1 records are taken as one row's cells in column order, the fixed
        // column not counted. With nCols 4, three records fill the map.
        for (int i = 0; i < head.nCols - 1 && i < cells.size(); ++i) columnMap.push_back(cells[i].nDBCol);
    }
    currentStatement = LtFixedText(head.szSQL);
    const bool open = connection && !currentStatement.isEmpty() &&
                      LT_SUCCEEDED(connection->OpenCurTableFromDB(currentStatement));
    for (const _Table_Cell& rec : cells) {
        QString text;
        // Without an open result the text stays empty, but the record is still applied.
        if (open) connection->GetCellDataFromCurTable(text, rec.nDBRow, rec.nDBCol);
        ApplyCell(rec, text);
    }
    if (open) connection->CloseCurTable();
    SelectLineWidth();
    return true;
}

// Pass writeShown as true only while the grid, `columnMap` and `current` all belong to the same
// table.
void CDBEdit::ShowTable(int index, bool writeShown) {
    WaitCursor wait;
    // Must come before `current` changes and the grid is loaded, or the edits to the outgoing
    // table would be lost.
    if (writeShown && current >= 0 && current < m_tables->count()) WriteWorkingTable(current);
    if (index < 0 || index >= m_tables->count()) return;
    current = index;
    const bool loaded = LoadWorkingTable(WorkingTablePath(index));
    m_name->setText(TableName(index));
    currentStatement = statements.value(index);
    if (!loaded) {
        // Without its working file the table is queried afresh, so the grid
        // never shows (and later writes) another table's layout under its
        // name.
        ResetGrid();
        if (connection && !currentStatement.isEmpty()) {
            QStringList columns;
            connection->FillGrid(currentStatement, QString(), m_grid, &columns);
            SetColumnNames(columns);
            m_grid->AutoSize();
            columnMap = Identity(m_grid->GetColumnCount() - 1);
        }
    } else if (connection && !currentStatement.isEmpty()) {
        QStringList columns;
        // The layout came from the working file; this refill brings current data and column names
        // in the stored column order. An empty map is passed as null.
        connection->FillGridByColumnMap(currentStatement, QString(), m_grid, &columns,
                                        columnMap.empty() ? nullptr : &columnMap);
        SetColumnNames(columns);
    } else if (currentStatement.isEmpty()) {
        ResetGrid();
    }
    RenewHidden();
    ShowChosenColumn(1);
}

void CDBEdit::OnTableSelected(int index) {
    // Qt reports -1 when the list has no current row left.
    if (index < 0) return;
    ShowTable(index, true);
}

// Stores the grid as the table of this row, so the grid must be showing it and `statements` must
// already have its entry. The file's statement comes from that list, not from `currentStatement`.
bool CDBEdit::WriteWorkingTable(int index) {
    if (index < 0 || index >= m_tables->count() || index >= statements.size()) return false;
    const QString file = WorkingTablePath(index);
    QDir().mkpath(QFileInfo(file).path());
    const QString& statement = statements[index];
    if (statement.size() > kMaxStatement) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_LONGSQL"), QMessageBox::Warning);
        // Emptied so that no earlier contents of this table stay behind after the refusal.
        QFile empty(file);
        if (empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) empty.close();
        return false;
    }
    _DBTable_Head head;
    // The head has room for a limited name, so the stored length is that of the shortened name.
    const QString name = TableName(index).left(kMaxName);
    LtSetFixedText(head.szName, name);
    head.nNameLen = int32_t(name.size());
    LtSetFixedText(head.szSQL, statement);
    FillHeadLayout(head);
    TableCellList cells;
    GetGridTableCells(*m_grid, cells);
    for (_Table_Cell& cell : cells) {
        // Grid positions become database positions. With the map {2, 0, 1}, the cell at row 1,
        // column 1 is recorded as database row 0, column 2. Columns beyond the map keep their own
        // position.
        const size_t column = size_t(cell.nCol - 1);
        cell.nDBRow = cell.nRow - 1;
        cell.nDBCol = column < columnMap.size() ? columnMap[column] : int32_t(column);
    }
    CTableFileOperation out(DBTable);
    if (!out.OpenForWrite(file)) return false;
    const HRESULT hr = out.WriteTableContents(&head, &cells);
    // Cleared first, so a non-zero value after Close was set during it and can be shown as system
    // text. Otherwise the result code is shown in eight hex digits.
    errno = 0;
    const HRESULT closed = out.Close();
    if (LT_FAILED(hr) || closed != S_OK) {
        m_writeError =
            errno ? qt_error_string(errno) : QStringLiteral("0x%1").arg(uint32_t(closed), 8, 16, QChar(u'0'));
        return false;
    }
    return true;
}

// `path` changes only when a file was chosen. A missing prompter counts as a cancel.
HRESULT CDBEdit::AskDatabasePath() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return E_ABORT;
    FileRequest request;
    request.mode = FileRequest::kSave;
    request.filter = QStringLiteral("dbs Files (*.dbs)|*.dbs||");
    request.defaultExtension = QStringLiteral("dbs");
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty() || chosen.first().isEmpty()) return E_ABORT;
    path = chosen.first();
    return S_OK;
}

// Copies from the working files and never looks at the grid, so the shown table must have been
// written to its own file first, as Save does. The order, image then tables, is the one
// LoadDatabaseFile reads.
bool CDBEdit::WriteDatabaseFile() {
    m_writeError.clear();
    uint8_t image[CDBSource::kImageSize] = {};
    const HRESULT sealed = source.WriteImage(image);
    if (LT_FAILED(sealed)) {
        m_writeError = QStringLiteral("0x%1").arg(uint32_t(sealed), 8, 16, QChar(u'0'));
        return false;
    }
    CTableFileOperation out(DBTable);
    if (!out.OpenForWrite(path) || LT_FAILED(out.Write(image, sizeof image))) return false;
    for (int i = 0; i < m_tables->count(); ++i) {
        CTableFileOperation in(DBTable);
        if (!in.OpenForRead(WorkingTablePath(i)) || in.ReadTableContents() != 1) {
            // Here the reason shown to the user is the working file that could not be read.
            m_writeError = WorkingTablePath(i);
            return false;
        }
        const _DBTable_Head head = *static_cast<const _DBTable_Head*>(in.GetTableHead());
        const TableCellList cells = in.GetTableCells();
        if (LT_FAILED(out.WriteTableContents(&head, &cells))) return false;
    }
    errno = 0;
    const HRESULT closed = out.Close();
    if (closed != S_OK) {
        m_writeError =
            errno ? qt_error_string(errno) : QStringLiteral("0x%1").arg(uint32_t(closed), 8, 16, QChar(u'0'));
        return false;
    }
    return true;
}

void CDBEdit::TellNotSaved(const QString& file) {
    Tell(QStringLiteral("IDS_DBEDIT_SAVEFAIL"), QMessageBox::Critical,
         lt::ui::LoadLangString(QStringLiteral("IDS_DBEDIT_SAVEFAIL")) + u'\n' + file + u'\n' + m_writeError);
}

// Writes the shown table, asks for a path if there is none or the original was read in part, then
// writes the whole set. False covers a cancelled prompt as well as a failure.
bool CDBEdit::Save() {
    m_writeError.clear();
    const QList<QListWidgetItem*> selected = m_tables->selectedItems();
    if (!selected.isEmpty()) {
        current = m_tables->row(selected.first());
        if (!WriteWorkingTable(current)) {
            // WriteWorkingTable has already told the user about a statement that is too long, so
            // only other failures are reported here.
            if (statements.value(current).size() <= kMaxStatement) TellNotSaved(WorkingTablePath(current));
            return false;
        }
    }
    // Put back after a failed write, so the editor does not stay attached to a file that was not
    // completed.
    const QString former = path;
    if ((path.isEmpty() || !m_readWhole) && AskDatabasePath() != S_OK) return false;
    if (!WriteDatabaseFile()) {
        TellNotSaved(path);
        path = former;
        return false;
    }
    // `path` now names a complete file, so the next save may write over it without asking.
    m_readWhole = true;
    return true;
}

void CDBEdit::OnSave() {
    if (m_tables->count() == 0) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_ADDTABLE"), QMessageBox::Warning);
        return;
    }
    // Two flags matter: `modified` for the editor's own changes and the grid's flag for edits made
    // in it. Both are cleared after a successful save.
    if (!modified && !m_grid->GetModified()) return;
    if (Save()) {
        modified = 0;
        m_grid->SetModified(false);
    }
}

// With no tables there is nothing to save, so only leaving is confirmed. Otherwise No closes
// without saving, and an answer other than Yes or No keeps the editor open.
void CDBEdit::OnClose() {
    if (m_tables->count() == 0) {
        if (lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_EXITREMIND"), QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            done(QDialog::Accepted);
        return;
    }
    if (modified || m_grid->GetModified()) {
        switch (AskToSave()) {
            case QMessageBox::Yes:
                // A failed save keeps the edits on screen.
                if (!Save()) return;
                modified = 0;
                m_grid->SetModified(false);
                break;
            case QMessageBox::No:
                break;
            default:
                return;
        }
    }
    done(QDialog::Accepted);
}

// Both lists are parallel, proposal i selecting from table i. The connection must exist; the add
// and edit commands check it before coming here.
QStringList CDBEdit::Proposals(QStringList& names) {
    names.clear();
    connection->GetTableNamesToStringArray(names);
    QStringList proposals;
    for (const QString& name : names) proposals << connection->GetTableSelectSQL(name);
    return proposals;
}

bool CDBEdit::CheckStatement(const QString& statement) {
    if (!connection->IsCanOpen(statement)) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_SELECTSENTENCERR"), QMessageBox::Critical);
        return false;
    }
    // Refused here rather than listed: such a table could never be saved.
    if (statement.size() > kMaxStatement) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_LONGSQL"), QMessageBox::Warning);
        return false;
    }
    return true;
}

// Two entries of one name would share one working file.
bool CDBEdit::NameTaken(const QString& name, int except) {
    // `except` is the row being edited, which may keep its name. For a new table it is -1, which
    // matches no row.
    for (int i = 0; i < m_tables->count(); ++i)
        if (i != except && TableName(i) == name) {
            QString text = lt::ui::LoadLangString(QStringLiteral("IDS_DBEDIT_TABLEEXIST"));
            text.replace(QStringLiteral("%s"), name);
            Tell(QStringLiteral("IDS_DBEDIT_TABLEEXIST"), QMessageBox::Warning, text);
            return true;
        }
    return false;
}

// `current` must already be a row with an entry in `statements`. The new statement and the fresh
// column map are set before WriteWorkingTable, which stores both.
void CDBEdit::FillFromStatement(const QString& statement) {
    WaitCursor wait;
    currentStatement = statement;
    QStringList columns;
    connection->FillGrid(statement, QString(), m_grid, &columns);
    SetColumnNames(columns);
    statements[current] = statement;
    m_grid->AutoSize();
    RenewHidden();
    columnMap = Identity(m_grid->GetColumnCount() - 1);
    ShowChosenColumn(1);
    WriteWorkingTable(current);
    Changed();
}

// A negative index asks for a new table, and is refused when the database lists none. Otherwise
// the dialog starts with that row's name and statement. Use `name` and `statement` only after
// true.
bool CDBEdit::AskTable(int index, QString& name, QString& statement) {
    QStringList names, proposals;
    {
        WaitCursor wait;
        proposals = Proposals(names);
    }
    if (index < 0 && names.isEmpty()) return false;
    CDatabaseTableNewDlg dialog(this);
    dialog.newTable = index < 0 ? 1 : 0;
    if (index >= 0) {
        dialog.name = TableName(index);
        dialog.statement = statements.value(index);
    }
    dialog.proposals = proposals;
    dialog.proposalNames = names;
    const int answer = runTableDialog ? runTableDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted) {
        Changed();
        return false;
    }
    m_name->setText(dialog.name);
    if (!CheckStatement(dialog.statement)) return false;
    // An unnamed table still needs a visible list entry and a working file name.
    name = dialog.name.isEmpty() ? QStringLiteral("[]") : dialog.name;
    statement = dialog.statement;
    return !NameTaken(name, index);
}

void CDBEdit::OnAddTable() {
    if (!connection) return;
    QString name, statement;
    if (!AskTable(-1, name, statement)) return;
    // The shown table keeps what was done to it before the grid is reused.
    if (current >= 0 && current < m_tables->count()) WriteWorkingTable(current);
    const int index = m_tables->count();
    // Goes to the end, unsorted, because its statement is appended at the end too.
    m_tables->insertItem(index, name);
    SelectQuietly(index);
    current = index;
    statements.append(QString());
    ResetGrid();
    // Written from the empty grid, so a file left by an earlier table of this name is replaced
    // before the query runs.
    WriteWorkingTable(index);
    FillFromStatement(statement);
}

void CDBEdit::OnEditTable() {
    if (!connection) return;
    const QList<QListWidgetItem*> selected = m_tables->selectedItems();
    if (selected.isEmpty()) return;
    const int index = m_tables->row(selected.first());
    QString name, statement;
    if (!AskTable(index, name, statement)) return;
    // Renamed before the fill, so the table is written to the file of its new name.
    m_tables->item(index)->setText(name);
    SelectQuietly(index);
    current = index;
    FillFromStatement(statement);
}

void CDBEdit::OnDeleteTable() {
    const QList<QListWidgetItem*> selected = m_tables->selectedItems();
    if (selected.isEmpty()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_DBEDIT_TABLESELERR"), QMessageBox::Warning);
        return;
    }
    const int index = m_tables->row(selected.first());
    {
        // Taking the row out moves the current row, and the signal would write the deleted table's
        // grid before the statements were back in step. Qt leaves the taken item to the caller,
        // hence the delete.
        const QSignalBlocker quiet(m_tables);
        delete m_tables->takeItem(index);
    }
    statements.removeAt(index);
    // The deleted table is not written; its working file stays.
    current = -1;
    // The following table moves up into the gap, or the new last one is used: deleting row 2 of
    // rows 0 to 2 gives 1. Deleting the only row gives -1.
    const int next = std::min(index, m_tables->count() - 1);
    if (next >= 0) {
        SelectQuietly(next);
        ShowTable(next, false);
    } else {
        ResetGrid();
    }
    Changed();
}

void CDBEdit::OnColumnChosen(int index) {
    const int column = index + 1;
    if (column < 1 || column >= m_grid->GetColumnCount()) return;
    m_grid->SetSelectedRange(0, column, m_grid->GetRowCount() - 1, column);
    ShowChosenColumn(column);
    Changed();
}

// Works on the whole selection, or on the chosen column without one. A selection of columns 0 to 3
// is cut to 1 to 3. Showing sets the same width on each of them, including those that were
// visible.
void CDBEdit::OnHideColumn(bool hide) {
    hideColumn = hide ? 1 : 0;
    if (hidden.empty()) return;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    int first = ChosenColumn(), last = first;
    if (sel.IsValid()) first = std::max(sel.minCol, 1), last = sel.maxCol;
    last = std::min(last, m_grid->GetColumnCount() - 1);
    if (first < 1) return;
    for (int c = first; c <= last; ++c) {
        m_grid->SetColumnWidth(c, hide ? 0 : kShownAgainWidth);
        if (size_t(c - 1) < hidden.size()) hidden[size_t(c - 1)] = uint8_t(hideColumn);
    }
    if (last >= first) {
        columnWidth = m_grid->GetColumnWidth(last);
        m_width->setText(QString::number(columnWidth));
    }
    m_grid->Refresh();
    Changed();
}

void CDBEdit::OnColumnWidth(const QString& text) {
    bool ok = false;
    // An empty text or a lone minus does not convert and changes nothing. "-5" becomes 0, which
    // hides the column. The box itself is not rewritten, so typing is not disturbed.
    const int width = std::max(text.toInt(&ok), 0);
    if (!ok) return;
    const int column = ChosenColumn();
    if (column < 1) return;
    columnWidth = width;
    m_grid->SetColumnWidth(column, width);
    hideColumn = width == 0 ? 1 : 0;
    if (size_t(column - 1) < hidden.size()) hidden[size_t(column - 1)] = uint8_t(hideColumn);
    m_hide->setChecked(hideColumn != 0);
    m_grid->Refresh();
    Changed();
}

void CDBEdit::MoveColumnsLeft() {
    MoveColumns(true);
}

void CDBEdit::MoveColumnsRight() {
    MoveColumns(false);
}

// The nearest column of width 1 or more beside the selection is taken out
// and put on its other side: the selection moves one visible place.
void CDBEdit::MoveColumns(bool left) {
    const int columns = m_grid->GetColumnCount();
    const int chosen = ChosenColumn();
    const CCellRange sel = m_grid->GetSelectedCellRange();
    // Nothing moves when the chosen column already stands at the edge it would move towards.
    if (chosen < 1 || !sel.IsValid() || (left ? chosen == 1 : chosen == columns - 1)) return;
    const int first = std::max(sel.minCol, 1), last = std::min(sel.maxCol, columns - 1);
    if (first > last) return;
    int taken = -1;
    if (left) {
        for (int c = first - 1; c >= 1 && taken < 0; --c)
            if (m_grid->GetColumnWidth(c) >= 1) taken = c;
    } else {
        for (int c = last + 1; c < columns && taken < 0; ++c)
            if (m_grid->GetColumnWidth(c) >= 1) taken = c;
    }
    if (taken < 0) return;
    // A map that does not fit the grid's column count is replaced by the unmoved order, so the
    // rotation stays within its bounds.
    std::vector<int> map = columnMap.size() == size_t(columns - 1) ? columnMap : Identity(columns - 1);
    std::vector<int> widths(size_t(columns - 1));
    for (int c = 1; c < columns; ++c) widths[size_t(c - 1)] = m_grid->GetColumnWidth(c);
    // Left, with columns A B C D, selection 3 to 4 and B taken: A C D B. Right, with selection 1
    // to 2 and C taken: C A B D. Hidden columns between the taken one and the selection keep their
    // place beside the selection.
    auto rotate = [&](std::vector<int>& v) {
        if (left)
            std::rotate(v.begin() + (taken - 1), v.begin() + taken, v.begin() + last);
        else
            std::rotate(v.begin() + (first - 1), v.begin() + (taken - 1), v.begin() + taken);
    };
    rotate(map);
    rotate(widths);
    for (int c = 1; c < columns; ++c) m_grid->SetColumnWidth(c, widths[size_t(c - 1)]);
    columnMap = map;
    // Reads the widths back, so it has to follow the loop that sets them.
    RenewHidden();
    if (connection && !currentStatement.isEmpty()) {
        WaitCursor wait;
        QStringList names;
        // Only map and widths were rotated so far; the refill brings the cell texts into the new
        // order.
        connection->FillGridByColumnMap(currentStatement, QString(), m_grid, &names, &columnMap);
        SetColumnNames(names);
    }
    // One column crossed the selection, so the chosen column shifts by exactly one index even when
    // hidden columns were skipped.
    const int now = left ? chosen - 1 : chosen + 1;
    m_grid->SetSelectedRange(0, now, m_grid->GetRowCount() - 1, now);
    ShowChosenColumn(now);
    m_grid->Refresh();
    Changed();
}

}  // namespace lt::editor
