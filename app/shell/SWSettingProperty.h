// The software settings sheet (345): the general page (250), the network
// page (382) and the operation page (252) in one tab control. The general and
// operation pages write each change into the settings at once and tell the
// main window where the running program must follow; the network page
// collects its values and stores them on its Save button.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>

class CZk4Config;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimeEdit;

namespace lt::shell {

// What the pages reach outside the settings.
struct SSettingsHost {
    CZk4Config* config = nullptr;
    QObject* mainWindow = nullptr;  // the messages' receiver; null: none sent
    uint32_t daemonSender = 0;      // the main window's endpoint for the daemon's texts
    bool direct3dUsable = true;     // the start-up flag the play mode is read with
};

// A page's controls by number.
class CSettingsPage : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* Control(int id) const;
};

class CSWSetting1 : public CSettingsPage {
public:
    CSWSetting1(const SSettingsHost& host, QWidget* parent);
    void InitDialog();

private:
    void OnPlayModeChosen(int index);
    void OnUsbPlay(bool on);
    void ChooseCopyDest();
    void Tell(uint32_t message);

    SSettingsHost m_host;
    int m_playMode = 0;  // the combo's index
};

class CSWSetting3 : public CSettingsPage {
public:
    CSWSetting3(const SSettingsHost& host, QWidget* parent);
    void InitDialog();

private:
    void OnBackupInterval(const QString& text);

    SSettingsHost m_host;
    int32_t m_interval = 30;
};

class CSparkmailSetting : public CSettingsPage {
public:
    CSparkmailSetting(const SSettingsHost& host, QWidget* parent);
    void InitDialog();
    void OnSave();
    // Program folder + "PrgData/": what an empty storage path stands for.
    static QString DefaultStoragePath();

private:
    // Refuses an edit change: message, then the text before it.
    void Refuse(QLineEdit* edit, const QString& key, QString* previous);
    void WatchName(QLineEdit* edit, QString* previous, bool fileName);
    void WatchNumber(QLineEdit* edit, QString* previous, uint32_t most);
    void OnAnonymous(bool on);

    SSettingsHost m_host;
    // The edits' last accepted texts.
    QString m_ledName, m_userName, m_password, m_prgInterval, m_cmdInterval, m_livePort, m_ftpPort;
};

class CSWSettingProperty : public QDialog {
public:
    explicit CSWSettingProperty(const SSettingsHost& host, QWidget* parent = nullptr);
    int exec() override;
    void InitDialog();

    QTabWidget* Tabs() const { return m_tabs; }
    CSWSetting1* General() const { return m_general; }
    CSparkmailSetting* Network() const { return m_network; }
    CSWSetting3* Operation() const { return m_operation; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTabWidget* m_tabs;
    CSWSetting1* m_general;
    CSparkmailSetting* m_network;
    CSWSetting3* m_operation;
};

}  // namespace lt::shell
