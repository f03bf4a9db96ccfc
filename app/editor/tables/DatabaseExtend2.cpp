/*
 * Runs a query or a table select over ODBC and writes the result into a grid as text, batch by
 * batch. Grid row 0 takes the column names, and data starts at row 1 and column 1. One method
 * sizes the grid to the result; the other writes into a grid of the caller's dimensions and can
 * pick and reorder the columns. In both, a non-empty table name takes precedence over the SQL
 * text.
 */
#include "ltapp/editor/tables/DatabaseExtend2.h"

#include <cstring>

#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/odbc/Odbc.h"
#include "zk4common/AnsiText.h"

namespace lt::editor {

namespace {

// Null values and rows whose fetch status is not valid become empty text; both tests come before
// the value is read.
QString ValueText(const lt::odbc::RowSet& set, int column, size_t row) {
    if (set.Status(row) != lt::odbc::RowStatus::Valid || set.IsNull(column, row)) return QString();
    const char* v = set.Value(column, row);
    return lt::ansi::FromAnsi(v, strlen(v));
}

}  // namespace

HRESULT CDatabaseExtend2::FillGrid(const QString& sql, const QString& table, CGridCtrl* grid,
                                   QStringList* columns) {
    if (!grid) return E_INVALIDARG;
    // The grid is cut to its header cell before the connection is tested, so a missing connection
    // or a failed query leaves no rows of an earlier result.
    grid->SetRowCount(1);
    grid->SetColumnCount(1);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    if (columns) columns->clear();
    if (!DBConnection()) return lt::E_DBSQLSERVER;

    lt::odbc::RowSet set(*DBConnection(), RowSetSize());
    if (LT_FAILED(set.Open(lt::ansi::ToAnsi(table.isEmpty() ? sql : GetTableSelectSQL(table)))))
        return lt::E_DBSQLSERVER;
    const int n = set.ColumnCount();
    grid->SetColumnCount(n + 1);
    for (int c = 0; c < n; ++c) {
        const QString name = lt::ansi::FromAnsi(set.ColumnName(c));
        if (columns) columns->append(name);
        if (!grid->SetItemText(0, c + 1, name)) return E_FAIL;
    }
    int filled = 0;
    while (!set.IsEof()) {
        const int k = int(set.RowsFetched());
        // Grows the grid by the rows just fetched, plus the header: batches of 20, 20 and 5 rows
        // give 21, 41 and 46 rows.
        grid->SetRowCount(filled + k + 1);
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < k; ++r)
                if (!grid->SetItemText(filled + r + 1, c + 1, ValueText(set, c, size_t(r)))) return E_FAIL;
        filled += k;
        if (LT_FAILED(set.MoveNext())) return lt::E_DBSQLSERVER;
    }
    return S_OK;
}

HRESULT CDatabaseExtend2::FillGridByColumnMap(const QString& sql, const QString& table, CGridCtrl* grid,
                                              QStringList* columns, const std::vector<int>* map) {
    if (!grid) return E_INVALIDARG;
    if (columns) columns->clear();
    if (!DBConnection()) return lt::E_DBSQLSERVER;

    lt::odbc::RowSet set(*DBConnection(), RowSetSize());
    if (LT_FAILED(set.Open(lt::ansi::ToAnsi(table.isEmpty() ? sql : GetTableSelectSQL(table)))))
        return lt::E_DBSQLSERVER;
    const int n = set.ColumnCount();
    // Without a map the columns appear in result order. For a three-column result, the map 2, -1,
    // 0 shows the third column first, then an empty heading whose cells are not written, then the
    // first column.
    const int shown = map ? int(map->size()) : n;
    // A map entry naming no result column shows nothing, rather than reading
    // past the row set's columns.
    auto source = [&](int i) {
        const int s = map ? (*map)[size_t(i)] : i;
        return s >= 0 && s < n ? s : -1;
    };
    for (int i = 0; i < shown; ++i) {
        const int s = source(i);
        const QString name = s < 0 ? QString() : lt::ansi::FromAnsi(set.ColumnName(s));
        if (columns) columns->append(name);
        grid->SetItemText(0, i + 1, name);
    }
    int filled = 0;
    while (!set.IsEof()) {
        const int k = int(set.RowsFetched());
        for (int i = 0; i < shown; ++i) {
            const int s = source(i);
            if (s < 0) continue;
            for (int r = 0; r < k; ++r)
                grid->SetItemText(filled + r + 1, i + 1, ValueText(set, s, size_t(r)));
        }
        filled += k;
        if (LT_FAILED(set.MoveNext())) return lt::E_DBSQLSERVER;
    }
    return S_OK;
}

}  // namespace lt::editor
