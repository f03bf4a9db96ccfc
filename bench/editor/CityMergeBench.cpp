// The merge of a downloaded list of 10,000 new cities into a general city
// database of 10,000 (each city looked up by country and name through the
// reader, then inserted through the writer, in one transaction), against the
// same 10,000 rows inserted through SQLite's C API with one prepared
// statement in one transaction, in the same run, taking turns
// ("ratio_to_bare").
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "ltapp/editor/weather/CityData.h"
#include "ltapp/editor/weather/CityListUpdate.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lt::editor::weather;

constexpr int kCities = 10000;
// Both databases get this schema, so the bare inserts also pay for keeping the index up to date.
// The index serves lookups by country and name. The id and name columns are computed from _id and
// cityName when read, and cannot be inserted into.
constexpr char kSchema[] =
    "CREATE TABLE cities (_id INTEGER PRIMARY KEY, cityName TEXT NOT NULL, country TEXT NOT NULL,"
    " accuweatherCode TEXT DEFAULT '', latitude TEXT, longitude TEXT, city_num TEXT DEFAULT '',"
    " id INTEGER GENERATED ALWAYS AS (_id) VIRTUAL, name TEXT GENERATED ALWAYS AS (cityName) VIRTUAL);"
    "CREATE INDEX cities_country_name ON cities (country, cityName);";

// A database of kCities cities named "Old n" of country CN.
void MakeDatabase(const QString& path) {
    // Drops the last round's database; otherwise CREATE TABLE would fail and the old rows would
    // remain.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    // Without one surrounding transaction, each INSERT would commit on its own and setting up
    // 10,000 rows would take far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO cities (cityName, country, latitude, longitude) VALUES (?, 'CN', '1', '2')", -1,
        &insert, nullptr);
    for (int i = 0; i < kCities; ++i) {
        const QByteArray name = "Old " + QByteArray::number(i);
        // SQLITE_TRANSIENT makes SQLite take its own copy, as name is destroyed at the end of each
        // pass.
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Does no lookup before inserting, so the ratio includes what the merge spends on searching and on
// reading the XML. Opening and closing the database are part of its time, as they are for the
// merge.
void BareInsert(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO main.cities (cityName, country, accuweatherCode, latitude, longitude) "
                       "VALUES (?, 'CN', '', ?, ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kCities; ++i) {
        const QByteArray name = "New " + QByteArray::number(i);
        // Stored as text with six decimals: i = 5 gives 39904205.000000, the same number the XML
        // carries as 39904205.
        const QByteArray latitude = QByteArray::number(39904200 + i) + ".000000";
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, latitude.constData(), int(latitude.size()), SQLITE_TRANSIENT);
        // The literal outlives the statement, so SQLITE_STATIC spares a copy; -1 lets SQLite find
        // its end.
        sqlite3_bind_text(insert, 3, "116407400.000000", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // The statement has to be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void MergeTenThousand(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.lite"));
    const QString bare = dir.filePath(QStringLiteral("bare.lite"));
    // Built once, outside the timing. The names begin with New while the existing rows begin with
    // Old, so no lookup finds a match and all 10,000 cities have to be inserted.
    QByteArray answer = "<?xml version=\"1.0\"?><xml_api_reply><cities>";
    for (int i = 0; i < kCities; ++i)
        answer += "<city><name data=\"New " + QByteArray::number(i) + "\"/><latitude_e6 data=\"" +
                  QByteArray::number(39904200 + i) + "\"/><longitude_e6 data=\"116407400\"/></city>";
    answer += "</cities></xml_api_reply>";

    double oursSeconds = 0, bareSeconds = 0;
    int inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Both files are made afresh each round; a second merge into the same file would find its
        // cities already there.
        MakeDatabase(ours);
        MakeDatabase(bare);
        state.ResumeTiming();
        auto t0 = Clock::now();
        {
            // Reader and writer are separate connections to the same file. The inner scope closes
            // both before the clock is read, so closing counts here as it does in BareInsert.
            CSqlite3Connection reader(ours);
            CSqlite3Connection writer(ours);
            inserted = MergeCityList(answer, QStringLiteral("CN"), reader, writer);
        }
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        t0 = Clock::now();
        BareInsert(bare);
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    // Checks the last round's count, since a merge that skipped cities would do less work and make
    // the ratio meaningless.
    if (inserted != kCities) state.SkipWithError("the merge did not insert every new city");
    state.counters["cities"] = kCities;
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(MergeTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
