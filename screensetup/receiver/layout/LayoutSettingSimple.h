// The grid layout's settings panel: the grid's size, the picture's offset,
// the number, size and empty flag of the selected cards, and the numbering
// routes. It edits the canvas's layout and reports each change to the page.
#pragma once

#include <QWidget>

#include "RcvLayoutWnd.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lt::screensetup {

// Sent to the page after a change: wParam 1 for typed sizes, which the page
// records without telling the host.
inline constexpr uint32_t kMsgLayoutChanged = 1548;
inline constexpr uint32_t kMsgLayoutReload = 1546;
inline constexpr uint32_t kMsgLayoutQuery = 1547;

class CLayoutSettingSimple : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 8032;
    CLayoutSettingSimple(CRcvLayoutWnd* canvas, QWidget* parent);

    void OnButton(int id);
    void OnSelectionChanged();
    void Reload();

private:
    struct Field {
        int id;
        int* member;
        int low, high;
    };
    void Notify(uintptr_t wParam);
    void Refill();
    bool Validate(const Field& changed);
    void OnEdited(const Field& field);
    void AfterCountChange();
    void ShowCommonValues();
    void ShowLinks();
    int ApplyToSelection(const SRcvRegionEx& change, BOOL whole);

    CRcvLayoutWnd* m_canvas;
    CRcvLayout* m_layout;
    int m_cols = 1, m_rows = 1, m_x = 0, m_y = 0, m_number = 1, m_width = 64, m_height = 64, m_empty = 0;
    std::vector<Field> m_fields;
    QCheckBox* m_emptyBox = nullptr;
    QPushButton* m_colLink = nullptr;
    QPushButton* m_rowLink = nullptr;
};

}  // namespace lt::screensetup
