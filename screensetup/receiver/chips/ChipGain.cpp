/*
 * Edits the current gain of a driver chip, channel by channel, in one dialog whose layout, gain
 * formula and storage come from a table row for each chip. Sliders and switches write into the
 * receiver settings at once, through StoreCode and OnSwitch; accept marks the settings if they
 * differ from the state saved at opening, and reject writes that state back. Resistors, the link
 * box and the adjust box live in a memory looked up by the row's class name, apart from the
 * settings.
 */
#include "ChipGain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "ChipKit.h"
#include "ClockDividers.h"
#include "Controls.h"
#include "ReceiverTexts.h"

namespace lt::screensetup {

namespace {

using chips::FieldOf;
using chips::WithField;

float GainMbi5042(int c) {
    return float(c < 32 ? 0.125 + c * 0.363 / 31 : 0.508 + (c - 32) * 1.43 / 31);
}
// Code 43, which OnDefault stores for the rows using this formula, falls in the upper half: (3 *
// 11 + 33) / 65 = 1.015.
float GainMbi5050(int c) {
    return float(c < 32 ? (3 * c + 32) / 256.0 : (3 * (c - 32) + 33) / 65.0);
}
// The upper half is four times as steep as the lower: 31 gives 42 / 168 = 0.25, 32 gives 11 / 42 =
// 0.262 and 63 gives exactly 1.
float GainMy9266(int c) {
    return float(c < 32 ? (c + 11) / 168.0 : (c - 21) / 42.0);
}
// One line over the whole byte, with no halves: 0 gives 0.004 and 255 gives 1.
float GainMy9268(int c) {
    return float(c * 0.996 / 255 + 0.004);
}
// The lower half is a quarter of the upper one: 0 gives 0.0775 and 32 gives 0.31.
float GainSum2030(int c) {
    return float(c < 32 ? (c * 0.0294 + 0.31) * 0.25 : (c - 32) * 0.0294 + 0.31);
}

// Control numbers by channel: red, green, blue, virtual red.
constexpr int kSliderIds[] = {8123, 8124, 8125, 8126};
constexpr int kPercentIds[] = {1054, 1055, 1056, 1057};
// These tables are indexed by channel and cannot be replaced by a base number plus the channel:
// blue's 8049 comes before red's 8050.
constexpr int kResistorIds[] = {8050, 8051, 8049, 8052};
constexpr int kGainLabelIds[] = {1186, 8259, 8260, 8273};
constexpr int kGainIds[] = {8261, 8262, 8263, 8274};
constexpr int kCurrentLabelIds[] = {8264, 8265, 8266, 8275};
constexpr int kCurrentIds[] = {8267, 8268, 8269, 8276};
const char* const kChannelNames[] = {"红", "绿", "蓝", "虚拟红"};

using S = SChipSwitch;
using M = SGainMember;

// Indexes into the chip's custom bytes. A switch given one of these lists writes the same field
// into all three bytes.
const std::vector<int> k246{2, 4, 6};
const std::vector<int> k357{3, 5, 7};

// The enum value is the index, so the rows must stand in the order of EGainMember. A switch row
// reads: kind, control, second control, bytes written, mask, shift, byte read, inverted, list
// items, text, second text. Where switches share bytes with the gain, as in the MBI5053 row with
// bytes 3, 5 and 7, their masks have to stay within 0xC0, because the code takes the low six bits.
// The rows are static, so references to them stay good.
const M& Row(EGainMember member) {
    static const M rows[] = {
        {"CChipSetting_MBI5042",
         8052,
         "MBI5042参数设置",
         &GainMbi5042,
         0.61,
         23,
         4,
         M::kSetters,
         {3, 5, 7},
         false,
         M::kDefaultMarked,
         8022,
         {}},
        {"CChipSetting_MBI5050",
         8148,
         "MBI5050参数设置",
         &GainMbi5050,
         15.25,
         1,
         3,
         M::kLowSixBits,
         {3, 5, 7},
         false,
         M::kCode43,
         8022,
         {{S::kRadios, 8032, 8031, k246, 0x10, 4, 2, false, {}, "16位", "14位"},
          {S::kRadios, 8029, 8167, k246, 0x20, 5, 2, true, {}, "来源于GCLK", "独立时钟"}}},
        {"CChipSetting_MBI5053",
         8146,
         "MBI5053参数设置",
         &GainMbi5050,
         14.03,
         1,
         3,
         M::kLowSixBits,
         {3, 5, 7},
         false,
         M::kCode43,
         8022,
         {{S::kCheck, 8296, 0, k246, 0x80, 7, 6, false, {}, "下消隐"},
          {S::kCheck, 8024, 0, k246, 0x40, 6, 6, false, {}, "上消隐"},
          {S::kCheck, 8026, 0, k357, 0x40, 6, 3, false, {}, "GCLK倍频"},
          {S::kRadios, 8029, 8167, k246, 0x20, 5, 2, false, {}, "来源于GCLK", "独立时钟"},
          {S::kRadios, 8032, 8031, k357, 0x80, 7, 3, false, {}, "16位", "14位"}}},
        {"CChipSetting_MY9266",
         8094,
         "MY9266参数设置",
         &GainMy9266,
         19.5,
         1,
         3,
         M::kLowSixBits,
         {3, 5, 7},
         true,
         M::kCode43,
         8022,
         {{S::kCheck, 8023, 0, k246, 0x02, 1, 2, false, {}, "消隐"},
          {S::kRadios, 8030, 8169, k246, 0x01, 0, 2, false, {}, "低画面刷新", "高画面刷新"},
          {S::kRadios, 8176, 8177, {2}, 0x40, 6, 2, false, {}, "红慢", "红快"},
          {S::kRadios, 8178, 8179, {4}, 0x40, 6, 4, false, {}, "绿慢", "绿快"},
          {S::kRadios, 8180, 8181, {6}, 0x40, 6, 6, false, {}, "蓝慢", "蓝快"},
          {S::kByteEdit, 8413, 0, {8}, 0xFF, 0, 8, false, {}, "首扫低灰补偿"},
          {S::kByteEdit, 8414, 0, {9}, 0xFF, 0, 9, false, {}, "其它扫低灰补偿"}}},
        {"CChipSetting_MY9268",
         8083,
         "MY9268参数设置",
         &GainMy9268,
         18,
         1,
         3,
         M::kWholeByte,
         {3, 5, 7},
         false,
         M::kDefaultMarked,
         8022,
         {{S::kCheck, 8023, 0, {2}, 0x02, 1, 2, false, {}, "消隐"},
          {S::kRadios, 8030, 8169, {2}, 0x01, 0, 2, false, {}, "低画面刷新", "高画面刷新"},
          {S::kByteEdit, 8413, 0, {8}, 0xFF, 0, 8, false, {}, "首扫低灰补偿"},
          {S::kByteEdit, 8414, 0, {9}, 0xFF, 0, 9, false, {}, "其它扫低灰补偿"}}},
        {"CChipSetting_SUM2030",
         8152,
         "SUM2030参数设置",
         &GainSum2030,
         15,
         1,
         3,
         M::kLowSixBits,
         {2, 4, 6},
         false,
         M::kCode43LinkOff,
         8023,
         {{S::kList,
           8020,
           0,
           k357,
           0xE0,
           5,
           3,
           false,
           {"IDS_ScreenSetup_GrayLevel_16", "IDS_ScreenSetup_GrayLevel_15", "IDS_ScreenSetup_GrayLevel_14",
            "IDS_ScreenSetup_GrayLevel_13", "IDS_ScreenSetup_GrayLevel_12", "IDS_ScreenSetup_GrayLevel_11",
            "IDS_ScreenSetup_GrayLevel_10"},
           "灰度等级"},
          {S::kList,
           8022,
           0,
           k357,
           0x18,
           3,
           3,
           false,
           {"IDS_ScreenSetup_Multiclk_1X", "IDS_ScreenSetup_Multiclk_2X", "IDS_ScreenSetup_Multiclk_4X",
            "IDS_ScreenSetup_Multiclk_8X"},
           "倍频"}}},
    };
    return rows[int(member)];
}

}  // namespace

const SGainMember& GainMember(EGainMember member) {
    return Row(member);
}

// Builds the controls from the member's row and then fills them from the settings and the chip
// memory. The custom bytes are copied in the initialiser list and the channel codes first thing in
// the body; reject depends on both copies.
CChipGainDialog::CChipGainDialog(EGainMember member, CHWParamRcvGeneral* general, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent), m_member(Row(member)), m_general(general), m_saved(general->GetChipCustom()) {
    for (int ch = 0; ch < m_member.channels; ++ch) m_savedCodes[size_t(ch)] = StoredCode(ch);
    setWindowTitle(QString::fromUtf8(m_member.caption));
    chips::SChipMemory& memory = chips::ChipMemory(m_member.className);

    for (int ch = 0; ch < m_member.channels; ++ch) {
        const int y = 10 + ch * 64;
        auto* name = new QLabel(QString::fromUtf8(kChannelNames[ch]), this);
        name->setGeometry(10, y, 50, 20);
        QSlider* slider = m_sliders[size_t(ch)] = MakeControl<QSlider>(this, kSliderIds[ch], Qt::Horizontal);
        slider->setGeometry(60, y, 220, 22);
        QLineEdit* percent = m_percents[size_t(ch)] = MakeControl<QLineEdit>(this, kPercentIds[ch]);
        percent->setReadOnly(true);
        percent->setGeometry(290, y, 50, 22);
        QLineEdit* resistor = m_resistors[size_t(ch)] = MakeControl<QLineEdit>(this, kResistorIds[ch]);
        resistor->setGeometry(350, y, 60, 22);
        auto* gainLabel = MakeControl<QLabel>(this, kGainLabelIds[ch], QStringLiteral("增益"));
        gainLabel->setGeometry(60, y + 30, 40, 20);
        m_gains[size_t(ch)] = MakeControl<QLabel>(this, kGainIds[ch]);
        m_gains[size_t(ch)]->setGeometry(100, y + 30, 60, 20);
        auto* currentLabel = MakeControl<QLabel>(this, kCurrentLabelIds[ch], QStringLiteral("电流"));
        currentLabel->setGeometry(170, y + 30, 40, 20);
        m_currents[size_t(ch)] = MakeControl<QLabel>(this, kCurrentIds[ch]);
        m_currents[size_t(ch)]->setGeometry(210, y + 30, 90, 20);
        // Collected so that the adjust box can show or hide the resistor, gain and current
        // controls of all channels together.
        m_currentControls.insert(m_currentControls.end(), {resistor, gainLabel, m_gains[size_t(ch)],
                                                           currentLabel, m_currents[size_t(ch)]});
        resistor->setText(QString::number(memory.resistors[size_t(ch)]));
        connect(slider, &QSlider::valueChanged, this, [this, ch](int v) { OnSlider(ch, v); });
        // textEdited reports the operator's typing only, so putting a text in with setText does
        // not come back to OnResistor.
        connect(resistor, &QLineEdit::textEdited, this, [this, ch] { OnResistor(ch); });
    }
    int y = 10 + m_member.channels * 64;
    m_link = MakeControl<QCheckBox>(this, 8021, QStringLiteral("联动"));
    m_link->move(10, y);
    m_adjust = MakeControl<QCheckBox>(this, m_member.adjustCheck, QStringLiteral("电流调节"));
    m_adjust->move(100, y);
    auto* defaults = MakeControl<QPushButton>(this, 8025, QStringLiteral("默认值"));
    defaults->setGeometry(250, y, 80, 24);
    // Push buttons in a dialog are auto-default otherwise, and Enter in an edit could then press
    // this one and overwrite the codes.
    defaults->setAutoDefault(false);
    y += 34;

    for (const SChipSwitch& s : m_member.switches) {
        QWidget* control = nullptr;
        switch (s.kind) {
            case SChipSwitch::kCheck: {
                auto* check = MakeControl<QCheckBox>(this, s.id, QString::fromUtf8(s.text));
                // The lambda keeps a reference to the row's switch, which has to outlive the
                // dialog. Here and in the other kinds the connected signal is one that only the
                // operator triggers, so ReadSwitches can set the controls without writing anything
                // back.
                connect(check, &QCheckBox::clicked, this, [this, &s] { OnSwitch(s); });
                control = check;
                break;
            }
            case SChipSwitch::kRadios: {
                // Each pair needs its own group: radio buttons with the same parent otherwise
                // exclude one another, and choosing in one pair would clear the others.
                auto* group = new QButtonGroup(this);
                auto* first = MakeControl<QRadioButton>(this, s.id, QString::fromUtf8(s.text));
                auto* second = MakeControl<QRadioButton>(this, s.second, QString::fromUtf8(s.secondText));
                group->addButton(first, 0);
                group->addButton(second, 1);
                second->move(200, y);
                connect(group, &QButtonGroup::idClicked, this, [this, &s] { OnSwitch(s); });
                control = first;
                break;
            }
            case SChipSwitch::kList: {
                auto* list = MakeControl<QComboBox>(this, s.id);
                for (const char* key : s.items) list->addItem(Text(QString::fromLatin1(key)));
                list->setGeometry(10, y, 180, 24);
                connect(list, &QComboBox::activated, this, [this, &s] { OnSwitch(s); });
                control = list;
                break;
            }
            case SChipSwitch::kByteEdit: {
                (new QLabel(QString::fromUtf8(s.text), this))->setGeometry(10, y, 120, 22);
                auto* edit = MakeControl<QLineEdit>(this, s.id);
                edit->setGeometry(140, y, 60, 22);
                connect(edit, &QLineEdit::textEdited, this, [this, &s] { OnSwitch(s); });
                control = edit;
                break;
            }
        }
        if (s.kind != SChipSwitch::kByteEdit && s.kind != SChipSwitch::kList) control->move(10, y);
        // Kept in step with m_member.switches, as ReadSwitches and OnSwitch use one index for
        // both. A radio pair is entered once, by its first button.
        m_switchControls.push_back(control);
        y += 30;
    }
    auto* ok = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    ok->setGeometry(120, y, 80, 24);
    auto* cancel = MakeControl<QPushButton>(this, 2, QStringLiteral("取消"));
    cancel->setGeometry(210, y, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, y + 34);

    LocalizeDialog(this, m_member.dialogId);
    // Set after LocalizeDialog, so a caption given by the caller has the last word.
    if (!caption.isEmpty()) setWindowTitle(caption);
    m_link->setChecked(memory.link);
    m_adjust->setChecked(memory.gainAdjust);
    std::array<int, 4> codes{};
    for (int ch = 0; ch < m_member.channels; ++ch) {
        m_sliders[size_t(ch)]->setRange(m_general->GetMinCurrent(), MaxCode());
        codes[size_t(ch)] = StoredCode(ch);
    }
    SetSliders(codes);
    // SetSliders moves the sliders silently, so the percentages have to be refreshed by hand.
    UpdatePercentTexts();
    ShowCurrentControls(memory.gainAdjust);
    if (memory.gainAdjust)
        for (int ch = 0; ch < m_member.channels; ++ch) ShowCurrent(ch, StoredCode(ch));
    ReadSwitches();

    connect(m_link, &QCheckBox::clicked, this,
            [this](bool on) { chips::ChipMemory(m_member.className).link = on; });
    connect(m_adjust, &QCheckBox::clicked, this, &CChipGainDialog::OnAdjust);
    connect(defaults, &QPushButton::clicked, this, &CChipGainDialog::OnDefault);
}

// A row with a fixed range uses all six bits, 0 to 63, whatever limit the settings report.
int CChipGainDialog::MaxCode() const {
    return m_member.fixedRange ? 63 : m_general->GetMaxCurrent();
}

// The lower bound is 0, not the minimum current that limits the sliders.
int CChipGainDialog::Clamp(int code) const {
    return std::clamp(code, 0, MaxCode());
}

// Returns a channel's code from where the member keeps it: the current getters, a whole custom
// byte, or the low six bits of one. With six bits, 0xEB gives 0x2B = 43; the two upper bits may
// belong to switches and must not reach the gain formula.
int CChipGainDialog::StoredCode(int channel) const {
    if (m_member.store == SGainMember::kSetters) {
        switch (channel) {
            case 0:
                return m_general->GetRedCurrent();
            case 1:
                return m_general->GetGreenCurrent();
            case 2:
                return m_general->GetBlueCurrent();
            default:
                return m_general->GetVirtualRedCurrent();
        }
    }
    const uint8_t byte = m_general->GetChipCustom().bytes[m_member.gainBytes[size_t(channel)]];
    return m_member.store == SGainMember::kWholeByte ? byte : byte & 0x3F;
}

// Counterpart of StoredCode, with the same three places. The custom bytes are read as a block,
// changed in one byte and set again, so the other channels and switches keep their values. It
// neither clamps nor sets the modified mark; both are left to the callers.
void CChipGainDialog::StoreCode(int channel, int code) {
    if (m_member.store == SGainMember::kSetters) {
        switch (channel) {
            case 0:
                return m_general->SetRedCurrent(code);
            case 1:
                return m_general->SetGreenCurrent(code);
            case 2:
                return m_general->SetBlueCurrent(code);
            default:
                return m_general->SetVirtualRedCurrent(uint8_t(code));
        }
    }
    SChipCustom c = m_general->GetChipCustom();
    uint8_t& byte = c.bytes[m_member.gainBytes[size_t(channel)]];
    // Leaves the upper two bits as they are: 0xC5 with code 43 becomes 0xC0 + 0x2B = 0xEB.
    byte = m_member.store == SGainMember::kWholeByte ? uint8_t(code) : WithField(byte, 0x3F, 0, code);
    m_general->SetChipCustom(c);
}

// Signals are blocked because valueChanged would lead into OnSlider, which stores codes; with
// linked channels each slider moved there would start it again.
void CChipGainDialog::SetSliders(const std::array<int, 4>& codes) {
    for (int ch = 0; ch < m_member.channels; ++ch) {
        const QSignalBlocker quiet(m_sliders[size_t(ch)]);
        m_sliders[size_t(ch)]->setValue(codes[size_t(ch)]);
    }
}

// Runs when a slider moves. With the link on, the others follow first, so the store loop already
// finds the common position: red moved to 43 stores 43 for every channel. The gain and current
// texts are renewed only while they are shown, for all channels if linked, else for the moved one.
void CChipGainDialog::OnSlider(int channel, int position) {
    const bool linked = m_link->isChecked();
    if (linked) {
        std::array<int, 4> codes;
        codes.fill(position);
        SetSliders(codes);
    }
    for (int ch = 0; ch < m_member.channels; ++ch) StoreCode(ch, Clamp(m_sliders[size_t(ch)]->value()));
    UpdatePercentTexts();
    if (m_adjust->isChecked()) {
        // The setters' members show what the getters read back; the others
        // the code the slider stands for.
        const auto code = [&](int ch) {
            return m_member.store == SGainMember::kSetters ? StoredCode(ch)
                                                           : Clamp(m_sliders[size_t(ch)]->value());
        };
        for (int ch = 0; ch < m_member.channels; ++ch)
            if (linked || ch == channel) ShowCurrent(ch, code(ch));
    }
    // Members with setters are marked at once; for the others accept compares the custom bytes at
    // the end.
    if (m_member.store == SGainMember::kSetters) m_general->SetModified(1);
}

// Stores the default code for all channels, either the one from the settings or 43, then reads it
// back, so the sliders show what was really kept.
void CChipGainDialog::OnDefault() {
    if (m_member.defaults == SGainMember::kCode43LinkOff) {
        m_link->setChecked(false);
        // setChecked does not emit clicked, so the handler that remembers the link does not run
        // and the memory is set here.
        chips::ChipMemory(m_member.className).link = false;
    }
    const int code = m_member.defaults == SGainMember::kDefaultMarked ? m_general->GetDefaultCurrent() : 43;
    for (int ch = 0; ch < m_member.channels; ++ch) StoreCode(ch, code);
    std::array<int, 4> codes{};
    // A bit mask, not a clamp: with a limit of 63 a code of 43 stays 43, while 64 would become 0.
    for (int ch = 0; ch < m_member.channels; ++ch) codes[size_t(ch)] = StoredCode(ch) & MaxCode();
    SetSliders(codes);
    UpdatePercentTexts();
    if (m_adjust->isChecked())
        for (int ch = 0; ch < m_member.channels; ++ch) ShowCurrent(ch, codes[size_t(ch)]);
    if (m_member.defaults == SGainMember::kDefaultMarked) m_general->SetModified(1);
}

// The texts are worked out anew on showing, because OnSlider does not update them while they are
// hidden.
void CChipGainDialog::OnAdjust(bool on) {
    chips::ChipMemory(m_member.className).gainAdjust = on;
    ShowCurrentControls(on);
    if (on)
        for (int ch = 0; ch < m_member.channels; ++ch) ShowCurrent(ch, StoredCode(ch));
}

// Runs on each keystroke and remembers every accepted number straight away. The chip memory holds
// it, not the settings, so reject does not undo it.
void CChipGainDialog::OnResistor(int channel) {
    QLineEdit* edit = m_resistors[size_t(channel)];
    int& remembered = chips::ChipMemory(m_member.className).resistors[size_t(channel)];
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("-")) return;  // still being typed
    long long value = 0;
    // The value must fit an int. Typing 3000000000 is accepted up to 300000000; the tenth digit is
    // refused and the remembered number comes back.
    if (!chips::ParseInteger(text, value) || value < INT32_MIN || value > INT32_MAX) {
        chips::ShowIntegerMessage();
        edit->setText(QString::number(remembered));
        return;
    }
    remembered = int(value);
    ShowCurrent(channel, Clamp(m_sliders[size_t(channel)]->value()));
}

// Shows the gain of the code as a percentage, which can exceed 100: code 43 with GainMbi5050 is
// 101.54 and reads 102%.
void CChipGainDialog::UpdatePercentTexts() {
    for (int ch = 0; ch < m_member.channels; ++ch) {
        const float percent = m_member.gain(Clamp(m_sliders[size_t(ch)]->value())) * 100;
        m_percents[size_t(ch)]->setText(QString::asprintf("%.0f%%", double(percent)));
    }
}

// Gain times the row's two factors, divided by the resistor, in milliamperes. For MBI5050, code 43
// and a resistor of 1000 give 1.0154 * 15.25 = 15.48 mA, with the gain shown as 1.0. Both numbers
// are rounded before they are formatted.
void CChipGainDialog::ShowCurrent(int channel, int code) {
    const int resistor = chips::ChipMemory(m_member.className).resistors[size_t(channel)];
    const float g = m_member.gain(code);
    // The product is a double by the time it is divided, so a resistor of 0 gives infinity, which
    // the test below catches, and not an integer division by zero.
    const float current = float(double(g) * m_member.k1 * m_member.k2 / resistor * 1000);
    m_gains[size_t(channel)]->setText(
        QString::asprintf("%.1f", double(RoundToNearest(double(g) * 1000)) / 1000));
    // A resistor of 0 gives no current to show.
    m_currents[size_t(channel)]->setText(
        std::isfinite(current) && std::fabs(double(current)) < 1e15
            ? QString::asprintf("%.2f mA", double(RoundToNearest(double(current) * 100)) / 100)
            : QString());
}

void CChipGainDialog::ShowCurrentControls(bool show) {
    for (QWidget* w : m_currentControls) w->setVisible(show);
}

// Sets each switch from the single byte named by readFrom, even where OnSwitch writes several. In
// the MBI5050 row, 0x10 in byte 2 gives 1 and selects the second button, 14位. An inverted pair
// swaps the two, so a set bit selects the first.
void CChipGainDialog::ReadSwitches() {
    const SChipCustom c = m_general->GetChipCustom();
    // One slot for each switch, so the indexes match; only byte edits use theirs, as the number to
    // return to after a refused text.
    m_byteValues.assign(m_member.switches.size(), 0);
    for (size_t i = 0; i < m_member.switches.size(); ++i) {
        const SChipSwitch& s = m_member.switches[i];
        const int v = FieldOf(c.bytes[s.readFrom], s.mask, s.shift);
        QWidget* control = m_switchControls[i];
        switch (s.kind) {
            case SChipSwitch::kCheck:
                static_cast<QCheckBox*>(control)->setChecked(v != 0);
                break;
            case SChipSwitch::kRadios: {
                const int index = s.inverted ? !v : v;
                FindControl<QRadioButton>(this, index ? s.second : s.id)->setChecked(true);
                break;
            }
            case SChipSwitch::kList:
                // A field can hold more than the list offers: the three bits of the grey level
                // reach 7, but its seven items end at index 6, so 7 leaves the list without a
                // choice.
                static_cast<QComboBox*>(control)->setCurrentIndex(v < int(s.items.size()) ? v : -1);
                break;
            case SChipSwitch::kByteEdit:
                m_byteValues[i] = v;
                static_cast<QLineEdit*>(control)->setText(QString::number(v));
                break;
        }
    }
}

// Turns the operator's choice into a field value and writes it to all bytes of the switch. The
// argument must be an element of m_member.switches itself, not a copy, since its index comes from
// its address.
void CChipGainDialog::OnSwitch(const SChipSwitch& s) {
    const size_t i = size_t(&s - m_member.switches.data());
    QWidget* control = m_switchControls[i];
    int v = 0;
    switch (s.kind) {
        case SChipSwitch::kCheck:
            v = static_cast<QCheckBox*>(control)->isChecked() ? 1 : 0;
            break;
        case SChipSwitch::kRadios: {
            // The pair is exclusive, so the second button alone tells the choice.
            const int index = FindControl<QRadioButton>(this, s.second)->isChecked() ? 1 : 0;
            v = s.inverted ? !index : index;
            break;
        }
        case SChipSwitch::kList: {
            const int index = static_cast<QComboBox*>(control)->currentIndex();
            // With no entry chosen the last one counts, for the seven grey levels index 6.
            v = index < 0 ? int(s.items.size()) - 1 : index;
            break;
        }
        case SChipSwitch::kByteEdit: {
            auto* edit = static_cast<QLineEdit*>(control);
            const QString text = edit->text().trimmed();
            if (text.isEmpty()) return;  // still being typed
            long long typed = 0;
            if (!chips::ParseInteger(text, typed) || typed < 0 || typed > 255) {
                chips::ShowRangeMessage(0, 255);
                // Typing 256 stores 2 and then 25; the third digit is refused and 25 comes back.
                edit->setText(QString::number(m_byteValues[i]));
                return;
            }
            v = m_byteValues[i] = int(typed);
            break;
        }
    }
    SChipCustom c = m_general->GetChipCustom();
    // Only the masked bits change. The GCLK switch of the MBI5053 row sets bit 6 in bytes 3, 5 and
    // 7, and the gain codes in their low six bits stay.
    for (int b : s.bytes) c.bytes[b] = WithField(c.bytes[b], s.mask, s.shift, v);
    m_general->SetChipCustom(c);
}

// The values are already stored, so only the mark is left to decide. Comparing with the opening
// state means that custom bytes changed and then put back do not count as a change here.
void CChipGainDialog::accept() {
    bool changed = false;
    if (m_member.store == SGainMember::kSetters) {
        for (int ch = 0; ch < m_member.channels; ++ch) changed |= StoredCode(ch) != m_savedCodes[size_t(ch)];
    } else {
        changed = !(m_general->GetChipCustom() == m_saved);
    }
    if (changed) m_general->SetModified(1);
    QDialog::accept();
}

// Writes back what was saved at opening: the channel codes for members with setters, the whole
// custom block, switches included, for the others. The link, the adjust box and the resistors stay
// as the operator left them.
void CChipGainDialog::reject() {
    if (m_member.store == SGainMember::kSetters) {
        for (int ch = 0; ch < m_member.channels; ++ch) StoreCode(ch, m_savedCodes[size_t(ch)]);
    } else {
        m_general->SetChipCustom(m_saved);
    }
    QDialog::reject();
}

}  // namespace lt::screensetup
