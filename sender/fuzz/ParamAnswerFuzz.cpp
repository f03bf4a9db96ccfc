// Card answers as the parameter commands read them: a detection record and
// a stored parameter image read back from a card's flash. Every answer the
// link hands out is the fuzz input, taken as a captured frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AnswerLink.h"
#include "CommandPackets.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "zk4sender/Zk4Sender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zk4serial::SetWaitPercent(0);
    auto link = lt::ComPtr<ICommunicator>::Adopt(new zk4fuzz::CAnswerLink);
    static_cast<zk4fuzz::CAnswerLink*>(link.Get())->answer.assign(data, data + size);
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
