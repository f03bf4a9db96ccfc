/*
 * Runs the sender's life: opens and closes the link, starts and ends its threads, and decides what
 * enters the send queue. Producers come in through QueuePicture and QueueControl, which turn
 * entries away while no send thread is set or a block flag forbids them. The state lock covers the
 * shared members; the queue and the count of running sends have locks of their own. An exclusive
 * section first sets block flags and then waits for sends already under way.
 */
#include "SenderState.h"

#include <algorithm>

#include "Log.h"
#include "Nic.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/diag/Diag.h"

namespace {

// The 66-byte control packet a serial start offers to the queue.
std::unique_ptr<CSendControl> SerialStartPacket() {
    uint8_t packet[66] = {};
    packet[0] = 0x40;
    packet[3] = 0xFF;
    packet[4] = 0xFF;
    packet[10] = 0x10;
    packet[11] = 8;
    packet[13] = 8;
    return std::make_unique<CSendControl>(packet, sizeof packet, CSendControl::kAllPorts);
}

// A picture the full queue refused: counted, and logged at most once a
// second per screen (the queue stays full for as long as the link stalls).
void NoteRefusedPicture(CScreen& screen) {
    // fetch_add returns the count before this picture, hence the + 1.
    const uint64_t refused = screen.m_refused.fetch_add(1, std::memory_order_relaxed) + 1;
    lt::diag::Count(lt::diag::EEvent::FrameRefused);
    if (screen.m_refusedLog.Pass(lt::MonotonicMs()))
        qCWarning(lcSender, "screen %d: send queue full, picture refused (%llu so far)", screen.m_number,
                  static_cast<unsigned long long>(refused));
}

}  // namespace

// Entries move in queue order to the front of the new ring, which is why the head can restart at
// 0. Sizes go 64, 128, 256.
void CSendQueue::Grow() {
    std::vector<std::unique_ptr<CSendData>> bigger(std::max<size_t>(64, m_ring.size() * 2));
    for (size_t i = 0; i < m_count; ++i) bigger[i] = std::move(At(i));
    m_ring.swap(bigger);
    m_head = 0;
}

void CSendQueue::Put(std::unique_ptr<CSendData> entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A ring without slots counts as full too (0 == 0), so the modulo in Take never divides by
    // zero.
    if (m_count == m_ring.size()) Grow();
    At(m_count) = std::move(entry);
    ++m_count;
    m_notEmpty.Set();
}

std::unique_ptr<CSendData> CSendQueue::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_count == 0) return nullptr;
    std::unique_ptr<CSendData> entry = std::move(At(0));
    m_head = (m_head + 1) % m_ring.size();
    // Reset under the queue lock: done later, it could wipe out the signal of a Put that came in
    // between and leave its entry waiting.
    if (--m_count == 0) m_notEmpty.Reset();
    return entry;
}

size_t CSendQueue::Size() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

size_t CSendQueue::CountPictures() {
    std::lock_guard<std::mutex> guard(m_lock);
    size_t pictures = 0;
    for (size_t i = 0; i < m_count; ++i)
        if (At(i)->m_kind == SEND_KIND_PICTURE) ++pictures;
    return pictures;
}

// A negative kind removes everything. Kept entries close up in place and in order: removing
// pictures from picture, control, picture moves the control from position 1 to 0 and leaves a
// count of 1. The removed ones are handed out, so they are destroyed after the queue lock is
// released.
std::vector<std::unique_ptr<CSendData>> CSendQueue::Remove(int kind) {
    std::vector<std::unique_ptr<CSendData>> removed;
    std::lock_guard<std::mutex> guard(m_lock);
    size_t kept = 0;
    for (size_t i = 0; i < m_count; ++i) {
        std::unique_ptr<CSendData> e = std::move(At(i));
        if (kind < 0 || e->m_kind == kind)
            removed.push_back(std::move(e));
        else
            At(kept++) = std::move(e);
    }
    m_count = kept;
    if (m_count == 0) m_notEmpty.Reset();
    return removed;
}

SSenderState::SSenderState() : realTimeParam(65536, 0) {
    linkFactories[ZK4_LINK_ETHERNET] = &CreateNicLink;
}

SSenderState::~SSenderState() {
    SenderStop(*this);
    std::lock_guard<std::recursive_mutex> guard(lock);
    screens.clear();
}

namespace {
// Callbacks and sends under way on this thread: a thread never waits for itself.
thread_local int t_callbacks = 0;
thread_local int t_sends = 0;
}  // namespace

void SSenderState::RaiseEvent(int code, intptr_t value, intptr_t data) {
    // Counted before the callback is read, so SetCallback sees this call.
    callbacksRunning.fetch_add(1);
    ++t_callbacks;
    if (Zk4SenderEventCallback cb = callback.load()) cb(code, value, data);
    --t_callbacks;
    callbacksRunning.fetch_sub(1);
}

// Waits until only this thread's own callbacks remain. Called from inside a callback, total and
// own count are both 1 and it returns; a callback on a second thread makes the total 2 and it
// waits. The state lock is let go first, as a running callback may need it.
void SSenderState::SetCallback(Zk4SenderEventCallback cb) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        callback.store(cb);
    }
    // The host may free what the old callback uses once this returns.
    while (callbacksRunning.load() > t_callbacks) lt::YieldThread();
}

// Must be paired with EndSend on the same thread, because t_sends is counted per thread.
void SSenderState::BeginSend() {
    std::lock_guard<std::mutex> guard(sendsLock);
    ++sendsInFlight;
    ++t_sends;
}

void SSenderState::EndSend() {
    {
        std::lock_guard<std::mutex> guard(sendsLock);
        --sendsInFlight;
        --t_sends;
    }
    sendsDone.notify_all();
}

void SSenderState::WaitForSends() {
    std::unique_lock<std::mutex> guard(sendsLock);
    sendsDone.wait(guard, [this] { return sendsInFlight <= t_sends; });
}

CScreen* SSenderState::FindScreen(int number) {
    for (auto& s : screens)
        if (s->m_number == number) return s.get();
    return nullptr;
}

// Only the byte size is compared. A buffer from a 64 x 32 screen (8192 bytes) still fits one
// re-created as 32 x 64, since Take stamps width and height anew.
void SSenderState::GiveBackBuffer(std::unique_ptr<CSendBuf> buffer) {
    if (!buffer) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    CScreen* screen = FindScreen(buffer->m_screenNumber);
    // A buffer of a destroyed screen (or one re-created with another size) is dropped.
    if (screen && screen->m_pool && screen->m_pool->BufferBytes() == buffer->m_pixelBytes)
        screen->m_pool->GiveBack(std::move(buffer));
}

SSenderState& SenderState() {
    static SSenderState state;
    return state;
}

HRESULT SenderStart(SSenderState& state, int kind, const void* target) {
    // Comes before the parameter check, so even a refused call leaves the sender stopped.
    SenderStop(state);
    if ((kind != ZK4_LINK_ETHERNET && kind != ZK4_LINK_SERIAL) || !target) return lt::E_PARAM;

    auto fail = [&state](HRESULT hr) {
        SenderStop(state);
        return hr;
    };
    lt::ComPtr<ICommunicator> link;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.kind = kind;
        if (kind == ZK4_LINK_ETHERNET && state.screens.empty()) return fail(lt::E_NOSCREEN);
        LinkFactory factory = state.linkFactories[kind];
        if (!factory) return fail(lt::E_NOIMPLEMENT);
        HRESULT hr = factory(state, link);
        if (LT_FAILED(hr)) return fail(hr);
        if (!link) return fail(lt::E_NULLPOINT);
        // Stored before Open, so that the stop after a failed open finds the link and closes it.
        state.communicator = link;
    }
    // Opening may retry for a long time: not under the state lock.
    HRESULT hr = link->Open(target);
    if (LT_FAILED(hr)) return fail(hr);

    if (kind == ZK4_LINK_SERIAL) {
        // Offered before the send thread exists, so the queue refuses it.
        (void)QueueControl(state, SerialStartPacket());
    }

    auto sendThread = std::make_unique<CSendThread>(state);
    hr = sendThread->Begin(0);
    if (LT_FAILED(hr)) return fail(hr);
    sendThread->SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        // From here on the queueing functions accept entries.
        state.sendThread = std::move(sendThread);
        // Has to exist before the receive thread begins, whose loop returns at once without it.
        auto answer = std::make_unique<lt::CEvent>(true, false);
        if (!answer->IsValid()) return fail(lt::E_UNKNOWN);
        state.answerEvent = std::move(answer);
    }
    if (kind == ZK4_LINK_ETHERNET) {
        auto receiveThread = std::make_unique<CReceiveThread>(state);
        hr = receiveThread->Begin(0);
        if (LT_FAILED(hr)) return fail(hr);
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.receiveThread = std::move(receiveThread);
    }
    return S_OK;
}

// The order matters: the send thread drains the queue through the link, so it ends before the link
// is closed. Each object is moved out of the state under the lock, so a repeated stop finds null
// and skips it.
HRESULT SenderStop(SSenderState& state) {
    std::unique_ptr<CFunCardWriterBase> writer;
    std::unique_ptr<CSendThread> sendThread;
    std::unique_ptr<CReceiveThread> receiveThread;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        writer = std::move(state.funCardWriter);
        // From here on the queue takes nothing new, so the drain below ends.
        sendThread = std::move(state.sendThread);
    }
    // Threads are ended outside the state lock: their steps take it.
    if (writer) writer->End();
    writer.reset();
    if (sendThread) sendThread->End();
    sendThread.reset();
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        receiveThread = std::move(state.receiveThread);
    }
    if (receiveThread) receiveThread->End();
    receiveThread.reset();

    lt::ComPtr<ICommunicator> link;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        link = std::move(state.communicator);
        state.kind = 0;
    }
    if (link) link->Close();
    link.Reset();

    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.queue.Remove(-1);
    state.answerEvent.reset();
    for (auto& s : state.screens)
        if (s->m_pool) s->m_pool->Empty();
    return S_OK;
}

// Only the first matching branch clears what already waits. Other blocked pictures and commands
// stay queued until SendStep takes them off without sending.
HRESULT SetBlockFlags(SSenderState& state, int flags) {
    std::unique_ptr<CFunCardWriterBase> writer;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        if (state.blockFlags.load() == flags) return S_OK;
        state.blockFlags = flags;
        if (flags & ZK4_BLOCK_FUNCARD_WRITER)
            writer = std::move(state.funCardWriter);
        else if (flags & ZK4_BLOCK_PICTURES)
            state.queue.Remove(SEND_KIND_PICTURE);
        else if (flags & ZK4_BLOCK_CONTROL)
            state.queue.Remove(SEND_KIND_CONTROL);
    }
    // The writer's own thread may wait for the state lock: end it outside.
    if (writer) writer->End();
    return S_OK;
}

HRESULT QueuePicture(SSenderState& state, std::unique_ptr<CSendBuf> buffer, int kind) {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    const int flags = state.blockFlags.load();
    // No send thread (stopped or stopping): nothing would ever take the entry.
    bool refuse = !state.sendThread;
    if (kind == SEND_KIND_PICTURE) {
        refuse = refuse || (flags & ZK4_BLOCK_PICTURES);
        // Entries of all kinds count: with 2 screens a picture is still taken at 50 waiting and
        // refused at 51.
        if (!refuse && state.queue.Size() > 25 * state.screens.size()) {
            refuse = true;
            if (CScreen* screen = state.FindScreen(buffer->m_screenNumber)) NoteRefusedPicture(*screen);
        }
    } else {
        refuse = refuse || (flags & ZK4_BLOCK_COEF);
    }
    if (refuse) {
        state.GiveBackBuffer(std::move(buffer));
        return S_FALSE;
    }
    // Written each time, because a reused buffer may still carry the kind of its last trip.
    buffer->m_kind = kind;
    state.queue.Put(std::move(buffer));
    return S_OK;
}

HRESULT QueueControl(SSenderState& state, std::unique_ptr<CSendControl> entry) {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    if (!state.sendThread) return lt::E_SENDTHREADNOTSTART;
    if (!state.communicator) return lt::E_NICNOTINIT;
    if (state.blockFlags.load() & ZK4_BLOCK_CONTROL) return S_FALSE;
    state.queue.Put(std::move(entry));
    return S_OK;
}

CExclusiveSection::CExclusiveSection(SSenderState& state, int flags) : m_state(state) {
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        if (!state.communicator) return;
        // An own reference keeps the link object alive if a stop drops the state's.
        m_link = state.communicator;
        m_kind = state.kind;
        ++state.exclusiveSections;
        m_entered = true;
    }
    SetBlockFlags(state, flags);
    // A send taken off the queue before the flags were set finishes first.
    state.WaitForSends();
}

CExclusiveSection::~CExclusiveSection() {
    if (!m_entered) return;
    std::lock_guard<std::recursive_mutex> guard(m_state.lock);
    // Overlapping sections share the flags, so only the last one to end clears them, to 0 and not
    // to an earlier value.
    if (--m_state.exclusiveSections == 0 && m_state.blockFlags.load() != 0) m_state.blockFlags = 0;
}
