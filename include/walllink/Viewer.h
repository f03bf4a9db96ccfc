// The remote-desktop viewer of WallLink and its transport. The viewer has no
// socket: a session, named by its player's GUID, writes and reads through an
// IVNCNetClient, which the clients centre implements over the player
// connection (desktop-data messages both ways).
#pragma once

#include <QString>
#include <cstdint>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink_export.h"

// Told by the transport about its players; optional, not owned.
class IVNCNetSink {
public:
    // Reserved for data arriving; the centre does not call it.
    virtual void OnDesktopData(const GUID* player) = 0;
    // The player's connection was ended by a disconnect.
    virtual void OnPlayerDisconnected(const GUID* player) = 0;

protected:
    ~IVNCNetSink() = default;
};

// player: the player's GUID. Results: E_FAIL without TCP client or for an
// unknown player, unless noted.
class IVNCNetClient {
public:
    virtual HRESULT SetSink(IVNCNetSink* sink) = 0;
    // The bytes as desktop-data messages; 0xE0830600 when the player is not
    // connected, 0xE0830601 when it is not logged on.
    virtual HRESULT Write(const GUID* player, const uint8_t* bytes, int32_t n) = 0;
    // Waits for queued bytes and takes at most n of one block: the count,
    // 0 when the player is not logged on or the session closed.
    virtual HRESULT Read(const GUID* player, uint8_t* buffer, int32_t n) = 0;
    // As Read, but the bytes stay queued.
    virtual HRESULT Peek(const GUID* player, uint8_t* buffer, int32_t n) = 0;
    // Asks the player to start its desktop server and opens the session; 1 for an unknown player or one
    // whose session is open, 0xE0830002 without connection.
    virtual HRESULT StartSession(const GUID* player) = 0;
    // Closes an open session and asks the player to stop; otherwise 1.
    virtual HRESULT StopSession(const GUID* player) = 0;
    // 1 when the player is logged on and bytes are queued, else 0.
    virtual HRESULT HasData(const GUID* player) = 0;

protected:
    ~IVNCNetClient() = default;
};

// The first call makes the viewer with this transport; later calls, while
// it lives, change nothing.
WALLLINK_EXPORT void InitVncViewer(IVNCNetClient* transport);
// Opens a session for the player with quality preset 0, 1 or 2 and returns
// once it runs: 0; E_FAIL when it did not start, 0xE0830004 without viewer.
WALLLINK_EXPORT HRESULT CreateConnection(const GUID& player, int32_t preset);
// Always 0xE0830004: sessions end on their own.
WALLLINK_EXPORT HRESULT DestroyConnection(const GUID& player);
WALLLINK_EXPORT void ReleaseVncViewer();
// The language file that WallLink's texts come from. 0.
WALLLINK_EXPORT HRESULT SetWallLinkLanPath(const QString& path);
