/*
 * Wraps the ODBC C interface in connections and result sets, and edits connect texts by splitting
 * them into attributes. A shared environment handle underlies each connection, and a result set
 * allocates its statement on a connection that must already be open. Execute sets the statement
 * up, runs it, binds column buffers and fetches the first row set; later moves refill the same
 * buffers, so values read earlier are overwritten. Errors are read from the handle that failed,
 * before it is freed.
 */
#include "ltplatform/odbc/Odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

// The header declares the length buffers and the fetched-row counter as long and unsigned long,
// and the driver writes SQLLEN and SQLULEN values straight into them. Types of another width would
// corrupt those buffers, so the build stops instead.
static_assert(std::is_same_v<SQLLEN, long> && std::is_same_v<SQLULEN, unsigned long>);

namespace lt::odbc {
namespace {

using uchar = unsigned char;

// One environment for the process, made on first use; the driver manager
// keeps its own locks, so connections may live on any thread.
SQLHENV Environment() {
    // The initializer of a static local runs once even when threads race for it. A failed
    // allocation is remembered too: later calls get the null handle again without a retry.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        // The version has to be declared before a connection handle can be allocated from this
        // environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    SQLCHAR state[6];
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Diagnostic records count from 1. The loop ends at the first one that can't be read and takes
    // at most eight, joined by line feeds.
    for (SQLSMALLINT i = 1; i <= 8; ++i) {
        SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (!text.empty()) text += '\n';
        text += reinterpret_cast<const char*>(message);
    }
    return text.empty() ? std::string("ODBC call failed") : text;
}

// Must run while the handle is still allocated, since the diagnostic records are freed with it.
HRESULT Fail(std::string* error, SQLSMALLINT type, SQLHANDLE handle) {
    if (error) *error = Diagnostic(type, handle);
    return E_FAIL;
}

bool NeedsBraces(const std::string& v) {
    if (v.find_first_of(";{}") != std::string::npos) return true;
    // The casts to unsigned char here and in KeyIs matter because isspace and tolower are
    // undefined for negative char values, which non-ASCII bytes can be.
    return !v.empty() && (std::isspace(uchar(v.front())) || std::isspace(uchar(v.back())));
}

// The key is the trimmed text before the first "=", so " PWD =y" has the key "PWD". A part without
// "=" never matches and is therefore kept by RemoveAttributes.
bool KeyIs(const std::string& part, const std::vector<std::string>& keys) {
    const size_t eq = part.find('=');
    if (eq == std::string::npos) return false;
    size_t b = 0, e = eq;
    while (b < e && std::isspace(uchar(part[b]))) ++b;
    while (e > b && std::isspace(uchar(part[e - 1]))) --e;
    const std::string key = part.substr(b, e - b);
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
        return k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char c) {
                   return std::tolower(uchar(a)) == std::tolower(uchar(c));
               });
    });
}

}  // namespace

std::string QuoteValue(const std::string& value) {
    if (!NeedsBraces(value)) return value;
    std::string out = "{";
    for (char c : value) {
        out += c;
        // Only the closing brace is doubled, because only it can end a braced value: "a}b;"
        // becomes "{a}}b;}". RemoveAttributes reads the same rule backwards.
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string RemoveAttributes(const std::string& text, const std::vector<std::string>& keys,
                             std::string* removed) {
    // Split at ";" outside braces; "}}" inside braces is a literal "}".
    std::vector<std::string> parts;
    std::string cur;
    bool braced = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (braced) {
            cur += c;
            if (c == '}') {
                // A doubled brace is consumed as a pair, so the second one can't be taken for the
                // end of the value. Both characters are copied, which keeps the part as it was
                // written.
                if (i + 1 < text.size() && text[i + 1] == '}')
                    cur += text[++i];
                else
                    braced = false;
            }
        } else if (c == '{') {
            braced = true;
            cur += c;
        } else if (c == ';') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Remembers whether the text ended in ";" so that the result ends the same way. Empty text
    // counts as ending so, which keeps it from yielding one empty part.
    const bool trailing = text.empty() || text.back() == ';';
    if (!cur.empty() || !trailing) parts.push_back(cur);
    std::string out, gone;
    for (const auto& p : parts) {
        if (KeyIs(p, keys)) {
            if (!gone.empty()) gone += ';';
            gone += p;
            continue;
        }
        out += p;
        out += ';';
    }
    // The loop puts ";" after each kept part. For "DSN=pg;PWD=x" without PWD it leaves "DSN=pg;",
    // and the last character goes because the input had no final ";".
    if (!trailing && !out.empty()) out.pop_back();
    if (removed) *removed = gone;
    return out;
}

std::vector<DataSource> DataSources() {
    std::vector<DataSource> out;
    SQLHENV env = Environment();
    // Without an environment the caller gets an empty list, the same as when no source is defined.
    if (env == SQL_NULL_HENV) return out;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR desc[256];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(
        SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
        out.push_back({reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(desc)});
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

struct Connection::Impl {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool open = false;
};

Connection::Connection() : m_impl(std::make_unique<Impl>()) {}

Connection::~Connection() {
    Close();
}

HRESULT Connection::Open(const std::string& connectText, std::string* error) {
    // Dropping the old connection first means that a failed Open leaves the object closed, not on
    // its previous connection.
    Close();
    SQLHENV env = Environment();
    if (env == SQL_NULL_HENV) {
        if (error) *error = "ODBC environment not available";
        return E_FAIL;
    }
    // No connection handle exists if this fails, so the diagnostic is read from the environment.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_impl->dbc)))
        return Fail(error, SQL_HANDLE_ENV, env);
    std::string text = connectText;
    // "ODBC;DSN=pg" is passed on as "DSN=pg"; the prefix is matched in any case.
    if (text.size() >= 5 && strncasecmp(text.c_str(), "ODBC;", 5) == 0) text.erase(0, 5);
    std::vector<SQLCHAR> out(4096);
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(m_impl->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    SQLSMALLINT(text.size()), out.data(), SQLSMALLINT(out.size()), &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The text is collected before the handle is freed. The handle is then set to null so that
        // Close won't free it again.
        HRESULT hr = Fail(error, SQL_HANDLE_DBC, m_impl->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_impl->dbc);
        m_impl->dbc = SQL_NULL_HDBC;
        return hr;
    }
    m_impl->open = true;
    // The reported length is that of the whole text even when the buffer was too short for it. A
    // length of 5000 is limited to 4095 here, and strnlen then stops at the terminator if that
    // comes sooner.
    const size_t n = std::min<size_t>(size_t(std::max<SQLSMALLINT>(outLen, 0)), out.size() - 1);
    m_connect.assign(reinterpret_cast<const char*>(out.data()),
                     strnlen(reinterpret_cast<const char*>(out.data()), n));
    return S_OK;
}

void Connection::Close() {
    // Makes repeated calls harmless, including the one from the destructor. Below, the disconnect
    // must come before the free, because a connected handle can't be freed.
    if (m_impl->dbc == SQL_NULL_HDBC) return;
    if (m_impl->open) SQLDisconnect(m_impl->dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_impl->dbc);
    m_impl->dbc = SQL_NULL_HDBC;
    m_impl->open = false;
    m_connect.clear();
}

bool Connection::IsOpen() const {
    return m_impl->open;
}

void* Connection::Handle() const {
    return m_impl->dbc;
}

std::string Connection::IdentifierQuote() const {
    if (!IsOpen()) return {};
    char quote[8] = {};
    SQLSMALLINT n = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(m_impl->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, SQLSMALLINT(sizeof quote), &n)))
        return {};
    std::string q(quote, strnlen(quote, sizeof quote - 1));
    // ODBC reports a single blank when identifier quoting isn't supported; callers see that as an
    // empty string.
    return q == " " ? std::string() : q;
}

// Keeps a reference, so the connection must outlive the result set. A row set size of 0 is raised
// to 1.
RowSet::RowSet(Connection& connection, size_t rowsPerSet)
    : m_connection(connection), m_rowsPerSet(std::max<size_t>(1, rowsPerSet)) {}

RowSet::~RowSet() {
    Close();
}

// Freeing the statement first ends the driver's use of the bound buffers before they are cleared.
// The query text and the tables flag stay, as they describe what Execute runs.
void RowSet::Close() {
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    m_stmt = nullptr;
    m_eof = true;
    m_fetched = 0;
    m_atFirst = false;
    m_names.clear();
    m_values.clear();
    m_lengths.clear();
}

bool RowSet::IsOpen() const {
    return m_stmt != nullptr;
}

HRESULT RowSet::Open(const std::string& sql, std::string* error) {
    Close();
    m_sql = sql;
    m_tables = false;
    return Execute(error);
}

HRESULT RowSet::OpenTables(std::string* error) {
    Close();
    m_sql.clear();
    m_tables = true;
    return Execute(error);
}

HRESULT RowSet::Execute(std::string* error) {
    // MoveFirst gets here with the old statement still open. It is freed before Bind replaces the
    // buffers it was bound to.
    if (m_stmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
    }
    if (!m_connection.IsOpen()) {
        if (error) *error = "not connected";
        return E_FAIL;
    }
    SQLHDBC dbc = m_connection.Handle();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) return Fail(error, SQL_HANDLE_DBC, dbc);
    // Stored at once so that Close can free the statement on the failure paths below.
    m_stmt = stmt;
    // Read-only; scrollable where the driver offers it (the cursor type read
    // back says what was granted).
    SQLSetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    if (!m_tables)
        SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    // Starts as forward-only, so if the driver doesn't answer, MoveFirst falls back to running the
    // query again.
    SQLULEN cursor = SQL_CURSOR_FORWARD_ONLY;
    SQLGetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, &cursor, 0, nullptr);
    m_scrollable = cursor != SQL_CURSOR_FORWARD_ONLY;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_rowsPerSet), 0);
    // The driver keeps the address of this array from here on. Fetch may refill it but must not
    // resize it while the statement lives.
    m_status.assign(m_rowsPerSet, SQL_ROW_NOROW);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, m_status.data(), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetchedRaw, 0);

    SQLRETURN rc;
    if (m_tables) {
        static SQLCHAR type[] = "TABLE";
        rc = SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS);
    } else {
        rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(m_sql.data()), SQLINTEGER(m_sql.size()));
    }
    // SQL_NO_DATA is no failure here: an update or delete that touches no row returns it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        HRESULT hr = Fail(error, SQL_HANDLE_STMT, stmt);
        Close();
        return hr;
    }
    if (HRESULT hr = Bind(error); LT_FAILED(hr)) {
        Close();
        return hr;
    }
    HRESULT hr = Fetch(SQL_FETCH_NEXT, error);
    if (LT_FAILED(hr)) {
        Close();
        return hr;
    }
    // Set only after a successful first fetch, so a MoveFirst straight after opening costs
    // nothing. An empty result also gets here, with m_eof set.
    m_atFirst = true;
    return S_OK;
}

HRESULT RowSet::Bind(std::string* error) {
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(m_stmt, &columns))) return Fail(error, SQL_HANDLE_STMT, m_stmt);
    // The outer vectors get their final size before the loop, and each column's buffer is sized
    // before its address is bound. Resizing either later would leave the driver writing to freed
    // memory.
    m_names.assign(size_t(std::max<SQLSMALLINT>(columns, 0)), {});
    m_values.assign(m_names.size(), {});
    m_lengths.assign(m_names.size(), {});
    for (SQLSMALLINT c = 0; c < columns; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(m_stmt, SQLUSMALLINT(c + 1), name, sizeof name, &nameLen, &type, &size, &digits,
                       &nullable);
        m_names[size_t(c)] = reinterpret_cast<const char*>(name);
        // One block holds the column for the whole row set: with 64 rows it is 65536 bytes, and
        // row 3 starts at byte 3072.
        m_values[size_t(c)].assign(kTextBuffer * m_rowsPerSet, 0);
        m_lengths[size_t(c)].assign(m_rowsPerSet, SQL_NULL_DATA);
        if (!SQL_SUCCEEDED(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, m_values[size_t(c)].data(),
                                      SQLLEN(kTextBuffer), m_lengths[size_t(c)].data())))
            return Fail(error, SQL_HANDLE_STMT, m_stmt);
    }
    return S_OK;
}

HRESULT RowSet::Fetch(short orientation, std::string* error) {
    // Counter and statuses are reset first, so nothing from the previous row set can be mistaken
    // for new rows.
    m_fetchedRaw = 0;
    std::fill(m_status.begin(), m_status.end(), uint16_t(SQL_ROW_NOROW));
    if (m_names.empty()) {
        // A statement without a result (or a catalog with no columns).
        m_eof = true;
        m_fetched = 0;
        return S_OK;
    }
    SQLRETURN rc = SQLFetchScroll(m_stmt, orientation, 0);
    // Running past the last row set is a success with m_eof set. Callers must look at IsEof and
    // not at the status to end their loop.
    if (rc == SQL_NO_DATA) {
        m_eof = true;
        m_fetched = 0;
        return S_OK;
    }
    if (!SQL_SUCCEEDED(rc)) {
        m_eof = true;
        m_fetched = 0;
        return Fail(error, SQL_HANDLE_STMT, m_stmt);
    }
    // The limit keeps row indexes below m_fetched inside the status, value and length arrays.
    m_fetched = std::min<size_t>(m_fetchedRaw, m_rowsPerSet);
    m_eof = m_fetched == 0;
    return S_OK;
}

HRESULT RowSet::MoveFirst(std::string* error) {
    if (!m_stmt) {
        if (error) *error = "result set not open";
        return E_FAIL;
    }
    if (m_atFirst) return S_OK;
    // Running the query again also fetches its first row set, but the rows may differ from those
    // seen before.
    if (!m_scrollable) return Execute(error);
    HRESULT hr = Fetch(SQL_FETCH_FIRST, error);
    m_atFirst = LT_SUCCEEDED(hr);
    return hr;
}

HRESULT RowSet::MoveNext(std::string* error) {
    if (!m_stmt) {
        if (error) *error = "result set not open";
        return E_FAIL;
    }
    // S_FALSE marks a move that had nowhere to go; the move that first reaches the end returns
    // S_OK.
    if (m_eof) return S_FALSE;
    m_atFirst = false;
    return Fetch(SQL_FETCH_NEXT, error);
}

int RowSet::ColumnCount() const {
    return int(m_names.size());
}

std::string RowSet::ColumnName(int column) const {
    return column >= 0 && size_t(column) < m_names.size() ? m_names[size_t(column)] : std::string();
}

RowStatus RowSet::Status(size_t row) const {
    if (row >= m_fetched) return RowStatus::NoRow;
    switch (m_status[row]) {
        case SQL_ROW_DELETED:
            return RowStatus::Deleted;
        case SQL_ROW_NOROW:
        case SQL_ROW_ERROR:
            return RowStatus::NoRow;
        // Rows reported as updated, added or successful with a warning, such as a cut value, count
        // as valid.
        default:
            return RowStatus::Valid;
    }
}

bool RowSet::IsNull(int column, size_t row) const {
    // Positions out of range count as NULL, and Value relies on this check before it computes an
    // address.
    if (column < 0 || size_t(column) >= m_lengths.size() || row >= m_fetched) return true;
    return m_lengths[size_t(column)][row] == SQL_NULL_DATA;
}

const char* RowSet::Value(int column, size_t row) const {
    if (IsNull(column, row)) return "";
    const char* p = m_values[size_t(column)].data() + row * kTextBuffer;
    // The driver terminates what it writes; a value cut at the buffer's end
    // still ends inside it.
    const_cast<char*>(p)[kTextBuffer - 1] = 0;
    return p;
}

}  // namespace lt::odbc
