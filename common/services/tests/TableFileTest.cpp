#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "lt/endian.h"
#include "zk4common/TableFile.h"

namespace {

_Table_Cell Cell(int row, int col, const QString& text) {
    _Table_Cell c;
    c.nRow = row;
    c.nCol = col;
    LtSetFixedText(c.szText, text);
    c.nDBRow = row - 1;
    c.nDBCol = col - 1;
    c.clrText = 0x00112233;
    c.nRowHeight = 20 + row;
    c.nColWidth = 40 + col;
    c.nMergeMinRow = c.nMergeMaxRow = row;
    c.nMergeMinCol = c.nMergeMaxCol = col;
    LtSetFixedText(c.lfFont.lfFaceName, "Arial");
    c.lfFont.lfHeight = -16;
    return c;
}

TableCellList Grid(int rows, int cols) {
    TableCellList cells;
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) cells << Cell(r, c, QString("r%1c%2").arg(r).arg(c));
    return cells;
}

class TableFile : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QByteArray Write(__TableType type, int rows, int cols, const TableCellList& cells,
                     HRESULT* result = nullptr) {
        CTableFileOperation f(type);
        EXPECT_TRUE(f.OpenForWrite(Path("t.tbs")));
        HRESULT hr;
        if (type == GeneralTable) {
            _Table_Head h;
            LtSetFixedText(h.szName, "Prices");
            h.nNameLen = 6;
            h.nRows = rows;
            h.nCols = cols;
            h.nLineWidth = 0;
            h.clrLine = 0x00FF0000;
            hr = f.WriteTableContents(&h, &cells);
        } else {
            _DBTable_Head h;
            LtSetFixedText(h.szName, "stock");
            LtSetFixedText(h.szSQL, "select * from [stock]");
            h.nRows = rows;
            h.nCols = cols;
            h.nLineWidth = 2;
            hr = f.WriteTableContents(&h, &cells);
        }
        if (result) *result = hr;
        EXPECT_EQ(f.Close(), S_OK);
        QFile file(Path("t.tbs"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(TableFile, GeneralTableStoresTheNonFixedCellsInRowMajorOrder) {
    HRESULT hr = 0;
    const QByteArray bytes = Write(GeneralTable, 3, 4, Grid(3, 4), &hr);
    EXPECT_EQ(hr, 1);
    ASSERT_EQ(bytes.size(), 50392);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    EXPECT_EQ(lt::ReadLE32(p + 320), 1u) << "a line width below 1 is stored as 1";
    EXPECT_EQ(lt::ReadLE32(p + 324), 0x00FF0000u);
    const int expect[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (int i = 0; i < 6; ++i) {
        const uint8_t* c = p + 328 + i * 8344;
        EXPECT_EQ(int(lt::ReadLE32(c)), expect[i][0]);
        EXPECT_EQ(int(lt::ReadLE32(c + 4)), expect[i][1]);
        EXPECT_EQ(lt::ReadLE16(c + 8), u'r');
        EXPECT_EQ(lt::ReadLE16(c + 8200 + 28), u'A') << "cell font face";
        EXPECT_EQ(lt::ReadLE32(c + 8296), 0x00112233u);
    }

    CTableFileOperation f;
    ASSERT_TRUE(f.OpenForRead(Path("t.tbs")));
    EXPECT_EQ(f.ReadTableContents(), 1);
    const auto* head = static_cast<const _Table_Head*>(f.GetTableHead());
    EXPECT_EQ(LtFixedText(head->szName), "Prices");
    EXPECT_EQ(head->nLineWidth, 1);
    ASSERT_EQ(f.GetTableCells().size(), 6);
    _Table_Cell expected = Grid(3, 4)[4];
    expected.nDBRow = expected.nDBCol = 0;  // a general table keeps only the text
    EXPECT_TRUE(f.GetTableCells()[4] == expected);
    EXPECT_EQ(f.GetPosition(), f.GetLength());
}

TEST_F(TableFile, DatabaseTableKeepsTheQueryPlaceInsteadOfTheText) {
    const QByteArray bytes = Write(DBTable, 3, 4, Grid(3, 4));
    ASSERT_EQ(bytes.size(), 55824);
    const auto* cell = reinterpret_cast<const uint8_t*>(bytes.constData()) + 5760 + 5 * 8344;
    EXPECT_EQ(lt::ReadLE32(cell + 8), 1u);
    EXPECT_EQ(lt::ReadLE32(cell + 12), 2u);
    EXPECT_EQ(lt::ReadLE32(cell + 16), 0u) << "no text in a database cell";

    CTableFileOperation f(DBTable);
    ASSERT_TRUE(f.OpenForRead(Path("t.tbs")));
    EXPECT_EQ(f.ReadTableContents(), 1);
    const auto* head = static_cast<const _DBTable_Head*>(f.GetTableHead());
    EXPECT_EQ(LtFixedText(head->szSQL), "select * from [stock]");
    EXPECT_EQ(f.GetTableCells()[5].nDBRow, 1);
    EXPECT_EQ(f.GetTableCells()[5].nDBCol, 2);
}

TEST_F(TableFile, HeaderOnlyTableWritesTheHeadAndAnswersNoCells) {
    HRESULT hr = -1;
    EXPECT_EQ(Write(GeneralTable, 1, 1, {}, &hr).size(), 328);
    EXPECT_EQ(hr, 0);
    CTableFileOperation f;
    ASSERT_TRUE(f.OpenForRead(Path("t.tbs")));
    EXPECT_EQ(f.ReadTableContents(), 1);
    EXPECT_TRUE(f.GetTableCells().isEmpty());
}

TEST_F(TableFile, ShortAndOversizedFilesReadOnlyWholeCells) {
    const QByteArray full = Write(GeneralTable, 3, 4, Grid(3, 4));
    CTableFileOperation f;
    f.OpenBytes(full.left(328 + 2 * 8344 + 100));
    EXPECT_EQ(f.ReadTableContents(), 0);
    EXPECT_EQ(f.GetTableCells().size(), 2);

    f.OpenBytes(full.left(200));
    EXPECT_EQ(f.ReadTableContents(), 0);

    // A head whose counts ask for billions of cells reads none and never
    // sizes anything by them.
    QByteArray huge = full.left(328);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(huge.data()) + 304, 0x7FFFFFFF);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(huge.data()) + 308, 0x7FFFFFFF);
    f.OpenBytes(huge);
    EXPECT_EQ(f.ReadTableContents(), 0);
    EXPECT_TRUE(f.GetTableCells().isEmpty());
    EXPECT_LT(f.GetTableCells().capacity(), 10);

    // Negative counts are no cells at all.
    lt::WriteLE32(reinterpret_cast<uint8_t*>(huge.data()) + 304, uint32_t(-5));
    f.OpenBytes(huge);
    EXPECT_EQ(f.ReadTableContents(), 1);
    EXPECT_TRUE(f.GetTableCells().isEmpty());

    CTableFileOperation other(__TableType(2));
    other.OpenBytes(full);
    EXPECT_EQ(other.GetTableHead(), nullptr);
    EXPECT_EQ(other.ReadTableContents(), 0);
}

TEST_F(TableFile, LongTextsAndUnterminatedFieldsEndInsideTheirField) {
    TableCellList cells = {Cell(1, 1, QString(5000, u'x'))};
    EXPECT_EQ(LtFixedText(cells[0].szText).size(), 4095);
    QByteArray bytes = Write(GeneralTable, 2, 2, cells);
    // A file whose text fills its field with no terminator.
    for (int i = 0; i < 4096; ++i)
        lt::WriteLE16(reinterpret_cast<uint8_t*>(bytes.data()) + 328 + 8 + 2 * i, u'y');
    for (int i = 0; i < 100; ++i) lt::WriteLE16(reinterpret_cast<uint8_t*>(bytes.data()) + 4 + 2 * i, u'n');
    CTableFileOperation f;
    f.OpenBytes(bytes);
    ASSERT_EQ(f.ReadTableContents(), 1);
    EXPECT_EQ(LtFixedText(f.GetTableCells()[0].szText), QString(4095, u'y'));
    EXPECT_EQ(LtFixedText(static_cast<const _Table_Head*>(f.GetTableHead())->szName), QString(99, u'n'));
}

TEST_F(TableFile, AFailedSaveLeavesTheEarlierFile) {
    const QByteArray before = Write(GeneralTable, 3, 4, Grid(3, 4));
    {
        // Abandoned half-way: the earlier file stands.
        CTableFileOperation f;
        ASSERT_TRUE(f.OpenForWrite(Path("t.tbs")));
        _Table_Head h;
        h.nRows = 2;
        h.nCols = 2;
        f.WriteTableContents(&h, nullptr);
    }
    QFile file(Path("t.tbs"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // A folder that cannot exist: the save answers a failure.
    QFile blocker(Path("plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CTableFileOperation f;
    ASSERT_TRUE(f.OpenForWrite(Path("plain/t.tbs")));
    _Table_Head h;
    TableCellList none;
    f.WriteTableContents(&h, &none);
    EXPECT_LT(f.Close(), 0);
}

}  // namespace
