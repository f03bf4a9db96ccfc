// The ODBC connection of a database source. Zk4Common keeps the sources
// alone: the connection pulls in unixODBC, so it is compiled into the
// database module of ItemPaint and the programs that query.
#include <QDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ltplatform/clock/Clock.h"
#include "ltplatform/odbc/Odbc.h"
#include "zk4common/AnsiText.h"
#include "zk4common/DBSource.h"
#include "zk4common/HostPrompter.h"

namespace {

using lt::ansi::FromAnsi;
using lt::ansi::ToAnsi;

std::string Quote(const QString& value) {
    return lt::odbc::QuoteValue(ToAnsi(value));
}

}  // namespace

CDatabaseExtend::CDatabaseExtend() : m_connection(std::make_unique<lt::odbc::Connection>()) {}

CDatabaseExtend::~CDatabaseExtend() {
    CloseCurTable();
    Close();
}

uint32_t CDatabaseExtend::CurrentTick() const {
    return lt::GetTickCount32();
}

// The text that Connect takes, by source type. For DB_ODBC_DSN the path field holds a connect text
// and no file name, since OpenDatabase stores it there after the user's choice; the other two
// types are put together from single fields. A type without a case gives an empty text.
QString CDatabaseExtend::GetConnectText(const CDBSource& source, const QString& folder) {
    std::string text;
    switch (source.GetDBType()) {
        case DB_ACCESS:
            text =
                "ODBC;DRIVER=MICROSOFT ACCESS DRIVER (*.mdb);DSN='';DBQ=" + Quote(source.GetFilePath(folder));
            break;
        case DB_ODBC_DSN:
            text = ToAnsi(source.GetFilePath(folder));
            // OpenDatabase cut the password attributes out of the stored text; they are joined on
            // again here, with a ';' between unless the text is empty or already ends in one.
            // "DSN=Sales" becomes "DSN=Sales;" and then the secret.
            if (!source.GetConnectSecret().isEmpty()) {
                if (!text.empty() && text.back() != ';') text += ';';
                text += source.GetConnectSecret().toStdString();
            }
            break;
        case DB_SQL_SERVER:
            text = "Driver={SQL Server};Database=" + Quote(source.GetDBName()) + ";Server=" +
                   lt::odbc::QuoteValue(ToAnsi(source.GetIpAddress() + QStringLiteral(",1433"))) +
                   ";DSN=" + Quote(source.GetDBName()) + ";UID=" + Quote(source.GetUserNameW()) +
                   "; PWD=" + Quote(source.GetPsw());
            break;
        default:
            break;
    }
    return FromAnsi(text);
}

// A name starting with '[' counts as bracketed already and goes in unchanged. Others are wrapped
// with every ']' doubled, so a]b becomes [a]]b], and a dot in a bare name stays inside the one
// pair. GetTableSelectSQL differs in that it quotes the way the open connection needs.
QString CDatabaseExtend::GetTableSelectAllSQL(const QString& name) {
    if (name.isEmpty()) return QString();
    QString bracketed = name;
    if (!name.startsWith(u'[')) {
        QString inner = name;
        inner.replace(QStringLiteral("]"), QStringLiteral("]]"));
        bracketed = u'[' + inner + u']';
    }
    return QStringLiteral("select * from ") + bracketed;
}

namespace {

// The parts of "[owner].[name]" ("]]" inside a part stands for "]"); a name
// not starting with "[" is one part as it stands.
QStringList NameParts(const QString& name) {
    // "[dbo].[a]]b]" gives the parts dbo and a]b. Text that breaks the pattern on the way, by an
    // unclosed part or something other than '.' after one, comes back whole as a single part, so
    // QuoteTableName still quotes it as one identifier.
    if (!name.startsWith(u'[')) return {name};
    QStringList parts;
    QString part;
    qsizetype i = 0;
    while (i < name.size()) {
        if (name[i] != u'[') return {name};
        part.clear();
        ++i;
        bool closed = false;
        while (i < name.size()) {
            if (name[i] == u']') {
                // The doubled form is tested before a single ']' is taken as the end; otherwise
                // the part a]]b would stop after a.
                if (i + 1 < name.size() && name[i + 1] == u']') {
                    part += u']';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            part += name[i++];
        }
        if (!closed) return {name};
        parts << part;
        if (i < name.size()) {
            if (name[i] != u'.') return {name};
            ++i;
        }
    }
    return parts;
}

}  // namespace

// The type set by OpenDatabase picks the marks: square brackets for Access and SQL Server, else
// the driver's own mark on both sides, or a double quote when the driver reports none. With a
// double quote [dbo].[Orders] becomes "dbo"."Orders". An empty name gives an empty text, which
// GetTableSelectSQL hands on as no statement.
QString CDatabaseExtend::QuoteTableName(const QString& name) const {
    if (name.isEmpty()) return QString();
    const bool brackets = m_nDBType == DB_ACCESS || m_nDBType == DB_SQL_SERVER;
    QString open = QStringLiteral("["), close = QStringLiteral("]");
    if (!brackets) {
        const std::string q = m_connection->IdentifierQuote();
        open = close = q.empty() ? QStringLiteral("\"") : FromAnsi(q);
    }
    QStringList quoted;
    for (QString part : NameParts(name)) {
        // The closing mark alone could end the identifier early, so it is the one doubled.
        // NameParts has already undone the doubling of the input, so nothing is doubled twice.
        part.replace(close, close + close);
        quoted << open + part + close;
    }
    return quoted.join(u'.');
}

QString CDatabaseExtend::GetTableSelectSQL(const QString& name) const {
    const QString quoted = QuoteTableName(name);
    return quoted.isEmpty() ? QString() : QStringLiteral("select * from ") + quoted;
}

HRESULT CDatabaseExtend::Connect(const QString& text, QString* error) {
    std::string err;
    HRESULT hr = m_connection->Open(ToAnsi(text), &err);
    if (LT_FAILED(hr) && error) *error = FromAnsi(err).left(512);
    return hr;
}

// Connects by the name of the data source the user picks. Without a prompter, or with nothing
// chosen, it returns false and leaves error as it was, so a caller can't count on a message.
bool CDatabaseExtend::ChooseDataSource(QString* error) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return false;
    QStringList names;
    for (const auto& ds : lt::odbc::DataSources()) names << FromAnsi(ds.name);
    QString chosen;
    if (!prompter->ChooseOne(QStringLiteral("Select Data Source"), names, chosen) || chosen.isEmpty())
        return false;
    return LT_SUCCEEDED(Connect(
        QStringLiteral("DSN=") + QString::fromStdString(lt::odbc::QuoteValue(ToAnsi(chosen))), error));
}

// Maps a failed connect to the error code of the source's type. m_nDBType is set before the
// attempt, because QuoteTableName depends on it, and stays set if the attempt fails. source is
// changed only where the user chooses a data source; a type without a case returns S_OK and
// connects to nothing.
HRESULT CDatabaseExtend::OpenDatabase(CDBSource& source, const QString& folder, QString& error) {
    m_nDBType = source.GetDBType();
    switch (source.GetDBType()) {
        case DB_ACCESS:
            if (LT_FAILED(Connect(GetConnectText(source, folder), &error))) return lt::E_DBOPEN;
            return S_OK;
        case DB_ODBC_DSN:
            if (!source.GetDSNName().isEmpty())
                return LT_SUCCEEDED(Connect(GetConnectText(source, folder), &error)) ? S_OK
                                                                                     : lt::E_DBODBCSOURCE;
            Close();
            if (!ChooseDataSource(&error)) return lt::E_DBODBCSOURCE;
            {
                // The completed text is kept without its password, which stays
                // sealed beside it.
                std::string secret;
                const std::string stored =
                    lt::odbc::RemoveAttributes(m_connection->ConnectText(), {"PWD", "Password"}, &secret);
                source.SetAbsolutePath(FromAnsi(stored));
                source.SetConnectSecret(QByteArray::fromStdString(secret));
                QString dsn;
                // The search ignores case, and 4 is the length of "DSN=": "DSN=Sales;UID=x" leaves
                // "Sales;UID=x", whose first ';' is at 5, so the name is Sales.
                const qsizetype at = FromAnsi(stored).indexOf(QStringLiteral("DSN="), 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    const QString rest = FromAnsi(stored).mid(at + 4);
                    const qsizetype end = rest.indexOf(u';');
                    if (end >= 0) dsn = rest.left(end);
                }
                source.SetDSNName(dsn);
            }
            return S_OK;
        case DB_SQL_SERVER:
            Close();
            return LT_SUCCEEDED(Connect(GetConnectText(source, folder), &error)) ? S_OK : lt::E_DBSQLSERVER;
        default:
            return S_OK;
    }
}

// What text means depends on type: a file path for Access, a whole connect text for SQL Server and
// DB_CONNECT_STRING. For DB_ODBC_DSN it is kept in m_strOpenArg but the user picks the source. The
// result is 1 or 0, and a type without a case gives 1 without connecting.
int CDatabaseExtend::OpenDatabase(DatabaseType type, const QString& text) {
    m_nDBType = type;
    m_strOpenArg = text;
    switch (type) {
        case DB_ACCESS: {
            QString error;
            const QString connect =
                QStringLiteral("ODBC;DRIVER={MICROSOFT ACCESS DRIVER (*.mdb)};DSN='';DBQ=") +
                QString::fromStdString(lt::odbc::QuoteValue(ToAnsi(text)));
            if (LT_FAILED(Connect(connect, &error))) {
                if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(error);
                return 0;
            }
            return 1;
        }
        case DB_ODBC_DSN:
            Close();
            return ChooseDataSource(nullptr) ? 1 : 0;
        case DB_SQL_SERVER:
        case DB_CONNECT_STRING:
            Close();
            return LT_SUCCEEDED(Connect(text, nullptr)) ? 1 : 0;
        default:
            return 1;
    }
}

void CDatabaseExtend::Close() {
    m_pCurTable.reset();
    m_connection->Close();
}

bool CDatabaseExtend::IsOpen() const {
    return m_connection->IsOpen();
}

QString CDatabaseExtend::GetConnect() const {
    return FromAnsi(m_connection->ConnectText());
}

// The caller owns the copy, which opens a connection of its own from the same connect text. Its
// type becomes DB_CONNECT_STRING whatever this one's is, so QuoteTableName on the copy uses the
// driver's mark. The current table does not go along, and IsOpen on the copy tells whether the
// open worked.
CDatabaseExtend* CDatabaseExtend::Clone() const {
    auto* copy = new CDatabaseExtend;
    copy->m_rowSetSize = m_rowSetSize;
    copy->OpenDatabase(DB_CONNECT_STRING, GetConnect());
    return copy;
}

int CDatabaseExtend::IsCanOpen(const QString& sql) {
    lt::odbc::RowSet set(*m_connection, m_rowSetSize);
    return LT_SUCCEEDED(set.Open(ToAnsi(sql))) ? 1 : 0;
}

// The first call just starts the interval and returns 0. Later ones return 1 when more than 20000
// ticks have passed and start it anew, so frequent callers get one 1 per interval.
int CDatabaseExtend::NeedReConnectDB() {
    const uint32_t now = CurrentTick();
    if (!m_bReconnectArmed) {
        m_bReconnectArmed = 1;
        m_dwLastReconnectTick = now;
        return 0;
    }
    // Unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFF00 to 0x100 the
    // difference is 512.
    if (now - m_dwLastReconnectTick > 20000) {
        m_dwLastReconnectTick = now;
        return 1;
    }
    return 0;
}

namespace {

QString Bracket(const QString& name) {
    QString inner = name;
    inner.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return u'[' + inner + u']';
}

// Each user table as (owner, name), in catalog order.
template <typename F>
void ForEachTable(lt::odbc::Connection& connection, size_t rows, F&& f) {
    lt::odbc::RowSet set(connection, rows);
    if (LT_FAILED(set.OpenTables())) return;
    for (; !set.IsEof(); set.MoveNext()) {
        for (size_t r = 0; r < set.RowsFetched(); ++r) {
            if (set.Status(r) != lt::odbc::RowStatus::Valid) continue;
            // Columns count from 0 here: in the ODBC table catalog 0 is the catalog, 1 the schema
            // and 2 the table name.
            f(FromAnsi(std::string(set.Value(1, r))), FromAnsi(std::string(set.Value(2, r))));
        }
    }
}

}  // namespace

// An entry is bracketed even without an owner, so NameParts can take it apart again.
// GetTableNamesToStringArray leaves a name without owner bare: [Orders] here, Orders there.
QStringList CDatabaseExtend::GetTableListEntries() {
    QStringList entries;
    ForEachTable(*m_connection, m_rowSetSize, [&](const QString& owner, const QString& name) {
        entries << (owner.isEmpty() ? Bracket(name) : Bracket(owner) + u'.' + Bracket(name));
    });
    return entries;
}

void CDatabaseExtend::GetTableNamesToStringArray(QStringList& names) {
    ForEachTable(*m_connection, m_rowSetSize, [&](const QString& owner, const QString& name) {
        names << (owner.isEmpty() ? name : Bracket(owner) + u'.' + Bracket(name));
    });
}

// The row status is settled before the value is looked at, as a deleted or missing row has none.
// With markers the output can tell a null from an empty text; without them both are empty.
QString CDatabaseExtend::CellText(const lt::odbc::RowSet& set, int column, size_t row, bool markers) {
    switch (set.Status(row)) {
        case lt::odbc::RowStatus::Deleted:
            return markers ? QStringLiteral("<DELETED>") : QString();
        case lt::odbc::RowStatus::NoRow:
            return markers ? QStringLiteral("<NO_ROW>") : QString();
        case lt::odbc::RowStatus::Valid:
            break;
    }
    if (set.IsNull(column, row)) return markers ? QStringLiteral("<NULL>") : QString();
    const char* v = set.Value(column, row);
    return FromAnsi(v, strlen(v));
}

// values grows one row set at a time, and column by column inside each: two columns and three rows
// in a set give a1 a2 a3 b1 b2 b3. columns is set after the last row set, so it stays 0 when the
// query or a fetch failed, although values and records may then hold rows already.
int CDatabaseExtend::GetAllDataToStringArray(const QString& sql, QStringList& values, int& records,
                                             int& columns) {
    records = 0;
    columns = 0;
    lt::odbc::RowSet set(*m_connection, m_rowSetSize);
    if (LT_FAILED(set.Open(ToAnsi(sql)))) return 1;
    const int n = set.ColumnCount();
    while (!set.IsEof()) {
        for (int c = 0; c < n; ++c)
            for (size_t r = 0; r < set.RowsFetched(); ++r) values << CellText(set, c, r, true);
        records += int(set.RowsFetched());
        if (LT_FAILED(set.MoveNext())) return 1;
    }
    columns = n;
    return 1;
}

HRESULT CDatabaseExtend::GetTableFieldsFromDB(const QString& sql, const QString& table, QStringList& fields) {
    const QString text = table.isEmpty() ? sql : sql + GetTableSelectSQL(table);
    lt::odbc::RowSet set(*m_connection, 1);
    if (LT_FAILED(set.Open(ToAnsi(text)))) return lt::E_DBSQLSERVER;
    for (int c = 0; c < set.ColumnCount(); ++c) fields << FromAnsi(set.ColumnName(c));
    return S_OK;
}

QString CDatabaseExtend::GetDataFromTableCell(const QString& sql, const QString& table, int row, int column) {
    if (row < 0 || column < 0) return QString();
    const QString text = table.isEmpty() ? sql : GetTableSelectSQL(table);
    lt::odbc::RowSet set(*m_connection, m_rowSetSize);
    if (LT_FAILED(set.Open(ToAnsi(text)))) return QString();
    // The rows still to pass. With sets of 100, row 250 goes 250, 150, 50 and is found as row 50
    // of the third set. A row past the end gives an empty text.
    size_t left = size_t(row);
    while (!set.IsEof()) {
        if (left < set.RowsFetched()) return CellText(set, column, left, false);
        left -= set.RowsFetched();
        if (LT_FAILED(set.MoveNext())) break;
    }
    return QString();
}

// The cell texts of the current table's row sets as they were fetched, so a
// page draw asking for its cells one by one walks the result once, in order.
struct DBCurTableRows {
    int columns = 0;
    size_t rows = 0;
    bool ended = false;   // the last row set is in
    bool failed = false;  // a fetch failed: rows past those kept are not known
    std::vector<char> bytes;
    std::vector<std::pair<uint32_t, uint32_t>> cells;  // offset and length, row by row

    // Null cells and rows that are not valid are kept as empty texts. Leaving one out would shift
    // all later cells, because GetCellDataFromCurTable finds a cell by its position alone.
    void Keep(const lt::odbc::RowSet& set) {
        for (size_t r = 0; r < set.RowsFetched(); ++r) {
            const bool valid = set.Status(r) == lt::odbc::RowStatus::Valid;
            for (int c = 0; c < columns; ++c) {
                const char* v = valid && !set.IsNull(c, r) ? set.Value(c, r) : "";
                const size_t n = strlen(v);
                cells.emplace_back(uint32_t(bytes.size()), uint32_t(n));
                bytes.insert(bytes.end(), v, v + n);
            }
        }
        rows += set.RowsFetched();
    }

    // Fetches forward until row is kept; false when a fetch failed first.
    bool Reach(lt::odbc::RowSet& set, size_t row) {
        while (row >= rows && !ended) {
            // A failure sticks: no further fetch is tried on this result, while the rows kept
            // before it stay readable.
            if (failed || LT_FAILED(set.MoveNext())) {
                failed = true;
                return false;
            }
            if (set.IsEof())
                ended = true;
            else
                Keep(set);
        }
        return true;
    }
};

// Open has already brought in the first row set, so it is kept here before any MoveNext, which
// would pass over it. m_curRows is made only after a successful open; the readers below take it as
// the sign that there is a table.
HRESULT CDatabaseExtend::OpenCurTableFromDB(const QString& sql, const QString&) {
    CloseCurTable();
    m_pCurTable = std::make_unique<lt::odbc::RowSet>(*m_connection, m_rowSetSize);
    if (LT_FAILED(m_pCurTable->Open(ToAnsi(sql)))) return lt::E_DBSQLSERVER;
    m_curRows = std::make_unique<DBCurTableRows>();
    m_curRows->columns = m_pCurTable->ColumnCount();
    m_curRows->ended = m_pCurTable->IsEof();
    m_curRows->Keep(*m_pCurTable);
    return S_OK;
}

void CDatabaseExtend::CloseCurTable() {
    m_curRows.reset();
    m_pCurTable.reset();
}

int CDatabaseExtend::GetRecordNum() {
    if (!m_curRows || !m_pCurTable->IsOpen()) return 0;
    // No result has a row this high, so Reach goes on to the end and rows is the full count, or
    // after a failed fetch the count of rows kept. The texts stay, so later cell reads need no
    // fetch.
    m_curRows->Reach(*m_pCurTable, SIZE_MAX - 1);
    return int(m_curRows->rows);
}

// Returns 0 when there is nothing to read: no open table, a result without rows, or a fetch that
// failed before row. A position outside the result is no failure and gives 1 with an empty text.
int CDatabaseExtend::GetCellDataFromCurTable(QString& text, int row, int column) {
    text.clear();
    if (!m_curRows || !m_pCurTable->IsOpen()) return 0;
    DBCurTableRows& t = *m_curRows;
    if (t.rows == 0 && t.ended) return 0;
    if (row < 0) return 1;
    if (!t.Reach(*m_pCurTable, size_t(row))) return 0;
    if (size_t(row) >= t.rows || column < 0 || column >= t.columns) return 1;
    // With 3 columns, row 2 and column 1 are entry 2 * 3 + 1 = 7.
    const auto [at, n] = t.cells[size_t(row) * size_t(t.columns) + size_t(column)];
    text = FromAnsi(t.bytes.data() + at, n);
    return 1;
}
