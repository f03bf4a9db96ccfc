// Where a database table's data lives, and the ODBC connection opened from it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common_export.h"

enum DatabaseType : int32_t {
    DB_ACCESS = 0,
    DB_ODBC_DSN = 1,
    DB_SQL_SERVER = 2,
    DB_CONNECT_STRING = 5,
};

// The source's description, and its 1512-byte image at the head of a ".dbs"
// collection. Texts are held in the ANSI code page, as the image stores them.
// Passwords are plain in memory; the image keeps them sealed.
class ZK4COMMON_EXPORT CDBSource {
public:
    static constexpr size_t kImageSize = 1512;

    CDBSource();

    DatabaseType GetDBType() const { return DatabaseType(m_nDBType); }
    void SetDBType(int32_t type) { m_nDBType = type; }

    void SetAbsolutePath(const QString& text);
    void SetRelativePath(const QString& text);
    bool IsRelativePath() const { return m_bRelativePath != 0; }
    void SetIpAddress(const QString& text);
    void SetDBName(const QString& text);
    void SetDSNName(const QString& text);
    void SetUserName(const QString& text);
    void SetPsw(const QString& text);

    QString GetIpAddress() const;
    QString GetDBName() const;
    QString GetDSNName() const;
    QString GetUserNameW() const;
    QString GetPsw() const;
    // The stored path; a relative one joined to folder.
    QString GetFilePath(const QString& folder) const;

    // The password attribute ("PWD=..." or "Password=...") taken out of a
    // completed connect text, kept sealed in the image like the password.
    void SetConnectSecret(const QByteArray& attribute) { m_connectSecret = attribute; }
    const QByteArray& GetConnectSecret() const { return m_connectSecret; }

    // The raw field bytes, as the image stores them.
    const char* FieldBytes(size_t offset) const;

    // The image with the passwords sealed. E_ACCESSDENIED (or another failure
    // of the machine key) leaves image untouched: a password is never stored
    // in the clear.
    HRESULT WriteImage(uint8_t (&image)[kImageSize]) const;
    // From an image; a plain password of older files reads as it stands.
    // E_INVALIDARG when fewer than kImageSize bytes are given.
    HRESULT ReadImage(const uint8_t* image, size_t size);

    friend bool operator==(const CDBSource&, const CDBSource&) = default;

private:
    int32_t m_nDBType = 0;
    char m_szFilePath[768];
    int32_t m_bRelativePath = 0;
    char m_szIpAddress[32];
    char m_szDBName[128];
    char m_szDSNName[128];
    char m_szUserName[128];
    char m_szPsw[64];
    QByteArray m_connectSecret;
};

// What reading a whole query needs of a connection; the renderers' own
// connections answer it too.
class IDBQuery {
public:
    // Every value of the query as text, row set by row set and, inside a row
    // set, column by column; the counts of records and columns. Always 1.
    virtual int GetAllDataToStringArray(const QString& sql, QStringList& values, int& records,
                                        int& columns) = 0;

protected:
    ~IDBQuery() = default;
};

namespace lt::odbc {
class Connection;
class RowSet;
}  // namespace lt::odbc
struct DBCurTableRows;

// The connection is not part of Zk4Common (it would bring unixODBC into
// every program): DBConnection.cpp is compiled into the programs and the
// module that query (zk4_dbconnection_obj).
class CDatabaseExtend : public IDBQuery {
public:
    CDatabaseExtend();
    virtual ~CDatabaseExtend();
    CDatabaseExtend(const CDatabaseExtend&) = delete;
    CDatabaseExtend& operator=(const CDatabaseExtend&) = delete;

    // The connect text a source opens with (the SQL Server and Access forms);
    // the completed text for a chosen data source, its password put back.
    static QString GetConnectText(const CDBSource& source, const QString& folder);
    // "select * from [name]"; a name beginning with "[" stands as it is.
    static QString GetTableSelectAllSQL(const QString& name);
    // A table name as one identifier of the open connection: bracketed with
    // "]" doubled for Access and SQL Server, else in the driver's quote
    // character doubled; "[owner].[name]" is read as its bracketed parts.
    // Empty for an empty name.
    QString QuoteTableName(const QString& name) const;
    QString GetTableSelectSQL(const QString& name) const;

    HRESULT OpenDatabase(CDBSource& source, const QString& folder, QString& error);
    int OpenDatabase(DatabaseType type, const QString& text);
    void Close();
    bool IsOpen() const;
    // The text the connection was completed with.
    QString GetConnect() const;

    CDatabaseExtend* Clone() const;
    int IsCanOpen(const QString& sql);
    int NeedReConnectDB();

    // Inserts one entry per user table, "[owner].[name]" or "[name]", at rows
    // 0, 1, 2 ... ahead of what the list box holds. Any list box with
    // insertItem(int, QString) (QListWidget): the library links no widgets.
    template <class ListBox>
    void GetTableNamesToListCtrl(ListBox* list) {
        if (!list) return;
        int at = 0;
        for (const QString& entry : GetTableListEntries()) list->insertItem(at++, entry);
    }
    // The entries GetTableNamesToListCtrl inserts, in catalog order.
    QStringList GetTableListEntries();
    void GetTableNamesToStringArray(QStringList& names);

    int GetAllDataToStringArray(const QString& sql, QStringList& values, int& records, int& columns) override;
    HRESULT GetTableFieldsFromDB(const QString& sql, const QString& table, QStringList& fields);
    QString GetDataFromTableCell(const QString& sql, const QString& table, int row, int column);

    HRESULT OpenCurTableFromDB(const QString& sql, const QString& unused = QString());
    void CloseCurTable();
    int GetRecordNum();
    int GetCellDataFromCurTable(QString& text, int row, int column);

    // Rows fetched per row set by the record sets this connection opens.
    void SetRowSetSize(size_t rows) { m_rowSetSize = rows ? rows : 1; }

protected:
    virtual uint32_t CurrentTick() const;
    // For derived connections that read their own record sets; null while closed.
    lt::odbc::Connection* DBConnection() const { return m_connection.get(); }
    size_t RowSetSize() const { return m_rowSetSize; }

private:
    HRESULT Connect(const QString& text, QString* error);
    bool ChooseDataSource(QString* error);
    static QString CellText(const lt::odbc::RowSet& set, int column, size_t row, bool markers);

    int32_t m_nDBType = 0;
    QString m_strOpenArg;
    std::unique_ptr<lt::odbc::Connection> m_connection;
    std::unique_ptr<lt::odbc::RowSet> m_pCurTable;
    // The current table's rows read so far, each row set fetched once.
    std::unique_ptr<DBCurTableRows> m_curRows;
    int32_t m_bReconnectArmed = 0;
    uint32_t m_dwLastReconnectTick = 0;
    size_t m_rowSetSize = 64;
};
