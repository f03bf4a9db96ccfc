#include "ViewerApp.h"

#include <algorithm>

#include "ViewerLog.h"
#include "VncExceptions.h"
#include "walllink/WallLinkText.h"

namespace walllink {

namespace {
std::mutex g_lock;  // the application pointer and the session maker
std::shared_ptr<VNCviewerApp32> g_app;
// Filled while statics are made: kept where it exists before its first use.
SessionMaker& Maker() {
    static SessionMaker maker;
    return maker;
}
}  // namespace

CViewerSession::CViewerSession(std::shared_ptr<VNCviewerApp> app) : m_app(std::move(app)) {
    options = m_app->options;
    m_registered = m_app->AddSession(this);
}

CViewerSession::~CViewerSession() {
    if (m_registered) m_app->RemoveSession(this);
}

VNCviewerApp::VNCviewerApp(IVNCNetClient* transport) : m_transport(transport) {
    options.defaultPassword = ReadDefaultPassword();
    options.logLevel = 10;
    VncLog().SetLevel(10);
}

VNCviewerApp::~VNCviewerApp() {
    VncLog().Print(2, "VNC viewer closing down\n");
}

bool VNCviewerApp::AddSession(CViewerSession* s) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto free = std::find(m_sessions.begin(), m_sessions.end(), nullptr);
        if (free != m_sessions.end()) {
            *free = s;
            VncLog().Print(4, "Registered connection with app\n");
            return true;
        }
    }
    VncLog().Print(-1, "Client list overflow!\n");
    ErrorException(LanguageText("WallLink_Client_list_overflow")).Show();
    return false;
}

void VNCviewerApp::RemoveSession(CViewerSession* s) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = std::find(m_sessions.begin(), m_sessions.end(), s);
    if (it == m_sessions.end()) {
        VncLog().Print(-1, "Client not found for deregistering!\n");
        return;
    }
    // Packed from slot 0: the later sessions move down.
    std::move(it + 1, m_sessions.end(), it);
    m_sessions.back() = nullptr;
    VncLog().Print(4, "Deregistered connection from app\n");
}

CViewerSession* VNCviewerApp::Session(int slot) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return slot >= 0 && slot < kMaxSessions ? m_sessions[size_t(slot)] : nullptr;
}

HRESULT VNCviewerApp32::OpenSession(const GUID& player) {
    SessionMaker make;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        make = Maker();
    }
    if (!make) return lt::E_NOIMPLEMENT;
    std::unique_ptr<CViewerSession> session = make(shared_from_this());
    if (!session || !session->Registered()) return E_FAIL;
    session->player = player;
    try {
        session->Run();
    } catch (const Exception& e) {
        e.Show();
        return E_FAIL;
    }
    session.release();  // it runs on its own threads and deletes itself when it ends
    return S_OK;
}

void SetSessionMaker(SessionMaker make) {
    std::lock_guard<std::mutex> hold(g_lock);
    Maker() = std::move(make);
}

std::shared_ptr<VNCviewerApp32> ViewerApp() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_app;
}

IVNCNetClient* VncTransport() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_app ? g_app->Transport() : nullptr;
}

}  // namespace walllink

using namespace walllink;

void InitVncViewer(IVNCNetClient* transport) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_app) g_app = std::make_shared<VNCviewerApp32>(transport);
}

HRESULT CreateConnection(const GUID& player, int32_t preset) {
    const std::shared_ptr<VNCviewerApp32> app = ViewerApp();
    if (!app) return lt::E_NOIMPLEMENT;
    app->options.ApplyQualityPreset(preset);
    // Nothing the session throws leaves the library.
    try {
        return app->OpenSession(player);
    } catch (const std::exception& e) {
        VncLog().Print(0, "Session failed to start: %s\n", e.what());
    } catch (...) {
        VncLog().Print(0, "Session failed to start\n");
    }
    return E_FAIL;
}

HRESULT DestroyConnection(const GUID&) {
    return lt::E_NOIMPLEMENT;
}

void ReleaseVncViewer() {
    std::shared_ptr<VNCviewerApp32> app;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        app = std::move(g_app);
    }
    // Running sessions hold the application until they end, but not the
    // transport: its owner frees it after releasing the viewer.
    if (app) app->DropTransport();
    app.reset();
    VncLog().Print(3, "Exiting\n");
}
