/*
 * Two dialogs over the chip register bytes, with different moments of writing. The pulse-time
 * dialog stores each accepted edit in the general parameters at once, so closing it in any way
 * keeps what was typed. The sixteen-field dialog touches no parameters: it only turns a caller's
 * buffer into hexadecimal texts and back, and the caller decides by the result of exec whether to
 * store them.
 */
#include "ChipRegisters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ChipKit.h"
#include "Controls.h"
#include "ReceiverTexts.h"
#include "controls/SmallControls.h"
#include "zk4common/Zk4Lock.h"

namespace lt::screensetup {

CChipSetting_MY1812::CChipSetting_MY1812(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general) {
    setWindowTitle(QStringLiteral("1812/1804参数设置"));
    const SChipCustom c = general->GetChipCustom();
    const struct {
        int label, edit;
        const char *text, *hint;
    } rows[] = {{8172, 8173, "高电平时间", "(<=500)"}, {8174, 8066, "低电平时间", "(>=800)"}};
    for (int i = 0; i < 2; ++i) {
        const int y = 10 + i * 30;
        MakeControl<QLabel>(this, rows[i].label, QString::fromUtf8(rows[i].text))->setGeometry(10, y, 90, 22);
        // High byte first: bytes 0x01 and 0xF4 give 0x01F4, shown as 500.
        m_values[size_t(i)] = c.bytes[2 * i] << 8 | c.bytes[2 * i + 1];
        m_edits[size_t(i)] = MakeControl<QLineEdit>(this, rows[i].edit, QString::number(m_values[size_t(i)]));
        m_edits[size_t(i)]->setGeometry(100, y, 70, 22);
        (new QLabel(QString::fromLatin1(rows[i].hint), this))->setGeometry(180, y, 60, 22);
        // textEdited fires for the user's typing only, so the setText that restores a refused
        // value does not call OnEdited again.
        connect(m_edits[size_t(i)], &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
    }
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    ok->setGeometry(90, 74, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(250, 108);
    LocalizeDialog(this, 8092);
}

// A value outside 16 bits is refused: storing its low bits would put a
// time the operator never typed into the chip.
void CChipSetting_MY1812::OnEdited(int index) {
    QLineEdit* edit = m_edits[size_t(index)];
    const QString text = edit->text().trimmed();
    // The registers keep the last accepted value meanwhile, also if the dialog is closed with the
    // field in this state.
    if (text.isEmpty() || text == QLatin1String("-")) return;  // still being typed
    long long value = 0;
    const bool parsed = chips::ParseInteger(text, value);
    if (!parsed || value < 0 || value > 0xFFFF) {
        parsed ? chips::ShowRangeMessage(0, 0xFFFF) : chips::ShowIntegerMessage();
        // Back to the last accepted value: on typing 65536 digit by digit, 6553 is accepted, the
        // final 6 is refused and the field shows 6553 again.
        edit->setText(QString::number(m_values[size_t(index)]));
        return;
    }
    m_values[size_t(index)] = int(value);
    {
        // The guard spans the read, the change and the write back. The whole image is replaced, so
        // a change made to its other bytes in between would be lost.
        CZk4LockGuard hold(m_general);
        SChipCustom c = m_general->GetChipCustom();
        // 800 is 0x0320, so 0x03 goes to the even byte and 0x20 to the odd one after it.
        c.bytes[2 * index] = uint8_t(value >> 8);
        c.bytes[2 * index + 1] = uint8_t(value);
        m_general->SetChipCustom(c);
    }
    m_general->SetModified(1);
}

namespace {
// Control ids in register order; they are not consecutive, so the position in this table ties a
// field to its byte.
constexpr int kFieldIds[CChipCustom2::kBytes] = {8288, 8049, 8066, 8067, 8068, 8070, 8071, 8072,
                                                 8073, 8074, 8075, 8076, 8077, 8078, 8079, 8080};
}

// Not localised: the caption and buttons keep these texts in every language.
CChipCustom2::CChipCustom2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("芯片参数设置"));
    for (int k = 0; k < kBytes; ++k) {
        // Two rows of eight: k = 9 is the second field of the lower row, at x = 10 + 1 * 56 = 66,
        // y = 64.
        const int x = 10 + (k % 8) * 56, y = k < 8 ? 10 : 64;
        (new QLabel(QString::number(k + 1), this))->setGeometry(x + 20, y, 30, 18);
        (new QLabel(QStringLiteral("0X"), this))->setGeometry(x, y + 22, 20, 22);
        auto* field = new CEditHexInput(this);
        field->setProperty(kControlIdProperty, kFieldIds[k]);
        field->setGeometry(x + 20, y + 22, 30, 22);
        m_fields[size_t(k)] = field;
    }
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("OK"));
    ok->setGeometry(280, 120, 80, 24);
    auto* cancel = MakeControl<QPushButton>(this, 2, QStringLiteral("Cancel"));
    cancel->setGeometry(370, 120, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 154);
}

// The buffer must hold at least kBytes bytes; 10 is shown as 0a.
void CChipCustom2::SetRegisterTexts(const uint8_t* bytes) {
    for (int k = 0; k < kBytes; ++k) m_fields[size_t(k)]->setText(QString::asprintf("%02x", bytes[k]));
}

void CChipCustom2::GetRegisterBytes(uint8_t* bytes) const {
    for (int k = 0; k < kBytes; ++k) {
        bool ok = false;
        const uint value = m_fields[size_t(k)]->text().trimmed().toUInt(&ok, 16);
        // An empty field, or one that does not parse as hexadecimal, gives 0.
        bytes[k] = ok ? uint8_t(value) : 0;
    }
}

}  // namespace lt::screensetup
