// The weather page on real weather items inside the property container, with
// city databases of the test's own under LUMENTIDE_HOME (or the shipped ones
// beside the program), and the city-list update against a loopback service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/weather/CityData.h"
#include "ltapp/editor/weather/CityListUpdate.h"
#include "ltsupport/PyHttpServer.h"
#include "ltsupport/WaitFor.h"
#include "pages/ShowWeather.h"
#include "pages/WeatherDialogs.h"
#include "showmodel/ShowModel.h"
#include "zk4common/ModuleFolder.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Checks how a weather page keeps its controls, the weather item and the city database in step.
// Exec builds small SQLite databases in a temporary home, Open selects an item through the
// property container, and the tests work the controls and then read the item, the recorded commits
// and the message keys. WhenModal must be armed before the click that opens a dialog, because that
// click blocks until the dialog closes. The update tests add a local server that answers from a
// folder and logs its requests there. The home variable is set before the container is built and
// cleared after it is destroyed.
void Exec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // SQLite leaves error null on success, hence the fallback text; the message it allocates on
    // failure has to go back through sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Answers the next modal dialog once it is up.
void WhenModal(std::function<void(QDialog*)> answer) {
    // The timer polls because the dialog does not exist yet when the answer is armed. It has no
    // parent and deletes itself after the first dialog it meets; if none comes up, it goes on
    // polling.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the answer runs, so an event loop entered by the answer cannot fire it
        // twice. The delete is deferred because this code runs inside the timer's own signal, and
        // the lambda holding the answer goes away with the timer.
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

// Fixture around one property container. m_home is the folder the databases are looked up in,
// m_main records commits and project changes, and m_boxes records the keys of the messages shown.
class WeatherPage : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartPageSuite();
        ASSERT_TRUE(m_home.isValid());
        // Has to be set before the container exists, so that the pages look for their databases in
        // the test's folder.
        qputenv("LUMENTIDE_HOME", m_home.path().toLocal8Bit());
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(420, 900);
    }
    void TearDown() override {
        // The container goes first, so a page that is closing still sees the same home.
        m_pane.reset();
        qunsetenv("LUMENTIDE_HOME");
    }
    // Databases of the test's own in place of the shipped ones.
    void OwnDatabases() {
        // sqlite3_open creates a missing file but not a missing folder.
        ASSERT_TRUE(QDir().mkpath(m_home.filePath("data")));
        Exec(m_home.filePath("data/weather.lite"),
             "CREATE TABLE cities (_id INTEGER PRIMARY KEY, name TEXT, city_num TEXT);"
             "INSERT INTO cities (name, city_num) VALUES ('Beijing', '101010100'), "
             "('Asia, China, Harbin', '101050101');");
        // name is generated from cityName, so the INSERT leaves it out. city_num falls back to its
        // empty default, which is the number the query test expects for Berlin.
        Exec(
            m_home.filePath("data/general.lite"),
            "CREATE TABLE cities (_id INTEGER PRIMARY KEY, cityName TEXT, country TEXT, accuweatherCode TEXT,"
            " latitude TEXT, longitude TEXT, city_num TEXT DEFAULT '', name TEXT GENERATED ALWAYS AS "
            "(cityName));"
            "INSERT INTO cities (cityName, country, latitude, longitude) VALUES "
            "('Berlin', 'DE', '52520000.000000', '13405000.000000');");
    }
    // Makes a loose weather item that belongs to no project. A source of 0 or -1 shows as the
    // local database and 1 as the general one.
    ComPtr<IItem> Weather(int32_t source, const QString& region = {}) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_WEATHER), S_OK);
        auto w = item.As<IWeather>();
        w->SetServerType(source);
        w->SetRegionName(region);
        return item;
    }
    CShowWeather* Open(IItem* item) {
        // The node travels as an integer, so the item is first cast to IPrjNode: with several base
        // interfaces the two addresses may differ. The page is read straight after Send, so the
        // selection has to be complete when Send returns.
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)), 0);
        auto* page = dynamic_cast<CShowWeather*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    static void ChooseText(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        // A fatal assertion in a helper leaves the helper alone; the calling test runs on.
        ASSERT_GE(index, 0) << qPrintable(text);
        test::Choose(list, index);
    }
    static QString T(const char* key) { return lt::ui::LoadLangString(QString::fromLatin1(key)); }

    QTemporaryDir m_home;
    test::CMainWindowSpy m_main;
    test::CMessageKeys m_boxes;
    std::unique_ptr<CPropertiesContainer> m_pane;
};

TEST_F(WeatherPage, SourcesOpenTheirDatabaseOnceAndSetTheirControls) {
    OwnDatabases();
    // The two items differ in their stored source, -1 against 0, yet both mean the local database.
    // That is why selecting the second one must not open anything.
    ComPtr<IItem> first = Weather(-1, QStringLiteral("Beijing")), second = Weather(0);
    CShowWeather* page = Open(first.Get());
    auto* sources = Control<QComboBox>(page, CShowWeather::kSource);
    ASSERT_EQ(sources->count(), 2) << "both databases are there";
    EXPECT_EQ(page->CurrentSource(), 0) << "serverType -1 is shown as the local source";
    EXPECT_EQ(sources->currentText(), T("IDS_WEATHER_DB_LOCAL"));
    EXPECT_EQ(page->CityList(), (QStringList{"Beijing", "Asia, China, Harbin"}));
    EXPECT_EQ(Control<QLineEdit>(page, CShowWeather::kCity)->text(), "Beijing");
    EXPECT_FALSE(Control<QPushButton>(page, CShowWeather::kUpdate)->isEnabled());

    EXPECT_EQ(Open(second.Get()), page);
    EXPECT_EQ(page->OpenCount(), 1) << "a second item of the same source opens no database";
    EXPECT_TRUE(Control<QLineEdit>(page, CShowWeather::kCity)->text().isEmpty());

    // Switching to the general source clears the values only the local one gives.
    auto w = second.As<IWeather>();
    // All five values are set to 1 so that clearing them can be seen; they would prove nothing if
    // they started at 0.
    for (auto set :
         {&IWeather::SetIsShowColdIndex, &IWeather::SetIsShowMovementIndex, &IWeather::SetIsShowUltraviolet,
          &IWeather::SetIsShowAir, &IWeather::SetIsShowHeatstroke})
        (w.Get()->*set)(1);
    // Selected again because the values were written straight to the item, behind the page's back.
    Open(second.Get());
    m_main.commits.clear();
    ChooseText(sources, T("IDS_WEATHER_DB_GENERAL"));
    EXPECT_EQ(w->GetServerType(), 1);
    // The count runs 1 for the local database, 2 after the switch to the general one and 3 on the
    // return to the first item. The connection is replaced at each change of source.
    EXPECT_EQ(page->OpenCount(), 2);
    EXPECT_EQ(page->CityList(), QStringList{"Berlin"});
    for (auto get :
         {&IWeather::GetIsShowColdIndex, &IWeather::GetIsShowMovementIndex, &IWeather::GetIsShowUltraviolet,
          &IWeather::GetIsShowAir, &IWeather::GetIsShowHeatstroke})
        EXPECT_EQ((w.Get()->*get)(), 0);
    EXPECT_TRUE(Control<QPushButton>(page, CShowWeather::kUpdate)->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(page, CShowWeather::kLanguage)->isEnabled());
    // Control 1018 follows the local source: it is disabled here and enabled again once the first
    // item is back.
    EXPECT_FALSE(Control<QCheckBox>(page, 1018)->isEnabled());
    ASSERT_FALSE(m_main.commits.empty());
    EXPECT_EQ(m_main.commits.back().name, "AnyParam");

    // Back to the first item: its source differs, the local list comes back.
    Open(first.Get());
    EXPECT_EQ(page->OpenCount(), 3);
    EXPECT_TRUE(Control<QCheckBox>(page, 1018)->isEnabled());
    EXPECT_TRUE(m_boxes.keys.isEmpty());
}

TEST_F(WeatherPage, LostDatabaseIsToldAndCreatesNothing) {
    // A folder where the database should be: it cannot be opened.
    ASSERT_TRUE(QDir().mkpath(m_home.filePath("data/weather.lite")));
    ComPtr<IItem> item = Weather(0, QStringLiteral("Beijing"));
    CShowWeather* page = Open(item.Get());
    EXPECT_EQ(m_boxes.keys, QStringList{"IDS_WEATHER_DB_LOST"});
    EXPECT_TRUE(page->CityList().isEmpty());
    EXPECT_EQ(page->CityConnection(), nullptr);
    EXPECT_EQ(item.As<IWeather>()->GetRegionName(), "Beijing") << "the item keeps its name";
    // QDir::Files leaves out the folder made above, so an empty list means that the failed open
    // left no file behind.
    EXPECT_EQ(QDir(m_home.filePath("data")).entryList(QDir::Files), QStringList{});
}

TEST_F(WeatherPage, QuerySetsTheCityNumberPrefixAndCoordinates) {
    OwnDatabases();
    struct Case {
        int32_t source;
        const char* city;
        const char* number;
        const char* prefix;
        float latitude, longitude;
    };
    // The prefix is the last part of the comma-separated name plus a colon, so "Asia, China,
    // Harbin" gives "Harbin:". The local source yields a city number and zero coordinates; the
    // general one yields an empty number and the coordinates as its table holds them.
    for (const Case& c : {Case{0, "Asia, China, Harbin", "101050101", "Harbin:", 0.0f, 0.0f},
                          Case{1, "Berlin", "", "Berlin:", 52520000.0f, 13405000.0f}}) {
        ComPtr<IItem> item = Weather(c.source);
        auto w = item.As<IWeather>();
        // Starts the latitude away from zero, so the 0.0 expected for the local source must have
        // been written by the query.
        w->SetLatitude(1.0f);
        CShowWeather* page = Open(item.Get());
        auto* city = Control<QLineEdit>(page, CShowWeather::kCity);
        city->setText(QString::fromUtf8(c.city));
        // setText does not raise textEdited, which Qt keeps for edits by the user, so the test
        // raises it by hand.
        emit city->textEdited(city->text());
        m_main.commits.clear();
        Control<QPushButton>(page, CShowWeather::kQuery)->click();
        EXPECT_EQ(w->GetRegionCode(), QString::fromLatin1(c.number)) << c.city;
        EXPECT_EQ(w->GetWeatherPrefix(), QString::fromUtf8(c.prefix)) << c.city;
        EXPECT_EQ(Control<QLineEdit>(page, 1004)->text(), QString::fromUtf8(c.prefix));
        EXPECT_FLOAT_EQ(w->GetLatitude(), c.latitude) << c.city;
        EXPECT_FLOAT_EQ(w->GetLongitud(), c.longitude) << c.city;
        // Number, prefix and coordinates go out together as one commit without a parameter name.
        ASSERT_EQ(m_main.commits.size(), 1u);
        EXPECT_TRUE(m_main.commits[0].name.isEmpty());
    }

    ComPtr<IItem> item = Weather(0);
    CShowWeather* page = Open(item.Get());
    auto* city = Control<QLineEdit>(page, CShowWeather::kCity);
    // A name in neither table: the message comes up and the prefix of the fresh item stays empty.
    city->setText(QStringLiteral("Atlantis"));
    emit city->textEdited(city->text());
    Control<QPushButton>(page, CShowWeather::kQuery)->click();
    EXPECT_EQ(m_boxes.keys, QStringList{"IDS_WEATHER_DB_CITYNOTFOUND"});
    EXPECT_TRUE(item.As<IWeather>()->GetWeatherPrefix().isEmpty());
}

TEST_F(WeatherPage, LanguageFontAndValues) {
    ComPtr<IItem> item = Weather(1);
    auto w = item.As<IWeather>();
    LOGFONTW font;
    w->GetLogFont(&font);
    // A negative height is a character height in pixels. At 96 dpi, 16 * 72 / 96 is 12 points,
    // which the panel holds as 120, in tenths of a point.
    font.lfHeight = -16;
    w->SetLogFont(font);
    w->SetLanguage(QString());
    CShowWeather* page = Open(item.Get());

    // An empty language takes the system's (English of the world, as the suite runs).
    EXPECT_EQ(w->GetLanguage(), "en");
    EXPECT_EQ(m_main.projectChanges, 1) << "the language change is told to the project";
    EXPECT_EQ(page->FontPanel()->m_nFontSize, 120) << "16 pixels at 96 dpi";
    // The panel keeps red in the lowest byte, while the item stores alpha, red, green, blue. So
    // 0x0000FF comes back as 0xFFFF0000, with full alpha added.
    page->FontPanel()->m_clrText = 0x0000FF;  // red as the panel keeps it
    m_main.commits.clear();
    MessageBus::Send(page, CShowWeather::kMsgFontChanged, CCustomFont::kTextColor, 0);
    w->GetLogFont(&font);
    // The page writes the whole font back even for a colour change, and the height returns as a
    // positive 16.
    EXPECT_EQ(font.lfHeight, 16);
    EXPECT_EQ(w->GetTextColor(), 0xFFFF0000u);
    ASSERT_EQ(m_main.commits.size(), 1u);
    EXPECT_EQ(m_main.commits[0].name, "AnyParam");

    // Values written as they change, each committed.
    test::Choose(Control<QComboBox>(page, CShowWeather::kMoveType), 3);
    EXPECT_EQ(w->GetMoveType(), 3);
    auto* stay = Control<QLineEdit>(page, CShowWeather::kStay);
    stay->setText(QStringLiteral("45"));
    emit stay->textEdited(stay->text());
    EXPECT_EQ(w->GetRemainTime(), 45);
    const int32_t shown = w->GetIsShowWeather();
    Control<QCheckBox>(page, 1012)->click();
    EXPECT_EQ(w->GetIsShowWeather(), shown ? 0 : 1);
    // Counted since the clear above: the font change, the move type, the stay time and the check
    // box make four.
    EXPECT_EQ(m_main.commits.size(), 4u);
}

TEST_F(WeatherPage, ProxyDialogWritesAsTypedAndMasksThePassword) {
    ComPtr<IItem> item = Weather(1);
    auto w = item.As<IWeather>();
    CShowWeather* page = Open(item.Get());
    struct Case {
        bool ok;
        const char* server;
    };
    // The cancelled round runs first. Fields are written to the item as they are typed, so Cancel
    // keeps them; what OK adds is the commit.
    for (const Case& c : {Case{false, "cancelled.example"}, Case{true, "proxy.example"}}) {
        m_main.commits.clear();
        WhenModal([&](QDialog* dialog) {
            auto* use = Control<QCheckBox>(dialog, CWeatherSettingsDlg::kUseProxy);
            // The first round leaves the proxy switched on in the item, so in the second round
            // another click would switch it off.
            if (!use->isChecked()) use->click();
            const auto type = [&](int id, const QString& text) {
                auto* edit = Control<QLineEdit>(dialog, id);
                edit->setText(text);
                emit edit->textEdited(text);
            };
            type(CWeatherSettingsDlg::kServer, QString::fromLatin1(c.server));
            type(CWeatherSettingsDlg::kPort, QStringLiteral("3128"));
            // 70000 is past 65535, so the 3128 typed just before stays in the item.
            type(CWeatherSettingsDlg::kPort, QStringLiteral("70000"));
            type(CWeatherSettingsDlg::kPassword, QStringLiteral("pw"));
            EXPECT_EQ(Control<QLineEdit>(dialog, CWeatherSettingsDlg::kPassword)->echoMode(),
                      QLineEdit::Password);
            c.ok ? dialog->accept() : dialog->reject();
        });
        // The click returns after the armed answer has closed the dialog, so the item can be
        // checked straight away and the answer's reference to c is still good.
        Control<QPushButton>(page, CShowWeather::kProxy)->click();
        EXPECT_EQ(w->GetUseproxy(), 1);
        EXPECT_EQ(w->GetProxyServer(), QString::fromLatin1(c.server)) << "kept even when cancelled";
        EXPECT_EQ(w->GetProxyPort(), 3128) << "a port past 65535 is not taken";
        EXPECT_EQ(w->GetProxyPsw(), "pw");
        EXPECT_EQ(m_main.commits.size(), c.ok ? 1u : 0u);
    }
}

// The update against the loopback city-list service of the update's tests.
class WeatherUpdate : public WeatherPage {
protected:
    // The server has to be running before the service address is set, since its port is read from
    // the running server.
    void SetUp() override {
        WeatherPage::SetUp();
        ASSERT_TRUE(m_served.isValid());
        ASSERT_TRUE(
            m_server.StartScript(QStringLiteral(LT_WEATHER_TESTS "/city_server.py"), {m_served.path()}));
        weather::SetCityListService(QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port()), 16 << 20);
    }
    void TearDown() override {
        // The service address outlives the fixture, so it is put back before the next test.
        weather::SetCityListService(QString(), 16 << 20);
        WeatherPage::TearDown();
    }
    // Puts a file into the folder handed to the server script. The file is flushed and closed when
    // f goes out of scope, before the test goes on.
    void Serve(const char* name, const QByteArray& body) {
        QFile f(m_served.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QStringList Requests() const {
        QFile f(m_served.filePath(QStringLiteral("requests.log")));
        // A log that cannot be opened counts as no requests, which is the state before the first
        // one arrives.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Runs the command, choosing the country in the dialog ("" chooses none).
    void Update(CShowWeather* page, const QString& country) {
        // The answer is armed first because the click on the update button blocks while the
        // country dialog is open.
        WhenModal([country](QDialog* dialog) {
            auto* list = Control<QComboBox>(dialog, CWeatherUpdateDlg::kCountries);
            EXPECT_EQ(list->currentIndex(), -1) << "English of the world has no country to choose";
            if (!country.isEmpty()) {
                const int index = list->findText(country);
                EXPECT_GE(index, 0);
                test::Choose(list, index);
            }
            dialog->accept();
        });
        Control<QPushButton>(page, CShowWeather::kUpdate)->click();
    }

    QTemporaryDir m_served;
    lt::testing::PyHttpServer m_server;
};

// Turns a country code into the name shown in the dialog. An unknown code gives an empty string,
// which Update takes as choosing no country.
QString CountryName(const QString& code) {
    for (const auto& pair : weather::Lists().countryTable)
        if (pair.first == code) return pair.second;
    return QString();
}

TEST_F(WeatherUpdate, CitiesGoIntoTheHomeCopyAndTheListReloads) {
    const QString shipped = FindShippedFile(QStringLiteral("data/general.lite"));
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The shipped file's bytes are kept, to be compared after the update has written to the copy
    // in the home folder.
    const QByteArray before = file.readAll();
    file.close();
    Serve("CN.xml",
          "<?xml version=\"1.0\"?><xml_api_reply><cities><city><name data=\"Harbin\"/><latitude_e6 "
          "data=\"45803800\"/><longitude_e6 data=\"126534900\"/></city></cities></xml_api_reply>");

    ComPtr<IItem> item = Weather(1);
    CShowWeather* page = Open(item.Get());
    // Makes sure the city is not listed beforehand, so finding it later proves that the update
    // brought it in.
    ASSERT_FALSE(page->CityList().contains("Harbin"));
    Update(page, CountryName(QStringLiteral("CN")));
    // The click returns while the download is still running; the list is read again only after
    // IsUpdating turns false.
    EXPECT_TRUE(page->IsUpdating());
    ASSERT_TRUE(lt::test::WaitFor([&] { return !page->IsUpdating(); }, 10000));
    EXPECT_TRUE(page->CityList().contains("Harbin")) << "listed after the end of the update";
    EXPECT_TRUE(QFile::exists(m_home.filePath("data/general.lite")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the shipped database stays as it came";
    ASSERT_EQ(Requests().size(), 1);
    // The tab ends the address in the log, so the match also shows that nothing follows
    // output=xml.
    EXPECT_TRUE(
        Requests()[0].startsWith("/ig/cities?country=CN&hl=" + page->DownloadLanguage() + "&output=xml\t"));
    EXPECT_EQ(page->ChosenCountries(), QStringList{"CN"});
    EXPECT_TRUE(m_boxes.keys.isEmpty());
}

TEST_F(WeatherUpdate, NoCountryStartsNothingAndDestroyingThePageEndsAStall) {
    ComPtr<IItem> item = Weather(1);
    CShowWeather* page = Open(item.Get());
    // With no country chosen the page shows its message and sends no request, so the log is still
    // empty when the stall begins.
    Update(page, QString());
    EXPECT_EQ(m_boxes.keys, QStringList{"IDS_WEATHER_DB_UPDATE_COUNTRY_LANGUAGE_ERROR"});
    EXPECT_FALSE(page->IsUpdating());
    EXPECT_TRUE(Requests().isEmpty());

    Serve("DE.stall", "");
    Update(page, CountryName(QStringLiteral("DE")));
    // Waits until the request has reached the server, so the container is destroyed in the middle
    // of a transfer and not before it.
    ASSERT_TRUE(lt::test::WaitFor([&] { return Requests().size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    // Destroying the container must break off the stalled transfer: it has to return within a
    // second although the download has not finished.
    m_pane.reset();
    EXPECT_LT(clock.elapsed(), 1000);
}

}  // namespace
}  // namespace lt::editor

int main(int argc, char** argv) {
    // The system locale the language and country choices follow.
    qputenv("LANG", "en_001.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
