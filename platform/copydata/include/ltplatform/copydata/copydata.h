// Copy-data messages between the programs of one user on one machine, in
// place of WM_COPYDATA between windows: every endpoint is a Unix-domain
// socket in the user's private runtime folder, a message is (sender window,
// kind, bytes) and the sender waits for the receiver's 64-bit result.
//
// The daemon's endpoint is named after its window title ("TideMonitor"); a
// main program's window is the endpoint of its nonzero 32-bit handle. A
// quit request takes the place of a posted WM_QUIT.
//
// Receiving runs on the thread that opened the endpoint, from its Qt event
// loop. A thread waiting in Send serves the endpoints it opened meanwhile, as
// a window thread blocked in SendMessage still answers messages sent to it,
// so two programs sending to each other at once never deadlock; a handler
// may therefore be entered again from inside a Send it makes.
//
// Only peers of the receiver's own user id are heard: any other connection is
// closed unread. Each message carries the sender's pid and uid (SO_PEERCRED).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lt/hresult.h"

namespace lt::copydata {

constexpr char kDaemonEndpoint[] = "TideMonitor";
// The largest block a message may carry; longer announcements are refused.
constexpr uint32_t kMaxBlockBytes = 64u << 20;
constexpr uint32_t kDefaultTimeoutMs = 5000;

struct SPeer {
    int32_t pid = -1;
    uint32_t uid = 0xFFFFFFFFu;
};

// The private runtime folder ($XDG_RUNTIME_DIR/lumentide/, else
// /tmp/lumentide-<uid>/), made 0700 when missing. E_ACCESSDENIED when it is a
// symbolic link, not a folder, not ours or open to group or others; E_FAIL
// when it cannot be made. The folder ends in '/'.
HRESULT RuntimeFolder(std::string* folder);

// "wnd-<8 hex digits>": the endpoint of a main-program window.
std::string WindowEndpointName(uint32_t handle);

// The executable a process runs (/proc/<pid>/exe); empty when unreadable.
std::string ExecutableOf(int32_t pid);

struct SIncoming {
    SPeer peer;
    uint32_t wParam = 0;
    uint32_t kind = 0;
    bool hasBlock = false;  // false: the sender passed no block at all
    bool quit = false;      // a quit request: no kind, no block
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Runs on the endpoint's thread; the bytes live until it returns. Its value
// is the sender's result (a quit request's value is not waited for).
using Handler = std::function<int64_t(const SIncoming&)>;

class CEndpoint {
public:
    CEndpoint();
    ~CEndpoint();
    CEndpoint(const CEndpoint&) = delete;
    CEndpoint& operator=(const CEndpoint&) = delete;

    // Listens on the named endpoint of the runtime folder. A socket file that
    // nobody listens on is replaced. E_ACCESSDENIED for a runtime folder that
    // is not ours alone, E_FAIL when someone listens already or the socket
    // cannot be made, E_INVALIDARG for a name too long for a socket path.
    HRESULT Open(const std::string& name, Handler handler);
    // Listens on a window endpoint with a free nonzero handle, returned.
    HRESULT OpenWindow(uint32_t* handle, Handler handler);
    void Close();
    bool IsOpen() const;
    const std::string& Name() const;

    struct SImpl;  // opaque; public so that a waiting sender can serve it

private:
    std::unique_ptr<SImpl> m_impl;
};

// Sends one message and waits up to timeoutMs for the result. data may be
// null only with hasBlock false. S_OK with the result; E_FAIL when nobody
// listens on the endpoint; E_ABORT on a time-out or a peer that hung up;
// E_INVALIDARG for a block above kMaxBlockBytes.
HRESULT Send(const std::string& endpoint, uint32_t wParam, uint32_t kind, const void* data, uint32_t size,
             bool hasBlock, int64_t* result = nullptr, uint32_t timeoutMs = kDefaultTimeoutMs);
// Asks the endpoint's owner to quit; waits only for the hand-over.
HRESULT SendQuit(const std::string& endpoint, uint32_t timeoutMs = kDefaultTimeoutMs);

// A text block (UTF-16LE): at most size / 2 characters, up to the first zero.
QString TextFromBlock(const uint8_t* data, uint32_t size);

// True when someone listens on the endpoint (a hung owner still counts, as a
// hung window is still a window); owner gets the listener's pid and uid.
bool IsLive(const std::string& endpoint, SPeer* owner = nullptr);

}  // namespace lt::copydata
