// Weather item: which service and place to ask, what to show and how.
#include "Item.h"
#include "Kinds.h"

namespace showmodel {
namespace {

// The proxy password is kept only for the weather renderer's HTTP session;
// nothing here logs or shows it.
class CWeather final : public TPlainKind<CWeather, IWeather> {
public:
    CWeather() : TKind(ITEM_WEATHER, {5000, 0, 0, 0}) {}
    // Assigns the whole settings struct at once, proxy settings included, so a field added to m_f
    // is copied without a change here. A field placed outside m_f would be missed.
    void CopyKindFrom(const CWeather& o) { m_f = o.m_f; }

    // Fills the caller's structure and returns the same pointer. A null argument is allowed:
    // nothing is written and null comes back.
    LOGFONTW* GetLogFont(LOGFONTW* out) override {
        if (out) *out = m_f.logFont;
        return out;
    }
    uint32_t GetTextColor() override { return m_f.textColor; }
    int32_t GetIsMultiLine() override { return m_f.isMultiLine; }
    int32_t GetMoveType() override { return m_f.moveType; }
    int32_t GetMoveSpeed() override { return m_f.moveSpeed; }
    int32_t GetRemainTime() override { return m_f.remainTime; }
    // The text getters return a QString by value. Its data is shared until one side changes it, so
    // the call is cheap and a caller that edits the result leaves the item as it was.
    QString GetRegionName() override { return m_f.regionName; }
    int32_t GetIsShowWeather() override { return m_f.isShowWeather; }
    QString GetWeatherPrefix() override { return m_f.weatherPrefix; }
    int32_t GetIsShowTemperature() override { return m_f.isShowTemperature; }
    QString GetTemperaturePrefix() override { return m_f.temperaturePrefix; }
    int32_t GetIsShowWind() override { return m_f.isShowWind; }
    QString GetWindPrefix() override { return m_f.windPrefix; }
    int32_t GetIsShowAir() override { return m_f.isShowAir; }
    QString GetAirPrefix() override { return m_f.airPrefix; }
    int32_t GetIsShowUltraviolet() override { return m_f.isShowUltraviolet; }
    QString GetUltraviolet() override { return m_f.ultraviolet; }
    int32_t GetIsShowMovementIndex() override { return m_f.isShowMovementIndex; }
    QString GetMovementIndex() override { return m_f.movementIndex; }
    int32_t GetIsShowColdIndex() override { return m_f.isShowColdIndex; }
    QString GetColdIndex() override { return m_f.coldIndex; }
    int32_t GetIsShowHumidity() override { return m_f.isShowHumidity; }
    QString GetHumidity() override { return m_f.humidity; }
    int32_t GetIsShowHeatstroke() override { return m_f.isShowHeatstroke; }
    QString GetHeatstroke() override { return m_f.heatstroke; }
    int32_t GetServerType() override { return m_f.serverType; }
    QString GetRegionCode() override { return m_f.regionCode; }
    // The spelling has to match the interface: with "override", renaming the method here alone
    // would not compile.
    float GetLongitud() override { return m_f.longitud; }
    float GetLatitude() override { return m_f.latitude; }
    QString GetLanguage() override { return m_f.language; }
    int32_t GetUseproxy() override { return m_f.useproxy; }
    QString GetProxyServer() override { return m_f.proxyServer; }
    int32_t GetProxyPort() override { return m_f.proxyPort; }
    QString GetProxyUser() override { return m_f.proxyUser; }
    QString GetProxyPsw() override { return m_f.proxyPsw; }
    // The setters store what they are given, with no range check and no notification, so a reader
    // of these fields has to cope with any value.
    void SetLogFont(LOGFONTW v) override { m_f.logFont = v; }
    void SetTextColor(uint32_t v) override { m_f.textColor = v; }
    void SetIsMultiLine(int32_t v) override { m_f.isMultiLine = v; }
    void SetMoveType(int32_t v) override { m_f.moveType = v; }
    void SetMoveSpeed(int32_t v) override { m_f.moveSpeed = v; }
    void SetRemainTime(int32_t v) override { m_f.remainTime = v; }
    void SetRegionName(const QString& v) override { m_f.regionName = v; }
    // The switches are plain integers and are not reduced to 0 or 1: after a call with 2 the
    // getter returns 2. Test them for non-zero rather than comparing with 1.
    void SetIsShowWeather(int32_t v) override { m_f.isShowWeather = v; }
    void SetWeatherPrefix(const QString& v) override { m_f.weatherPrefix = v; }
    void SetIsShowTemperature(int32_t v) override { m_f.isShowTemperature = v; }
    void SetTemperaturePrefix(const QString& v) override { m_f.temperaturePrefix = v; }
    void SetIsShowWind(int32_t v) override { m_f.isShowWind = v; }
    void SetWindPrefix(const QString& v) override { m_f.windPrefix = v; }
    void SetIsShowAir(int32_t v) override { m_f.isShowAir = v; }
    void SetAirPrefix(const QString& v) override { m_f.airPrefix = v; }
    // A switch and its text are independent. Turning the switch off keeps the text, so turning it
    // on again brings back the earlier wording.
    void SetIsShowUltraviolet(int32_t v) override { m_f.isShowUltraviolet = v; }
    void SetUltraviolet(const QString& v) override { m_f.ultraviolet = v; }
    void SetIsShowMovementIndex(int32_t v) override { m_f.isShowMovementIndex = v; }
    void SetMovementIndex(const QString& v) override { m_f.movementIndex = v; }
    void SetIsShowColdIndex(int32_t v) override { m_f.isShowColdIndex = v; }
    void SetColdIndex(const QString& v) override { m_f.coldIndex = v; }
    void SetIsShowHumidity(int32_t v) override { m_f.isShowHumidity = v; }
    void SetHumidity(const QString& v) override { m_f.humidity = v; }
    void SetIsShowHeatstroke(int32_t v) override { m_f.isShowHeatstroke = v; }
    void SetHeatstroke(const QString& v) override { m_f.heatstroke = v; }
    void SetServerType(int32_t v) override { m_f.serverType = v; }
    void SetRegionCode(const QString& v) override { m_f.regionCode = v; }
    void SetLongitud(float v) override { m_f.longitud = v; }
    void SetLatitude(float v) override { m_f.latitude = v; }
    void SetLanguage(const QString& v) override { m_f.language = v; }
    // Changes only the switch. Server, port, user and password stay stored while it is 0.
    void SetUseproxy(int32_t v) override { m_f.useproxy = v; }
    void SetProxyServer(const QString& v) override { m_f.proxyServer = v; }
    void SetProxyPort(int32_t v) override { m_f.proxyPort = v; }
    void SetProxyUser(const QString& v) override { m_f.proxyUser = v; }
    void SetProxyPsw(const QString& v) override { m_f.proxyPsw = v; }

private:
    // The initialisers here are the defaults of a new item, as the constructor sets none of these
    // fields itself. Changing one changes every weather item created afterwards whose field is not
    // set explicitly.
    struct {
        LOGFONTW logFont = DefaultFont(400);
        uint32_t textColor = 0xFFFFFFFF;
        int32_t isMultiLine = 1;
        int32_t moveType = 0;
        int32_t moveSpeed = 5;
        int32_t remainTime = 20;
        QString regionName;
        // Weather, temperature and wind start switched on; the air, ultraviolet, movement, cold,
        // humidity and heatstroke parts start switched off.
        int32_t isShowWeather = 1;
        QString weatherPrefix;
        int32_t isShowTemperature = 1;
        QString temperaturePrefix;
        int32_t isShowWind = 1;
        QString windPrefix;
        int32_t isShowAir = 0;
        QString airPrefix;
        int32_t isShowUltraviolet = 0;
        QString ultraviolet;
        int32_t isShowMovementIndex = 0;
        QString movementIndex;
        int32_t isShowColdIndex = 0;
        QString coldIndex;
        int32_t isShowHumidity = 0;
        QString humidity;
        int32_t isShowHeatstroke = 0;
        QString heatstroke;
        // Starts at -1, so a new item can be told from one that was given type 0.
        int32_t serverType = -1;
        QString regionCode;
        // A float keeps about seven significant digits: near 121 degrees neighbouring values lie
        // about 0.000008 apart, so a coordinate read back may differ in its last decimals. The
        // default 0, 0 is also a valid position and cannot by itself show that no place was set.
        float longitud = 0.0f;
        float latitude = 0.0f;
        // The one text that does not start empty.
        QString language = QStringLiteral("en");
        int32_t useproxy = 0;
        QString proxyServer;
        int32_t proxyPort = 80;
        QString proxyUser;
        QString proxyPsw;
    } m_f;
};

}  // namespace

// The non-throwing form of new gives null when the object cannot be allocated, so the result has
// to be checked before use.
IItem* NewWeather() {
    return new (std::nothrow) CWeather;
}

}  // namespace showmodel
