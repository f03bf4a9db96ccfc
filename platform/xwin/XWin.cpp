#include "ltplatform/xwin/XWin.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

namespace lt::xwin {

namespace {

// Xlib's error handler is one per process: it is swapped only while a
// trapped call runs, under this lock.
std::mutex g_trapLock;
thread_local int t_trapped = 0;

int TrapError(Display*, XErrorEvent* e) {
    t_trapped = e->error_code ? e->error_code : 1;
    return 0;
}

// Runs f with X errors caught; answers the first error code (0: none).
template <class F>
int Trapped(Display* d, F&& f) {
    std::lock_guard lock(g_trapLock);
    XSync(d, False);
    t_trapped = 0;
    auto* old = XSetErrorHandler(TrapError);
    f();
    XSync(d, False);
    XSetErrorHandler(old);
    return t_trapped;
}

// The pixels with the fourth byte set: one branch-free loop the compiler
// turns into vector code.
void CopyOpaque(uint32_t* __restrict to, const uint32_t* __restrict from, int32_t n) {
    for (int32_t c = 0; c < n; ++c) to[c] = from[c] | 0xFF000000u;
}

Display* OpenDisplay() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
    return XOpenDisplay(nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------

struct ScreenGrab::Impl {
    Display* d = nullptr;
    Window root = 0;
    int32_t sw = 0, sh = 0;
    bool shm = false;
    XImage* image = nullptr;
    XShmSegmentInfo seg{};
    int32_t iw = 0, ih = 0;
    bool composite = false;
    Atom cmSelection = 0;  // owned while a compositing manager runs
    // Segments made ahead by Prepare, one per size. The image keeps a pointer
    // to its segment record, so each record stays where it was made.
    struct SPrepared {
        XImage* image = nullptr;
        XShmSegmentInfo seg{};
        int32_t w = 0, h = 0;
    };
    std::vector<std::unique_ptr<SPrepared>> prepared;

    HRESULT Read(unsigned long drawable, int32_t dw, int32_t dh, bool useShm, Visual* visual, int32_t x,
                 int32_t y, int32_t width, int32_t height, void* dst, int32_t pitch);
    HRESULT ReadComposited(unsigned long window, int32_t x, int32_t y, int32_t width, int32_t height,
                           void* dst, int32_t pitch);

    void FreeImage() {
        FreeImage(image, seg, shm);
        iw = ih = 0;
    }
    void FreeImage(XImage*& image, XShmSegmentInfo& seg, bool shared) {
        if (!image) return;
        if (shared) {
            Trapped(d, [&] { XShmDetach(d, &seg); });
            XDestroyImage(image);
            shmdt(seg.shmaddr);
        } else {
            XDestroyImage(image);
        }
        image = nullptr;
    }

    // A shared image of w x h; false when shared memory cannot be had.
    bool MakeShmImage(int32_t w, int32_t h) {
        if (!MakeShmImage(w, h, image, seg)) return false;
        iw = w, ih = h;
        return true;
    }
    bool MakeShmImage(int32_t w, int32_t h, XImage*& image, XShmSegmentInfo& seg) {
        const int screen = DefaultScreen(d);
        image = XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap,
                                nullptr, &seg, unsigned(w), unsigned(h));
        if (!image) return false;
        seg.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        if (seg.shmid < 0) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        seg.shmaddr = image->data = static_cast<char*>(shmat(seg.shmid, nullptr, 0));
        seg.readOnly = False;
        bool attached = false;
        if (seg.shmaddr != reinterpret_cast<char*>(-1))
            attached = Trapped(d, [&] { XShmAttach(d, &seg); }) == 0;
        // Marked for removal now: it goes once both sides have detached.
        shmctl(seg.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (seg.shmaddr != reinterpret_cast<char*>(-1)) shmdt(seg.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        return true;
    }
};

ScreenGrab::ScreenGrab() : m(std::make_unique<Impl>()) {}

ScreenGrab::~ScreenGrab() {
    if (!m->d) return;
    m->FreeImage();
    for (auto& p : m->prepared) m->FreeImage(p->image, p->seg, true);
    XCloseDisplay(m->d);
}

HRESULT ScreenGrab::Open() {
    if (m->d) return S_FALSE;
    m->d = OpenDisplay();
    if (!m->d) return E_FAIL;
    const int screen = DefaultScreen(m->d);
    m->root = RootWindow(m->d, screen);
    m->sw = DisplayWidth(m->d, screen);
    m->sh = DisplayHeight(m->d, screen);
    m->shm = XShmQueryExtension(m->d);
    int event = 0, error = 0, major = 0, minor = 2;
    // Naming a window's pixmap needs Composite 0.2.
    m->composite = XCompositeQueryExtension(m->d, &event, &error) &&
                   XCompositeQueryVersion(m->d, &major, &minor) && (major > 0 || minor >= 2);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    m->cmSelection = XInternAtom(m->d, selection.c_str(), False);
    return S_OK;
}

int32_t ScreenGrab::ScreenWidth() const {
    return m->sw;
}
int32_t ScreenGrab::ScreenHeight() const {
    return m->sh;
}
bool ScreenGrab::UsesShm() const {
    return m->shm;
}

HRESULT ScreenGrab::Grab(int32_t x, int32_t y, int32_t width, int32_t height, void* dst, int32_t pitch,
                         WindowId window) {
    if (width < 1 || height < 1) return S_FALSE;
    if (!m->d || !dst || pitch < width * 4) return E_FAIL;
    if (window) {
        const HRESULT hr = m->ReadComposited(window, x, y, width, height, dst, pitch);
        if (hr != S_FALSE) return hr;
    }
    return m->Read(m->root, m->sw, m->sh, true, nullptr, x, y, width, height, dst, pitch);
}

HRESULT ScreenGrab::Prepare(int32_t width, int32_t height) {
    if (!m->d || width < 1 || height < 1) return E_FAIL;
    if (!m->shm) return S_FALSE;
    for (const auto& p : m->prepared)
        if (p->w == width && p->h == height) return S_OK;
    auto p = std::make_unique<Impl::SPrepared>();
    if (!m->MakeShmImage(width, height, p->image, p->seg)) return S_FALSE;
    p->w = width, p->h = height;
    m->prepared.push_back(std::move(p));
    return S_OK;
}

bool ScreenGrab::Composited() const {
    return m->d && m->composite && XGetSelectionOwner(m->d, m->cmSelection) != None;
}

HRESULT ScreenGrab::Impl::ReadComposited(unsigned long window, int32_t x, int32_t y, int32_t width,
                                         int32_t height, void* dst, int32_t pitch) {
    if (!composite || XGetSelectionOwner(d, cmSelection) == None) return S_FALSE;
    // The manager redirects top-level windows only: read the window's
    // top-level ancestor, at the window's place in it.
    Window top = window;
    for (;;) {
        Window rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        Status ok = 0;
        const int failed = Trapped(d, [&] { ok = XQueryTree(d, top, &rootOut, &parent, &children, &n); });
        if (children) XFree(children);
        if (failed || !ok) return S_FALSE;
        if (!parent || parent == rootOut) break;
        top = parent;
    }
    XWindowAttributes a{};
    int tx = 0, ty = 0;
    Window child = 0;
    Status got = 0;
    Bool translated = False;
    Pixmap pixmap = 0;
    int failed = Trapped(d, [&] {
        got = XGetWindowAttributes(d, top, &a);
        translated = XTranslateCoordinates(d, top, root, 0, 0, &tx, &ty, &child);
    });
    if (failed || !got || !translated || a.map_state != IsViewable) return S_FALSE;
    // Unredirected (a full-screen window the manager let go) names no pixmap.
    failed = Trapped(d, [&] { pixmap = XCompositeNameWindowPixmap(d, top); });
    if (failed || !pixmap) return S_FALSE;
    // The pixmap holds the border too: its origin is the border's outer corner.
    const int32_t px = tx - a.border_width, py = ty - a.border_width;
    // The shared image has the screen's depth; a window of another (an ARGB
    // visual) is read without it.
    const HRESULT hr = Read(pixmap, a.width + 2 * a.border_width, a.height + 2 * a.border_width,
                            a.depth == DefaultDepth(d, DefaultScreen(d)), a.visual, int32_t(int64_t(x) - px),
                            int32_t(int64_t(y) - py), width, height, dst, pitch);
    Trapped(d, [&] { XFreePixmap(d, pixmap); });
    // A pixmap that went away under us: the screen copy still serves.
    return LT_FAILED(hr) ? S_FALSE : hr;
}

// width x height pixels at (x, y) of a drawable of dw x dh into dst; what lies
// outside the drawable comes out black. useShm: through the shared image;
// visual: the colour masks of a pixmap's window.
HRESULT ScreenGrab::Impl::Read(unsigned long drawable, int32_t dw, int32_t dh, bool useShm, Visual* visual,
                               int32_t x, int32_t y, int32_t width, int32_t height, void* dst,
                               int32_t pitch) {
    auto* out = static_cast<uint8_t*>(dst);
    auto blackRows = [&](int32_t from, int32_t to) {
        for (int32_t r = from; r < to; ++r) {
            auto* row = reinterpret_cast<uint32_t*>(out + size_t(r) * size_t(pitch));
            std::fill(row, row + width, 0xFF000000u);
        }
    };

    // Only the part inside the drawable is read: a rectangle past its edge is
    // an error for the server.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, dw);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, dh);
    if (x1 <= x0 || y1 <= y0) {
        blackRows(0, height);
        return S_OK;
    }
    const int32_t cw = int32_t(x1 - x0), ch = int32_t(y1 - y0);

    XImage* img = nullptr;
    bool owned = false;
    XImage* target = nullptr;
    if (shm && useShm) {
        for (const auto& p : prepared)
            if (p->w == cw && p->h == ch) target = p->image;
    }
    if (shm && useShm && !target) {
        if (image && (iw != cw || ih != ch)) FreeImage();
        if (!image && !MakeShmImage(cw, ch)) shm = false;
        target = image;
    }
    if (shm && useShm && target) {
        int failed = 0;
        Bool ok = False;
        failed = Trapped(d, [&] { ok = XShmGetImage(d, drawable, target, int(x0), int(y0), AllPlanes); });
        if (failed || !ok) return E_FAIL;
        img = target;
    } else {
        Trapped(d, [&] {
            img = XGetImage(d, drawable, int(x0), int(y0), unsigned(cw), unsigned(ch), AllPlanes, ZPixmap);
        });
        if (!img) return E_FAIL;
        owned = true;
    }

    // An image of a pixmap carries no colour masks: they are its window's.
    if (visual && !img->red_mask && !img->green_mask && !img->blue_mask) {
        img->red_mask = visual->red_mask;
        img->green_mask = visual->green_mask;
        img->blue_mask = visual->blue_mask;
    }
    const bool plain = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                       img->blue_mask == 0xFF && img->byte_order == LSBFirst;
    // One pass over the picture: each row's part outside the drawable opaque
    // black, the rest copied with the alpha set.
    const int32_t ox = int32_t(x0 - x), oy = int32_t(y0 - y);
    blackRows(0, oy);
    for (int32_t r = 0; r < ch; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(r + oy) * size_t(pitch));
        std::fill(row, row + ox, 0xFF000000u);
        std::fill(row + ox + cw, row + width, 0xFF000000u);
        if (plain) {
            CopyOpaque(row + ox,
                       reinterpret_cast<const uint32_t*>(img->data + size_t(r) * size_t(img->bytes_per_line)),
                       cw);
            continue;
        }
        for (int32_t c = 0; c < cw; ++c) {
            const unsigned long p = XGetPixel(img, c, r);
            auto channel = [p](unsigned long mask) -> uint32_t {
                if (!mask) return 0;
                const int shift = __builtin_ctzl(mask);
                const unsigned long v = (p & mask) >> shift, max = mask >> shift;
                return uint32_t(v * 255 / max);
            };
            row[ox + c] = 0xFF000000u | channel(img->red_mask) << 16 | channel(img->green_mask) << 8 |
                          channel(img->blue_mask);
        }
    }
    blackRows(oy + ch, height);
    if (owned) XDestroyImage(img);
    return S_OK;
}

// ---------------------------------------------------------------------------

struct Windows::Impl {
    Display* d = nullptr;
    Atom pid = 0, netName = 0, utf8 = 0, protocols = 0, deleteWindow = 0;

    QString Title(Window w) {
        QString title;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // 511 characters of UTF-8 take at most 4 bytes each.
        if (XGetWindowProperty(d, w, netName, 0, 512, False, utf8, &type, &format, &n, &after, &data) ==
                Success &&
            data && type == utf8 && format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(n));
        if (data) XFree(data);
        if (title.isEmpty()) {
            XTextProperty text{};
            if (XGetWMName(d, w, &text) && text.value) {
                if (text.encoding == XA_STRING && text.format == 8)
                    title = QString::fromLatin1(reinterpret_cast<const char*>(text.value), int(text.nitems));
                else
                    title = QString::fromUtf8(reinterpret_cast<const char*>(text.value), int(text.nitems));
                XFree(text.value);
            }
        }
        return title.left(511);
    }

    int64_t Pid(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        int64_t v = -1;
        if (XGetWindowProperty(d, w, pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
                Success &&
            data && type == XA_CARDINAL && format == 32 && n == 1)
            v = int64_t(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return v;
    }
};

Windows::Windows() : m(std::make_unique<Impl>()) {}

Windows::~Windows() {
    if (m->d) XCloseDisplay(m->d);
}

HRESULT Windows::Open() {
    if (m->d) return S_FALSE;
    m->d = OpenDisplay();
    if (!m->d) return E_FAIL;
    m->pid = XInternAtom(m->d, "_NET_WM_PID", False);
    m->netName = XInternAtom(m->d, "_NET_WM_NAME", False);
    m->utf8 = XInternAtom(m->d, "UTF8_STRING", False);
    m->protocols = XInternAtom(m->d, "WM_PROTOCOLS", False);
    m->deleteWindow = XInternAtom(m->d, "WM_DELETE_WINDOW", False);
    return S_OK;
}

std::vector<WindowInfo> Windows::ProcessWindows(int64_t pid) {
    std::vector<WindowInfo> found;
    if (!m->d) return found;
    Trapped(m->d, [&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m->d, DefaultRootWindow(m->d), &root, &parent, &children, &n)) return;
        // XQueryTree lists bottom to top.
        for (unsigned int i = n; i-- > 0;) {
            const Window w = children[i];
            if (m->Pid(w) == pid) found.push_back({w, m->Title(w)});
        }
        if (children) XFree(children);
    });
    return found;
}

bool Windows::Title(WindowId window, QString* title) {
    if (!m->d || !window) return false;
    QString read;
    if (Trapped(m->d, [&] { read = m->Title(window); }) != 0) return false;
    if (title) *title = read;
    return true;
}

WindowId Windows::CreateHost(WindowId parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m->d || !parent) return 0;
    Window w = 0;
    const int failed = Trapped(m->d, [&] {
        XSetWindowAttributes attrs{};
        attrs.background_pixel = BlackPixel(m->d, DefaultScreen(m->d));
        w = XCreateWindow(m->d, parent, x, y, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attrs);
        // An empty input shape: pointer and keys go to what lies below.
        int event = 0, error = 0;
        if (w && XShapeQueryExtension(m->d, &event, &error))
            XShapeCombineRectangles(m->d, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    });
    if (failed && w) {
        Destroy(w);
        return 0;
    }
    return failed ? 0 : w;
}

void Windows::Destroy(WindowId window) {
    if (!m->d || !window) return;
    Trapped(m->d, [&] { XDestroyWindow(m->d, window); });
}

void Windows::Show(WindowId window, bool show) {
    if (!m->d || !window) return;
    if (show)
        XMapWindow(m->d, window);
    else
        XUnmapWindow(m->d, window);
    XFlush(m->d);
}

void Windows::MoveResize(WindowId window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m->d || !window) return;
    Trapped(m->d, [&] {
        XMoveResizeWindow(m->d, window, x, y, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
    });
}

HRESULT Windows::Embed(WindowId window, WindowId parent, int32_t x, int32_t y, int32_t width,
                       int32_t height) {
    if (!m->d || !window || !parent) return E_FAIL;
    const int failed = Trapped(m->d, [&] {
        XReparentWindow(m->d, window, parent, x, y);
        XMoveResizeWindow(m->d, window, x, y, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
        XMapWindow(m->d, window);
    });
    return failed ? E_FAIL : S_OK;
}

void Windows::RequestClose(WindowId window) {
    if (!m->d || !window) return;
    Trapped(m->d, [&] {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = m->protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m->deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m->d, window, False, NoEventMask, &e);
    });
}

bool Windows::Geometry(WindowId window, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                       WindowId* parent) {
    if (!m->d || !window) return false;
    bool ok = false;
    Trapped(m->d, [&] {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(m->d, window, &a)) return;
        Window root = 0, up = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m->d, window, &root, &up, &children, &n)) return;
        if (children) XFree(children);
        if (x) *x = a.x;
        if (y) *y = a.y;
        if (width) *width = a.width;
        if (height) *height = a.height;
        if (parent) *parent = up;
        ok = true;
    });
    return ok;
}

void Windows::Sync() {
    if (m->d) XSync(m->d, False);
}

}  // namespace lt::xwin
