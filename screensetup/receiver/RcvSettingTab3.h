// The program-set dialog (8161): which set each iJx6 card runs, the
// information record of any stored set, and switching one card or all
// detected cards to another set.
//
// Each action detects the cards one by one on a worker while the dialog's
// events turn: the host queues every card's answer to the dialog (1531)
// ahead of the worker's end. Flash reads, erases and writes go to the port
// the detection used. The texts are the cards' own and are not re-texted.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ProgramSets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class IProgressDlg;

namespace lt::screensetup {

constexpr int kProgramSetDialogId = 8161;

class CRcvSettingTab3 : public QDialog {
public:
    enum : int {
        kSwitchTo = 8020,
        kViewSet = 8021,
        kReadFirst = 8379,
        kReadChosen = 8029,
        kSwitchAll = 8309,
        kSwitchChosen = 8310,
        kReadNumber = 8378,
        kSwitchNumber = 8377,
        kInUse = 8362,
        kNote = 8380,
        kType = 8361,
    };
    // Port choice of a sending card: the menu's item, or -1 when none was
    // chosen; given for tests, else a pop-up menu at the button.
    using PortMenu = std::function<int(QPushButton* button, bool read, int ports)>;

    explicit CRcvSettingTab3(QWidget* parent = nullptr, PortMenu menu = {});
    ~CRcvSettingTab3() override;

    // The four buttons.
    void OnReadFirst();
    void OnReadChosen();
    void OnSwitchAll();
    void OnSwitchChosen();
    // Selection change of 8021.
    void OnViewSet(int set);

    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QPushButton* Button(int id) const;
    QLabel* Note() const { return m_note; }
    int LastReadCard() const { return m_lastCard; }

private:
    struct SField {
        int id;
        QString SProgramSetFields::*text;
        QLineEdit* edit;
    };
    // Detection ports of the chosen item (sending card) or the adapter;
    // false when the menu was closed without a choice.
    bool ChoosePort(QPushButton* button, bool read, int& detectPort, int& flashPort);
    // Detects card by card on detectPort with the progress dialog's first
    // half (and the second unless skipped).
    void Detect(IProgressDlg* progress, int detectPort, bool secondHalf);
    void ReadCard(int card, int flashPort);
    void SwitchCard(int card, int flashPort, bool ofAll);
    bool CheckNumber(QLineEdit* edit, int& number);
    void ShowFields(const SProgramSetFields& fields);
    void ClearFields();
    void EndAction();
    IProgressDlg* OpenProgress(const QString& text);
    void CloseProgress(IProgressDlg* dlg);
    intptr_t OnMessage(uint32_t message, uintptr_t value, intptr_t data);

    PortMenu m_menu;
    QComboBox* m_switchTo = nullptr;
    QComboBox* m_viewSet = nullptr;
    QLineEdit* m_inUse = nullptr;
    QLineEdit* m_readNumber = nullptr;
    QLineEdit* m_switchNumber = nullptr;
    QLabel* m_note = nullptr;
    std::vector<SField> m_fields;
    std::vector<DetectAnswer> m_answers;
    int m_detected = 0;
    int m_lastCard = -1;
    int m_lastFlashPort = 0;
    bool m_busy = false;
};

// The entry's opener: runs the dialog modally without a parent.
void OpenRcvProgramSwitch();

}  // namespace lt::screensetup
