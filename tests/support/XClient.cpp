// lt_xclient: a small X client standing in for another program. It opens its
// top-level windows after a delay, paints them in known colours, marks them
// with its process id and closes on WM_DELETE_WINDOW unless told to ignore
// it. Settings come from the environment, so a caller that may pass one
// argument only (an external program item) can still set them:
//   LT_XCLIENT_DELAY_MS   wait before opening the windows (0)
//   LT_XCLIENT_COUNT      number of windows (1)
//   LT_XCLIENT_TITLES     titles separated by '|' (default "Client <i>")
//   LT_XCLIENT_GEOMETRY   "WxH+X+Y" of the first window (200x150+0+0); the
//                         others follow to its right
//   LT_XCLIENT_COLOUR     fill as 0xRRGGBB (0xFF0000); "quadrants" paints
//                         red, green (top) and blue, white (bottom)
//   LT_XCLIENT_IGNORE_CLOSE  non-empty: WM_DELETE_WINDOW is ignored
//   LT_XCLIENT_ARGFILE    its arguments are written there, one per line
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

struct Win {
    Window id;
    int w, h;
};

void Paint(Display* d, const Win& win, const std::string& colour) {
    GC gc = XCreateGC(d, win.id, 0, nullptr);
    auto fill = [&](unsigned long rgb, int x, int y, int w, int h) {
        XSetForeground(d, gc, rgb);
        XFillRectangle(d, win.id, gc, x, y, unsigned(w), unsigned(h));
    };
    if (colour == "quadrants") {
        const int hw = win.w / 2, hh = win.h / 2;
        fill(0xFF0000, 0, 0, hw, hh);
        fill(0x00FF00, hw, 0, win.w - hw, hh);
        fill(0x0000FF, 0, hh, hw, win.h - hh);
        fill(0xFFFFFF, hw, hh, win.w - hw, win.h - hh);
    } else {
        fill(std::strtoul(colour.c_str(), nullptr, 16), 0, 0, win.w, win.h);
    }
    XFreeGC(d, gc);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string argFile = Env("LT_XCLIENT_ARGFILE", "");
    if (!argFile.empty()) {
        if (FILE* f = std::fopen(argFile.c_str(), "w")) {
            for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    const int delay = std::atoi(Env("LT_XCLIENT_DELAY_MS", "0").c_str());
    if (delay > 0) usleep(useconds_t(delay) * 1000);

    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const int count = std::max(1, std::atoi(Env("LT_XCLIENT_COUNT", "1").c_str()));
    std::vector<std::string> titles;
    const std::string all = Env("LT_XCLIENT_TITLES", "");
    for (size_t start = 0; !all.empty() && start <= all.size();) {
        const size_t bar = all.find('|', start);
        titles.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    int w = 200, h = 150, x = 0, y = 0;
    std::sscanf(Env("LT_XCLIENT_GEOMETRY", "200x150+0+0").c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    const std::string colour = Env("LT_XCLIENT_COLOUR", "0xFF0000");
    const bool ignoreClose = !Env("LT_XCLIENT_IGNORE_CLOSE", "").empty();

    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const unsigned long pid = static_cast<unsigned long>(getpid());

    std::vector<Win> wins;
    for (int i = 0; i < count; ++i) {
        const Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x + i * (w + 4), y, unsigned(w),
                                               unsigned(h), 0, 0, 0);
        const std::string title =
            size_t(i) < titles.size() ? titles[size_t(i)] : "Client " + std::to_string(i + 1);
        XStoreName(d, win, title.c_str());
        XChangeProperty(d, win, netName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
        XChangeProperty(d, win, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XSetWMProtocols(d, win, &deleteWindow, 1);
        XSelectInput(d, win, ExposureMask | StructureNotifyMask);
        XMapWindow(d, win);
        wins.push_back({win, w, h});
    }
    XFlush(d);

    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == Expose || e.type == ConfigureNotify) {
            for (Win& win : wins) {
                if (win.id != e.xany.window) continue;
                if (e.type == ConfigureNotify) {
                    win.w = e.xconfigure.width;
                    win.h = e.xconfigure.height;
                }
                Paint(d, win, colour);
            }
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                   Atom(e.xclient.data.l[0]) == deleteWindow && !ignoreClose) {
            XCloseDisplay(d);
            return 0;
        }
    }
}
