#include "EffectsPage.h"

#include <QFrame>
#include <QVBoxLayout>

#include "Numbered.h"

namespace lt::editor {

CEffectsPage::CEffectsPage(int32_t pageNumber, int32_t dialogId, QWidget* parent)
    : CPropertiesBase(pageNumber, dialogId, parent) {}

CEffectsPage::~CEffectsPage() = default;

QVBoxLayout* CEffectsPage::MakeEffectsColumn(bool hideFrame) {
    m_effectFrame = Numbered(new QFrame(this), kEffectFrame);
    m_effects = new CEffectDlg(this);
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

}  // namespace lt::editor
