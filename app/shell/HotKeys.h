// The hot-key dialog (414): the keys that play pages 1-9, help, pause, play,
// stop and page back and forth. A key pressed in one of the key edits becomes
// that action's key unless another action has it; OK stores the table and
// tells the main window to read it again.
#pragma once

#include <QDialog>

#include "HotKeyFile.h"

class QComboBox;
class QLineEdit;

namespace lt::shell {

inline constexpr uint32_t kMsgHotKeysChanged = 2024;

class CHotKeys : public QDialog {
public:
    // owner receives 2024; null: the process's main window.
    explicit CHotKeys(QWidget* parent = nullptr, QObject* owner = nullptr);
    int exec() override;
    // Translation, the file (else the defaults), the combo and the edits.
    void InitDialog();
    bool IsKeyEditFocused() const;
    void SetDefaultKeys();
    // Writes the file; on success tells the owner and ends with OK.
    void OnOk();

    const HotKeyTable& Table() const { return m_keys; }
    QComboBox* PageCombo() const { return m_pages; }
    // The key edit of a control number (1014, 1070, 1060, 1017, 1018, 1019, 1016).
    QLineEdit* Edit(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int RecordOf(const QLineEdit* edit) const;
    void Capture(QLineEdit* edit, uint32_t modifiers, uint32_t virtualKey);
    void ShowTexts();

    QObject* m_owner;
    HotKeyTable m_keys;
    QComboBox* m_pages;
    struct SEdit {
        int id;
        int record;  // -1: the page chosen in the combo
        QLineEdit* edit;
    };
    std::vector<SEdit> m_edits;
};

}  // namespace lt::shell
