// libvncclient as the peer client of the remote-desktop benchmarks: asked for
// what the viewer is asked for, counting the updates it finishes. Include it
// last: libvncclient's macros would rewrite Qt's headers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <rfb/rfbclient.h>

namespace lt::bench {

namespace peer_client {
inline std::atomic<uint64_t> updates{0};
inline void Quiet(const char*, ...) {}
inline void Finished(rfbClient*) {
    ++updates;
}
}  // namespace peer_client

// A client of port on 127.0.0.1 asking for Raw (encoding 0) or Tight at
// compression level 3, without JPEG or a remote cursor; the caller connects
// it with rfbInitClient, which frees it when it fails.
inline rfbClient* NewPeerClient(uint16_t port, int encoding) {
    rfbClientLog = rfbClientErr = peer_client::Quiet;
    rfbClient* cl = rfbGetClient(8, 3, 4);
    free(cl->serverHost);
    cl->serverHost = strdup("127.0.0.1");
    cl->serverPort = port;
    cl->appData.encodingsString = encoding == 0 ? "raw" : "tight";
    cl->appData.compressLevel = 3;
    cl->appData.enableJPEG = FALSE;
    cl->appData.useRemoteCursor = FALSE;
    cl->FinishedFrameBufferUpdate = peer_client::Finished;
    return cl;
}

// The connected client's finished updates per second over windowSeconds,
// counted from after its second (the first fills its copy); 0 when it lost
// the server. Frees the client.
inline double PeerClientRate(rfbClient* cl, double windowSeconds) {
    peer_client::updates = 0;
    const auto pump = [&](auto until) {
        while (!until()) {
            const int n = WaitForMessage(cl, 100000);
            if (n < 0 || (n > 0 && !HandleRFBServerMessage(cl))) return false;
        }
        return true;
    };
    bool ok = pump([] { return peer_client::updates >= 2; });
    const uint64_t before = peer_client::updates;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ok = ok && pump([&] { return elapsed() >= windowSeconds; });
    const double rate = ok ? double(peer_client::updates - before) / elapsed() : 0;
    // The client's clean-up leaves the screen copy it allocated to us.
    free(cl->frameBuffer);
    rfbClientCleanup(cl);
    return rate;
}

}  // namespace lt::bench
