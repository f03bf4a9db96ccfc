// A byte stream from a peer, cut into frames by the socket framing: the input
// arrives through a local stream socket, then the peer closes.
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "walllink/BaseSocket.h"

namespace {

struct Counting : CBaseSocket {
    size_t frames = 0, bytes = 0;
    void OnMessage(const uint8_t* p, int32_t n) override {
        ++frames;
        // Every byte of a delivered payload is there to read.
        for (int32_t i = 0; i < n; ++i) bytes += p[i] != 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "walllink_framing_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    // A stream socket's buffer holds this much at once without a reader.
    if (size > 64 * 1024) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    const int big = 256 * 1024;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t k = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k <= 0) break;
        sent += size_t(k);
    }
    close(pair[1]);
    Counting socket;
    if (socket.Attach(pair[0]) != S_OK) {
        close(pair[0]);
        return 0;
    }
    for (int i = 0; i < 100000 && socket.IsOpen(); ++i) QCoreApplication::processEvents();
    if (socket.IsOpen()) __builtin_trap();  // the peer closed: the socket must see it
    return 0;
}
