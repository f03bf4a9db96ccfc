// Card answers as the parameter commands read them: a detection record and
// a stored parameter image read back from a card's flash. Every answer the
// link hands out is the fuzz input, taken as a captured frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CommandPackets.h"
#include "Communicator.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "zk4sender/Zk4Sender.h"

namespace {

class CAnswerLink final : public lt::CUnknownImpl<CAnswerLink, CLinkWithoutSendingCard> {
public:
    std::vector<uint8_t> answer;

    HRESULT Open(const void*) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT SendPicture(CSendBuf&, int) override { return S_OK; }
    HRESULT SendCorrectCoef(CSendBuf&) override { return S_OK; }
    HRESULT SendControl(const CSendControl&, int) override { return S_OK; }
    HRESULT SendDelayPacket(const CDelayPacket&) override { return S_OK; }
    HRESULT Receive(const uint8_t** frame, int* length, int) override { return Give(frame, length); }
    HRESULT WaitAnswer(const uint8_t** frame, int* length, uint8_t, uint32_t, int) override {
        return Give(frame, length);
    }
    HRESULT SendAndWait(const CSendControl&, const uint8_t** frame, int* length) override {
        return Give(frame, length);
    }

private:
    HRESULT Give(const uint8_t** frame, int* length) {
        // An exact copy, so a read past the captured bytes is seen.
        m_frame = answer;
        *frame = m_frame.empty() ? nullptr : m_frame.data();
        *length = int(m_frame.size());
        return m_frame.empty() ? lt::E_NONICDATA : S_OK;
    }
    std::vector<uint8_t> m_frame;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zk4serial::SetWaitPercent(0);
    auto link = lt::ComPtr<ICommunicator>::Adopt(new CAnswerLink);
    static_cast<CAnswerLink*>(link.Get())->answer.assign(data, data + size);
    uint8_t record[zk4::kDetectRecordBytes];
    zk4::ReadDetectRecord(link.Get(), ZK4_LINK_ETHERNET, 0, 255, record);
    zk4::ReadDetectRecord(link.Get(), ZK4_LINK_ETHERNET, 7, 255, record);

    // The stored image: its length field decides how much more is read.
    SSenderState& state = SenderState();
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.communicator = link;
        state.kind = ZK4_LINK_ETHERNET;
    }
    std::vector<uint8_t> buffer(2048);
    int length = int(buffer.size());
    Zk4ReadHWParamToBuffer(0, 255, buffer.data(), &length);
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.communicator = nullptr;
        state.kind = 0;
    }
    return 0;
}
