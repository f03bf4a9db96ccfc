// Worker-thread base and frame-pacing thread.
//
// Zk4Common exports these classes; Zk4Sender and the render engine compile the
// same sources in (zk4_threads_obj) and keep their copies private.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "lt/hresult.h"
#include "lt/unknown.h"
#include "render/IRenderInnerCall.h"
#include "zk4common_export.h"

namespace lt {
class CEvent;
class CSemaphore;
class CPacingTimer;
}  // namespace lt

// Thread priority levels as the callers name them (Windows values).
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Owns one thread. Subclasses supply ThreadProc and leave it when the stop
// event is set; they watch it at every wait, because End waits for them.
// A subclass calls End in its own destructor: by the time the base's
// destructor runs, the members the body uses are gone.
//
// Begin and End are called by the owner, from one thread at a time.
class ZK4COMMON_EXPORT CUserThread {
public:
    CUserThread();
    CUserThread(const CUserThread&) = delete;
    CUserThread& operator=(const CUserThread&) = delete;
    virtual ~CUserThread();

    // The thread's body; its result is the thread's exit code.
    virtual uint32_t ThreadProc() = 0;
    // 0 started; 1 a thread runs already (nothing changed); 0xE0830003 the
    // stop event or the thread cannot be created. comFlag is kept for the
    // body (there is no COM apartment to enter on Linux).
    virtual HRESULT Begin(int comFlag);
    // Sets the stop event and waits for the thread without time limit; does
    // nothing when no thread runs. Begin may be called again afterwards.
    virtual void End();

    // Non-zero on success; 0 when no thread runs or the system refused (raising
    // a priority above normal needs CAP_SYS_NICE).
    int SetPriority(int priority);

    bool IsRunning() const { return m_thread != nullptr; }
    int ComFlag() const { return m_comFlag; }
    // Exit code of the last thread that ended (for owners that look).
    uint32_t ExitCode() const { return m_exitCode.load(); }

protected:
    // Null while no thread runs.
    lt::CEvent* StopEvent() const { return m_stopEvent.get(); }

private:
    void Run();

    std::unique_ptr<std::thread> m_thread;
    std::unique_ptr<lt::CEvent> m_stopEvent;
    int m_comFlag = 0;
    std::atomic<int> m_tid{0};
    std::atomic<uint32_t> m_exitCode{0};
};

// Calls its IRenderInnerCall once per frame period on absolute deadlines of
// the monotonic clock, each frame released at its own deadline (pulses of a
// coarser timer would add their quantum to the intervals). A late thread
// catches up with SkipFrame while more than two periods wait; NeedDrop asks
// it to drop single frames for a while.
//
// The callback is held without a count: the owner keeps it alive until End
// has returned. Owners call Init(period, 1), then Begin, and End at the end.
class ZK4COMMON_EXPORT CThrdRender : public CUserThread {
public:
    static constexpr int32_t kNoDrop = 2147483647;

    explicit CThrdRender(IRenderInnerCall* callback);
    ~CThrdRender() override;

    uint32_t ThreadProc() override;
    // Stores the period (ms) and the timer mode (1 paced, 0 free running) and
    // restarts the frame counter; 0. Called before Begin; the period is read
    // at every release, the mode when the thread starts.
    virtual HRESULT Init(float framePeriodMs, int timerMode);
    // A non-zero request lowers the drop divisor (200 first, then x 0.96, at
    // least 3) and restarts the relax count; 0 does nothing. Returns 0. Any thread.
    virtual HRESULT NeedDrop(int request);

    // The timer's call (its own thread): releases the frame due now and
    // answers when the next one is due (MonotonicNs). Frame n (from 0) is due
    // n + 1 periods after the start, so a fractional period does not drift.
    int64_t OnTimerPulse();

    float FramePeriod() const { return m_framePeriod.load(); }
    int32_t DropDivisor() const { return m_dropDivisor.load(); }
    uint32_t Backlog() const { return m_backlog.load(); }
    uint32_t FrameCounter() const { return m_frameCounter; }
    uint64_t ReleasedCount() const { return m_released.load(); }

protected:
    // One frame step of the main loop (pacing thread).
    void FrameStep(bool timerMode);
    // The timer's minimum period; false when the clock cannot be asked.
    virtual bool QueryTimerTick(uint32_t& tickMs);
    // Makes the frame semaphore and restarts the release count and the start
    // (startNs); false when the semaphore cannot be made.
    bool PreparePulses(int64_t startNs);
    // When frame n (from 0) is due with the period now set.
    int64_t DueNs(uint64_t n) const;

private:
    IRenderInnerCall* m_callback;
    std::unique_ptr<lt::CPacingTimer> m_timer;
    std::atomic<float> m_framePeriod{40.0f};
    std::unique_ptr<lt::CSemaphore> m_frames;
    int m_timerMode = 1;
    std::atomic<uint32_t> m_backlog{0};
    std::atomic<uint32_t> m_relax{0};
    std::atomic<int32_t> m_dropDivisor{kNoDrop};
    uint32_t m_frameCounter = 0;
    int64_t m_startNs = 0;
    std::atomic<uint64_t> m_released{0};
};
