// The multi-function card's control dialog (resource 214): switches the
// card's relays (screen power, air conditioner, fan, loudspeaker), shows
// their states and the temperature the card returns, and writes the card's
// automatic modes. It edits the main program's function-card block and
// holds the sending engine's answers (the notify window) while it exists.
// Everything runs on the interface thread.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "ltapp/output/FunCardBlock.h"

class CZk4Config;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lt::remote {

// The rename dialog (resource 393): the old name shown, a new one of at most
// 31 characters typed.
class CRenameDlg : public QDialog {
public:
    explicit CRenameDlg(const QString& oldName, QWidget* parent = nullptr);
    QString GetName() const;
    QLineEdit* NewName() const { return m_newName; }

private:
    QLineEdit* m_newName = nullptr;
};

class CRemoteCtrl : public QDialog {
public:
    // The groups, by their Execute buttons' numbers.
    enum Group { kScreen = 0, kAir = 1, kFan = 2, kSpeaker = 3 };

    explicit CRemoteCtrl(CZk4Config& config, QWidget* parent = nullptr);
    ~CRemoteCtrl() override;

    // A child by its control number, or null.
    template <class W>
    W* Control(int id) const {
        return dynamic_cast<W*>(FindControl(id));
    }
    QPushButton* Button(int id) const;
    // The bitmap an indicator (0-6, J9-J15) shows: 283 set, 285 clear.
    int IndicatorBitmap(int index) const;
    bool IsBusy() const { return m_busy; }

    // The handlers, reachable for the tests as the controls and the timer
    // reach them.
    void OnTimer();
    void OnStatus();
    void OnWritten(int result);
    void OnExecute(Group group);
    void OnExecuteAll();
    void OnWrite();
    // Closing waits for a running command.
    void reject() override;

protected:
    // Enter runs the hidden default button once it is enabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct SGroup {
        QGroupBox* box = nullptr;
        QRadioButton* on = nullptr;
        QRadioButton* off = nullptr;
        QPushButton* execute = nullptr;
        QCheckBox* automatic = nullptr;  // air conditioner and fan only
        QLineEdit* temperature = nullptr;
        uint8_t awaitedMask = 0;  // the state bits of the group
        uint8_t awaited = 0;      // their value once the command took effect
        bool waiting = false;
    };

    QWidget* FindControl(int id) const;
    bool IsAutomatic(Group group) const;
    void EnableGroupControls(Group group);
    void EnableCommands();
    void DisableCommands();
    void SaveSettings();
    bool SenderRunning();
    bool SendPower(lt::output::funcard::Block& block);
    void CommandSent(QPushButton* button);
    void Rename(Group group);
    void DefaultName(Group group);
    QString DefaultNameOf(Group group) const;
    void SetName(Group group, const QString& name);
    int Temperature(Group group) const;

    CZk4Config& m_config;
    std::array<SGroup, 4> m_groups;
    std::array<QPushButton*, 7> m_indicators{};
    std::array<int, 7> m_indicatorBitmaps{};
    QComboBox* m_delay = nullptr;
    QLineEdit* m_currentTemperature = nullptr;
    QCheckBox* m_noSignal = nullptr;
    QTimer* m_timer = nullptr;

    bool m_firstAnswer = true;
    bool m_lost = false;
    int m_missedTicks = 0;
    int m_ticksSinceCommand = 0;
    bool m_busy = false;
};

}  // namespace lt::remote
