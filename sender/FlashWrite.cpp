#include "FlashWrite.h"

#include <algorithm>
#include <mutex>

#include "SenderState.h"
#include "ltplatform/clock/Clock.h"

namespace zk4 {

void FlashPause(const SSenderState& state, uint32_t ms) {
    // Never below 1 ms: the cards take one packet at a time.
    const uint64_t scaled = uint64_t(ms) * state.flashPausePercent.load() / 100;
    if (ms) lt::SleepMs(uint32_t(std::max<uint64_t>(scaled, 1)));
}

HRESULT SendDirect(ICommunicator* link, const Packet& packet, int port, int noAnswer) {
    return link->SendControl(CSendControl(packet.data(), packet.size(), uint8_t(port)), noAnswer);
}

HRESULT SendFiller(SSenderState& state, ICommunicator* link, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    return link->SendDelayPacket(CDelayPacket(bytes));
}

}  // namespace zk4
