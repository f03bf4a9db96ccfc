// Fetching weather: the three services' requests and answers, the shared
// cache and the fetch thread.
#include <QtCore/QDateTime>
#include <QtCore/QEventLoop>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <cmath>
#include <mutex>

#include <opencc/opencc.h>

#include "WeatherRender.h"
#include "WeatherThread.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltplatform/sync/Sync.h"
#include "zk4common/XMLHelper.h"

using lt::ComPtr;

namespace {

// Limits: bytes of one encoded URL part, length of a stored field or JSON key, and characters of a
// notice.
constexpr int kEncodedMax = 1023;
constexpr int kFieldMax = 254;
constexpr int kNoticeMax = 1024;
constexpr uint32_t kCodePageGbk = 936;
constexpr int64_t kFileTimeEpoch = 11644473600;  // seconds from 1601 to 1970

std::mutex g_settingsLock;
SWeatherSettings g_settings;

// One record for the whole process, so a renderer must compare the region code before it uses it.
std::mutex g_cacheLock;
SWeatherData g_cache;

uint64_t NowFileTime() {
    // FILETIME counts 100-ns units since 1601: second 0 of 1970 becomes 116444736000000000.
    return uint64_t(GetItemPaintTime() + kFileTimeEpoch) * 10000000ull;
}

QDateTime LocalNow() {
    return QDateTime::fromSecsSinceEpoch(GetItemPaintTime()).toLocalTime();
}

QByteArray Ansi(const QString& text) {
    std::string out;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()),
                            lt::codepage::AnsiCodePage(), out);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// One OpenCC conversion, opened once for the process.
class COpenCC {
public:
    // opencc_open answers -1 cast to the handle type when it fails. Convert then hands the text
    // back unchanged, so a missing dictionary costs only the conversion.
    explicit COpenCC(const char* config) : m_handle(opencc_open(config)) {}
    ~COpenCC() {
        if (m_handle != reinterpret_cast<opencc_t>(-1)) opencc_close(m_handle);
    }
    QString Convert(const QString& text) {
        if (m_handle == reinterpret_cast<opencc_t>(-1) || text.isEmpty()) return text;
        const QByteArray utf8 = text.toUtf8();
        // The handle is shared by all callers in the process, so conversions run one at a time.
        std::lock_guard lock(m_lock);
        char* out = opencc_convert_utf8(m_handle, utf8.constData(), size_t(utf8.size()));
        if (!out) return text;
        const QString converted = QString::fromUtf8(out);
        // The buffer belongs to OpenCC and must go back through its own function.
        opencc_convert_utf8_free(out);
        return converted;
    }

private:
    opencc_t m_handle;
    std::mutex m_lock;
};

// What the JSON callbacks share during one parse. index is -1 outside an array, 0 in an array
// before its first object, then 1 for the first object, 2 for the second and so on.
struct SJsonState {
    SWeatherData* record;
    QByteArray key;
    int index = -1;
};

int OnJsonKey(void* ctx, const unsigned char* key, size_t length) {
    auto* s = static_cast<SJsonState*>(ctx);
    // Remembered for the string that follows; the value callback is not told its key.
    s->key = QByteArray(reinterpret_cast<const char*>(key), qsizetype(std::min<size_t>(length, kFieldMax)));
    return 1;
}

int OnJsonString(void* ctx, const unsigned char* text, size_t length) {
    auto* s = static_cast<SJsonState*>(ctx);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text), qsizetype(length));
    SWeatherData& r = *s->record;
    const QByteArray& k = s->key;
    // The current temperature and humidity are accepted anywhere in the answer. The index texts
    // come from the first and second object of an array, and the forecast fields from the first
    // object only.
    if (k == "l1") {
        r.temperatureNow = value + QStringLiteral("℃");
    } else if (k == "l2") {
        r.humidityNow = value + QStringLiteral("%");
    } else if (k == "i4") {
        if (s->index == 1) r.firstIndex = value;
        if (s->index == 2) r.secondIndex = value;
    } else if (s->index == 1) {
        QString* field = k == "fa"   ? &r.dayWeather
                         : k == "fb" ? &r.nightWeather
                         : k == "fe" ? &r.dayWindDirection
                         : k == "ff" ? &r.nightWindDirection
                         : k == "fg" ? &r.dayWindForce
                         : k == "fh" ? &r.nightWindForce
                         : k == "fi" ? &r.sunriseSunset
                                     : nullptr;
        // Keys without a field of their own are passed over.
        if (field) *field = value;
    }
    return 1;
}

int OnJsonStartMap(void* ctx) {
    auto* s = static_cast<SJsonState*>(ctx);
    // Objects count only inside an array. Closing one does not lower the index, so a nested object
    // counts as well.
    if (s->index >= 0) ++s->index;
    return 1;
}

int OnJsonStartArray(void* ctx) {
    // Depth is not tracked: the array opened last decides the count.
    static_cast<SJsonState*>(ctx)->index = 0;
    return 1;
}

int OnJsonEndArray(void* ctx) {
    static_cast<SJsonState*>(ctx)->index = -1;
    return 1;
}

QString Cut(const QString& s) {
    return s.left(kFieldMax);
}

}  // namespace

void SetWeatherSettings(const SWeatherSettings& settings) {
    std::lock_guard lock(g_settingsLock);
    g_settings = settings;
}

SWeatherSettings GetWeatherSettings() {
    std::lock_guard lock(g_settingsLock);
    // A copy, so a fetch works with one consistent set even if the settings change meanwhile.
    return g_settings;
}

// --- Pieces ---------------------------------------------------------------

QByteArray CWeatherRender::UrlEncodeBytes(const QByteArray& bytes) {
    // Letters, digits, '-', '.' and '~' stay, a space becomes '+', and everything else, the
    // underscore included, becomes an escape such as %5F.
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char ch : bytes) {
        // Made unsigned because char may be signed: byte 0xE4 would be negative and index outside
        // the hex table below.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '~';
        const int need = keep || c == ' ' ? 1 : 3;
        // The room for the whole unit is checked first, so an escape is never cut in half. With
        // 1021 bytes written, a letter still fits, but an escape would make 1024 and ends the
        // output.
        if (out.size() + need > kEncodedMax) break;
        if (keep)
            out += char(c);
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray CWeatherRender::UrlEncode(const QString& text) {
    return UrlEncodeBytes(text.toUtf8());
}

QByteArray CWeatherRender::Sign(const QByteArray& text, const QByteArray& key) {
    // HMAC-SHA1 gives 20 bytes, in Base64 28 characters. These may include '+', '/' and '=', so
    // the caller must encode them before they go into a URL.
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha1).toBase64();
}

// Builds a request signed with the key. The signature covers the address with the full application
// id, while the address actually sent carries only its first six characters, followed by the
// signature.
QByteArray CWeatherRender::SignedServiceUrl(const QString& base, const QString& regionCode,
                                            const QString& type, const QDateTime& localTime,
                                            const QString& appId, const QString& key) {
    // Without a region there is nothing to ask; the empty result tells FetchWeather to send no
    // request.
    if (regionCode.isEmpty()) return {};
    const QString date = localTime.toString(QStringLiteral("yyyyMMddHHmm"));
    const QByteArray query = "/data/?areaid=" + UrlEncode(regionCode) + "&type=" + UrlEncode(type) +
                             "&date=" + date.toLatin1() + "&appid=";
    const QByteArray publicText = Ansi(base) + query + UrlEncode(appId);
    // The text signed must match the sent query byte for byte up to the application id, which is
    // why both are built from the same query variable.
    const QByteArray signature = UrlEncodeBytes(Sign(publicText, Ansi(key)));
    return Ansi(base) + query + UrlEncode(appId.left(6)) + "&key=" + signature;
}

QByteArray CWeatherRender::XmlServiceUrl(const QString& base, const QString& language, float latitude,
                                         float longitude) {
    // Whole degrees, cut toward zero and held in range.
    auto whole = [](float v) -> long long {
        // NaN and infinity become 0, since std::clamp does not catch NaN and converting it to an
        // integer is undefined. Ordinary values lose their fraction: 39.9 gives 39 and -0.5 gives
        // 0.
        if (!std::isfinite(v)) return 0;
        return static_cast<long long>(std::clamp(double(v), -2147483648.0, 2147483647.0));
    };
    return Ansi(base) + "/ig/api?hl=" + UrlEncode(language) + "&weather=,,," +
           QByteArray::number(whole(latitude)) + "," + QByteArray::number(whole(longitude));
}

QByteArray CWeatherRender::PortalUrl(const QString& base, const QString& regionName) {
    std::string gbk;
    // The name goes out in simplified characters and as GBK bytes, not UTF-8: 北京 becomes
    // %B1%B1%BE%A9.
    const QString simplified = ToSimplified(regionName);
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(simplified.utf16()), size_t(simplified.size()),
                            kCodePageGbk, gbk);
    return Ansi(base) +
           "/search.php?c=1&city=" + UrlEncodeBytes(QByteArray(gbk.data(), qsizetype(gbk.size())));
}

void CWeatherRender::ParseSignedAnswer(const QByteArray& answer, SWeatherData& record) {
    SJsonCallbacks callbacks;
    callbacks.onString = &OnJsonString;
    callbacks.onMapKey = &OnJsonKey;
    callbacks.onStartMap = &OnJsonStartMap;
    callbacks.onStartArray = &OnJsonStartArray;
    callbacks.onEndArray = &OnJsonEndArray;
    // The callbacks write straight into the record, and fields the answer does not mention keep
    // their values. This lets FetchWeather merge several answers into one record.
    SJsonState state{&record, {}, -1};
    ParseJson(answer.constData(), size_t(answer.size()), &callbacks, &state);
}

void CWeatherRender::ParseXmlAnswer(const QByteArray& answer, SWeatherData& record) {
    CXMLHelper xml;
    XmlNode root, weather, current, node;
    // A missing child answers S_FALSE.
    if (LT_FAILED(xml.LoadXMLString(QString::fromUtf8(answer), &root)) ||
        xml.GetChildNode(root, "weather", &weather) != S_OK)
        return;
    // Tells whether the child exists, not whether it had a value; without a data attribute the
    // output keeps what it had.
    auto data = [&](XmlNode parent, const char* name, QString* out) {
        XmlNode child;
        if (xml.GetChildNode(parent, name, &child) != S_OK) return false;
        QString value;
        if (xml.GetAttribute(child, "data", &value) == S_OK) *out = Cut(value);
        return true;
    };
    bool windFound = false;
    if (xml.GetChildNode(weather, "current_conditions", &current) == S_OK) {
        data(current, "condition", &record.dayWeather);
        data(current, "humidity", &record.humidityNow);
        windFound = data(current, "wind_condition", &record.dayWindForce);
    }
    // Falls back to the forecasts when the current conditions name a wind but no weather. Each
    // forecast overwrites the one before, so the last one with a value stays.
    if (record.dayWeather.isEmpty() && windFound) {
        std::vector<XmlNode> forecasts;
        xml.GetChildNodeList(weather, "forecast_conditions", &forecasts);
        for (XmlNode f : forecasts) data(f, "condition", &record.dayWeather);
    }
}

bool CWeatherRender::ParsePortalPage(const QString& page, const QDate& today, SWeatherData& record) {
    // The page is searched for today's date with month and day padded to two digits, as in 05月.
    // The entry starts one character after the date and ends before the next quote and closing
    // bracket.
    const QString date = QStringLiteral("%1年%2月%3日")
                             .arg(today.year())
                             .arg(today.month(), 2, 10, QLatin1Char('0'))
                             .arg(today.day(), 2, 10, QLatin1Char('0'));
    const qsizetype at = page.indexOf(date);
    if (at < 0) return false;
    const qsizetype from = at + date.size() + 1;
    if (from > page.size()) return false;
    const qsizetype end = page.indexOf(QStringLiteral("')"), from);
    // An unfinished or empty entry is refused. The record is written only after all these checks,
    // so a false result leaves it as it was.
    if (end < 0 || end <= from) return false;
    QString entry = page.mid(from, end - from);
    // Full-width commas are made plain first, so one split handles both kinds.
    entry.replace(QStringLiteral("，"), QStringLiteral(","));
    const QStringList fields = entry.split(QLatin1Char(','));
    // A short entry leaves its missing fields empty.
    auto field = [&](qsizetype i) { return i < fields.size() ? Cut(fields[i].mid(3)) : QString(); };
    record.dayWeather = field(0);
    record.dayWindForce = field(2);
    return true;
}

QString CWeatherRender::ToTraditional(const QString& text) {
    // A function-local static is built on first use and only once, even when several threads
    // arrive together.
    static COpenCC s2t(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
    return s2t.Convert(text);
}

QString CWeatherRender::ToSimplified(const QString& text) {
    static COpenCC t2s(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP);
    return t2s.Convert(text);
}

bool CWeatherRender::WantsTraditional(const QLocale& locale) {
    // Language and territory must both match: an English locale in Hong Kong gets no conversion.
    if (locale.language() != QLocale::Chinese) return false;
    const QLocale::Territory t = locale.territory();
    return t == QLocale::Taiwan || t == QLocale::HongKong || t == QLocale::Singapore;
}

SWeatherData CWeatherRender::CachedRecord() {
    std::lock_guard lock(g_cacheLock);
    return g_cache;
}

void CWeatherRender::StoreInCache(const SWeatherData& record) {
    std::lock_guard lock(g_cacheLock);
    g_cache = record;
}

void CWeatherRender::ClearCache() {
    StoreInCache(SWeatherData{});
}

// --- Requests --------------------------------------------------------------

void CWeatherRender::Report(const QString& text, const QString& secret) {
    QString notice = text.left(kNoticeMax);
    // The proxy password is masked before the notice leaves the renderer. The check for empty
    // matters, because replacing an empty string would put asterisks between all characters.
    if (!secret.isEmpty()) notice.replace(secret, QStringLiteral("***"));
    // The text lives only in this function, so the callback may use the pointer only during the
    // call.
    if (IRenderCallBacker* callback = m_callback)
        callback->OnRenderEvent(kRenderEventNotice, reinterpret_cast<const char16_t*>(notice.utf16()), 0);
}

QByteArray CWeatherRender::Get(QNetworkAccessManager& http, const SWeatherRequest& request) {
    const QString secret = request.useProxy ? request.proxyPassword : QString();
    const QUrl url = QUrl::fromEncoded(request.url, QUrl::StrictMode);
    // A relative or broken address is reported here instead of being handed to the network layer.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        Report(QStringLiteral("No valid weather service address: ") + QString::fromLatin1(request.url),
               secret);
        return {};
    }
    // The manager is reused for all requests of the thread, so the proxy is set each time. NoProxy
    // is set explicitly, or the proxy of an earlier request would stay in force.
    if (request.useProxy)
        http.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, request.proxyHost, quint16(request.proxyPort),
                                    request.proxyUser, request.proxyPassword));
    else
        http.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest r(url);
    // Neither read from nor written to a network cache, so each request really asks the service.
    // Redirects are not followed either; their answer is returned as it is.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setTransferTimeout(30000);
    if (!request.userAgent.isEmpty()) r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);

    // At least one byte, so a limit of 0 or less cannot make the reads below ask for a negative
    // length.
    const qsizetype limit = std::max(GetWeatherSettings().answerLimit, 1);
    QByteArray answer;
    bool full = false;
    QNetworkReply* reply = http.get(r);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        answer += reply->read(limit - answer.size());
        if (answer.size() >= limit && !full) {
            // Set before abort, which ends the request with a cancel error; the flag later tells
            // this wanted end from a real failure.
            full = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
        // The event loop does not notice the thread's stop event, so a timer looks at it every 50
        // ms and aborts the request.
        if (m_thread && m_thread->Stopping()) reply->abort();
    });
    stopWatch.start(50);
    // A reply that is already finished would not send its signal again, and the loop would not
    // end.
    if (!reply->isFinished()) loop.exec();
    stopWatch.stop();
    // Picks up bytes that arrived without a further readyRead, still within the limit.
    if (!full) answer += reply->read(limit - answer.size());
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const bool stopped = m_thread && m_thread->Stopping();
    // Error and text were read before this. The reply is deleted directly because the thread runs
    // no event loop between requests that would carry out a deleteLater.
    delete reply;
    // An answer cut at the limit counts as a success.
    if (full || error == QNetworkReply::NoError) return answer;
    // A status of the server (4xx, 5xx) still brings its page.
    const bool fromServer =
        (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
        error >= QNetworkReply::InternalServerError;
    if (fromServer && error != QNetworkReply::ProxyAuthenticationRequiredError) return answer;
    // A failure after the answer began is a failed read: no notice.
    if (answer.isEmpty() && !stopped) Report(QStringLiteral("Weather request failed: ") + errorText, secret);
    return {};
}

void CWeatherRender::FetchWeather() {
    // Set only while ThreadProc runs, so a call outside the thread's lifetime does nothing.
    if (!m_http) return;
    ComPtr<IWeather> w;
    {
        std::lock_guard lock(m_lock);
        // Takes its own reference under the lock, then works without it, so the slow requests do
        // not hold up the other threads.
        w = m_weather;
    }
    if (!w) return;
    const SWeatherSettings settings = GetWeatherSettings();
    SWeatherRequest request;
    request.useProxy = w->GetUseproxy() != 0;
    if (request.useProxy) {
        request.proxyHost = w->GetProxyServer();
        request.proxyPort = w->GetProxyPort();
        request.proxyUser = w->GetProxyUser();
        request.proxyPassword = w->GetProxyPsw();
    }
    // Starts from the present record, so fields this provider does not deliver keep their last
    // values.
    SWeatherData record = Record();
    const QDateTime now = LocalNow();
    const bool traditional = WantsTraditional(QLocale::system());
    const int32_t provider = w->GetServerType();
    if (provider == 0) {
        // One request per data type; the type is part of the signed text, so each gets its own
        // signature.
        auto ask = [&](const char* type) {
            request.url = SignedServiceUrl(settings.baseUrl[0], w->GetRegionCode(), QString::fromLatin1(type),
                                           now, settings.appId, settings.key);
            return request.url.isEmpty() ? QByteArray() : Get(*m_http, request);
        };
        QByteArray answer = ask("forecast3d");
        // The forecast is required: without it the record and its fetch time stay as they were.
        // The two requests after it are optional, and the second of them is sent only when the
        // first was answered.
        if (answer.isEmpty()) return;
        ParseSignedAnswer(answer, record);
        answer = ask("index");
        if (!answer.isEmpty()) {
            ParseSignedAnswer(answer, record);
            answer = ask("observe");
            if (!answer.isEmpty()) {
                ParseSignedAnswer(answer, record);
                if (traditional) {
                    for (QString* f : {&record.dayWeather, &record.nightWeather, &record.dayWindDirection,
                                       &record.nightWindDirection, &record.dayWindForce,
                                       &record.nightWindForce, &record.sunriseSunset, &record.firstIndex,
                                       &record.secondIndex, &record.temperatureNow, &record.humidityNow})
                        *f = ToTraditional(*f);
                }
            }
        }
    } else if (provider == 1) {
        request.url =
            XmlServiceUrl(settings.baseUrl[1], w->GetLanguage(), w->GetLatitude(), w->GetLongitud());
        request.userAgent =
            "Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.8.1.4) Gecko/20070515 Firefox/2.0.0.4";
        const QByteArray answer = Get(*m_http, request);
        if (answer.isEmpty()) return;
        ParseXmlAnswer(answer, record);
    } else {
        request.url = PortalUrl(settings.baseUrl[2], w->GetRegionName());
        const QByteArray answer = Get(*m_http, request);
        if (answer.isEmpty()) return;
        std::u16string page;
        lt::codepage::ToUtf16(answer.constData(), size_t(answer.size()), kCodePageGbk, page);
        // A page without an entry for today ends the fetch and leaves the stored record alone.
        if (!ParsePortalPage(QString::fromStdU16String(page), now.date(), record)) return;
        if (traditional) {
            record.dayWeather = ToTraditional(record.dayWeather);
            record.dayWindForce = ToTraditional(record.dayWindForce);
        }
    }
    // Reached only after a usable answer; the early returns above keep the old time, so a failed
    // fetch does not look fresh.
    record.fetchTime = NowFileTime();
    {
        std::lock_guard lock(m_recordLock);
        // The region code is taken from the stored record, not from the copy made before the
        // requests, so a code set in the meantime survives.
        record.regionCode = m_record.regionCode;
        m_record = record;
    }
    // The record lock is released before this one is taken, so the two are never held together
    // here.
    std::lock_guard lock(m_lock);
    SetComposedText();
}

// --- The thread ------------------------------------------------------------

bool CThrdGetWeather::Stopping() const {
    lt::CEvent* stop = StopEvent();
    // A thread without a stop event counts as stopping, so the work ends rather than running on
    // with no way to stop it.
    return !stop || stop->IsSet();
}

uint32_t CThrdGetWeather::ThreadProc() {
    lt::CEvent* stop = StopEvent();
    if (!stop) return 1;
    // Created on this thread because a QNetworkAccessManager must be used from the thread it
    // belongs to.
    QNetworkAccessManager http;
    m_render->m_http = &http;
    // Clears the pointer on every way out. It is declared after the manager and so destroyed
    // first, and the renderer never points to a dead manager.
    struct SReset {
        CWeatherRender* render;
        ~SReset() { render->m_http = nullptr; }
    } reset{m_render};

    const SWeatherData cached = CWeatherRender::CachedRecord();
    const uint64_t now = NowFileTime();
    // A time in the future, possible after the clock was set back, is tested first, since the
    // unsigned subtraction would wrap for it. kCacheAge is therefore in 100-ns units.
    const bool stale = cached.fetchTime > now || now - cached.fetchTime > kCacheAge;
    if (stale || cached.regionCode != m_render->RegionCode()) {
        m_render->FetchWeather();
        // After a failed fetch the record still has its earlier fetch time, so storing it does not
        // make old data look new.
        CWeatherRender::StoreInCache(m_render->Record());
    } else {
        // The cached weather is shown after a short delay that a stop request can cut short.
        if (stop->Wait(100)) return 1;
        m_render->LoadFromCache();
    }
    // The hour runs on the renderers' tick, so that a host can drive it.
    uint32_t start = GetItemPaintTick();
    // The wait doubles as the pause between looks at the tick, so a stop is noticed without
    // waiting for the next fetch.
    while (!stop->Wait(100)) {
        if (GetItemPaintTick() - start < kRefetchMs) continue;
        m_render->FetchWeather();
        // Read again after the fetch, so the interval runs from its end and a slow service does
        // not cause requests back to back.
        start = GetItemPaintTick();
    }
    return 1;
}
