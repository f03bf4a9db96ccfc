/*
 * Shows one video item in a form and writes the user's changes back to it. SetNode asks the node
 * for its item and video interfaces and fills the controls; from then on the handlers check the
 * pointer they need, write the new value and commit it. The region and excerpt numbers wait for
 * their apply buttons instead. The item keeps times in milliseconds while the excerpt fields hold
 * whole seconds. Filling the form must not commit, so it leans on signals that only user input
 * raises and blocks the two percent sliders.
 */
#include "VideoProperty.h"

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

CVideoProperty::CVideoProperty(QWidget* parent) : CPreviewPage(kPage, kDialogId, kMsgTimeChanged, parent) {
    auto* group = new QGroupBox(this);
    m_path = ReadOnlyEdit(group, kPath);
    m_length = ReadOnlyEdit(group, kLength);
    m_width = ReadOnlyEdit(group, kWidth);
    m_height = ReadOnlyEdit(group, kHeight);
    m_volume = PercentSlider(group, kVolume);
    m_volumeText = Numbered(new QLabel(group), kVolumeText);
    m_alpha = PercentSlider(group, kAlpha);
    m_alphaText = Numbered(new QLabel(group), kAlphaText);
    // Also has to come before the layout below, which places the position, time, elapsed and
    // remaining controls.
    MakePreviewControls(group, kPosition, kTime, kElapsed, kRemaining);
    m_regionOn = Numbered(new QCheckBox(group), kRegionOn);
    // The order x, y, width, height is fixed: OnRegionEdited, OnApplyRegion and ShowRegion address
    // the fields by these indices.
    const int regionIds[4] = {kRegionX, kRegionY, kRegionWidth, kRegionHeight};
    for (int i = 0; i < 4; ++i) m_region[i] = Numbered(DigitsEdit(group), regionIds[i]);
    m_applyRegion = Numbered(new QPushButton(group), kApplyRegion);
    m_excerptOn = Numbered(new QCheckBox(group), kExcerptOn);
    m_t1 = Numbered(DigitsEdit(group), kT1);
    m_t2 = Numbered(DigitsEdit(group), kT2);
    m_applyExcerpt = Numbered(new QPushButton(group), kApplyExcerpt);
    m_recalculate = Numbered(new QPushButton(group), kRecalculate);
    m_keepAspect = Numbered(new QCheckBox(group), kKeepAspect);
    m_flip = Numbered(new QComboBox(group), kFlip);
    AddFlipEntries(m_flip);

    auto* grid = new QGridLayout(group);
    // The row number moves on with the last widget of a row, so a control added to a row belongs
    // before the line that has row++.
    int row = 0;
    grid->addWidget(m_path, row++, 0, 1, 4);
    grid->addWidget(m_length, row, 0, 1, 2);
    grid->addWidget(m_recalculate, row, 2);
    grid->addWidget(m_width, row, 3);
    grid->addWidget(m_height, row++, 4);
    grid->addWidget(m_volume, row, 0, 1, 3);
    grid->addWidget(m_volumeText, row++, 3);
    grid->addWidget(m_alpha, row, 0, 1, 3);
    grid->addWidget(m_alphaText, row++, 3);
    grid->addWidget(m_position, row, 0, 1, 3);
    grid->addWidget(m_time, row++, 3);
    grid->addWidget(m_elapsed, row, 0, 1, 2);
    grid->addWidget(m_remaining, row++, 2, 1, 2);
    grid->addWidget(m_regionOn, row++, 0, 1, 4);
    for (int i = 0; i < 4; ++i) grid->addWidget(m_region[i], row, i);
    grid->addWidget(m_applyRegion, row++, 4);
    grid->addWidget(m_excerptOn, row, 0, 1, 2);
    grid->addWidget(m_t1, row, 2);
    grid->addWidget(m_t2, row, 3);
    grid->addWidget(m_applyExcerpt, row++, 4);
    grid->addWidget(m_keepAspect, row, 0, 1, 2);
    grid->addWidget(m_flip, row++, 2, 1, 3);

    AddEffectsColumn(group);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // valueChanged also fires when code moves a slider, which is why SetNode blocks the volume and
    // alpha sliders while it fills them.
    connect(m_volume, &QSlider::valueChanged, this, &CVideoProperty::OnVolume);
    connect(m_alpha, &QSlider::valueChanged, this, &CVideoProperty::OnAlpha);
    connect(m_position, &QSlider::valueChanged, this, &CVideoProperty::OnPosition);
    connect(m_regionOn, &QCheckBox::clicked, this, &CVideoProperty::OnRegionOn);
    for (int i = 0; i < 4; ++i)
        connect(m_region[i], &QLineEdit::textEdited, this, [this, i] { OnRegionEdited(i); });
    connect(m_applyRegion, &QPushButton::clicked, this, &CVideoProperty::OnApplyRegion);
    connect(m_excerptOn, &QCheckBox::clicked, this, &CVideoProperty::OnExcerptOn);
    connect(m_applyExcerpt, &QPushButton::clicked, this, &CVideoProperty::OnApplyExcerpt);
    connect(m_recalculate, &QPushButton::clicked, this, &CVideoProperty::OnRecalculate);
    connect(m_keepAspect, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_video) return;
        m_video->SetReserveAS(checked ? 1 : 0);
        CommitChange(QStringLiteral("ReserveAS"));
    });
    // activated fires only for a choice by the user, so SetNode can set the index without a
    // commit. The list index itself is the stored value, so the order of the entries must not
    // change.
    connect(m_flip, &QComboBox::activated, this, [this](int index) {
        if (!m_item) return;
        m_item->SetMirrorOrHandstand(index);
        CommitChange(QStringLiteral("MirrorOrHandstand"));
    });

    StartFollowing();
}

CVideoProperty::~CVideoProperty() = default;

// Both pointers are dropped before the new node is asked, so a null node or one that is no video
// leaves m_video null and the video handlers do nothing. The effects block is handed the item
// before that early return, so it follows items of other kinds and a null one as well.
void CVideoProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_video = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item || LT_FAILED(m_item->QueryInterface(IID_IVideo, m_video.PutVoid())) || !m_video) return;

    // A stored value outside 0 to 4 shows as the nearest end of the list; the item itself is not
    // changed by this.
    m_flip->setCurrentIndex(std::clamp(m_item->GetMirrorOrHandstand(), 0, 4));
    lt::ComPtr<IFileSource> source;
    m_video->GetFileSource(source.Put());
    m_path->setText(source ? source->GetFullPath(ProjectFolder()) : QString());
    m_length->setText(LengthText(m_video->GetLength() / 1000));
    m_width->setText(QString::number(m_video->GetVideoWidth()));
    m_height->setText(QString::number(m_video->GetVideoHeight()));
    ShowRegion();
    m_regionOn->setChecked(m_video->GetIsSetShowRegion() != 0);
    for (QLineEdit* field : m_region) field->setEnabled(m_regionOn->isChecked());
    m_applyRegion->setEnabled(m_regionOn->isChecked());

    // The item stores a start and a duration, the fields show a start and an end. An offset of
    // 5000 and a play length of 10000 give T1 = 5 and T2 = 15; a negative value counts as 0.
    const int32_t inOffset = m_video->GetInOffset();
    const int32_t playLength = m_video->GetPlayLength();
    const int32_t t1 = inOffset > 0 ? inOffset / 1000 : 0;
    SetField(m_t1, t1);
    SetField(m_t2, int64_t(t1) + (playLength > 0 ? playLength / 1000 : 0));
    m_excerptOn->setChecked(m_video->GetIsSetPlayLen() != 0);
    // Reads the check box set just above. With false it only enables or disables the fields and
    // leaves the item's excerpt alone.
    ExcerptControls(false);

    const int32_t volume = PercentOf(m_video->GetVolume());
    const int32_t alpha = PercentOf(m_item->GetAlpha());
    {
        // Without the blockers setValue would run OnVolume and OnAlpha, which write the whole
        // percent back into the item and commit, so merely opening the page would count as a
        // change. The percent texts are set by hand below for the same reason.
        const QSignalBlocker quietVolume(m_volume);
        const QSignalBlocker quietAlpha(m_alpha);
        m_volume->setValue(volume);
        m_alpha->setValue(alpha);
    }
    m_volumeText->setText(QStringLiteral("%1%").arg(volume));
    m_alphaText->setText(QStringLiteral("%1%").arg(alpha));
    ResetPreview();
    m_keepAspect->setChecked(m_video->GetReserveAS() != 0);
}

// Empty text, text that is no number and a number too large for an int all read as 0, so callers
// treat 0 as possibly nothing typed.
int32_t CVideoProperty::Field(QLineEdit* edit) const {
    return edit->text().toInt();
}

void CVideoProperty::SetField(QLineEdit* edit, int64_t value) {
    edit->setText(QString::number(value));
}

void CVideoProperty::ShowRegion() {
    SetField(m_region[0], m_video->GetShowX());
    SetField(m_region[1], m_video->GetShowY());
    SetField(m_region[2], m_video->GetShowWidth());
    SetField(m_region[3], m_video->GetShowHeight());
}

// The slider runs in percent and the item takes a fraction: position 75 is stored as 0.75.
void CVideoProperty::OnVolume(int position) {
    if (!m_video) return;
    m_video->SetVolume(float(position) / 100.0f);
    m_volumeText->setText(QStringLiteral("%1%").arg(position));
    CommitChange(QStringLiteral("Volume"));
}

void CVideoProperty::OnAlpha(int position) {
    if (!m_item) return;
    m_item->SetAlpha(float(position) / 100.0f);
    m_alphaText->setText(QStringLiteral("%1%").arg(position));
    CommitChange(QStringLiteral("Alhpa"));
}

// Passes the play length, not the file's full length, along with the slider step.
void CVideoProperty::OnPosition(int position) {
    if (!m_video) return;
    SeekToStep(position, m_video->GetPlayLength());
}

void CVideoProperty::OnRegionOn(bool checked) {
    if (!m_video) return;
    m_video->SetIsSetShowRegion(checked ? 1 : 0);
    for (QLineEdit* field : m_region) field->setEnabled(checked);
    m_applyRegion->setEnabled(checked);
    CommitChange(QStringLiteral("IsSetShowRegion"));
}

// Holds a field to the picture's width (fields 0 and 2) or height (1 and 3) while it is typed:
// 2000 in a 1920 wide picture turns into 1920. Nothing reaches the item before OnApplyRegion. An
// empty field is left alone so that the user can clear it and type anew.
void CVideoProperty::OnRegionEdited(int field) {
    if (!m_video) return;
    const bool horizontal = field == 0 || field == 2;
    const uint32_t limit = uint32_t(horizontal ? m_video->GetVideoWidth() : m_video->GetVideoHeight());
    QLineEdit* edit = m_region[field];
    if (edit->text().isEmpty()) return;
    // Unsigned, so that anything that reads as negative becomes the limit.
    if (uint32_t(Field(edit)) > limit) SetField(edit, limit);
}

// Rounds the four numbers down to even ones and fits them into the picture. In a 1920 wide picture
// x = 101 and width = 1901 become 100 and 1900; their sum of 2000 passes the edge, so the width is
// cut to 1820.
void CVideoProperty::OnApplyRegion() {
    if (!m_video) return;
    const int64_t videoWidth = m_video->GetVideoWidth();
    const int64_t videoHeight = m_video->GetVideoHeight();
    int64_t x = Field(m_region[0]) / 2 * 2;
    int64_t y = Field(m_region[1]) / 2 * 2;
    int64_t width = Field(m_region[2]) / 2 * 2;
    int64_t height = Field(m_region[3]) / 2 * 2;
    if (uint64_t(x + width) > uint64_t(videoWidth)) width = videoWidth - x;
    if (uint64_t(y + height) > uint64_t(videoHeight)) height = videoHeight - y;
    // Nothing is left when the width is empty or x lies at the right edge, and that axis then
    // falls back to the whole picture. The other axis keeps its own numbers.
    if (width <= 0) {
        x = 0;
        width = videoWidth;
    }
    if (height <= 0) {
        y = 0;
        height = videoHeight;
    }
    m_video->SetShowX(int32_t(x));
    m_video->SetShowY(int32_t(y));
    m_video->SetShowWidth(int32_t(width));
    m_video->SetShowHeight(int32_t(height));
    CommitChange(QStringLiteral("IsSetShowRegion"));
    // Shows the numbers as they were stored, which may differ from those typed.
    ShowRegion();
}

// Ticking the box sets the flag and enables the fields, with no commit until OnApplyExcerpt;
// clearing it goes on to the reset in ExcerptControls, which commits.
void CVideoProperty::OnExcerptOn(bool checked) {
    if (!m_video) return;
    m_video->SetIsSetPlayLen(checked ? 1 : 0);
    ExcerptControls(true);
}

void CVideoProperty::ExcerptControls(bool reset) {
    const bool on = m_excerptOn->isChecked();
    m_t1->setEnabled(on);
    m_t2->setEnabled(on);
    m_applyExcerpt->setEnabled(on);
    if (on || !reset || !m_video) return;
    // The reset plays the whole video again. The play length takes the exact milliseconds while T2
    // shows whole seconds: a length of 12500 is stored as such and shown as 12.
    const int32_t seconds = m_video->GetLength() / 1000;
    SetField(m_t1, 0);
    SetField(m_t2, seconds);
    m_video->SetInOffset(0);
    m_video->SetPlayLength(m_video->GetLength());
    m_time->SetTotalInS(Remaining() ? seconds : 0);
    Commit();
}

// Turns start and end into offset and duration. For a 60 second video, T1 = 50 with T2 empty ends
// at 60 and stores 50000 and 10000. T1 = 70 with T2 = 80 first pulls T2 to 60, and as the start is
// then past the end the whole video is taken.
void CVideoProperty::OnApplyExcerpt() {
    if (!m_video) return;
    const int32_t seconds = m_video->GetLength() / 1000;
    int32_t t1 = std::max(Field(m_t1), 0);
    int32_t t2 = Field(m_t2);
    if (t2 <= 0 || t2 > seconds) t2 = seconds;
    if (t1 >= t2) {
        t1 = 0;
        t2 = seconds;
    }
    m_video->SetInOffset(t1 * 1000);
    m_video->SetPlayLength((t2 - t1) * 1000);
    m_time->SetTotalInS(Remaining() ? t2 - t1 : 0);
    Commit();
    // The effects block reads the item again after the excerpt has changed its play length.
    m_effects->LoadFromItem();
    SetField(m_t1, t1);
    SetField(m_t2, t2);
}

void CVideoProperty::OnRecalculate() {
    if (!m_video) return;
    const int32_t length = m_video->GetLength();
    // Cancel answers the length as it was, so only a typed change differs.
    const int32_t typed = RunDurationDialog(this, length);
    // The length is kept in whole seconds: 95500 typed is stored as 95000.
    const int32_t seconds = typed / 1000;
    if (typed != length) {
        m_video->SetLength(seconds * 1000);
        // Without an excerpt the play length follows the new length, counted from T1. An excerpt
        // that is switched on keeps its own times.
        if (!m_excerptOn->isChecked()) {
            SetField(m_t2, seconds);
            m_video->SetPlayLength((seconds - Field(m_t1)) * 1000);
        }
        Commit();
    }
    m_length->setText(LengthText(seconds));
}

}  // namespace lt::editor
