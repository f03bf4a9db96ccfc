// The SCL8060 register dialogs: three gain sliders and every register field
// of the chip as a list, radio pair or check box, turned into the register
// image by one encoder and back by one decoder.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "zk4common/HWParamRcvGeneral.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace lt::screensetup {

// A field of bytes 2, 4 or 6: its control and where its value sits.
struct SSclField {
    enum Kind { kList, kRadios, kCheck, kEdit };
    Kind kind;
    int id;
    int second;  // the second radio
    int byte;
    uint8_t mask;
    int shift;
    std::vector<const char*> items;  // list items, or the radios' and check box's texts
    int defaultValue;                // what the register default button sets
};

struct SSclMember {
    const char* className;
    int dialogId;
    const char* caption;
    std::vector<SSclField> fields;
};

enum class ESclMember { kA2, kA7 };
const SSclMember& SclMember(ESclMember member);

class CSclRegisterDialog : public QDialog {
public:
    CSclRegisterDialog(ESclMember member, CHWParamRcvGeneral* general, QWidget* parent);

    void DecodeRegisters();
    void EncodeRegisters();

private:
    int FieldValue(const SSclField& f) const;
    void SetFieldValue(const SSclField& f, int value);
    void OnSlider(int position);
    void OnGainDefault();
    void OnRegisterDefault();
    void OnSkew();
    void UpdatePercentTexts();

    const SSclMember& m_member;
    CHWParamRcvGeneral* m_general;
    SChipCustom m_opening;
    std::array<QSlider*, 3> m_sliders{};
    std::array<QLineEdit*, 3> m_percents{};
    std::vector<QWidget*> m_controls;  // by field
    QComboBox* m_clock = nullptr;
    QCheckBox* m_reset = nullptr;
    QCheckBox* m_link = nullptr;
    int m_skew = 0;  // the skew edit's accepted value
};

class CChipSetting_SCL8060 : public CSclRegisterDialog {
public:
    explicit CChipSetting_SCL8060(CHWParamRcvGeneral* general, QWidget* parent = nullptr)
        : CSclRegisterDialog(ESclMember::kA2, general, parent) {}
};
class CChipSetting_SCL8060A7 : public CSclRegisterDialog {
public:
    explicit CChipSetting_SCL8060A7(CHWParamRcvGeneral* general, QWidget* parent = nullptr)
        : CSclRegisterDialog(ESclMember::kA7, general, parent) {}
};

}  // namespace lt::screensetup
