// Card answers as the flash commands read them: module flash reads, the
// module-state answer and the information blocks of cards and modules,
// whose stored lengths decide how much more is read. Every answer the link
// hands out is the fuzz input, taken as a captured frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AnswerLink.h"
#include "SenderState.h"
#include "zk4sender/Zk4Sender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto link = lt::ComPtr<ICommunicator>::Adopt(new zk4fuzz::CAnswerLink);
    static_cast<zk4fuzz::CAnswerLink*>(link.Get())->answer.assign(data, data + size);
    SSenderState& state = SenderState();
    state.flashPausePercent = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.communicator = link;
        state.kind = ZK4_LINK_ETHERNET;
    }
    std::vector<uint8_t> b1(ZK4_INFO_PART_BYTES), b2(ZK4_INFO_PART_BYTES);
    int l1 = 0, l2 = 0;
    Zk4ReadModuleInfo(255, 0, 0, b1.data(), &l1, b2.data(), &l2, 0);
    Zk4MReadModuleInfo(255, 0, 1, 0, b1.data(), &l1, b2.data(), &l2, 0);
    Zk4MReadFlashToBuffer(255, 0, 1, 2, 0, 0, 1500, b1.data(), 1);
    Zk4MDetectMoudleState(255, 0, b2.data(), 300);
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        state.communicator = nullptr;
        state.kind = 0;
    }
    return 0;
}
