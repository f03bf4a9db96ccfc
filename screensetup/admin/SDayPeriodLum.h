// The day-period brightness table of a sending card: up to eight segments
// of the day, each from its start to the next one's (the last to 24:00),
// with a brightness in percent.
#pragma once

#include <QDialog>

#include "SendCardRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace lt::screensetup {

constexpr int kDayPeriodDialogId = 8189;

class CSDayPeriodLum : public QDialog {
public:
    // A table with count 0 opens as one disabled segment.
    explicit CSDayPeriodLum(const SDayPeriodTable& table, QWidget* parent = nullptr);

    enum : int {
        kEnable = 9000,
        kCount = 8020,
        kEndOfDay = 9011,
        kFromLabel = 9028,
        kStart = 9012,
        kToLabel = 9036,
        kEnd = 9020,
        kBrightLabel = 9044,
        kBright = 9003,
        kPercentLabel = 9052,
    };

    const SDayPeriodTable& Table() const { return m_table; }
    // OK: the checks, then the dialog closes with OK or stays.
    void accept() override;

    QTimeEdit* StartPicker(int k) const { return m_start[k]; }
    QTimeEdit* EndPicker(int k) const { return m_end[k]; }
    QLineEdit* BrightEdit(int k) const { return m_bright[k]; }
    QComboBox* CountCombo() const { return m_countCombo; }

private:
    void Layout();
    void SetCount(int count);

    SDayPeriodTable m_table;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_countCombo = nullptr;
    QLineEdit* m_endOfDay = nullptr;
    QLabel* m_from[8] = {};
    QTimeEdit* m_start[8] = {};
    QLabel* m_to[8] = {};
    QTimeEdit* m_end[8] = {};
    QLabel* m_brightLabel[8] = {};
    QLineEdit* m_bright[8] = {};
    QLabel* m_percent[8] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace lt::screensetup
