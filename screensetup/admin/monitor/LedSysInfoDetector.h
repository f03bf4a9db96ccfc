// The card-state detector: driven by the host's 200 ms monitoring timer, it
// walks the sending cards of the chain and the receiving cards behind each of
// their ports, one card asked at a time, grades every answer into an alarm
// level and keeps the library's monitoring tables. It runs on the host's
// interface thread, which serialises its operations, and takes no lock; only
// the sending-card detection, which blocks on the serial or USB link, runs on
// a short-lived thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "screensetup/ILedSysInfoDetector.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/UserThread.h"

namespace lt::screensetup {

// The card asked (or to ask).
struct SDetectTarget {
    int32_t kind = 1;  // 0 detect a sending card, else poll a receiving card
    uint16_t card = 0;
    uint8_t sendingCard = 0;
    uint8_t port = 0;

    // What the engine is given and the answers carry in byte 86.
    uint8_t PortByte() const { return uint8_t(sendingCard * 16 + port); }
    bool IsSendingCard() const { return kind == 0; }
};

class CLedSysInfoDetector;

// One blocking sending-card detection: USB first, then a search of the
// serial ports. The detector reads the result once the thread has ended.
class CDetectSenderThrd final : public CUserThread {
public:
    CDetectSenderThrd(CLedSysInfoDetector* detector, int32_t sendingCard);
    ~CDetectSenderThrd() override;
    uint32_t ThreadProc() override;

    bool HasEnded() const { return m_ended.load(); }
    int32_t Port() const { return m_port; }
    HRESULT Result() const { return m_result; }
    const SSCDetectBack& Answer() const { return m_answer; }

private:
    CLedSysInfoDetector* m_detector;
    int32_t m_sendingCard;
    SSCDetectBack m_answer = SSCDetectBack::Default();
    int32_t m_port = 0;
    HRESULT m_result = E_FAIL;
    std::atomic<bool> m_ended{false};
};

class CLedSysInfoDetector final : public ILedSysInfoDetector {
public:
    CLedSysInfoDetector() = default;
    ~CLedSysInfoDetector() override;

    HRESULT Reset() override;
    HRESULT OnTimer() override;
    HRESULT OnAnswer(const uint8_t* answer, int32_t value) override;
    HRESULT Enable(int32_t enabled) override;
    int32_t IsEnabled() override { return m_enabled; }
    HRESULT SetMode(int32_t mode) override;

    // Grades one receiving card's 114-byte answer and keeps it in the
    // monitor records and the error list.
    void OnRcvCardAnswer(const uint8_t* answer);
    // A sending card's detection answer while one is awaited.
    void OnSendingCardAnswer(const SSCDetectBack& answer, int32_t port);

    int32_t Mode() const { return m_mode; }
    bool IsWaiting() const { return m_waiting != 0; }
    bool IsDetecting() const { return m_thread != nullptr; }
    int32_t PortCount() const { return m_portCount; }
    const SDetectTarget& CurrentTarget() const { return m_current; }
    const SDetectTarget& NextTarget() const { return m_next; }

private:
    HRESULT SendRequest(const SDetectTarget& target);
    void CheckThread();
    void CheckTimeout();
    void StoreSendingCard(const SSCDetectBack& answer);

    std::unique_ptr<CDetectSenderThrd> m_thread;
    int32_t m_mode = 0;
    int32_t m_enabled = 0;
    SDetectTarget m_current;
    uint32_t m_requestTick = 0;
    int32_t m_tries = 0;
    int32_t m_portCount = 2;
    int32_t m_waiting = 0;
    SDetectTarget m_next;
};

// The library's one detector.
CLedSysInfoDetector& SysInfoDetector();

// Deletes the sending cards from index on and the receiving-card records
// behind them.
void RemoveSendingCards(int32_t index);
// Deletes the records of one port byte from card on.
void RemoveRcvRecords(int32_t card, uint8_t portByte);

}  // namespace lt::screensetup
