// Two small register editors: the pulse times of the single-wire lamp chips
// and the sixteen raw register bytes of any chip.
#pragma once

#include <QDialog>
#include <array>

#include "zk4common/HWParamRcvGeneral.h"

class QLineEdit;

namespace lt::screensetup {

// TM1812 and TM1804: high- and low-level times in bytes 0-1 and 2-3, high
// byte first, written as they are typed.
class CChipSetting_MY1812 : public QDialog {
public:
    explicit CChipSetting_MY1812(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void OnEdited(int index);

    CHWParamRcvGeneral* m_general;
    std::array<QLineEdit*, 2> m_edits{};
    std::array<int, 2> m_values{};
};

// The register image as sixteen hexadecimal fields; the caller copies the
// bytes in and, on OK, out.
class CChipCustom2 : public QDialog {
public:
    static constexpr int kBytes = 16;
    explicit CChipCustom2(QWidget* parent = nullptr);

    void SetRegisterTexts(const uint8_t* bytes);
    void GetRegisterBytes(uint8_t* bytes) const;

private:
    std::array<QLineEdit*, kBytes> m_fields{};
};

}  // namespace lt::screensetup
