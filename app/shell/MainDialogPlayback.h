// The main window's playback: the play and show modes, playback start and
// stop over the render manager or the desktop copy, the sending engine's
// restart and blanking, and the picture-source shows that borrow a screen.
// The main window owns one and hands it the project and its screen windows.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "lt/unknown.h"
#include "ltapp/ledtest/CardMapProvider.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/output/FrameProviders.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/RenderManager.h"
#include "render/RenderCallbacks.h"
#include "showmodel/PrjNode.h"

class CZk4Config;
class CAllotypeData;
class CRcvLayout;

namespace lt::output {
class CScreenWnd;
}

namespace lt::shell {

// Posted to the main window (message bus) by render events.
constexpr uint32_t kMsgDeviceLost = 1277;
constexpr uint32_t kMsgRenderNotice = 1299;

class CPlaybackControl final : public QObject, public IRenderCallBacker {
public:
    // What playback asks of the rest of the main window; empty ones do nothing.
    struct SHooks {
        std::function<void(bool)> tellDaemonReboot;               // "reboot=" with TRUE or FALSE
        std::function<void(IPrjNode*)> selectInTree;              // with the start flag
        std::function<void(IProject*)> showProjectsFirstProgram;  // whenever the project plays
        std::function<void()> showPlaying;                        // "IDS_PLAYING"
        std::function<void()> markModified;                       // the project changed
        std::function<void()> arrangeOnMonitors;                  // the screen windows on the monitors
        std::function<void()> compactView;  // the window's compact view, unless it is in it
        // The LED test window: made when there is none, on the test type
        // (none: as it is), brought to the top; and destroyed.
        std::function<void(int32_t type)> showLedTestWindow;
        std::function<void()> closeLedTestWindow;
    };

    CPlaybackControl(CZk4Config& config, QObject* mainWindow, bool direct3dUsable);
    ~CPlaybackControl() override;

    void SetHooks(SHooks hooks) { m_hooks = std::move(hooks); }
    // Irregular-screen regions for the sender (null: none).
    void SetAllotypeData(CAllotypeData* data) { m_allotype = data; }
    CAllotypeData* AllotypeData() const { return m_allotype; }
    // The sending card's serial port (0: none found).
    void SetSendingCardPort(int32_t port) { m_sendingCardPort = port; }
    int32_t SendingCardPort() const { return m_sendingCardPort; }
    // The project and the windows, after each change of either; they must be
    // as many as the programs.
    HRESULT SetProject(IProject* project, std::vector<output::CScreenWnd*> windows);
    // Republishes the settings the feeding threads read and the frame period.
    void PublishSettings();

    int32_t PlayMode() const;
    // The graphics probe's answer, once it has run.
    void SetDirect3dUsable(bool usable) { m_direct3dUsable = usable; }
    int32_t ShowMode() const { return output::PlaybackValues().showMode; }
    void SetNodeToPlay(const GUID& id) { m_nodeToPlay = id; }
    const GUID& NodeToPlay() const { return m_nodeToPlay; }

    HRESULT StartPlayback(bool selectInTree);
    // The start flag of the last StartPlayback.
    bool LastStartFlag() const { return m_lastStartFlag; }
    HRESULT StopPlayback();
    HRESULT PlayNode(IPrjNode* node);
    void PlayProject();
    // A playing engine pauses, a paused one plays on; otherwise nothing.
    void Pause();
    void Play(bool quiet);
    void ApplyFrameRate();
    HRESULT RestartSender();
    void SetScreenHollow(int32_t index);
    HRESULT BlankScreens();
    // The running engine with a reference added.
    HRESULT GetRenderEngine(IRenderEngine** out);

    void SetScreenWndsOwnPicture(bool own);
    void RedrawScreenWnds();

    // Picture-source shows on the current screen: test patterns (mode 2) and
    // calibration colours (mode 6); EndCalibrationShow ends either.
    HRESULT BeginAdminPictureShow(IShowSource* source);
    HRESULT BeginCalibrationShow(IShowSource* source);
    void EndCalibrationShow();
    HRESULT BeginStorageShow();
    // The LED test show (mode 4): opened when it is not (playback stopped,
    // the test thread started on every screen window) and the pattern of
    // the type chosen (none: the pattern stays); for the grey pattern
    // greyVariant 1 steps the level by itself, 0 leaves it to the operator.
    // The thread's start status.
    HRESULT BeginLedTestShow(int32_t type, int32_t greyVariant);
    // Ends the show and starts playback again: true when no engine existed
    // as it opened (the caller then stops playback); false, nothing done,
    // when no show runs.
    bool EndLedTestShow();
    ledtest::CThrdTesting* LedTestThread() const { return m_ledTest.get(); }
    // The receiving-card map on the current screen (mode 3), of the layout
    // or, for none, the receiver parameters' layout; the engine is held
    // meanwhile. A running LED test ends first and playback restarts.
    HRESULT BeginCardMapShow(CRcvLayout* layout);
    HRESULT EndCardMapShow();
    ledtest::CCardMapProvider* CardMapThread() const { return m_cardMap.get(); }
    void SetCurrentScreen(int32_t index) { output::PlaybackValues().currentScreen = index; }

    output::CFrameReceiver& Receiver() { return m_receiver; }
    output::CRenderManager& RenderManager() { return m_manager; }
    output::CThrdCopyScrn* CopyThread() const { return m_copy.get(); }
    output::CThrdIsPicProvider* PictureSourceThread() const { return m_picture.get(); }

    // Render threads: 1 posts 1277, 2 posts 1299 with a copy of the text.
    HRESULT OnRenderEvent(int32_t type, const char16_t* text, int32_t value) override;

protected:
    // The windows' moves reach the pointer overlay and the desktop copy.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HoldEngine();
    void ReleaseEngine();
    void PrepareScreens();
    void GiveScreensBack();
    HRESULT BeginPictureShow(int32_t mode, IShowSource* source);
    void PublishWindowOrigins();
    IPrjNode* FindNodeToPlay();
    // The test thread and window gone, nothing else.
    void DeleteLedTest();

    CZk4Config& m_config;
    QObject* m_mainWindow;
    bool m_direct3dUsable;
    SHooks m_hooks;
    CAllotypeData* m_allotype = nullptr;
    int32_t m_sendingCardPort = 0;
    lt::ComPtr<IProject> m_project;
    // Guarded: the main window destroys and remakes its windows.
    std::vector<QPointer<output::CScreenWnd>> m_windows;
    std::vector<output::CScreenWnd*> Windows() const;
    GUID m_nodeToPlay{};
    bool m_lastStartFlag = false;
    output::CFrameReceiver m_receiver;
    output::CRenderManager m_manager;
    std::unique_ptr<output::CThrdCopyScrn> m_copy;
    std::unique_ptr<output::CThrdIsPicProvider> m_picture;
    std::unique_ptr<ledtest::CThrdTesting> m_ledTest;
    bool m_ledTestHadEngine = false;
    std::unique_ptr<ledtest::CCardMapProvider> m_cardMap;
    QTimer m_pointer;  // publishes the pointer for the overlay
};

}  // namespace lt::shell
