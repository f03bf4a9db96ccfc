// The player's remote-desktop server: RFB over libvncserver, serving the
// daemon's X display (picture, cursor, keyboard, pointer and clipboard) to
// the controllers the daemon logged on, through the daemon's IVNCNetServer
// only. It opens no listening socket of its own.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/guid.h"
#include "lt/hresult.h"

// The remote-desktop server's side of a session, named by the controller GUID.
class IVNCNetServerSink {
public:
    virtual HRESULT SessionOpen(const GUID& controller) = 0;
    virtual void SessionClosed(const GUID& controller) = 0;

protected:
    ~IVNCNetServerSink() = default;
};

// What the remote-desktop server reads and writes through the daemon.
class IVNCNetServer {
public:
    virtual HRESULT SetSink(IVNCNetServerSink* sink) = 0;
    virtual HRESULT Write(const GUID& controller, const void* bytes, int32_t n) = 0;
    // Wait for bytes; then the count copied, 0 when none are queued, E_FAIL
    // when the server stopped or the controller went.
    virtual HRESULT Peek(const GUID& controller, void* buffer, int32_t n) = 0;
    virtual HRESULT Read(const GUID& controller, void* buffer, int32_t n) = 0;
    virtual HRESULT HasData(const GUID& controller) = 0;

protected:
    ~IVNCNetServer() = default;
};

// Makes the server over net and registers its sink there. Without a display
// ($DISPLAY unset or not reachable) it registers none, and the daemon answers
// a session open with 1 as without a server. A second call before
// DestroyWinVNCServer changes nothing. Called on the daemon's service thread.
//
// The caller's contract: SessionClosed and DestroyWinVNCServer are called
// without the caller's lock held and after a Peek or Read waiting for that
// session has been woken with E_FAIL; a Peek or Read for a closed session
// returns E_FAIL at once. Each session's pump ends on E_FAIL and is joined
// by SessionClosed; after DestroyWinVNCServer no thread of the server calls
// net again.
void CreateWinVNCServer(IVNCNetServer* net);
void DestroyWinVNCServer();

// The password that VNC authentication asks from now on (in the ANSI code
// page; as in every VNC server, only its first 8 bytes count). Kept across
// DestroyWinVNCServer; before the first call, "804279".
void SetWinVNCServerPassword(const QString& password);
