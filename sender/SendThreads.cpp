#include "SenderState.h"
#include "ltplatform/Clock.h"

bool SendStep(SSenderState& state) {
    std::unique_lock<std::recursive_mutex> guard(state.lock);
    std::unique_ptr<CSendData> entry = state.queue.Take();
    if (!entry) return false;

    const size_t waiting = state.queue.CountPictures();
    if (waiting > 4) state.RaiseEvent(1, 1, 0);
    // Keep the link on recent pictures: drop an eighth of the waiting ones
    // from the front, stopping at the first entry of another kind.
    for (size_t k = waiting / 8; k > 0 && entry && entry->m_kind == SEND_KIND_PICTURE; --k) {
        entry.reset();
        state.RaiseEvent(1, 0, 0);
        entry = state.queue.Take();
    }
    if (!entry) return true;

    ICommunicator* link = state.communicator.Get();
    const int flags = state.blockFlags.load();
    switch (entry->m_kind) {
        case SEND_KIND_PICTURE: {
            std::unique_ptr<CSendBuf> buffer(static_cast<CSendBuf*>(entry.release()));
            if (link && !(flags & ZK4_BLOCK_PICTURES))
                link->SendPicture(*buffer, buffer->m_screenNumber == state.paramScreen ? 1 : 0);
            state.GiveBackBuffer(std::move(buffer));
            // Give the producers the processor (and the lock) between pictures.
            guard.unlock();
            for (int i = 0; i < 3; ++i) lt::YieldThread();
            return true;
        }
        case SEND_KIND_COEF: {
            std::unique_ptr<CSendBuf> buffer(static_cast<CSendBuf*>(entry.release()));
            if (link) link->SendCorrectCoef(*buffer);
            state.GiveBackBuffer(std::move(buffer));
            return true;
        }
        case SEND_KIND_CONTROL:
            if (link && !(flags & ZK4_BLOCK_CONTROL)) {
                state.lastAnswerTick = lt::GetTickCount32();
                if (state.answerEvent) state.answerEvent->Set();
                if (state.kind == ZK4_LINK_SERIAL) lt::SleepMs(50);
                link->SendControl(static_cast<const CSendControl&>(*entry), 0);
            }
            return true;
        case SEND_KIND_DELAY:
            if (link) link->SendDelayPacket(static_cast<const CDelayPacket&>(*entry));
            return true;
        default:
            return true;
    }
}

void ReceiveStep(SSenderState& state) {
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
        Zk4AnswerFrame answer{frame, length};
        state.RaiseEvent(2, reinterpret_cast<intptr_t>(&answer), 0);
        state.lastAnswerTick = lt::GetTickCount32();
    }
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
