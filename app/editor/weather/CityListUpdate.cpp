/*
 * Fetches each country's city list as XML over HTTP and adds the cities not yet known to the
 * database. UpdateCityDatabase takes the countries one after another: DownloadCityList blocks the
 * calling thread in a local event loop until the answer, an error, the deadline or the abort flag
 * ends it, then MergeCityList looks up each city through the reader and inserts through a separate
 * writer connection. The service settings sit in one process-wide object without a lock, which the
 * download and merge never read, as their values come from the request.
 */
#include "ltapp/editor/weather/CityListUpdate.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "ltapp/editor/weather/CityData.h"
#include "zk4common/XMLHelper.h"

namespace lt::editor::weather {

namespace {
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.8.1.4) Gecko/20070515 Firefox/2.0.0.4";

bool IsNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
}  // namespace

namespace {
struct SService {
    QString url;
    qint64 answerLimit = 16 * 1024 * 1024;
};
SService& Service() {
    static SService service;
    return service;
}
}  // namespace

void SetCityListService(const QString& url, qint64 answerLimit) {
    Service().url = url;
    // A limit of 0 or less keeps the one in force, at first 16 MiB; the address is replaced in any
    // case.
    if (answerLimit > 0) Service().answerLimit = answerLimit;
}

QString CityListServiceUrl() {
    return Service().url;
}

qint64 CityListAnswerLimit() {
    return Service().answerLimit;
}

bool DownloadCityList(const SCityUpdateRequest& request, const QString& country, QByteArray* answer,
                      QString* error, const std::atomic<bool>* abort) {
    answer->clear();
    QUrl url(request.serviceUrl.trimmed());
    // UpdateCityDatabase recognises this failure by the word CityListUrl in the message, so the
    // two must change together.
    if (request.serviceUrl.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        *error = QStringLiteral("The city-list service is not set: NetWorkSettings/CityListUrl");
        return false;
    }
    // A configured path or query gives way: country DE and language en ask for
    // /ig/cities?country=DE&hl=en&output=xml.
    url.setPath(QStringLiteral("/ig/cities"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("country"), country);
    query.addQueryItem(QStringLiteral("hl"), request.language);
    query.addQueryItem(QStringLiteral("output"), QStringLiteral("xml"));
    url.setQuery(query);

    QNetworkAccessManager manager;
    // Without a proxy, NoProxy is set outright, as a manager left alone would follow the
    // application's proxy.
    if (request.useProxy)
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, request.proxyServer,
                                       quint16(request.proxyPort), request.proxyUser, request.proxyPsw));
    else
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest get(url);
    get.setRawHeader("User-Agent", kUserAgent);
    QNetworkReply* reply = manager.get(get);

    QEventLoop loop;
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        *answer += reply->readAll();
        if (answer->size() > request.answerLimit) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Started once and not restarted by arriving data, so it limits the whole request, not a pause
    // in it.
    deadline.start(request.timeoutMs);
    QTimer poll;
    if (abort) {
        // The atomic flag raises no event, so it is looked at every 20 ms while the loop runs.
        QObject::connect(&poll, &QTimer::timeout, reply, [&] {
            if (abort->load()) reply->abort();
        });
        poll.start(20);
    }
    // A reply that had already finished would send no further signal to end the loop.
    if (!reply->isFinished()) loop.exec();
    if (!tooLong && reply->isOpen()) *answer += reply->readAll();

    bool ok = false;
    // The size limit, the flag and the deadline all end in reply->abort(), after which the reply
    // reports the same cancelled error, so these causes are told apart first. An inactive
    // single-shot timer means the deadline has fired.
    if (tooLong) {
        *error = QStringLiteral("The city list of %1 is longer than %2 bytes")
                     .arg(country)
                     .arg(request.answerLimit);
    } else if (abort && abort->load()) {
        *error = QStringLiteral("The city-list update was stopped");
    } else if (!deadline.isActive()) {
        *error = QStringLiteral("The city-list service did not answer in time");
    } else if (reply->error() != QNetworkReply::NoError) {
        // Qt's text names the host and the error, not the proxy's credentials.
        *error = reply->errorString();
    } else {
        ok = true;
    }
    reply->deleteLater();
    if (!ok) answer->clear();
    return ok;
}

int MergeCityList(const QByteArray& answer, const QString& country, CSqlite3Connection& reader,
                  CSqlite3Connection& writer) {
    CXMLHelper xml;
    XmlNode root;
    if (xml.LoadXMLString(QString::fromUtf8(answer), &root) != S_OK) return 0;
    XmlNode cities;
    if (LT_FAILED(xml.GetChildNode(root, "cities", &cities)) || !cities) return 0;
    std::vector<XmlNode> list;
    xml.GetChildNodeList(cities, "city", &list);

    int inserted = 0;
    CSqlite3Query(QStringLiteral("BEGIN"), writer).Execute();
    // One statement for every insert; the reader's lookup is made anew for
    // each city, so the reader's lock is free between cities.
    CSqlite3Query insert(
        QStringLiteral("INSERT INTO main.cities (cityName, country, accuweatherCode, latitude, "
                       "longitude) VALUES (?, ?, '', ?, ?)"),
        writer);
    for (const XmlNode& city : list) {
        // Declared inside the loop, so a missing element leaves its text empty and the city is
        // skipped instead of taking the previous one's value.
        QString name, latitude, longitude;
        XmlNode n;
        if (LT_SUCCEEDED(xml.GetChildNode(city, "name", &n))) xml.GetAttribute(n, "data", &name);
        if (LT_SUCCEEDED(xml.GetChildNode(city, "latitude_e6", &n))) xml.GetAttribute(n, "data", &latitude);
        if (LT_SUCCEEDED(xml.GetChildNode(city, "longitude_e6", &n))) xml.GetAttribute(n, "data", &longitude);
        if (name.isEmpty() || !IsNumber(latitude) || !IsNumber(longitude)) continue;
        {
            // The inner block ends the lookup before the insert: the destructor closes the read,
            // which could otherwise hold up the writer's commit, and unlocks the reader for the
            // page.
            CSqlite3Query known(QStringLiteral("SELECT id FROM cities WHERE country = ? AND cityName = ?"),
                                reader);
            known.Bind(1, country);
            known.Bind(2, name);
            if (known.Step()) continue;
        }
        insert.Reset();
        insert.Bind(1, name);
        insert.Bind(2, country);
        // Stored as the service gives them, in millionths of a degree.
        insert.Bind(3, QString::asprintf("%f", latitude.trimmed().toDouble()));
        // %f writes a point and six decimals in any locale: 9993700 is bound as the text
        // 9993700.000000.
        insert.Bind(4, QString::asprintf("%f", longitude.trimmed().toDouble()));
        if (insert.Execute()) ++inserted;
    }
    insert.Reset();
    CSqlite3Query(QStringLiteral("COMMIT"), writer).Execute();
    return inserted;
}

int UpdateCityDatabase(const SCityUpdateRequest& request, const QString& path, CSqlite3Connection& reader,
                       const std::function<void(const QString&)>& onError, const std::atomic<bool>* abort) {
    int inserted = 0;
    bool toldUnset = false;
    for (const QString& country : request.countries) {
        if (abort && abort->load()) break;
        QByteArray answer;
        QString error;
        if (!DownloadCityList(request, country, &answer, &error, abort)) {
            // An unset service fails every country alike: say it once.
            const bool unset = error.contains(QLatin1String("CityListUrl"));
            // With three countries and no service set, onError runs once and the result is 0.
            if (onError && !(unset && toldUnset)) onError(error);
            toldUnset = toldUnset || unset;
            continue;
        }
        if (answer.isEmpty()) continue;
        // Opened only after the download and closed at the end of the round, so no writing
        // connection stays open while the network is awaited.
        CSqlite3Connection writer(path);
        if (!writer.Handle()) continue;
        inserted += MergeCityList(answer, country, reader, writer);
    }
    return inserted;
}

}  // namespace lt::editor::weather
