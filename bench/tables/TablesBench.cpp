#include <benchmark/benchmark.h>

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "GoodsDatabase.h"
#include "ltplatform/odbc/Odbc.h"
#include "zk4common/DBSource.h"

// After the house's records: the ODBC headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery = "select id, name, price, note, shelf from goods";

// The current table of a database page: 100 rows of 10 columns.
constexpr int kPageRows = 100, kPageColumns = 10;
constexpr const char* kPageQuery = "select * from page";
constexpr const char* kPageCreate =
    "create table page (c0 integer, c1 text, c2 text, c3 text, c4 text, c5 text, c6 text, c7 text, c8 text, "
    "c9 text)";
constexpr const char* kPageFill =
    "insert into page with recursive n(x) as (select 1 union all select x + 1 from n where x < 100) "
    "select x, 'a' || x, 'b' || x, 'c' || x, 'd' || x, 'e' || x, 'f' || x, 'g' || x, 'h' || x, 'i' || x from "
    "n";

// The goods and the current table of a database page, reached through the
// run's own odbcinst.ini.
lt::bench::SGoodsDatabase& Db() {
    static lt::bench::SGoodsDatabase db(kRows, "SQLite3", {kPageCreate, kPageFill});
    return db;
}

// The house's reader open on the database; null, the run skipped, when it
// could not be.
std::unique_ptr<CDatabaseExtend> OpenGoods(benchmark::State& st) {
    if (!Db().ok) {
        st.SkipWithError("libsqliteodbc not installed or the database could not be made");
        return nullptr;
    }
    auto db = std::make_unique<CDatabaseExtend>();
    if (db->OpenDatabase(DB_CONNECT_STRING, QString::fromStdString(Db().connect)) != 1) {
        st.SkipWithError("cannot open");
        return nullptr;
    }
    return db;
}

// The same query fetched in row sets of 64 into 1024-byte text buffers with
// nothing else done: what any reader of the query must at least pay.
double BareFetchSeconds(const std::string& connect) {
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = connect;
    SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    const auto start = std::chrono::steady_clock::now();
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    constexpr size_t kSet = 64;
    std::vector<char> buf[5];
    std::vector<SQLLEN> len[5];
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kSet), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS);
    for (int c = 0; c < 5; ++c) {
        buf[c].resize(1024 * kSet);
        len[c].resize(kSet);
        SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, buf[c].data(), 1024, len[c].data());
    }
    size_t rows = 0;
    while (SQL_SUCCEEDED(SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0))) rows += fetched;
    benchmark::DoNotOptimize(rows);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return s;
}

void BM_AllDataToStringArray(benchmark::State& st) {
    const auto db = OpenGoods(st);
    if (!db) return;
    double ours = 0, bare = 0;
    for (auto _ : st) {
        QStringList values;
        int records = 0, columns = 0;
        const auto start = std::chrono::steady_clock::now();
        db->GetAllDataToStringArray(QString::fromLatin1(kQuery), values, records, columns);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (records != kRows || columns != 5) {
            st.SkipWithError("wrong counts");
            return;
        }
        st.PauseTiming();
        bare += BareFetchSeconds(Db().connect);
        st.ResumeTiming();
    }
    st.counters["ratio_to_bare_fetch"] = ours / bare;
}
BENCHMARK(BM_AllDataToStringArray)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A page draw opens its current table, reads it cell by cell and closes it;
// the peer is one read of the whole query into texts on the same connection.
void BM_PageCellReads(benchmark::State& st) {
    const auto db = OpenGoods(st);
    if (!db) return;
    double cells = 0, whole = 0;
    std::vector<double> ratios;
    for (auto _ : st) {
        QString text;
        const auto start = std::chrono::steady_clock::now();
        if (LT_FAILED(db->OpenCurTableFromDB(QString::fromLatin1(kPageQuery)))) {
            st.SkipWithError("cannot open the table");
            return;
        }
        for (int r = 0; r < kPageRows; ++r)
            for (int c = 0; c < kPageColumns; ++c) db->GetCellDataFromCurTable(text, r, c);
        db->CloseCurTable();
        const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (text != QStringLiteral("i100")) {
            st.SkipWithError("wrong last cell");
            return;
        }
        st.PauseTiming();
        QStringList values;
        int records = 0, columns = 0;
        const auto peer = std::chrono::steady_clock::now();
        db->GetAllDataToStringArray(QString::fromLatin1(kPageQuery), values, records, columns);
        const double theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - peer).count();
        ratios.push_back(ours / theirs);
        cells += ours;
        whole += theirs;
        if (records != kPageRows || columns != kPageColumns) {
            st.SkipWithError("wrong counts");
            return;
        }
        st.ResumeTiming();
    }
    // Each round is a fraction of a millisecond: the median of the rounds'
    // ratios stands, with the mean times beside it.
    std::sort(ratios.begin(), ratios.end());
    st.counters["ratio_to_all_data"] = ratios[ratios.size() / 2];
    st.counters["page_ms"] = cells / double(ratios.size()) * 1e3;
    st.counters["all_data_ms"] = whole / double(ratios.size()) * 1e3;
}
BENCHMARK(BM_PageCellReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(51);

}  // namespace

BENCHMARK_MAIN();
