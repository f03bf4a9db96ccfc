#include <algorithm>
#include <vector>

#include "SenderState.h"
#include "ltplatform/clock/Clock.h"

bool SendStep(SSenderState& state) {
    std::unique_ptr<CSendData> entry;
    lt::ComPtr<ICommunicator> link;
    bool backlog = false, send = false, serial = false;
    int dropped = 0, withParams = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        entry = state.queue.Take();
        if (!entry) return false;

        const size_t waiting = state.queue.CountPictures();
        backlog = waiting > 4;
        // Keep the link on recent pictures: drop an eighth of the waiting ones
        // from the front, stopping at the first entry of another kind.
        for (size_t k = waiting / 8; k > 0 && entry && entry->m_kind == SEND_KIND_PICTURE; --k) {
            entry.reset();
            ++dropped;
            entry = state.queue.Take();
        }
        if (entry) {
            // The step keeps its own reference: a stop may drop the state's.
            link = state.communicator;
            const int flags = state.blockFlags.load();
            switch (entry->m_kind) {
                case SEND_KIND_PICTURE:
                    send = link && !(flags & ZK4_BLOCK_PICTURES);
                    withParams = static_cast<CSendBuf&>(*entry).m_screenNumber == state.paramScreen ? 1 : 0;
                    break;
                case SEND_KIND_CONTROL:
                    send = link && !(flags & ZK4_BLOCK_CONTROL);
                    if (send) {
                        state.lastAnswerTick = lt::GetTickCount32();
                        if (state.answerEvent) state.answerEvent->Set();
                        serial = state.kind == ZK4_LINK_SERIAL;
                    }
                    break;
                case SEND_KIND_COEF:
                case SEND_KIND_DELAY:
                    send = bool(link);
                    break;
                default:
                    break;
            }
            // Counted under the lock that sets the exclusive flags: a section
            // either sees this send or this step sees its flags.
            if (send) state.BeginSend();
        }
    }

    if (send) {
        switch (entry->m_kind) {
            case SEND_KIND_PICTURE:
                link->SendPicture(static_cast<CSendBuf&>(*entry), withParams);
                break;
            case SEND_KIND_COEF:
                link->SendCorrectCoef(static_cast<CSendBuf&>(*entry));
                break;
            case SEND_KIND_CONTROL:
                if (serial) lt::SleepMs(50);
                link->SendControl(static_cast<const CSendControl&>(*entry), 0);
                break;
            case SEND_KIND_DELAY:
                link->SendDelayPacket(static_cast<const CDelayPacket&>(*entry));
                break;
            default:
                break;
        }
        state.EndSend();
    }
    link.Reset();
    const bool picture = entry && entry->m_kind == SEND_KIND_PICTURE;
    if (entry && (entry->m_kind == SEND_KIND_PICTURE || entry->m_kind == SEND_KIND_COEF))
        state.GiveBackBuffer(std::unique_ptr<CSendBuf>(static_cast<CSendBuf*>(entry.release())));
    entry.reset();

    if (backlog) state.RaiseEvent(1, 1, 0);
    for (int i = 0; i < dropped; ++i) state.RaiseEvent(1, 0, 0);
    // Give the producers the processor between pictures.
    if (picture)
        for (int i = 0; i < 3; ++i) lt::YieldThread();
    return true;
}

void ReceiveStep(SSenderState& state) {
    // The answer is copied out so the callback can run without the lock: the
    // link's own frame is only good until its next read.
    thread_local std::vector<uint8_t> answerCopy;
    std::unique_ptr<CFunCardWriterBase> finished;
    CFunCardWriterBase* advancing = nullptr;
    uint32_t pauseMs = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        // An exclusive section may have begun since the thread looked: its
        // command reads the answers now.
        if (state.blockFlags.load() & ZK4_BLOCK_RECEIVE) return;
        ICommunicator* link = state.communicator.Get();
        if (!link) return;
        const uint8_t* frame = nullptr;
        int length = 0;
        if (LT_FAILED(link->Receive(&frame, &length, 255))) {
            if (lt::GetTickCount32() - state.lastAnswerTick.load() > state.answerListenMs &&
                state.answerEvent)
                state.answerEvent->Reset();
            return;
        }
        if (state.funCardWriter) {
            if (state.funCardWriter->IsActive()) {
                pauseMs = state.funCardWriter->OnAnswer(frame, length);
                if (pauseMs) advancing = state.funCardWriter.get();
            } else
                finished = std::move(state.funCardWriter);
        }
        answerCopy.assign(frame, frame + std::max(length, 0));
        state.lastAnswerTick = lt::GetTickCount32();
    }
    Zk4AnswerFrame answer{answerCopy.data(), int(answerCopy.size())};
    state.RaiseEvent(2, reinterpret_cast<intptr_t>(&answer), 0);
    if (finished) finished->End();
    if (advancing) {
        // The card's pause between steps holds up no other thread; a writer
        // replaced or ended meanwhile sends nothing.
        lt::SleepMs(pauseMs);
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        if (state.funCardWriter.get() == advancing) advancing->SendNextStep();
    }
}

uint32_t CSendThread::ThreadProc() {
    lt::CEvent* stop = StopEvent();
    // The queue comes first, so a stop request waits until the queue is empty.
    while (lt::WaitAny({&m_state.queue.NotEmpty(), stop}, lt::kInfinite) == 0) SendStep(m_state);
    return 0;
}

uint32_t CReceiveThread::ThreadProc() {
    lt::CEvent* stop = StopEvent();
    for (;;) {
        lt::CEvent* answer = m_state.answerEvent.get();
        if (!answer) return 0;
        if (lt::WaitAny({stop, answer}, lt::kInfinite) != 1) return 0;
        if (m_state.blockFlags.load() & ZK4_BLOCK_RECEIVE) {
            lt::YieldThread();
            continue;
        }
        ReceiveStep(m_state);
        lt::SleepMs(1);
    }
}
