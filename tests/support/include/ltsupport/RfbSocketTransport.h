// The viewer's transport over a plain TCP connection to an RFB server on
// loopback, in place of the player connection: StartSession connects,
// StopSession shuts the socket so a blocked read returns 0. One session.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "walllink/Viewer.h"

namespace ltsupport {

class RfbSocketTransport final : public IVNCNetClient {
public:
    explicit RfbSocketTransport(uint16_t port) : m_port(port) {}
    ~RfbSocketTransport();

    HRESULT SetSink(IVNCNetSink*) override { return 0; }
    HRESULT Write(const GUID* player, const uint8_t* bytes, int32_t n) override;
    HRESULT Read(const GUID* player, uint8_t* buffer, int32_t n) override;
    HRESULT Peek(const GUID* player, uint8_t* buffer, int32_t n) override;
    HRESULT StartSession(const GUID* player) override;
    HRESULT StopSession(const GUID* player) override;
    HRESULT HasData(const GUID* player) override;

    // Makes every later write fail on the socket itself, reads go on.
    void ShutWrites();
    int Starts() const { return m_starts; }
    int Stops() const { return m_stops; }

private:
    HRESULT Receive(uint8_t* buffer, int32_t n, int flags);

    const uint16_t m_port;
    std::mutex m_lock;
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_starts{0}, m_stops{0};
};

}  // namespace ltsupport
