// The link of the answer fuzz targets: every answer it hands out is the
// fuzz input, taken as a captured frame; sends always succeed.
#pragma once

#include <cstdint>
#include <vector>

#include "Communicator.h"

namespace zk4fuzz {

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

}  // namespace zk4fuzz
