// Screen reads through Xlib, apart from the Qt headers that its macros break.
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lt::testing {

std::vector<uint32_t> ScreenPixels(int x, int y, int w, int h) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return {};
    std::vector<uint32_t> out;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (img) {
        out.resize(size_t(w) * size_t(h));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                out[size_t(r) * size_t(w) + size_t(c)] = uint32_t(XGetPixel(img, c, r)) & 0xFFFFFF;
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return out;
}

void FillScreen(int x, int y, int w, int h, uint32_t rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    const Window root = DefaultRootWindow(d);
    GC gc = XCreateGC(d, root, 0, nullptr);
    XSetSubwindowMode(d, gc, IncludeInferiors);
    XSetForeground(d, gc, rgb);
    XFillRectangle(d, root, gc, x, y, unsigned(w), unsigned(h));
    XFreeGC(d, gc);
    XSync(d, False);
    XCloseDisplay(d);
}

}  // namespace lt::testing
