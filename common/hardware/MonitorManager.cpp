// The other outputs' modes through XRandR; kept apart from the Qt headers,
// which must come before Xlib's macros.
#include "zk4common/SCInfo.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An output lists just the ids of its modes, so each id is looked up in the shared table for its
// size. The first match in the output's own order wins, and the refresh rate is not compared.
RRMode FindMode(XRRScreenResources* res, XRROutputInfo* output, int width, int height) {
    for (int i = 0; i < output->nmode; ++i)
        for (int m = 0; m < res->nmode; ++m)
            if (res->modes[m].id == output->modes[i] && int(res->modes[m].width) == width &&
                int(res->modes[m].height) == height)
                return res->modes[m].id;
    return None;
}

// A mode of the size at 60 Hz, with the blanks the sending cards expect.
RRMode MakeMode(Display* dpy, Window root, int width, int height) {
    CEDIDRaw edid;
    int vb = 0, hb = 0;
    const int64_t clock = edid.GetPixelFreq(width, height, 60, &vb, &hb);
    if (clock <= 0) return None;
    char name[32];
    std::snprintf(name, sizeof name, "%dx%d_lt", width, height);
    XRRModeInfo info{};
    info.width = unsigned(width);
    info.height = unsigned(height);
    info.dotClock = (unsigned long)clock;
    // The sync pulse starts 48 pixels after the picture and lasts 112, so a width of 1920 gives
    // 1968 and 2080. The total must not be smaller than the sync end, which requires hb to be at
    // least 160.
    info.hSyncStart = unsigned(width + 48);
    info.hSyncEnd = unsigned(width + 48 + 112);
    info.hTotal = unsigned(width + hb);
    info.vSyncStart = unsigned(height + 1);
    info.vSyncEnd = unsigned(height + 4);
    info.vTotal = unsigned(height + vb);
    info.name = name;
    info.nameLength = unsigned(std::strlen(name));
    return XRRCreateMode(dpy, root, &info);
}

}  // namespace

// Returns how many outputs were switched. 0 can mean bad arguments, no display, no XRandR or
// simply nothing to change.
int CMonitorManager::SetOthersWH(int width, int height) const {
    if (width < 1 || height < 1) return 0;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 0;
    // A refused request is passed over, never the process's end.
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int eventBase = 0, errorBase = 0;
    int changed = 0;
    if (XRRQueryExtension(dpy, &eventBase, &errorBase)) {
        const Window root = DefaultRootWindow(dpy);
        // The Current variant returns the server's present knowledge without probing the outputs
        // again, which can be slow.
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
        RROutput primary = XRRGetOutputPrimary(dpy, root);
        // Without a primary output the first one showing a picture is the main screen.
        for (int o = 0; res && primary == None && o < res->noutput; ++o) {
            XRROutputInfo* output = XRRGetOutputInfo(dpy, res, res->outputs[o]);
            if (output && output->crtc) primary = res->outputs[o];
            if (output) XRRFreeOutputInfo(output);
        }
        for (int o = 0; res && o < res->noutput; ++o) {
            if (res->outputs[o] == primary) continue;
            XRROutputInfo* output = XRRGetOutputInfo(dpy, res, res->outputs[o]);
            if (!output) continue;
            // An output without a CRTC shows no picture and is passed over.
            XRRCrtcInfo* crtc = output->crtc ? XRRGetCrtcInfo(dpy, res, output->crtc) : nullptr;
            if (crtc && crtc->mode != None && (int(crtc->width) != width || int(crtc->height) != height)) {
                RRMode mode = FindMode(res, output, width, height);
                if (mode == None) {
                    mode = MakeMode(dpy, root, width, height);
                    if (mode != None) XRRAddOutputMode(dpy, res->outputs[o], mode);
                }
                // The screen must hold the output where it stands.
                int minW = 0, minH = 0, maxW = 0, maxH = 0;
                XRRGetScreenSizeRange(dpy, root, &minW, &minH, &maxW, &maxH);
                // An output standing at x = 1920 that becomes 1280 wide needs a screen 3200 wide.
                const int needW = crtc->x + width, needH = crtc->y + height;
                const int screenW = DisplayWidth(dpy, DefaultScreen(dpy));
                const int screenH = DisplayHeight(dpy, DefaultScreen(dpy));
                if (mode != None && needW <= maxW && needH <= maxH) {
                    // With the server grabbed, other clients don't see the state between the new
                    // screen size and the new mode.
                    XGrabServer(dpy);
                    if (needW > screenW || needH > screenH) {
                        // The screen is enlarged before the mode is set, because the server
                        // refuses a CRTC that reaches beyond it. The millimetres grow in
                        // proportion to keep the dots per inch: 508 mm for 1920 pixels becomes 846
                        // mm for 3200.
                        const int w = std::max(needW, screenW), h = std::max(needH, screenH);
                        XRRSetScreenSize(dpy, root, w, h,
                                         w * DisplayWidthMM(dpy, DefaultScreen(dpy)) / screenW,
                                         h * DisplayHeightMM(dpy, DefaultScreen(dpy)) / screenH);
                    }
                    // Position, rotation and the attached outputs are passed back as they were, so
                    // just the mode changes.
                    if (XRRSetCrtcConfig(dpy, res, output->crtc, CurrentTime, crtc->x, crtc->y, mode,
                                         crtc->rotation, crtc->outputs, crtc->noutput) == RRSetConfigSuccess)
                        ++changed;
                    XUngrabServer(dpy);
                }
            }
            if (crtc) XRRFreeCrtcInfo(crtc);
            XRRFreeOutputInfo(output);
        }
        if (res) XRRFreeScreenResources(res);
    }
    // Requests are buffered and their errors arrive later. Syncing collects them while the
    // tolerant handler is still installed; restored earlier, the previous handler would receive
    // them.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return changed;
}
