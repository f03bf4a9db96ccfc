// The weather item (kind 14). Its renderer plays a private region whose one
// multi-line text item carries the composed weather text; a fetch thread of
// its own fills the weather record from one of three web services and sets
// the new text, which the region's item updater turns into fresh pages.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <memory>
#include <mutex>

#include "DIBRender.h"
#include "render/IRegionRender.h"
#include "showmodel/ItemKinds.h"

class QNetworkAccessManager;
class CThrdGetWeather;

// What one fetch leaves: texts as the services gave them (see the parsers).
struct SWeatherData {
    QString dayWeather, nightWeather;
    QString dayWindDirection, nightWindDirection;
    QString dayWindForce, nightWindForce;
    QString sunriseSunset;  // "hh:mm|hh:mm"
    QString firstIndex, secondIndex;
    QString temperatureNow, humidityNow;
    uint64_t fetchTime = 0;  // UTC file time of the last successful fetch
    QString regionCode;
};

// One GET as the fetch thread makes it.
struct SWeatherRequest {
    QByteArray url;  // already percent-encoded
    QByteArray userAgent;
    bool useProxy = false;
    QString proxyHost, proxyUser, proxyPassword;
    int32_t proxyPort = 0;
};

class CWeatherRender : public CDIBRender {
public:
    CWeatherRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT RefreshContent() override;
    HRESULT PrepareFrame() override;
    HRESULT SkipFrame() override;
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;

    // Fetch thread: fetch and parse by the item's "serverType", then stamp
    // the record and set the new text.
    void FetchWeather();
    // Fetch thread: the shared cache into the record, then a rebuild.
    void LoadFromCache();

    // The text the private item shows now; its record, copied under the lock.
    QString ShownText();
    SWeatherData Record();
    QString RegionCode();
    // The private text item and region (for inspection).
    lt::ComPtr<IItem> TextItem();
    lt::ComPtr<IRegion> PrivateRegion();

    // --- The pieces, for the fetch thread and for callers that check them ---
    // Percent-encoding of a text's UTF-8 bytes (letters, digits, "-", ".",
    // "~" kept, a space as "+"), at most 1023 characters.
    static QByteArray UrlEncode(const QString& text);
    static QByteArray UrlEncodeBytes(const QByteArray& bytes);
    // Base64 of the HMAC-SHA1 of text under key.
    static QByteArray Sign(const QByteArray& text, const QByteArray& key);
    // The signed service's request address for one answer type at a local
    // time; empty when the region code is empty.
    static QByteArray SignedServiceUrl(const QString& base, const QString& regionCode, const QString& type,
                                       const QDateTime& localTime, const QString& appId, const QString& key);
    static QByteArray XmlServiceUrl(const QString& base, const QString& language, float latitude,
                                    float longitude);
    static QByteArray PortalUrl(const QString& base, const QString& regionName);
    // The parsers fill only what their answer holds.
    static void ParseSignedAnswer(const QByteArray& answer, SWeatherData& record);
    static void ParseXmlAnswer(const QByteArray& answer, SWeatherData& record);
    // False (record unchanged) without today's entry.
    static bool ParsePortalPage(const QString& page, const QDate& today, SWeatherData& record);
    // Simplified to traditional Chinese characters and back (OpenCC); the
    // text unchanged when the conversion cannot be loaded.
    static QString ToTraditional(const QString& text);
    static QString ToSimplified(const QString& text);
    // Chinese of Taiwan, Hong Kong or Singapore: the locales that see
    // traditional characters.
    static bool WantsTraditional(const QLocale& locale);

    static QString GetWeatherText(int32_t code);
    // Direction (0) or force (1) text of a wind code; "" outside 0..9.
    static QString GetWindText(int32_t code, int32_t force);
    // The shown text from a record and the item's settings; daytime tells
    // whether the sunrise and sunset field holds the current time.
    static QString ComposeWeatherText(const SWeatherData& record, IWeather* weather,
                                      bool (*daytime)(const QString& window));
    // The text item's effect type for a "MoveType".
    static int32_t EffectTypeOf(int32_t moveType);

    // The process-wide cache of the last fetch (copied under its lock).
    static SWeatherData CachedRecord();
    static void StoreInCache(const SWeatherData& record);
    static void ClearCache();

protected:
    ~CWeatherRender() override;

private:
    friend class CThrdGetWeather;
    void EndThread();
    HRESULT MakeRegionRender();
    void SetUpTextItem();
    void RebuildSubRegion();
    void SetComposedText();
    // One GET; the answer, or empty after a failure (reported once).
    QByteArray Get(QNetworkAccessManager& http, const SWeatherRequest& request);
    void Report(const QString& text, const QString& secret);

    // Lock order: m_lock, then m_recordLock. Recursive: the inner region
    // render runs under it and reports through this render's callback, whose
    // host may call this render again.
    std::recursive_mutex m_lock;  // the region render, the private objects, rebuilds
    lt::ComPtr<IWeather> m_weather;
    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IRegion> m_region;
    lt::ComPtr<IItem> m_textItem;
    lt::ComPtr<IMultiLineText> m_text;
    lt::ComPtr<IRegionRender> m_regionRender;
    std::unique_ptr<CThrdGetWeather> m_thread;
    std::mutex m_recordLock;
    SWeatherData m_record;
    QNetworkAccessManager* m_http = nullptr;  // the fetch thread's, while it runs
};
