// Adding the cities of a city-list service to the general city database.
// Everything the work needs is copied into a request on the user-interface
// thread, so the worker never reads the item the page may be writing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace lt::editor::weather {

class CSqlite3Connection;

struct SCityUpdateRequest {
    QString serviceUrl;  // scheme and host of the city-list service
    QString language;    // "hl" of every request
    QStringList countries;
    bool useProxy = false;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPsw;
    qint64 answerLimit = 16 * 1024 * 1024;
    int timeoutMs = 30000;
};

// The service the weather page's updates ask, from the main program's
// settings ("NetWorkSettings" CityListUrl and WeatherAnswerLimit).
void SetCityListService(const QString& url, qint64 answerLimit);
QString CityListServiceUrl();
qint64 CityListAnswerLimit();

// One country's answer read to its end. False, with a text for the user
// (never the proxy password), when the request fails, the answer is longer
// than the limit, the time runs out or abort is set.
bool DownloadCityList(const SCityUpdateRequest& request, const QString& country, QByteArray* answer,
                      QString* error, const std::atomic<bool>* abort = nullptr);

// Inserts the answer's cities that reader does not know (same country and
// name) through writer, in one transaction; the number inserted. A city with
// an empty name or coordinates that are not numbers is skipped.
int MergeCityList(const QByteArray& answer, const QString& country, CSqlite3Connection& reader,
                  CSqlite3Connection& writer);

// Every country of the request: download, then merge into the database at
// path. Each failure goes to onError; the others go on.
int UpdateCityDatabase(const SCityUpdateRequest& request, const QString& path, CSqlite3Connection& reader,
                       const std::function<void(const QString&)>& onError,
                       const std::atomic<bool>* abort = nullptr);

}  // namespace lt::editor::weather
