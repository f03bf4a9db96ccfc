/*
 * Checks a list that keeps table heads and their cell lists as two parallel sequences, where an
 * index must mean the same table in both. The first test changes the list in memory; the fixture
 * tests write real files with the table file writer, load them, then shorten them to see what
 * survives. Database files start with a source image and yield the whole tables before a cut,
 * while a damaged general file leaves the loaded list as it was.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "zk4common/ListTables.h"

namespace {

// The row and column counts include a heading row and column, which is why the matching cells
// start at 1.
_DBTable_Head DbHead(const QString& name, int rows, int cols) {
    _DBTable_Head h;
    LtSetFixedText(h.szName, name);
    LtSetFixedText(h.szSQL, "select * from [" + name + "]");
    h.nRows = rows;
    h.nCols = cols;
    return h;
}

// Makes (rows - 1) * (cols - 1) cells, row by row: Cells(3, 4, 1) gives 2 * 3 = 6. The tag is put
// in the text alignment, so a test can tell which call a cell came from.
TableCellList Cells(int rows, int cols, int tag) {
    TableCellList cells;
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) {
            _Table_Cell cell;
            cell.nRow = r;
            cell.nCol = c;
            cell.nTextAlign = tag;
            cells << cell;
        }
    return cells;
}

TEST(ListTables, HeadsAndTablesStayPairedThroughAddInsertRemove) {
    CListTables list;
    // Removing from a list that has nothing yet must be harmless.
    list.Remove_Head_Table_Tail();
    EXPECT_EQ(list.GetTableCount(), 0);

    const _DBTable_Head a = DbHead("a", 2, 2), b = DbHead("b", 3, 2);
    // The head travels as an address in an integer, and the type argument says which struct it
    // points to. The two must agree.
    EXPECT_EQ(list.Add_Head_Table_Tail(DBTable, reinterpret_cast<intptr_t>(&a), Cells(2, 2, 1)), 1);
    EXPECT_EQ(list.GetTableType(), DBTable);
    EXPECT_EQ(list.GetHeadCount(), 1);
    EXPECT_EQ(list.GetTableCount(), 1);

    EXPECT_EQ(list.InsertTable(1, Cells(3, 2, 2)), 1) << "index at the count inserts nothing";
    EXPECT_EQ(list.GetTableCount(), 1);
    // Index -1 inserts at the front, so "b" becomes table 0 and "a" moves to 1.
    EXPECT_EQ(list.Insert_Head_Table_At(-1, DBTable, reinterpret_cast<intptr_t>(&b), Cells(3, 2, 2)), 1);
    ASSERT_EQ(list.GetHeadCount(), 2);
    EXPECT_EQ(LtFixedText(list.GetTableHeadList().pDBHeads->at(0).szName), "b");
    EXPECT_EQ(list.GetTableList()->at(0)->at(0).nTextAlign, 2);

    // The update replaces the cells and doesn't merge them: the two cells of "b" become one.
    EXPECT_EQ(list.UpdateTableList(0, Cells(2, 2, 7)), 1);
    EXPECT_EQ(list.GetTableList()->at(0)->size(), 1);
    EXPECT_EQ(list.GetTableList()->at(0)->at(0).nTextAlign, 7);
    // With two tables the last valid index is 1, so 2 is refused.
    EXPECT_EQ(list.UpdateTableList(2, Cells(2, 2, 7)), 0);

    CListTables copy;
    EXPECT_EQ(list.CloneListTables(&copy), 1);
    ASSERT_EQ(copy.GetTableCount(), 2);
    EXPECT_EQ(copy.GetTableHeadList().pDBHeads->at(1), a);
    EXPECT_EQ(*copy.GetTableList()->at(1), *list.GetTableList()->at(1));
    // Equal content behind different pointers: the clone has its own cell lists, and changing one
    // list can't reach the other.
    EXPECT_NE(copy.GetTableList()->at(1), list.GetTableList()->at(1));

    list.Remove_Head_Table_At(0);
    EXPECT_EQ(list.GetHeadCount(), 1);
    EXPECT_EQ(list.GetTableCount(), 1);
    // An index past the end removes neither a head nor a table.
    list.Remove_Head_Table_At(5);
    EXPECT_EQ(list.GetHeadCount(), 1);

    CListTables general;
    general.CreateTableHeadList(GeneralTable);
    _Table_Head g;
    // Unlike InsertTable, which answers 1 for an index at the count, this one answers 0. A first
    // head has to be added at the tail.
    EXPECT_EQ(general.InsertTableHead(0, &g), 0) << "index at the count";
    general.AddTableHeadAtTail(&g);
    EXPECT_EQ(general.InsertTableHead(0, &g), 1);
    EXPECT_EQ(general.GetHeadCount(), 2);
    EXPECT_EQ(CListTables().CloneListTables(&copy), 0) << "no head list";
}

class Collection : public ::testing::Test {
protected:
    // A source image and the given tables, as the editor writes a ".dbs".
    QString WriteDbs(const QList<std::pair<_DBTable_Head, TableCellList>>& tables) {
        const QString path = m_dir.filePath("tables.dbs");
        CTableFileOperation f(DBTable);
        EXPECT_TRUE(f.OpenForWrite(path));
        uint8_t image[CDBSource::kImageSize];
        EXPECT_EQ(CDBSource().WriteImage(image), S_OK);
        // The source image has to come first, since the reader expects the tables after it.
        f.Write(image, sizeof image);
        for (const auto& t : tables) f.WriteTableContents(&t.first, &t.second);
        EXPECT_EQ(f.Close(), S_OK);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(Collection, ReadsEveryWholeTableAfterTheSourceImage) {
    const QString path = WriteDbs({{DbHead("a", 3, 4), Cells(3, 4, 1)}, {DbHead("b", 2, 3), Cells(2, 3, 2)}});
    CListTables list;
    ASSERT_EQ(list.CreateTableListFromDBTableFile(path), S_OK);
    ASSERT_EQ(list.GetHeadCount(), 2);
    EXPECT_EQ(list.GetTableList()->at(0)->size(), 6);
    EXPECT_EQ(list.GetTableList()->at(1)->size(), 2);
    EXPECT_EQ(LtFixedText(list.GetTableHeadList().pDBHeads->at(1).szSQL), "select * from [b]");

    // The last table cut short: the ones before it only.
    QFile file(path);
    // The cut falls inside the second table, so its head must not stay behind without its cells.
    ASSERT_TRUE(file.resize(file.size() - 100));
    CListTables cut;
    cut.CreateTableListFromDBTableFile(path);
    EXPECT_EQ(cut.GetHeadCount(), 1);
    EXPECT_EQ(cut.GetTableCount(), 1);

    // Only the first 1512 bytes stay, with no whole table among them. That is still a success, and
    // no head list is created.
    ASSERT_TRUE(file.resize(1512));
    CListTables empty;
    EXPECT_EQ(empty.CreateTableListFromDBTableFile(path), S_OK);
    EXPECT_EQ(empty.GetTableCount(), 0);
    EXPECT_EQ(empty.GetTableHeadList().pDBHeads, nullptr);
    EXPECT_EQ(empty.CreateTableListFromDBTableFile(m_dir.filePath("missing.dbs")), lt::E_OPENFILE);
}

TEST_F(Collection, GeneralFileReplacesTheHeadsOnlyWhenReadWhole) {
    const QString path = m_dir.filePath("g.tbs");
    {
        // A general file has no source image; its first table starts at once.
        CTableFileOperation f;
        ASSERT_TRUE(f.OpenForWrite(path));
        _Table_Head h;
        h.nRows = 3;
        h.nCols = 3;
        const TableCellList cells = Cells(3, 3, 4);
        f.WriteTableContents(&h, &cells);
        ASSERT_EQ(f.Close(), S_OK);
    }
    CListTables list;
    ASSERT_EQ(list.CreateTableListFromGeneralTableFile(path), S_OK);
    EXPECT_EQ(list.GetHeadCount(), 1);
    EXPECT_EQ(list.GetTableList()->at(0)->size(), 4);
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 1));
    // One missing byte makes the read fail with a negative code, and the table loaded before is
    // still there with its head.
    EXPECT_LT(list.CreateTableListFromGeneralTableFile(path), 0);
    EXPECT_EQ(list.GetHeadCount(), 1);
    EXPECT_EQ(list.GetTableCount(), 1);
}

}  // namespace
