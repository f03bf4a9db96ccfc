/*
 * Builds the page column in which a frame reserves room for the effects block, and keeps the block
 * exactly over that frame. A derived page must call one AddEffectsColumn, once, before it is
 * resized or calls the other helpers, as they use both pointers unchecked. Scrolling changes the
 * item first and then reloads the block from it.
 */
#include "EffectsPage.h"

#include <QFrame>
#include <QVBoxLayout>

#include "Numbered.h"
#include "showmodel/ItemKinds.h"

namespace lt::editor {

CEffectsPage::CEffectsPage(int32_t pageNumber, int32_t dialogId, QWidget* parent)
    : CPropertiesBase(pageNumber, dialogId, parent) {}

CEffectsPage::~CEffectsPage() = default;

QVBoxLayout* CEffectsPage::MakeEffectsColumn(bool hideFrame) {
    m_effectFrame = Numbered(new QFrame(this), kEffectFrame);
    m_effects = new CEffectDlg(this);
    // The block itself is in no layout, so the frame has to claim the space for it.
    m_effectFrame->setMinimumSize(m_effects->sizeHint());
    if (hideFrame) {
        QSizePolicy keep = m_effectFrame->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_effectFrame->setSizePolicy(keep);
        m_effectFrame->hide();
    }
    return new QVBoxLayout(this);
}

void CEffectsPage::AddEffectsColumn(QWidget* controls, bool hideFrame) {
    QVBoxLayout* column = MakeEffectsColumn(hideFrame);
    column->addWidget(controls);
    column->addWidget(m_effectFrame);
    column->addStretch();
}

void CEffectsPage::AddEffectsColumn(QLayout* controls, bool hideFrame) {
    QVBoxLayout* column = MakeEffectsColumn(hideFrame);
    column->addLayout(controls);
    column->addWidget(m_effectFrame);
    column->addStretch();
}

void CEffectsPage::resizeEvent(QResizeEvent* event) {
    CPropertiesBase::resizeEvent(event);
    m_effects->setGeometry(m_effectFrame->geometry());
}

void CEffectsPage::ShowEffects(bool shown) {
    m_effects->setVisible(shown);
    // Lines the block up with the frame's current place each time it is shown.
    if (shown) m_effects->setGeometry(m_effectFrame->geometry());
}

void CEffectsPage::ScrollEffects(IItem* item, bool scrolling) {
    if (scrolling)
        item->ClearEffects();
    else
        item->ResetEffectTypes();
    m_effects->LoadFromItem();
}

}  // namespace lt::editor
