/*
 * Runs the city list update against a local scripted HTTP server and a scratch copy of the program
 * database. A test drops answer files into a temporary directory; the server is started on that
 * directory, and its request log and the database copy live there too. The tests then compare the
 * returned count, the reported errors, the stored rows and the logged requests. The earlier tests
 * call the update or the download directly, while the last two drive it through CUpdateDBThread to
 * check callback threads and shutdown.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "ltapp/editor/weather/CityData.h"
#include "ltapp/editor/weather/CityListUpdate.h"
#include "ltapp/editor/weather/UpdateDBThread.h"
#include "ltsupport/PyHttpServer.h"
#include "ltsupport/WaitFor.h"

using namespace lt::editor::weather;

namespace {

// Coordinates are passed as text so that a test can also send something that is no number. Nothing
// is escaped: a name may hold an apostrophe, but a double quote, an ampersand or an opening angle
// bracket would break the XML.
QByteArray Cities(std::initializer_list<std::tuple<const char*, const char*, const char*>> cities) {
    QByteArray xml = "<?xml version=\"1.0\"?><xml_api_reply><cities>";
    for (const auto& [name, lat, lon] : cities)
        xml += QByteArray("<city><name data=\"") + name + "\"/><latitude_e6 data=\"" + lat +
               "\"/><longitude_e6 data=\"" + lon + "\"/></city>";
    return xml + "</cities></xml_api_reply>";
}

class CityListUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LT_PROGRAM_DATA "/general.lite"), Db()));
        // QFile::copy carries the source's permissions over, so a read-only installed database
        // would give a copy that the update cannot write to.
        QFile::setPermissions(Db(), QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(m_server.StartScript(QStringLiteral(LT_WEATHER_TESTS "/city_server.py"), {m_dir.path()}));
        m_request.serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port());
        m_request.language = QStringLiteral("zh-cn");
        m_request.timeoutMs = 5000;
    }
    QString Db() const { return m_dir.filePath(QStringLiteral("general.lite")); }
    // The file name selects the behaviour under test: a country code plus xml for a normal answer,
    // drop for a broken connection, stall for one that hangs. The file closes on return, so the
    // body is complete on disk before a request is made.
    void Serve(const char* name, const QByteArray& body) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QStringList Requests() const {
        QFile f(m_dir.filePath(QStringLiteral("requests.log")));
        // No log file counts as no requests, which lets a test check that the server was never
        // contacted.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The statement needs exactly one placeholder, and only the first column of the first row is
    // returned. A missing row gives a marker text, so it can be told apart from a row whose column
    // is empty.
    QString Column(const char* sql, const QString& name) {
        CSqlite3Connection c(Db());
        CSqlite3Query q(QString::fromLatin1(sql), c);
        q.Bind(1, name);
        return q.Step() ? q.Text(0) : QStringLiteral("<none>");
    }
    int Update(QStringList* errors = nullptr) {
        CSqlite3Connection reader(Db());
        return UpdateCityDatabase(m_request, Db(), reader, [&](const QString& e) {
            if (errors) errors->append(e);
        });
    }

    // Members are destroyed in reverse order, so the server goes away before the directory it
    // works in is deleted.
    QTemporaryDir m_dir;
    lt::testing::PyHttpServer m_server;
    SCityUpdateRequest m_request;
};

// Of the five entries only Harbin and O'Brien count as new. Beijing is already in the database,
// one entry has no name, and Nowhere has a latitude that is no number; none of these three is
// reported as an error. O'Brien shares Beijing's latitude, so an equal latitude alone does not
// make a duplicate, and its apostrophe would break SQL pasted together from text.
TEST_F(CityListUpdateTest, MergesUnknownCitiesOnceWithTheirCoordinatesAsGiven) {
    Serve("CN.xml", Cities({{"Beijing", "39904200", "116407400"},
                            {"Harbin", "45803800", "126534900"},
                            {"O'Brien", "39904200", "-1"},
                            {"", "1", "2"},
                            {"Nowhere", "north", "2"}}));
    m_request.countries = {"CN"};
    QStringList errors;
    EXPECT_EQ(Update(&errors), 2);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    const QStringList requests = Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0],
              "/ig/cities?country=CN&hl=zh-cn&output=xml\tMozilla/5.0 (Windows; U; Windows NT 6.0; en-US; "
              "rv:1.8.1.4) Gecko/20070515 Firefox/2.0.0.4");
    // The latitude is stored in the unit it was sent in, without dividing by a million.
    EXPECT_EQ(Column("SELECT latitude FROM cities WHERE cityName = ?", "O'Brien"), "39904200.000000");
    EXPECT_EQ(Column("SELECT country FROM cities WHERE name = ?", "Harbin"), "CN");
    EXPECT_EQ(Column("SELECT name FROM cities WHERE cityName = ?", "Nowhere"), "<none>");
    // The same answer a second time adds nothing, because both cities are now known.
    EXPECT_EQ(Update(), 0);
}

// DE is listed before CN in each case, so its failure must not end the loop over the countries.
// The expected result is one insertion, Harbin, whatever happens to DE.
TEST_F(CityListUpdateTest, FailingCountryIsToldAndTheOthersMerge) {
    struct Case {
        const char* title;
        const char* failing;
        QByteArray body;
        qint64 limit;
        int errors;
    };
    const Case cases[] = {
        {"dropped", "DE.drop", "", 16 << 20, 1},
        {"over the limit", "DE.xml", Cities({{"Bonn", "50737400", "7098200"}}) + QByteArray(4096, ' '), 4000,
         1},
        {"not a city list", "DE.xml", "<html>busy</html>", 16 << 20, 0},
    };
    Serve("CN.xml", Cities({{"Harbin", "45803800", "126534900"}}));
    for (const Case& c : cases) {
        // QFile::copy refuses to overwrite, so the old copy goes first. Without a fresh database
        // Harbin would already be known from the second case on, and the count would be 0.
        QFile::remove(Db());
        ASSERT_TRUE(QFile::copy(QStringLiteral(LT_PROGRAM_DATA "/general.lite"), Db()));
        QFile::setPermissions(Db(), QFile::ReadOwner | QFile::WriteOwner);
        for (const char* f : {"DE.drop", "DE.xml"}) QFile::remove(m_dir.filePath(QString::fromLatin1(f)));
        Serve(c.failing, c.body);
        m_request.countries = {"DE", "CN"};
        m_request.answerLimit = c.limit;
        QStringList errors;
        EXPECT_EQ(Update(&errors), 1) << c.title;
        EXPECT_EQ(errors.size(), c.errors) << c.title;
        EXPECT_EQ(Column("SELECT name FROM cities WHERE cityName = ?", "Bonn"), "<none>") << c.title;
        EXPECT_EQ(Column("SELECT country FROM cities WHERE cityName = ?", "Harbin"), "CN") << c.title;
    }
}

TEST_F(CityListUpdateTest, UnsetServiceIsToldOnceAndStoppingEndsAStalledRequest) {
    m_request.countries = {"CN", "DE"};
    for (const char* url : {"", "not a url", "ftp://127.0.0.1"}) {
        m_request.serviceUrl = QString::fromLatin1(url);
        QStringList errors;
        EXPECT_EQ(Update(&errors), 0);
        // Two countries are requested but one message is expected: an unusable address is reported
        // for the whole run, not for each country.
        ASSERT_EQ(errors.size(), 1) << url;
        EXPECT_TRUE(errors[0].contains("CityListUrl")) << url;
    }
    EXPECT_TRUE(Requests().isEmpty());

    m_request.serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.Port());
    Serve("CN.stall", "");
    // With a timeout of a minute, only the abort flag can end the request within the time checked
    // below.
    m_request.timeoutMs = 60000;
    std::atomic<bool> abort{false};
    QElapsedTimer clock;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort = true;
    });
    clock.start();
    QByteArray answer;
    QString error;
    // This must not be an ASSERT: leaving the test before the join would destroy a joinable
    // std::thread, which terminates the program.
    EXPECT_FALSE(DownloadCityList(m_request, "CN", &answer, &error, &abort));
    stopper.join();
    // The flag is set after about 300 ms, which leaves the download roughly one second to notice
    // it.
    EXPECT_LT(clock.elapsed(), 1300);
    EXPECT_TRUE(answer.isEmpty());
}

TEST_F(CityListUpdateTest, ProxyGetsTheCredentialsAndNoErrorShowsThePassword) {
    lt::testing::PyHttpServer proxy;
    ASSERT_TRUE(
        proxy.StartScript(QStringLiteral(LT_WEATHER_PROXY),
                          {"proxy", "--folder", m_dir.path(), "--user", "walluser", "--password", "s3cr!t"}));
    Serve("CN.xml", Cities({{"Harbin", "45803800", "126534900"}}));
    m_request.countries = {"CN"};
    m_request.useProxy = true;
    m_request.proxyServer = QStringLiteral("127.0.0.1");
    m_request.proxyPort = proxy.Port();
    m_request.proxyUser = QStringLiteral("walluser");
    // The wrong password contains the right one, so a single search finds a leak of either.
    m_request.proxyPsw = QStringLiteral("wrong-s3cr!t");
    // Every Qt log category on, all of it kept: none may carry the password.
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything;
    // that is why the list it fills is static and has to be cleared first.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    QStringList errors;
    EXPECT_EQ(Update(&errors), 0);
    // The handler and the filter rules are global, so they are restored before the first ASSERT
    // that could leave the test.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].contains("s3cr!t")) << qPrintable(errors[0]);
    for (const QString& line : logged) EXPECT_FALSE(line.contains("s3cr!t")) << qPrintable(line);

    m_request.proxyPsw = QStringLiteral("s3cr!t");
    errors.clear();
    EXPECT_EQ(Update(&errors), 1);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    QFile log(m_dir.filePath(QStringLiteral("proxy.jsonl")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // A direct download would also insert Harbin, so the proxy's own log is what shows that it
    // took part.
    EXPECT_TRUE(log.readAll().contains("\"ok\": true"));
}

TEST_F(CityListUpdateTest, ThreadTellsErrorsAndTheEndOnTheReceiversThread) {
    Serve("CN.xml", Cities({{"Harbin", "45803800", "126534900"}}));
    Serve("DE.drop", "");
    m_request.countries = {"DE", "CN"};
    CSqlite3Connection reader(Db());
    QObject page;
    QStringList errors;
    bool done = false, allOnMain = true;
    {
        // The variables the callbacks refer to are declared outside this block and so outlive the
        // thread object.
        CUpdateDBThread thread(
            &page, m_request, Db(), &reader,
            [&](const QString& e) {
                allOnMain = allOnMain && QThread::currentThread() == page.thread();
                errors.append(e);
            },
            [&] {
                allOnMain = allOnMain && QThread::currentThread() == page.thread();
                done = true;
            });
        ASSERT_EQ(thread.Begin(0), S_OK);
        ASSERT_TRUE(lt::test::WaitFor([&] { return done; }));
        EXPECT_EQ(thread.Inserted(), 1);
    }
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(CityListUpdateTest, DestroyingTheThreadAbortsAStalledRequest) {
    Serve("CN.stall", "");
    m_request.countries = {"CN"};
    m_request.timeoutMs = 60000;
    CSqlite3Connection reader(Db());
    QObject page;
    bool done = false;
    QElapsedTimer clock;
    {
        CUpdateDBThread thread(&page, m_request, Db(), &reader, nullptr, [&] { done = true; });
        ASSERT_EQ(thread.Begin(0), S_OK);
        // Waiting for the logged request makes sure that the destructor meets a download in
        // progress, not a thread that has yet to start one. The clock starts just before the block
        // ends, so it measures the destructor alone.
        ASSERT_TRUE(lt::test::WaitFor([&] { return Requests().size() == 1; }));
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 1000);
    // Gives an end callback that was already queued the chance to run; none may reach the caller
    // once the object is gone.
    lt::test::Pump(100);
    EXPECT_FALSE(done);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
