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

CFLashProperty::CFLashProperty(QWidget* parent) : CPreviewPage(kPage, kDialogId, kMsgTimeChanged, parent) {
    auto* group = new QGroupBox(this);
    m_path = ReadOnlyEdit(group, kPath);
    m_length = ReadOnlyEdit(group, kLength);
    m_recalculate = Numbered(new QPushButton(group), kRecalculate);
    m_displayMode = Numbered(new QComboBox(group), kDisplayMode);
    for (const char* key : {"Lucenta_FLashProperty_ShowAll", "Lucenta_FLashProperty_NoBorder",
                            "Lucenta_FLashProperty_ExactFit", "Lucenta_FLashProperty_NoScale"})
        m_displayMode->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
    m_transparent = Numbered(new QCheckBox(group), kTransparent);
    m_alpha = PercentSlider(group, kAlpha);
    m_alphaText = Numbered(new QLabel(group), kAlphaText);
    MakePreviewControls(group, kPosition, kTime, kElapsed, kRemaining);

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

    AddEffectsColumn(group);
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

    StartFollowing();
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
    m_length->setText(LengthText(m_item->GetDuration() / 1000));
    const int32_t alpha = PercentOf(m_item->GetAlpha());
    {
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(alpha);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(alpha));
    ResetPreview();
    m_displayMode->setCurrentIndex(m_flash->GetSacleMode());
    m_transparent->setChecked(m_flash->GetTransparent() != 0);
}

void CFLashProperty::OnPosition(int position) {
    if (!m_item) return;
    SeekToStep(position, m_item->GetDuration());
}

void CFLashProperty::OnRecalculate() {
    if (!m_item) return;
    const int32_t duration = m_item->GetDuration();
    const int32_t typed = RunDurationDialog(this, duration);
    // Cancel answers the duration as it was.
    if (typed == duration) return;
    m_item->SetDuration(typed);
    m_length->setText(LengthText(typed / 1000));
    Commit();
}

}  // namespace lt::editor
