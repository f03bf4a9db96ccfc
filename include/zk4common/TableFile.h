// Table files: a head record, then the cells of the grid's non-fixed rows and
// columns in row-major order. ".tbs" holds one table; a ".dbs" collection
// holds a database source image and then database tables one after another.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common_export.h"

enum __TableType : int32_t {
    GeneralTable = 0,
    DBTable = 1,
};

struct _Table_Head {
    static constexpr size_t kSize = 328;
    int32_t nNameLen = 0;
    char16_t szName[100] = {};
    LOGFONTW lfTitleFont;
    COLORREF clrTitleText = 0;
    COLORREF clrTitleBack = 0;
    int32_t nRows = 0;
    int32_t nCols = 0;
    int32_t nTotalHeight = 0;
    int32_t nTotalWidth = 0;
    int32_t nLineWidth = 0;
    COLORREF clrLine = 0;
    friend bool operator==(const _Table_Head&, const _Table_Head&) = default;
};

struct _DBTable_Head {
    static constexpr size_t kSize = 5760;
    int32_t nNameLen = 0;
    char16_t szName[256] = {};
    char16_t szSQL[2048] = {};
    LOGFONTW lfTitleFont;
    COLORREF clrTitleText = 0;
    COLORREF clrTitleBack = 0;
    int32_t nRows = 0;
    int32_t nCols = 0;
    int32_t nTotalHeight = 0;
    int32_t nTotalWidth = 0;
    int32_t nLineWidth = 0;
    COLORREF clrLine = 0;
    uint8_t byReserved[1024] = {};
    friend bool operator==(const _DBTable_Head&, const _DBTable_Head&) = default;
};

// One record for both kinds: a general table keeps the text, a database
// table the cell's place in the query result.
struct _Table_Cell {
    static constexpr size_t kSize = 8344;
    int32_t nRow = 0;
    int32_t nCol = 0;
    char16_t szText[4096] = {};
    int32_t nDBRow = 0;
    int32_t nDBCol = 0;
    LOGFONTW lfFont;
    int32_t nTextAlign = 0;
    COLORREF clrText = 0;
    COLORREF clrBack = 0;
    int32_t nRowHeight = 0;
    int32_t nColWidth = 0;
    int32_t bMerged = 0;
    int32_t bMergeWithOthers = 0;
    int32_t nMergeMinRow = 0;
    int32_t nMergeMinCol = 0;
    int32_t nMergeMaxRow = 0;
    int32_t nMergeMaxCol = 0;
    int32_t nMergeHeight = 0;
    int32_t nMergeWidth = 0;
    friend bool operator==(const _Table_Cell&, const _Table_Cell&) = default;
};

using TableCellList = QList<_Table_Cell>;

// Copies text into a fixed UTF-16 field, cut so that the terminator fits.
template <size_t N>
void LtSetFixedText(char16_t (&field)[N], const QString& text) {
    const size_t n = std::min(size_t(text.size()), N - 1);
    std::fill(field, field + N, char16_t(0));
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, field);
}
template <size_t N>
QString LtFixedText(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return QString::fromUtf16(field, qsizetype(n));
}

// Reads and writes one table of the current type at the file position.
// Writing collects the file and replaces it at Close, only when every write
// succeeded, so a failed save leaves the earlier file as it was.
class ZK4COMMON_EXPORT CTableFileOperation {
public:
    CTableFileOperation();
    explicit CTableFileOperation(__TableType type);
    ~CTableFileOperation();
    CTableFileOperation(const CTableFileOperation&) = delete;
    CTableFileOperation& operator=(const CTableFileOperation&) = delete;

    // The file: for reading, or for creating and writing.
    bool OpenForRead(const QString& path);
    bool OpenForWrite(const QString& path);
    // For a written file: S_OK once the file is replaced, else the failure
    // (the earlier file then stands). S_OK for a file opened for reading.
    HRESULT Close();
    // Reading from memory (a collection read whole, fuzzing).
    void OpenBytes(const QByteArray& bytes);

    qint64 GetPosition() const;
    qint64 GetLength() const;
    bool Seek(qint64 position);
    qint64 Read(void* buffer, qint64 size);
    // Raw bytes (a collection's source image); E_WRITEFILE on failure.
    HRESULT Write(const void* buffer, qint64 size);

    void SetTableType(int32_t type) { m_nType = type; }
    int32_t GetTableType() const { return m_nType; }
    // The head of the current type; null for another type.
    void* GetTableHead();
    void SetTableHead(const void* head);
    void SetTableCells(const TableCellList& cells);
    const TableCellList& GetTableCells() const { return m_cells; }

    // 1 when cells were written, 0 when there were none (after the head);
    // E_WRITEFILE when a write failed.
    HRESULT WriteTableContents(const void* head, const TableCellList* cells);
    // 1 when the whole table was read; 0 at a short read, a count the file
    // cannot hold, or another type.
    int ReadTableContents();

protected:
    HRESULT WriteTableHead(const void* head);
    HRESULT WriteTableCells(const TableCellList* cells);
    int ReadTableHeader();
    int ReadTableCells();

private:
    int64_t CellCount() const;

    TableCellList m_cells;
    _Table_Head m_head;
    _DBTable_Head m_dbHead;
    int32_t m_nType = GeneralTable;

    QFile m_file;
    QByteArray m_bytes;  // the file being written, or one read from memory
    qint64 m_pos = 0;
    bool m_writing = false;
    bool m_inMemory = false;
    bool m_writeFailed = false;
    QString m_writePath;
};
