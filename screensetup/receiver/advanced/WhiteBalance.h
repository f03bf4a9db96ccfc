// White balance: the three correction bytes of the general parameters as
// percentages, and their calculation from the measured primaries and a
// target white.
#pragma once

#include <QDialog>
#include <array>

#include "zk4common/HWParamRcvGeneral.h"

class QLineEdit;
class QSlider;

namespace lt::screensetup {

class CWhiteBalanceAdjDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWhiteBalanceAdjDlg(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void Load();
    void OnSlider(int channel, int position);
    void OnAuxiliary();

    CHWParamRcvGeneral* m_general;
    std::array<float, 3> m_fractions{};
    std::array<QSlider*, 3> m_sliders{};
    std::array<QLineEdit*, 3> m_percent{};
    bool m_mayWrite = true;
};

// Gains of red, green and blue for a target white; the largest is 1. Not
// finite when the inputs leave the equations without a solution.
struct SPrimary {
    double luminance, x, y;
};
std::array<float, 3> WhiteBalanceGains(const std::array<SPrimary, 3>& primaries, double whiteX, double whiteY,
                                       double gamma);

class CAuxiliaryCalculationDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAuxiliaryCalculationDlg(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void Calculate();
    void Apply();

    CHWParamRcvGeneral* m_general;
    std::array<float, 3> m_gains{};
};

}  // namespace lt::screensetup
