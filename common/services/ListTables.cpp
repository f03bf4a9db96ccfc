#include "zk4common/ListTables.h"

CListTables::CListTables() : m_pTableList(std::make_unique<QList<TableCellList*>>()) {}

CListTables::~CListTables() {
    RemoveAllTables();
    ReleaseTableHeadList();
}

void CListTables::ReleaseTableHeadList() {
    if (m_nTableType == GeneralTable)
        delete m_pHeadList.pHeads;
    else if (m_nTableType == DBTable)
        delete m_pHeadList.pDBHeads;
    m_pHeadList.pHeads = nullptr;
}

void CListTables::ReleaseTableList() {
    m_pTableList.reset();
}

void CListTables::ClearTableCell(TableCellList* cells) {
    if (cells) cells->clear();
}

PTableHeadList CListTables::CreateTableHeadList(int32_t type) {
    ReleaseTableHeadList();
    m_nTableType = type;
    if (type == GeneralTable)
        m_pHeadList.pHeads = new TableHeadList;
    else if (type == DBTable)
        m_pHeadList.pDBHeads = new DBTableHeadList;
    return m_pHeadList;
}

PTableHeadList CListTables::PostCreateTableHeadList(int32_t type) {
    m_nTableType = type;
    if (!m_pHeadList.pHeads) {
        if (type == GeneralTable)
            m_pHeadList.pHeads = new TableHeadList;
        else if (type == DBTable)
            m_pHeadList.pDBHeads = new DBTableHeadList;
    }
    return m_pHeadList;
}

QList<TableCellList*>* CListTables::CreateTableList() {
    RemoveAllTables();
    ReleaseTableList();
    m_pTableList = std::make_unique<QList<TableCellList*>>();
    return m_pTableList.get();
}

QList<TableCellList*>* CListTables::CreateTableList(int count) {
    CreateTableList();
    for (int i = 0; i < count; ++i) m_pTableList->append(new TableCellList);
    return m_pTableList.get();
}

int CListTables::GetHeadCount() const {
    if (!m_pHeadList.pHeads) return 0;
    if (m_nTableType == GeneralTable) return int(m_pHeadList.pHeads->size());
    if (m_nTableType == DBTable) return int(m_pHeadList.pDBHeads->size());
    return 0;
}

int CListTables::GetTableCount() const {
    return m_pTableList ? int(m_pTableList->size()) : 0;
}

int CListTables::AddTableHeadAtTail(const _Table_Head* head) {
    if (head && m_pHeadList.pHeads && m_nTableType == GeneralTable) m_pHeadList.pHeads->append(*head);
    return 1;
}

int CListTables::AddTableHeadAtTail(const _DBTable_Head* head) {
    if (head && m_pHeadList.pDBHeads && m_nTableType == DBTable) m_pHeadList.pDBHeads->append(*head);
    return 1;
}

int CListTables::AddTableHeadAtTail(intptr_t head) {
    if (m_nTableType == GeneralTable) return AddTableHeadAtTail(reinterpret_cast<const _Table_Head*>(head));
    if (m_nTableType == DBTable) return AddTableHeadAtTail(reinterpret_cast<const _DBTable_Head*>(head));
    return 1;
}

int CListTables::AddTableAtTail(const TableCellList& cells) {
    if (!m_pTableList) return 0;
    m_pTableList->append(new TableCellList(cells));
    return 1;
}

int CListTables::Add_Head_Table_Tail(int32_t type, intptr_t head, const TableCellList& cells) {
    PostCreateTableHeadList(type);
    AddTableHeadAtTail(head);
    return AddTableAtTail(cells);
}

namespace {
template <typename L, typename H>
int InsertHead(L* list, int index, const H* head) {
    if (!list || !head || index >= list->size()) return 0;
    list->insert(index < 0 ? 0 : index, *head);
    return 1;
}
}  // namespace

int CListTables::InsertTableHead(int index, const _Table_Head* head) {
    return m_nTableType == GeneralTable ? InsertHead(m_pHeadList.pHeads, index, head) : 0;
}

int CListTables::InsertTableHead(int index, const _DBTable_Head* head) {
    return m_nTableType == DBTable ? InsertHead(m_pHeadList.pDBHeads, index, head) : 0;
}

int CListTables::InsertTableHead(int index, intptr_t head) {
    if (m_nTableType == GeneralTable)
        return InsertTableHead(index, reinterpret_cast<const _Table_Head*>(head));
    if (m_nTableType == DBTable) {
        InsertTableHead(index, reinterpret_cast<const _DBTable_Head*>(head));
        return 1;
    }
    return 0;
}

int CListTables::InsertTable(int index, const TableCellList& cells) {
    if (!m_pTableList) return 0;
    if (index < m_pTableList->size()) m_pTableList->insert(index < 0 ? 0 : index, new TableCellList(cells));
    return 1;
}

int CListTables::Insert_Head_Table_At(int index, int32_t type, intptr_t head, const TableCellList& cells) {
    PostCreateTableHeadList(type);
    InsertTableHead(index, head);
    return InsertTable(index, cells);
}

int CListTables::UpdateTableList(int index, const TableCellList& cells) {
    if (!m_pTableList || index < 0 || index >= m_pTableList->size()) return 0;
    if (TableCellList* t = (*m_pTableList)[index]) *t = cells;
    return 1;
}

int CListTables::UpdateTableListFromDB(int index, IDBQuery* database) {
    if (m_nTableType != DBTable || !m_pHeadList.pDBHeads || index < 0 || index >= GetHeadCount() || !database)
        return 0;
    _DBTable_Head head = (*m_pHeadList.pDBHeads)[index];
    const int64_t R = int64_t(head.nRows) - 1, C = int64_t(head.nCols) - 1;
    const QString sql = LtFixedText(head.szSQL);
    if (sql.isEmpty()) return 0;
    QStringList values;
    int r = 0, c = 0;
    database->GetAllDataToStringArray(sql, values, r, c);
    if (c != C) return 0;
    if (!m_pTableList || index >= m_pTableList->size() || !(*m_pTableList)[index]) return 1;
    TableCellList& cells = *(*m_pTableList)[index];
    if (cells.isEmpty()) return 0;
    // Only a table of exactly R x C cells can be refitted.
    if (R < 1 || int64_t(cells.size()) != R * C) return 0;
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) {
            const int64_t n = int64_t(i) * c + j;
            if (n < R * C) {
                cells[qsizetype(n)].nDBRow = i;
                cells[qsizetype(n)].nDBCol = j;
            } else {
                _Table_Cell cell = cells[j];
                cell.nRow = i + 1;
                cell.nCol = j + 1;
                cell.nDBRow = i;
                cell.nDBCol = j;
                cells.append(cell);
            }
        }
    }
    if (r < R) cells.resize(qsizetype(int64_t(r) * c));
    head.nRows = r + 1;
    head.nCols = c + 1;
    (*m_pHeadList.pDBHeads)[index] = head;
    return 1;
}

void CListTables::RemoveAllTables() {
    if (!m_pTableList) return;
    qDeleteAll(*m_pTableList);
    m_pTableList->clear();
}

void CListTables::RemoveAllTableHeads() {
    if (!m_pHeadList.pHeads) return;
    if (m_nTableType == GeneralTable)
        m_pHeadList.pHeads->clear();
    else if (m_nTableType == DBTable)
        m_pHeadList.pDBHeads->clear();
}

void CListTables::Remove_All_Head_Tables() {
    RemoveAllTableHeads();
    RemoveAllTables();
}

void CListTables::RemoveTableAtTail() {
    if (m_pTableList && !m_pTableList->isEmpty()) delete m_pTableList->takeLast();
}

void CListTables::RemoveTableHeadAtTail() {
    RemoveTableHeadAt(GetHeadCount() - 1);
}

void CListTables::RemoveTableAt(int index) {
    if (m_pTableList && index >= 0 && index < m_pTableList->size()) delete m_pTableList->takeAt(index);
}

void CListTables::RemoveTableHeadAt(int index) {
    if (index < 0 || index >= GetHeadCount()) return;
    if (m_nTableType == GeneralTable)
        m_pHeadList.pHeads->removeAt(index);
    else
        m_pHeadList.pDBHeads->removeAt(index);
}

void CListTables::Remove_Head_Table_Tail() {
    RemoveTableHeadAtTail();
    RemoveTableAtTail();
}

void CListTables::Remove_Head_Table_At(int index) {
    RemoveTableHeadAt(index);
    RemoveTableAt(index);
}

HRESULT CListTables::CreateTableListFromGeneralTableFile(const QString& path) {
    CTableFileOperation file(GeneralTable);
    if (!file.OpenForRead(path)) return lt::E_OPENFILE;
    const int whole = file.ReadTableContents();
    file.Close();
    if (!whole) return lt::E_READFILE;
    CreateTableHeadList(GeneralTable);
    AddTableHeadAtTail(static_cast<const _Table_Head*>(file.GetTableHead()));
    AddTableAtTail(file.GetTableCells());
    return S_OK;
}

void CListTables::ReadCollection(CTableFileOperation& file) {
    const qint64 length = file.GetLength();
    if (length <= qint64(CDBSource::kImageSize) || !file.Seek(qint64(CDBSource::kImageSize))) return;
    while (file.GetPosition() < length) {
        if (!file.ReadTableContents()) break;
        PostCreateTableHeadList(DBTable);
        AddTableHeadAtTail(static_cast<const _DBTable_Head*>(file.GetTableHead()));
        AddTableAtTail(file.GetTableCells());
    }
}

HRESULT CListTables::CreateTableListFromDBTableFile(const QString& path) {
    CTableFileOperation file(DBTable);
    if (!file.OpenForRead(path)) return lt::E_OPENFILE;
    ReadCollection(file);
    file.Close();
    return S_OK;
}

void CListTables::CreateTableListFromDBTableBytes(const QByteArray& bytes) {
    CTableFileOperation file(DBTable);
    file.OpenBytes(bytes);
    ReadCollection(file);
}

int CListTables::CloneListTables(CListTables* target) const {
    if (!target || !m_pHeadList.pHeads || !m_pTableList) return 0;
    const int n = std::min(GetHeadCount(), GetTableCount());
    for (int i = 0; i < n; ++i) {
        target->PostCreateTableHeadList(m_nTableType);
        if (m_nTableType == GeneralTable)
            target->AddTableHeadAtTail(&(*m_pHeadList.pHeads)[i]);
        else
            target->AddTableHeadAtTail(&(*m_pHeadList.pDBHeads)[i]);
        target->AddTableAtTail(*(*m_pTableList)[i]);
    }
    return 1;
}
