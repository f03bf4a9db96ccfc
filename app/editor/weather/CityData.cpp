/*
 * Gives the weather page its SQLite access and its country and language choices. Each query takes
 * its connection's lock in the constructor and gives it back in the destructor, so statements of
 * two threads on one connection run in turn. A failed open or prepare shows as a null handle or
 * statement, after which binds and steps return false and reads return empty values. The lists
 * take their own path: LoadLists parses the JSON files into flat string lists, which
 * EnumerateLocales then matches with ICU's locales to build the tables.
 */
#include "ltapp/editor/weather/CityData.h"

#include <sqlite3.h>
#include <unicode/uloc.h>

#include <QByteArray>
#include <QFile>
#include <QLocale>

#include "itempaint/ItemPaint.h"
#include "ltplatform/iconv/CodePage.h"
#include "zk4common/ModuleFolder.h"

namespace lt::editor::weather {

QString Utf8ToWide(const unsigned char* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

CSqlite3Connection::CSqlite3Connection(const QString& path) {
    const QByteArray file = path.toUtf8();
    // No SQLITE_OPEN_CREATE: a lost database must not come back empty.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails, and that handle must be
        // closed too; closing null does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // The page reads while the update thread inserts through a second connection.
    sqlite3_busy_timeout(m_db, 5000);
}

CSqlite3Connection::~CSqlite3Connection() {
    if (m_db) sqlite3_close(m_db);
}

// m_guard is the first member, so the lock is held before the statement is prepared and released
// only after the destructor has finalized it. The lock is recursive: one thread may keep several
// queries on a connection, as MergeCityList does with its insert and the COMMIT.
CSqlite3Query::CSqlite3Query(const QString& sql, CSqlite3Connection& connection)
    : m_guard(connection.m_lock) {
    if (!connection.m_db) return;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection.m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

CSqlite3Query::~CSqlite3Query() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

bool CSqlite3Query::Bind(int index, const QString& value) {
    if (!m_stmt) return false;
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone when this returns.
    return sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool CSqlite3Query::Bind(int index, long long value) {
    return m_stmt && sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool CSqlite3Query::Step() {
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
}

bool CSqlite3Query::Execute() {
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE;
}

void CSqlite3Query::Reset() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the old parameters; clearing them turns one that is not bound
    // again into NULL instead of the previous row's value.
    sqlite3_clear_bindings(m_stmt);
}

QString CSqlite3Query::Text(int column) const {
    return m_stmt ? Utf8ToWide(sqlite3_column_text(m_stmt, column)) : QString();
}

double CSqlite3Query::Double(int column) const {
    return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0;
}

namespace {

struct ReadContext {
    CityLists* lists;
    ListMode mode;
};

QString AnsiText(const unsigned char* text, size_t length) {
    std::u16string out;
    lt::codepage::ToUtf16(reinterpret_cast<const char*>(text), length, lt::codepage::AnsiCodePage(), out);
    return QString::fromUtf16(out.data(), qsizetype(out.size()));
}

int OnListString(void* ctx, const unsigned char* text, size_t length) {
    auto* c = static_cast<ReadContext*>(ctx);
    (c->mode == ListMode::Countries ? c->lists->countries : c->lists->languages)
        .append(AnsiText(text, length));
    return 1;
}

// Keys go into the same list as the values, which gives the key, value order that EnumerateLocales
// reads in steps of two. That holds only while each value in the file is a string, because numbers
// and nulls are not collected and would shift the later pairs.
int OnListMapKey(void* ctx, const unsigned char* key, size_t length) {
    auto* c = static_cast<ReadContext*>(ctx);
    if (c->mode == ListMode::Languages) c->lists->languages.append(AnsiText(key, length));
    return 1;
}

const SJsonCallbacks& ListCallbacks() {
    static const SJsonCallbacks callbacks = [] {
        SJsonCallbacks c;
        c.onString = &OnListString;
        c.onMapKey = &OnListMapKey;
        return c;
    }();
    return callbacks;
}

bool HasCode(const TextPairs& pairs, const QString& code) {
    for (const auto& p : pairs)
        if (p.first.compare(code, Qt::CaseInsensitive) == 0) return true;
    return false;
}

using IcuName = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

QString DisplayText(IcuName get, const char* locale, const char* inLocale) {
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    // A name longer than 256 units sets an overflow error and comes back empty. One of exactly 256
    // is only a warning, without a closing zero, so the text is built from the length n.
    const int32_t n = get(locale, inLocale, buffer, 256, &status);
    if (U_FAILURE(status) || n <= 0) return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), qMin(n, int32_t(256)));
}

}  // namespace

void ReadListFile(const QString& path, ListMode mode, CityLists& lists) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray text = file.readAll();
    ReadContext ctx{&lists, mode};
    ParseJson(text.constData(), size_t(text.size()), &ListCallbacks(), &ctx);
}

void EnumerateLocales(CityLists& lists) {
    const QByteArray system = QLocale::system().name().toLatin1();
    const int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const char* locale = uloc_getAvailable(i);
        char country[16] = {};
        UErrorCode status = U_ZERO_ERROR;
        uloc_getCountry(locale, country, sizeof country - 1, &status);
        const QString code = U_SUCCESS(status) ? QString::fromLatin1(country) : QString();
        if (!code.isEmpty() && lists.countries.contains(code, Qt::CaseInsensitive) &&
            !HasCode(lists.countryTable, code))
            lists.countryTable.append(
                {code, DisplayText(uloc_getDisplayCountry, locale, system.constData())});

        const QString english = DisplayText(uloc_getDisplayLanguage, locale, "en");
        const QString number = QString::number(uloc_getLCID(locale));
        // A listed value is either an English language name or a decimal LCID: the pair zh-cn,
        // 2052 matches locales whose LCID is 2052. The first matching pair wins for a locale, but
        // several locales may match one pair, so a language code can occur many times in
        // languageTable. A last key without a value is passed over.
        for (qsizetype k = 0; k + 1 < lists.languages.size(); k += 2) {
            const QString& value = lists.languages[k + 1];
            if (value.compare(english, Qt::CaseInsensitive) == 0 ||
                value.compare(number, Qt::CaseInsensitive) == 0) {
                lists.englishNames.append(english);
                lists.languageTable.append(
                    {lists.languages[k], DisplayText(uloc_getDisplayName, locale, system.constData())});
                break;
            }
        }
    }
}

QString SystemLocaleName() {
    const QByteArray system = QLocale::system().name().toLatin1();
    return DisplayText(uloc_getDisplayName, system.constData(), system.constData());
}

QString SystemCountryCode() {
    const QByteArray system = QLocale::system().name().toLatin1();
    char country[16] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(system.constData(), country, sizeof country - 1, &status);
    return U_SUCCESS(status) ? QString::fromLatin1(country) : QString();
}

CityLists& Lists() {
    static CityLists lists;
    return lists;
}

void LoadLists() {
    CityLists& lists = Lists();
    if (lists.countries.isEmpty())
        ReadListFile(FindShippedFile(QStringLiteral("data/countries.txt")), ListMode::Countries, lists);
    if (lists.languages.isEmpty())
        ReadListFile(FindShippedFile(QStringLiteral("data/languages.txt")), ListMode::Languages, lists);
    if (lists.countryTable.isEmpty() || lists.languageTable.isEmpty()) {
        // All three are cleared even when only one table is empty: EnumerateLocales appends, and
        // language rows left from before would appear twice. When a list file gave nothing, its
        // table stays empty and each later call tries again.
        lists.countryTable.clear();
        lists.languageTable.clear();
        lists.englishNames.clear();
        EnumerateLocales(lists);
    }
}

}  // namespace lt::editor::weather
