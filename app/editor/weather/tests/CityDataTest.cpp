/*
 * Checks the SQLite wrappers and the country and language lists of CityData against files made in
 * a temporary folder, the shipped databases and ICU's own locale data. Small databases are
 * prepared through raw SQLite calls and then read through the wrappers. The process locale is set
 * to German during static initialisation, because the display names expected by the locale test
 * are German.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/uloc.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ltapp/editor/weather/CityData.h"
#include "ltplatform/iconv/CodePage.h"

using namespace lt::editor::weather;

namespace {

// Localized names come from the system locale; fix it before Qt reads it.
const bool g_locale = [] { return setenv("LC_ALL", "de_DE.UTF-8", 1) == 0; }();

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void Exec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // Plain sqlite3_open creates the file, which CSqlite3Connection refuses to do, so the tests
    // build their databases here.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Each test gets its own folder, removed with everything in it when the fixture is destroyed.
class CityDataTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(CityDataTest, QueriesReadRowsBindParametersAndFailQuietly) {
    const QString db = Path("cities.lite");
    Exec(db,
         "CREATE TABLE cities (_id INTEGER PRIMARY KEY, name TEXT, city_num TEXT);"
         "INSERT INTO cities (name, city_num) VALUES ('Zürich', '1'), ('O''Brien', NULL);");
    CSqlite3Connection connection(db);
    ASSERT_NE(connection.Handle(), nullptr);
    {
        CSqlite3Query q(QStringLiteral("SELECT _id, name, city_num FROM cities WHERE name = ?"), connection);
        // A bound value needs no quoting, while the SQL text above has to double the apostrophe.
        ASSERT_TRUE(q.Bind(1, QStringLiteral("O'Brien")));
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.Text(0), QStringLiteral("2"));
        EXPECT_EQ(q.Text(1), QStringLiteral("O'Brien"));
        EXPECT_TRUE(q.Text(2).isEmpty());
        EXPECT_FALSE(q.Step());
    }
    {
        CSqlite3Query q(QStringLiteral("SELECT name FROM cities ORDER BY _id"), connection);
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.Text(0), QString::fromUtf8("Zürich"));
    }
    {
        // No table towns exists, so preparing fails and each later call answers false or empty.
        CSqlite3Query q(QStringLiteral("SELECT name FROM towns"), connection);
        EXPECT_FALSE(q.IsPrepared());
        EXPECT_FALSE(q.Bind(1, QStringLiteral("x")));
        EXPECT_FALSE(q.Step());
        EXPECT_TRUE(q.Text(0).isEmpty());
    }
}

TEST_F(CityDataTest, MissingDatabaseGivesNoHandleAndCreatesNoFile) {
    const QString db = Path("lost.lite");
    CSqlite3Connection connection(db);
    EXPECT_EQ(connection.Handle(), nullptr);
    // A query on a connection without a handle still takes the lock but has no statement.
    CSqlite3Query q(QStringLiteral("SELECT name FROM cities"), connection);
    EXPECT_FALSE(q.Step());
    EXPECT_FALSE(QFile::exists(db));
}

TEST_F(CityDataTest, QueryHoldsItsConnectionUntilDestroyed) {
    const QString db = Path("lock.lite");
    Exec(db, "CREATE TABLE cities (name TEXT);");
    CSqlite3Connection connection(db);
    std::atomic<bool> inserted{false};
    std::thread other;
    {
        // held is not stepped, so SQLite itself has nothing locked; only the connection's mutex
        // keeps the other thread waiting in its query's constructor.
        CSqlite3Query held(QStringLiteral("SELECT name FROM cities"), connection);
        other = std::thread([&] {
            CSqlite3Query insert(QStringLiteral("INSERT INTO cities VALUES ('x')"), connection);
            inserted = insert.Execute();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(inserted.load());
    }
    // Joining inside the block would never return, as the other thread waits there for held to be
    // destroyed.
    other.join();
    EXPECT_TRUE(inserted.load());
}

TEST_F(CityDataTest, ShippedGeneralDatabaseListsInsertedRowsLikeShippedOnes) {
    const QString db = Path("general.lite");
    // The test inserts a row, so it works on a copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LT_PROGRAM_DATA "/general.lite"), db));
    CSqlite3Connection connection(db);
    int rows = 0;
    {
        CSqlite3Query q(QStringLiteral("SELECT _id, id, name FROM cities"), connection);
        while (q.Step()) {
            ++rows;
            // The shipped ids must run 1, 2, 3 without a gap, with id equal to _id. That lets the
            // row count foretell the inserted row: after n rows it gets _id n + 1.
            EXPECT_EQ(q.Text(0), QString::number(rows));
            EXPECT_EQ(q.Text(1), q.Text(0));
            EXPECT_FALSE(q.Text(2).isEmpty());
        }
    }
    ASSERT_GT(rows, 0);
    {
        CSqlite3Query q(
            QStringLiteral("INSERT INTO main.cities (cityName, country, accuweatherCode, latitude, "
                           "longitude) VALUES (?, ?, '', ?, ?)"),
            connection);
        q.Bind(1, QStringLiteral("Hamburg"));
        q.Bind(2, QStringLiteral("DE"));
        q.Bind(3, QStringLiteral("53551100.000000"));
        q.Bind(4, QStringLiteral("9993700.000000"));
        ASSERT_TRUE(q.Execute());
    }
    CSqlite3Query q(QStringLiteral("SELECT id, name FROM cities WHERE _id = ?"), connection);
    q.Bind(1, rows + 1);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.Text(0), QString::number(rows + 1));
    // The insert filled cityName, yet the text must also read back through the column name.
    EXPECT_EQ(q.Text(1), QStringLiteral("Hamburg"));
    for (const char* name : {"weather.lite", "robot.lite"})
        EXPECT_NE(CSqlite3Connection(QStringLiteral(LT_PROGRAM_DATA "/") + QLatin1String(name)).Handle(),
                  nullptr)
            << name;
}

TEST_F(CityDataTest, ListFilesKeepWhatPrecedesAParseError) {
    struct Case {
        const char* text;
        ListMode mode;
        QStringList countries;
        QStringList languages;
    };
    // In the first case the key x is left out because only the languages mode collects keys, and 5
    // and null are not strings. In the second the parser stops at oops, so CN and DE stay and FR
    // is not reached. The third has a comment accepted before the object, and keys alternating
    // with values.
    const Case cases[] = {
        {"[\"CN\", {\"x\": \"DE\"}, 5, null]", ListMode::Countries, {"CN", "DE"}, {}},
        {"[\"CN\", \"DE\", oops \"FR\"]", ListMode::Countries, {"CN", "DE"}, {}},
        {"/* ours */ {\"zh-cn\": \"2052\", \"en\": \"English\"}",
         ListMode::Languages,
         {},
         {"zh-cn", "2052", "en", "English"}},
    };
    for (const Case& c : cases) {
        WriteFile(Path("list.txt"), c.text);
        CityLists lists;
        ReadListFile(Path("list.txt"), c.mode, lists);
        EXPECT_EQ(lists.countries, c.countries) << c.text;
        EXPECT_EQ(lists.languages, c.languages) << c.text;
    }
    CityLists none;
    ReadListFile(Path("absent.txt"), ListMode::Countries, none);
    EXPECT_TRUE(none.countries.isEmpty());
}

TEST_F(CityDataTest, ListTextIsReadInTheAnsiCodePage) {
    const uint32_t before = lt::codepage::AnsiCodePage();
    lt::codepage::SetAnsiCodePage(lt::codepage::kUtf8);
    // C3 A7 is ç in UTF-8. The literal is split because the a of ais would otherwise be read as a
    // further hex digit of the escape.
    WriteFile(Path("lang.txt"),
              "{\"fr\": \"Fran\xc3\xa7"
              "ais\"}");
    CityLists lists;
    ReadListFile(Path("lang.txt"), ListMode::Languages, lists);
    // The setting would outlast this test, so it is put back before the check.
    lt::codepage::SetAnsiCodePage(before);
    EXPECT_EQ(lists.languages, (QStringList{"fr", QString::fromUtf8("Français")}));
}

TEST_F(CityDataTest, LocalesGiveCountryAndLanguageTables) {
    ASSERT_TRUE(g_locale);
    CityLists lists;
    // The lower-case de must match ICU's DE, and the table then shows ICU's spelling.
    lists.countries = {"CN", "de"};
    // 2052 matches by LCID and english by language name, whatever its case.
    lists.languages = {"zh-cn", "2052", "en", "english"};
    EnumerateLocales(lists);

    // Each listed country once, whatever number of locales name it.
    TextPairs countries = lists.countryTable;
    // The table follows ICU's locale order, so a copy is sorted before comparing.
    std::sort(countries.begin(), countries.end());
    EXPECT_EQ(countries, (TextPairs{{"CN", "China"}, {"DE", "Deutschland"}}));

    // Count the locales ICU holds of each kind, independently of the tables.
    int chinese2052 = 0, english = 0;
    for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
        const char* locale = uloc_getAvailable(i);
        char language[16] = {};
        UErrorCode status = U_ZERO_ERROR;
        uloc_getLanguage(locale, language, sizeof language - 1, &status);
        if (qstrcmp(language, "en") == 0) ++english;
        if (uloc_getLCID(locale) == 2052) ++chinese2052;
    }
    ASSERT_GT(chinese2052, 0);
    ASSERT_GT(english, 10);
    EXPECT_EQ(lists.languageTable.count({"zh-cn", QString::fromUtf8("Chinesisch (Vereinfacht, China)")}), 1);
    EXPECT_TRUE(lists.languageTable.contains({"en", QStringLiteral("Englisch (Vereinigtes Königreich)")}));
    int zh = 0, en = 0;
    // Any code other than zh-cn counts as en, which is enough as only these two are listed.
    for (const auto& p : lists.languageTable) (p.first == "zh-cn" ? zh : en)++;
    // One row is expected per matching locale, not per language: each English locale adds its own
    // en row.
    EXPECT_EQ(zh, chinese2052);
    EXPECT_EQ(en, english);
    ASSERT_EQ(lists.englishNames.size(), lists.languageTable.size());
    for (qsizetype i = 0; i < lists.englishNames.size(); ++i)
        EXPECT_EQ(lists.englishNames[i], lists.languageTable[i].first == "en" ? "English" : "Chinese");

    CityLists noCountries;
    noCountries.languages = lists.languages;
    // An empty country list leaves the country table empty without affecting the languages.
    EnumerateLocales(noCountries);
    EXPECT_TRUE(noCountries.countryTable.isEmpty());
    EXPECT_FALSE(noCountries.languageTable.isEmpty());
}

}  // namespace
