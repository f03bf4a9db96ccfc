// The main program's side of the colour-calibration library: the two
// coefficient sets (kept in 1.ccc and 1.chcc of the program folder between
// runs), the screen being calibrated, the writes of coefficients and chip
// current tuning into the cards, and a message window that relays the
// cards' write progress to a remote controller through the daemon.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "huetune/IHueTuneCallbacker.h"
#include "lt/guid.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/RcvCardsInfo.h"

namespace lt::shell {

class CMainDialog;
class CHueTuneCallbacker;

// Message 1535 (the sender's coefficient progress while this window is the
// sender notify window) goes to the daemon as a kind-15 block. A widget
// that is never shown, so a card write can take it as its owner.
class CCalibrationMsgWnd final : public QWidget {
public:
    explicit CCalibrationMsgWnd(CHueTuneCallbacker& owner);
    ~CCalibrationMsgWnd() override;

private:
    CHueTuneCallbacker& m_owner;
};

class CHueTuneCallbacker final : public IHueTuneCallbacker {
public:
    static constexpr int kCoefBytesCap = 0x40000;
    static constexpr int kChromaBytesCap = 0x240000;
    static constexpr int kChromaHalfBytesCap = 0x120000;
    static constexpr int kTuneBlock = 116;

    CHueTuneCallbacker(CMainDialog& main, CZk4Config& config);
    ~CHueTuneCallbacker();

    CScrnInfo& ScreenInfo() { return m_screen; }
    CHueTuneCoef& CorrectCoef() { return m_coef; }
    CChromaCorrectCoef& ChromaCoef() { return m_chroma; }
    // The controller that switched the correction mode on remotely.
    void SetControllerGuid(const GUID& id) { m_controller = id; }
    const GUID& ControllerGuid() const { return m_controller; }
    // The daemon's name for the main window (0: no daemon).
    void SetDaemonWindow(std::function<uint32_t()> window) { m_daemonWindow = std::move(window); }
    uint32_t DaemonWindow() const { return m_daemonWindow ? m_daemonWindow() : 0; }

    // Both sets resized to screen 0, then filled from the files that load.
    void LoadCoefFiles();
    void SaveCoefFiles();
    // 1 once the window is there.
    int CreateMsgWindow();
    void CloseMsgWindow();
    CCalibrationMsgWnd* MsgWindow() const { return m_msgWnd.get(); }

    // The per-card byte counts of the two sets.
    static int CoefByteCount(int width, int height);
    static int ChromaByteCount(int width, int height, bool halfSize);

    HRESULT StartShowSource() override;
    HRESULT StopShowSource() override;
    HRESULT GetCorrectCoef(CHueTuneCoef** out) override;
    HRESULT GetChromaCoef(CChromaCorrectCoef** out) override;
    HRESULT WriteCoefToRcvCard(QWidget* window, uint16_t card, int32_t port) override;
    HRESULT WriteCoefToModules(QWidget* window, int32_t port) override;
    HRESULT WriteChromaCoefToModules(QWidget* window, int32_t port) override;
    HRESULT WriteChipCurrentTune(QWidget* window, int32_t port) override;
    HRESULT WriteChromaCoefToRcvCard(QWidget* window, uint16_t card, int32_t port, int32_t halfSize) override;
    HRESULT LoadRcvCoef(int32_t port) override;
    HRESULT LoadRcvChromaCoef(int32_t port) override;
    int32_t GetManualCorrectionMode() override;
    int32_t GetChromaCalibrationMode() override;
    HRESULT GetConfig(CZk4Config** out) override;
    HRESULT ShowCorrectCoef(const void* records, int32_t byteCount) override;
    HRESULT Reserved15(int32_t, int32_t) override { return S_OK; }
    QString GetLanguagePath() override;
    HRESULT GetScreenInfo(CScrnInfo** out) override;

private:
    // The engine runs: else the message of the sending way and E_FAIL.
    bool SenderRuns();

    CMainDialog& m_main;
    CZk4Config& m_config;
    CHueTuneCoef m_coef;
    CChromaCorrectCoef m_chroma;
    CScrnInfo m_screen;
    GUID m_controller{};
    std::function<uint32_t()> m_daemonWindow;
    std::unique_ptr<CCalibrationMsgWnd> m_msgWnd;
};

}  // namespace lt::shell
