/*
 * Edits a 16-bit clock word kept in the first two bytes of the chip register image. The
 * constructor loads the word and fills the controls before it connects them; from then on each
 * user action reads the word from the set again, changes its own part and writes the result back.
 * Loading this module also enters the dialog's opener in the shared sub-dialog list.
 */
#include "GckSetting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "ClockDividers.h"
#include "Controls.h"
#include "RcvParamRules.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"

namespace lt::screensetup {

// Bytes 0x80 and 0x0A give 0x800A: independent clock, divider 10.
uint16_t GreyClockWord(const CHWParamRcvGeneral& general) {
    const SChipCustom c = general.GetChipCustom();
    return uint16_t(c.bytes[0] << 8 | c.bytes[1]);
}

CGckSetting::CGckSetting(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general), m_source(GreyClockWord(*general) & 0x8000 ? 1 : 0) {
    setWindowTitle(QStringLiteral("GCK设置"));
    auto* group = MakeControl<QGroupBox>(this, 8168, QStringLiteral("GCK来源"));
    group->setGeometry(10, 8, 250, 90);
    // Siblings over the frame, as the language file re-texts direct children.
    m_fromSck = MakeControl<QRadioButton>(this, 8029, QStringLiteral("来源于SCK"));
    m_fromSck->move(22, 30);
    m_independent = MakeControl<QRadioButton>(this, 8167, QStringLiteral("独立时钟"));
    m_independent->move(22, 62);
    m_frequencies = MakeControl<QComboBox>(this, 8020);
    m_frequencies->setGeometry(120, 60, 120, 24);
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确认"));
    ok->setGeometry(60, 108, 80, 24);
    auto* cancel = MakeControl<QPushButton>(this, 2, QStringLiteral("取消"));
    cancel->setGeometry(150, 108, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(270, 142);
    LocalizeDialog(this, 8063);

    for (int i = 0; i < kClockDividerCount; ++i) m_frequencies->addItem(ClockText(i));
    const uint16_t word = GreyClockWord(*general);
    const int divider = word & 0x7FFF;
    // A stored divider counts only with bit 15 set and a non-zero value. 0x000A therefore opens
    // the list at the serial clock's divider, not at 10.
    const int v = (word & 0x8000) && divider != 0 ? divider : general->GetSerialClockFrequency();
    m_frequencies->setCurrentIndex(NearestDividerIndex(v));
    (m_source ? m_independent : m_fromSck)->setChecked(true);

    // activated and clicked report user actions only, so the presets above write nothing.
    connect(m_frequencies, &QComboBox::activated, this, &CGckSetting::OnSelection);
    connect(m_fromSck, &QRadioButton::clicked, this, &CGckSetting::OnFromSck);
    connect(m_independent, &QRadioButton::clicked, this, &CGckSetting::OnIndependent);
}

// The whole image is read, two bytes are replaced and it is written back, so the other chip
// registers keep their values.
void CGckSetting::StoreWord(uint16_t word) {
    EditParams(*m_general, [&] {
        SChipCustom c = m_general->GetChipCustom();
        c.bytes[0] = uint8_t(word >> 8);
        c.bytes[1] = uint8_t(word);
        m_general->SetChipCustom(c);
    });
}

// A divider is stored whatever the source, so switching back restores it.
void CGckSetting::OnSelection(int index) {
    const int divider = ClockDividers()[size_t(std::clamp(index, 0, kClockDividerCount - 1))];
    // Bit 15 is carried over: divider 10 gives 0x800A under the independent clock and 0x000A under
    // SCK.
    StoreWord(uint16_t((GreyClockWord(*m_general) & 0x8000) | divider));
}

void CGckSetting::OnFromSck() {
    m_source = 0;
    // Only bit 15 goes; the divider stays in the word.
    StoreWord(uint16_t(GreyClockWord(*m_general) & 0x7FFF));
}

void CGckSetting::OnIndependent() {
    m_source = 1;
    // An empty selection has index -1, which the clamp turns into the first divider.
    const int index = std::clamp(m_frequencies->currentIndex(), 0, kClockDividerCount - 1);
    SetIndependentDivider(*m_general, ClockDividers()[size_t(index)]);
}

namespace {

void OpenGckSetting(QWidget* parent, CHWParamRcvGeneral* general) {
    CGckSetting dialog(general, parent);
    dialog.exec();
}

// The chip-parameters button of chip code 48.
[[maybe_unused]] const bool g_registered = (SubDialogs().push_back({8121, 48, &OpenGckSetting}), true);

}  // namespace
}  // namespace lt::screensetup
