// Database access against real drivers: SQLite files through libsqliteodbc
// and a PostgreSQL server started on loopback, each configured through the
// test's own odbcinst.ini and odbc.ini.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "PostgresServer.h"
#include "ltplatform/odbc/Odbc.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/DBSource.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ListTables.h"

// The PostgreSQL driver keeps a copy of a setting for the life of the
// process; that is the driver's, not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its fixed name when it is linked in. The pattern is
    // matched against the frames of a leak's stack, so only leaks that pass through that library
    // are ignored.
    return "leak:psqlodbca.so\n";
}

namespace {

// Returns the first match in the usual library directories, or an empty string. The fixtures take
// an empty path as "not installed" and skip their tests.
std::string DriverPath(const char* name) {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"}) {
        const std::string p = std::string(dir) + name;
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

// The ODBC configuration of the whole run, made before any ODBC call.
struct OdbcConfig {
    // Declared first, so it is created before the members that follow and removed after them.
    QTemporaryDir dir;
    std::string sqlite = DriverPath("libsqlite3odbc.so");
    std::string postgres = DriverPath("psqlodbca.so");
    lt::test::PostgresServer server;
    bool pgUp = false;
    // Why the server could not be started. A filled text also marks the attempt as made, so later
    // tests skip without trying again.
    std::string pgWhy;

    OdbcConfig() {
        QFile inst(dir.filePath("odbcinst.ini"));
        inst.open(QIODevice::WriteOnly);
        inst.write(("[SQLite3]\nDriver=" + sqlite + "\n\n[PostgreSQL]\nDriver=" + postgres + "\n").c_str());
        inst.close();
        // unixODBC takes the directory of odbcinst.ini from ODBCSYSINI, but the full path of the
        // user's odbc.ini from ODBCINI.
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
        qputenv("ODBCINI", dir.filePath("odbc.ini").toLocal8Bit());
        // Keeps the key file in the temporary directory, so a run neither uses nor changes a key
        // of the machine.
        qputenv("LUMENTIDE_KEY_FILE", dir.filePath("machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        // A data source that needs no server, so the list of names offered to the prompter has a
        // known entry.
        WriteIni("[sqlitetest]\nDriver=SQLite3\nDatabase=" + dir.filePath("dsn.db").toStdString() + "\n");
    }

    void WriteIni(const std::string& text) {
        QFile odbc(dir.filePath("odbc.ini"));
        // Appending lets each call add its own section behind the earlier ones. The file closes at
        // the end of the function, so the text is on disk before the next ODBC call reads it.
        odbc.open(QIODevice::Append);
        odbc.write(text.c_str());
    }

    // The server starts with the first test that needs it; its data source
    // joins odbc.ini then.
    bool StartPostgres() {
        // Answers from the first attempt, whether that succeeded or failed.
        if (pgUp || !pgWhy.empty()) return pgUp;
        if (postgres.empty()) {
            pgWhy = "odbc-postgresql not installed";
            return false;
        }
        // The password contains a semicolon, which is also the separator in a connection string,
        // so it only gets through if it is escaped properly.
        pgUp = server.Start("ltuser", "pg;Secret", &pgWhy);
        if (pgUp)
            WriteIni(
                "\n[pgtest]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                "\nDatabase=postgres\nUsername=ltuser\nPassword=pg;Secret\n");
        return pgUp;
    }
};

// Built on the first call. That call must come before a test's first ODBC call, because the
// constructor sets the environment that the driver manager reads.
OdbcConfig& Config() {
    static OdbcConfig config;
    return config;
}

// Stands in for the user: an empty choice acts as cancelling the dialog, and another one is
// returned as the name picked. The offered names and the messages are kept for the test to check.
class ChoosingPrompter : public IHostPrompter {
public:
    QString choice;
    QStringList offered;
    QStringList messages;
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList& names, QString& chosen) override {
        offered = names;
        chosen = choice;
        return !choice.isEmpty();
    }
};

// Runs a statement by opening it as a row set, also when it returns no rows. The function is void
// because ASSERT_EQ returns without a value.
void Exec(lt::odbc::Connection& c, const std::string& sql) {
    lt::odbc::RowSet set(c);
    std::string error;
    ASSERT_EQ(set.Open(sql, &error), S_OK) << sql << ": " << error;
}

// Gives each test a new database file with a two-row table, and an open connection to it in m_db.
// A test that needs other tables adds them over a second connection to the same file, using
// m_connect.
class Sqlite : public ::testing::Test {
protected:
    void SetUp() override {
        if (Config().sqlite.empty()) GTEST_SKIP() << "libsqliteodbc not installed";
        // The static counter makes the names t1.db, t2.db and so on, so no test sees another's
        // tables.
        m_connect = "Driver=SQLite3;Database=" +
                    Config().dir.filePath(QString("t%1.db").arg(++s_files)).toStdString();
        lt::odbc::Connection c;
        std::string error;
        ASSERT_EQ(c.Open(m_connect, &error), S_OK) << error;
        Exec(c, "create table prices (name text, price integer, note text)");
        // One null and one real note, so the tests can tell how a null is shown.
        Exec(c, "insert into prices values ('tea', 12, null), ('milk', 7, 'fresh')");
        // This overload answers 1 or 0, not an HRESULT.
        ASSERT_EQ(m_db.OpenDatabase(DB_CONNECT_STRING, QString::fromStdString(m_connect)), 1);
    }
    std::string m_connect;
    CDatabaseExtend m_db;
    static inline int s_files = 0;
};

TEST_F(Sqlite, WholeQueryReadsColumnByColumnWithMarkers) {
    QStringList values;
    // Starting at -1 shows that the call sets both counts.
    int records = -1, columns = -1;
    EXPECT_EQ(m_db.GetAllDataToStringArray("select * from prices", values, records, columns), 1);
    EXPECT_EQ(records, 2);
    EXPECT_EQ(columns, 3);
    // Values come by column: both names, both prices, then both notes. A null becomes the marker
    // text, so it differs from an empty string.
    EXPECT_EQ(values, QStringList({"tea", "milk", "12", "7", "<NULL>", "fresh"}));

    // 30 rows in row sets of 25: each set column by column.
    lt::odbc::Connection c;
    ASSERT_EQ(c.Open(m_connect), S_OK);
    Exec(c, "create table thirty (a integer, b integer, c integer)");
    Exec(c,
         "insert into thirty with recursive n(x) as (select 1 union all select x + 1 from n where x < 30) "
         "select x, 100 + x, 200 + x from n");
    m_db.SetRowSetSize(25);
    values.clear();
    EXPECT_EQ(m_db.GetAllDataToStringArray("select * from thirty", values, records, columns), 1);
    EXPECT_EQ(records, 30);
    EXPECT_EQ(columns, 3);
    QStringList expected;
    // Builds the order that block reads give: 25 rows of a, of b and of c, then the last 5 rows of
    // each. The value 126, column b of row 26, is thus at index 75 + 5 = 80 and not beside 26.
    for (const auto& [first, count] : {std::pair{1, 25}, std::pair{26, 5}})
        for (int column = 0; column < 3; ++column)
            for (int row = first; row < first + count; ++row) expected << QString::number(column * 100 + row);
    EXPECT_EQ(values, expected);

    values.clear();
    // A query that fails still answers 1; only the zero counts and the empty list show it.
    EXPECT_EQ(m_db.GetAllDataToStringArray("select * from missing", values, records, columns), 1);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(Sqlite, TableNamesAreQuotedAsOneIdentifier) {
    // Brackets are removed and each part is quoted again. In the third case "]]" stands for one
    // "]", the dot inside the brackets belongs to the name, and the dot between them separates two
    // parts. The quote inside the second part is doubled.
    struct {
        const char* name;
        const char* sql;
    } const cases[] = {{"Sales", "select * from \"Sales\""},
                       {"[Sales]", "select * from \"Sales\""},
                       {"[own]].er].[na\"me]", "select * from \"own].er\".\"na\"\"me\""},
                       {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(m_db.GetTableSelectSQL(c.name).toStdString(), c.sql) << c.name;

    lt::odbc::Connection c;
    ASSERT_EQ(c.Open(m_connect), S_OK);
    // A legal table name that contains a bracket, semicolons and a comment mark. If it went into a
    // query unquoted, it would end the statement and drop the prices table.
    Exec(c, "create table \"x]; drop table prices; --\" (v text)");
    Exec(c, "insert into \"x]; drop table prices; --\" values ('one')");
    QStringList fields;
    EXPECT_EQ(m_db.GetTableFieldsFromDB(QString(), "x]; drop table prices; --", fields), S_OK);
    EXPECT_EQ(fields, QStringList({"v"}));
    // With no query given, the table name is used to build one. Row and column count from 0.
    EXPECT_EQ(m_db.GetDataFromTableCell(QString(), "x]; drop table prices; --", 0, 0), "one");
    EXPECT_EQ(m_db.IsCanOpen("select * from prices"), 1) << "the name ended no statement";
}

TEST_F(Sqlite, CurrentTableCellsFieldsAndTableNames) {
    ASSERT_EQ(m_db.OpenCurTableFromDB(CDatabaseExtend::GetTableSelectAllSQL("prices")), S_OK);
    EXPECT_EQ(m_db.GetRecordNum(), 2);
    // Filled beforehand, so an untouched text can't pass for an empty one.
    QString text = "x";
    EXPECT_EQ(m_db.GetCellDataFromCurTable(text, 1, 2), 1);
    EXPECT_EQ(text, "fresh");
    EXPECT_EQ(m_db.GetCellDataFromCurTable(text, 0, 2), 1);
    // Differs from the whole-table read, which gives a marker for a null.
    EXPECT_EQ(text, "") << "NULL reads as an empty text";
    text = "x";
    // A row past the end counts as answered, with an empty text.
    EXPECT_EQ(m_db.GetCellDataFromCurTable(text, 2, 0), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(m_db.OpenCurTableFromDB("select nothing from nowhere"), lt::E_DBSQLSERVER);
    // The failed open leaves no current table behind, not even the earlier one, so there is no
    // cell to answer and the result is 0.
    EXPECT_EQ(m_db.GetCellDataFromCurTable(text, 0, 0), 0);
    m_db.CloseCurTable();
    EXPECT_EQ(m_db.GetRecordNum(), 0);

    QStringList fields;
    EXPECT_EQ(m_db.GetTableFieldsFromDB("", "prices", fields), S_OK);
    EXPECT_EQ(fields, QStringList({"name", "price", "note"}));
    EXPECT_EQ(m_db.GetTableFieldsFromDB("", "missing", fields), lt::E_DBSQLSERVER);
    EXPECT_EQ(m_db.GetDataFromTableCell("", "prices", 1, 1), "7");
    // Here the query is given and the table name is not. The result has two rows, so row 5 gives
    // an empty text.
    EXPECT_EQ(m_db.GetDataFromTableCell("select name from prices", "", 5, 0), "");
    EXPECT_EQ(m_db.GetDataFromTableCell("", "prices", -1, 0), "");
    EXPECT_EQ(m_db.IsCanOpen("select * from prices"), 1);
    EXPECT_EQ(m_db.IsCanOpen("select * from missing"), 0);

    QStringList names;
    m_db.GetTableNamesToStringArray(names);
    EXPECT_EQ(names, QStringList({"prices"}));
    // Lets the widget work without a display, but leaves a platform chosen from outside alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 0;
    // Widgets need an application object. It is declared before the list box, so it is destroyed
    // after it.
    QApplication app(argc, nullptr);
    QListWidget box;
    box.addItem("kept");
    m_db.GetTableNamesToListCtrl(&box);
    ASSERT_EQ(box.count(), 2);
    // Names go in with brackets, ahead of the entries the box already had.
    EXPECT_EQ(box.item(0)->text(), "[prices]");
    EXPECT_EQ(box.item(1)->text(), "kept");

    // The caller owns the clone, which can run queries by itself.
    std::unique_ptr<CDatabaseExtend> copy(m_db.Clone());
    EXPECT_EQ(copy->GetDataFromTableCell("", "prices", 0, 0), "tea");
}

// A page asks for its cells one by one, forward and back, across row sets,
// without counting the records first.
TEST_F(Sqlite, CurrentTableCellsAcrossRowSetsInAnyOrder) {
    lt::odbc::Connection c;
    ASSERT_EQ(c.Open(m_connect), S_OK);
    Exec(c, "insert into prices values ('rice', 3, 'bag'), ('salt', 1, null), ('oil', 9, 'can')");
    // Five rows in sets of two: rows 0 and 1, rows 2 and 3, then row 4 alone.
    m_db.SetRowSetSize(2);
    ASSERT_EQ(m_db.OpenCurTableFromDB("select * from prices order by rowid"), S_OK);
    // The order forces moves between the sets: row 0 in the first, 3 and 2 in the second, 4 in the
    // third, then back to 1 in the first. The rest lie outside the result, by row or by column,
    // and give an empty text.
    const struct {
        int row, column;
        const char* text;
    } cells[] = {{0, 0, "tea"}, {3, 2, ""}, {2, 2, "bag"}, {4, 1, "9"}, {1, 0, "milk"},
                 {5, 0, ""},    {9, 1, ""}, {4, 3, ""},    {4, -1, ""}, {-1, 0, ""}};
    for (const auto& cell : cells) {
        QString text = "x";
        EXPECT_EQ(m_db.GetCellDataFromCurTable(text, cell.row, cell.column), 1)
            << cell.row << "," << cell.column;
        EXPECT_EQ(text, cell.text) << cell.row << "," << cell.column;
    }
    // Counting after the jumps must still find all five rows.
    EXPECT_EQ(m_db.GetRecordNum(), 5);
    ASSERT_EQ(m_db.OpenCurTableFromDB("select * from prices where price > 100"), S_OK);
    QString text;
    EXPECT_EQ(m_db.GetCellDataFromCurTable(text, 0, 0), 0) << "an empty result answers no cell";
    EXPECT_EQ(m_db.GetRecordNum(), 0);
}

TEST_F(Sqlite, ForwardOnlyResultsGoBackToTheirFirstRowSetByRunningAgain) {
    lt::odbc::Connection c;
    ASSERT_EQ(c.Open(m_connect), S_OK);
    Exec(c, "create table more (x)");
    // The catalog is read forward only.
    lt::odbc::RowSet tables(c, 1);
    ASSERT_EQ(tables.OpenTables(), S_OK);
    std::vector<std::string> first, again;
    // In the ODBC table catalog, column 2 is the table name. Row 0 is the only row of the current
    // set, as the set size is 1.
    for (; !tables.IsEof(); tables.MoveNext()) first.push_back(tables.Value(2, 0));
    // The cursor can't go back, so the catalog query is run again and must give the same names in
    // the same order.
    ASSERT_EQ(tables.MoveFirst(), S_OK);
    for (; !tables.IsEof(); tables.MoveNext()) again.push_back(tables.Value(2, 0));
    EXPECT_EQ(first, std::vector<std::string>({"prices", "more"}));
    EXPECT_EQ(again, first);
}

// Refreshing a stored table from its query must follow the number of records while keeping the
// formatting of existing cells. Tables that can't be matched to the query are refused and left as
// they are.
TEST_F(Sqlite, TableListRefitsADatabaseTableToItsQuery) {
    lt::odbc::Connection c;
    ASSERT_EQ(c.Open(m_connect), S_OK);
    Exec(c, "insert into prices values ('rice', 3, 'bag'), ('salt', 1, null)");

    // The head describes 2 data rows and 3 data columns plus the headings, while the query now
    // returns 4 records. The table has to grow.
    _DBTable_Head head;
    LtSetFixedText(head.szSQL, "select * from prices");
    head.nRows = 3;
    head.nCols = 4;
    TableCellList cells;
    for (int r = 1; r < 3; ++r)
        for (int col = 1; col < 4; ++col) {
            _Table_Cell cell;
            cell.nRow = r;
            cell.nCol = col;
            // The colour encodes the position: row 2, column 3 gives 23. It shows later which cell
            // a format was taken from.
            cell.clrText = COLORREF(r * 10 + col);
            cells << cell;
        }
    CListTables list;
    list.Add_Head_Table_Tail(DBTable, reinterpret_cast<intptr_t>(&head), cells);
    ASSERT_EQ(list.UpdateTableListFromDB(0, &m_db), 1);
    const TableCellList& now = *list.GetTableList()->at(0);
    ASSERT_EQ(now.size(), 12);
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(now[n].nRow, n / 3 + 1);
        EXPECT_EQ(now[n].nCol, n % 3 + 1);
        EXPECT_EQ(now[n].nDBRow, n / 3);
        EXPECT_EQ(now[n].nDBCol, n % 3);
        // Old rows keep their colours and new ones copy the first row. Cell 7 is row 3, column 2,
        // and gets 1 * 10 + 2 = 12, the colour of row 1, column 2.
        EXPECT_EQ(now[n].clrText, COLORREF((n < 6 ? n / 3 + 1 : 1) * 10 + n % 3 + 1)) << n;
    }
    // Four records and the heading row.
    EXPECT_EQ(list.GetTableHeadList().pDBHeads->at(0).nRows, 5);

    Exec(c, "create table none (a, b, c)");
    LtSetFixedText((*list.GetTableHeadList().pDBHeads)[0].szSQL, "select * from none");
    // No records is a success: the cells go and the heading row remains. The next call is then
    // refused, because no cell is left to take a format or a column count from.
    ASSERT_EQ(list.UpdateTableListFromDB(0, &m_db), 1);
    EXPECT_TRUE(list.GetTableList()->at(0)->isEmpty());
    EXPECT_EQ(list.GetTableHeadList().pDBHeads->at(0).nRows, 1);
    EXPECT_EQ(list.UpdateTableListFromDB(0, &m_db), 0) << "a table without cells";

    // Puts the six cells back, so the next refusal comes from the columns and not from an empty
    // table.
    list.UpdateTableList(0, cells);
    (*list.GetTableHeadList().pDBHeads)[0].nRows = 3;
    LtSetFixedText((*list.GetTableHeadList().pDBHeads)[0].szSQL, "select name, price from prices");
    EXPECT_EQ(list.UpdateTableListFromDB(0, &m_db), 0) << "2 columns for 3";
    // The refused update must leave the old cells in place.
    EXPECT_EQ(list.GetTableList()->at(0)->size(), 6);
    LtSetFixedText((*list.GetTableHeadList().pDBHeads)[0].szSQL, "");
    EXPECT_EQ(list.UpdateTableListFromDB(0, &m_db), 0);
}

TEST(OdbcOpen, FailedOpensAnswerTheirCodesAndReportThroughThePrompter) {
    // Called only to set up the ODBC environment, as this test has no fixture to do it.
    Config();
    ChoosingPrompter prompter;
    SetHostPrompter(&prompter);
    CDBSource access;
    access.SetDBType(DB_ACCESS);
    access.SetRelativePath("shop.mdb");
    CDatabaseExtend db;
    QString error;
    // This overload returns a code and fills the error text. It shows nothing, which the message
    // count of 1 after the next call confirms.
    EXPECT_EQ(db.OpenDatabase(access, "/nowhere", error), lt::E_DBOPEN);
    EXPECT_FALSE(error.isEmpty());
    // The overload with a type and a path only answers 0 or 1, so it reports the reason through
    // the prompter.
    EXPECT_EQ(db.OpenDatabase(DB_ACCESS, "/nowhere/shop.mdb"), 0);
    ASSERT_EQ(prompter.messages.size(), 1);

    CDBSource server;
    server.SetDBType(DB_SQL_SERVER);
    EXPECT_EQ(db.OpenDatabase(server, "", error), lt::E_DBSQLSERVER);

    CDBSource dsn;
    dsn.SetDBType(DB_ODBC_DSN);
    // A data source without a name asks the prompter, whose empty choice acts as a cancel.
    EXPECT_EQ(db.OpenDatabase(dsn, "", error), lt::E_DBODBCSOURCE) << "the choice cancelled";
    EXPECT_TRUE(prompter.offered.contains("sqlitetest"));
    // The prompter is a local object, so the global pointer to it must be cleared before the test
    // ends.
    SetHostPrompter(nullptr);
    EXPECT_EQ(db.OpenDatabase(DB_ODBC_DSN, ""), 0);
}

class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Config().StartPostgres()) GTEST_SKIP() << Config().pgWhy;
    }
};

// Follows a chosen data source through its life: picked once, completed by the driver, stored as
// an image, read back and opened again. The password must not be readable in the connection text
// or in the image.
TEST_F(Postgres, DataSourceChosenOnceReopensWithoutAStoredPlainPassword) {
    ASSERT_TRUE(
        Config().server.Psql("create table if not exists ten (n integer, word text);"
                             "truncate ten;"
                             "insert into ten select g, 'w' || g from generate_series(1, 10) g"));
    ChoosingPrompter prompter;
    prompter.choice = "pgtest";
    SetHostPrompter(&prompter);
    CDBSource source;
    source.SetDBType(DB_ODBC_DSN);
    QString error;
    {
        CDatabaseExtend db;
        // The open also writes to the source: the chosen name, the completed connection text and,
        // kept apart from it, the password.
        ASSERT_EQ(db.OpenDatabase(source, "", error), S_OK) << error.toStdString();
        EXPECT_TRUE(prompter.offered.contains("pgtest"));
        EXPECT_EQ(source.GetDSNName(), "pgtest");
        const QString stored = source.GetFilePath("");
        EXPECT_TRUE(stored.contains("DSN=pgtest")) << stored.toStdString();
        EXPECT_FALSE(stored.contains("Secret")) << stored.toStdString();
        EXPECT_FALSE(stored.contains("PWD=", Qt::CaseInsensitive)) << stored.toStdString();
        // The driver completes with the password (in its own escaped form).
        EXPECT_TRUE(source.GetConnectSecret().startsWith("PWD=")) << source.GetConnectSecret().toStdString();
        EXPECT_TRUE(source.GetConnectSecret().contains("Secret"));
    }
    SetHostPrompter(nullptr);

    uint8_t image[CDBSource::kImageSize];
    ASSERT_EQ(source.WriteImage(image), S_OK);
    // Searches the raw bytes of the image as one string with a given length, so zero bytes inside
    // don't end the search early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image), sizeof image).find("Secret"),
              std::string::npos);
    CDBSource reread;
    ASSERT_EQ(reread.ReadImage(image, sizeof image), S_OK);

    CDatabaseExtend db;
    db.SetRowSetSize(4);
    // No prompter is set any more, so the source read back must name its data source itself.
    ASSERT_EQ(db.OpenDatabase(reread, "", error), S_OK) << error.toStdString();
    QStringList values;
    int records = 0, columns = 0;
    db.GetAllDataToStringArray("select n, word from ten order by n", values, records, columns);
    EXPECT_EQ(records, 10);
    EXPECT_EQ(columns, 2);
    ASSERT_EQ(values.size(), 20);
    // Row sets of 4, 4 and 2, each column by column.
    EXPECT_EQ(values.mid(0, 8), QStringList({"1", "2", "3", "4", "w1", "w2", "w3", "w4"}));
    // The first two sets hold 8 values each, so the last one starts at index 16: two numbers, then
    // two words.
    EXPECT_EQ(values.mid(16), QStringList({"9", "10", "w9", "w10"}));

    ASSERT_EQ(db.OpenCurTableFromDB("select n, word from ten order by n"), S_OK);
    EXPECT_EQ(db.GetRecordNum(), 10);
    // Walking backwards goes from the last set, rows 8 and 9, to rows 4 to 7 and then 0 to 3.
    // Words count from 1, so row 9 holds "w10".
    for (int row = 9; row >= 0; --row) {
        QString text;
        EXPECT_EQ(db.GetCellDataFromCurTable(text, row, 1), 1);
        EXPECT_EQ(text, QString("w%1").arg(row + 1));
    }
}

}  // namespace
