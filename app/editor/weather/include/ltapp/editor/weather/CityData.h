// The weather page's city databases (SQLite) and its country and language
// lists, read from the program's data files and matched against the system's
// locales.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace lt::editor::weather {

// UTF-8 from SQLite to text; a missing text (a NULL column) is "".
QString Utf8ToWide(const unsigned char* text);

// One open city database. An absent file is never created: the handle stays
// null, so the caller can tell the user the database is lost.
class CSqlite3Connection {
public:
    explicit CSqlite3Connection(const QString& path);
    ~CSqlite3Connection();
    CSqlite3Connection(const CSqlite3Connection&) = delete;
    CSqlite3Connection& operator=(const CSqlite3Connection&) = delete;

    sqlite3* Handle() const { return m_db; }

private:
    friend class CSqlite3Query;
    sqlite3* m_db = nullptr;
    // Serialises the statements of the page and of the update thread.
    std::recursive_mutex m_lock;
};

// One statement; holds its connection's lock for its whole life, so it must
// not outlive the connection. A statement that fails to prepare (no database,
// no such table) yields no row and reports nothing.
class CSqlite3Query {
public:
    CSqlite3Query(const QString& sql, CSqlite3Connection& connection);
    ~CSqlite3Query();
    CSqlite3Query(const CSqlite3Query&) = delete;
    CSqlite3Query& operator=(const CSqlite3Query&) = delete;

    bool IsPrepared() const { return m_stmt != nullptr; }
    // Binds parameter index (1-based); false when unprepared or refused.
    bool Bind(int index, const QString& value);
    bool Bind(int index, long long value);
    // True when a row is there.
    bool Step();
    // True when the statement ran to its end (an insert that took).
    bool Execute();
    // Ready to run again with new bindings.
    void Reset();
    QString Text(int column) const;
    double Double(int column) const;

private:
    std::unique_lock<std::recursive_mutex> m_guard;
    sqlite3_stmt* m_stmt = nullptr;
};

using TextPairs = QList<QPair<QString, QString>>;

// The process-wide lists, built once on the user-interface thread.
struct CityLists {
    QStringList countries;     // ISO 3166 codes from countries.txt
    QStringList languages;     // key, value, key, value … from languages.txt
    TextPairs countryTable;    // code, localized country name
    TextPairs languageTable;   // language code, localized full locale name
    QStringList englishNames;  // the English language name of each languageTable pair
};

enum class ListMode { Countries = 0, Languages = 1 };

// Appends the strings of a JSON list file (countries: every string; languages:
// the keys and values of one object). A missing file adds nothing; a parse
// error keeps what came before it.
void ReadListFile(const QString& path, ListMode mode, CityLists& lists);
// Walks the installed locales and fills the country and language tables from
// the two lists; names are in the language of QLocale::system().
void EnumerateLocales(CityLists& lists);

// The full name of QLocale::system()'s locale in its own language, and its
// ISO 3166 country code (both empty when ICU has none).
QString SystemLocaleName();
QString SystemCountryCode();

CityLists& Lists();
// Reads what is still empty of Lists(): the files through FindShippedFile,
// then the locale tables.
void LoadLists();

}  // namespace lt::editor::weather
