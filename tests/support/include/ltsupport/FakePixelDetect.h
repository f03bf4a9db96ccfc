// Pixel detection in the fake chain: a 0x0C request is answered with a
// type-13 frame whose byte 15 is 1 and whose report bits follow from byte 16
// (bit k in bit k mod 8 of byte k / 8), as many bytes as the bits asked. The
// bits come from each card's fault pattern; a card without one reports no
// fault, and a silent card does not answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "ltsupport/FakeReceivingCard.h"

namespace lt::test {

class CFakePixelDetect {
public:
    // Report bit k of a request (data output, scan line, byte 10 as sent).
    using Pattern = std::function<bool(int output, int scanLine, int selector, int bit)>;
    struct SRequest {
        int card, output, scanLine, bits, selector;
    };

    // Takes over the card's 0x0C packets.
    explicit CFakePixelDetect(CFakeReceivingCard& card);

    void SetPattern(int card, Pattern pattern);
    void SetSilent(int card, bool silent);
    // Requests in order of arrival.
    std::vector<SRequest> Requests();
    void ClearRequests();

private:
    void OnRequest(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);

    std::mutex m_lock;
    std::map<int, Pattern> m_patterns;
    std::map<int, bool> m_silent;
    std::vector<SRequest> m_requests;
};

}  // namespace lt::test
