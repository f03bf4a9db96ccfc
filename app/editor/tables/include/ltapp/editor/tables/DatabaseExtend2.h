// The connection a database item is added or edited through: a query's
// result put into the editor's grid, row 0 and column 0 being the headers.
// Interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/DBSource.h"

class CGridCtrl;

namespace lt::editor {

class CDatabaseExtend2 : public CDatabaseExtend {
public:
    // The grid becomes the whole result: one header row, one header column,
    // then a row per record and a column per result column, whose names go
    // into columns when given. A table name replaces the statement by that
    // table's select-all statement. NULL and missing rows show "".
    // E_DBSQLSERVER when the statement does not open or a fetch fails,
    // E_FAIL when the grid refuses a text; what was filled stays.
    HRESULT FillGrid(const QString& sql, const QString& table, CGridCtrl* grid, QStringList* columns);
    // Into a grid of a stored layout, its counts unchanged: grid column i + 1
    // shows result column map[i] (column i without a map); cells outside the
    // grid and map entries outside the result are left out.
    HRESULT FillGridByColumnMap(const QString& sql, const QString& table, CGridCtrl* grid,
                                QStringList* columns, const std::vector<int>* map);
};

}  // namespace lt::editor
