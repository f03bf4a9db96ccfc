/*
 * Times filling a grid from a query over 10,000 rows and, in the same turn, reading the same query
 * into a string list, then reports the ratio of the two total times. One static database serves
 * each call, and the connection is opened once before the loop. The second read runs with the
 * library's timer paused, so it counts in the ratio alone.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <chrono>

#include "GoodsDatabase.h"
#include "ltapp/editor/tables/DatabaseExtend2.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/odbc/Odbc.h"

namespace {

constexpr int kRows = 10000;
constexpr const char* kQuery = "select id, name, price, note, shelf from goods";

// The editor's grid filled from the query, against one read of the same
// query into texts on the same connection.
void BM_FillGrid(benchmark::State& st) {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static.
    static int argc = 1;
    static char name[] = "bench_editor_dbgrid";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
    static lt::bench::SGoodsDatabase db(kRows);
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
        // The grid must have one row and one column more than the query gives: 10,001 rows, and 6
        // columns for the 5 selected.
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
