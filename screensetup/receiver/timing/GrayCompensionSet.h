// The grey compensation dialog: the low-grey compensation, 0 ... 15, on a
// slider, an edit and its up-down, each change written into the set at once
// under its lock. The caller compares the block and marks the set.
#pragma once

#include <QDialog>

#include "zk4common/HWParamRcvGeneral.h"

class QAbstractSpinBox;
class QLineEdit;
class QSlider;

namespace lt::screensetup {

class CGrayCompensionSet : public QDialog {
    Q_OBJECT
public:
    explicit CGrayCompensionSet(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void OnSlider(int position);
    void OnStep(int steps);
    void OnEdited();
    void Store();

    CHWParamRcvGeneral* m_general;
    int m_value;
    QSlider* m_slider;
    QLineEdit* m_edit;
    QAbstractSpinBox* m_spin;
};

}  // namespace lt::screensetup
