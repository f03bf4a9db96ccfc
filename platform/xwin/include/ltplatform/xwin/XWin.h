// The X11 side of the live-source items: copies of a screen rectangle
// (XShm), and the top-level windows of another process found, embedded into a
// window of ours and asked to close. Every call catches the X errors it may
// cause (a window that vanished, an area off the screen), so no error reaches
// Xlib's default handler, which would end the process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "lt/hresult.h"

namespace lt::xwin {

using WindowId = unsigned long;  // an X window id (XID)

// Copies rectangles of the root window of the default screen into 32-bit
// 0xXXRRGGBB pixels. One X connection per object, used by one thread at a
// time (the render thread).
class ScreenGrab {
public:
    ScreenGrab();
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    // Opens the connection ($DISPLAY). E_FAIL without a display.
    HRESULT Open();
    // width x height pixels at (x, y) of the screen into dst (rows of pitch
    // bytes). The part outside the screen comes out black. A side below 1
    // copies nothing and answers S_FALSE.
    // With a window, while a compositing manager runs, the pixels come from
    // that window's own contents (its top-level window's composite pixmap,
    // outside it black), since the root need not show them; without a
    // manager, or when the window is not redirected, from the screen.
    HRESULT Grab(int32_t x, int32_t y, int32_t width, int32_t height, void* dst, int32_t pitch,
                 WindowId window = 0);
    // Makes a shared segment of width x height kept for the object's life:
    // later grabs of that size (of the screen, not a composited window) use
    // it and allocate nothing. S_FALSE when shared memory cannot be had
    // (grabs then read through the connection).
    HRESULT Prepare(int32_t width, int32_t height);
    // A compositing manager runs on the screen.
    bool Composited() const;
    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    bool UsesShm() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

struct WindowInfo {
    WindowId id = 0;
    QString title;
};

// A connection for the window calls, owned by the thread that drives them.
class Windows {
public:
    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    HRESULT Open();
    // Top-level windows whose _NET_WM_PID is pid, in stacking order, top
    // first, with their titles (_NET_WM_NAME, else WM_NAME; at most 511
    // characters). Untitled windows are included with an empty title.
    std::vector<WindowInfo> ProcessWindows(int64_t pid);
    // The window's title, read as ProcessWindows reads it; false when the
    // window is gone (title is then left alone).
    bool Title(WindowId window, QString* title);
    // A plain child window of parent, unmapped, that lets input through to
    // what lies below. 0 on failure.
    WindowId CreateHost(WindowId parent, int32_t x, int32_t y, int32_t width, int32_t height);
    void Destroy(WindowId window);
    // Map or unmap without waiting for the server.
    void Show(WindowId window, bool show);
    void MoveResize(WindowId window, int32_t x, int32_t y, int32_t width, int32_t height);
    // Makes window a child of parent at (x, y) with the given size. E_FAIL
    // when either window does not exist.
    HRESULT Embed(WindowId window, WindowId parent, int32_t x, int32_t y, int32_t width, int32_t height);
    // Posts WM_DELETE_WINDOW to the window; never waits for the client.
    void RequestClose(WindowId window);
    // The window's position in its parent and its size; false when it is gone.
    bool Geometry(WindowId window, int32_t* x, int32_t* y, int32_t* width, int32_t* height, WindowId* parent);
    // Waits until the server has handled every request sent so far.
    void Sync();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace lt::xwin
