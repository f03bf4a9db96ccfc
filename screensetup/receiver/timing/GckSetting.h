// The grey clock dialog: the driver chips' grey-scale clock from the serial
// clock or independent, 125 MHz over one of the 30 dividers. Every choice is
// written into the set at once; Cancel undoes nothing.
#pragma once

#include <QDialog>

#include "zk4common/HWParamRcvGeneral.h"

class QComboBox;
class QRadioButton;

namespace lt::screensetup {

// The grey-clock word: bytes 0 and 1 of the chip register image, big-endian;
// bit 15 the independent clock, bits 14 ... 0 its divider.
uint16_t GreyClockWord(const CHWParamRcvGeneral& general);

class CGckSetting : public QDialog {
    Q_OBJECT
public:
    explicit CGckSetting(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void OnSelection(int index);
    void OnFromSck();
    void OnIndependent();
    void StoreWord(uint16_t word);

    CHWParamRcvGeneral* m_general;
    QComboBox* m_frequencies;
    QRadioButton* m_fromSck;
    QRadioButton* m_independent;
    int m_source;  // 0 from SCK, 1 independent
};

}  // namespace lt::screensetup
