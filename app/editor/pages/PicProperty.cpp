#include "PicProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "Numbered.h"
#include "ltapp/ui/LangText.h"

namespace lt::editor {

CPicProperty::CPicProperty(QWidget* parent) : CEffectsPage(kPage, kDialogId, parent) {
    m_group = Numbered(new QGroupBox(this), kGroup);
    m_path = ReadOnlyEdit(m_group, kPath);
    m_width = ReadOnlyEdit(m_group, kWidth);
    m_height = ReadOnlyEdit(m_group, kHeight);
    m_alpha = PercentSlider(m_group, kAlpha);
    m_alphaText = Numbered(new QLabel(m_group), kAlphaText);
    m_keepAspect = Numbered(new QCheckBox(m_group), kKeepAspect);
    m_flip = Numbered(new QComboBox(m_group), kFlip);
    AddFlipEntries(m_flip);

    auto* form = new QFormLayout(m_group);
    form->addRow(m_path);
    form->addRow(m_width, m_height);
    form->addRow(m_alpha, m_alphaText);
    form->addRow(m_keepAspect);
    form->addRow(m_flip);

    AddEffectsColumn(m_group);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        ShowAlpha(p);
        CommitChange(QStringLiteral("Alhpa"));
    });
    connect(m_keepAspect, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_pic) return;
        m_pic->SetReserveAS(checked ? 1 : 0);
        Commit();
    });
    connect(m_flip, &QComboBox::activated, this, [this](int index) {
        if (!m_item) return;
        m_item->SetMirrorOrHandstand(index);
        CommitChange(QStringLiteral("MirrorOrHandstand"));
    });
}

CPicProperty::~CPicProperty() = default;

int32_t CPicProperty::AlphaPercent(float alpha) {
    return PercentOf(alpha);
}

void CPicProperty::ShowAlpha(int32_t percent) {
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));
}

void CPicProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_pic = nullptr;
    m_gif = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item) return;
    m_flip->setCurrentIndex(std::clamp(m_item->GetMirrorOrHandstand(), 0, 4));
    m_kind = m_item->GetKind();

    lt::ComPtr<IFileSource> source;
    int32_t width = 0, height = 0;
    if (m_kind == ITEM_PICTURE && LT_SUCCEEDED(m_item->QueryInterface(IID_IPic, m_pic.PutVoid())) && m_pic) {
        m_pic->GetFileSource(source.Put());
        width = m_pic->GetWidth();
        height = m_pic->GetHeight();
        m_keepAspect->setChecked(m_pic->GetReserveAS() != 0);
        m_group->setTitle(lt::ui::LoadLangString(QStringLiteral("IDS_IMAGE_PROPERTIES")));
        m_keepAspect->show();
    } else if (m_kind == ITEM_GIF && LT_SUCCEEDED(m_item->QueryInterface(IID_IGif, m_gif.PutVoid())) &&
               m_gif) {
        m_gif->GetFileSource(source.Put());
        width = m_gif->GetWidth();
        height = m_gif->GetHeigth();
        m_group->setTitle(lt::ui::LoadLangString(QStringLiteral("IDS_GIF_PROPERTIES")));
        m_keepAspect->hide();
    }
    m_path->setText(source ? source->GetFullPath(ProjectFolder()) : QString());
    m_width->setText(QString::number(width));
    m_height->setText(QString::number(height));
    const int32_t percent = AlphaPercent(m_item->GetAlpha());
    {
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    ShowAlpha(percent);
}

}  // namespace lt::editor
