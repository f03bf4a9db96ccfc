/*
 * Builds three Qt dialogs that write a receiving card's settings while the operator is still
 * editing, not when OK is pressed. The line blanking dialog keeps the opening value so that Cancel
 * can write it back; the special module dialog has no buttons and stores a choice as it is made.
 * The offset dialog holds its numbers as ints, copies them into the caller's region through Write,
 * and checks their range again on OK. The parameter object and the region are held by raw pointer,
 * so they must outlive the dialogs.
 */
#include "SmallDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Controls.h"
#include "DialogKit.h"
#include "RcvParamRules.h"
#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

namespace {

QPushButton* OkCancel(QDialog* dialog, int y) {
    auto* ok = MakeControl<QPushButton>(dialog, 1, QStringLiteral("确定"));
    ok->setGeometry(40, y, 80, 24);
    auto* cancel = MakeControl<QPushButton>(dialog, 2, QStringLiteral("取消"));
    cancel->setGeometry(130, y, 80, 24);
    // accept and reject are virtual, so these connections reach the overrides of the dialogs below
    // although they name QDialog's members.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

// Yields 0 for empty or unreadable text; a caller that must tell this from a typed 0 has to pass
// ok.
int Number(const QLineEdit* edit, bool* ok = nullptr) {
    return edit->text().trimmed().toInt(ok);
}

}  // namespace

CLineBlankingSetting::CLineBlankingSetting(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general), m_opening(general->GetLineBlanking()) {
    setWindowTitle(QStringLiteral("行消隐设定"));
    (new QLabel(QStringLiteral("行消隐值"), this))->move(10, 12);
    m_edit = MakeControl<QLineEdit>(this, 8166, QString::number(m_opening));
    m_edit->setGeometry(90, 10, 80, 22);
    (new QLabel(QStringLiteral("x8ns"), this))->move(175, 12);
    OkCancel(this, 44);
    resize(230, 78);
    LocalizeDialog(this, 8062);
    connect(m_edit, &QLineEdit::textEdited, this, &CLineBlankingSetting::OnEdited);
}

void CLineBlankingSetting::OnEdited() {
    bool ok = false;
    const int v = Number(m_edit, &ok);
    // A cleared field is a step in typing, so it raises no message and the last accepted value
    // stays stored.
    if (m_edit->text().trimmed().isEmpty()) return;
    if (!ok || v < 0 || v > 16383) {
        rare::ShowRangeMessage(0, 16383);
        // Goes back to the last accepted value, not the opening one: typing 16389 stores 1, 16,
        // 163 and 1638 in turn, refuses the fifth digit and shows 1638 again.
        m_edit->setText(QString::number(m_general->GetLineBlanking()));
        return;
    }
    EditParams(*m_general, [&] { m_general->SetLineBlanking(uint16_t(v)); });
}

void CLineBlankingSetting::accept() {
    // OnEdited has already stored the value, so the edit passed here is empty.
    if (m_general->GetLineBlanking() != m_opening) EditParams(*m_general, [] {});
    QDialog::accept();
}

void CLineBlankingSetting::reject() {
    if (m_general->GetLineBlanking() != m_opening)
        EditParams(*m_general, [&] { m_general->SetLineBlanking(m_opening); });
    QDialog::reject();
}

CSpecailModuleSetting::CSpecailModuleSetting(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("特殊模组设置"));
    m_special = MakeControl<QCheckBox>(this, 8021, QStringLiteral("特殊模组"));
    m_special->move(10, 10);
    (new QLabel(QStringLiteral("每组数据带载行数"), this))->move(10, 42);
    m_lines = MakeControl<QComboBox>(this, 8020);
    m_lines->setGeometry(130, 40, 70, 22);
    // The item order is the stored encoding: index 0 means 16 lines and index 1 means 8.
    m_lines->addItems({QStringLiteral("16"), QStringLiteral("8")});
    resize(220, 76);
    LocalizeDialog(this, 8081);
    m_special->setChecked(general->IsSpecialMoudle() != 0);
    m_lines->setCurrentIndex(general->GetSPMLinePerOutput());
    connect(m_special, &QCheckBox::clicked, this,
            [this](bool on) { EditParams(*m_general, [&] { m_general->SetIsSpecialMoudle(on ? 1 : 0); }); });
    connect(m_lines, &QComboBox::activated, this,
            [this](int index) { EditParams(*m_general, [&] { m_general->SetSPMLinePerOutput(index); }); });
}

COutputOffset::COutputOffset(SRcvRegionData* region, QWidget* parent) : QDialog(parent), m_region(region) {
    setWindowTitle(QStringLiteral("数据口输出偏移"));
    (new QLabel(QStringLiteral("数据口"), this))->move(10, 10);
    (new QLabel(QStringLiteral("偏移"), this))->move(70, 10);
    for (int i = 0; i < kPorts; ++i) {
        // Ports fill two columns of eight: i = 10, labelled J11, lands at x = 150, y = 34 + 2 * 26
        // = 86.
        const int y = 34 + (i % 8) * 26, x = i < 8 ? 10 : 150;
        (new QLabel(QStringLiteral("J%1").arg(i + 1), this))->move(x, y + 2);
        m_values[i] = region->outputOffsets[i];
        m_edits[i] = MakeControl<QLineEdit>(this, 8065 + i, QString::number(m_values[i]));
        m_edits[i]->setGeometry(x + 40, y, 70, 22);
        connect(m_edits[i], &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
    }
    m_linked = MakeControl<QCheckBox>(this, 8021, QStringLiteral("联动"));
    m_linked->move(10, 248);
    auto* clear = MakeControl<QPushButton>(this, 8025, QStringLiteral("清除"));
    clear->setGeometry(150, 246, 80, 24);
    connect(clear, &QPushButton::clicked, this, &COutputOffset::Clear);
    OkCancel(this, 280);
    resize(290, 314);
    LocalizeDialog(this, 8055);
}

// Rereads every field, with unreadable text counting as 0. m_values still holds the numbers from
// before this keystroke, which is how linked mode finds the port that changed.
void COutputOffset::OnEdited(int port) {
    std::array<int, kPorts> typed{};
    for (int i = 0; i < kPorts; ++i) typed[i] = Number(m_edits[i]);
    if (m_linked->isChecked()) {
        // The highest port whose value changed carries the others; an event
        // that changed nothing leaves them all.
        int changed = -1;
        for (int i = kPorts - 1; i >= 0 && changed < 0; --i)
            if (typed[i] != m_values[i]) changed = i;
        if (changed < 0) return;
        port = changed;
        m_values.fill(typed[port]);
        // setText does not emit textEdited, so filling the fields does not call this method again.
        for (int i = 0; i < kPorts; ++i) m_edits[i]->setText(QString::number(m_values[i]));
    } else {
        m_values = typed;
    }
    if (m_values[port] < 0 || m_values[port] > 255) rare::ShowRangeMessage(0, 255);
    Write();
}

void COutputOffset::Write() {
    bool any = false;
    for (int i = 0; i < kPorts; ++i) {
        m_region->outputOffsets[i] = uint8_t(m_values[i]);
        any = any || m_values[i] > 0;
    }
    // The flag follows the values: one positive offset sets it, none clears it, and the other flag
    // bits stay as they are.
    if (any)
        m_region->flags |= SRcvRegionData::kOutOffset;
    else
        m_region->flags &= uint8_t(~SRcvRegionData::kOutOffset);
}

void COutputOffset::Clear() {
    m_values.fill(0);
    for (QLineEdit* e : m_edits) e->setText(QStringLiteral("0"));
    Write();
}

void COutputOffset::accept() {
    // The first port out of range gets the focus and keeps the dialog open.
    for (int i = 0; i < kPorts; ++i)
        if (m_values[i] < 0 || m_values[i] > 255) {
            rare::ShowRangeMessage(0, 255);
            m_edits[i]->setFocus();
            return;
        }
    QDialog::accept();
}

}  // namespace lt::screensetup
