// The editor's grid filled from real queries: SQLite files through
// libsqliteodbc and a PostgreSQL server started on loopback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <tuple>

#include "PostgresServer.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/odbc/Odbc.h"

// The PostgreSQL driver, unixODBC's settings reader (a data source's
// settings, read while a driver connects), fontconfig and libdbus keep what
// they were asked for the life of the process; that is theirs, not ours. One
// list for the whole test program.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its unmangled name, which is why it has C linkage and
    // default visibility. Each line is one pattern, and a leak whose stack matches it is not
    // reported.
    return "leak:psqlodbca.so\nleak:libodbcinst.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

using lt::editor::CDatabaseExtend2;

std::string DriverPath(const char* name) {
    // The directories are tried in order and the first existing file wins. An empty result means
    // the driver is not installed, which Connect turns into a reason for skipping.
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"}) {
        const std::string p = std::string(dir) + name;
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

// 250 rows of (id, word, note), note NULL on even ids.
constexpr int kRows = 250;

// One instance serves the whole program, so the SQLite file and the PostgreSQL server are prepared
// once and then reused by every row-set size.
struct Peers {
    QTemporaryDir dir;
    lt::test::PostgresServer server;
    std::string sqlite, postgres, why;
    bool pgTried = false, pgUp = false;

    Peers() {
        static int argc = 1;
        static char name[] = "DatabaseGridTest";
        static char* argv[] = {name, nullptr};
        // Qt reads the platform name while the application is constructed, so the default has to
        // be set before that, and only when the environment has not chosen one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
        // Both variables point the ODBC driver manager at the temporary directory, so data sources
        // configured on the machine play no part. They must be set before the first connection is
        // opened.
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
        qputenv("ODBCINI", dir.filePath("odbc.ini").toLocal8Bit());
    }

    // The connect text of the backend with the rows in table t; empty (with
    // why) when the backend cannot run here.
    std::string Connect(const std::string& backend) {
        if (backend == "sqlite") {
            // A filled string means that the table exists already; creating it a second time would
            // fail. It is assigned only after both statements succeeded, so a failed attempt is
            // not remembered as a success.
            if (!sqlite.empty()) return sqlite;
            const std::string driver = DriverPath("libsqlite3odbc.so");
            // The comma operator stores the reason first and then returns the empty string.
            if (driver.empty()) return why = "libsqliteodbc not installed", std::string();
            const std::string text = "Driver=" + driver + ";Database=" + dir.filePath("t.db").toStdString();
            lt::odbc::Connection c;
            if (LT_FAILED(c.Open(text, &why))) return {};
            // The recursive query counts from 1 to 250. Id 2 becomes (2, 'w2', null) and id 3
            // becomes (3, 'w3', 'n3').
            for (const char* sql :
                 {"create table t (id integer, word text, note text)",
                  "with recursive g(i) as (select 1 union all select i + 1 from g where i < 250) "
                  "insert into t select i, 'w' || i, case when i % 2 = 0 then null else 'n' || i "
                  "end from g"}) {
                // The row set lives for one pass of the loop, so the first statement is released
                // before the second one runs.
                lt::odbc::RowSet set(c);
                if (LT_FAILED(set.Open(sql, &why))) return {};
            }
            return sqlite = text;
        }
        // Starting the server is tried once only. A failure leaves pgUp false, and later calls
        // return empty without trying again.
        if (!pgTried) {
            pgTried = true;
            const std::string driver = DriverPath("psqlodbca.so");
            if (driver.empty()) {
                why = "odbc-postgresql not installed";
            } else if ((pgUp = server.Start("ltuser", "gridSecret", &why))) {
                // The flag is overwritten with the outcome of loading the rows, so it ends true
                // only if the server started and the table was filled. The connect text is set
                // either way, which is why the return below tests the flag and not the text.
                pgUp = server.Psql(
                    "create table t (id integer, word text, note text);"
                    "insert into t select g, 'w' || g, case when g % 2 = 0 then null else 'n' || g end "
                    "from generate_series(1, 250) g");
                postgres = "Driver=" + driver +
                           ";Servername=127.0.0.1;Port=" + std::to_string(server.Port()) +
                           ";Database=postgres;Username=ltuser;Password=gridSecret";
            }
        }
        return pgUp ? postgres : std::string();
    }
};

Peers& Shared() {
    // A local static is built on the first call, not at program load, so the application and the
    // environment are set up when the suite starts.
    static Peers peers;
    return peers;
}

// The parameters are the backend name and the row-set size. Each test gets a fresh connection
// object and grid, while the data behind them stays shared; the tests only read it.
class DatabaseGrid : public ::testing::TestWithParam<std::tuple<std::string, int>> {
protected:
    // The grid needs the application before the fixture is made.
    static void SetUpTestSuite() { Shared(); }
    void SetUp() override {
        const std::string text = Shared().Connect(std::get<0>(GetParam()));
        // A backend that cannot run here skips the test and gives the reason. A skip in SetUp also
        // keeps the test body from running.
        if (text.empty()) GTEST_SKIP() << Shared().why;
        ASSERT_EQ(m_db.OpenDatabase(DB_CONNECT_STRING, QString::fromStdString(text)), 1);
        m_db.SetRowSetSize(size_t(std::get<1>(GetParam())));
    }
    CDatabaseExtend2 m_db;
    CGridCtrl m_grid;
};

TEST_P(DatabaseGrid, WholeResultWithHeadersWhateverTheRowSet) {
    // The old column name and the 3 by 9 grid are leftovers that the fill must replace, not
    // extend.
    QStringList columns{"stale"};
    m_grid.SetRowCount(3);
    m_grid.SetColumnCount(9);
    ASSERT_EQ(m_db.FillGrid("select id, word, note from t order by id", "", &m_grid, &columns), S_OK);
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
    // One header row comes on top of the 250 records, and one fixed column beside the three result
    // columns, so a record with id n sits in grid row n.
    EXPECT_EQ(m_grid.GetRowCount(), kRows + 1);
    EXPECT_EQ(m_grid.GetFixedRowCount(), 1);
    EXPECT_EQ(m_grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(columns, QStringList({"id", "word", "note"}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m_grid.GetItemText(0, c + 1), columns[c]);
    // With sets of seven, id 7 ends the first set and id 8 opens the second; 249 and 250 fall in
    // the last, partly filled set. Even ids hold NULL in note and must show as empty text.
    for (int id : {1, 2, 7, 8, 249, 250}) {
        EXPECT_EQ(m_grid.GetItemText(id, 1), QString::number(id));
        EXPECT_EQ(m_grid.GetItemText(id, 2), QString("w%1").arg(id));
        EXPECT_EQ(m_grid.GetItemText(id, 3), id % 2 ? QString("n%1").arg(id) : QString()) << id;
    }

    // A table name reads the whole table through the connection's own quoting.
    ASSERT_EQ(m_db.FillGrid("ignored", "t", &m_grid, nullptr), S_OK);
    // The statement passed here is not valid SQL, so success shows that a given table name takes
    // precedence over it. A null column list is accepted as well.
    EXPECT_EQ(m_grid.GetRowCount(), kRows + 1);
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
}

TEST_P(DatabaseGrid, ColumnMapMovesColumnsInsideTheStoredLayout) {
    m_grid.SetRowCount(11);
    m_grid.SetColumnCount(4);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    QStringList columns;
    // Entry i names the result column shown in grid column i + 1. Here note (2) goes to column 1,
    // id (0) to column 2 and word (1) to column 3.
    const std::vector<int> map{2, 0, 1};
    ASSERT_EQ(
        m_db.FillGridByColumnMap("select id, word, note from t order by id", "", &m_grid, &columns, &map),
        S_OK);
    // The query yields 250 rows but the grid keeps its 11: unlike FillGrid, this method fills the
    // layout it finds, so only the first ten records are shown.
    EXPECT_EQ(m_grid.GetRowCount(), 11);
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
    EXPECT_EQ(columns, QStringList({"note", "id", "word"}));
    EXPECT_EQ(m_grid.GetItemText(0, 1), "note");
    EXPECT_EQ(m_grid.GetItemText(1, 1), "n1");
    EXPECT_EQ(m_grid.GetItemText(2, 1), "");
    EXPECT_EQ(m_grid.GetItemText(10, 2), "10");
    EXPECT_EQ(m_grid.GetItemText(10, 3), "w10");

    // A map naming a column the result lacks shows nothing there; no map
    // shows the columns in result order.
    m_grid.SetItemText(5, 2, "kept when no column lands here");
    // The result has columns 0 and 1 only, so 7 names nothing.
    const std::vector<int> outside{1, 7};
    ASSERT_EQ(m_db.FillGridByColumnMap("select id, word from t order by id", "", &m_grid, &columns, &outside),
              S_OK);
    // The list still has one entry for each map entry, with a null string for the missing column,
    // so positions keep matching the grid. The cell below it keeps its earlier text.
    EXPECT_EQ(columns, QStringList({"word", QString()}));
    EXPECT_EQ(m_grid.GetItemText(5, 1), "w5");
    EXPECT_EQ(m_grid.GetItemText(5, 2), "kept when no column lands here");
    ASSERT_EQ(m_db.FillGridByColumnMap("", "t", &m_grid, &columns, nullptr), S_OK);
    EXPECT_EQ(columns, QStringList({"id", "word", "note"}));
    EXPECT_EQ(m_grid.GetItemText(3, 3), "n3");
}

TEST_P(DatabaseGrid, RefusedStatementIsAStatusAndLeavesAnEmptyGrid) {
    // The grid is filled first so that the refused statement has rows to clear away.
    ASSERT_EQ(m_db.FillGrid("select id from t", "", &m_grid, nullptr), S_OK);
    QStringList columns{"stale"};
    EXPECT_EQ(m_db.FillGrid("select nothing from nowhere", "", &m_grid, &columns), lt::E_DBSQLSERVER);
    // What remains is one row and one column, and the list of names is emptied too, so no result
    // of the earlier query can be mistaken for the new one.
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_grid.GetColumnCount(), 1);
    EXPECT_TRUE(columns.isEmpty());
    EXPECT_EQ(m_db.FillGridByColumnMap("select nothing from nowhere", "", &m_grid, &columns, nullptr),
              lt::E_DBSQLSERVER);

    // Without a connection the same status comes back as for a refused statement.
    CDatabaseExtend2 closed;
    EXPECT_EQ(closed.FillGrid("select 1", "", &m_grid, nullptr), lt::E_DBSQLSERVER);
}

// Two backends times three sizes give six runs of each test. For 250 rows, size 1 fetches singly,
// size 7 leaves a last set of 5 and size 100 a last set of 50.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseGrid,
                         ::testing::Combine(::testing::Values("sqlite", "postgres"),
                                            ::testing::Values(1, 7, 100)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and requires them to be unique, which gives names such as
                             // sqlite_rows7.
                             return std::get<0>(info.param) + "_rows" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
