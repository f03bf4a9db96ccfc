/*
 * Serves the X display to remote viewers through libvncserver, with no listening port. For each
 * controller the network side opens, a socket pair is made: one end becomes a libvncserver client,
 * and two pump threads carry bytes between the other end and IVNCNetServer. One event loop thread
 * owns the display, the screen and the clients; other threads reach them by posting work to it.
 * The loop copies damaged parts of the display for waiting viewers and turns their keys, pointer
 * and clipboard into X requests. The functions at the end create, stop and set up the one server
 * of the process.
 */
#include "ltplatform/wispserver/WispServer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <errno.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "WispBench.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltplatform/xwin/XWin.h"

// Last: Xlib's macros would rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <rfb/rfb.h>
// The region header has no C++ guard of its own.
extern "C" {
#include <rfb/rfbregion.h>
}

Q_LOGGING_CATEGORY(lcWisp, "lt.wisp", QtWarningMsg)

namespace {

constexpr const char* kDefaultPassword = "804279";
// What one pump moves per call: the manager hands out one queued block at a
// time, and a write above a frame is split by it.
constexpr int kPumpBytes = 256 * 1024;
// Room in each direction of a session's socket pair, so a full-screen update
// does not stall the event loop on every pump hand-over.
constexpr int kSocketBuffer = 4 * 1024 * 1024;

// Takes over libvncserver's log and error output; lines above 511 characters are cut.
void QuietLog(const char* format, ...) {
    if (!lcWisp().isDebugEnabled()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    qCDebug(lcWisp, "%s", line);
}

// Xlib's default handler ends the process on a protocol error, such as a window that vanished
// before it was answered. This one logs and carries on.
int QuietXError(Display*, XErrorEvent* e) {
    qCDebug(lcWisp, "X error %d of request %d", int(e->error_code), int(e->request_code));
    return 0;
}

void NameThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

std::string ToAnsi(const QString& text) {
    std::string out;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()),
                            lt::codepage::AnsiCodePage(), out);
    return out;
}

QString FromAnsi(const char* bytes, size_t n) {
    std::u16string wide;
    lt::codepage::ToUtf16(bytes, n, lt::codepage::AnsiCodePage(), wide);
    return QString::fromStdU16String(wide);
}

// One controller's session: a socket pair whose far end is a libvncserver
// client, and the two threads of its pump. The in-pump waits in the
// manager's Read, which only a byte or the session's end wakes, so the
// server's bytes need a thread of their own.
struct SSession {
    GUID controller{};
    int pumpEnd = -1;  // ours; libvncserver owns the other end
    std::thread in, out;
    // Pumps still at work: set to 2 before they start, and each takes one off as its last act. At
    // 0 a Join has nothing to wait for.
    std::atomic<int> running{0};

    // Ends the client at once: libvncserver reads the end of the stream and
    // closes it; a pump blocked on the socket returns.
    void Hangup() { shutdown(pumpEnd, SHUT_RDWR); }
    // May be called again, as each step checks what is left. The descriptor is closed only after
    // both threads ended, so neither can touch a reused number. A pump must not call it on its own
    // session.
    void Join() {
        Hangup();
        if (in.joinable()) in.join();
        if (out.joinable()) out.join();
        if (pumpEnd >= 0) close(pumpEnd);
        pumpEnd = -1;
    }
};

// Three kinds of thread meet here: the network side's callers, the pumps and the event loop.
// m_lock guards the sessions and m_postLock the posted work; the loop takes only the second, so a
// caller may hold m_lock while it waits for the loop.
class CWispServer final : public IVNCNetServerSink {
public:
    explicit CWispServer(IVNCNetServer* net) : m_net(net) {}
    ~CWispServer() { Stop(); }

    // Opens the display and the screen on the event loop's thread. False
    // when there is no display to serve.
    bool Start(const std::string& password) {
        m_password = password;
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0) return false;
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        m_loop = std::thread([this, &ready] { Loop(ready); });
        // Waits until the loop's thread has opened the screen or given up; on failure the thread
        // is already on its way out and is joined.
        if (started.get()) return true;
        m_loop.join();
        close(m_wake);
        m_wake = -1;
        return false;
    }

    // The sessions end before the loop does, because a SessionOpen under way needs the loop to
    // answer its AddClient. A second call finds nothing left to do.
    void Stop() {
        std::vector<std::shared_ptr<SSession>> gone;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (auto& [guid, s] : m_sessions) gone.push_back(s);
            m_sessions.clear();
            gone.insert(gone.end(), m_stale.begin(), m_stale.end());
            m_stale.clear();
        }
        // Joined outside m_lock, so waiting for the pumps does not block the session callbacks.
        for (auto& s : gone) s->Join();
        if (m_loop.joinable()) {
            // Set before the wake, so the loop sees it as soon as it comes out of its sleep.
            m_stop = true;
            Wake();
            m_loop.join();
        }
        if (m_wake >= 0) close(m_wake);
        m_wake = -1;
    }

    // Replaces any session the controller still has, then builds the socket pair, the client and
    // the pumps. m_lock is held throughout, so two opens for one controller cannot mix.
    HRESULT SessionOpen(const GUID& controller) override {
        std::lock_guard<std::mutex> hold(m_lock);
        ReapFinished();
        auto it = m_sessions.find(controller);
        if (it != m_sessions.end()) {
            // A newer connection of the same controller took over without a
            // close: the old pump ends on its own (E_FAIL), joined later, as
            // it may still be waiting for the daemon here.
            it->second->Hangup();
            m_stale.push_back(it->second);
            m_sessions.erase(it);
        }
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return E_FAIL;
        for (int fd : pair) {
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        }
        // The other end belongs to the screen from this call on, even when it fails, so only our
        // end is closed.
        if (LT_FAILED(AddClient(pair[1]))) {
            close(pair[0]);
            return E_FAIL;
        }
        auto s = std::make_shared<SSession>();
        s->controller = controller;
        s->pumpEnd = pair[0];
        // Must come before the threads: a pump that ends at once would otherwise count down from
        // 0.
        s->running = 2;
        // Each thread holds its own reference, so the session outlives its removal from the map.
        s->in = std::thread([this, s] { PumpIn(*s); });
        s->out = std::thread([this, s] { PumpOut(*s); });
        m_sessions[controller] = s;
        return S_OK;
    }

    // A controller without a session is ignored. The entry is taken out under the lock and joined
    // outside it.
    void SessionClosed(const GUID& controller) override {
        std::shared_ptr<SSession> s;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = m_sessions.find(controller);
            if (it == m_sessions.end()) return;
            s = it->second;
            m_sessions.erase(it);
        }
        s->Join();
    }

    void SetPassword(const std::string& password) {
        // Posted with its own copy, because libvncserver reads the password list on the loop's
        // thread.
        Post([this, password] { ApplyPassword(password); });
    }

    // Hands a connected socket to the screen as a client; the screen owns it then.
    HRESULT AddClient(int fd) {
        // Waits for the loop to run the post, which is why the lambda may refer to the local
        // promise. Calling this on the loop's own thread would wait forever.
        std::promise<bool> done;
        std::future<bool> added = done.get_future();
        Post([this, fd, &done] {
            rfbClientPtr cl = m_screen ? rfbNewClient(m_screen, fd) : nullptr;
            if (!m_screen) close(fd);
            done.set_value(cl != nullptr);
        });
        return added.get() ? S_OK : E_FAIL;
    }

private:
    // Controller to server: blocks in the manager's Read and passes each block on whole.
    void PumpIn(SSession& s) {
        NameThread("wisp-in");
        std::vector<uint8_t> buffer(kPumpBytes);
        for (;;) {
            const HRESULT n = m_net->Read(s.controller, buffer.data(), int32_t(buffer.size()));
            if (n < 0) break;  // the controller or the session went
            if (n == 0) {
                // Woken with nothing queued: look again without spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!SendAll(s.pumpEnd, buffer.data(), size_t(n))) break;
        }
        // Ends the stream for the other pump and the client too, so one failing direction takes
        // down the whole session.
        s.Hangup();
        --s.running;
    }

    void PumpOut(SSession& s) {
        NameThread("wisp-out");
        std::vector<uint8_t> buffer(kPumpBytes);
        for (;;) {
            const ssize_t n = recv(s.pumpEnd, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            // 0 means the far end closed the stream, as libvncserver does when it drops the
            // client.
            if (n <= 0) break;
            if (LT_FAILED(m_net->Write(s.controller, buffer.data(), int32_t(n)))) break;
        }
        s.Hangup();
        --s.running;
    }

    // A stream socket may accept only part of a block, so this repeats until all of it is gone.
    static bool SendAll(int fd, const uint8_t* p, size_t n) {
        while (n > 0) {
            // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which
            // ends the process by default.
            const ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }

    // Under m_lock.
    void ReapFinished() {
        for (auto it = m_stale.begin(); it != m_stale.end();) {
            // Only sessions whose two pumps are done are joined, so this does not wait while the
            // lock is held.
            if ((*it)->running == 0) {
                (*it)->Join();
                it = m_stale.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> hold(m_postLock);
            m_posted.push_back(std::move(work));
        }
        Wake();
    }
    void Wake() {
        // Wakes add up in the eventfd's counter, so several before the loop looks become one.
        const uint64_t one = 1;
        if (m_wake >= 0) [[maybe_unused]]
            ssize_t w = write(m_wake, &one, sizeof one);
    }
    void RunPosted() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> hold(m_postLock);
            // Swapped out so that the work runs without the lock and may itself post; what it
            // posts runs in the next round.
            work.swap(m_posted);
        }
        for (auto& w : work) w();
    }

    void ApplyPassword(const std::string& password) {
        m_password = password;
        // The assignment may move the string's characters, so the list's pointer is taken again.
        // The second entry stays null and ends the list.
        m_passwordList[0] = m_password.data();
    }

    // ---- the event loop's thread -------------------------------------------

    void Loop(std::promise<bool>& ready) {
        NameThread("wisp-loop");
        if (!OpenScreen()) {
            // OpenScreen can stop halfway, and CloseScreen frees just what was made.
            CloseScreen();
            ready.set_value(false);
            return;
        }
        ready.set_value(true);
        // Each round runs the posts, then the X events, then either copies damage or sleeps, and
        // last lets libvncserver serve its clients.
        while (!m_stop) {
            RunPosted();
            HandleXEvents();
            // The screen is copied only for a viewer waiting for an update: a
            // player that plays video all day damages it all the time, and
            // the X server keeps adding the damage up until it is taken.
            const bool copied = m_damaged && UpdateWanted();
            if (copied) CopyDamage();
            // No sleep after a copy: the fresh picture should go out in the call below at once.
            if (!copied) WaitForWork();
            rfbProcessEvents(m_screen, 0);
        }
        // Whatever was posted last (a client handed over) is answered.
        RunPosted();
        CloseScreen();
    }

    // True when a connected client has a region it asked for and has not been sent yet. The walk
    // goes to the end even after a hit, and the iterator must be released.
    bool UpdateWanted() {
        bool wanted = false;
        rfbClientIteratorPtr it = rfbGetClientIterator(m_screen);
        while (rfbClientPtr cl = rfbClientIteratorNext(it))
            wanted = wanted || (cl->sock != RFB_INVALID_SOCKET && !sraRgnEmpty(cl->requestedRegion));
        rfbReleaseClientIterator(it);
        return wanted;
    }

    void CopyDamage() {
        m_damaged = false;
        // Taking the damage re-arms its notification.
        XDamageSubtract(m_display, m_damage_handle, None, m_region);
        int n = 0;
        XRectangle* rects = XFixesFetchRegion(m_display, m_region, &n);
        // The grab follows the subtract: a change in between is in the picture and is reported
        // again, while in the other order it would be lost. The whole screen is copied, but only
        // the damaged rectangles are marked for sending.
        if (n > 0 && LT_SUCCEEDED(m_grab.Grab(0, 0, m_width, m_height, m_frame.data(), m_width * 4)))
            for (int i = 0; i < n; ++i)
                rfbMarkRectAsModified(m_screen, rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                                      rects[i].y + rects[i].height);
        if (rects) XFree(rects);
    }

    // Sleeps until a client, the X server or a post has something.
    void WaitForWork() {
        // Events Xlib has already read into its queue no longer make the connection readable, so
        // select would sleep on them.
        if (XPending(m_display) > 0) return;
        // A copy, because select overwrites the set it is given.
        fd_set fds = m_screen->allFds;
        const int xfd = ConnectionNumber(m_display);
        FD_SET(xfd, &fds);
        FD_SET(m_wake, &fds);
        int top = std::max({m_screen->maxFd, xfd, m_wake});
        // At most a tenth of a second, so the loop comes round even if nothing wakes it.
        timeval wait{0, 100 * 1000};
        if (select(top + 1, &fds, nullptr, nullptr, &wait) > 0 && FD_ISSET(m_wake, &fds)) {
            // Reading sets the counter back to 0; left as it is, it would make every later select
            // return at once.
            uint64_t n = 0;
            [[maybe_unused]] ssize_t r = read(m_wake, &n, sizeof n);
        }
    }

    // Connects to the display, checks the extensions, takes a first picture and sets up the
    // libvncserver screen over it. It may return at any failed step; the caller then runs
    // CloseScreen.
    bool OpenScreen() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        XSetErrorHandler(QuietXError);
        if (LT_FAILED(m_grab.Open())) return false;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error) ||
            !XFixesQueryExtension(m_display, &m_fixesEvent, &error) ||
            !XTestQueryExtension(m_display, &event, &error, &major, &minor))
            return false;
        m_width = m_grab.ScreenWidth();
        m_height = m_grab.ScreenHeight();
        if (m_width < 1 || m_height < 1) return false;
        m_grab.Prepare(m_width, m_height);
        m_frame.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        // A first full picture, since damage reports only what changes from now on and a viewer
        // may join a still screen.
        m_grab.Grab(0, 0, m_width, m_height, m_frame.data(), m_width * 4);

        m_root = DefaultRootWindow(m_display);
        // One event when the damage goes from none to some, then silence until it is subtracted;
        // this keeps constant drawing from flooding the queue.
        m_damage_handle = XDamageCreate(m_display, m_root, XDamageReportNonEmpty);
        m_region = XFixesCreateRegion(m_display, nullptr, 0);
        XFixesSelectCursorInput(m_display, m_root, XFixesDisplayCursorNotifyMask);
        // Never shown: it exists to own the clipboard for viewers and to receive the text of other
        // owners.
        m_clipboardWindow = XCreateSimpleWindow(m_display, m_root, -10, -10, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_textAtom = XInternAtom(m_display, "TEXT", False);
        m_property = XInternAtom(m_display, "LT_WISP_CLIPBOARD", False);
        // Reports each new clipboard owner, which HandleXEvents answers by asking for the text.
        XFixesSelectSelectionInput(m_display, m_clipboardWindow, m_clipboard,
                                   XFixesSetSelectionOwnerNotifyMask);

        rfbLog = QuietLog;
        rfbErr = QuietLog;
        int argc = 1;
        char name[] = "TideMonitor";
        char* argv[] = {name, nullptr};
        // 8 bits a sample, 3 samples, 4 bytes a pixel, matching the m_width * 4 rows of the grabs.
        m_screen = rfbGetScreen(&argc, argv, m_width, m_height, 8, 3, 4);
        if (!m_screen) return false;
        // The grabs' 0xXXRRGGBB pixels as they stand.
        m_screen->serverFormat.redShift = 16;
        m_screen->serverFormat.greenShift = 8;
        m_screen->serverFormat.blueShift = 0;
        // libvncserver reads m_frame in place, so the vector must not be resized while the screen
        // exists.
        m_screen->frameBuffer = reinterpret_cast<char*>(m_frame.data());
        m_screen->desktopName = "TideMonitor";
        // No socket of its own: libvncserver's defaults would listen on 5900
        // (and 5800 for HTTP) on every address.
        m_screen->autoPort = FALSE;
        m_screen->port = -1;
        m_screen->ipv6port = -1;
        m_screen->httpPort = -1;
        m_screen->http6Port = -1;
        m_screen->httpDir = nullptr;
        m_screen->udpPort = 0;
        m_screen->inetdSock = RFB_INVALID_SOCKET;
        // A new viewer joins the others even if it asks for the screen to itself.
        m_screen->alwaysShared = TRUE;
        m_screen->deferUpdateTime = 0;
        m_screen->handleEventsEagerly = TRUE;
        m_screen->permitFileTransfer = FALSE;
        ApplyPassword(m_password);
        m_screen->authPasswdData = m_passwordList;
        // List entries from index 1 on would be view-only; the single password at index 0 gives
        // full control.
        m_screen->authPasswdFirstViewOnly = 1;
        m_screen->passwordCheck = rfbCheckPasswordByList;
        // Lets the static callbacks find their server again through Of.
        m_screen->screenData = this;
        // These callbacks run inside libvncserver's calls on the loop's thread, so they use the
        // display and the members without a lock.
        m_screen->kbdAddEvent = &CWispServer::OnKey;
        m_screen->ptrAddEvent = &CWispServer::OnPointer;
        m_screen->setXCutText = &CWispServer::OnCutText;
        m_screen->newClientHook = &CWispServer::OnNewClient;
        rfbInitServer(m_screen);
        UpdateCursor();
        return true;
    }

    void CloseScreen() {
        if (m_screen) {
            // The screen goes before the display, because dropping the clients calls OnClientGone,
            // which still sends key and button releases to X.
            rfbShutdownServer(m_screen, TRUE);
            rfbScreenCleanup(m_screen);
            m_screen = nullptr;
        }
        if (m_display) {
            ReleaseHeld();
            if (m_region) XFixesDestroyRegion(m_display, m_region);
            if (m_damage_handle) XDamageDestroy(m_display, m_damage_handle);
            if (m_clipboardWindow) XDestroyWindow(m_display, m_clipboardWindow);
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }

    static CWispServer& Of(rfbClientPtr cl) { return *static_cast<CWispServer*>(cl->screen->screenData); }

    static enum rfbNewClientAction OnNewClient(rfbClientPtr cl) {
        cl->clientGoneHook = &CWispServer::OnClientGone;
        return RFB_CLIENT_ACCEPT;
    }

    static void OnClientGone(rfbClientPtr cl) {
        // A viewer that went with keys or buttons down leaves none pressed.
        Of(cl).ReleaseHeld();
    }

    // Keys and buttons are tracked in one state for all viewers. Bit b of m_buttons is X button b
    // + 1.
    void ReleaseHeld() {
        for (unsigned code : m_keysDown) XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        m_keysDown.clear();
        for (int b = 0; b < 8; ++b)
            if (m_buttons & (1 << b)) XTestFakeButtonEvent(m_display, unsigned(b + 1), False, CurrentTime);
        m_buttons = 0;
        XFlush(m_display);
    }

    static void OnKey(rfbBool down, rfbKeySym key, rfbClientPtr cl) {
        CWispServer& self = Of(cl);
        const KeyCode code = XKeysymToKeycode(self.m_display, KeySym(key));
        if (!code) return;  // not on this keyboard
        // A release is passed on only for a key that was recorded as pressed. Repeated presses are
        // all sent but recorded once.
        if (down)
            self.m_keysDown.insert(code);
        else if (!self.m_keysDown.erase(code))
            return;
        XTestFakeKeyEvent(self.m_display, code, down ? True : False, CurrentTime);
        XFlush(self.m_display);
    }

    static void OnPointer(int mask, int x, int y, rfbClientPtr cl) {
        CWispServer& self = Of(cl);
        // The pointer moves before the buttons change, so a click lands where the viewer made it.
        XTestFakeMotionEvent(self.m_display, DefaultScreen(self.m_display), x, y, CurrentTime);
        // Bits 3 and 4, the wheel, are buttons 4 and 5.
        for (int b = 0; b < 8; ++b) {
            const int bit = 1 << b;
            // Only buttons that changed are sent. With 1 held before and a mask of 5, bit 2 alone
            // differs and is set, so button 3 is pressed.
            if ((mask ^ self.m_buttons) & bit)
                XTestFakeButtonEvent(self.m_display, unsigned(b + 1), (mask & bit) ? True : False,
                                     CurrentTime);
        }
        self.m_buttons = mask & 0xFF;
        XFlush(self.m_display);
        // Lets the library keep its own record of the pointer's position as well.
        rfbDefaultPtrAddEvent(mask, x, y, cl);
    }

    static void OnCutText(char* text, int length, rfbClientPtr cl) {
        CWispServer& self = Of(cl);
        if (length < 0) return;
        // Viewers' text arrives in the ANSI code page and is kept as UTF-8, the form most requests
        // ask for. It is not pushed to anyone: taking ownership below makes other programs ask for
        // it through AnswerSelection.
        self.m_clipText = FromAnsi(text, size_t(length)).toUtf8();
        XSetSelectionOwner(self.m_display, self.m_clipboard, self.m_clipboardWindow, CurrentTime);
        XFlush(self.m_display);
    }

    void HandleXEvents() {
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            // Extension events have no fixed numbers; each is the base its extension reported plus
            // an offset.
            if (e.type == m_damageEvent + XDamageNotify) {
                m_damaged = true;
            } else if (e.type == m_fixesEvent + XFixesCursorNotify) {
                UpdateCursor();
            } else if (e.type == m_fixesEvent + XFixesSelectionNotify) {
                const auto& s = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
                // Our own takeover is skipped, or a viewer's text would be sent straight back to
                // the viewers. The request is only a question; the answer comes later as
                // SelectionNotify.
                if (s.owner != None && s.owner != m_clipboardWindow)
                    XConvertSelection(m_display, m_clipboard, m_utf8, m_property, m_clipboardWindow,
                                      s.timestamp);
            } else if (e.type == SelectionNotify) {
                ReadSelection(e.xselection);
            } else if (e.type == SelectionRequest) {
                AnswerSelection(e.xselectionrequest);
            } else if (e.type == SelectionClear) {
                // Another program owns the clipboard now, so the viewer's text is dropped.
                m_clipText.clear();
            }
        }
    }

    // The player's clipboard text, to every viewer.
    void ReadSelection(const XSelectionEvent& e) {
        // None means the owner could not give the requested form. A refusal of the Latin-1 request
        // too ends the attempt, as its target is no longer m_utf8.
        if (e.property == None) {
            // No UTF-8 form: ask once more for Latin-1.
            if (e.target == m_utf8)
                XConvertSelection(m_display, m_clipboard, XA_STRING, m_property, m_clipboardWindow, e.time);
            return;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts units of four bytes, so up to 4 MiB are read. True deletes the
        // property once it has been read to its end.
        if (XGetWindowProperty(m_display, m_clipboardWindow, m_property, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) != Success)
            return;
        QString text;
        if (data && format == 8)
            text = type == XA_STRING ? QString::fromLatin1(reinterpret_cast<char*>(data), qsizetype(count))
                                     : QString::fromUtf8(reinterpret_cast<char*>(data), qsizetype(count));
        if (data) XFree(data);
        if (text.isEmpty()) return;
        std::string ansi = ToAnsi(text);
        rfbSendServerCutText(m_screen, ansi.data(), int(ansi.size()));
    }

    // Another program pastes what a viewer cut.
    void AnswerSelection(const XSelectionRequestEvent& r) {
        // Every request gets a reply, even a refused one, because the asking program waits for it;
        // a property of None says no.
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = r.display;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        // Older programs leave the property unset; by convention the target's name then serves as
        // the property.
        reply.property = r.property != None ? r.property : r.target;
        if (r.selection != m_clipboard) {
            reply.property = None;
        } else if (r.target == m_targets) {
            // TARGETS asks which forms are on offer; the list must match the branches below.
            const Atom offered[] = {m_targets, m_utf8, XA_STRING, m_textAtom};
            XChangeProperty(m_display, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
        } else if (r.target == m_utf8 || r.target == m_textAtom) {
            XChangeProperty(m_display, r.requestor, reply.property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_clipText.constData()),
                            int(m_clipText.size()));
        } else if (r.target == XA_STRING) {
            // Characters that Latin-1 lacks are lost in this form; UTF8_STRING keeps them.
            const QByteArray latin = QString::fromUtf8(m_clipText).toLatin1();
            XChangeProperty(m_display, r.requestor, reply.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin.constData()), int(latin.size()));
        } else {
            reply.property = None;
        }
        XSendEvent(m_display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    // The X cursor's shape as a rich cursor: colours in the screen's format,
    // a mask where it is at least half opaque.
    void UpdateCursor() {
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (!image) return;
        const int w = image->width, h = image->height;
        // Empty or oversized images leave the previous cursor in place.
        if (w > 0 && h > 0 && w <= 256 && h <= 256) {
            auto* c = static_cast<rfbCursorPtr>(calloc(1, sizeof(rfbCursor)));
            // Mask rows are whole bytes with one bit a pixel: a cursor 17 wide takes 3 bytes a
            // row.
            const int maskRow = (w + 7) / 8;
            c->width = uint16_t(w);
            c->height = uint16_t(h);
            // The hot spot is kept inside the image.
            c->xhot = uint16_t(std::min<int>(image->xhot, w - 1));
            c->yhot = uint16_t(std::min<int>(image->yhot, h - 1));
            c->richSource = static_cast<unsigned char*>(malloc(size_t(w) * size_t(h) * 4));
            c->mask = static_cast<unsigned char*>(calloc(size_t(maskRow) * size_t(h), 1));
            c->backRed = c->backGreen = c->backBlue = 0xFFFF;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Xlib hands each pixel over in an unsigned long, which may be 64 bits wide;
                    // the ARGB value is in the low 32, so the array cannot be copied as a block.
                    const uint32_t argb = uint32_t(image->pixels[y * w + x]);
                    const uint32_t rgb = argb & 0xFFFFFF;
                    std::memcpy(c->richSource + (size_t(y) * size_t(w) + size_t(x)) * 4, &rgb, 4);
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second
                    // byte. An alpha of 0x80 or more counts as opaque.
                    if ((argb >> 24) >= 0x80) c->mask[y * maskRow + x / 8] |= uint8_t(0x80 >> (x % 8));
                }
            // The flags hand the structure and its buffers to libvncserver, which releases them
            // with free; hence calloc and malloc here.
            c->cleanup = TRUE;
            c->cleanupSource = TRUE;
            c->cleanupMask = TRUE;
            c->cleanupRichSource = TRUE;
            rfbSetCursor(m_screen, c);
        }
        XFree(image);
    }

    IVNCNetServer* const m_net;
    std::mutex m_lock;  // the sessions
    std::map<GUID, std::shared_ptr<SSession>> m_sessions;
    // Sessions pushed out by a newer connection of their controller, kept until their pumps are
    // done and they can be joined.
    std::vector<std::shared_ptr<SSession>> m_stale;

    std::thread m_loop;
    std::atomic<bool> m_stop{false};
    int m_wake = -1;
    std::mutex m_postLock;
    std::deque<std::function<void()>> m_posted;

    // The event loop's own.
    std::string m_password;
    char* m_passwordList[2] = {nullptr, nullptr};
    Display* m_display = nullptr;
    lt::xwin::ScreenGrab m_grab;
    rfbScreenInfoPtr m_screen = nullptr;
    // The picture, four bytes a pixel, filled by the grabs and read by libvncserver.
    std::vector<uint8_t> m_frame;
    int32_t m_width = 0, m_height = 0;
    Window m_root = 0, m_clipboardWindow = 0;
    Damage m_damage_handle = 0;
    XserverRegion m_region = 0;
    int m_damageEvent = 0, m_fixesEvent = 0;
    // Damage was reported and not yet copied; it stays set while no viewer waits for an update.
    bool m_damaged = false;
    Atom m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_textAtom = 0, m_property = 0;
    QByteArray m_clipText;  // UTF-8
    std::set<unsigned> m_keysDown;
    int m_buttons = 0;
};

// Guards the server pointer and the settings below against callers on different threads.
std::mutex g_lock;
std::unique_ptr<CWispServer> g_server;
IVNCNetServer* g_net = nullptr;
QString g_password = QString::fromLatin1(kDefaultPassword);

}  // namespace

// A second call while a server runs changes nothing. The server becomes the sink only after it has
// started, so no session reaches it before the loop is there.
void CreateWinVNCServer(IVNCNetServer* net) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_server || !net) return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;  // headless: nothing to serve
    auto server = std::make_unique<CWispServer>(net);
    if (!server->Start(ToAnsi(g_password))) {
        qCWarning(lcWisp, "remote-desktop server: display %s cannot be served", display);
        return;
    }
    g_server = std::move(server);
    g_net = net;
    net->SetSink(g_server.get());
}

void DestroyWinVNCServer() {
    std::unique_ptr<CWispServer> gone;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Moved out under the lock and destroyed after it, because the destructor joins threads
        // and other callers should not wait for that.
        gone = std::move(g_server);
        g_net = nullptr;
    }
    gone.reset();
}

void SetWinVNCServerPassword(const QString& password) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Kept even when no server runs, so the next one starts with it; a running one gets it through
    // its loop.
    g_password = password;
    if (g_server) g_server->SetPassword(ToAnsi(password));
}

namespace lt::wisp {

HRESULT AddBenchClient(int fd) {
    // Held during the call so that the server cannot be destroyed while the client is handed over.
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_server) {
        close(fd);
        return E_FAIL;
    }
    return g_server->AddClient(fd);
}

}  // namespace lt::wisp
