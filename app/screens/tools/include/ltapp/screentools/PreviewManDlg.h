// The preview manager (dialog 365): how many preview windows there are and
// where each stands, which screen it copies and how it is turned. Changes go
// to the preview table at once; the main window is told by message.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lt::screentools {

// Messages to the main window.
inline constexpr uint32_t kMsgPreviewSourceChanged = 1549;  // attach the windows again
inline constexpr uint32_t kMsgPreviewCountChanged = 1550;   // make the windows again
inline constexpr uint32_t kMsgPreviewMoved = 1551;          // wParam: the entry
inline constexpr uint32_t kMsgPreviewRotated = 1552;        // wParam: the entry

class CPreviewManDlg : public QDialog {
public:
    // owner receives the messages; null: the process's main window.
    explicit CPreviewManDlg(QWidget* parent = nullptr, QObject* owner = nullptr);
    int exec() override;
    // Translation, the combos' items, the list's columns, then the list.
    void InitDialog();
    void RefreshList();
    void OnCountChosen();
    void OnRowClicked(int row);
    void OnSet();

    QComboBox* CountCombo() const { return m_countCombo; }
    QComboBox* RotationCombo() const { return m_rotation; }
    QTableWidget* List() const { return m_list; }
    // The X, Y, width, height and 1-based source edits.
    QLineEdit* Edit(int i) const { return m_edits[i]; }

private:
    // Edits to members; false when one holds no integer.
    bool ReadEdits();
    void Send(uint32_t message, uintptr_t wParam);

    QObject* m_owner;
    QComboBox* m_countCombo;
    QTableWidget* m_list;
    QLineEdit* m_edits[5];
    QComboBox* m_rotation;
    QPushButton* m_set;
    int32_t m_count = 0;
    int32_t m_values[5] = {};  // x, y, width, height, source (1-based)
    int32_t m_rotate = 0;
};

}  // namespace lt::screentools
