// The SQLite file the database benchmarks query through libsqliteodbc.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "ltplatform/odbc/Odbc.h"

namespace lt::bench {

// goods(id, name, price, note, shelf) of rows rows in a folder of its own;
// ok is false when the driver is not installed or the file was not made.
struct SGoodsDatabase {
    QTemporaryDir dir;
    std::string connect;
    bool ok = false;

    // driverName empty: the connect string names the driver's file; else the
    // run's own odbcinst.ini gives the driver that name. extra: statements
    // run once the goods are in.
    explicit SGoodsDatabase(int rows, const std::string& driverName = {},
                            std::initializer_list<const char*> extra = {}) {
        const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
        if (!std::filesystem::exists(driver)) return;
        if (!driverName.empty()) {
            QFile ini(dir.filePath("odbcinst.ini"));
            ini.open(QIODevice::WriteOnly);
            ini.write(("[" + driverName + "]\nDriver=" + driver + "\n").c_str());
            ini.close();
        }
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
        qputenv("ODBCINI", dir.filePath("odbc.ini").toLocal8Bit());
        connect = "Driver=" + (driverName.empty() ? driver : driverName) +
                  ";Database=" + dir.filePath("goods.db").toStdString();
        lt::odbc::Connection c;
        if (LT_FAILED(c.Open(connect))) return;
        lt::odbc::RowSet set(c);
        ok = LT_SUCCEEDED(set.Open(
                 "create table goods (id integer, name text, price integer, note text, shelf integer)")) &&
             LT_SUCCEEDED(set.Open("insert into goods with recursive n(x) as (select 1 union all select x + "
                                   "1 from n where x < " +
                                   std::to_string(rows) +
                                   ") select x, 'item ' || x, x * 3, 'note of ' || x, x % 17 from n"));
        for (const char* statement : extra) ok = ok && LT_SUCCEEDED(set.Open(statement));
    }
};

}  // namespace lt::bench
