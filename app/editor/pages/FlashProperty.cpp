#include "FlashProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "Numbered.h"
#include "PreviewFollow.h"
#include "SetTimeDlg.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

CFLashProperty::CFLashProperty(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    auto* group = new QGroupBox(this);
    m_path = Numbered(new QLineEdit(group), kPath);
    m_path->setReadOnly(true);
    m_length = Numbered(new QLineEdit(group), kLength);
    m_length->setReadOnly(true);
    m_recalculate = Numbered(new QPushButton(group), kRecalculate);
    m_displayMode = Numbered(new QComboBox(group), kDisplayMode);
    for (const char* key : {"Lucenta_FLashProperty_ShowAll", "Lucenta_FLashProperty_NoBorder",
                            "Lucenta_FLashProperty_ExactFit", "Lucenta_FLashProperty_NoScale"})
        m_displayMode->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
    m_transparent = Numbered(new QCheckBox(group), kTransparent);
    m_alpha = Numbered(new QSlider(Qt::Horizontal, group), kAlpha);
    m_alpha->setRange(0, 100);
    m_alpha->setTickInterval(4);
    m_alpha->setTickPosition(QSlider::TicksBelow);
    m_alphaText = Numbered(new QLabel(group), kAlphaText);
    m_position = Numbered(new QSlider(Qt::Horizontal, group), kPosition);
    m_position->setRange(0, kPreviewSteps);
    m_position->setTickInterval(500);
    m_position->setTickPosition(QSlider::TicksBelow);
    m_time = Numbered(new CTimeEdit(0, kMsgTimeChanged, group), kTime);
    m_time->SetCtrlId(kTime);
    m_elapsed = Numbered(new QRadioButton(group), kElapsed);
    m_remaining = Numbered(new QRadioButton(group), kRemaining);

    auto* grid = new QGridLayout(group);
    int row = 0;
    grid->addWidget(m_path, row++, 0, 1, 3);
    grid->addWidget(m_length, row, 0, 1, 2);
    grid->addWidget(m_recalculate, row++, 2);
    grid->addWidget(m_displayMode, row, 0, 1, 2);
    grid->addWidget(m_transparent, row++, 2);
    grid->addWidget(m_alpha, row, 0, 1, 2);
    grid->addWidget(m_alphaText, row++, 2);
    grid->addWidget(m_position, row, 0, 1, 2);
    grid->addWidget(m_time, row++, 2);
    grid->addWidget(m_elapsed, row, 0);
    grid->addWidget(m_remaining, row++, 1);

    // The effects block lies over this frame, which only keeps its place.
    m_effectFrame = Numbered(new QFrame(this), kEffectFrame);
    m_effects = new CEffectDlg(this);
    m_effectFrame->setMinimumSize(m_effects->sizeHint());
    QSizePolicy keep = m_effectFrame->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_effectFrame->setSizePolicy(keep);
    auto* column = new QVBoxLayout(this);
    column->addWidget(group);
    column->addWidget(m_effectFrame);
    column->addStretch();
    m_effectFrame->hide();
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    connect(m_position, &QSlider::valueChanged, this, &CFLashProperty::OnPosition);
    connect(m_alpha, &QSlider::valueChanged, this, [this](int position) {
        if (!m_item) return;
        m_item->SetAlpha(float(position) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(position));
        CommitChange(QStringLiteral("Alhpa"));
    });
    connect(m_displayMode, &QComboBox::activated, this, [this](int index) {
        if (!m_flash) return;
        m_flash->SetSacleMode(index);
        Commit();
    });
    connect(m_transparent, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_flash) return;
        m_flash->SetTransparent(checked ? 1 : 0);
        Commit();
    });
    connect(m_recalculate, &QPushButton::clicked, this, &CFLashProperty::OnRecalculate);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPreviewTimerMs);
    connect(m_timer, &QTimer::timeout, this, &CFLashProperty::PreviewTick);
    m_timer->start();
}

CFLashProperty::~CFLashProperty() = default;

void CFLashProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_flash = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item || LT_FAILED(m_item->QueryInterface(IID_IFlash, m_flash.PutVoid())) || !m_flash) return;

    lt::ComPtr<IFileSource> source;
    m_flash->GetFileSource(source.Put());
    m_path->setText(source ? source->GetFullPath(ProjectFolder()) : QString());
    ShowLength(m_item->GetDuration() / 1000);
    const int32_t alpha = PercentOf(m_item->GetAlpha());
    {
        const QSignalBlocker quietAlpha(m_alpha);
        const QSignalBlocker quietPosition(m_position);
        m_alpha->setValue(alpha);
        m_position->setValue(0);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(alpha));
    m_elapsed->setChecked(true);
    m_time->SetTotalInMS(0);
    m_displayMode->setCurrentIndex(m_flash->GetSacleMode());
    m_transparent->setChecked(m_flash->GetTransparent() != 0);
}

void CFLashProperty::ShowLength(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    m_length->setText(
        QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)));
}

void CFLashProperty::OnPosition(int position) {
    if (!m_item) return;
    const int32_t duration = m_item->GetDuration();
    const int32_t t = PreviewMsOfStep(position, duration);
    m_time->SetTotalInMS(m_remaining->isChecked() ? int64_t(duration) - t : t);
    SeekPreview(t);
}

void CFLashProperty::PreviewTick() {
    if (!m_item) return;
    const int32_t p = PreviewPosition();
    const int32_t duration = m_item->GetDuration();
    m_time->SetTotalInMS(m_remaining->isChecked() ? int64_t(duration) - p : p);
    const QSignalBlocker quiet(m_position);
    m_position->setValue(PreviewStepOfMs(p, duration));
}

void CFLashProperty::OnRecalculate() {
    if (!m_item) return;
    const int32_t duration = m_item->GetDuration();
    const int32_t typed = RunDurationDialog(this, duration);
    // Cancel answers the duration as it was.
    if (typed == duration) return;
    m_item->SetDuration(typed);
    ShowLength(typed / 1000);
    Commit();
}

void CFLashProperty::resizeEvent(QResizeEvent* event) {
    CPropertiesBase::resizeEvent(event);
    m_effects->setGeometry(m_effectFrame->geometry());
}

}  // namespace lt::editor
