// A thin layer over unixODBC: one connection, result sets fetched a row set
// at a time into text buffers, the catalog's user tables and the data sources.
//
// Failures come back as a status and the driver's diagnostic text; nothing
// throws. Texts are the bytes the driver delivers for SQL_C_CHAR (the ANSI
// code page of the caller's side); converting them is the caller's concern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lt/hresult.h"

namespace lt::odbc {

// Bytes of one value's buffer, terminator included; longer values are cut.
constexpr size_t kTextBuffer = 1024;

enum class RowStatus { Valid, Deleted, NoRow };

// Puts a connect-text attribute value between braces, with "}" doubled, when
// it holds ";", "{" or "}" or starts or ends with a blank; else unchanged.
std::string QuoteValue(const std::string& value);

// Removes every attribute whose key matches one of keys (case-insensitive)
// from a connect text; removed gets the removed "KEY=value" parts, joined by
// ";". Braced values are kept whole.
std::string RemoveAttributes(const std::string& connectText, const std::vector<std::string>& keys,
                             std::string* removed = nullptr);

struct DataSource {
    std::string name;
    std::string description;
};

// User and system data sources, in the driver manager's order.
std::vector<DataSource> DataSources();

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQLDriverConnect without prompting. A leading "ODBC;" is dropped. S_OK,
    // or E_FAIL with the diagnostic in error.
    HRESULT Open(const std::string& connectText, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;
    // The text the driver completed the connection with.
    const std::string& ConnectText() const { return m_connect; }

    void* Handle() const;  // SQLHDBC
    // The driver's SQL_IDENTIFIER_QUOTE_CHAR; empty when closed or when the
    // driver quotes no identifiers.
    std::string IdentifierQuote() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_connect;
};

// A read-only result set fetched in row sets: for each column a buffer of
// kTextBuffer bytes per row and a length per row, and a status per row.
class RowSet {
public:
    explicit RowSet(Connection& connection, size_t rowsPerSet = 64);
    ~RowSet();
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    // Executes the query and fetches the first row set.
    HRESULT Open(const std::string& sql, std::string* error = nullptr);
    // The catalog's tables of type "TABLE"; columns 1 owner, 2 name.
    HRESULT OpenTables(std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    int ColumnCount() const;
    std::string ColumnName(int column) const;

    // True when no row set is fetched (past the last one, or an empty result).
    bool IsEof() const { return m_eof; }
    size_t RowsFetched() const { return m_fetched; }
    RowStatus Status(size_t row) const;
    bool IsNull(int column, size_t row) const;
    // NUL-terminated; empty for NULL.
    const char* Value(int column, size_t row) const;

    // Back to the first row set; a forward-only cursor re-executes the query.
    HRESULT MoveFirst(std::string* error = nullptr);
    HRESULT MoveNext(std::string* error = nullptr);

private:
    HRESULT Execute(std::string* error);
    HRESULT Bind(std::string* error);
    HRESULT Fetch(short orientation, std::string* error);

    Connection& m_connection;
    size_t m_rowsPerSet;
    void* m_stmt = nullptr;
    bool m_scrollable = false;
    bool m_atFirst = false;
    bool m_eof = true;
    bool m_tables = false;
    std::string m_sql;
    size_t m_fetched = 0;
    std::vector<std::string> m_names;
    std::vector<std::vector<char>> m_values;
    std::vector<std::vector<long>> m_lengths;
    std::vector<uint16_t> m_status;
    unsigned long m_fetchedRaw = 0;
};

}  // namespace lt::odbc
