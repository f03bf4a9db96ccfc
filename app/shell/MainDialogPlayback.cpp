#include "MainDialogPlayback.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <cmath>

#include "ltapp/output/ScreenWnd.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Allotype.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {

using output::PlaybackValues;

namespace {
constexpr uint32_t kFlagHold = RenderFlags::NoOutput;
constexpr int kPointerPeriodMs = 20;

// Message 1254 would hand the first program to the property pane; the pane
// follows the tree's selection here.
}  // namespace

CPlaybackControl::CPlaybackControl(CZk4Config& config, QObject* mainWindow, bool direct3dUsable)
    : m_config(config),
      m_mainWindow(mainWindow),
      m_direct3dUsable(direct3dUsable),
      m_manager(config, mainWindow) {
    m_manager.SetCallBacker(this);
    PublishSettings();
    connect(&m_pointer, &QTimer::timeout, this, [] { PlaybackValues().SetPointer(QCursor::pos()); });
    m_pointer.start(kPointerPeriodMs);
}

CPlaybackControl::~CPlaybackControl() {
    m_cardMap.reset();
    m_ledTest.reset();
    m_picture.reset();
    m_copy.reset();
    m_manager.Stop();
}

void CPlaybackControl::PublishSettings() {
    PlaybackValues().PublishSettings(m_config);
}

int32_t CPlaybackControl::PlayMode() const {
    return m_config.GetPlayMode(m_direct3dUsable ? 1 : 0);
}

HRESULT CPlaybackControl::SetProject(IProject* project, std::vector<output::CScreenWnd*> windows) {
    m_project = lt::ComPtr<IProject>(project);
    for (const auto& w : m_windows)
        if (w) w->removeEventFilter(this);
    m_windows.assign(windows.begin(), windows.end());
    for (output::CScreenWnd* w : windows)
        if (w) w->installEventFilter(this);
    PublishWindowOrigins();
    const HRESULT hr = m_manager.SetProject(project, windows);
    // The old records name windows that may be gone: nothing plays them.
    if (LT_FAILED(hr)) m_manager.ClearPrograms();
    return hr;
}

std::vector<output::CScreenWnd*> CPlaybackControl::Windows() const {
    return std::vector<output::CScreenWnd*>(m_windows.begin(), m_windows.end());
}

void CPlaybackControl::PublishWindowOrigins() {
    std::vector<QPoint> origins;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        const QPoint at = m_windows[i] ? m_windows[i]->position() : QPoint();
        origins.push_back(at);
        if (m_copy) m_copy->MoveWindow(int32_t(i), at);
        if (m_ledTest) m_ledTest->MoveWindow(int32_t(i), at);
    }
    m_receiver.SetScreenOrigins(std::move(origins));
}

bool CPlaybackControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move) PublishWindowOrigins();
    return QObject::eventFilter(watched, event);
}

IPrjNode* CPlaybackControl::FindNodeToPlay() {
    if (!m_project) return nullptr;
    lt::ComPtr<IPrjNode> node;
    if (LT_SUCCEEDED(m_project->FindById(node.Put(), m_nodeToPlay, 1)) && node) return node.Get();
    return m_project.Get();  // nothing chosen yet: the whole project
}

HRESULT CPlaybackControl::StartPlayback(bool selectInTree) {
    m_lastStartFlag = selectInTree;
    DeleteLedTest();
    PlaybackValues().showMode = output::kShowPlayback;
    PublishSettings();
    PublishWindowOrigins();
    bool own = false;
    if (PlayMode() == 2) {
        if (!m_copy && !m_config.IsUseSendCard()) {
            auto copy = std::make_unique<output::CThrdCopyScrn>();
            const HRESULT hr = copy->Start(Windows(), &m_receiver, PlaybackValues().framePeriodMs);
            if (LT_FAILED(hr)) return hr;
            m_copy = std::move(copy);
        }
        own = true;
    } else {
        IPrjNode* node = FindNodeToPlay();
        if (!node) return E_NULLPOINT;
        // The render manager's records name these windows: none may be gone
        // (they are being made anew and not handed over yet).
        for (const auto& w : m_windows)
            if (!w) return E_FAIL;
        lt::ComPtr<IPrjNode> keep(node);
        if (selectInTree && m_hooks.selectInTree) m_hooks.selectInTree(node);
        const bool isProject = node->GetType() == PRJ_NODE_PROJECT;
        if (isProject && m_hooks.showProjectsFirstProgram) m_hooks.showProjectsFirstProgram(m_project.Get());
        if (m_hooks.tellDaemonReboot) m_hooks.tellDaemonReboot(m_config.IsRebootOnException() && isProject);
        m_manager.SetPagePlay(selectInTree);
        const HRESULT hr = m_manager.PrepareNode(node, &m_receiver);
        if (LT_FAILED(hr)) return hr;
    }
    SetScreenWndsOwnPicture(own);
    // Each window shows the node when it belongs to its program.
    IPrjNode* node = own ? nullptr : FindNodeToPlay();
    lt::ComPtr<IProgram> nodeProgram;
    if (node) Node_GetProgram(node, nodeProgram.Put());
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (!m_windows[i] || !m_project) continue;
        lt::ComPtr<IProgram> program;
        m_project->GetProgram(program.Put(), int32_t(i));
        if (program && nodeProgram && program->GetId() == nodeProgram->GetId())
            m_windows[i]->SetShowNode(node);
        else
            m_windows[i]->SetShowNode(program.Get());
    }
    return S_OK;
}

HRESULT CPlaybackControl::StopPlayback() {
    EndCalibrationShow();
    PlaybackValues().stopping = true;
    Zk4ClearSendCache();
    DeleteLedTest();
    m_copy.reset();
    m_manager.Stop();
    SetScreenWndsOwnPicture(true);
    if (m_hooks.tellDaemonReboot) m_hooks.tellDaemonReboot(false);
    Zk4ClearSendCache();
    PlaybackValues().stopping = false;
    return S_OK;
}

HRESULT CPlaybackControl::PlayNode(IPrjNode* node) {
    m_nodeToPlay = node ? node->GetId() : GUID{};
    return StartPlayback(false);
}

void CPlaybackControl::PlayProject() {
    if (PlayMode() == 2 || ShowMode() != output::kShowPlayback || !m_project) return;
    int32_t state = 0;
    if (m_project->GetId() == m_nodeToPlay && m_manager.Engine() &&
        LT_SUCCEEDED(m_manager.Engine()->GetState(&state)) && state == kEnginePlaying)
        return;
    StopPlayback();
    PlayNode(m_project.Get());
    if (m_hooks.compactView) m_hooks.compactView();
}

void CPlaybackControl::Pause() {
    IRenderEngine* engine = m_manager.Engine();
    if (!engine) return;
    int32_t state = 0;
    engine->GetState(&state);
    if (state == kEnginePlaying)
        engine->Stop();
    else if (state == kEngineStopped)
        engine->Play();
}

void CPlaybackControl::Play(bool quiet) {
    if (PlayMode() == 2) return;
    DeleteLedTest();
    PlaybackValues().showMode = output::kShowPlayback;
    if (IRenderEngine* engine = m_manager.Engine()) {
        int32_t state = 0;
        engine->GetState(&state);
        if (state == kEngineStopped) {
            engine->Play();
            return;
        }
        if (state == kEnginePlaying && m_project && m_project->GetId() == m_nodeToPlay) {
            if (!quiet && m_hooks.showPlaying) m_hooks.showPlaying();
            return;
        }
    }
    PlayProject();
}

void CPlaybackControl::ApplyFrameRate() {
    if (m_hooks.markModified) m_hooks.markModified();
    StopPlayback();
    Zk4ClearSendCache();
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    PublishSettings();
    if (m_hooks.arrangeOnMonitors) m_hooks.arrangeOnMonitors();
    if (LT_SUCCEEDED(StartPlayback(false))) RestartSender();
}

HRESULT CPlaybackControl::RestartSender() {
    Zk4ClearSendCache();
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    if (m_config.IsUseSendCard()) {
        Zk4SetRectSignal(0, 0, 1024, 512);
        if (m_sendingCardPort >= 1) {
            int port = m_sendingCardPort;
            return Zk4SenderStart(ZK4_LINK_SERIAL, &port);
        }
        return S_FALSE;
    }
    if (!m_config.IsUseNetCard()) return S_FALSE;
    const int32_t count = m_project ? m_project->GetProgramCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        lt::ComPtr<IProgram> program;
        if (LT_FAILED(m_project->GetProgram(program.Put(), i)) || !program) continue;
        Zk4CreateScreen(i + 1, program->GetWidth(), program->GetHeight(), 0, 0, 0);
        if (i == 0) Zk4SetRectSignal(0, 0, program->GetWidth(), program->GetHeight());
        SetScreenHollow(i);
    }
    QByteArray name = m_config.GetNicName().toLocal8Bit();
    return Zk4SenderStart(ZK4_LINK_ETHERNET, name.data());
}

void CPlaybackControl::SetScreenHollow(int32_t i) {
    lt::ComPtr<IProgram> program;
    if (!m_project || LT_FAILED(m_project->GetProgram(program.Put(), i)) || !program) return;
    CAllotypeRegion* region = m_allotype ? m_allotype->GetRegion(i) : nullptr;
    if (m_config.IsEnableHollow(i) && region) {
        CAllotypeSenderRegion lines;
        region->CalSenderRegion(0, program->GetWidth(), program->GetHeight(), &lines);
        Zk4SetScreenHollow(i + 1, 1, &lines);
    } else {
        Zk4SetScreenHollow(i + 1, 0, nullptr);
    }
}

HRESULT CPlaybackControl::BlankScreens() {
    if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != 0) return S_FALSE;
    int count = 0;
    Zk4GetScreenCount(&count);
    if (count == 0) return S_OK;
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 1; n <= count; ++n) Zk4SendScreenBlackPicture(n);
        QThread::msleep(unsigned(std::lround(PlaybackValues().framePeriodMs.load())));
    }
    return S_OK;
}

HRESULT CPlaybackControl::GetRenderEngine(IRenderEngine** out) {
    if (!out) return E_PARAM;
    IRenderEngine* engine = m_manager.Engine();
    if (!engine) return E_FAIL;
    engine->AddRef();
    *out = engine;
    return S_OK;
}

void CPlaybackControl::SetScreenWndsOwnPicture(bool own) {
    for (output::CScreenWnd* w : m_windows)
        if (w) w->SetOwnPicture(own);
}

void CPlaybackControl::RedrawScreenWnds() {
    for (output::CScreenWnd* w : m_windows)
        if (w) w->SetOwnPicture(w->IsOwnPicture());
}

void CPlaybackControl::HoldEngine() {
    m_manager.SetFlags(kFlagHold, 0);
}
void CPlaybackControl::ReleaseEngine() {
    m_manager.SetFlags(0, kFlagHold);
}

void CPlaybackControl::PrepareScreens() {
    if (PlayMode() == 2) {
        if (m_copy) m_copy->SetEnabled(false);
    } else if (!m_copy) {
        SetScreenWndsOwnPicture(true);
    }
}

void CPlaybackControl::GiveScreensBack() {
    if (PlayMode() == 2) {
        RedrawScreenWnds();
        if (m_copy) m_copy->SetEnabled(true);
    } else {
        SetScreenWndsOwnPicture(false);
    }
}

HRESULT CPlaybackControl::BeginPictureShow(int32_t mode, IShowSource* source) {
    m_picture.reset();
    HoldEngine();
    PlaybackValues().showMode = mode;
    const int32_t screen = PlaybackValues().currentScreen;
    Zk4SetSendParamScreenNumber(screen + 1);
    PrepareScreens();
    output::CScreenWnd* window =
        screen >= 0 && size_t(screen) < m_windows.size() ? m_windows[size_t(screen)] : nullptr;
    m_picture = std::make_unique<output::CThrdIsPicProvider>(&m_receiver, source, screen, window);
    return m_picture->BeginPacing(PlaybackValues().framePeriodMs);
}

HRESULT CPlaybackControl::BeginAdminPictureShow(IShowSource* source) {
    return BeginPictureShow(output::kShowAdminPictures, source);
}

HRESULT CPlaybackControl::BeginCalibrationShow(IShowSource* source) {
    EndCalibrationShow();
    return BeginPictureShow(output::kShowCalibration, source);
}

void CPlaybackControl::EndCalibrationShow() {
    m_picture.reset();
    ReleaseEngine();
    PlaybackValues().showMode = output::kShowPlayback;
    Zk4SetSendParamScreenNumber(1);
    GiveScreensBack();
}

HRESULT CPlaybackControl::BeginStorageShow() {
    if (ShowMode() == output::kShowStorage) return S_FALSE;
    PlaybackValues().showMode = output::kShowPlayback;
    StopPlayback();
    BlankScreens();
    PlaybackValues().showMode = output::kShowStorage;
    SetScreenWndsOwnPicture(false);
    if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != 0) {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        RestartSender();
    }
    return S_OK;
}

void CPlaybackControl::DeleteLedTest() {
    if (m_hooks.closeLedTestWindow) m_hooks.closeLedTestWindow();
    m_ledTest.reset();
}

HRESULT CPlaybackControl::BeginLedTestShow(int32_t type, int32_t greyVariant) {
    if (type == int32_t(ledtest::ETestType::Gray))
        ledtest::TestPatternParams().grayAutoIncrease = greyVariant != 0;
    if (!m_ledTest || ShowMode() != output::kShowLedTest) {
        m_ledTestHadEngine = m_manager.Engine() != nullptr;
        DeleteLedTest();
        PlaybackValues().showMode = output::kShowPlayback;
        StopPlayback();
        PublishWindowOrigins();
        auto thread = std::make_unique<ledtest::CThrdTesting>();
        const HRESULT hr = thread->Start(Windows(), &m_receiver, PlaybackValues().framePeriodMs,
                                         m_config.IsUseNetCard() != 0);
        if (LT_FAILED(hr)) return hr;
        m_ledTest = std::move(thread);
        PlaybackValues().showMode = output::kShowLedTest;
        SetScreenWndsOwnPicture(true);
        if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != 0) RestartSender();
    }
    if (type > 0) {
        m_ledTest->SetDrawerType(type);
        m_ledTest->RedrawAll();
    }
    if (m_hooks.showLedTestWindow) m_hooks.showLedTestWindow(type);
    return S_OK;
}

bool CPlaybackControl::EndLedTestShow() {
    if (!m_ledTest && ShowMode() != output::kShowLedTest) return false;
    DeleteLedTest();
    PlaybackValues().showMode = output::kShowPlayback;
    StartPlayback(false);
    return !m_ledTestHadEngine;
}

HRESULT CPlaybackControl::BeginCardMapShow(CRcvLayout* layout) {
    if (ShowMode() == output::kShowLedTest) EndLedTestShow();
    EndCalibrationShow();
    HoldEngine();
    PlaybackValues().showMode = output::kShowCardMap;
    PrepareScreens();
    if (!layout) {
        CHWParamReceiver* params = m_receiver.ReceiverParams();
        layout = params ? params->GetRcvLayOut() : nullptr;
    }
    const int32_t screen = PlaybackValues().currentScreen;
    output::CScreenWnd* window =
        screen >= 0 && size_t(screen) < m_windows.size() ? m_windows[size_t(screen)] : nullptr;
    m_cardMap.reset();
    auto map = std::make_unique<ledtest::CCardMapProvider>();
    const HRESULT hr = map->Start(window, &m_receiver, screen, layout, PlaybackValues().framePeriodMs);
    if (LT_FAILED(hr)) return hr;
    m_cardMap = std::move(map);
    return hr;
}

HRESULT CPlaybackControl::EndCardMapShow() {
    if (ShowMode() == output::kShowLedTest) EndLedTestShow();
    m_cardMap.reset();
    ReleaseEngine();
    PlaybackValues().showMode = output::kShowPlayback;
    GiveScreensBack();
    return S_OK;
}

HRESULT CPlaybackControl::OnRenderEvent(int32_t type, const char16_t* text, int32_t value) {
    if (!m_mainWindow || (type != kRenderEventDeviceLost && type != kRenderEventNotice)) return S_OK;
    // The text travels as a copy owned by the queued call; the handler reads
    // it during the call.
    const QString copy = text ? QString::fromUtf16(text) : QString();
    QObject* window = m_mainWindow;
    QMetaObject::invokeMethod(
        window,
        [window, type, copy, value] {
            if (type == kRenderEventDeviceLost)
                MessageBus::Send(window, kMsgDeviceLost, 0, 0);
            else
                MessageBus::Send(window, kMsgRenderNotice, uintptr_t(value),
                                 reinterpret_cast<intptr_t>(copy.utf16()));
        },
        Qt::QueuedConnection);
    return S_OK;
}

}  // namespace lt::shell
