// The gamma table editor: the set's custom gamma table value by value in one
// grid, or with separate colours in a four-column grid, the custom-table and
// separate-colour switches, moves, reset, shift and linear fill of the dark
// end, and ".gama" files. Every change goes into the set at once, under its
// lock; the dialog is closed with its close box.
#pragma once

#include <QDialog>

#include "GammaCurve.h"
#include "GammaTable.h"
#include "zk4common/HWParamRcvGeneral.h"

class CGridCtrl;
class QCheckBox;
class QLineEdit;

namespace lt::screensetup {

class CGamaModify : public QDialog {
    Q_OBJECT
public:
    explicit CGamaModify(CHWParamRcvGeneral* general, QWidget* parent = nullptr);
    float Step() const { return m_step; }

private:
    bool Separate() const;
    CGridCtrl* ShownGrid() const;
    void RefreshGrids();
    // Writes the entries into the custom table; true when a byte changed.
    bool Store(const GammaEntries& entries);
    void StoreMarked(const GammaEntries& entries);
    void OnGridNotify(CGridCtrl* grid, int code, int row, int col);
    void OnCellEdited(CGridCtrl* grid, int row, int col);
    void OnMove(bool up);
    void OnReset();
    void OnCustomSwitch(bool on);
    void OnSeparateSwitch(bool on);
    void OnShift();
    void OnLinearFill();
    void OnSave();
    void OnLoad();
    void OnStepEdited();
    void OnCurve();

    CGridCtrl* m_single;
    CGridCtrl* m_four;
    GammaEntries m_local{};
    CHWParamRcvGeneral* m_general;
    QCheckBox* m_custom;
    QCheckBox* m_separate;
    QLineEdit* m_stepEdit;
    float m_step = 0.5f;
    // The designer's curve, kept from one opening to the next.
    CurvePoints m_curve{};
    int m_curveCount = 0;
};

}  // namespace lt::screensetup
