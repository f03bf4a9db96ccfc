// Void points of a scan: positions of a module's data stream that drive no
// LED. CVPInfoSet edits the two counts of the module information;
// CInsertTableDlg shows and edits the map of one scan in a grid.
#pragma once

#include <QDialog>

#include "zk4common/HWParamRcvGeneral.h"

class CGridCtrl;
class QLineEdit;

namespace lt::screensetup {

// The map keeps 2 bits per position (4096 of them); code 2 is void.
namespace voidmap {
constexpr int kPositions = 4096;
constexpr int kVoid = 2;
int Code(const SVoidPointInfo& info, int position);
void SetCode(SVoidPointInfo& info, int position, int code);
inline bool IsVoid(const SVoidPointInfo& info, int position) {
    return Code(info, position) == kVoid;
}
// Void positions met from 0 up to the (scanLength + 1)-th real one.
int CountInScan(const SVoidPointInfo& info, int scanLength);
}  // namespace voidmap

class CVPInfoSet : public QDialog {
    Q_OBJECT
public:
    explicit CVPInfoSet(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

private:
    void OnCountEdited();
    void OnRowsEdited();

    CHWParamRcvGeneral* m_general;
    QLineEdit* m_count;
    QLineEdit* m_rows;
};

class CInsertTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInsertTableDlg(CHWParamRcvGeneral* general, QWidget* parent = nullptr);
    CGridCtrl* Grid() const { return m_grid; }
    int MapVoidCount() const { return m_mapCount; }

    // Closes only when the module's count matches the map in table mode.
    void reject() override;

private:
    void Refresh();
    void OnGridNotify(int code, int row, int col);
    void SetMode(int mode);
    void Clear();
    void OnRuleEdited(QLineEdit* edit, int low, int high, int32_t SVoidPointInfo::*field);
    int ScanLength() const { return m_general->GetOneScanLen(); }

    CHWParamRcvGeneral* m_general;
    CGridCtrl* m_grid;
    bool m_readOnly = false;
    int m_mapCount = 0;
};

}  // namespace lt::screensetup
