#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>

#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/odbc/Odbc.h"

namespace {

constexpr int kRows = 10000;
constexpr const char* kQuery = "select id, name, price, note, shelf from goods";

// A SQLite file of 10,000 rows of 5 columns.
struct Database {
    QTemporaryDir dir;
    std::string connect;
    bool ok = false;

    Database() {
        const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
        if (!std::filesystem::exists(driver)) return;
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
        qputenv("ODBCINI", dir.filePath("odbc.ini").toLocal8Bit());
        connect = "Driver=" + driver + ";Database=" + dir.filePath("goods.db").toStdString();
        lt::odbc::Connection c;
        if (LT_FAILED(c.Open(connect))) return;
        lt::odbc::RowSet set(c);
        ok = LT_SUCCEEDED(
                 set.Open("create table goods (id integer, name text, price integer, note text, shelf "
                          "integer)")) &&
             LT_SUCCEEDED(set.Open(
                 "insert into goods with recursive n(x) as (select 1 union all select x + 1 "
                 "from n where x < " +
                 std::to_string(kRows) + ") select x, 'item ' || x, x * 3, 'note of ' || x, x % 17 from n"));
    }
};

// The editor's grid filled from the query, against one read of the same
// query into texts on the same connection.
void BM_FillGrid(benchmark::State& st) {
    static int argc = 1;
    static char name[] = "bench_editor_dbgrid";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
    static Database db;
    lt::editor::CDatabaseExtend2 connection;
    if (!db.ok || connection.OpenDatabase(DB_CONNECT_STRING, QString::fromStdString(db.connect)) != 1) {
        st.SkipWithError("libsqliteodbc not installed or the database could not be made");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : st) {
        CGridCtrl grid;
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = connection.FillGrid(QString::fromLatin1(kQuery), QString(), &grid, nullptr);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (LT_FAILED(hr) || grid.GetRowCount() != kRows + 1 || grid.GetColumnCount() != 6) {
            st.SkipWithError("wrong grid");
            return;
        }
        st.PauseTiming();
        QStringList values;
        int records = 0, columns = 0;
        const auto other = std::chrono::steady_clock::now();
        connection.GetAllDataToStringArray(QString::fromLatin1(kQuery), values, records, columns);
        peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - other).count();
        st.ResumeTiming();
    }
    st.counters["ratio_to_all_data"] = ours / peer;
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
