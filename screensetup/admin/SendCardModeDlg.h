// The screen manager's page for a sending card on USB or a COM port: finds
// the card and shows its port and firmware, hosts the simple sending-card
// settings page, and lists the receiving cards behind each output.
//
// Both detections block in the sending engine for seconds, so they run on a
// worker while the interface keeps turning: the host's callback and every
// change of the page stay on the interface thread. While a worker runs the
// sending-card button is disabled and destroying the page waits for it.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "RcvCardText.h"
#include "zk4common/HWParamSendingCard.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace lt::screensetup {

constexpr int kSendCardModeDialogId = 8015;
// The screen manager's messages to the page: its selected screen (word) and
// "may I go on" (answer -1 while receiving cards are being detected).
constexpr uint32_t kMsgScreenSelected = 1541;
constexpr uint32_t kMsgAskBusy = 1545;

// The simple sending-card settings page (dialog 8018) that the page hosts:
// filled in by the settings page's own code; without it the placeholder
// stays empty.
struct SSimplePageFactory {
    QWidget* (*create)(QWidget* parent) = nullptr;
    // After each detection that found a card.
    void (*fill)(QWidget* page, const SSCDetectBack& record) = nullptr;
};
SSimplePageFactory& SimplePageFactory();

// The status text of a detected sending card ("USB:  Xr5 2.05").
QString SendingCardText(int32_t port, const SSCDetectBack& record);

class CSendCardModeDlg : public QWidget {
public:
    explicit CSendCardModeDlg(QWidget* parent = nullptr);
    ~CSendCardModeDlg() override;

    // Control numbers.
    enum : int {
        kStatusEdit = 1056,
        kCardList = 8082,
        kDetectSendingCard = 8026,
        kDetectRcvCards = 8025,
        kSimplePlace = 8060,
        kGroup = 8064
    };

    // Finds the sending card again (the 8026 button).
    void DetectSendingCard();
    // Lists the receiving cards behind every output (the 8025 button).
    void DetectRcvCards();
    bool IsDetectingRcvCards() const { return m_busy; }
    bool IsWorkerRunning() const { return m_workerRunning; }

    QWidget* SimplePage() const { return m_simplePage; }

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void StartRcvDetection();
    void AddAnswerLine(uintptr_t wParam, const uint8_t* answer);
    void InsertLine(const QString& line);
    // Runs work on the worker, then done on this page's thread (never after
    // the page is gone).
    void RunOnWorker(std::function<void()> work, std::function<void()> done);
    void JoinWorker();

    QLineEdit* m_status = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_detectSending = nullptr;
    QPushButton* m_detectRcv = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_simplePage = nullptr;

    std::thread m_worker;
    bool m_workerRunning = false;
    bool m_busy = false;
    bool m_restartPending = false;
    // The output whose answers the host forwards now; only the interface
    // thread reads it, in the order the worker queued its changes.
    int m_port = 0;
};

}  // namespace lt::screensetup
