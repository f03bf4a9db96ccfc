/*
 * Shows a table item's file, opacity and page count, and remakes its page pictures on each commit.
 * SetNode fills the controls and makes pictures only where none exist yet; later changes go
 * through CommitChange, which regenerates, updates the count and then reports.
 */
#include "TabProperty.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Numbered.h"
#include "TextPageParts.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/ui/LangText.h"

namespace lt::editor {

CTabProperty::CTabProperty(QWidget* parent) : CEffectsPage(kPage, kDialogId, parent) {
    m_group = Numbered(new QGroupBox(this), kGroup);
    m_path = ReadOnlyEdit(m_group, kPath);
    m_alpha = PercentSlider(m_group, kAlpha);
    m_alphaText = Numbered(new QLabel(m_group), kAlphaText);
    m_pageCount = ReadOnlyEdit(m_group, kPageCount);
    auto* form = new QFormLayout(m_group);
    form->addRow(m_path);
    form->addRow(m_alpha, m_alphaText);
    form->addRow(m_pageCount);

    AddEffectsColumn(m_group);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // The slider holds whole percents and the item a fraction, so 35 is stored as 0.35.
    // valueChanged also fires when the program moves the slider.
    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(p));
        CommitChange(QStringLiteral("Alhpa"));
    });
}

CTabProperty::~CTabProperty() = default;

void CTabProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_table = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (m_item) m_item->QueryInterface(IID_ITable, m_table.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item || !m_table) return;
    lt::ComPtr<IFileSource> source;
    m_table->GetFileSource(source.Put());
    m_path->setText(source ? source->GetFilePath() : QString());
    const int32_t percent = PercentOf(m_item->GetAlpha());
    {
        // Without the blocker, merely showing an item would store its rounded opacity and commit a
        // change.
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));
    // Pictures never made are made before their count is shown.
    lt::ComPtr<IMultiPic> pages;
    if (m_item->IsMultiPic() && LT_SUCCEEDED(m_item->GetMultiPic(pages.Put())) && pages &&
        pages->GetFilePath().isEmpty())
        Regenerate();
    ShowPageCount();
}

// The count is read after the pictures are made, and both are up to date before the base class
// reports the change.
HRESULT CTabProperty::CommitChange(const QString& name) {
    Regenerate();
    ShowPageCount();
    return CPropertiesBase::CommitChange(name);
}

// An item without a parent region has no size to draw at, so its pictures stay as they are.
void CTabProperty::Regenerate() {
    if (!m_item) return;
    int32_t width = 0, height = 0;
    if (!RegionSizeOf(m_item.Get(), width, height)) return;
    DoMultiPicGen(m_item.Get(), width, height, QString(), nullptr);
}

// Shows 0 when there is no item or it has no picture set.
void CTabProperty::ShowPageCount() {
    lt::ComPtr<IMultiPic> pages;
    if (m_item) m_item->GetMultiPic(pages.Put());
    m_pageCount->setText(QString::number(pages ? pages->GetPicCount() : 0));
}

}  // namespace lt::editor
