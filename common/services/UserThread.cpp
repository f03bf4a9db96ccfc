/*
 * Runs a body on its own thread until a stop event is set, and builds a frame-paced render loop on
 * top. Begin creates the event and starts Run, which publishes the thread id and calls ThreadProc;
 * End sets the event and waits. In timer mode the render thread takes one semaphore count per
 * timer pulse, while atomics carry the backlog and the drop divisor between threads. Init has to
 * come before Begin, since the body reads the timer mode once at its start.
 */
#include "zk4common/UserThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "ltplatform/clock/Clock.h"
#include "ltplatform/sync/Sync.h"

CUserThread::CUserThread() = default;

CUserThread::~CUserThread() {
    End();
}

HRESULT CUserThread::Begin(int comFlag) {
    // Still true after the body has returned by itself, until End is called.
    if (m_thread) return S_FALSE;
    auto stop = std::make_unique<lt::CEvent>(true, false);
    if (!stop->IsValid()) return lt::E_NULLPOINT;
    m_stopEvent = std::move(stop);
    m_comFlag = comFlag;
    try {
        m_thread = std::make_unique<std::thread>(&CUserThread::Run, this);
    } catch (...) {
        m_stopEvent.reset();
        return lt::E_NULLPOINT;
    }
    // Owners raise the priority right after Begin (a thread created suspended
    // has its handle at once): SetPriority needs the thread's id by then.
    while (m_tid.load() == 0) std::this_thread::yield();
    return S_OK;
}

void CUserThread::End() {
    if (!m_thread || !m_stopEvent) return;
    m_stopEvent->Set();
    if (m_thread->get_id() == std::this_thread::get_id()) {
        // A body that ends its own thread cannot wait for itself.
        m_thread->detach();
    } else {
        m_thread->join();
    }
    // The thread must be joined or detached by now: destroying a joinable std::thread terminates
    // the program.
    m_thread.reset();
    m_stopEvent.reset();
    m_tid = 0;
}

int CUserThread::SetPriority(int priority) {
    int tid = m_tid.load();
    if (!m_thread || tid == 0) return 0;
    // Linux threads of the normal scheduling class are weighted by nice value.
    int step;
    if (priority <= THREAD_PRIORITY_LOWEST)
        step = 10;
    else if (priority == THREAD_PRIORITY_BELOW_NORMAL)
        step = 5;
    else if (priority == THREAD_PRIORITY_NORMAL)
        step = 0;
    else if (priority == THREAD_PRIORITY_ABOVE_NORMAL)
        step = -5;
    else if (priority < THREAD_PRIORITY_TIME_CRITICAL)
        step = -10;
    else
        step = -20;
    // The levels count from the process's own priority (its main thread's),
    // as thread priorities do where they come from: a process started with
    // another nice value keeps its raised threads above its others.
    const int base = getpriority(PRIO_PROCESS, id_t(getpid()));
    // Base 5 with ABOVE_NORMAL gives 0; base 15 with LOWEST gives 25, cut to 19. Lowering a nice
    // value normally needs a privilege, and a refusal is answered with 0.
    const int nice = std::clamp(base + step, -20, 19);
    return setpriority(PRIO_PROCESS, id_t(tid), nice) == 0 ? 1 : 0;
}

void CUserThread::Run() {
    m_tid = int(syscall(SYS_gettid));
    m_exitCode = ThreadProc();
}

CThrdRender::CThrdRender(IRenderInnerCall* callback) : m_callback(callback) {}

CThrdRender::~CThrdRender() {
    // Stops the thread while the render members still exist; when the base destructor runs they
    // are gone.
    End();
}

HRESULT CThrdRender::Init(float framePeriodMs, int timerMode) {
    m_framePeriod = framePeriodMs;
    m_timerMode = timerMode;
    m_frameCounter = 0;
    return S_OK;
}

// A non-zero request makes drops more frequent: the divisor goes 200, 192, 184 and so on, never
// below 3. The loop starts over from the current value when FrameStep changed it meanwhile.
HRESULT CThrdRender::NeedDrop(int request) {
    if (request == 0) return S_OK;
    m_relax = 0;
    int32_t d = m_dropDivisor.load();
    int32_t next;
    do {
        if (d == kNoDrop)
            next = 200;
        else if (d > 3)
            next = std::max<int32_t>(3, int32_t(std::lround(double(d) * 0.96)));
        else
            next = d;
    } while (!m_dropDivisor.compare_exchange_weak(d, next));
    return S_OK;
}

bool CThrdRender::QueryTimerTick(uint32_t& tickMs) {
    return lt::QueryTimerMinPeriod(tickMs);
}

// With a 40 ms period pulse 0 is due 40 ms after the start and pulse 24 after one second, so a
// late pulse does not shift the later ones.
int64_t CThrdRender::DueNs(uint64_t n) const {
    // From the fixed start, never from the previous release.
    return m_startNs + std::llround(double(m_framePeriod.load()) * 1e6 * double(n + 1));
}

int64_t CThrdRender::OnTimerPulse() {
    if (!m_frames) return m_startNs;
    const uint64_t n = m_released.fetch_add(1) + 1;
    uint32_t before = 0;
    if (m_frames->Release(&before))
        m_backlog.exchange(before);
    else
        m_backlog.exchange(0);
    return DueNs(n);
}

void CThrdRender::FrameStep(bool timerMode) {
    const uint32_t backlog = m_backlog.load();
    // Eight steps without a drop request relax the divisor by 5 percent. Small values need the
    // extra step, as 9 * 1.05 rounds back to 9; past 200 dropping ends. If NeedDrop steps in, the
    // exchange fails and its value stands.
    if (m_relax.fetch_add(1) + 1 >= 8) {
        int32_t d = m_dropDivisor.load();
        if (d != kNoDrop) {
            int32_t next = int32_t(std::lround(double(d) * 1.05));
            if (next == d) next = d + 1;
            if (next > 200) next = kNoDrop;
            m_dropDivisor.compare_exchange_strong(d, next);
            m_relax = 0;
        }
    }
    if (backlog <= 2) {
        const uint32_t n = m_frameCounter;
        const uint32_t d = uint32_t(m_dropDivisor.load());
        // Two frames out of d are dropped, about half a period apart: with d = 200 those where n %
        // d is 100 or 199.
        const bool drop = n % d == d - 1 || n % d == d / 2;
        m_frameCounter = n + 1;
        if (!drop) {
            if (m_callback) m_callback->DrawFrame();
            return;
        }
    }
    if (!m_callback) return;
    // Without the timer even a frame picked for dropping is drawn.
    if (timerMode)
        m_callback->SkipFrame();
    else
        m_callback->DrawFrame();
}

bool CThrdRender::PreparePulses(int64_t startNs) {
    auto frames = std::make_unique<lt::CSemaphore>(0, 1000);
    if (!frames->IsValid()) return false;
    m_frames = std::move(frames);
    m_startNs = startNs;
    m_released = 0;
    m_backlog = 0;
    return true;
}

uint32_t CThrdRender::ThreadProc() {
    lt::CEvent* stop = StopEvent();
    const bool timerMode = m_timerMode != 0;
    if (timerMode) {
        uint32_t tick = 0;
        if (!QueryTimerTick(tick) || tick == 0) return 0;
        // The semaphore and counters must be ready before the timer starts, because its callback
        // uses them.
        if (!PreparePulses(lt::MonotonicNs())) return 0;
        m_timer = std::make_unique<lt::CPacingTimer>();
        if (!m_timer->Start(DueNs(0), [this] { return OnTimerPulse(); })) {
            m_timer.reset();
            m_frames.reset();
            return 0;
        }
        for (;;) {
            int which = lt::WaitAny({stop, m_frames.get()}, lt::kInfinite);
            // Index 1 is the frame semaphore; the stop event or a failed wait ends the loop.
            if (which != 1) break;
            FrameStep(true);
        }
        // Stopped before the semaphore goes, because the callback releases it.
        m_timer->Stop();
        m_timer.reset();
        m_frames.reset();
    } else {
        while (!stop->Wait(2)) FrameStep(false);
    }
    return 0;
}
