// The engine's one state record and the pieces every link and command uses:
// the send queue, the threads, the event callback and exclusive sections.
//
// Lock order: the state lock, then the queue lock (or a pool's lock); never
// the other way. The state lock is recursive. The send step holds it only to
// take its entry and to give the buffer back: frames go to the link without
// it, and events are raised with no lock held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Communicator.h"
#include "Screen.h"
#include "SendData.h"
#include "lt/unknown.h"
#include "ltplatform/sync/Sync.h"
#include "zk4common/UserThread.h"
#include "zk4sender/Zk4Sender.h"

struct SSenderState;

// The queue of background sends: first in, first out; owns its entries.
class CSendQueue {
public:
    CSendQueue() : m_notEmpty(true, false) {}

    void Put(std::unique_ptr<CSendData> entry);
    // Null when empty.
    std::unique_ptr<CSendData> Take();
    size_t Size();
    size_t CountPictures();
    // Takes off every entry of the kind (all kinds when kind < 0); the others
    // keep their order.
    std::vector<std::unique_ptr<CSendData>> Remove(int kind);
    lt::CEvent& NotEmpty() { return m_notEmpty; }

private:
    // A ring that only grows: putting and taking allocate nothing once it has
    // held as many entries as ever wait at once.
    void Grow();
    std::unique_ptr<CSendData>& At(size_t i) { return m_ring[(m_head + i) % m_ring.size()]; }

    std::mutex m_lock;
    std::vector<std::unique_ptr<CSendData>> m_ring;
    size_t m_head = 0;
    size_t m_count = 0;
    lt::CEvent m_notEmpty;
};

// Takes entries off the queue and hands them to the communicator.
class CSendThread final : public CUserThread {
public:
    explicit CSendThread(SSenderState& state) : m_state(state) {}
    ~CSendThread() override { End(); }
    uint32_t ThreadProc() override;

private:
    SSenderState& m_state;
};

// Ethernet: reads the cards' answers while the answer event is set.
class CReceiveThread final : public CUserThread {
public:
    explicit CReceiveThread(SSenderState& state) : m_state(state) {}
    ~CReceiveThread() override { End(); }
    uint32_t ThreadProc() override;

private:
    SSenderState& m_state;
};

// What the receive step needs of the function-card writer; the writer derives
// from it. An active writer gets every answer frame first.
class CFunCardWriterBase : public CUserThread {
public:
    virtual bool IsActive() const = 0;
    // Takes an answer (state lock held). A result above 0 asks for
    // SendNextStep after a pause of that many ms, which the receive step
    // keeps outside the state lock.
    virtual uint32_t OnAnswer(const uint8_t* frame, int length) = 0;
    // Sends the step the last answer asked for, if any (state lock held).
    virtual void SendNextStep() = 0;
};

// Creates the communicator of a kind (not yet opened).
using LinkFactory = HRESULT (*)(SSenderState& state, lt::ComPtr<ICommunicator>& out);

// Hands one ready frame (12 address bytes included) to the link's transmission.
using ParamFrameSink = HRESULT (*)(void* context, const uint8_t* frame, size_t length);
// Builds the full per-frame parameter packet set from the real-time image and
// passes each frame to sink in order. A failure aborts the picture.
using FullParamSetBuilder = HRESULT (*)(SSenderState& state, void* context, ParamFrameSink sink);

struct SSenderState {
    SSenderState();
    ~SSenderState();

    // Recursive: the start's failure path stops the engine (SenderStop takes
    // it) while holding it, and the link factories run under it.
    std::recursive_mutex lock;

    int kind = 0;  // 0 stopped, 1 Ethernet, 2 serial or USB
    // Read without the state lock by whoever raises an event.
    std::atomic<Zk4SenderEventCallback> callback{nullptr};
    std::vector<std::unique_ptr<CScreen>> screens;  // order of creation
    uint8_t brightness[3] = {255, 255, 255};
    std::vector<uint8_t> realTimeParam;  // 65,536 bytes
    int realTimeParamLength = 0;
    int useRcvParam = 1;
    CSendQueue queue;
    lt::ComPtr<ICommunicator> communicator;
    std::unique_ptr<CSendThread> sendThread;
    int paramScreen = 1;
    std::unique_ptr<CReceiveThread> receiveThread;
    std::unique_ptr<lt::CEvent> answerEvent;
    std::atomic<uint32_t> lastAnswerTick{0};
    std::atomic<int> blockFlags{0};
    std::unique_ptr<CFunCardWriterBase> funCardWriter;
    // Exclusive sections running now (under the state lock).
    int exclusiveSections = 0;

    // Sending-card type, version and third value of Zk4SetSendingCardTypeVersion.
    int sendingCardType = 0;
    int sendingCardVersion = 0;
    int sendingCardThird = 0;

    // Communicator factories by kind (index 1 Ethernet, 2 serial); a kind
    // without one cannot be started.
    LinkFactory linkFactories[3] = {nullptr, nullptr, nullptr};
    // The full per-frame parameter set; null until that builder is present.
    FullParamSetBuilder buildFullParamSet = nullptr;

    std::atomic<int> callbacksRunning{0};
    std::mutex sendsLock;
    std::condition_variable sendsDone;
    int sendsInFlight = 0;

    // Adapter open retries of the Ethernet link: a test may shorten them here.
    uint32_t nicRetryWindowMs = 120000;
    uint32_t nicRetryIntervalMs = 3000;
    // Silence after which the receive thread stops listening.
    uint32_t answerListenMs = 60000;
    // The pauses the cards' flash needs while coefficients, information
    // blocks and logic programs are erased and written (erase waits, page
    // pauses), in percent of what the cards need; no pause drops below 1 ms.
    // Only a test lowers it.
    std::atomic<uint32_t> flashPausePercent{100};

    // Raises an event while a callback is registered (any thread). The
    // callback runs under no lock of the engine's own making.
    void RaiseEvent(int code, intptr_t value, intptr_t data);
    // Replaces the callback; once it returns, no other thread still runs the
    // one replaced (a callback may replace itself).
    void SetCallback(Zk4SenderEventCallback cb);

    // Sends of the send step under way without the state lock. An exclusive
    // section waits for those begun before it, so a command's packets never
    // overlap a queued send. Counted up under the state lock.
    void BeginSend();
    void EndSend();
    void WaitForSends();
    // First screen with that number, or null (state lock held by the caller).
    CScreen* FindScreen(int number);
    // Gives a buffer back to its screen's pool, or destroys it when the screen is gone.
    void GiveBackBuffer(std::unique_ptr<CSendBuf> buffer);
};

// The process's engine.
SSenderState& SenderState();

// Engine operations behind the exports (no exceptions leave them).
HRESULT SenderStart(SSenderState& state, int kind, const void* target);
HRESULT SenderStop(SSenderState& state);
HRESULT SetBlockFlags(SSenderState& state, int flags);
// Queues a picture or a coefficient picture (state lock held); 0 queued, 1 given back.
HRESULT QueuePicture(SSenderState& state, std::unique_ptr<CSendBuf> buffer, int kind);
// Queues a control entry as Zk4SendControlPack does: 0, 1 blocked, or a failure.
HRESULT QueueControl(SSenderState& state, std::unique_ptr<CSendControl> entry);
// One send step; false when the queue was empty.
bool SendStep(SSenderState& state);
// One receive step.
void ReceiveStep(SSenderState& state);

// An exclusive section: a card command that talks to the link directly.
// Entering sets the exclusive flags to all bits (ending a running function-card
// writer); leaving the last running section clears them, so a second section
// of another thread never clears the flags under a running one.
//
//   CExclusiveSection section(SenderState());
//   if (LT_FAILED(section.Status())) { raise the failure event; return section.Status(); }
//   section.Link()->SendControl(entry, 1); section.Link()->WaitAnswer(...);
class CExclusiveSection {
public:
    // flags: the exclusive flags the section sets (all bits unless a command
    // lets the receive thread go on reading, for instance).
    explicit CExclusiveSection(SSenderState& state, int flags = -1);
    ~CExclusiveSection();
    CExclusiveSection(const CExclusiveSection&) = delete;
    CExclusiveSection& operator=(const CExclusiveSection&) = delete;

    // 0, or 0xE0830209 when the engine has no link (nothing entered).
    HRESULT Status() const { return m_entered ? S_OK : lt::E_NICNOTINIT; }
    // The link, held for the section's life; null when not entered.
    ICommunicator* Link() const { return m_link.Get(); }
    int Kind() const { return m_kind; }

private:
    SSenderState& m_state;
    lt::ComPtr<ICommunicator> m_link;
    int m_kind = 0;
    bool m_entered = false;
};
