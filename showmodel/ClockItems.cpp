// Clock, count-down and count-up timer, and the sensor readings.
#include "DateUtil.h"
#include "Item.h"
#include "Kinds.h"

namespace showmodel {
namespace {

// Shared by the clock, the timer and all the sensors, so a change here moves the defaults of every
// kind below.
constexpr SItemDefaults kFiveSeconds{5000, 0, 0, 0};

// All fields sit in the one struct m_f, so CopyKindFrom is a single assignment and a field added
// to the struct is copied without further work. A member placed outside it would be missed.
class CClock final : public TPlainKind<CClock, IClock> {
public:
    CClock() : TKind(ITEM_CLOCK, kFiveSeconds) {}
    void CopyKindFrom(const CClock& o) { m_f = o.m_f; }

    int32_t GetIsAnolog() override { return m_f.isAnalog; }
    int32_t GetOffset() override { return m_f.offset; }
    QString GetText() override { return m_f.text; }
    // Points into the item itself: writes through it change the clock at once, a later
    // SetDigitalClock changes what it shows, and it is valid only as long as the item.
    // GetAnalogClock works the same way.
    SDigitalClockParam* GetDigitalClock() override { return &m_f.digital; }
    SAnalogClockParam* GetAnalogClock() override { return &m_f.analog; }
    // Stored as given, with no reduction to 0 or 1, so the getter returns exactly what was set.
    // The other flags in these classes behave alike.
    void SetIsAnolog(int32_t v) override { m_f.isAnalog = v; }
    void SetOffset(int32_t seconds) override { m_f.offset = seconds; }
    void SetText(const QString& text) override { m_f.text = text; }
    void SetDigitalClock(const SDigitalClockParam& p) override { m_f.digital = p; }
    void SetAnalogClock(const SAnalogClockParam& p) override { m_f.analog = p; }

private:
    struct {
        // A new clock is analog until told otherwise.
        int32_t isAnalog = 1;
        int32_t offset = 0;
        QString text;
        SDigitalClockParam digital;
        SAnalogClockParam analog;
    } m_f;
};

class CCalcTime final : public TPlainKind<CCalcTime, ICalcTime> {
public:
    // endDateTime has no initializer in the struct, so its first value comes from here: one year
    // after the local time at construction. Two timers made at different moments therefore differ.
    CCalcTime() : TKind(ITEM_CALCTIME, kFiveSeconds) { m_f.endDateTime = OneYearLater(lt::GetLocalTime()); }
    // The end time is copied too, so a copy counts to the source's moment and not to a year from
    // its own creation.
    void CopyKindFrom(const CCalcTime& o) { m_f = o.m_f; }

    int32_t GetStyle() override { return m_f.style; }
    int32_t GetIsMultiLine() override { return m_f.isMultiLine; }
    QString GetPrefix() override { return m_f.prefix; }
    SYSTEMTIME GetEndDateTime() override { return m_f.endDateTime; }
    int32_t GetShowFormat() override { return m_f.showFormat; }
    // Fills the caller's struct and hands the same pointer back. A null argument skips the copy
    // and returns null, so the result must be checked before it is read.
    LOGFONTW* GetLogFont(LOGFONTW* out) override {
        if (out) *out = m_f.font;
        return out;
    }
    uint32_t GetTextColor() override { return m_f.textColor; }
    int32_t GetBeToEndTime() override { return m_f.beToEndTime; }
    int32_t GetIsShowDayCount() override { return m_f.showDay; }
    uint32_t GetDayCountColor() override { return m_f.dayColor; }
    int32_t GetIsShowHourCount() override { return m_f.showHour; }
    uint32_t GetHourCountColor() override { return m_f.hourColor; }
    int32_t GetIsShowMinuteCount() override { return m_f.showMinute; }
    uint32_t GetMinuteCountColor() override { return m_f.minuteColor; }
    int32_t GetIsShowSecondCount() override { return m_f.showSecond; }
    uint32_t GetSecondCountColor() override { return m_f.secondColor; }
    void SetStyle(int32_t v) override { m_f.style = v; }
    void SetIsMultiLine(int32_t v) override { m_f.isMultiLine = v; }
    void SetPrefix(const QString& v) override { m_f.prefix = v; }
    // Any time is accepted, including one already past; nothing here checks its order or its
    // fields.
    void SetEndDateTime(SYSTEMTIME t) override { m_f.endDateTime = t; }
    void SetShowFormat(int32_t v) override { m_f.showFormat = v; }
    void SetLogFont(LOGFONTW font) override { m_f.font = font; }
    void SetTextColor(uint32_t argb) override { m_f.textColor = argb; }
    void SetBeToEndTime(int32_t v) override { m_f.beToEndTime = v; }
    void SetIsShowDayCount(int32_t v) override { m_f.showDay = v; }
    void SetDayCountColor(uint32_t argb) override { m_f.dayColor = argb; }
    void SetIsShowHourCount(int32_t v) override { m_f.showHour = v; }
    void SetHourCountColor(uint32_t argb) override { m_f.hourColor = argb; }
    void SetIsShowMinuteCount(int32_t v) override { m_f.showMinute = v; }
    void SetMinuteCountColor(uint32_t argb) override { m_f.minuteColor = argb; }
    void SetIsShowSecondCount(int32_t v) override { m_f.showSecond = v; }
    void SetSecondCountColor(uint32_t argb) override { m_f.secondColor = argb; }

private:
    struct {
        int32_t style = 0;
        int32_t isMultiLine = 0;
        QString prefix;
        SYSTEMTIME endDateTime;
        int32_t showFormat = 0;
        LOGFONTW font = DefaultFont();
        // Colours are ARGB with the alpha in the top byte, so the leading FF makes them opaque.
        // The count defaults below are red for days and hours, green for minutes and blue for
        // seconds.
        uint32_t textColor = 0xFFFFFFFF;
        int32_t beToEndTime = 1;
        int32_t showDay = 1;
        uint32_t dayColor = 0xFFFF0000;
        int32_t showHour = 1;
        uint32_t hourColor = 0xFFFF0000;
        int32_t showMinute = 1;
        uint32_t minuteColor = 0xFF00FF00;
        int32_t showSecond = 1;
        uint32_t secondColor = 0xFF0000FF;
    } m_f;
};

// The text settings every sensor reading shares.
struct SSensorText {
    // Evaluated for each new object, so every sensor starts with its own copy of the default font.
    LOGFONTW font = DefaultFont();
    uint32_t textColor = 0xFFFFFFFF;
    int32_t bTransparent = 1;
    int32_t alignment = 0;
    QString prevfix;
    QString suffix;
};

// Sensor kind Self with data interface K and extra fields X.
template <class Self, class K, int32_t Kind, class X = int>
class TSensor : public TPlainKind<Self, K> {
public:
    // The base is written out in full because it depends on the template arguments, and a name
    // inherited from such a base is not found by plain lookup.
    TSensor() : TPlainKind<Self, K>(Kind, kFiveSeconds) {}
    // Copies both halves, the shared text and the extra fields. A sensor class should keep its own
    // data in X: a member declared directly in the derived class would be left out of copies.
    void CopyKindFrom(const Self& o) {
        m_text = o.m_text;
        m_x = o.m_x;
    }

    LOGFONTW* GetFont(LOGFONTW* out) override {
        // Null is allowed and comes straight back, as in CCalcTime's GetLogFont.
        if (out) *out = m_text.font;
        return out;
    }
    uint32_t GetTextColor() override { return m_text.textColor; }
    int32_t GetBTransparent() override { return m_text.bTransparent; }
    QString GetPrevfix() override { return m_text.prevfix; }
    QString GetSuffix() override { return m_text.suffix; }
    int32_t GetAlignment() override { return m_text.alignment; }
    void SetFont(LOGFONTW font) override { m_text.font = font; }
    void SetTextColor(uint32_t argb) override { m_text.textColor = argb; }
    void SetBTransparent(int32_t v) override { m_text.bTransparent = v; }
    void SetPrevfix(const QString& v) override { m_text.prevfix = v; }
    void SetSuffix(const QString& v) override { m_text.suffix = v; }
    void SetAlignment(int32_t v) override { m_text.alignment = v; }

protected:
    SSensorText m_text;
    // The braces matter for sensors without extra fields: X is then a plain int, which would
    // otherwise start with an indeterminate value and be copied that way. A struct X takes its own
    // member defaults.
    X m_x{};
};

// These three add nothing to TSensor; the item kind constant and the data interface are all that
// tell them apart.
class CHumidity final : public TSensor<CHumidity, IHumidity, ITEM_HUMIDITY> {};
class CAirPollution final : public TSensor<CAirPollution, IAirPollution, ITEM_AIRPOLLUTION> {};
class CSmoke final : public TSensor<CSmoke, ISmoke, ITEM_SMOKE> {};

// Extra fields for TSensor's X, reached as m_x and copied by its CopyKindFrom.
struct STemperatureFields {
    int32_t sourceType = 0;
    int32_t sourceIndex = 0;
    int32_t showAsFahrenheit = 0;
};

class CTemperature final : public TSensor<CTemperature, ITemperature, ITEM_TEMPERATURE, STemperatureFields> {
public:
    int32_t GetSourceType() override { return m_x.sourceType; }
    int32_t GetSourceIndex() override { return m_x.sourceIndex; }
    // Only a display flag: no temperature is held or converted here.
    int32_t GetBShowAsFahrenheit() override { return m_x.showAsFahrenheit; }
    void SetSourceType(int32_t v) override { m_x.sourceType = v; }
    void SetSourceIndex(int32_t v) override { m_x.sourceIndex = v; }
    void SetBShowAsFahrenheit(int32_t v) override { m_x.showAsFahrenheit = v; }
};

// The QString makes this more than plain bytes, so it has to be copied by assignment, as TSensor
// does, and not with memcpy.
struct SNoiseFields {
    QString comNumt;
    float longitude = 0.0f;
    float latitude = 0.0f;
    int32_t textX = 0;
    int32_t textY = 0;
    // Picture and text are both shown by default.
    int32_t showPic = 1;
    int32_t showText = 1;
};

class CNoise final : public TSensor<CNoise, INoise, ITEM_NOISE, SNoiseFields> {
public:
    QString GetComNumt() override { return m_x.comNumt; }
    float GetLongitude() override { return m_x.longitude; }
    float GetLatitude() override { return m_x.latitude; }
    int32_t GetBShowPic() override { return m_x.showPic; }
    int32_t GetBShowText() override { return m_x.showText; }
    int32_t GetTextX() override { return m_x.textX; }
    int32_t GetTextY() override { return m_x.textY; }
    void SetComNumt(const QString& v) override { m_x.comNumt = v; }
    // Neither coordinate is range-checked, so whatever is set is returned.
    void SetLongitude(float v) override { m_x.longitude = v; }
    void SetLatitude(float v) override { m_x.latitude = v; }
    void SetBShowPic(int32_t v) override { m_x.showPic = v; }
    void SetBShowText(int32_t v) override { m_x.showText = v; }
    void SetTextX(int32_t v) override { m_x.textX = v; }
    void SetTextY(int32_t v) override { m_x.textY = v; }
};

}  // namespace

// The classes above are local to this source file, so these functions are how other code creates
// them. Each returns a raw pointer the caller takes over, or null when the allocation fails.
// std::nothrow covers that allocation only; an exception from a constructor would still pass
// through.
IItem* NewClock() {
    return new (std::nothrow) CClock;
}
// Reads the local time during the call, so the default end date depends on when the item is made.
IItem* NewCalcTime() {
    return new (std::nothrow) CCalcTime;
}
IItem* NewHumidity() {
    return new (std::nothrow) CHumidity;
}
IItem* NewTemperature() {
    return new (std::nothrow) CTemperature;
}
IItem* NewNoise() {
    return new (std::nothrow) CNoise;
}
IItem* NewAirPollution() {
    return new (std::nothrow) CAirPollution;
}
IItem* NewSmoke() {
    return new (std::nothrow) CSmoke;
}

}  // namespace showmodel
