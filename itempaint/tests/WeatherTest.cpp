// Weather items: the services' pieces, the composed text, fetching from our
// own loopback services (signatures checked by the server), the proxy, the
// shared cache, and the item on the screen under Xvfb.
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "DIBFixture.h"
#include "WeatherRender.h"
#include "WeatherThread.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltsupport/PyHttpServer.h"
#include "ltsupport/WaitFor.h"

// Checks weather items bottom up: first the renderer's static parsers and text composer on literal
// input, then live renderers against a scripted Python server, and last the pixels drawn. In the
// fetch tests a fixture writes answer files, the server logs requests beside them, and the tests
// compare that log, the renderer's record, its shown text and its notices. Fetches run in the
// background, so an expected result is polled with Until, while an expected absence is checked
// after a short sleep. Process-wide state (paint clocks, weather settings, the shared cache and
// the tick) steers the renderers, so tests set it before creating one and put back what they
// replaced.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by name and drops leaks whose stack passes through fontconfig,
    // so allocations kept by that library do not fail the run.
    return "leak:libfontconfig.so\n";
}

using lt::ComPtr;
using lt::testing::g_tick;

namespace {

// The address carries only the first six characters, 012345, while the text that is signed holds
// all sixteen.
constexpr char kAppId[] = "0123456789abcdef";
constexpr char kKey[] = "a1b2c3_lumentidewords_1234567";
constexpr char kProxyUser[] = "weatheruser";
// Must stay a distinctive string: the proxy test searches the captured log and the notices for it.
constexpr char kProxyPsw[] = "pr0xy-Secret-77";

// Seconds since the Unix epoch. It lives at namespace scope because the lambda handed to
// SetItemPaintTime captures nothing.
int64_t g_time = 0;
// Minutes after midnight for the composer's day or night choice; 20 * 60 + 30 = 1230 stands for
// 20:30.
int32_t g_minutes = 0;

// The query's result code is dropped and callers use the pointer unchecked, so the item passed in
// has to be a weather item.
ComPtr<IWeather> WeatherOf(IItem* item) {
    ComPtr<IWeather> w;
    item->QueryInterface(IID_IWeather, w.PutVoid());
    return w;
}

// Gives a weather item with its parts switched off, on one line, with a one-letter prefix per
// part. Tests then switch on just what they need, and an expected text such as "W:晴" depends on
// nothing else.
ComPtr<IItem> WeatherItem() {
    ComPtr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_WEATHER), S_OK);
    auto w = WeatherOf(item.Get());
    for (auto set : {&IWeather::SetIsShowWeather, &IWeather::SetIsShowTemperature, &IWeather::SetIsShowWind,
                     &IWeather::SetIsShowHumidity, &IWeather::SetIsShowColdIndex,
                     &IWeather::SetIsShowHeatstroke, &IWeather::SetIsMultiLine})
        (w.Get()->*set)(0);
    w->SetWeatherPrefix(QStringLiteral("W:"));
    w->SetTemperaturePrefix(QStringLiteral("T:"));
    w->SetWindPrefix(QStringLiteral("F:"));
    // Despite their names, this setter and the two after it set prefixes, like the ones above: the
    // value 45% comes out as "H:45%".
    w->SetHumidity(QStringLiteral("H:"));
    w->SetColdIndex(QStringLiteral("C:"));
    w->SetHeatstroke(QStringLiteral("S:"));
    w->SetMoveType(0);
    // Counted in tenths of a second: 50 becomes a text duration of 5000 ms when there is no move
    // effect.
    w->SetRemainTime(50);
    w->SetUseproxy(0);
    return item;
}

// --- Pieces ------------------------------------------------------------------

TEST(WeatherPieces, UrlEncodingKeepsUnreservedAndEscapesTheRest) {
    // Form-style encoding of UTF-8 bytes: a space becomes a plus, and the underscore is escaped
    // although the hyphen, dot and tilde are kept.
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("a+b/c="), "a%2Bb%2Fc%3D"},     {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("Az09-.~_"), "Az09-.~%5F"},     {QStringLiteral("101010100"), "101010100"},
        {QStringLiteral("北京"), "%E5%8C%97%E4%BA%AC"}, {QStringLiteral("x&type=y#"), "x%26type%3Dy%23"},
    };
    for (const auto& c : cases) EXPECT_EQ(CWeatherRender::UrlEncode(c.in), QByteArray(c.out)) << c.out;
    // At most 1023 characters, never half an escape.
    EXPECT_EQ(CWeatherRender::UrlEncode(QString(2000, u'a')).size(), 1023);
    // Each slash takes three characters, so 400 of them would need 1200. The limit leaves room for
    // 1023 / 3 = 341 whole escapes, which fill it exactly.
    EXPECT_EQ(CWeatherRender::UrlEncode(QString(400, u'/')).size(), 1023 / 3 * 3);
}

TEST(WeatherPieces, SignedAnswersFillTheFirstObjectOfAnArray) {
    // One record goes through the three parses below, so the later checks also show which values
    // survive from an earlier answer.
    SWeatherData r;
    CWeatherRender::ParseSignedAnswer(
        R"({"f":{"f1":[{"fa":"01","fb":"02","fe":"3","ff":"4","fg":"5","fh":"6","fi":"06:00|18:00"},
                       {"fa":"03","fb":"09"}]},
            "i":[{"i4":"cold"},{"i4":"hot"}], /* comments are allowed */
            "l":{"l1":23,"l2":"45"}})",
        r);
    EXPECT_EQ(r.dayWeather, QStringLiteral("01"));
    EXPECT_EQ(r.nightWeather, QStringLiteral("02"));
    EXPECT_EQ(r.dayWindDirection, QStringLiteral("3"));
    EXPECT_EQ(r.nightWindDirection, QStringLiteral("4"));
    EXPECT_EQ(r.dayWindForce, QStringLiteral("5"));
    EXPECT_EQ(r.nightWindForce, QStringLiteral("6"));
    EXPECT_EQ(r.sunriseSunset, QStringLiteral("06:00|18:00"));
    EXPECT_EQ(r.firstIndex, QStringLiteral("cold"));
    // The index list is read differently from the forecast list: its second object fills a field
    // of its own, whereas the second forecast object ("03", "09") is ignored.
    EXPECT_EQ(r.secondIndex, QStringLiteral("hot"));
    EXPECT_EQ(r.temperatureNow, QString());  // a number is skipped
    EXPECT_EQ(r.humidityNow, QStringLiteral("45%"));

    // A complete object is followed by one that breaks off after its key. The 23 from the first is
    // kept and gets its unit appended during parsing.
    CWeatherRender::ParseSignedAnswer(R"({"l":{"l1":"23"}} {"l1":)", r);
    EXPECT_EQ(r.temperatureNow, QStringLiteral("23℃"));
    // Outside an array "fa" is not taken; a broken answer keeps what it gave.
    CWeatherRender::ParseSignedAnswer(R"({"fa":"07","l2":"50","fb":)", r);
    // Still the 01 of the first parse: the bare "07" was passed over, while "l2" was taken before
    // the text broke off.
    EXPECT_EQ(r.dayWeather, QStringLiteral("01"));
    EXPECT_EQ(r.humidityNow, QStringLiteral("50%"));
}

TEST(WeatherPieces, XmlAnswers) {
    // The forecast's Rain must lose to the current Sunny, and the humidity and wind texts are
    // taken over whole, labels included.
    const QByteArray current = R"(<xml_api_reply><weather>
        <current_conditions><condition data="Sunny"/><humidity data="Humidity: 40%"/>
          <wind_condition data="Wind: N at 5 mph"/></current_conditions>
        <forecast_conditions><condition data="Rain"/></forecast_conditions>
      </weather></xml_api_reply>)";
    SWeatherData r;
    CWeatherRender::ParseXmlAnswer(current, r);
    EXPECT_EQ(r.dayWeather, QStringLiteral("Sunny"));
    EXPECT_EQ(r.humidityNow, QStringLiteral("Humidity: 40%"));
    EXPECT_EQ(r.dayWindForce, QStringLiteral("Wind: N at 5 mph"));

    // Without a current condition but with the wind: the last forecast's.
    const QByteArray forecast = R"(<xml_api_reply><weather>
        <current_conditions><wind_condition data="Wind: S"/></current_conditions>
        <forecast_conditions><condition data="Rain"/></forecast_conditions>
        <forecast_conditions><condition data="Snow"/></forecast_conditions>
      </weather></xml_api_reply>)";
    SWeatherData f;
    CWeatherRender::ParseXmlAnswer(forecast, f);
    EXPECT_EQ(f.dayWeather, QStringLiteral("Snow"));
    SWeatherData none;
    // Renaming the wind element leaves current conditions with neither condition nor wind, and
    // then the forecast is not used as a substitute.
    CWeatherRender::ParseXmlAnswer(QByteArray(forecast).replace("wind_condition", "pressure"), none);
    EXPECT_EQ(none.dayWeather, QString());
    SWeatherData broken;
    CWeatherRender::ParseXmlAnswer("<not xml", broken);
    EXPECT_EQ(broken.dayWeather, QString());
}

TEST(WeatherPieces, PortalPages) {
    // The date selects the entry and appears in the page with zero-padded day, 12月07日. The entry
    // for the 6th is passed over, and of the two for the 7th the first one wins.
    const QDate today(2026, 12, 7);
    SWeatherData r;
    EXPECT_TRUE(
        CWeatherRender::ParsePortalPage(QStringLiteral("x('2026年12月06日 天气：雨，气温：1，风力：2级') "
                                                       "y('2026年12月07日 天气：晴，气温：5℃，风力：3-4级') "
                                                       "z('2026年12月07日 天气：阴')"),
                                        today, r));
    EXPECT_EQ(r.dayWeather, QStringLiteral("晴"));
    EXPECT_EQ(r.dayWindForce, QStringLiteral("3-4级"));

    const struct {
        const char* what;
        QString page;
        bool parsed;
        const char* weather;
        const char* wind;
    } cases[] = {
        {"no entry for today", QStringLiteral("('2026年12月06日 天气：雨')"), false, "晴", "3-4级"},
        {"no end", QStringLiteral("('2026年12月07日 天气：雨"), false, "晴", "3-4级"},
        {"empty entry", QStringLiteral("2026年12月07日 ')"), false, "晴", "3-4级"},
        {"one field", QStringLiteral("2026年12月07日 天气：雨')"), true, "雨", ""},
        {"short fields", QStringLiteral("2026年12月07日 x,y,z')"), true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the good record above. A page that fails to parse must leave 晴 and
        // 3-4级 in place, whereas a parsed entry with missing or too short fields overwrites them
        // with empty text.
        SWeatherData k = r;
        EXPECT_EQ(CWeatherRender::ParsePortalPage(c.page, today, k), c.parsed);
        EXPECT_EQ(k.dayWeather, QString::fromUtf8(c.weather));
        EXPECT_EQ(k.dayWindForce, QString::fromUtf8(c.wind));
    }
}

TEST(WeatherPieces, ChineseCharactersAndLocales) {
    // Mixes characters that change (阵, 转, 阴, 东, 风) with ones common to both scripts (雨, 南), which
    // have to pass through untouched.
    EXPECT_EQ(CWeatherRender::ToTraditional(QStringLiteral("阵雨转阴，东南风")),
              QStringLiteral("陣雨轉陰，東南風"));
    EXPECT_EQ(CWeatherRender::ToSimplified(QStringLiteral("臺北雷陣雨")), QStringLiteral("台北雷阵雨"));
    const struct {
        QLocale locale;
        bool traditional;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::Taiwan), true},     // 1028
        {QLocale(QLocale::Chinese, QLocale::HongKong), true},   // 3076
        {QLocale(QLocale::Chinese, QLocale::Singapore), true},  // 4100
        {QLocale(QLocale::Chinese, QLocale::China), false},
        {QLocale(QLocale::English, QLocale::UnitedStates), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CWeatherRender::WantsTraditional(c.locale), c.traditional) << c.locale.name().toStdString();
}

TEST(WeatherPieces, SignedServiceAddress) {
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6));
    // Without a region code there is no address at all, even though the host and the credentials
    // are given.
    EXPECT_TRUE(CWeatherRender::SignedServiceUrl("http://h", QString(), "index", at, kAppId, kKey).isEmpty());
    // The ampersand in the region code must arrive as %26, or it would start a new parameter. The
    // time is written as year, month, day, hour and minute without separators: 202603040506.
    const QByteArray url = CWeatherRender::SignedServiceUrl("http://h", "10&1", "index", at, kAppId, kKey);
    // The signature covers this text with the full application id. The address that is sent
    // shortens the id to six characters and appends the signature, itself escaped, as the key.
    const QByteArray publicText =
        "http://h/data/?areaid=10%261&type=index&date=202603040506&appid=0123456789abcdef";
    EXPECT_EQ(url, "http://h/data/?areaid=10%261&type=index&date=202603040506&appid=012345&key=" +
                       CWeatherRender::UrlEncodeBytes(CWeatherRender::Sign(publicText, kKey)));
    EXPECT_EQ(CWeatherRender::Sign(publicText, kKey).size(), 28);
    // Coordinates lose their fraction toward zero: 39.9 gives 39, and -116.4 gives -116 rather
    // than -117.
    EXPECT_EQ(CWeatherRender::XmlServiceUrl("http://h", "zh cn", 39.9f, -116.4f),
              "http://h/ig/api?hl=zh+cn&weather=,,,39,-116");
}

// --- The composed text -----------------------------------------------------------

TEST(WeatherText, ComposedFromTheRecordAndTheItemsSettings) {
    // The composer asks this function for the time of day, so a case gets the same answer at
    // whatever hour the test runs.
    SetItemPaintClock([] { return g_minutes; });
    const struct {
        const char* what;
        // Setters to call with 1, in no particular order: the case that shows every part lists
        // them backwards and still gets weather, temperature, wind, humidity, cold index,
        // heatstroke.
        std::vector<void (IWeather::*)(int32_t)> shown;
        bool multiLine;
        // Built by a lambda called on the spot, so a case names just the fields it fills and the
        // rest stay empty.
        SWeatherData record;
        int32_t minutes;
        const char* text;
    } cases[] = {
        {"weather and humidity on lines",
         {&IWeather::SetIsShowWeather, &IWeather::SetIsShowHumidity},
         true,
         [] {
             SWeatherData r;
             // Code 0 is a real value, 晴, and not a missing one. In multi-line mode the break
             // follows each of these parts, the last one included.
             r.dayWeather = "0";
             r.humidityNow = "45%";
             return r;
         }(),
         600,
         "W:晴\r\nH:45%\r\n"},
        {"heatstroke alone has no break",
         {&IWeather::SetIsShowHeatstroke},
         true,
         [] {
             SWeatherData r;
             r.secondIndex = "hot";
             return r;
         }(),
         600,
         "S:hot"},
        {"night at 20:30",
         {&IWeather::SetIsShowWeather},
         false,
         [] {
             SWeatherData r;
             r.dayWeather = "1";
             r.nightWeather = "7";
             // Sunset at 18:00 is minute 1080. The case's minute 1230 lies after it, so night code
             // 7 gives 小雨 and day code 1 is ignored.
             r.sunriseSunset = "06:00|18:00";
             return r;
         }(),
         20 * 60 + 30,
         "W:小雨"},
        {"day at 12:00",
         {&IWeather::SetIsShowWeather},
         false,
         [] {
             SWeatherData r;
             // The leading zero does not matter: 01 is read as code 1, 多云. Minute 720 lies between
             // sunrise at 360 and sunset at 1080, so the day value counts.
             r.dayWeather = "01";
             r.nightWeather = "7";
             r.sunriseSunset = "06:00|18:00";
             return r;
         }(),
         12 * 60,
         "W:多云"},
        {"no sunrise field: day values",
         {&IWeather::SetIsShowWeather, &IWeather::SetIsShowWind},
         false,
         [] {
             SWeatherData r;
             // With no sunrise and sunset text the time of 20:30 cannot select night, so the day
             // codes 2, 1 and 0 are the ones shown.
             r.dayWeather = "2";
             r.nightWeather = "7";
             r.dayWindDirection = "1";
             r.dayWindForce = "0";
             r.nightWindDirection = "2";
             r.nightWindForce = "2";
             return r;
         }(),
         20 * 60 + 30,
         "W:阴F:东北风微风"},
        {"day force empty: the night pair",
         {&IWeather::SetIsShowWind},
         false,
         [] {
             SWeatherData r;
             // Direction and force are taken as a pair. The day direction 3 is dropped because its
             // force is empty, and night codes 8 and 9 give 北风 and 11-12级.
             r.dayWindDirection = "3";
             r.nightWindDirection = "8";
             r.nightWindForce = "9";
             return r;
         }(),
         600,
         "F:北风11-12级"},
        {"code 32 has no text",
         {&IWeather::SetIsShowWeather},
         false,
         [] {
             SWeatherData r;
             r.dayWeather = "32";
             return r;
         }(),
         600,
         "W:"},
        {"codes 53 and 99",
         {&IWeather::SetIsShowWeather, &IWeather::SetIsShowTemperature},
         false,
         [] {
             SWeatherData r;
             r.dayWeather = "53";
             // The composer adds no unit: a temperature is shown exactly as recorded, since the
             // degree sign is put on when the signed answer is parsed.
             r.temperatureNow = "99";
             return r;
         }(),
         600,
         "W:霾T:99"},
        {"a word is shown as it stands",
         {&IWeather::SetIsShowWeather},
         false,
         [] {
             SWeatherData r;
             r.dayWeather = "晴转多云";
             return r;
         }(),
         600,
         "W:晴转多云"},
        {"every part in order",
         {&IWeather::SetIsShowHeatstroke, &IWeather::SetIsShowColdIndex, &IWeather::SetIsShowHumidity,
          &IWeather::SetIsShowWind, &IWeather::SetIsShowTemperature, &IWeather::SetIsShowWeather},
         false,
         [] {
             SWeatherData r;
             r.dayWeather = "9";
             r.temperatureNow = "5℃";
             r.dayWindDirection = "7";
             // Force 12 has no text, so only the direction 西北风 for code 7 appears, without an
             // error or a placeholder.
             r.dayWindForce = "12";
             r.humidityNow = "1%";
             r.firstIndex = "c";
             r.secondIndex = "s";
             return r;
         }(),
         600,
         "W:大雨T:5℃F:西北风H:1%C:cS:s"},
        {"no data: the prefixes",
         {&IWeather::SetIsShowWeather, &IWeather::SetIsShowTemperature},
         true,
         SWeatherData{},
         600,
         "W:\r\nT:\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new item for each case, because the setters of an earlier one would otherwise leave
        // their parts switched on.
        ComPtr<IItem> item = WeatherItem();
        auto w = WeatherOf(item.Get());
        for (auto set : c.shown) (w.Get()->*set)(1);
        w->SetIsMultiLine(c.multiLine);
        g_minutes = c.minutes;
        EXPECT_EQ(CWeatherRender::ComposeWeatherText(c.record, w.Get(), nullptr), QString::fromUtf8(c.text));
    }
    // The clock is shared by the whole process and would otherwise keep serving g_minutes to later
    // tests.
    SetItemPaintClock(nullptr);

    // Move types 1 to 4 map to effects 22, 23, 20 and 21; a value outside that range, negative
    // ones included, means no effect, 0.
    const int32_t effects[][2] = {{0, 0}, {1, 22}, {2, 23}, {3, 20}, {4, 21}, {5, 0}, {-1, 0}};
    for (const auto& e : effects) EXPECT_EQ(CWeatherRender::EffectTypeOf(e[0]), e[1]) << e[0];
    EXPECT_EQ(CWeatherRender::GetWeatherText(31), QStringLiteral("强沙尘暴"));
    EXPECT_EQ(CWeatherRender::GetWeatherText(-1), QString());
    EXPECT_EQ(CWeatherRender::GetWindText(10, 0), QString());
}

// --- Fetching ---------------------------------------------------------------------

// Render notices, kept.
class CNotices : public IRenderCallBacker {
public:
    // Runs on whichever thread raises the event, hence the lock. Other event types are ignored,
    // and a notice without text is kept as an empty string so that it still counts.
    HRESULT OnRenderEvent(int32_t type, const char16_t* text, int32_t) override {
        std::lock_guard lock(m_lock);
        if (type == kRenderEventNotice) m_texts.push_back(text ? QString::fromUtf16(text) : QString());
        return S_OK;
    }
    // Hands out a copy made under the lock, so a test can walk through it while further notices
    // arrive.
    std::vector<QString> Texts() {
        std::lock_guard lock(m_lock);
        return m_texts;
    }

private:
    std::mutex m_lock;
    std::vector<QString> m_texts;
};

// Gives a condition up to ms milliseconds to become true. Callers assert the result where later
// lines depend on it.
bool Until(const std::function<bool()>& done, int ms = 10000) {
    return lt::test::WaitFor(done, ms);
}

class WeatherFetch : public lt::testing::DIBFixture {
protected:
    // The order matters: the port is known only once the server runs, and clock, settings, cache
    // and answer files must be ready before a test creates its first renderer.
    void SetUp() override {
        DIBFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_HOME", m_dir.filePath("home").toUtf8());
        // The script gets the same application id and key as the renderers' settings, which lets
        // it check each signature and log the outcome.
        ASSERT_TRUE(
            m_server.StartScript(QStringLiteral(LT_WEATHER_SERVER),
                                 {"server", "--folder", m_dir.path(), "--appid", kAppId, "--key", kKey}));
        g_time = QDateTime(QDate(2026, 12, 27), QTime(20, 30)).toSecsSinceEpoch();
        // Day or night follows the renderers' one clock: the same 20:30 whatever the hour the test runs.
        SetItemPaintTime([] { return g_time; });
        PointAt(m_server.Port());
        // The cache is static and outlives a test. Since most items here use the same region code,
        // a leftover record would be served in place of a request.
        CWeatherRender::ClearCache();
        // Each file is named after the request type it answers. The first forecast object has day
        // code 01 and night code 02, so the text shown tells which one was picked.
        Answer("forecast3d.json", R"({"f":{"f1":[{"fa":"01","fb":"02","fe":"1","ff":"2","fg":"1","fh":"2",
                                                  "fi":"06:00|18:00"},{"fa":"03"}]}})");
        Answer("index.json", R"({"i":[{"i4":"cold"},{"i4":"hot"}]})");
        Answer("observe.json", R"({"l":{"l1":"23","l2":"45"}})");
    }
    // The base class is torn down first, while the test's clock and settings still apply; only
    // then are the process-wide values reset.
    void TearDown() override {
        DIBFixture::TearDown();
        SetItemPaintTime(nullptr);
        SetWeatherSettings({});
        qunsetenv("LUMENTIDE_HOME");
    }
    // Gives every service the same loopback address, so a single server answers them all. The
    // settings are built from scratch, which also undoes a key or address that a test has changed.
    void PointAt(int port) {
        SWeatherSettings s;
        for (auto& url : s.baseUrl) url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        s.appId = kAppId;
        s.key = kKey;
        SetWeatherSettings(s);
    }
    // Opening for writing truncates the file, and the destructor closes it on return, so a test
    // can replace an answer between two fetches.
    void Answer(const char* name, const QByteArray& body) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // Returns one JSON object per logged line, in the order written. A file that does not exist
    // gives an empty list, which is how a test sees that nothing was asked.
    std::vector<QJsonObject> Log(const char* name = "log.jsonl") {
        std::vector<QJsonObject> out;
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
        return out;
    }
    // Hides the base fixture's function of the same name, so that one has to be called with its
    // class name. Server type 0 is the signed service, 1 the XML service and 2 the portal.
    ComPtr<IItem> Item(int32_t server, const QString& code = QStringLiteral("101010100")) {
        ComPtr<IItem> item = WeatherItem();
        auto w = WeatherOf(item.Get());
        w->SetServerType(server);
        w->SetRegionCode(code);
        w->SetIsShowWeather(1);
        w->SetIsShowTemperature(1);
        w->SetLogFont(Font(-12));
        w->SetTextColor(0xFFFFFFFF);
        return item;
    }
    // Creates the renderer through the factory and hands its reference to m_renders. The pointer
    // returned is borrowed and lasts until that list is cleared. The downcast holds only for a
    // weather item.
    CWeatherRender* Weather(IItem* item, int w = 64, int h = 32, int realTime = 0) {
        IItemPaint* paint = nullptr;
        const HRESULT hr = CreateItemPaint(&paint, item, &m_d3d, nullptr, QRect(0, 0, w, h), 40.0f, 0, 1,
                                           m_dir.path(), realTime, &m_notices);
        EXPECT_EQ(hr, S_OK);
        if (LT_FAILED(hr) || !paint) return nullptr;
        auto* base = static_cast<CIRBase*>(paint);
        m_renders.push_back(ComPtr<CIRBase>::Adopt(base));
        return static_cast<CWeatherRender*>(base);
    }
    // A fetch time of 0 means that no record has arrived, from the network or from the cache. It
    // stays nonzero afterwards, so a repeated fetch has to be detected by other means.
    static bool Fetched(CWeatherRender* r) { return r->Record().fetchTime != 0; }

    // Declared before the server and therefore destroyed after it, so the folder with the answers
    // and logs outlives the server object.
    QTemporaryDir m_dir;
    lt::testing::PyHttpServer m_server;
    CNotices m_notices;
};

TEST_F(WeatherFetch, SignedServiceAsksThreeTypesInOrderWithAKeyTheServerVerifies) {
    CWeatherRender* r = Weather(Item(0).Get());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(Until([&] { return Fetched(r); }));
    const auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    const char* types[] = {"forecast3d", "index", "observe"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i]["type"].toString(), QLatin1String(types[i]));
        EXPECT_EQ(log[i]["date"].toString(), QStringLiteral("202612272030"));
        EXPECT_EQ(log[i]["appid"].toString(), QStringLiteral("012345"));
        EXPECT_TRUE(log[i]["signed"].toBool()) << types[i];
    }
    const SWeatherData d = r->Record();
    EXPECT_EQ(d.dayWeather, QStringLiteral("01"));
    EXPECT_EQ(d.nightWeather, QStringLiteral("02"));
    EXPECT_EQ(d.firstIndex, QStringLiteral("cold"));
    EXPECT_EQ(d.secondIndex, QStringLiteral("hot"));
    EXPECT_EQ(d.temperatureNow, QStringLiteral("23℃"));
    EXPECT_EQ(d.humidityNow, QStringLiteral("45%"));
    // The record counts in ten-millionths of a second from a start 11644473600 seconds before the
    // Unix epoch.
    EXPECT_EQ(d.fetchTime, uint64_t(g_time + 11644473600) * 10000000u);
    // 20:30 is after sunset: the night weather.
    EXPECT_EQ(r->ShownText(), QStringLiteral("W:阴T:23℃"));
    EXPECT_TRUE(m_notices.Texts().empty());

    // A wrong key is refused by the server: nothing changes, nothing is shown as failed.
    CWeatherRender::ClearCache();
    SWeatherSettings s = GetWeatherSettings();
    s.key = QStringLiteral("ffffff_otherkey_0000000");
    SetWeatherSettings(s);
    CWeatherRender* refused = Weather(Item(0).Get());
    ASSERT_TRUE(Until([&] { return Log().size() == 4; }));
    EXPECT_FALSE(Log()[3]["signed"].toBool());
    // Time for a fifth request to show up: a refusal of the first type must end the round, so the
    // other two types are not asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Log().size(), 4u);
    EXPECT_FALSE(Fetched(refused));
}

TEST_F(WeatherFetch, EmptyRegionCodeAsksNothing) {
    CWeatherRender* r = Weather(Item(0, QString()).Get());
    ASSERT_NE(r, nullptr);
    // There is no event to wait for, so the test allows time for a fetch to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(Fetched(r));
    EXPECT_TRUE(m_notices.Texts().empty());
}

TEST_F(WeatherFetch, XmlServiceAndPortal) {
    Answer("ig.xml", R"(<xml_api_reply><weather><current_conditions><condition data="Sunny"/>
        <humidity data="40%"/></current_conditions></weather></xml_api_reply>)");
    ComPtr<IItem> xmlItem = Item(1);
    auto w = WeatherOf(xmlItem.Get());
    w->SetLanguage(QStringLiteral("zh-cn"));
    w->SetLatitude(39.9f);
    w->SetLongitud(116.4f);
    w->SetIsShowHumidity(1);
    CWeatherRender* xml = Weather(xmlItem.Get());
    ASSERT_TRUE(Until([&] { return Fetched(xml); }));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0]["path"].toString(), QStringLiteral("/ig/api"));
    EXPECT_EQ(Log()[0]["hl"].toString(), QStringLiteral("zh-cn"));
    EXPECT_EQ(Log()[0]["weather"].toString(), QStringLiteral(",,,39,116"));
    EXPECT_TRUE(Log()[0]["agent"].toString().contains(QStringLiteral("Firefox/2.0.0.4")));
    // The word Sunny is no code and is shown as it is. The answer has no temperature, so that part
    // consists of its prefix alone.
    EXPECT_EQ(xml->ShownText(), QStringLiteral("W:SunnyT:H:40%"));

    // The portal: the region name in code page 936; without today's entry
    // nothing changes, not even the fetch time.
    const QString page =
        QStringLiteral("<script>show('2026年12月27日 天气：晴，气温：5℃，风力：微风')</script>");
    std::string gbk;
    // The portal page is served as code page 936 bytes, so the text cannot simply be written as
    // UTF-8. The cast relies on QString holding UTF-16.
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(page.utf16()), size_t(page.size()), 936, gbk);
    Answer("portal.html", QByteArray::fromStdString(gbk));
    CWeatherRender::ClearCache();  // the cache is by region code, whatever the service
    ComPtr<IItem> portalItem = Item(2);
    // The space and the ampersand would break the query if sent raw; the server must log the name
    // back unchanged.
    WeatherOf(portalItem.Get())->SetRegionName(QStringLiteral("北京 市&x"));
    WeatherOf(portalItem.Get())->SetIsShowWind(1);
    CWeatherRender* portal = Weather(portalItem.Get());
    ASSERT_TRUE(Until([&] { return Fetched(portal); }));
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1]["city"].toString(), QStringLiteral("北京 市&x"));
    EXPECT_EQ(portal->Record().dayWeather, QStringLiteral("晴"));
    EXPECT_EQ(portal->Record().dayWindForce, QStringLiteral("微风"));
    // The page's 5℃ is not taken as the current temperature, and the wind part stays at its prefix
    // although the record holds 微风.
    EXPECT_EQ(portal->ShownText(), QStringLiteral("W:晴T:F:"));

    g_time += 86400;  // tomorrow: the page has no entry for it
    CWeatherRender::ClearCache();
    CWeatherRender* stale = Weather(portalItem.Get());
    // The request does go out; it is the parse that finds no entry for the 28th and leaves the
    // record untouched.
    ASSERT_TRUE(Until([&] { return Log().size() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Fetched(stale));
    EXPECT_EQ(stale->Record().dayWeather, QString());
    EXPECT_TRUE(m_notices.Texts().empty());
}

TEST_F(WeatherFetch, ThroughTheProxyEveryRequestCarriesTheCredentialsAndTheSecretGoesNowhereElse) {
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture. The lock is needed as messages come from several threads.
    static std::mutex logLock;
    static QString logged;
    // Switches on every logging category, debug output included, so that a password written at any
    // level would be caught.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
            std::lock_guard lock(logLock);
            logged +=
                QString::fromLatin1(c.category ? c.category : "") + QLatin1Char(' ') + m + QLatin1Char('\n');
        });
    lt::testing::PyHttpServer proxy;
    ASSERT_TRUE(proxy.StartScript(
        QStringLiteral(LT_WEATHER_SERVER),
        {"proxy", "--folder", m_dir.path(), "--user", kProxyUser, "--password", kProxyPsw}));
    auto proxied = [&](const char* psw) {
        ComPtr<IItem> item = Item(0);
        auto w = WeatherOf(item.Get());
        w->SetUseproxy(1);
        w->SetProxyServer(QStringLiteral("127.0.0.1"));
        w->SetProxyPort(proxy.Port());
        w->SetProxyUser(QString::fromLatin1(kProxyUser));
        w->SetProxyPsw(QString::fromLatin1(psw));
        return item;
    };
    CWeatherRender* r = Weather(proxied(kProxyPsw).Get());
    ASSERT_TRUE(Until([&] { return Fetched(r); }));
    ASSERT_EQ(Log().size(), 3u);
    // The signature must still verify after the proxy has passed the request on.
    for (const QJsonObject& e : Log()) EXPECT_TRUE(e["signed"].toBool());
    int forwarded = 0;
    // An entry that is not ok is accepted only if it carried no credentials, as with the first
    // request before a challenge. Refused credentials would fail here.
    for (const QJsonObject& e : Log("proxy.jsonl")) {
        // Only a request that had not yet been challenged may come without them.
        EXPECT_TRUE(e["ok"].toBool() || !e["credentials"].toBool());
        forwarded += e["ok"].toBool();
    }
    EXPECT_EQ(forwarded, 3);
    EXPECT_TRUE(m_notices.Texts().empty());

    // Refused credentials: a notice that names the failure, not the password.
    CWeatherRender::ClearCache();
    const char wrong[] = "wr0ng-Secret-88";
    Weather(proxied(wrong).Get());
    ASSERT_TRUE(Until([&] { return !m_notices.Texts().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One notice for the whole round, not one for each of the three types; the unchanged server
    // log shows that the proxy let nothing through.
    EXPECT_EQ(m_notices.Texts().size(), 1u);
    EXPECT_EQ(Log().size(), 3u);
    m_renders.clear();  // closes: no thread writes the log any more
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    for (const QString& text : m_notices.Texts()) {
        EXPECT_FALSE(text.contains(QLatin1String(kProxyPsw))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(wrong))) << text.toStdString();
    }
    EXPECT_FALSE(logged.contains(QLatin1String(kProxyPsw)));
    EXPECT_FALSE(logged.contains(QLatin1String(wrong)));
}

TEST_F(WeatherFetch, ServerDownOrNoAddressGivesOneNoticePerRequest) {
    // No address configured: nothing is asked, and the notice says so.
    SWeatherSettings none = GetWeatherSettings();
    for (auto& url : none.baseUrl) url.clear();
    SetWeatherSettings(none);
    for (int32_t server : {0, 1, 2}) {
        SCOPED_TRACE(server);
        // Notices pile up over the loop, so each round compares with the count it started from.
        const size_t before = m_notices.Texts().size();
        CWeatherRender* r = Weather(Item(server).Get());
        ASSERT_TRUE(Until([&] { return m_notices.Texts().size() > before; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(m_notices.Texts().size(), before + 1);
        EXPECT_TRUE(m_notices.Texts().back().contains(QStringLiteral("address")));
        EXPECT_FALSE(Fetched(r));
    }
    EXPECT_TRUE(Log().empty());

    // The port is read before the server stops, so the settings can then point at an address where
    // nothing listens any more.
    const int port = m_server.Port();
    m_server.Stop();
    PointAt(port);
    for (int32_t server : {0, 1, 2}) {
        SCOPED_TRACE(server);
        CWeatherRender::ClearCache();
        const size_t before = m_notices.Texts().size();
        CWeatherRender* r = Weather(Item(server).Get());
        ASSERT_TRUE(Until([&] { return m_notices.Texts().size() > before; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(m_notices.Texts().size(), before + 1);
        EXPECT_FALSE(Fetched(r));
    }
}

TEST_F(WeatherFetch, CacheServesTheSameRegionAndTheHourlyFetchLeavesIt) {
    CWeatherRender* first = Weather(Item(0).Get());
    ASSERT_TRUE(Until([&] { return Fetched(first); }));
    ASSERT_EQ(Log().size(), 3u);
    const uint64_t cachedAt = CWeatherRender::CachedRecord().fetchTime;
    EXPECT_EQ(cachedAt, first->Record().fetchTime);

    // Same region 200 s later: the cached record, no request.
    g_time += 200;
    const auto start = std::chrono::steady_clock::now();
    CWeatherRender* second = Weather(Item(0).Get());
    ASSERT_TRUE(Until([&] { return Fetched(second); }));
    // Even a cached record does not arrive at once: the renderer waits at least 100 ms before it
    // takes one.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // The copy keeps the time of the original fetch, not the present time, which is 200 s later.
    EXPECT_EQ(second->Record().fetchTime, cachedAt);
    EXPECT_EQ(second->ShownText(), first->ShownText());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Log().size(), 3u);

    // Another region fetches and fills the cache anew.
    CWeatherRender* other = Weather(Item(0, QStringLiteral("101020100")).Get());
    ASSERT_TRUE(Until([&] { return Fetched(other); }));
    ASSERT_EQ(Log().size(), 6u);
    // The cache holds a single record, so the new region replaces the old one.
    EXPECT_EQ(CWeatherRender::CachedRecord().regionCode, QStringLiteral("101020100"));
    const uint64_t otherAt = CWeatherRender::CachedRecord().fetchTime;

    // An hour on the renderers' tick: each fetches again, the cache stays.
    g_time += 3600;
    g_tick += CThrdGetWeather::kRefetchMs;
    // Six requests so far plus three types for each of the three renderers makes 15. The second
    // renderer now asks too, although its first record came from the cache.
    ASSERT_TRUE(Until([&] { return Log().size() == 15; }));
    ASSERT_TRUE(
        Until([&] { return first->Record().fetchTime > otherAt && other->Record().fetchTime > otherAt; }));
    EXPECT_EQ(CWeatherRender::CachedRecord().fetchTime, otherAt);
}

TEST_F(WeatherFetch, ThePrivateTextItemFollowsTheItemAndItsRegion) {
    // Wrong kind.
    ComPtr<IItem> picture = lt::testing::DIBFixture::Item(ITEM_PICTURE);
    auto wrong = ComPtr<CWeatherRender>::Adopt(new CWeatherRender);
    EXPECT_EQ(wrong->Create(picture.Get(), &m_d3d, nullptr, QRect(0, 0, 64, 32), 40.0f, 0, 1, QString(), 0),
              lt::E_PARAM);
    // Create has failed, yet the renderer is still closed explicitly before its reference goes.
    wrong->Close();

    // With an effect the duration is the remain time plus the move in and the move out, in tenths
    // of a second: 50 + 5 + 5 gives 6000 ms, and 10 + 2 + 2 gives 1400 ms. Type 0 has no moves, so
    // only the remain time counts.
    const struct {
        int32_t moveType, speed, remain;
        int32_t type, duration;
    } cases[] = {{0, 5, 50, 0, 5000}, {3, 5, 50, 20, 6000}, {1, 2, 10, 22, 1400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveType);
        ComPtr<IRegion> parent;
        ASSERT_EQ(Prj_CreateRegion(parent.Put()), S_OK);
        parent->SetRect(2, 3, 60, 30);
        // The border must not shrink the private region: its rectangle is expected to equal the
        // parent's, 2, 3, 60, 30.
        parent->SetBorderWidth(1);
        ComPtr<IItem> item = Item(0, QString());  // asks nothing
        item->SetBackColor(0xFF102030);
        auto w = WeatherOf(item.Get());
        w->SetMoveType(c.moveType);
        w->SetMoveSpeed(c.speed);
        w->SetRemainTime(c.remain);
        // The item joins its region before the renderer is created, since the private region takes
        // its rectangle from there.
        parent->AddItem(item.Get());
        CWeatherRender* r = Weather(item.Get());
        ASSERT_NE(r, nullptr);
        ComPtr<IItem> text = r->TextItem();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetKind(), ITEM_MULTILINETEXT);
        EXPECT_EQ(text->GetNeedUpdate(), 1);
        EXPECT_EQ(text->GetUpdateInterval(), 5000);
        EXPECT_EQ(text->GetBackColor(), 0xFF102030u);
        ComPtr<IEffect> effect;
        ASSERT_EQ(text->GetEffect(effect.Put()), S_OK);
        EXPECT_EQ(effect->GetInEffect()->Type, c.type);
        EXPECT_EQ(effect->GetOutEffect()->Type, c.type);
        if (c.type) {
            EXPECT_EQ(effect->GetInEffect()->Time, c.speed * 100);
        }
        EXPECT_EQ(text->GetDuration(), c.duration);
        EXPECT_EQ(text.As<IMultiLineText>()->GetText(), QStringLiteral("W:T:"));  // no data: the prefixes
        ComPtr<IRegion> own = r->PrivateRegion();
        EXPECT_EQ(own->GetRegionType(), 2);
        EXPECT_EQ(own->GetRect(), (SRegionRect{2, 3, 60, 30}));
        EXPECT_FALSE(own->GetId() == parent->GetId());

        // The parent region moves: the private one follows; an item is no region.
        parent->SetRect(4, 5, 50, 20);
        EXPECT_EQ(r->Notify(parent.Get(), u"Rect"), S_OK);
        EXPECT_EQ(r->PrivateRegion()->GetRect(), (SRegionRect{4, 5, 50, 20}));
        // The same property name from a different sender must have no effect on the rectangle.
        EXPECT_EQ(r->Notify(item.Get(), u"Rect"), S_OK);
        EXPECT_EQ(r->PrivateRegion()->GetRect(), (SRegionRect{4, 5, 50, 20}));

        // A weather property: the text is composed anew in a rebuilt region.
        w->SetWeatherPrefix(QStringLiteral("Wx:"));
        r->Notify(item.Get(), u"WeatherPrefix");
        EXPECT_EQ(r->ShownText(), QStringLiteral("Wx:T:"));
        EXPECT_EQ(r->PrivateRegion()->GetRect(), (SRegionRect{4, 5, 50, 20}));
        // A rebuild must not leave the former text item behind, and the rectangle set by the
        // earlier move has to carry over. The region is asked for again because a rebuild can
        // replace it.
        EXPECT_EQ(r->PrivateRegion()->GetItemCount(), 1);
    }
}

// --- On the screen ------------------------------------------------------------------

TEST_F(WeatherFetch, TheItemShowsTheFetchedTextAndItsChange) {
    constexpr int W = 64, H = 64;  // the fixture's device
    ComPtr<lt::gfx::IGfxDevice> device;
    ASSERT_EQ(m_d3d.GetDevice(device.Put()), S_OK);
    ComPtr<IRegion> region;
    ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    region->SetRect(0, 0, W, H);
    region->SetRegionType(9);
    ComPtr<IItem> item = Item(0);
    item->SetBackColor(0xFF000000);
    region->AddItem(item.Get());
    CWeatherRender* r = Weather(item.Get(), W, H, 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);

    // What a plain text item of that text shows in the same region.
    auto reference = [&](const QString& text) {
        ComPtr<IRegion> plain;
        Prj_CreateRegion(plain.Put());
        plain->SetRect(0, 0, W, H);
        ComPtr<IItem> t;
        Prj_CreateItem(t.Put(), ITEM_MULTILINETEXT);
        t->SetBackColor(0xFF000000);
        t->ClearEffects();
        t->SetDuration(5000);
        auto mlt = t.As<IMultiLineText>();
        mlt->SetSourceType(2);
        mlt->SetText(text);
        mlt->SetLogFont(Font(-12));
        mlt->SetTextColor(0xFFFFFFFF);
        plain->AddItem(t.Get());
        IRegionRender* render = nullptr;
        EXPECT_EQ(
            GetRegionRenderFactory()(&render, plain.Get(), &m_d3d, nullptr, 40.0f, 0, 1, nullptr, 0, nullptr),
            S_OK);
        render->Play();
        render->PrepareFrame();
        m_d3d.Clear(0xFF000000);
        render->Render(0);
        auto px = lt::testing::ReadTarget(device.Get(), W, H);
        render->Release();
        return px;
    };
    // Each call moves the shared tick on by 40, so polling with it also drives the updater and the
    // effects forward.
    auto frame = [&] {
        // A frame period on the one tick the renderers and the region's updater read.
        g_tick += 40;
        r->RefreshContent();
        r->PrepareFrame();
        m_d3d.Clear(0xFF000000);
        r->Render(0);
        return lt::testing::ReadTarget(device.Get(), W, H);
    };
    ASSERT_TRUE(Until([&] { return Fetched(r); }));
    const QString fetched = r->ShownText();
    ASSERT_EQ(fetched, QStringLiteral("W:阴T:23℃"));
    const auto first = reference(fetched);
    // Guards the comparison: with an empty reference a black screen would pass as the right
    // picture.
    ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](uint32_t p) { return p != 0xFF000000; }));
    EXPECT_TRUE(Until([&] { return frame() == first; }, 8000));

    Answer("observe.json", R"({"l":{"l1":"-4","l2":"45"}})");
    g_tick += CThrdGetWeather::kRefetchMs;
    // Polls the text and not the fetch time, because g_time stands still here and the new record
    // would carry the same stamp.
    ASSERT_TRUE(Until([&] { return r->ShownText() != fetched; }));
    const auto changedAt = std::chrono::steady_clock::now();
    const auto second = reference(r->ShownText());
    // If both pictures were equal, the wait below would succeed without the screen having changed.
    ASSERT_NE(second, first);
    ASSERT_TRUE(Until([&] { return frame() == second; }, 8000));
    // The updater's interval and one of its rounds, and the frame that shows it.
    EXPECT_LE(std::chrono::steady_clock::now() - changedAt, std::chrono::milliseconds(5000 + 200 + 100));
}

}  // namespace
