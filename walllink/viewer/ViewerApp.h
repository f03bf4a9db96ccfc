// The viewer application: the viewer-wide options, the registry of open
// sessions and the transport they use. One lives from the first
// InitVncViewer to ReleaseVncViewer; sessions keep it alive while they run.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "VNCOptions.h"
#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink/Viewer.h"

namespace walllink {

class VNCviewerApp;

// One remote-desktop session. It copies the application's options and
// registers itself when made and leaves the registry when destroyed.
class CViewerSession {
public:
    explicit CViewerSession(std::shared_ptr<VNCviewerApp> app);
    virtual ~CViewerSession();
    CViewerSession(const CViewerSession&) = delete;
    CViewerSession& operator=(const CViewerSession&) = delete;

    // Connects on the calling thread and returns once the session runs on
    // threads of its own (it then owns itself), or throws an Exception.
    virtual void Run() = 0;

    bool Registered() const { return m_registered; }
    VNCviewerApp& App() { return *m_app; }

    GUID player;
    VNCOptions options;

private:
    std::shared_ptr<VNCviewerApp> m_app;
    bool m_registered = false;
};

class VNCviewerApp {
public:
    static constexpr int kMaxSessions = 128;

    explicit VNCviewerApp(IVNCNetClient* transport);
    virtual ~VNCviewerApp();

    // Null once the viewer is released: its transport may then be freed
    // while sessions still run.
    IVNCNetClient* Transport() const { return m_transport.load(); }
    void DropTransport() { m_transport.store(nullptr); }
    // Refuses a session when every slot is taken (with the overflow box).
    bool AddSession(CViewerSession* s);
    void RemoveSession(CViewerSession* s);
    CViewerSession* Session(int slot) const;

    VNCOptions options;

private:
    std::atomic<IVNCNetClient*> m_transport;
    mutable std::mutex m_lock;
    std::array<CViewerSession*, kMaxSessions> m_sessions{};
};

class VNCviewerApp32 : public VNCviewerApp, public std::enable_shared_from_this<VNCviewerApp32> {
public:
    using VNCviewerApp::VNCviewerApp;
    // Makes and starts a session for the player: 0 when it runs, E_FAIL when
    // its start failed (shown), 0xE0830004 without a session kind.
    HRESULT OpenSession(const GUID& player);
};

// Makes the sessions OpenSession starts; null maker: none.
using SessionMaker = std::function<std::unique_ptr<CViewerSession>(std::shared_ptr<VNCviewerApp>)>;
void SetSessionMaker(SessionMaker make);

// The application while it lives (null otherwise).
std::shared_ptr<VNCviewerApp32> ViewerApp();
// The transport of the living application, or null.
IVNCNetClient* VncTransport();

}  // namespace walllink
