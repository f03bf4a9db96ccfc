// The custom scan dispatch dialog (8188): shows the scan table in use, turns
// the custom table on and off, fills it from presets or a text file and lets
// the operator edit its entries, segments and scan order in three grids.
// Every change is written into the parameters at once.
#pragma once

#include <QDialog>

#include "zk4common/HWRecords.h"

class CGridCtrl;
class CHWParamRcvGeneral;
class QCheckBox;
class QLineEdit;

namespace lt::screensetup {

constexpr int kScanDispatchDialogId = 8188;

class CScanningDispatchModify : public QDialog {
public:
    enum : int {
        kEntries = 8200,
        kSegments = 8201,
        kOrder = 8202,
        kUseCustom = 8021,
        kSegmentCount = 8080,
        kTranTime = 8383,
        kDefault = 8025,
        kStyle0 = 8032,
        kProgressive = 8384,
        kInterlaced = 8352,
        kImport = 8055,
        kExport = 8340,
    };

    explicit CScanningDispatchModify(CHWParamRcvGeneral* general, QWidget* parent = nullptr);

    void OnUseCustom(bool on);
    // 8025, 8026 to 8031 (styles 1 to 6) and 8032.
    void OnPreset(int id);
    void OnProgressive();
    void OnInterlaced();
    void OnImport();
    void OnExport();
    void OnSegmentCountEdited();
    // A grid's cell edit ended.
    void OnCellEdited(int grid, int row, int col);
    // Keeps a grid's selection to its first row.
    void OnSelectionChanged(int grid);

    CGridCtrl* Grid(int id) const;
    // What the grids show.
    const SScanTable& Shown() const { return m_shown; }

private:
    void Load();
    void ApplyVisibility();
    void Changed();

    CHWParamRcvGeneral* m_general;
    CGridCtrl* m_entries = nullptr;
    CGridCtrl* m_segments = nullptr;
    CGridCtrl* m_order = nullptr;
    QCheckBox* m_useCustom = nullptr;
    QLineEdit* m_segmentCount = nullptr;
    QLineEdit* m_tranTime = nullptr;
    SScanTable m_shown;
};

}  // namespace lt::screensetup
