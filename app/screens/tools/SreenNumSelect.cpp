/*
 * Runs a modal choice among m_count screens: exec refills the combo through InitDialog before it
 * blocks, a combo signal keeps m_index current, and the caller reads the index afterwards.
 */
#include "ltapp/screentools/SreenNumSelect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ltapp/ui/LangText.h"

namespace lt::screentools {

CSreenNumSelect::CSreenNumSelect(int32_t screenCount, QWidget* parent)
    : QDialog(parent), m_count(screenCount), m_combo(new QComboBox(this)) {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ui::SetControlId(m_combo, 1732);
    ui::SetControlId(ok, 1730);
    ui::SetControlId(cancel, 1731);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing a filled combo reports index -1, which is skipped so that m_index stays a
        // usable 0-based value.
        if (i >= 0) m_index = i;
    });
}

int CSreenNumSelect::exec() {
    InitDialog();
    return QDialog::exec();
}

void CSreenNumSelect::InitDialog() {
    ui::Translator().TranslateWindow(this, 339);
    m_combo->clear();
    for (int32_t i = 1; i <= m_count; ++i) m_combo->addItem(QStringLiteral("LED%1").arg(i));
    m_combo->setCurrentIndex(0);
    // Set directly as well, because with a count of 0 the combo stays empty and no signal would
    // reset the choice of an earlier run.
    m_index = 0;
}

}  // namespace lt::screentools
