// The hardware maintenance dialog (resource 213): detects receiving cards and
// shows what each reports, reads a card's program or parameter image into a
// file, clears the cards' packet counters, checks the sending card's network
// port, and upgrades receiving and sending cards keeping each receiving
// card's own record. Every operation runs on the dialog's one worker thread,
// the dialog busy meanwhile; questions and file dialogs run on the interface
// thread while the worker waits; the engine's progress arrives as the
// window messages of the notify window, which the dialog takes before each
// reporting operation and gives back to the main window when destroyed.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class CProductNameManager;
class CZk4Config;
class QListWidget;
class QComboBox;
class QLabel;
class QPushButton;

namespace lt::maintenance {

// Control numbers of the dialog's operations.
enum EHWSetControl : int {
    kDetectAll = 1271,
    kDetectOne = 1274,
    kClearCounters = 1275,
    kReadParamsFirst = 1279,
    kReadParamsGiven = 1280,
    kUpgradeAll = 1273,
    kUpgradeOne = 1272,
    kStop = 1889,
    kReadProgramFirst = 1278,
    kReadProgramGiven = 1283,
    kProgramSwitch = 2206,
    kSendingReadBack = 1281,
    kSendingUpgrade = 1282,
    kPortSelfCheck = 1888,
    kFlashTest = 2091,
    kPortCombo = 8020,
    kResultList = 1062,
};

// The line of one detected card from its answer record (n bytes); model gets
// the model code after the 0x84 rule (0 for a short record).
QString DetectionLine(const uint8_t* record, size_t n, uint32_t index, const CProductNameManager* names,
                      uint8_t* model = nullptr);

class CHWSet : public QDialog {
public:
    // What the dialog asks through others; each runs on the interface thread.
    struct SHooks {
        // The access-code prompt: false when cancelled, else the text entered.
        std::function<bool(QString& entered)> askCode;
        // The card-number input (1..2048): false when cancelled.
        std::function<bool(int& number)> askCardNumber;
        // The receiving-card program switch of the administration library.
        std::function<void()> programSwitch;
    };

    CHWSet(CZk4Config& config, const CProductNameManager* names, QWidget* parent = nullptr);
    ~CHWSet() override;
    // Replaces the prompts' defaults (the dialogs of their own) and the switch.
    void SetHooks(SHooks hooks);

    QListWidget* List() const { return m_list; }
    QStringList Lines() const;
    QPushButton* Button(int control) const;
    QComboBox* PortCombo() const { return m_portCombo; }
    bool IsIdle() const { return m_idle; }
    int Port() const { return m_port.load(); }
    // The card records kept by the last receiving-card upgrade, in card order.
    std::vector<std::array<uint8_t, 32>> CardRecords() const;

    void reject() override;

private:
    struct SUpgradeState;

    void Run(std::function<void()> operation);
    void SetBusy(bool busy);
    // From the worker: a call on the interface thread, waited for.
    void OnUi(const std::function<void()>& call);
    // From the worker: list changes queued to the interface thread in order.
    void Insert(const QString& line, int at = 0);
    void InsertKey(const QString& key, int at = 0);
    void ClearLines();
    void ClearDots();
    void ScrollToLast();
    void AddDotToTop();
    void TakeNotifyWindow();
    // A read's first lines (the path, then the begin text) and the notify window.
    void BeginRead(const QString& path);
    int Box(const QString& text, int icon, int buttons = 0x400);
    int BoxKey(const QString& key, int icon = 2, int buttons = 0x400);
    bool AskCode(QString& entered);
    bool AskCardNumber(int& number);
    QString AskFile(bool save, const QString& name, const QString& extension);
    bool ReceivingGuard(const char* failKey);
    bool SendingGuard();
    // The card's program can be read and written, and the serial link runs.
    bool SendingProgramGuard(uint8_t type, int major, int minor);

    // Operations (worker).
    void DetectAll();
    void DetectOne();
    void ClearCounters();
    void ReadProgram(bool given);
    void ReadParams(bool given);
    void PortSelfCheck();
    void ProgramSwitch();
    void UpgradeReceiving(bool all);
    void SendingReadBack();
    void SendingUpgrade();
    bool ReadCardRecords(int index, bool all, int& allowed);
    bool WriteBackRecords(int index, bool all, uint8_t mode);
    // The lines after an upgrade's write; true when the verification follows.
    bool UpgradeWritten(bool written);
    void VerifyReceiving(std::vector<uint8_t>& image, int index, bool all);

    // Messages (interface thread).
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnTick();
    void OnReadProgress(uint32_t message, uint32_t value);
    void OnSendingFlashProgress(uint32_t value);
    void OnUpgradeProgress(uint32_t value);
    void OnDetection(uint32_t value, const uint8_t* record);

    CZk4Config& m_config;
    const CProductNameManager* m_names;
    SHooks m_hooks;
    QListWidget* m_list;
    QComboBox* m_portCombo;
    QLabel* m_portLabel;
    std::vector<QPushButton*> m_buttons;
    QString m_dots;
    bool m_idle = true;
    std::atomic<int> m_port{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    std::vector<std::array<uint8_t, 32>> m_records;  // worker while busy
};

}  // namespace lt::maintenance
