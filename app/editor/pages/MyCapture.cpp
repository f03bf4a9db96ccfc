/*
 * Fills the device, source, channel and country lists once in the constructor; SetNode then
 * selects the entries that match the item. Device and channel indexes are stored as they are, the
 * source as its index plus one, and the country by the code kept as item data. The combo handlers
 * hang on activated, which Qt emits for user choices only, so SetNode can select entries without
 * writing them back. Country and duration changes only report a changed project, while the others
 * commit.
 */
#include "MyCapture.h"

#include <QComboBox>
#include <QFormLayout>

#include "Numbered.h"
#include "ltplatform/media/AudioLoop.h"
#include "ltplatform/media/CaptureDevice.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

lt::media::ICaptureSystem* g_captureSystem = nullptr;

// Only the constructor asks for it, so a replacement system must be set before a page is built; a
// page that exists keeps the names it has listed.
lt::media::ICaptureSystem& CaptureSystem() {
    return g_captureSystem ? *g_captureSystem : lt::media::V4l2CaptureSystem();
}

// Entry i stores i + 1.
constexpr int kTunerEntry = 0;
// Upper bound of the stored source value. It has to match the number of names the constructor adds
// to the source list.
constexpr int kSourceCount = 6;

}  // namespace

// Handing back the previous pointer lets a caller put it back when done. The system must outlive
// its use here, as only the pointer is kept.
lt::media::ICaptureSystem* CMyCapture::SetCaptureSystem(lt::media::ICaptureSystem* system) {
    return std::exchange(g_captureSystem, system);
}

CMyCapture::CMyCapture(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    m_video = Numbered(new QComboBox(this), kVideoDevice);
    m_audio = Numbered(new QComboBox(this), kAudioDevice);
    m_source = Numbered(new QComboBox(this), kSource);
    m_channel = Numbered(new QComboBox(this), kChannel);
    m_country = Numbered(new QComboBox(this), kCountry);
    m_duration = Numbered(new CTimeEdit(0, kMsgDurationChanged, this), kDuration);
    m_duration->SetCtrlId(kDuration);
    auto* form = new QFormLayout(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_video, m_audio, m_source, m_channel, m_country, m_duration})
        form->addRow(w);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // The names of the video standards' inputs are the system's own.
    for (const char* name : {"TV-Video", "Composite", "S-Video", "RGB", "YRYBY", "Serial Digital"})
        m_source->addItem(QString::fromLatin1(name));
    // The entries run from 0 to 200 without a gap, so an entry's index is the channel number
    // itself.
    for (int channel = 0; channel < kChannels; ++channel) m_channel->addItem(QString::number(channel));
    // In the order the renderers index them, so an index names the same
    // device here and there.
    for (const std::string& name : CaptureSystem().Devices()) m_video->addItem(QString::fromStdString(name));
    for (const std::string& name : lt::media::AudioInputNames())
        m_audio->addItem(QString::fromStdString(name));
    FillCountries();

    connect(m_video, &QComboBox::activated, this, [this](int index) {
        if (!m_tv) return;
        m_tv->SetVideoDeviceIndex(index);
        Commit();
    });
    connect(m_audio, &QComboBox::activated, this, [this](int index) {
        if (!m_tv) return;
        m_tv->SetAudioDeviceIndex(index);
        Commit();
    });
    connect(m_source, &QComboBox::activated, this, &CMyCapture::OnSource);
    connect(m_channel, &QComboBox::activated, this, [this](int index) {
        if (!m_tv) return;
        m_tv->SetChannel(index);
        CommitChange(QStringLiteral("Channel"));
    });
    connect(m_country, &QComboBox::activated, this, &CMyCapture::OnCountry);
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgDurationChanged) OnDuration();
        return 0;
    });
}

CMyCapture::~CMyCapture() = default;

// The constructor calls this, and virtual dispatch there stops at this class: an override in a
// derived class does not run at that point. Since the code travels as item data, the order of the
// table does not matter to stored items; Germany is entry 4 but stores 49.
void CMyCapture::FillCountries() {
    static const struct {
        int32_t code;
        const char* key;
    } countries[] = {
        {1, "IDS_USA"},           {2, "IDS_Canada"},         {33, "IDS_France"}, {39, "IDS_Italy"},
        {49, "IDS_Germany"},      {61, "IDS_Australia"},     {7, "IDS_Russia"},  {81, "IDS_Japan"},
        {82, "IDS_Korea(South)"}, {850, "IDS_Korea(North)"}, {86, "IDS_China"},  {886, "IDS_Taiwan"},
        {91, "IDS_India"},        {852, "IDS_HongKong"},     {853, "IDS_Macao"},
    };
    for (const auto& c : countries)
        m_country->addItem(lt::ui::LoadLangString(QString::fromLatin1(c.key)), c.code);
}

// The pointers are cleared first, so the combo handlers find a null m_tv and do nothing when the
// node is null or no TV item.
void CMyCapture::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_tv = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (!m_item || LT_FAILED(m_item->QueryInterface(IID_ITV, m_tv.PutVoid())) || !m_tv) return;
    m_duration->SetTotalInMS(m_item->GetDuration());
    m_video->setCurrentIndex(m_tv->GetVideoDeviceIndex());
    m_channel->setCurrentIndex(m_tv->GetChannel());
    m_audio->setCurrentIndex(m_tv->GetAudioDeviceIndex());
    // Stored values start at 1: 1 selects the tuner entry and enables the channel, while 3 selects
    // entry 2, S-Video, and disables it.
    const int32_t source = m_tv->GetDeviceSource();
    if (source == 1) {
        m_source->setCurrentIndex(kTunerEntry);
        m_channel->setEnabled(true);
    } else if (source >= 2 && source <= kSourceCount) {
        m_source->setCurrentIndex(source - 1);
        m_channel->setEnabled(false);
    }
    // findData answers -1 for a code that is not in the list, which leaves the combo without a
    // selection instead of showing a wrong country.
    m_country->setCurrentIndex(m_country->findData(m_tv->GetCountryCode()));
}

void CMyCapture::EnableTuner(bool tuner) {
    m_channel->setEnabled(tuner);
    m_country->setEnabled(tuner);
}

// Choosing Composite, entry 1, stores 2 and disables channel and country, which only apply to the
// tuner.
void CMyCapture::OnSource(int entry) {
    if (!m_tv || entry < 0) return;
    m_tv->SetDeviceSource(entry + 1);
    EnableTuner(entry == kTunerEntry);
    CommitChange(QStringLiteral("DeviceSource"));
}

// A choice counts only while the tuner entry is selected; with a line input the item keeps its
// country code.
void CMyCapture::OnCountry(int entry) {
    if (!m_tv || m_source->currentIndex() != kTunerEntry || entry < 0) return;
    m_tv->SetCountryCode(m_country->itemData(entry).toInt());
    // The tuner's country is read when the input opens: nothing to render
    // again, but the project has changed.
    NotifyProjectChanged();
}

// Runs on the time edit's bus message; the duration is in milliseconds.
void CMyCapture::OnDuration() {
    if (!m_item) return;
    m_item->SetDuration(m_duration->GetTotalInMS());
    NotifyProjectChanged();
}

}  // namespace lt::editor
