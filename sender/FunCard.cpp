// Function cards: detection, power commands, flash operations and the
// background write of a data block that advances on the card's answers.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "SenderState.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/sync/Sync.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr uint8_t kDetectAnswer = 0xF2;
constexpr uint8_t kNextStep = 'f';
constexpr uint8_t kRestart = 'D';
constexpr size_t kBlockBytes = 256;
constexpr size_t kDetectAnswerBytes = 2048;
constexpr size_t kFlashOperationBytes = 263;

// Writes a data block to a function card step by step: the start packet, one
// packet per 256-byte block, the end packet. The card asks for each next step
// with an 'f' answer (or for a restart with 'D'); the steps after the first go
// out from the receive step. The writer's own thread waits for the answer
// time-out and raises the write's event, under no engine lock.
//
// "Data still held" is the one state both threads may end: whichever ends it
// first decides the event, (8, 1, 0) for a queued end packet or (8, 2, 0) for
// the time-out, so exactly one of them is raised.
class CWriteFunThread final : public CFunCardWriterBase {
public:
    CWriteFunThread(SSenderState& state, uint8_t selector, uint8_t parameter, const uint8_t* data,
                    size_t length, uint32_t timeoutMs)
        : m_state(state),
          m_selector(selector),
          m_parameter(parameter),
          m_blocks(int((length + kBlockBytes - 1) / kBlockBytes)),
          m_timeoutMs(timeoutMs) {
        m_data.assign(size_t(m_blocks) * kBlockBytes, 0);
        std::memcpy(m_data.data(), data, length);
    }
    ~CWriteFunThread() override { End(); }

    // Starts the time-out, then sends the start packet (state lock held).
    HRESULT Begin(int comFlag) override {
        HRESULT hr = CUserThread::Begin(comFlag);
        if (LT_FAILED(hr)) return hr;
        return SendStep();
    }

    uint32_t ThreadProc() override {
        // The end first: a writer ended right after its end packet still reports it.
        switch (lt::WaitAny({&m_ended, StopEvent()}, m_timeoutMs)) {
            case 0:
                m_state.RaiseEvent(8, 1, 0);
                return 0;
            case lt::kWaitTimeout:
                if (TakeData()) m_state.RaiseEvent(8, 2, 0);
                return 0;
            default:
                return 0;
        }
    }

    bool IsActive() const override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }

    uint32_t OnAnswer(const uint8_t* frame, int length) override {
        const uint8_t request = zk4::FunCardStepRequest(frame, length);
        if (!request) return 0;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_held) return 0;
        if (request == kNextStep) {
            ++m_step;
            m_pending = true;
            return 500;
        }
        if (request == kRestart) {
            m_step = -1;
            m_pending = true;
            return 100;
        }
        return 0;
    }

    void SendNextStep() override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_pending) return;
            m_pending = false;
        }
        SendStep();
    }

private:
    // Queues the packet of the current step (state lock held). A step the
    // queue refuses leaves the writer waiting for its time-out.
    HRESULT SendStep() {
        zk4::Packet packet;
        int step;
        HRESULT hr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_held || m_step > m_blocks) return S_FALSE;
            step = m_step;
            if (step < 0)
                hr = zk4::BuildFunCardFlashPacket(m_selector, zk4::kFlashErase, m_parameter, 0, nullptr, 0,
                                                  packet);
            else if (step < m_blocks)
                hr = zk4::BuildFunCardFlashPacket(m_selector, zk4::kFlashWrite, m_parameter, uint8_t(step),
                                                  m_data.data() + size_t(step) * kBlockBytes, kBlockBytes,
                                                  packet);
            else
                hr = zk4::BuildFunCardFlashPacket(m_selector, zk4::kFlashRead, m_parameter, 0, nullptr, 0,
                                                  packet);
        }
        if (LT_FAILED(hr)) return hr;
        hr = zk4::QueuePacket(packet, CSendControl::kAllPorts);
        if (step == m_blocks && hr == S_OK) TakeData(&m_ended);
        return hr;
    }

    // Frees the data; true for the one caller that found it still held.
    // mark is set in the same step, so whoever sees the writer inactive
    // sees it set too.
    bool TakeData(lt::CEvent* mark = nullptr) {
        std::vector<uint8_t> gone;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_held) return false;
        m_held = false;
        gone.swap(m_data);
        if (mark) mark->Set();
        return true;
    }

    SSenderState& m_state;
    const uint8_t m_selector;
    const uint8_t m_parameter;
    const int m_blocks;
    const uint32_t m_timeoutMs;
    mutable std::mutex m_lock;  // after the state lock
    std::vector<uint8_t> m_data;
    bool m_held = true;
    int m_step = -1;  // -1 start, 0 … blocks − 1 data, blocks end
    bool m_pending = false;
    lt::CEvent m_ended{true, false};  // the end packet is queued
};

}  // namespace

extern "C" {

int32_t Zk4Ctrl_DetectFunCard(int selector, int port) {
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr = zk4::BuildFunCardDetectPacket(uint8_t(selector), p);
        return LT_FAILED(hr) ? hr : zk4::QueuePacket(p, port);
    });
}

int32_t Zk4Ctrl_DetectFunCardEx(int selector, int port, void* answer) {
    if (!answer) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (LT_FAILED(section.Status())) return section.Status();
        zk4::Packet p;
        HRESULT hr = zk4::BuildFunCardDetectPacket(uint8_t(selector), p);
        if (LT_FAILED(hr)) return hr;
        const CSendControl entry(p.data(), p.size(), uint8_t(port));
        for (int attempt = 0; attempt < 2; ++attempt) {
            hr = section.Link()->SendControl(entry, 1);
            if (LT_FAILED(hr)) return hr;
            const uint8_t* frame = nullptr;
            int length = 0;
            hr = section.Link()->WaitAnswer(&frame, &length, kDetectAnswer, 1000, port);
            if (LT_SUCCEEDED(hr) && frame && length > 0) {
                std::memcpy(answer, frame, std::min(size_t(length), kDetectAnswerBytes));
                return S_OK;
            }
        }
        return LT_FAILED(hr) ? hr : lt::E_NICREADTIMEOUT;
    });
}

int32_t Zk4Ctrl_ExecFunPower(const void* data, int length) {
    if (!data || length <= 0) return lt::E_PARAM;
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr = zk4::BuildFunCardPowerPacket(static_cast<const uint8_t*>(data), size_t(length), p);
        return LT_FAILED(hr) ? hr : zk4::QueuePacket(p, CSendControl::kAllPorts);
    });
}

int32_t Zk4Ctrl_FunCard_FlashOperation(int subCommand, int param1, int param2, const void* data) {
    if (subCommand != zk4::kFlashErase && subCommand != zk4::kFlashWrite && subCommand != zk4::kFlashRead)
        return lt::E_PARAM;
    if (subCommand == zk4::kFlashWrite && !data) return lt::E_PARAM;
    return Guarded([&] {
        zk4::Packet p(kFlashOperationBytes, 0);
        p[0] = 0xF4;
        p[3] = uint8_t(subCommand);
        p[4] = uint8_t(param1);
        p[5] = uint8_t(param2);
        if (subCommand == zk4::kFlashWrite) std::memcpy(p.data() + 7, data, kBlockBytes);
        return zk4::QueuePacket(p, CSendControl::kAllPorts);
    });
}

int32_t Zk4AsynWriteFunCard(int selector, const void* data, int length, int parameter, int secondTarget,
                            int timeoutMs) {
    // The copy below reads length bytes of data: either missing refuses.
    if (!data || length <= 0) return lt::E_PARAM;
    // The second target takes part in this check only.
    if ((parameter < 0 && secondTarget < 0) || selector > 255) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        std::unique_ptr<CFunCardWriterBase> previous;
        lt::ComPtr<ICommunicator> link;
        {
            Lock guard(state.lock);
            previous = std::move(state.funCardWriter);
            link = state.communicator;
        }
        // Its thread may wait for the state lock: ended outside it.
        previous.reset();
        if (!link) return lt::E_NICNOTINIT;
        lt::SleepMs(500);
        link->SendDelayPacket(CDelayPacket(64));

        auto writer = std::make_unique<CWriteFunThread>(state, uint8_t(selector), uint8_t(parameter),
                                                        static_cast<const uint8_t*>(data), size_t(length),
                                                        uint32_t(std::max(timeoutMs, 0)));
        HRESULT hr;
        {
            Lock guard(state.lock);
            hr = writer->Begin(0);
            if (LT_SUCCEEDED(hr)) {
                previous = std::move(state.funCardWriter);
                state.funCardWriter = std::move(writer);
            }
        }
        previous.reset();
        writer.reset();
        return LT_FAILED(hr) ? hr : S_OK;
    });
}

}  // extern "C"
