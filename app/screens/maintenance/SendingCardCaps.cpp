/*
 * Maps a sending card's type and firmware version to a feature mask and a flash block, and lets
 * the user pick one of its network ports. The overloads without a type take it from the shared
 * sender state and pass it to the typed ones.
 */
#include "ltapp/maintenance/SendingCardCaps.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"

namespace lt::maintenance {

bool IsSendingCardType12(uint8_t type) {
    return type == 1 || type == 2;
}

uint32_t GetSendingCardFeatures(uint8_t type, int major, int minor) {
    // Version 10.59 still gets 1537 and 10.60 gets 1729.
    if (type == 0) return (major < 10 || (major == 10 && minor < 60)) ? 1537 : 1729;
    if (type == 3) return 16095;
    if (!IsSendingCardType12(type)) return 0;
    // The added bits are clear in both base masks, so adding equals OR: 1.10 gives 1759 + 6144 +
    // 32 = 7935.
    uint32_t mask = (major > 1 || minor > 25) ? 2015 : 1759;
    if (major > 1 || minor > 9) mask += 0x1800;
    if (major == 0 || major == 1) mask += 0x20;
    return mask;
}

int GetSendingCardFlashBlock(uint8_t type, int kind, int major, int minor, SFlashBlock& block) {
    (void)minor;
    const bool type12 = IsSendingCardType12(type);
    // On a return of 0 the caller's block is left untouched.
    if (!type12 && type != 0 && type != 3) return 0;
    if (kind == kFlashBlockProgram) {
        block = type12 ? SFlashBlock{1, 0x140000, 0, major < 2} : SFlashBlock{0, 0x30000, 0, false};
        return 1;
    }
    if (kind == kFlashBlockBrightness) {
        block = SFlashBlock{0, 7, 0x30000, type12 && major < 2};
        return 1;
    }
    return 0;
}

uint8_t CurrentSendingCardType() {
    return output::SendingCardState().type;
}
int CurrentSendingCardMajor() {
    // Major sits above the low byte, minor in it: 0x0A3C is 10.60.
    return output::SendingCardState().version >> 8;
}
int CurrentSendingCardMinor() {
    return output::SendingCardState().version & 0xFF;
}

uint32_t GetSendingCardFeatures(int major, int minor) {
    return GetSendingCardFeatures(CurrentSendingCardType(), major, minor);
}

int GetSendingCardFlashBlock(int kind, int major, int minor, SFlashBlock& block) {
    return GetSendingCardFlashBlock(CurrentSendingCardType(), kind, major, minor, block);
}

CNetPortSelectDlg::CNetPortSelectDlg(QWidget* parent) : QDialog(parent), m_combo(new QComboBox(this)) {
    ui::SetControlId(m_combo, 8020);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK reaches the override below, which stores the port.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
}

void CNetPortSelectDlg::InitDialog() {
    ui::Translator().TranslateWindow(this, 367);
    m_combo->clear();
    // m_type is read here, on each exec, so it must be set before the dialog is run.
    const int ports = IsSendingCardType12(m_type) ? 4 : 2;
    for (int i = 1; i <= ports; ++i)
        m_combo->addItem(ui::LoadLangString(QStringLiteral("Lumentide_HwSet_Port%1").arg(i)));
    m_combo->setCurrentIndex(0);
}

int CNetPortSelectDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

void CNetPortSelectDlg::accept() {
    // The port is zero-based; Cancel leaves m_port as it was.
    m_port = std::max(0, m_combo->currentIndex());
    QDialog::accept();
}

}  // namespace lt::maintenance
