#include "FrameGrabDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "Numbered.h"
#include "framegrab/FrameGrab.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

constexpr int kBrightnessField = 0;
constexpr int kContrastField = 1;
constexpr int kSaturationField = 2;
constexpr int kFrameRateField = 3;
constexpr int kPalRate = 25;
constexpr int kNtscRate = 30;

void SetQuietly(QSlider* slider, int value) {
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

// The language text names the input by its number; only its first "%d" is
// replaced, as the text is outside input and never a printf format.
QString InputName(const QString& format, int number) {
    QString text = format;
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    return at < 0 ? text + QString::number(number) : text.replace(at, 2, QString::number(number));
}

}  // namespace

CFrameGrabDlg::CFrameGrabDlg(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    auto colour = [this](int sliderId, int textId, int field, const char* name, int low, int high) {
        SColour c{Numbered(new QSlider(Qt::Horizontal, this), sliderId), Numbered(new QLabel(this), textId),
                  field, name};
        c.slider->setRange(low, high);
        return c;
    };
    m_model = Numbered(new QComboBox(this), kModel);
    m_input = Numbered(new QComboBox(this), kInput);
    m_standard = Numbered(new QComboBox(this), kStandard);
    m_size = Numbered(new QComboBox(this), kSize);
    m_brightness = colour(kBrightness, kBrightnessText, kBrightnessField, "Brightness", 0, 255);
    m_contrast = colour(kContrast, kContrastText, kContrastField, "Contrast", -128, 127);
    m_saturation = colour(kSaturation, kSaturationText, kSaturationField, "Saturation", -128, 127);
    m_frameRate = colour(kFrameRate, kFrameRateText, kFrameRateField, "CaptureFrameRate", 1, kPalRate);
    m_default = Numbered(new QPushButton(this), kDefault);
    m_duration = Numbered(new CTimeEdit(0, kMsgDurationChanged, this), kDuration);
    m_duration->SetCtrlId(kDuration);
    m_warning = Numbered(new QLabel(this), kWarning);
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_warning->setPalette(red);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(m_model, row, 0);
    grid->addWidget(m_input, row++, 1);
    grid->addWidget(m_standard, row, 0);
    grid->addWidget(m_size, row++, 1);
    for (const SColour* c : {&m_brightness, &m_contrast, &m_saturation, &m_frameRate}) {
        grid->addWidget(c->slider, row, 0);
        grid->addWidget(c->text, row++, 1);
    }
    grid->addWidget(m_default, row++, 1);
    grid->addWidget(m_duration, row++, 0, 1, 2);
    grid->addWidget(m_warning, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    m_model->addItem(QStringLiteral("10Moons VC Series"));
    m_model->setCurrentIndex(0);
    m_model->setEnabled(false);
    m_standard->addItem(QStringLiteral("PAL"));
    m_standard->addItem(QStringLiteral("NTSC"));
    // The card's rate is fixed by its standard: the slider stays out of sight.
    m_frameRate.slider->hide();
    m_frameRate.slider->setEnabled(false);
    m_frameRate.text->hide();

    const int count = C10MoonsVCDeviceClient::GetDeviceCount();
    const QString format = lt::ui::LoadLangString(QStringLiteral("IDD1571_DEVICEINPUT"));
    for (int i = 0; i < count; ++i) m_input->addItem(InputName(format, i + 1));
    m_input->setCurrentIndex(0);
    for (int i = 0; i < count; ++i) {
        const DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(i);
        if (info && info->standardKnown) {
            m_input->setCurrentIndex(i);
            break;
        }
    }
    if (count == 0) {
        m_warning->setText(lt::ui::LoadLangString(QStringLiteral("IDD1571_WARNING")));
        setEnabled(false);
    } else {
        ShowDevice(m_input->currentIndex());
    }

    connect(m_input, &QComboBox::activated, this, &CFrameGrabDlg::OnInput);
    connect(m_standard, &QComboBox::activated, this, &CFrameGrabDlg::OnStandard);
    for (SColour* c : {&m_brightness, &m_contrast, &m_saturation, &m_frameRate})
        connect(c->slider, &QSlider::valueChanged, this, [this, c](int position) { OnSlider(*c, position); });
    connect(m_default, &QPushButton::clicked, this, &CFrameGrabDlg::OnDefault);
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgDurationChanged) OnDuration();
        return 0;
    });
}

CFrameGrabDlg::~CFrameGrabDlg() = default;

void CFrameGrabDlg::ShowStandard(bool ntsc) {
    m_standard->setCurrentIndex(ntsc ? kNtsc : kPal);
    const QSignalBlocker quiet(m_frameRate.slider);
    m_frameRate.slider->setRange(1, ntsc ? kNtscRate : kPalRate);
}

void CFrameGrabDlg::ShowDevice(int index) {
    const DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(index);
    if (!info) return;
    m_warning->clear();
    const std::pair<const SColour*, uint32_t> values[] = {
        {&m_brightness, info->brightness}, {&m_contrast, info->contrast}, {&m_saturation, info->saturation}};
    for (const auto& [c, value] : values) {
        SetQuietly(c->slider, int(value));
        c->text->setText(QString::number(value));
    }
    ShowStandard(info->fieldFrequency == 1);
    SetQuietly(m_frameRate.slider, int(info->frameRate));
    m_frameRate.text->setText(QString::number(info->frameRate));
    m_size->clear();
    m_size->addItem(QStringLiteral("%1*%2").arg(info->width).arg(info->height));
    m_size->setCurrentIndex(0);
    m_size->setEnabled(false);
    if (!info->standardKnown)
        m_warning->setText(lt::ui::LoadLangString(QStringLiteral("IDD1571_WARNING_NOSIGNAL")));
}

void CFrameGrabDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_capture = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (!m_item || LT_FAILED(m_item->QueryInterface(IID_I10MoonnsVCSeries, m_capture.PutVoid())) ||
        !m_capture)
        return;
    m_duration->SetTotalInMS(m_item->GetDuration());
    m_input->setCurrentIndex(m_capture->GetDeviceInputIndex());
    const std::pair<const SColour*, int32_t> values[] = {{&m_brightness, m_capture->GetBrightness()},
                                                         {&m_contrast, m_capture->GetContrast()},
                                                         {&m_saturation, m_capture->GetSaturation()}};
    for (const auto& [c, value] : values) {
        SetQuietly(c->slider, value);
        c->text->setText(QString::number(value));
    }
    m_frameRate.text->setText(QString::number(m_capture->GetCaptureFrameRate()));
    ShowStandard(m_capture->GetVideoStandard() == 2);
    SetQuietly(m_frameRate.slider, m_capture->GetCaptureFrameRate());
}

void CFrameGrabDlg::OnInput(int index) {
    if (!m_capture) return;
    m_capture->SetDeviceInputIndex(index);
    ShowDevice(index);
    Commit();
}

void CFrameGrabDlg::OnStandard(int entry) {
    if (!m_capture) return;
    const bool ntsc = entry == kNtsc;
    {
        const QSignalBlocker quiet(m_frameRate.slider);
        m_frameRate.slider->setRange(1, ntsc ? kNtscRate : kPalRate);
    }
    m_capture->SetVideoStandard(ntsc ? 2 : 1);
    CommitChange(QStringLiteral("VideoStandard"));
}

void CFrameGrabDlg::OnSlider(const SColour& colour, int position) {
    if (!m_capture) return;
    const int index = m_input->currentIndex();
    // The device's record is read by the capture threads: it is written
    // under the capture library's lock.
    if (!C10MoonsVCDeviceClient::SetDeviceValue(index, colour.field, static_cast<unsigned long>(position)))
        return;
    colour.text->setText(QString::number(position));
    switch (colour.field) {
        case kBrightnessField:
            m_capture->SetBrightness(position);
            break;
        case kContrastField:
            m_capture->SetContrast(position);
            break;
        case kSaturationField:
            m_capture->SetSaturation(position);
            break;
        default:
            m_capture->SetCaptureFrameRate(position);
            break;
    }
    CommitChange(QString::fromLatin1(colour.name));
}

void CFrameGrabDlg::OnDefault() {
    const int index = m_input->currentIndex();
    if (!m_capture || index < 0) return;
    C10MoonsVCDeviceClient::ResetDefault(index);
    ShowDevice(index);
    if (const DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(index)) {
        m_capture->SetBrightness(int32_t(info->brightness));
        m_capture->SetContrast(int32_t(info->contrast));
        m_capture->SetSaturation(int32_t(info->saturation));
    }
    CommitChange(QStringLiteral("AnyParam"));
}

void CFrameGrabDlg::OnDuration() {
    if (!m_item) return;
    m_item->SetDuration(m_duration->GetTotalInMS());
    // Nothing to render again, but the project has changed.
    NotifyProjectChanged();
}

}  // namespace lt::editor
