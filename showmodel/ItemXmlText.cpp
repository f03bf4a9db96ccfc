// Kind parts of the items that draw text: single-line and multi-line text,
// clock, timer, weather, the sensor readings and the score board.
#include <functional>
#include <tuple>
#include <type_traits>

#include "FileSource.h"
#include "PrjXml.h"

namespace showmodel::xml {
namespace {

template <class K>
LOGFONTW FontOf(K* k, LOGFONTW* (K::*get)(LOGFONTW*)) {
    LOGFONTW f;
    (k->*get)(&f);
    return f;
}

#define INT(name, setter) ReadInt(x, el, name, [&](int32_t v) { k->setter(v); })
#define WORD(name, setter) ReadWord(x, el, name, [&](uint32_t v) { k->setter(v); })
#define FLOAT(name, setter) ReadFloat(x, el, name, [&](float v) { k->setter(v); })
#define TEXT(name, setter) ReadText(x, el, name, [&](const QString& v) { k->setter(v); })
// Fonts are read over the item's current font, so fields the file leaves out
// (the clip precision always) keep their values.
#define FONT(name, getter, setter)                                                    \
    do {                                                                              \
        LOGFONTW f = FontOf(k.Get(), &std::remove_reference_t<decltype(*k)>::getter); \
        GetFont(x, el, name, f);                                                      \
        k->setter(f);                                                                 \
    } while (0)
#define FACE(K)             \
    auto k = Face<K>(item); \
    if (!k) return E_NOINTERFACE
#define WFACE(K)            \
    auto k = Face<K>(item); \
    if (!k) return

// "SpeedByFrame" is read back as an integer: only its whole part returns.
void ReadWholeSpeed(CXMLHelper& x, XmlNode el, const std::function<void(float)>& set) {
    int32_t v;
    if (GetInt(x, el, "SpeedByFrame", v)) set(float(v));
}

void WriteSingleLine(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(ISingleLineText);
    PutWord(x, el, "TextColor", k->GetTextColor());
    PutFont(x, el, "LogFont", FontOf(k.Get(), &ISingleLineText::GetLogFont));
    PutText(x, el, "Text", k->GetText());
    PutFileSource(x, el, "FileSource", OwnSource(k.Get()).Get());
    PutInt(x, el, "IsFromFile", k->GetIsFromFile());
    PutInt(x, el, "IsScroll", k->GetIsScroll());
    PutFloat(x, el, "Speed", k->GetSpeed());
    PutInt(x, el, "IsHeadConnectTail", k->GetIsHeadConnectTail());
    PutInt(x, el, "WordSpacing", k->GetWordSpacing());
    PutInt(x, el, "RepeatCount", k->GetRepeatCount());
    PutInt(x, el, "IsScrollByTime", k->GetIsScrollByTime());
    PutInt(x, el, "PlayLenth", k->GetPlayLenth());
    PutInt(x, el, "MoveDir", k->GetMoveDir());
    PutInt(x, el, "IfSpeedByFrame", k->GetIfSpeedByFrame());
    PutFloat(x, el, "SpeedByFrame", k->GetSpeedByFrame());
    PutInt(x, el, "WordType", k->GetWordType());
}
HRESULT ReadSingleLine(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(ISingleLineText);
    WORD("TextColor", SetTextColor);
    FONT("LogFont", GetLogFont, SetLogFont);
    TEXT("Text", SetText);
    if (auto src = OwnSource(k.Get())) GetFileSource(x, el, "FileSource", src.Get());
    INT("IsFromFile", SetIsFromFile);
    INT("IsScroll", SetIsScroll);
    FLOAT("Speed", SetSpeed);
    INT("IsHeadConnectTail", SetIsHeadConnectTail);
    INT("WordSpacing", SetWordSpacing);
    INT("RepeatCount", SetRepeatCount);
    INT("IsScrollByTime", SetIsScrollByTime);
    INT("PlayLenth", SetPlayLenth);
    INT("MoveDir", SetMoveDir);
    INT("IfSpeedByFrame", SetIfSpeedByFrame);
    ReadWholeSpeed(x, el, [&](float v) { k->SetSpeedByFrame(v); });
    // Files from before the word type have none: plain words.
    XmlNode wordType;
    if (x.GetChildNode(el, "WordType", &wordType) != S_OK)
        k->SetWordType(0);
    else
        INT("WordType", SetWordType);
    return S_OK;
}

void WriteMultiLine(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(IMultiLineText);
    PutInt(x, el, "SourceType", k->GetSourceType());
    PutWord(x, el, "TextColor", k->GetTextColor());
    PutFont(x, el, "LogFont", FontOf(k.Get(), &IMultiLineText::GetLogFont));
    PutInt(x, el, "RepeatCount", k->GetRepeatCount());
    PutFloat(x, el, "Speed", k->GetSpeed());
    PutInt(x, el, "IsScrollByTime", k->GetIsScrollByTime());
    PutInt(x, el, "IsScroll", k->GetIsScroll());
    PutInt(x, el, "PlayLenth", k->GetPlayLenth());
    PutText(x, el, "Text", k->GetText());
    PutInt(x, el, "IfSpeedByFrame", k->GetIfSpeedByFrame());
    PutFloat(x, el, "SpeedByFrame", k->GetSpeedByFrame());
    PutInt(x, el, "centeralAlign", k->GetCenteralAlign());
    PutFileSource(x, el, "FileSource", OwnSource(k.Get()).Get());
}
HRESULT ReadMultiLine(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(IMultiLineText);
    INT("SourceType", SetSourceType);
    WORD("TextColor", SetTextColor);
    TEXT("Text", SetText);
    FONT("LogFont", GetLogFont, SetLogFont);
    INT("RepeatCount", SetRepeatCount);
    FLOAT("Speed", SetSpeed);
    INT("IsScrollByTime", SetIsScrollByTime);
    INT("IsScroll", SetIsScroll);
    INT("PlayLenth", SetPlayLenth);
    INT("IfSpeedByFrame", SetIfSpeedByFrame);
    ReadWholeSpeed(x, el, [&](float v) { k->SetSpeedByFrame(v); });
    INT("centeralAlign", SetCenteralAlign);
    if (auto src = OwnSource(k.Get())) GetFileSource(x, el, "FileSource", src.Get());
    return S_OK;
}

void PutScale(CXMLHelper& x, XmlNode el, const char* name, const SClockScale& s) {
    XmlNode e;
    if (LT_FAILED(AddElement(x, el, name, &e))) return;
    PutWord(x, e, "Clr", s.Clr);
    PutInt(x, e, "Shape", s.Shape);
    PutInt(x, e, "Width", s.Width);
    PutInt(x, e, "Height", s.Height);
    x.EndAddChild(e);
}
void GetScale(CXMLHelper& x, XmlNode el, const char* name, SClockScale& s) {
    XmlNode e;
    if (x.GetChildNode(el, name, &e) != S_OK) return;
    GetWord(x, e, "Clr", s.Clr);
    GetInt(x, e, "Shape", s.Shape);
    GetInt(x, e, "Width", s.Width);
    GetInt(x, e, "Height", s.Height);
}

// The font fields the digital and the analog record share, in the order
// both elements hold them.
template <class R>
void PutClockFont(CXMLHelper& x, XmlNode el, const R& p) {
    PutUInt(x, el, "Flags", p.Flags);
    PutText(x, el, "Name", FromName32(p.Name));
    PutInt(x, el, "IsStrikeOut", p.IsStrikeOut);
    PutInt(x, el, "Weight", p.Weight);
    PutInt(x, el, "ftSize", p.ftSize);
    PutUInt(x, el, "ftColor", p.ftColor);
    PutInt(x, el, "bItalic", p.bItalic);
    PutInt(x, el, "bUnderline", p.bUnderline);
    PutInt(x, el, "bBold", p.bBold);
    PutInt(x, el, "CharSet", p.CharSet);
}
template <class R>
void GetClockFont(CXMLHelper& x, XmlNode el, R& p) {
    GetUInt(x, el, "Flags", p.Flags);
    QString name;
    if (GetText(x, el, "Name", name)) ToName32(name, p.Name);
    GetInt(x, el, "IsStrikeOut", p.IsStrikeOut);
    GetInt(x, el, "Weight", p.Weight);
    GetInt(x, el, "ftSize", p.ftSize);
    GetUInt(x, el, "ftColor", p.ftColor);
    GetInt(x, el, "bItalic", p.bItalic);
    GetInt(x, el, "bUnderline", p.bUnderline);
    GetInt(x, el, "bBold", p.bBold);
    GetInt(x, el, "CharSet", p.CharSet);
}

void WriteClock(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(IClock);
    PutInt(x, el, "IsAnolog", k->GetIsAnolog());
    PutInt(x, el, "Offset", k->GetOffset());
    PutText(x, el, "Text", k->GetText());
    XmlNode d;
    if (const SDigitalClockParam* p = k->GetDigitalClock();
        p && LT_SUCCEEDED(AddElement(x, el, "DigtalClock", &d))) {
        PutClockFont(x, d, *p);
        x.EndAddChild(d);
    }
    const SAnalogClockParam* a = k->GetAnalogClock();
    if (!a) return;
    XmlNode e;
    if (LT_SUCCEEDED(AddElement(x, el, "AnologClock", &e))) {
        PutInt(x, e, "Shape", a->Shape);
        PutClockFont(x, e, *a);
        PutWord(x, e, "HourPinClr", a->HourPinClr);
        PutWord(x, e, "MinutePinClr", a->MinutePinClr);
        PutWord(x, e, "SecondPinClr", a->SecondPinClr);
        PutInt(x, e, "TextOffset", a->TextOffset);
        PutInt(x, e, "DateOffset", a->DateOffset);
        PutInt(x, e, "LunarOffset", a->LunarOffset);
        PutInt(x, e, "WeekOffset", a->WeekOffset);
        x.EndAddChild(e);
    }
    PutScale(x, el, "HhourScale", a->HhourScale);
    PutScale(x, el, "MinuteScale", a->MinuteScale);
}
HRESULT ReadClock(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(IClock);
    int32_t analog;
    if (!GetInt(x, el, "IsAnolog", analog)) return E_FAIL;
    k->SetIsAnolog(analog);
    INT("Offset", SetOffset);
    TEXT("Text", SetText);
    SDigitalClockParam* d = k->GetDigitalClock();
    SAnalogClockParam* a = k->GetAnalogClock();
    if (!d || !a) return E_FAIL;
    XmlNode de;
    if (x.GetChildNode(el, "DigtalClock", &de) == S_OK) GetClockFont(x, de, *d);
    XmlNode ae;
    if (x.GetChildNode(el, "AnologClock", &ae) != S_OK || !GetInt(x, ae, "Shape", a->Shape)) return E_FAIL;
    GetClockFont(x, ae, *a);
    GetScale(x, el, "HhourScale", a->HhourScale);
    GetScale(x, el, "MinuteScale", a->MinuteScale);
    GetWord(x, ae, "HourPinClr", a->HourPinClr);
    GetWord(x, ae, "MinutePinClr", a->MinutePinClr);
    GetWord(x, ae, "SecondPinClr", a->SecondPinClr);
    GetInt(x, ae, "TextOffset", a->TextOffset);
    GetInt(x, ae, "DateOffset", a->DateOffset);
    GetInt(x, ae, "LunarOffset", a->LunarOffset);
    GetInt(x, ae, "WeekOffset", a->WeekOffset);
    return S_OK;
}

void WriteWeather(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(IWeather);
    PutFont(x, el, "LogFont", FontOf(k.Get(), &IWeather::GetLogFont));
    PutWord(x, el, "TextColor", k->GetTextColor());
    PutInt(x, el, "IsMultiLine", k->GetIsMultiLine());
    PutInt(x, el, "MoveType", k->GetMoveType());
    PutInt(x, el, "MoveSpeed", k->GetMoveSpeed());
    PutInt(x, el, "RemainTime", k->GetRemainTime());
    PutText(x, el, "RegionName", k->GetRegionName());
    PutInt(x, el, "IsShowWeather", k->GetIsShowWeather());
    PutText(x, el, "WeatherPrefix", k->GetWeatherPrefix());
    PutInt(x, el, "IsShowTemperature", k->GetIsShowTemperature());
    PutText(x, el, "TemperaturePrefix", k->GetTemperaturePrefix());
    PutInt(x, el, "IsShowWind", k->GetIsShowWind());
    PutText(x, el, "WindPrefix", k->GetWindPrefix());
    PutInt(x, el, "IsShowAir", k->GetIsShowAir());
    PutText(x, el, "AirPrefix", k->GetAirPrefix());
    PutInt(x, el, "IsShowUltraviolet", k->GetIsShowUltraviolet());
    PutText(x, el, "Ultraviolet", k->GetUltraviolet());
    PutInt(x, el, "IsShowMovementIndex", k->GetIsShowMovementIndex());
    PutText(x, el, "MovementIndex", k->GetMovementIndex());
    PutInt(x, el, "IsShowColdIndex", k->GetIsShowColdIndex());
    PutText(x, el, "ColdIndex", k->GetColdIndex());
    PutInt(x, el, "IsShowHumidity", k->GetIsShowHumidity());
    PutText(x, el, "Humidity", k->GetHumidity());
    PutInt(x, el, "IsShowHeatstroke", k->GetIsShowHeatstroke());
    PutText(x, el, "Heatstroke", k->GetHeatstroke());
    PutInt(x, el, "serverType", k->GetServerType());
    PutText(x, el, "regionCode", k->GetRegionCode());
    PutFloat(x, el, "longitud", k->GetLongitud());
    PutFloat(x, el, "latitude", k->GetLatitude());
    PutText(x, el, "Language", k->GetLanguage());
    PutInt(x, el, "useproxy", k->GetUseproxy());
    PutText(x, el, "proxyServer", k->GetProxyServer());
    PutInt(x, el, "proxyPort", k->GetProxyPort());
    PutText(x, el, "proxyUser", k->GetProxyUser());
    // Stored as text: players on other machines read it from the same file.
    PutText(x, el, "proxyPsw", k->GetProxyPsw());
}
HRESULT ReadWeather(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(IWeather);
    FONT("LogFont", GetLogFont, SetLogFont);
    WORD("TextColor", SetTextColor);
    INT("IsMultiLine", SetIsMultiLine);
    INT("MoveType", SetMoveType);
    INT("MoveSpeed", SetMoveSpeed);
    INT("RemainTime", SetRemainTime);
    TEXT("RegionName", SetRegionName);
    INT("IsShowWeather", SetIsShowWeather);
    TEXT("WeatherPrefix", SetWeatherPrefix);
    INT("IsShowTemperature", SetIsShowTemperature);
    TEXT("TemperaturePrefix", SetTemperaturePrefix);
    INT("IsShowWind", SetIsShowWind);
    TEXT("WindPrefix", SetWindPrefix);
    INT("IsShowAir", SetIsShowAir);
    TEXT("AirPrefix", SetAirPrefix);
    INT("IsShowUltraviolet", SetIsShowUltraviolet);
    TEXT("Ultraviolet", SetUltraviolet);
    INT("IsShowMovementIndex", SetIsShowMovementIndex);
    TEXT("MovementIndex", SetMovementIndex);
    INT("IsShowColdIndex", SetIsShowColdIndex);
    TEXT("ColdIndex", SetColdIndex);
    INT("IsShowHumidity", SetIsShowHumidity);
    TEXT("Humidity", SetHumidity);
    INT("IsShowHeatstroke", SetIsShowHeatstroke);
    TEXT("Heatstroke", SetHeatstroke);
    INT("serverType", SetServerType);
    TEXT("regionCode", SetRegionCode);
    FLOAT("longitud", SetLongitud);
    FLOAT("latitude", SetLatitude);
    TEXT("Language", SetLanguage);
    INT("useproxy", SetUseproxy);
    TEXT("proxyServer", SetProxyServer);
    INT("proxyPort", SetProxyPort);
    TEXT("proxyUser", SetProxyUser);
    TEXT("proxyPsw", SetProxyPsw);
    return S_OK;
}

void WriteTimer(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(ICalcTime);
    PutInt(x, el, "BeToEndTime", k->GetBeToEndTime());
    PutInt(x, el, "Style", k->GetStyle());
    PutInt(x, el, "IsMultiLine", k->GetIsMultiLine());
    PutText(x, el, "Prefix", k->GetPrefix());
    PutTime(x, el, "EndDateTime", k->GetEndDateTime());
    PutInt(x, el, "ShowFormat", k->GetShowFormat());
    PutFont(x, el, "LogFont", FontOf(k.Get(), &ICalcTime::GetLogFont));
    PutWord(x, el, "TextColor", k->GetTextColor());
    PutInt(x, el, "IsShowDayCount", k->GetIsShowDayCount());
    PutWord(x, el, "DayCountColor", k->GetDayCountColor());
    PutInt(x, el, "IsShowHourCount", k->GetIsShowHourCount());
    PutWord(x, el, "HourCountColor", k->GetHourCountColor());
    PutInt(x, el, "IsShowMinuteCount", k->GetIsShowMinuteCount());
    PutWord(x, el, "MinuteCountColor", k->GetMinuteCountColor());
    PutInt(x, el, "IsShowSecondCount", k->GetIsShowSecondCount());
    PutWord(x, el, "secondCountColor", k->GetSecondCountColor());
}
bool NotBefore(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const auto key = [](const SYSTEMTIME& t) {
        return std::tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    };
    return key(a) >= key(b);
}
HRESULT ReadTimer(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(ICalcTime);
    int32_t style;
    if (!GetInt(x, el, "Style", style)) return E_FAIL;
    k->SetStyle(style);
    INT("IsMultiLine", SetIsMultiLine);
    TEXT("Prefix", SetPrefix);
    SYSTEMTIME end;
    if (GetTime(x, el, "EndDateTime", end)) k->SetEndDateTime(end);
    INT("ShowFormat", SetShowFormat);
    FONT("LogFont", GetLogFont, SetLogFont);
    WORD("TextColor", SetTextColor);
    INT("IsShowDayCount", SetIsShowDayCount);
    WORD("DayCountColor", SetDayCountColor);
    INT("IsShowHourCount", SetIsShowHourCount);
    WORD("HourCountColor", SetHourCountColor);
    INT("IsShowMinuteCount", SetIsShowMinuteCount);
    WORD("MinuteCountColor", SetMinuteCountColor);
    INT("IsShowSecondCount", SetIsShowSecondCount);
    WORD("secondCountColor", SetSecondCountColor);
    int32_t toEnd;
    if (GetInt(x, el, "BeToEndTime", toEnd))
        k->SetBeToEndTime(toEnd);
    else  // older files: count down while the end lies ahead
        k->SetBeToEndTime(NotBefore(k->GetEndDateTime(), lt::GetLocalTime()) ? 1 : 0);
    return S_OK;
}

// The text settings every sensor reading shares.
template <class K>
void PutSensorText(CXMLHelper& x, XmlNode el, K* k) {
    PutFont(x, el, "Font", FontOf(k, &K::GetFont));
    PutWord(x, el, "textColor", k->GetTextColor());
    PutInt(x, el, "bTransparent", k->GetBTransparent());
    PutText(x, el, "prevfix", k->GetPrevfix());
    PutText(x, el, "suffix", k->GetSuffix());
}
template <class K>
void GetSensorText(CXMLHelper& x, XmlNode el, lt::ComPtr<K>& k) {
    FONT("Font", GetFont, SetFont);
    WORD("textColor", SetTextColor);
    INT("bTransparent", SetBTransparent);
    TEXT("prevfix", SetPrevfix);
    TEXT("suffix", SetSuffix);
}

template <class K>
void WriteAligned(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(K);
    PutSensorText(x, el, k.Get());
    PutInt(x, el, "Alignment", k->GetAlignment());
}
template <class K>
HRESULT ReadAligned(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(K);
    GetSensorText(x, el, k);
    INT("Alignment", SetAlignment);
    return S_OK;
}

void WriteTemperature(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(ITemperature);
    PutSensorText(x, el, k.Get());
    PutInt(x, el, "sourceType", k->GetSourceType());
    PutInt(x, el, "sourceIndex", k->GetSourceIndex());
    PutInt(x, el, "bShowAsFahrenheit", k->GetBShowAsFahrenheit());
    PutInt(x, el, "Alignment", k->GetAlignment());
}
HRESULT ReadTemperature(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(ITemperature);
    GetSensorText(x, el, k);
    INT("sourceType", SetSourceType);
    INT("sourceIndex", SetSourceIndex);
    INT("bShowAsFahrenheit", SetBShowAsFahrenheit);
    INT("Alignment", SetAlignment);
    return S_OK;
}

void WriteNoise(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(INoise);
    PutSensorText(x, el, k.Get());
    PutInt(x, el, "Alignment", k->GetAlignment());
    PutText(x, el, "ComNumt", k->GetComNumt());
    PutFloat(x, el, "Longitude", k->GetLongitude());
    PutFloat(x, el, "Latitude", k->GetLatitude());
    PutInt(x, el, "bShowText", k->GetBShowText());
    PutInt(x, el, "bShowPic", k->GetBShowPic());
    PutInt(x, el, "TextX", k->GetTextX());
    PutInt(x, el, "TextY", k->GetTextY());
}
HRESULT ReadNoise(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(INoise);
    GetSensorText(x, el, k);
    INT("Alignment", SetAlignment);
    TEXT("ComNumt", SetComNumt);
    FLOAT("Longitude", SetLongitude);
    FLOAT("Latitude", SetLatitude);
    INT("bShowPic", SetBShowPic);
    INT("bShowText", SetBShowText);
    INT("TextX", SetTextX);
    INT("TextY", SetTextY);
    return S_OK;
}

void WriteScore(CXMLHelper& x, XmlNode el, IItem* item) {
    WFACE(IScore);
    PutInt(x, el, "BackTransparent", k->GetBackTransparent());
    PutInt(x, el, "TotalTime", k->GetTotalTime());
    PutInt(x, el, "IsShowTime", k->GetIsShowTime());
    PutInt(x, el, "IsShowScore", k->GetIsShowScore());
    PutInt(x, el, "IsCountDown", k->GetIsCountDown());
    PutInt(x, el, "IsPicBottomShow", k->GetIsPicBottomShow());
    PutInt(x, el, "TimeX", k->GetTimeX());
    PutInt(x, el, "TimeY", k->GetTimeY());
    PutInt(x, el, "PicBottomY", k->GetPicBottomY());
    PutWord(x, el, "TimeColor", k->GetTimeColor());
    PutWord(x, el, "ScoreColorM", k->GetScoreColorM());
    PutWord(x, el, "ScoreColorG", k->GetScoreColorG());
    PutFont(x, el, "LogFontTime", FontOf(k.Get(), &IScore::GetLogFontTime));
    PutFont(x, el, "LogFontM", FontOf(k.Get(), &IScore::GetLogFontM));
    PutFont(x, el, "LogFontG", FontOf(k.Get(), &IScore::GetLogFontG));
    PutText(x, el, "TextM1", k->GetTextM1());
    PutText(x, el, "TextM2", k->GetTextM2());
    PutText(x, el, "TextG1", k->GetTextG1());
    PutText(x, el, "TextG2", k->GetTextG2());
    PutInt(x, el, "ScoreM", k->GetScoreM());
    PutText(x, el, "ScoreMid", k->GetScoreMid());
    PutInt(x, el, "ScoreG", k->GetScoreG());
    PutInt(x, el, "TextDistance1", k->GetTextDistance1());
    PutInt(x, el, "TextDistance2", k->GetTextDistance2());
    lt::ComPtr<IFileSource> m, g;
    k->GetFileSourceM(m.Put());
    k->GetFileSourceG(g.Put());
    PutFileSource(x, el, "FileSourceM", m.Get());
    PutFileSource(x, el, "FileSoureG", g.Get());
    PutInt(x, el, "ScoreX", k->GetScoreX());
    PutInt(x, el, "ScoreY", k->GetScoreY());
    PutInt(x, el, "IsShowPic", k->GetIsShowPic());
    PutInt(x, el, "PicXM", k->GetPicXM());
    PutInt(x, el, "PicYM", k->GetPicYM());
    PutInt(x, el, "PicWidthM", k->GetPicWidthM());
    PutInt(x, el, "PicXHeightM", k->GetPicXHeightM());
    PutInt(x, el, "PicXG", k->GetPicXG());
    PutInt(x, el, "PicYG", k->GetPicYG());
    PutInt(x, el, "PicWidthG", k->GetPicWidthG());
    PutInt(x, el, "PicHeightG", k->GetPicHeightG());
    PutInt(x, el, "IsPicSameAsM", k->GetIsPicSameAsM());
}
HRESULT ReadScore(CXMLHelper& x, XmlNode el, IItem* item) {
    FACE(IScore);
    INT("BackTransparent", SetBackTransparent);
    INT("TotalTime", SetTotalTime);
    INT("IsShowTime", SetIsShowTime);
    INT("IsShowScore", SetIsShowScore);
    INT("IsCountDown", SetIsCountDown);
    INT("IsPicBottomShow", SetIsPicBottomShow);
    INT("TimeX", SetTimeX);
    INT("TimeY", SetTimeY);
    INT("PicBottomY", SetPicBottomY);
    WORD("TimeColor", SetTimeColor);
    WORD("ScoreColorM", SetScoreColorM);
    WORD("ScoreColorG", SetScoreColorG);
    TEXT("TextM1", SetTextM1);
    TEXT("TextM2", SetTextM2);
    TEXT("TextG1", SetTextG1);
    TEXT("TextG2", SetTextG2);
    INT("ScoreM", SetScoreM);
    TEXT("ScoreMid", SetScoreMid);
    INT("ScoreG", SetScoreG);
    FONT("LogFontTime", GetLogFontTime, SetLogFontTime);
    FONT("LogFontM", GetLogFontM, SetLogFontM);
    FONT("LogFontG", GetLogFontG, SetLogFontG);
    INT("TextDistance1", SetTextDistance1);
    INT("TextDistance2", SetTextDistance2);
    // The board's two picture sources; a side without one gets a new source
    // when the file names it.
    const auto readSide = [&](const char* name, auto get, auto set) {
        XmlNode side;
        if (x.GetChildNode(el, name, &side) != S_OK) return;
        lt::ComPtr<IFileSource> src;
        if (LT_FAILED((k.Get()->*get)(src.Put())) || !src) {
            src = NewFileSource();
            ReadFileSourceElement(x, side, src.Get());
            (k.Get()->*set)(src.Get());
        } else {
            ReadFileSourceElement(x, side, src.Get());
        }
    };
    readSide("FileSourceM", &IScore::GetFileSourceM, &IScore::SetFileSourceM);
    readSide("FileSoureG", &IScore::GetFileSourceG, &IScore::SetFileSourceG);
    INT("ScoreX", SetScoreX);
    INT("ScoreY", SetScoreY);
    INT("IsShowPic", SetIsShowPic);
    INT("PicXM", SetPicXM);
    INT("PicYM", SetPicYM);
    INT("PicWidthM", SetPicWidthM);
    INT("PicXHeightM", SetPicXHeightM);
    INT("PicXG", SetPicXG);
    INT("PicYG", SetPicYG);
    INT("PicWidthG", SetPicWidthG);
    INT("PicHeightG", SetPicHeightG);
    INT("IsPicSameAsM", SetIsPicSameAsM);
    return S_OK;
}

#undef INT
#undef WORD
#undef FLOAT
#undef TEXT
#undef FONT
#undef FACE
#undef WFACE

const SKindPartEntry kParts[] = {
    {ITEM_SINGLELINETEXT, {WriteSingleLine, ReadSingleLine, true}},
    {ITEM_MULTILINETEXT, {WriteMultiLine, ReadMultiLine, true}},
    {ITEM_CLOCK, {WriteClock, ReadClock}},
    {ITEM_WEATHER, {WriteWeather, ReadWeather}},
    {ITEM_CALCTIME, {WriteTimer, ReadTimer}},
    {ITEM_HUMIDITY, {WriteAligned<IHumidity>, ReadAligned<IHumidity>}},
    {ITEM_TEMPERATURE, {WriteTemperature, ReadTemperature}},
    {ITEM_NOISE, {WriteNoise, ReadNoise}},
    {ITEM_AIRPOLLUTION, {WriteAligned<IAirPollution>, ReadAligned<IAirPollution>}},
    {ITEM_SMOKE, {WriteAligned<ISmoke>, ReadAligned<ISmoke>}},
    {ITEM_SCORE, {WriteScore, ReadScore}},
};

}  // namespace

std::span<const SKindPartEntry> TextKindParts() {
    return kParts;
}

}  // namespace showmodel::xml
