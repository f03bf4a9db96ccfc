// The current-gain dialogs of the driver chips: per channel a gain slider,
// its percentage and, while gain adjustment is on, the gain and the current
// it gives through the module's resistor; beside them each chip family's
// register switches. One base runs them all from a member row; the classes
// below only pick their row.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "zk4common/HWParamRcvGeneral.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace lt::screensetup {

// One register switch: a check box, a pair of radios, a list or a byte edit,
// written into the masked bits of each of its bytes and read from one.
struct SChipSwitch {
    enum Kind { kCheck, kRadios, kList, kByteEdit };
    Kind kind;
    int id;      // the check box, first radio, list or edit
    int second;  // the second radio
    std::vector<int> bytes;
    uint8_t mask;
    int shift;
    int readFrom;
    bool inverted = false;           // radios: the bits are set for the first
    std::vector<const char*> items;  // list items: language keys
    const char* text = "";           // check box, first radio or the edit's label
    const char* secondText = "";
};

struct SGainMember {
    enum Store { kSetters, kLowSixBits, kWholeByte };
    enum Defaults { kDefaultMarked, kCode43, kCode43LinkOff };
    const char* className;
    int dialogId;
    const char* caption;  // the template's
    float (*gain)(int code);
    // The current is g × k1 × k2 / R × 1000, in that order.
    double k1, k2;
    int channels;
    Store store;
    std::array<int, 3> gainBytes;
    bool fixedRange;  // 0..63 whatever the chip
    Defaults defaults;
    int adjustCheck;
    std::vector<SChipSwitch> switches;
};

enum class EGainMember { kMbi5042, kMbi5050, kMbi5053, kMy9266, kMy9268, kSum2030 };
const SGainMember& GainMember(EGainMember member);

class CChipGainDialog : public QDialog {
public:
    CChipGainDialog(EGainMember member, CHWParamRcvGeneral* general, const QString& caption, QWidget* parent);
    const SGainMember& Member() const { return m_member; }
    void accept() override;
    void reject() override;

private:
    int MaxCode() const;
    int Clamp(int code) const;
    int StoredCode(int channel) const;
    void StoreCode(int channel, int code);
    void OnSlider(int channel, int position);
    void OnDefault();
    void OnAdjust(bool on);
    void OnResistor(int channel);
    void OnSwitch(const SChipSwitch& s);
    void UpdatePercentTexts();
    void ShowCurrent(int channel, int code);
    void ShowCurrentControls(bool show);
    void SetSliders(const std::array<int, 4>& codes);
    void ReadSwitches();

    const SGainMember& m_member;
    CHWParamRcvGeneral* m_general;
    std::array<QSlider*, 4> m_sliders{};
    std::array<QLineEdit*, 4> m_percents{};
    std::array<QLineEdit*, 4> m_resistors{};
    std::array<QLabel*, 4> m_gains{};
    std::array<QLabel*, 4> m_currents{};
    std::vector<QWidget*> m_currentControls;
    QCheckBox* m_link = nullptr;
    QCheckBox* m_adjust = nullptr;
    std::vector<QWidget*> m_switchControls;
    std::vector<int> m_byteValues;  // last accepted value of each byte edit
    SChipCustom m_saved;
    std::array<int, 4> m_savedCodes{};
};

// The six dialogs; all but the SUM2030 one take a caption (empty keeps the
// template's).
class CChipSetting_MBI5042 : public CChipGainDialog {
public:
    explicit CChipSetting_MBI5042(CHWParamRcvGeneral* general, const QString& caption = {},
                                  QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kMbi5042, general, caption, parent) {}
};
class CChipSetting_MBI5050 : public CChipGainDialog {
public:
    explicit CChipSetting_MBI5050(CHWParamRcvGeneral* general, const QString& caption = {},
                                  QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kMbi5050, general, caption, parent) {}
};
class CChipSetting_MBI5053 : public CChipGainDialog {
public:
    explicit CChipSetting_MBI5053(CHWParamRcvGeneral* general, const QString& caption = {},
                                  QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kMbi5053, general, caption, parent) {}
};
class CChipSetting_MY9266 : public CChipGainDialog {
public:
    explicit CChipSetting_MY9266(CHWParamRcvGeneral* general, const QString& caption = {},
                                 QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kMy9266, general, caption, parent) {}
};
class CChipSetting_MY9268 : public CChipGainDialog {
public:
    explicit CChipSetting_MY9268(CHWParamRcvGeneral* general, const QString& caption = {},
                                 QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kMy9268, general, caption, parent) {}
};
class CChipSetting_SUM2030 : public CChipGainDialog {
public:
    explicit CChipSetting_SUM2030(CHWParamRcvGeneral* general, QWidget* parent = nullptr)
        : CChipGainDialog(EGainMember::kSum2030, general, {}, parent) {}
};

}  // namespace lt::screensetup
