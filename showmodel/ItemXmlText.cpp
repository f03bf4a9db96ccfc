// Kind parts of the items that draw text: single-line and multi-line text,
// clock, timer, weather, the sensor readings and the score board.
#include <tuple>

#include "FileSource.h"
#include "ItemXmlFields.h"

namespace showmodel::xml {
namespace {

// Files from before the word type have none: plain words.
HRESULT ReadWordType(CXMLHelper& x, XmlNode el, const char* name, ISingleLineText& k) {
    XmlNode present;
    if (x.GetChildNode(el, name, &present) != S_OK) {
        k.SetWordType(0);
        return S_OK;
    }
    int32_t v;
    if (!GetInt(x, el, name, v)) return S_FALSE;
    k.SetWordType(v);
    return S_OK;
}

const KindTable<ISingleLineText>& SingleLine() {
    using K = ISingleLineText;
    static const KindTable<K> t{
        .fields =
            {
                LT_FIELD("TextColor", Word, TextColor),
                LT_FONT("LogFont", LogFont),
                LT_FIELD("Text", Text, Text),
                OwnFile<K>("FileSource"),
                LT_FIELD("IsFromFile", Int, IsFromFile),
                LT_FIELD("IsScroll", Int, IsScroll),
                LT_FIELD("Speed", Float, Speed),
                LT_FIELD("IsHeadConnectTail", Int, IsHeadConnectTail),
                LT_FIELD("WordSpacing", Int, WordSpacing),
                LT_FIELD("RepeatCount", Int, RepeatCount),
                LT_FIELD("IsScrollByTime", Int, IsScrollByTime),
                LT_FIELD("PlayLenth", Int, PlayLenth),
                LT_FIELD("MoveDir", Int, MoveDir),
                LT_FIELD("IfSpeedByFrame", Int, IfSpeedByFrame),
                LT_FIELD("SpeedByFrame", WholeFloat, SpeedByFrame),
                ReadAs(LT_FIELD("WordType", Int, WordType), ReadWordType),
            },
        .readBeforeCommon = true,
    };
    return t;
}

const KindTable<IMultiLineText>& MultiLine() {
    using K = IMultiLineText;
    static const KindTable<K> t{
        .fields =
            {
                LT_FIELD("SourceType", Int, SourceType),
                LT_FIELD("TextColor", Word, TextColor),
                LT_FONT("LogFont", LogFont),
                LT_FIELD("RepeatCount", Int, RepeatCount),
                LT_FIELD("Speed", Float, Speed),
                LT_FIELD("IsScrollByTime", Int, IsScrollByTime),
                LT_FIELD("IsScroll", Int, IsScroll),
                LT_FIELD("PlayLenth", Int, PlayLenth),
                LT_FIELD("Text", Text, Text),
                LT_FIELD("IfSpeedByFrame", Int, IfSpeedByFrame),
                LT_FIELD("SpeedByFrame", WholeFloat, SpeedByFrame),
                LT_FIELD("centeralAlign", Int, CenteralAlign),
                OwnFile<K>("FileSource"),
            },
        .readBeforeCommon = true,
    };
    return t;
}

// The font fields the digital and the analog record share, in the order both
// elements hold them.
template <class K>
Fields<K> ClockFont() {
    return {
        LT_MEMBER("Flags", UInt, Flags),
        Name32<K, &K::Name>("Name"),
        LT_MEMBER("IsStrikeOut", Int, IsStrikeOut),
        LT_MEMBER("Weight", Int, Weight),
        LT_MEMBER("ftSize", Int, ftSize),
        LT_MEMBER("ftColor", UInt, ftColor),
        LT_MEMBER("bItalic", Int, bItalic),
        LT_MEMBER("bUnderline", Int, bUnderline),
        LT_MEMBER("bBold", Int, bBold),
        LT_MEMBER("CharSet", Int, CharSet),
    };
}

const Fields<SDigitalClockParam>& DigitalClock() {
    static const Fields<SDigitalClockParam> t = ClockFont<SDigitalClockParam>();
    return t;
}

const Fields<SAnalogClockParam>& AnalogClock() {
    using K = SAnalogClockParam;
    static const Fields<K> t = Join<K>({
        {Value<K, AsInt, &K::Shape>("Shape", ReadRule::Required)},
        ClockFont<K>(),
        {
            LT_MEMBER("HourPinClr", Word, HourPinClr),
            LT_MEMBER("MinutePinClr", Word, MinutePinClr),
            LT_MEMBER("SecondPinClr", Word, SecondPinClr),
            LT_MEMBER("TextOffset", Int, TextOffset),
            LT_MEMBER("DateOffset", Int, DateOffset),
            LT_MEMBER("LunarOffset", Int, LunarOffset),
            LT_MEMBER("WeekOffset", Int, WeekOffset),
        },
    });
    return t;
}

const Fields<SClockScale>& Scale() {
    using K = SClockScale;
    static const Fields<K> t = {
        LT_MEMBER("Clr", Word, Clr),
        LT_MEMBER("Shape", Int, Shape),
        LT_MEMBER("Width", Int, Width),
        LT_MEMBER("Height", Int, Height),
    };
    return t;
}

// The two scales stand beside the analog record's element, not in it.
SClockScale* HourScale(IClock& k) {
    SAnalogClockParam* a = k.GetAnalogClock();
    return a ? &a->HhourScale : nullptr;
}
SClockScale* MinuteScale(IClock& k) {
    SAnalogClockParam* a = k.GetAnalogClock();
    return a ? &a->MinuteScale : nullptr;
}

const KindTable<IClock>& Clock() {
    using K = IClock;
    static const KindTable<K> t{{
        Value<K, AsInt, &K::GetIsAnolog, &K::SetIsAnolog>("IsAnolog", ReadRule::Required),
        LT_FIELD("Offset", Int, Offset),
        LT_FIELD("Text", Text, Text),
        Record<K, SDigitalClockParam, &K::GetDigitalClock, DigitalClock>("DigtalClock"),
        Record<K, SAnalogClockParam, &K::GetAnalogClock, AnalogClock>("AnologClock", ReadRule::Required),
        Record<K, SClockScale, HourScale, Scale>("HhourScale"),
        Record<K, SClockScale, MinuteScale, Scale>("MinuteScale"),
    }};
    return t;
}

const KindTable<IWeather>& Weather() {
    using K = IWeather;
    static const KindTable<K> t{{
        LT_FONT("LogFont", LogFont),
        LT_FIELD("TextColor", Word, TextColor),
        LT_FIELD("IsMultiLine", Int, IsMultiLine),
        LT_FIELD("MoveType", Int, MoveType),
        LT_FIELD("MoveSpeed", Int, MoveSpeed),
        LT_FIELD("RemainTime", Int, RemainTime),
        LT_FIELD("RegionName", Text, RegionName),
        LT_FIELD("IsShowWeather", Int, IsShowWeather),
        LT_FIELD("WeatherPrefix", Text, WeatherPrefix),
        LT_FIELD("IsShowTemperature", Int, IsShowTemperature),
        LT_FIELD("TemperaturePrefix", Text, TemperaturePrefix),
        LT_FIELD("IsShowWind", Int, IsShowWind),
        LT_FIELD("WindPrefix", Text, WindPrefix),
        LT_FIELD("IsShowAir", Int, IsShowAir),
        LT_FIELD("AirPrefix", Text, AirPrefix),
        LT_FIELD("IsShowUltraviolet", Int, IsShowUltraviolet),
        LT_FIELD("Ultraviolet", Text, Ultraviolet),
        LT_FIELD("IsShowMovementIndex", Int, IsShowMovementIndex),
        LT_FIELD("MovementIndex", Text, MovementIndex),
        LT_FIELD("IsShowColdIndex", Int, IsShowColdIndex),
        LT_FIELD("ColdIndex", Text, ColdIndex),
        LT_FIELD("IsShowHumidity", Int, IsShowHumidity),
        LT_FIELD("Humidity", Text, Humidity),
        LT_FIELD("IsShowHeatstroke", Int, IsShowHeatstroke),
        LT_FIELD("Heatstroke", Text, Heatstroke),
        LT_FIELD("serverType", Int, ServerType),
        LT_FIELD("regionCode", Text, RegionCode),
        LT_FIELD("longitud", Float, Longitud),
        LT_FIELD("latitude", Float, Latitude),
        LT_FIELD("Language", Text, Language),
        LT_FIELD("useproxy", Int, Useproxy),
        LT_FIELD("proxyServer", Text, ProxyServer),
        LT_FIELD("proxyPort", Int, ProxyPort),
        LT_FIELD("proxyUser", Text, ProxyUser),
        // Stored as text: players on other machines read it from the same file.
        LT_FIELD("proxyPsw", Text, ProxyPsw),
    }};
    return t;
}

bool NotBefore(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const auto key = [](const SYSTEMTIME& t) {
        return std::tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    };
    return key(a) >= key(b);
}

// Older files have no direction: count down while the end lies ahead.
HRESULT ReadToEnd(CXMLHelper& x, XmlNode el, const char* name, ICalcTime& k) {
    int32_t toEnd;
    if (GetInt(x, el, name, toEnd))
        k.SetBeToEndTime(toEnd);
    else
        k.SetBeToEndTime(NotBefore(k.GetEndDateTime(), lt::GetLocalTime()) ? 1 : 0);
    return S_OK;
}

const KindTable<ICalcTime>& Timer() {
    using K = ICalcTime;
    static const KindTable<K> t{{
        ReadAs(LT_FIELD("BeToEndTime", Int, BeToEndTime), ReadToEnd, ReadRule::Last),
        Value<K, AsInt, &K::GetStyle, &K::SetStyle>("Style", ReadRule::Required),
        LT_FIELD("IsMultiLine", Int, IsMultiLine),
        LT_FIELD("Prefix", Text, Prefix),
        LT_FIELD("EndDateTime", Time, EndDateTime),
        LT_FIELD("ShowFormat", Int, ShowFormat),
        LT_FONT("LogFont", LogFont),
        LT_FIELD("TextColor", Word, TextColor),
        LT_FIELD("IsShowDayCount", Int, IsShowDayCount),
        LT_FIELD("DayCountColor", Word, DayCountColor),
        LT_FIELD("IsShowHourCount", Int, IsShowHourCount),
        LT_FIELD("HourCountColor", Word, HourCountColor),
        LT_FIELD("IsShowMinuteCount", Int, IsShowMinuteCount),
        LT_FIELD("MinuteCountColor", Word, MinuteCountColor),
        LT_FIELD("IsShowSecondCount", Int, IsShowSecondCount),
        LT_FIELD("secondCountColor", Word, SecondCountColor),
    }};
    return t;
}

// The text settings every sensor reading opens with.
template <class K>
Fields<K> SensorText() {
    return {
        LT_FONT("Font", Font),
        LT_FIELD("textColor", Word, TextColor),
        LT_FIELD("bTransparent", Int, BTransparent),
        LT_FIELD("prevfix", Text, Prevfix),
        LT_FIELD("suffix", Text, Suffix),
    };
}

template <class K>
const KindTable<K>& Aligned() {
    static const KindTable<K> t{Join<K>({SensorText<K>(), {LT_FIELD("Alignment", Int, Alignment)}})};
    return t;
}

const KindTable<ITemperature>& Temperature() {
    using K = ITemperature;
    static const KindTable<K> t{Join<K>({
        SensorText<K>(),
        {
            LT_FIELD("sourceType", Int, SourceType),
            LT_FIELD("sourceIndex", Int, SourceIndex),
            LT_FIELD("bShowAsFahrenheit", Int, BShowAsFahrenheit),
            LT_FIELD("Alignment", Int, Alignment),
        },
    })};
    return t;
}

const KindTable<INoise>& Noise() {
    using K = INoise;
    static const KindTable<K> t{Join<K>({
        SensorText<K>(),
        {
            LT_FIELD("Alignment", Int, Alignment),
            LT_FIELD("ComNumt", Text, ComNumt),
            LT_FIELD("Longitude", Float, Longitude),
            LT_FIELD("Latitude", Float, Latitude),
            LT_FIELD("bShowText", Int, BShowText),
            LT_FIELD("bShowPic", Int, BShowPic),
            LT_FIELD("TextX", Int, TextX),
            LT_FIELD("TextY", Int, TextY),
        },
    })};
    return t;
}

// One of the board's two picture sources; a side without one gets a new
// source when the file names it.
template <auto Get, auto Set>
Field<IScore> SideFile(const char* element) {
    return {element,
            [](XmlOut& w, const char* name, IScore& k) {
                lt::ComPtr<IFileSource> src;
                (k.*Get)(src.Put());
                PutFileSource(w, name, src.Get());
            },
            [](CXMLHelper& x, XmlNode el, const char* name, IScore& k) -> HRESULT {
                XmlNode side;
                if (x.GetChildNode(el, name, &side) != S_OK) return S_FALSE;
                lt::ComPtr<IFileSource> src;
                if (LT_FAILED((k.*Get)(src.Put())) || !src) {
                    src = NewFileSource();
                    ReadFileSourceElement(x, side, src.Get());
                    (k.*Set)(src.Get());
                } else {
                    ReadFileSourceElement(x, side, src.Get());
                }
                return S_OK;
            }};
}

const KindTable<IScore>& Score() {
    using K = IScore;
    static const KindTable<K> t{{
        LT_FIELD("BackTransparent", Int, BackTransparent),
        LT_FIELD("TotalTime", Int, TotalTime),
        LT_FIELD("IsShowTime", Int, IsShowTime),
        LT_FIELD("IsShowScore", Int, IsShowScore),
        LT_FIELD("IsCountDown", Int, IsCountDown),
        LT_FIELD("IsPicBottomShow", Int, IsPicBottomShow),
        LT_FIELD("TimeX", Int, TimeX),
        LT_FIELD("TimeY", Int, TimeY),
        LT_FIELD("PicBottomY", Int, PicBottomY),
        LT_FIELD("TimeColor", Word, TimeColor),
        LT_FIELD("ScoreColorM", Word, ScoreColorM),
        LT_FIELD("ScoreColorG", Word, ScoreColorG),
        LT_FONT("LogFontTime", LogFontTime),
        LT_FONT("LogFontM", LogFontM),
        LT_FONT("LogFontG", LogFontG),
        LT_FIELD("TextM1", Text, TextM1),
        LT_FIELD("TextM2", Text, TextM2),
        LT_FIELD("TextG1", Text, TextG1),
        LT_FIELD("TextG2", Text, TextG2),
        LT_FIELD("ScoreM", Int, ScoreM),
        LT_FIELD("ScoreMid", Text, ScoreMid),
        LT_FIELD("ScoreG", Int, ScoreG),
        LT_FIELD("TextDistance1", Int, TextDistance1),
        LT_FIELD("TextDistance2", Int, TextDistance2),
        SideFile<&K::GetFileSourceM, &K::SetFileSourceM>("FileSourceM"),
        SideFile<&K::GetFileSourceG, &K::SetFileSourceG>("FileSoureG"),
        LT_FIELD("ScoreX", Int, ScoreX),
        LT_FIELD("ScoreY", Int, ScoreY),
        LT_FIELD("IsShowPic", Int, IsShowPic),
        LT_FIELD("PicXM", Int, PicXM),
        LT_FIELD("PicYM", Int, PicYM),
        LT_FIELD("PicWidthM", Int, PicWidthM),
        LT_FIELD("PicXHeightM", Int, PicXHeightM),
        LT_FIELD("PicXG", Int, PicXG),
        LT_FIELD("PicYG", Int, PicYG),
        LT_FIELD("PicWidthG", Int, PicWidthG),
        LT_FIELD("PicHeightG", Int, PicHeightG),
        LT_FIELD("IsPicSameAsM", Int, IsPicSameAsM),
    }};
    return t;
}

const SKindPartEntry kParts[] = {
    KindEntry<ISingleLineText, SingleLine>(ITEM_SINGLELINETEXT),
    KindEntry<IMultiLineText, MultiLine>(ITEM_MULTILINETEXT),
    KindEntry<IClock, Clock>(ITEM_CLOCK),
    KindEntry<IWeather, Weather>(ITEM_WEATHER),
    KindEntry<ICalcTime, Timer>(ITEM_CALCTIME),
    KindEntry<IHumidity, Aligned<IHumidity>>(ITEM_HUMIDITY),
    KindEntry<ITemperature, Temperature>(ITEM_TEMPERATURE),
    KindEntry<INoise, Noise>(ITEM_NOISE),
    KindEntry<IAirPollution, Aligned<IAirPollution>>(ITEM_AIRPOLLUTION),
    KindEntry<ISmoke, Aligned<ISmoke>>(ITEM_SMOKE),
    KindEntry<IScore, Score>(ITEM_SCORE),
};

}  // namespace

std::span<const SKindPartEntry> TextKindParts() {
    return kParts;
}

}  // namespace showmodel::xml

#undef LT_FIELD
#undef LT_MEMBER
#undef LT_FONT
