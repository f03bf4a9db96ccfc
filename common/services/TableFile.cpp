/*
 * Stores a table as one fixed-size head followed by fixed-size cell records, with each field at a
 * set byte offset. The table type picks one of two heads and one of two cell contents, and must be
 * the same for writing and reading. Writes gather in m_bytes and reach the disk only in Close;
 * reads come from the open file or from bytes handed in. The head has to be written or read before
 * the cells, because the cell count is worked out from the stored head.
 */
#include "zk4common/TableFile.h"

#include <cstring>

#include "lt/endian.h"
#include "lt/logfont.h"
#include "ltplatform/atomicfile/atomicfile.h"

namespace {

// Each UTF-16 unit takes two bytes, so 100 units fill 200 bytes. The whole array is stored,
// including what lies behind its terminator.
void PutText(uint8_t* p, const char16_t* text, size_t n) {
    for (size_t i = 0; i < n; ++i) lt::WriteLE16(p + 2 * i, text[i]);
}

// A text read from a file always ends inside its field.
void GetText(const uint8_t* p, char16_t* text, size_t n) {
    for (size_t i = 0; i < n; ++i) text[i] = lt::ReadLE16(p + 2 * i);
    text[n - 1] = 0;
}

void PutFont(uint8_t* p, const LOGFONTW& f) {
    lt::WriteLogFont(p, f);
}

LOGFONTW GetFont(const uint8_t* p) {
    return lt::ReadLogFont(p);
}

void PutI32(uint8_t* p, int32_t v) {
    lt::WriteLE32(p, uint32_t(v));
}
int32_t GetI32(const uint8_t* p) {
    return int32_t(lt::ReadLE32(p));
}

// The grid part shared by both heads, from lfTitleFont on.
template <typename H>
void PutGrid(uint8_t* p, const H& h) {
    // The font takes 92 bytes and the eight values 32, so the grid part is 124 bytes long: 204 to
    // 327 in one head, 4612 to 4735 in the other. The array order is the file order and must agree
    // with the offsets in GetGrid.
    PutFont(p, h.lfTitleFont);
    const int32_t v[8] = {
        int32_t(h.clrTitleText), int32_t(h.clrTitleBack),   h.nRows,           h.nCols, h.nTotalHeight,
        h.nTotalWidth,           std::max(h.nLineWidth, 1), int32_t(h.clrLine)};
    for (int i = 0; i < 8; ++i) PutI32(p + 92 + 4 * i, v[i]);
}

template <typename H>
void GetGrid(const uint8_t* p, H& h) {
    h.lfTitleFont = GetFont(p);
    h.clrTitleText = COLORREF(GetI32(p + 92));
    h.clrTitleBack = COLORREF(GetI32(p + 96));
    h.nRows = GetI32(p + 100);
    h.nCols = GetI32(p + 104);
    h.nTotalHeight = GetI32(p + 108);
    h.nTotalWidth = GetI32(p + 112);
    h.nLineWidth = GetI32(p + 116);
    h.clrLine = COLORREF(GetI32(p + 120));
}

void PutHead(uint8_t* p, const _Table_Head& h) {
    PutI32(p, h.nNameLen);
    PutText(p + 4, h.szName, 100);
    PutGrid(p + 204, h);
}

void GetHead(const uint8_t* p, _Table_Head& h) {
    h.nNameLen = GetI32(p);
    GetText(p + 4, h.szName, 100);
    GetGrid(p + 204, h);
}

// Each offset is the previous one plus the size before it: 4 + 2 * 256 = 516, 516 + 2 * 2048 =
// 4612, 4612 + 124 = 4736. Changing one length moves everything behind it and makes existing files
// unreadable.
void PutHead(uint8_t* p, const _DBTable_Head& h) {
    PutI32(p, h.nNameLen);
    PutText(p + 4, h.szName, 256);
    PutText(p + 516, h.szSQL, 2048);
    PutGrid(p + 4612, h);
    std::memcpy(p + 4736, h.byReserved, sizeof h.byReserved);
}

void GetHead(const uint8_t* p, _DBTable_Head& h) {
    h.nNameLen = GetI32(p);
    GetText(p + 4, h.szName, 256);
    GetText(p + 516, h.szSQL, 2048);
    GetGrid(p + 4612, h);
    std::memcpy(h.byReserved, p + 4736, sizeof h.byReserved);
}

void PutCell(uint8_t* p, const _Table_Cell& c, int32_t type) {
    // A DBTable cell fills only the first 16 bytes ahead of the font at 8200; clearing makes the
    // unused stretch zero whatever the buffer held before.
    std::memset(p, 0, _Table_Cell::kSize);
    PutI32(p, c.nRow);
    PutI32(p + 4, c.nCol);
    if (type == DBTable) {
        PutI32(p + 8, c.nDBRow);
        PutI32(p + 12, c.nDBCol);
    } else {
        PutText(p + 8, c.szText, 4096);
    }
    PutFont(p + 8200, c.lfFont);
    const int32_t v[13] = {c.nTextAlign,   int32_t(c.clrText), int32_t(c.clrBack), c.nRowHeight,
                           c.nColWidth,    c.bMerged,          c.bMergeWithOthers, c.nMergeMinRow,
                           c.nMergeMinCol, c.nMergeMaxRow,     c.nMergeMaxCol,     c.nMergeHeight,
                           c.nMergeWidth};
    for (int i = 0; i < 13; ++i) PutI32(p + 8292 + 4 * i, v[i]);
}

void GetCell(const uint8_t* p, _Table_Cell& c, int32_t type) {
    c.nRow = GetI32(p);
    c.nCol = GetI32(p + 4);
    if (type == DBTable) {
        c.nDBRow = GetI32(p + 8);
        c.nDBCol = GetI32(p + 12);
    } else {
        GetText(p + 8, c.szText, 4096);
    }
    c.lfFont = GetFont(p + 8200);
    // Targets in the order in which PutCell wrote them. The two lists must change together, or
    // values land in the wrong members without any error.
    int32_t* v[13] = {&c.nTextAlign,
                      reinterpret_cast<int32_t*>(&c.clrText),
                      reinterpret_cast<int32_t*>(&c.clrBack),
                      &c.nRowHeight,
                      &c.nColWidth,
                      &c.bMerged,
                      &c.bMergeWithOthers,
                      &c.nMergeMinRow,
                      &c.nMergeMinCol,
                      &c.nMergeMaxRow,
                      &c.nMergeMaxCol,
                      &c.nMergeHeight,
                      &c.nMergeWidth};
    for (int i = 0; i < 13; ++i) *v[i] = GetI32(p + 8292 + 4 * i);
}

}  // namespace

CTableFileOperation::CTableFileOperation() = default;

CTableFileOperation::CTableFileOperation(__TableType type) : m_nType(type) {}

CTableFileOperation::~CTableFileOperation() {
    // A written file not closed by its owner is dropped, never half-saved.
    m_writing = false;
    m_file.close();
}

bool CTableFileOperation::OpenForRead(const QString& path) {
    Close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
}

// Touches no file yet, so a bad path shows up as a failure of Close, not here. The Close at the
// start saves a write still pending from before.
bool CTableFileOperation::OpenForWrite(const QString& path) {
    Close();
    m_writePath = path;
    m_bytes.clear();
    m_pos = 0;
    m_writing = true;
    m_writeFailed = false;
    return true;
}

void CTableFileOperation::OpenBytes(const QByteArray& bytes) {
    Close();
    m_bytes = bytes;
    m_pos = 0;
    m_inMemory = true;
}

// Saves a pending write and returns the object to its idle state, whatever the outcome. With
// nothing being written the answer is S_OK.
HRESULT CTableFileOperation::Close() {
    HRESULT hr = S_OK;
    if (m_writing) {
        // After a failed Write the incomplete bytes never replace the file at the path.
        hr = m_writeFailed ? lt::E_WRITEFILE : lt::WriteFileAtomically(m_writePath, m_bytes);
        if (LT_FAILED(hr)) hr = lt::E_WRITEFILE;
        m_writing = false;
    }
    m_inMemory = false;
    m_bytes.clear();
    m_pos = 0;
    m_file.close();
    return hr;
}

qint64 CTableFileOperation::GetPosition() const {
    return m_writing || m_inMemory ? m_pos : m_file.pos();
}

qint64 CTableFileOperation::GetLength() const {
    return m_writing || m_inMemory ? m_bytes.size() : m_file.size();
}

bool CTableFileOperation::Seek(qint64 position) {
    if (position < 0) return false;
    if (m_writing || m_inMemory) {
        // The end itself is allowed, a position past it is not: Read and Write rely on m_pos
        // staying within the bytes.
        if (position > m_bytes.size()) return false;
        m_pos = position;
        return true;
    }
    return m_file.seek(position);
}

qint64 CTableFileOperation::Read(void* buffer, qint64 size) {
    if (m_writing) return -1;
    if (!m_inMemory) return m_file.read(static_cast<char*>(buffer), size);
    // With 10 bytes wanted and 4 left this copies 4, and at the end 0, so callers must compare the
    // result with what they asked for.
    const qint64 n = std::max<qint64>(0, std::min(size, m_bytes.size() - m_pos));
    std::memcpy(buffer, m_bytes.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

// Overwrites at the current position and grows the bytes only when needed: 8 bytes at position 6
// of 10 make the length 14.
HRESULT CTableFileOperation::Write(const void* buffer, qint64 size) {
    if (!m_writing || size < 0) {
        // A negative size during a write marks the whole file as failed until the next
        // OpenForWrite.
        m_writeFailed = m_writing;
        return lt::E_WRITEFILE;
    }
    const qint64 end = m_pos + size;
    if (end > m_bytes.size()) m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, buffer, size_t(size));
    m_pos = end;
    return S_OK;
}

// The pointer leads into this object, so changes made through it affect later writes and the cell
// count.
void* CTableFileOperation::GetTableHead() {
    if (m_nType == GeneralTable) return &m_head;
    if (m_nType == DBTable) return &m_dbHead;
    return nullptr;
}

// The pointer is untyped: it must lead to the head struct that belongs to m_nType.
void CTableFileOperation::SetTableHead(const void* head) {
    if (!head) return;
    if (m_nType == GeneralTable)
        m_head = *static_cast<const _Table_Head*>(head);
    else if (m_nType == DBTable)
        m_dbHead = *static_cast<const _DBTable_Head*>(head);
}

void CTableFileOperation::SetTableCells(const TableCellList& cells) {
    m_cells.append(cells);
}

// One row and one column do not count as cells: 4 rows by 3 columns give 3 * 2 = 6. Widening
// before the multiplication keeps large counts from overflowing.
int64_t CTableFileOperation::CellCount() const {
    int32_t rows = 0, cols = 0;
    if (m_nType == GeneralTable)
        rows = m_head.nRows, cols = m_head.nCols;
    else if (m_nType == DBTable)
        rows = m_dbHead.nRows, cols = m_dbHead.nCols;
    if (rows < 2 || cols < 2) return 0;
    return int64_t(rows - 1) * int64_t(cols - 1);
}

HRESULT CTableFileOperation::WriteTableHead(const void* head) {
    // Stored first, because WriteTableCells takes its count from the stored head.
    if (head) SetTableHead(head);
    if (m_nType == GeneralTable) {
        uint8_t buf[_Table_Head::kSize];
        PutHead(buf, m_head);
        if (LT_FAILED(Write(buf, sizeof buf))) return lt::E_WRITEFILE;
    } else if (m_nType == DBTable) {
        std::vector<uint8_t> buf(_DBTable_Head::kSize);
        PutHead(buf.data(), m_dbHead);
        if (LT_FAILED(Write(buf.data(), qint64(buf.size())))) return lt::E_WRITEFILE;
    }
    return 1;
}

HRESULT CTableFileOperation::WriteTableCells(const TableCellList* cells) {
    const TableCellList& list = cells ? *cells : m_cells;
    // Never past the list, whatever the head's counts say.
    const int64_t n = std::min<int64_t>(CellCount(), list.size());
    std::vector<uint8_t> buf(_Table_Cell::kSize);
    for (int64_t i = 0; i < n; ++i) {
        PutCell(buf.data(), list[qsizetype(i)], m_nType);
        if (LT_FAILED(Write(buf.data(), qint64(buf.size())))) return lt::E_WRITEFILE;
    }
    return 1;
}

// Answers 0 when only the head was written for want of cells, and E_WRITEFILE on failure. The
// cells argument counts only together with a head; without one the object's own list is used.
HRESULT CTableFileOperation::WriteTableContents(const void* head, const TableCellList* cells) {
    if (LT_FAILED(WriteTableHead(head))) return lt::E_WRITEFILE;
    const TableCellList& list = head && cells ? *cells : m_cells;
    if (head && !cells) return 0;
    if (list.isEmpty()) return 0;
    return WriteTableCells(&list);
}

int CTableFileOperation::ReadTableHeader() {
    if (m_nType == GeneralTable) {
        uint8_t buf[_Table_Head::kSize];
        // A short read leaves before anything is decoded, so the stored head keeps its earlier
        // contents.
        if (Read(buf, sizeof buf) != qint64(sizeof buf)) return 0;
        GetHead(buf, m_head);
        return 1;
    }
    if (m_nType == DBTable) {
        std::vector<uint8_t> buf(_DBTable_Head::kSize);
        if (Read(buf.data(), qint64(buf.size())) != qint64(buf.size())) return 0;
        GetHead(buf.data(), m_dbHead);
        return 1;
    }
    return 0;
}

int CTableFileOperation::ReadTableCells() {
    m_cells.clear();
    if (m_nType != GeneralTable && m_nType != DBTable) return 1;
    const int64_t n = CellCount();
    if (n == 0) return 1;
    // Storage follows what the file holds, never the head's count: a count
    // past the rest of the file reads the whole cells there and answers 0.
    const int64_t left = std::max<int64_t>(0, GetLength() - GetPosition());
    // If the head asks for 6 cells and two and a half records are left, whole is 2: both are kept
    // in m_cells and the answer is 0. Dividing the rest also avoids multiplying an unchecked count
    // by the record size.
    const int64_t whole = std::min<int64_t>(n, left / int64_t(_Table_Cell::kSize));
    std::vector<uint8_t> buf(_Table_Cell::kSize);
    for (int64_t i = 0; i < whole; ++i) {
        if (Read(buf.data(), qint64(buf.size())) != qint64(buf.size())) return 0;
        _Table_Cell cell;
        GetCell(buf.data(), cell, m_nType);
        m_cells.append(cell);
    }
    if (whole < n) {
        // Step past the partial cell, as a short read would have.
        Seek(GetLength());
        return 0;
    }
    return 1;
}

int CTableFileOperation::ReadTableContents() {
    if (!ReadTableHeader()) return 0;
    return ReadTableCells();
}
