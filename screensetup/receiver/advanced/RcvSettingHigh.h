// Advanced receiving-card settings: rarely changed fields of the general
// parameters, each written as soon as its control changes, and the buttons
// of the sub-dialogs.
#pragma once

#include <QDialog>
#include <functional>

#include "zk4common/HWParamRcvGeneral.h"

class QComboBox;
class QLineEdit;

namespace lt::screensetup {

class CRcvSettingHigh : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8025;
    explicit CRcvSettingHigh(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

    // Hidden buttons keep their handlers; the resource hides them.
    void OnButton(int id);

private:
    void Write(const std::function<void()>& write);
    void OnModuleSize(QLineEdit* edit, int& member, bool width);
    void OnVoltage();
    void OnDataSwap();

    CHWParamRcvGeneral* m_general;
    int m_realWidth = 0;
    int m_realHeight = 0;
};

// The data-swap dialog's opener: answers QDialog::Accepted for OK. Empty
// until that dialog is built; the button then changes nothing.
using DataSwapOpener = std::function<int(QWidget* parent, CHWParamRcvGeneral* general)>;
DataSwapOpener& DataSwapDialog();

}  // namespace lt::screensetup
