// The parameter pages of the LED test dialog, one per pattern.
#pragma once

#include "ltapp/ledtestdlg/LedTest.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace lt::ledtestdlg {

// Grid, dots and aging lines move on their own: every (21 - speed) ticks
// while moving. The Move/Stop button toggles it; stopped, the speed slider
// and its two labels are disabled.
class CMovingPage : public CPropDialog {
public:
    CMovingPage(int dialogId, int32_t testType, int timerMs, int moveButtonId, int label1, int label2,
                QWidget* parent);
    void OnTimer() override;
    bool IsMoving() const { return m_moving; }

protected:
    void ToggleMoving();
    // The caption and the speed controls as the flag has them.
    void ShowMoving();
    QSlider* m_speed = nullptr;

private:
    bool m_moving = true;
    QPushButton* m_move = nullptr;
    QLabel* m_labels[2] = {};
};

class CPropGray final : public CPropDialog {
public:
    explicit CPropGray(QWidget* parent);
    // Auto increase: one level every step interval ticks.
    void OnTimer() override;
    void ShowValues() override { Refresh(); }

private:
    void Refresh();
    void OnCorrection();

    QAbstractButton* m_kinds[4] = {};
    QSpinBox* m_level = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_alternate = nullptr;
    QCheckBox* m_correction = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_labels[2] = {};
};

class CPropGrid final : public CMovingPage {
public:
    explicit CPropGrid(QWidget* parent);

private:
    void SetDefaultColors();
};

class CPropBand final : public CPropDialog {
public:
    explicit CPropBand(QWidget* parent);
};

class CPropDotGrid final : public CMovingPage {
public:
    explicit CPropDotGrid(QWidget* parent);
};

class CPropAgingLine final : public CMovingPage {
public:
    explicit CPropAgingLine(QWidget* parent);
};

}  // namespace lt::ledtestdlg
