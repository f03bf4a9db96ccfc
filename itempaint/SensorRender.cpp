/*
 * Paints a sensor value as one line of text and keeps it current. Create takes the item's face,
 * subscribes to the host's sensor function, then reads and draws once. RefreshContent reads again
 * when the interval has passed, and a property change takes the face anew and redraws. The kinds
 * plug in through TakeReading, which stores a value, and Line, which words it; Draw joins that
 * text with the face's font and colours under m_pictureLock.
 */
#include "SensorRender.h"

#include <QtGui/QPainter>
#include <cmath>

#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"

using lt::ComPtr;

namespace {

constexpr uint32_t kSensorInterval = 3000;
constexpr uint32_t kAirInterval = 10000;

// True when more than interval ms have passed since then, or the tick wrapped.
bool Due(uint32_t now, uint32_t then, uint32_t interval) {
    // After a read at 2000 with an interval of 3000, tick 5000 is not yet due and 5001 is. A
    // wrapped tick counts as due at once, which costs no more than one early read.
    return now < then || now - then > interval;
}

// A host's reading as a whole number, held inside the 32-bit range.
int64_t Whole(double v, bool round) {
    // The comparisons are negated so that a NaN returns here and never reaches the integer cast,
    // which is undefined for it.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return round ? lt::RoundHalfAway(v) : int64_t(v);
}

}  // namespace

CSensorRender::CSensorRender(int32_t kind, uint32_t interval, bool keyIgnoresAlpha)
    : m_kind(kind), m_interval(interval), m_keyIgnoresAlpha(keyIgnoresAlpha) {}

CSensorRender::~CSensorRender() {
    // Covers a renderer destroyed without Close: the host was handed this pointer as its
    // subscriber. After Close the call does nothing.
    Unsubscribe();
}

HRESULT CSensorRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    if (!m_item) return E_FAIL;
    return m_item->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CSensorRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                              float frameInterval, int32_t startFrame, int32_t reserved1,
                              const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != m_kind) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    const HRESULT faceStatus = TakeFace(item, false, &m_item);
    if (LT_FAILED(faceStatus)) return faceStatus;
    if (EnviInfoFun fun = GetEnviInfoFun()) {
        // Asked after TakeFace, because the temperature kind takes its source from the face. The
        // pair is kept so that Unsubscribe names the same source as the subscription, even if the
        // item's source changes later.
        Source(&m_sourceKind, &m_sourceIndex);
        fun(kEnviSubscribe, m_sourceKind, m_sourceIndex, this);
        m_subscribed = true;
        Read();
    }
    // Drawn even without a host function or a successful read, from the values the members start
    // with, such as 50% humidity.
    Draw();
    m_lastRead = GetItemPaintTick();
    return hr;
}

// False when there is no host function, the read fails or the kind rejects the reading; the last
// accepted value then stays.
bool CSensorRender::Read() {
    EnviInfoFun fun = GetEnviInfoFun();
    if (!fun) return false;
    SEnviInfo info;
    if (LT_FAILED(fun(kEnviRead, m_sourceKind, m_sourceIndex, &info))) return false;
    return TakeReading(info);
}

HRESULT CSensorRender::PrepareFrame() {
    if (!Playing()) return S_FALSE;
    return CIRBase::PrepareFrame();
}

HRESULT CSensorRender::RefreshContent() {
    // On the interface thread: the frame state (the base's PrepareFrame) is
    // the render thread's alone; running it here raced with the frame.
    const HRESULT hr = CIRBase::RefreshContent();
    if (LT_FAILED(hr)) return hr;
    const uint32_t now = GetItemPaintTick();
    if (!GetEnviInfoFun() || !Due(now, m_lastRead, m_interval)) return S_OK;
    if (Read()) Draw();
    // Moved on after a failed read too, so the next try waits a full interval.
    m_lastRead = now;
    return S_OK;
}

HRESULT CSensorRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    // S_FALSE from the base means the change is still to be handled here; any other result is
    // final.
    if (hr != S_FALSE) return hr;
    if (!changed) return lt::E_PARAM;
    // On failure the old face and item stay in place, since TakeFace assigns them only at its end.
    const HRESULT faceStatus = TakeFace(changed, ClonesOnChange(), &m_item);
    if (LT_FAILED(faceStatus)) return faceStatus;
    Draw();
    return S_OK;
}

void CSensorRender::Unsubscribe() {
    if (!m_subscribed) return;
    m_subscribed = false;
    if (EnviInfoFun fun = GetEnviInfoFun()) fun(kEnviUnsubscribe, m_sourceKind, m_sourceIndex, this);
}

HRESULT CSensorRender::Close() {
    Unsubscribe();
    const HRESULT hr = CDIBRender::Close();
    ReleaseFace();
    m_item = nullptr;
    return hr;
}

void CSensorRender::Draw() {
    // Text and some Line overrides use the face unchecked, so nothing may be drawn before TakeFace
    // or after Close.
    if (!HasFace()) return;
    std::lock_guard lock(m_pictureLock);
    if (m_picture.isNull()) return;
    const SSensorText text = Text();
    const QString line = Line(text);
    const uint32_t back = m_item ? m_item->GetBackColor() : 0;
    m_picture.fill(back | 0xFF000000u);
    {
        // The inner block ends the painter before the picture is uploaded.
        QPainter p(&m_picture);
        p.setFont(LogFontToQFont(text.font));
        p.setPen(ColorFromItemArgb(text.textColor));
        const int h = text.alignment == -1  ? Qt::AlignLeft
                      : text.alignment == 1 ? Qt::AlignRight
                                            : Qt::AlignHCenter;
        p.drawText(m_picture.rect(), Qt::TextSingleLine | Qt::AlignVCenter | h, line);
    }
    m_shown = line;
    // Pages key on the stored colour, so an item colour with alpha below 0xFF
    // matches no picture pixel; the serial-fed kinds ignore the alpha byte.
    m_colorKey = text.transparent ? (m_keyIgnoresAlpha ? back | 0xFF000000u : back) : 0;
    UploadPicture();
}

// --- humidity -----------------------------------------------------------

CHumidityRender::CHumidityRender() : CSensorFaceRender(ITEM_HUMIDITY, kSensorInterval, false) {}

QString CHumidityRender::Line(const SSensorText& t) {
    // The fraction is cut, not rounded: 55.9 shows as "55%". A negative reading shows as "-".
    const QString value =
        m_humidity < 0 ? QStringLiteral("-") : QString::asprintf("%d%%", int(Whole(m_humidity, false)));
    return t.prevfix + value + t.suffix;
}

bool CHumidityRender::TakeReading(const SEnviInfo& info) {
    m_humidity = info.humidity;
    return true;
}

// --- air quality ----------------------------------------------------------

CAirPollutionRender::CAirPollutionRender() : CSensorFaceRender(ITEM_AIRPOLLUTION, kAirInterval, false) {}

QString CAirPollutionRender::Line(const SSensorText& t) {
    return t.prevfix + (m_reading.isEmpty() ? QStringLiteral("-") : m_reading) + t.suffix;
}

bool CAirPollutionRender::TakeReading(const SEnviInfo& info) {
    // An empty text keeps the previous reading and causes no redraw; "-" shows only until the
    // first text arrives.
    if (info.text.isEmpty()) return false;
    m_reading = info.text;
    return true;
}

// --- temperature ----------------------------------------------------------

CTemperatureRender::CTemperatureRender() : CSensorFaceRender(ITEM_TEMPERATURE, kSensorInterval, true) {}

void CTemperatureRender::Source(uint32_t* kind, uint32_t* index) {
    *kind = m_face ? uint32_t(m_face->GetSourceType()) : 0;
    *index = m_face ? uint32_t(m_face->GetSourceIndex()) : 0;
}

QString CTemperatureRender::Line(const SSensorText& t) {
    QString number = QStringLiteral("-");
    if (!(m_temperature < -273.0f)) {
        double v = m_temperature;
        // Converted before rounding: 21.5 degrees Celsius become 70.7 and show as 71.
        if (m_face->GetBShowAsFahrenheit()) v = v * 9.0 / 5.0 + 32.0;
        number = QString::number(Whole(v, true));
    }
    return t.prevfix + number + t.suffix;
}

bool CTemperatureRender::TakeReading(const SEnviInfo& info) {
    m_temperature = info.temperature;
    return true;
}

// --- smoke ----------------------------------------------------------------

CSmokeRender::CSmokeRender() : CSensorFaceRender(ITEM_SMOKE, kSensorInterval, true) {}

QString CSmokeRender::Line(const SSensorText& t) {
    // The two texts act as alternatives here: "prevfix" when smoke is reported, "suffix" otherwise
    // and before the first reading.
    return m_smoke ? t.prevfix : t.suffix;
}

bool CSmokeRender::TakeReading(const SEnviInfo& info) {
    m_smoke = info.smoke;
    return true;
}
