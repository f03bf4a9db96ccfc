// The tables of one table item in memory: a list of heads and, position by
// position, the cells of each table.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "zk4common/DBSource.h"
#include "zk4common/TableFile.h"
#include "zk4common_export.h"

using TableHeadList = QList<_Table_Head>;
using DBTableHeadList = QList<_DBTable_Head>;

union PTableHeadList {
    TableHeadList* pHeads;
    DBTableHeadList* pDBHeads;
};

class ZK4COMMON_EXPORT CListTables {
public:
    CListTables();
    ~CListTables();
    CListTables(const CListTables&) = delete;
    CListTables& operator=(const CListTables&) = delete;

    int32_t GetTableType() const { return m_nTableType; }
    PTableHeadList CreateTableHeadList(int32_t type);
    PTableHeadList PostCreateTableHeadList(int32_t type);
    PTableHeadList GetTableHeadList() const { return m_pHeadList; }
    QList<TableCellList*>* CreateTableList();
    QList<TableCellList*>* CreateTableList(int count);
    QList<TableCellList*>* GetTableList() const { return m_pTableList.get(); }
    int GetHeadCount() const;
    int GetTableCount() const;

    int AddTableHeadAtTail(const _Table_Head* head);
    int AddTableHeadAtTail(const _DBTable_Head* head);
    // A head of the current type at an address.
    int AddTableHeadAtTail(intptr_t head);
    int AddTableAtTail(const TableCellList& cells);
    int Add_Head_Table_Tail(int32_t type, intptr_t head, const TableCellList& cells);

    int InsertTableHead(int index, const _Table_Head* head);
    int InsertTableHead(int index, const _DBTable_Head* head);
    int InsertTableHead(int index, intptr_t head);
    int InsertTable(int index, const TableCellList& cells);
    int Insert_Head_Table_At(int index, int32_t type, intptr_t head, const TableCellList& cells);

    int UpdateTableList(int index, const TableCellList& cells);
    // Refits the database table at index to its query's current size.
    int UpdateTableListFromDB(int index, IDBQuery* database);

    void RemoveAllTables();
    void RemoveAllTableHeads();
    void Remove_All_Head_Tables();
    void RemoveTableAtTail();
    void RemoveTableHeadAtTail();
    void RemoveTableAt(int index);
    void RemoveTableHeadAt(int index);
    void Remove_Head_Table_Tail();
    void Remove_Head_Table_At(int index);

    // E_OPENFILE when the file cannot be opened (nothing is added).
    HRESULT CreateTableListFromGeneralTableFile(const QString& path);
    HRESULT CreateTableListFromDBTableFile(const QString& path);
    // The same over a collection's bytes.
    void CreateTableListFromDBTableBytes(const QByteArray& bytes);
    int CloneListTables(CListTables* target) const;

private:
    void ReadCollection(CTableFileOperation& file);
    void ReleaseTableHeadList();
    void ReleaseTableList();
    static void ClearTableCell(TableCellList* cells);

    int32_t m_nTableType = GeneralTable;
    PTableHeadList m_pHeadList{nullptr};
    std::unique_ptr<QList<TableCellList*>> m_pTableList;
};
