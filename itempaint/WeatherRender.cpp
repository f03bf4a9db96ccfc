/*
 * Shows a weather item by composing one string from a weather record and the item's settings and
 * letting an inner region render draw it. Create builds a private text item, a private region
 * around it and the inner render, then starts the fetch thread. New data or changed settings lead
 * to RebuildSubRegion, which composes the text again and replaces both region and inner render.
 * Playback calls go to the base class and the inner render, or to the inner render alone. Two
 * locks divide the shared state: m_lock covers the private objects and m_recordLock the record,
 * taken in that order when both are needed.
 */
#include "WeatherRender.h"

#include <QtCore/QDateTime>

#include "WeatherThread.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;

namespace {

constexpr int32_t kTextSourceOwnText = 2;
constexpr int32_t kPrivateRegionType = 2;
constexpr int32_t kTextUpdateInterval = 5000;

// The position is the weather code, so entries can't be reordered or inserted in the middle: code
// 0 is 晴, 7 is 小雨 and 31, the last, is 强沙尘暴.
const char16_t* const kWeatherTexts[] = {
    u"晴",           u"多云",
    u"阴",           u"阵雨",
    u"雷阵雨",       u"雷阵雨伴有冰雹",
    u"雨夹雪",       u"小雨",
    u"中雨",         u"大雨",
    u"暴雨",         u"大暴雨",
    u"特大暴雨",     u"阵雪",
    u"小雪",         u"中雪",
    u"大雪",         u"暴雪",
    u"雾",           u"冻雨",
    u"沙尘暴",       u"小到中雨",
    u"中到大雨",     u"大到暴雨",
    u"暴雨到大暴雨", u"大暴雨到特大暴雨",
    u"小到中雪",     u"中到大雪",
    u"大到暴雪",     u"浮尘",
    u"扬沙",         u"强沙尘暴",
};
// This table and the next must keep exactly ten entries each, because GetWindText checks one fixed
// range, 0 to 9, for both.
const char16_t* const kWindDirections[] = {u"无持续风向", u"东北风", u"东风",   u"东南风", u"南风",
                                           u"西南风",     u"西风",   u"西北风", u"北风",   u"旋转风"};
const char16_t* const kWindForces[] = {u"微风",  u"3-4级", u"4-5级",  u"5-6级",   u"6-7级",
                                       u"7-8级", u"8-9级", u"9-10级", u"10-11级", u"11-12级"};

bool StartsWithDigit(const QString& s) {
    return !s.isEmpty() && s[0] >= u'0' && s[0] <= u'9';
}

// The whole number of a field's leading digits, held below 10^6 (far past
// every table).
int32_t LeadingNumber(const QString& s) {
    int32_t n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') break;
        n = n * 10 + (c.unicode() - u'0');
        // Checked after each digit, so n never grows past seven digits and can't overflow:
        // "1234567" stops at its seventh digit and gives 999999. Leading zeros do no harm, "07"
        // gives 7.
        if (n > 999999) return 999999;
    }
    return n;
}

// A numeric field through its table; words (the XML service's and the
// portal's) as they stand.
QString FieldText(const QString& field, QString (*table)(int32_t)) {
    if (field.isEmpty()) return {};
    // The first character alone decides between code and words. "07" with the weather table
    // becomes 小雨, while "多云" passes through untouched.
    if (!StartsWithDigit(field)) return field;
    return table(LeadingNumber(field));
}

// FieldText takes a table function with a single argument, so this and WindForceText each fix the
// second argument of GetWindText.
QString WindDirectionText(int32_t code) {
    return CWeatherRender::GetWindText(code, 0);
}
QString WindForceText(int32_t code) {
    return CWeatherRender::GetWindText(code, 1);
}

bool IsDaytime(const QString& window) {
    return IsNowInTimeWindow(window) != 0;
}

}  // namespace

CWeatherRender::CWeatherRender() = default;

CWeatherRender::~CWeatherRender() {
    // Ends the thread while the locks and the record it uses still exist; members are destroyed
    // only after this body.
    EndThread();
}

// The thread looks at its own object while it runs: it is ended before the
// pointer changes.
void CWeatherRender::EndThread() {
    if (m_thread) m_thread->End();
    m_thread.reset();
}

QString CWeatherRender::GetWeatherText(int32_t code) {
    if (code >= 0 && code < int32_t(std::size(kWeatherTexts))) return QString::fromUtf16(kWeatherTexts[code]);
    // These two codes lie outside the table's 0 to 31. Any other unknown code gives an empty text,
    // so the caller shows just its prefix.
    if (code == 53) return QStringLiteral("霾");
    if (code == 99) return QStringLiteral("无");
    return {};
}

QString CWeatherRender::GetWindText(int32_t code, int32_t force) {
    if (code < 0 || code > 9) return {};
    return QString::fromUtf16(force ? kWindForces[code] : kWindDirections[code]);
}

int32_t CWeatherRender::EffectTypeOf(int32_t moveType) {
    switch (moveType) {
        case 1:
            return 22;
        case 2:
            return 23;
        case 3:
            return 20;
        case 4:
            return 21;
        default:
            return 0;
    }
}

QString CWeatherRender::ComposeWeatherText(const SWeatherData& r, IWeather* w,
                                           bool (*daytime)(const QString& window)) {
    if (!w) return {};
    // Null selects the real clock; a caller can pass its own function to get a result that doesn't
    // depend on the time of day.
    if (!daytime) daytime = &IsDaytime;
    const bool day = daytime(r.sunriseSunset);
    // The day text needs both a filled field and daytime. By day with an empty day field the night
    // text is used instead.
    const QString weatherField = !r.dayWeather.isEmpty() && day ? r.dayWeather : r.nightWeather;
    const QString weather = w->GetWeatherPrefix() + FieldText(weatherField, &GetWeatherText);

    QString direction, force;
    // Direction and force are taken as a pair from the same half of the day, so a day direction is
    // never joined to a night force. If neither pair is complete, both stay empty and only the
    // wind prefix remains.
    if (!r.dayWindDirection.isEmpty() && !r.dayWindForce.isEmpty() && day) {
        direction = r.dayWindDirection, force = r.dayWindForce;
    } else if (!r.nightWindDirection.isEmpty() && !r.nightWindForce.isEmpty()) {
        direction = r.nightWindDirection, force = r.nightWindForce;
    }
    const QString wind =
        w->GetWindPrefix() + FieldText(direction, &WindDirectionText) + FieldText(force, &WindForceText);

    // The array order is the display order. Each text is built beforehand, and the flag only
    // decides whether it is appended.
    const struct {
        int32_t shown;
        QString text;
    } parts[] = {
        {w->GetIsShowWeather(), weather},
        {w->GetIsShowTemperature(), w->GetTemperaturePrefix() + r.temperatureNow},
        {w->GetIsShowWind(), wind},
        {w->GetIsShowHumidity(), w->GetHumidity() + r.humidityNow},
        {w->GetIsShowColdIndex(), w->GetColdIndex() + r.firstIndex},
        {w->GetIsShowHeatstroke(), w->GetHeatstroke() + r.secondIndex},
    };
    const bool multiLine = w->GetIsMultiLine() != 0;
    QString text;
    for (size_t i = 0; i < std::size(parts); ++i) {
        if (!parts[i].shown) continue;
        text += parts[i].text;
        // The break depends on the position in the array, not on whether another shown part
        // follows. Weather and heatstroke give two lines without a final break; weather and
        // temperature alone end with one.
        if (multiLine && i + 1 < std::size(parts)) text += QStringLiteral("\r\n");
    }
    return text;
}

HRESULT CWeatherRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    std::lock_guard lock(m_lock);
    if (!m_item) return E_FAIL;
    return m_item->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

SWeatherData CWeatherRender::Record() {
    std::lock_guard lock(m_recordLock);
    // Returns a copy under m_recordLock alone, so a reader needn't wait for a frame being drawn
    // under m_lock.
    return m_record;
}

QString CWeatherRender::RegionCode() {
    std::lock_guard lock(m_recordLock);
    return m_record.regionCode;
}

QString CWeatherRender::ShownText() {
    std::lock_guard lock(m_lock);
    return m_text ? m_text->GetText() : QString();
}

lt::ComPtr<IItem> CWeatherRender::TextItem() {
    std::lock_guard lock(m_lock);
    return m_textItem;
}

lt::ComPtr<IRegion> CWeatherRender::PrivateRegion() {
    std::lock_guard lock(m_lock);
    return m_region;
}

// Background, effects and duration of the private text item from the
// weather item.
void CWeatherRender::SetUpTextItem() {
    // Expects the caller to hold m_lock, as do SetComposedText and MakeRegionRender.
    if (!m_textItem || !m_item || !m_weather) return;
    m_textItem->SetBackColor(m_item->GetBackColor());
    m_textItem->SetNeedUpdate(1);
    m_textItem->SetUpdateInterval(kTextUpdateInterval);
    ComPtr<IEffect> effect;
    if (LT_SUCCEEDED(m_textItem->GetEffect(effect.Put())) && effect) {
        const int32_t type = EffectTypeOf(m_weather->GetMoveType());
        const int32_t time = m_weather->GetMoveSpeed() * 100;
        for (bool in : {true, false}) {
            // Works on a copy of the current settings, so fields other than these three keep their
            // values when it is written back.
            SEffectInfo info = in ? *effect->GetInEffect() : *effect->GetOutEffect();
            info.Type = type;
            info.Time = time;
            info.IsTran = 0;
            in ? effect->SetInEffect(info) : effect->SetOutEffect(info);
        }
        // Asked after both effects are written, so the new times are already in place. The
        // remaining time is scaled by 100 like the speed: a value of 30 adds 3000.
        m_textItem->SetDuration(effect->GetEffectTime() + m_weather->GetRemainTime() * 100);
    } else {
        m_textItem->SetDuration(m_weather->GetRemainTime() * 100);
    }
}

void CWeatherRender::SetComposedText() {
    if (!m_text || !m_weather) return;
    // Record() takes m_recordLock while the caller holds m_lock, which is the permitted order.
    m_text->SetText(ComposeWeatherText(Record(), m_weather.Get(), nullptr));
}

HRESULT CWeatherRender::MakeRegionRender() {
    const RegionRenderFactory factory = GetRegionRenderFactory();
    if (!factory) return lt::E_NOIMPLEMENT;
    // The previous render is released before the factory writes a new pointer. Without a factory
    // the method has already returned and the member is untouched.
    m_regionRender = nullptr;
    return factory(m_regionRender.Put(), m_region.Get(), m_d3d, nullptr, m_frameInterval, 0, 1, &m_basePath,
                   m_reserved2, m_callback);
}

HRESULT CWeatherRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                               float frameInterval, int32_t startFrame, int32_t reserved1,
                               const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_WEATHER) return lt::E_PARAM;
    // The base comes first because MakeRegionRender later reads inherited members such as m_d3d
    // and m_frameInterval.
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    ComPtr<IWeather> weather;
    hr = item->QueryInterface(IID_IWeather, weather.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!weather) return E_NOINTERFACE;

    // Held to the end of Create, so a thread started below can't rebuild the private objects until
    // setup has returned.
    std::lock_guard lock(m_lock);
    m_weather = weather;
    m_item = ComPtr<IItem>(item);
    {
        std::lock_guard recordLock(m_recordLock);
        m_record.regionCode = weather->GetRegionCode();
    }

    hr = Prj_CreateItem(m_textItem.Put(), ITEM_MULTILINETEXT);
    if (LT_FAILED(hr)) return hr;
    m_text = m_textItem.As<IMultiLineText>();
    if (!m_text) return E_NOINTERFACE;
    SetUpTextItem();
    LOGFONTW font;
    m_text->SetSourceType(kTextSourceOwnText);
    m_text->SetIsScroll(0);
    // The record holds only the region code at this point, so the first text consists of the
    // prefixes of the shown parts.
    SetComposedText();
    m_text->SetLogFont(*weather->GetLogFont(&font));
    m_text->SetTextColor(weather->GetTextColor());

    hr = Prj_CreateRegion(m_region.Put());
    if (LT_FAILED(hr)) return hr;
    ComPtr<IRegion> parent;
    // The private region takes over the attributes of the region the item sits in; an item without
    // one gets the plain rectangle passed in. Ids and type are set afterwards so that the copy
    // can't overwrite them.
    if (LT_SUCCEEDED(item->GetParent(IID_IRegion, parent.PutVoid())) && parent)
        m_region->AssignFrom(parent.Get());
    else
        m_region->SetRect(rect.x(), rect.y(), rect.width(), rect.height());
    m_region->NewIds(0);
    m_region->SetRegionType(kPrivateRegionType);
    m_region->AddItem(m_textItem.Get());

    hr = MakeRegionRender();
    if (LT_FAILED(hr)) return hr;
    // Started last, when the text, region and render that a rebuild works on all exist.
    m_thread = std::make_unique<CThrdGetWeather>(this);
    return m_thread->Begin(1);
}

void CWeatherRender::RebuildSubRegion() {
    std::lock_guard lock(m_lock);
    if (!m_text) return;
    LOGFONTW font;
    SetComposedText();
    if (m_weather) {
        m_text->SetTextColor(m_weather->GetTextColor());
        m_text->SetLogFont(*m_weather->GetLogFont(&font));
    }
    if (!m_region) return;
    // A fresh region of the same attributes: the old one also holds the
    // page sources the region render stored while it played.
    ComPtr<IRegion> region;
    // On failure the old region and render stay in use, with the new text already set in the
    // shared text item.
    if (LT_FAILED(Prj_CreateRegion(region.Put())) || !region) return;
    region->AssignFrom(m_region.Get());
    m_region = region;
    SetUpTextItem();
    m_region->AddItem(m_textItem.Get());
    // Dropped even if no new render can be made, so none goes on playing the replaced region. The
    // other methods accept a null render.
    m_regionRender = nullptr;
    if (LT_SUCCEEDED(MakeRegionRender()) && Playing()) m_regionRender->Play();
}

void CWeatherRender::LoadFromCache() {
    // Copied before m_recordLock is taken, so the cache's lock and this one are never nested here.
    SWeatherData cached = CachedRecord();
    {
        std::lock_guard lock(m_recordLock);
        // The cache is shared by the whole process, so this item's own region code is kept over
        // the cached one.
        cached.regionCode = m_record.regionCode;
        m_record = cached;
    }
    // Called after the inner scope has released m_recordLock: the rebuild takes m_lock, and
    // holding both in reverse order could deadlock.
    RebuildSubRegion();
}

HRESULT CWeatherRender::Play() {
    if (m_playState == kRenderPlaying) return S_FALSE;
    const HRESULT hr = CDIBRender::Play();
    if (LT_FAILED(hr)) return hr;
    std::lock_guard lock(m_lock);
    if (m_regionRender) m_regionRender->Play();
    return S_OK;
}

HRESULT CWeatherRender::Pause() {
    const HRESULT hr = CDIBRender::Pause();
    // Locked only after the base call. The inner render's result is dropped and the base's
    // returned, as in Stop.
    std::lock_guard lock(m_lock);
    if (m_regionRender) m_regionRender->Pause();
    return hr;
}

HRESULT CWeatherRender::Stop() {
    const HRESULT hr = CDIBRender::Stop();
    std::lock_guard lock(m_lock);
    if (m_regionRender) m_regionRender->Stop();
    return hr;
}

HRESULT CWeatherRender::RefreshContent() {
    std::lock_guard lock(m_lock);
    return m_regionRender ? m_regionRender->RefreshContent() : S_OK;
}

HRESULT CWeatherRender::PrepareFrame() {
    if (!Playing()) return S_OK;
    // Calls CIRBase directly, passing over CDIBRender, because the picture comes from the inner
    // render.
    CIRBase::PrepareFrame();
    std::lock_guard lock(m_lock);
    if (!m_regionRender) return S_OK;
    // Repeated for each frame, so an inner render that isn't playing yet is started before it
    // prepares.
    m_regionRender->Play();
    return m_regionRender->PrepareFrame();
}

HRESULT CWeatherRender::SkipFrame() {
    std::lock_guard lock(m_lock);
    return m_regionRender ? m_regionRender->SkipFrame() : S_OK;
}

HRESULT CWeatherRender::RenderRect(const QRect*, const SRectList* list, uint32_t flags) {
    std::lock_guard lock(m_lock);
    // The rectangle is ignored and null passed on; only the list limits the drawing. A failure of
    // the inner render isn't returned.
    if (m_regionRender) m_regionRender->RenderRect(nullptr, list, flags);
    return S_OK;
}

HRESULT CWeatherRender::Close() {
    // The thread sets texts and rebuilds under the lock: it ends first.
    EndThread();
    CDIBRender::Close();
    // Taken only after EndThread, since a thread still waiting for this lock might never finish.
    // m_item and m_region stay set, so GetItem still answers after Close.
    std::lock_guard lock(m_lock);
    m_regionRender = nullptr;
    m_weather = nullptr;
    m_text = nullptr;
    m_textItem = nullptr;
    m_playState = 0;
    return S_OK;
}

HRESULT CWeatherRender::Notify(IPrjNode* node, const char16_t* name) {
    if (!node || !name) return S_FALSE;
    const QString property = QString::fromUtf16(name);
    // The private region is a separate object and doesn't follow the real one, so these changes
    // are carried over by hand. All five are copied whichever one changed.
    if (property == u"Rect" || property == u"BorderWidth" || property == u"BorderColor" ||
        property == u"Name" || property == u"Locked") {
        ComPtr<IRegion> changed;
        if (LT_FAILED(node->QueryInterface(IID_IRegion, changed.PutVoid())) || !changed) return S_OK;
        std::lock_guard lock(m_lock);
        if (!m_region) return S_OK;
        const SRegionRect r = changed->GetRect();
        m_region->SetRect(r.X, r.Y, r.Width, r.Height);
        m_region->SetBorderWidth(changed->GetBorderWidth());
        m_region->SetBorderColor(changed->GetBorderColor());
        m_region->SetName(changed->GetName());
        m_region->SetLocked(changed->GetLocked());
        auto notify = m_regionRender ? m_regionRender.As<IInstantNotify>() : ComPtr<IInstantNotify>();
        if (!notify) return S_OK;
        // Passes the private region instead of node, since that is the region the inner render was
        // made with. Success codes such as S_FALSE are folded into S_OK.
        const HRESULT hr = notify->Notify(m_region.Get(), name);
        return LT_FAILED(hr) ? hr : S_OK;
    }
    return CDIBRender::Notify(node, name);
}

HRESULT CWeatherRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    // Only S_FALSE from the base leads to a rebuild; every other result goes straight back to the
    // caller.
    if (hr != S_FALSE || !changed) return hr;
    ComPtr<IWeather> weather;
    if (LT_FAILED(changed->QueryInterface(IID_IWeather, weather.PutVoid())) || !weather) return hr;
    {
        std::lock_guard lock(m_lock);
        m_weather = weather;
    }
    RebuildSubRegion();
    return hr;
}
