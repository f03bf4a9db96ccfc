#include "SetTimeDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ltapp/ui/LangText.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

CSetTimeDlg::CSetTimeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    auto* label = new QLabel(this);
    lt::ui::SetControlId(label, 1607);
    m_edit = new CTimeEdit(0, kMsgTimeChanged, this);
    m_edit->SetCtrlId(kTimeEdit);
    lt::ui::SetControlId(m_edit, kTimeEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    lt::ui::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_edit);
    column->addWidget(buttons);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgTimeChanged) m_seconds = m_edit->GetTotalInS();
        return 0;
    });
}

void CSetTimeDlg::SetDuration(int32_t seconds) {
    m_seconds = seconds;
    m_edit->SetTotalInS(seconds);
}

void CSetTimeDlg::accept() {
    m_seconds = m_edit->GetTotalInS();
    QDialog::accept();
}

int32_t RunDurationDialog(QWidget* parent, int32_t ms) {
    CSetTimeDlg dialog(parent);
    dialog.SetDuration(ms / 1000);
    if (dialog.exec() != QDialog::Accepted) return ms;
    // The edit holds at most 99:59:59, well inside 32 bits of ms.
    return int32_t(std::min<int64_t>(int64_t(dialog.Duration()) * 1000, std::numeric_limits<int32_t>::max()));
}

}  // namespace lt::editor
