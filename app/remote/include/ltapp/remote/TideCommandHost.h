// What the command executor reaches of the main program: the main window,
// its playback and calibration show, the sending engine, the daemon link and
// the system. The main window implements it; every call runs on its thread.
// Statuses are HRESULTs (0 success, negative failure).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

#include "lt/guid.h"
#include "lt/hresult.h"

class CZk4Config;
class CHWParamReceiver;
class CHueTuneCoef;
class IShowSource;

class ITideCommandHost {
public:
    virtual ~ITideCommandHost() = default;

    // ---- the program ----
    // Milliseconds since the program was loaded.
    virtual uint32_t MsSinceStart() = 0;
    // Ends the main loop (the program quits once the handler returns).
    virtual void Quit() = 0;
    // Everything stopped, a new instance started and this one ended.
    virtual void RestartApp() = 0;
    // Asks the system to restart (reboot true) or to power off, without
    // asking the user; E_FAIL when the request is refused or cannot be made.
    virtual HRESULT ShutDownComputer(bool reboot) = 0;
    virtual CZk4Config& Config() = 0;

    // ---- playback and the screen windows ----
    virtual void Play() = 0;   // starts or resumes, no message boxes
    virtual void Pause() = 0;  // pauses a playing engine, resumes a paused one
    // A window message to the main window; its answer.
    virtual intptr_t SendMainMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Sets the windows-shown flag and shows or hides every screen window.
    virtual void ShowScreenWnds(bool show) = 0;
    virtual HRESULT CheckScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width,
                                       int32_t height) = 0;
    virtual HRESULT SetScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Sets the global brightness (0 to 1) and sends it with the colour
    // temperature's gains; the send's status.
    virtual HRESULT SetBrightness(float brightness) = 0;

    // ---- the colour-calibration show ----
    virtual int32_t ShowMode() = 0;  // 6 while the calibration picture is shown
    // The calibration library's picture source; null without the library.
    virtual IShowSource* CalibrationShowSource() = 0;
    virtual HRESULT BeginCalibrationShow() = 0;
    virtual HRESULT EndCalibrationShow() = 0;
    virtual void LoadCoefFiles() = 0;
    virtual void SaveCoefFiles() = 0;
    // The calibration callback's colour coefficients; E_FAIL without them.
    virtual HRESULT GetCorrectCoef(CHueTuneCoef** coef) = 0;
    // The coefficients to screen 1 as a correction picture.
    virtual HRESULT SendScreenCorrectCoef(CHueTuneCoef& coef) = 0;
    // The calibration screen's card list; E_FAIL when it cannot be made.
    virtual HRESULT FillCalibrationScrnInfo() = 0;
    // The coefficients into every card of every port, with the calibration
    // message window as owner; the main window then takes the engine's
    // answers again.
    virtual HRESULT WriteCoefToRcvCards() = 0;
    // The hidden window relaying write progress to the controller, and that
    // controller (the null GUID when closed).
    virtual void OpenCalibrationMsgWindow(const GUID& controller) = 0;
    virtual void CloseCalibrationMsgWindow() = 0;

    // ---- the cards ----
    // The receiving-card parameter set of the program (under its own lock).
    virtual CHWParamReceiver& ReceiverParams() = 0;
    // The hardware settings' calibration switch and the word after it.
    virtual void SetHwCalibrationSwitch(uint32_t on, uint32_t after) = 0;
    // A card's parameter image into buffer; length holds the capacity and
    // gets the bytes read.
    virtual HRESULT ReadHWParamToBuffer(int32_t card, int32_t port, uint8_t* buffer, int32_t* length) = 0;
    // The cards load their own stored coefficients.
    virtual HRESULT LoadRcvCCCoef(int32_t port) = 0;
    virtual HRESULT SendSendingCmd(const uint8_t* command, int32_t length) = 0;
    // The switch of the command that closes the big-screen display.
    virtual void SetDisplayOff(bool off) = 0;
    // 0 while the sending engine runs.
    virtual int32_t IsSenderRunning() = 0;
    // Changes the multi-function card's 1024-byte block under its lock.
    virtual void ChangeFunCardBlock(const std::function<void(uint8_t* block)>& change) = 0;
    // Sends the block as it stands.
    virtual HRESULT ExecFunPower() = 0;

    // ---- the daemon ----
    // A block of kind to the daemon's endpoint; false when it is not there.
    virtual bool SendDaemonBlock(uint32_t kind, const QByteArray& block) = 0;
};
