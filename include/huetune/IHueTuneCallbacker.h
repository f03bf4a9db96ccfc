// What the colour-calibration library asks of the main program: the
// coefficient sets it edits in place, the screen being calibrated, the
// settings and texts, the writes into the cards and the test-colour output.
// Not counted: the host keeps it alive while an entry point runs. Every slot
// is called on the host's interface thread from the library's modal dialogs.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"

class QWidget;
class CHueTuneCoef;
class CChromaCorrectCoef;
class CZk4Config;
class CScrnInfo;

namespace lt::huetune {
// Posted to the window of a running write: wParam 0..100 percent done,
// 0x10064 success, 0x20000 failure; lParam 0.
constexpr uint32_t kMsgCoefProgress = 0x5FF;
constexpr uint32_t kCoefDone = 0x10064;
constexpr uint32_t kCoefFailed = 0x20000;
// The card index that means every card of the screen.
constexpr uint16_t kAllCards = 0xFFFF;
}  // namespace lt::huetune

class IHueTuneCallbacker {
public:
    // Slots 0-1: the library's show source on the calibrated screen, and back
    // to normal output; results ignored.
    virtual HRESULT StartShowSource() = 0;
    virtual HRESULT StopShowSource() = 0;
    // Slots 2-3: the host's sets of the calibrated screen, edited in place.
    virtual HRESULT GetCorrectCoef(CHueTuneCoef** out) = 0;
    virtual HRESULT GetChromaCoef(CChromaCorrectCoef** out) = 0;
    // Slots 4-8: writes into the cards, reporting to window (see
    // kMsgCoefProgress); a refusal shows its own message and fails.
    virtual HRESULT WriteCoefToRcvCard(QWidget* window, uint16_t card, int32_t port) = 0;
    virtual HRESULT WriteCoefToModules(QWidget* window, int32_t port) = 0;
    virtual HRESULT WriteChromaCoefToModules(QWidget* window, int32_t port) = 0;
    virtual HRESULT WriteChipCurrentTune(QWidget* window, int32_t port) = 0;
    // halfSize: every card takes the smaller chroma block.
    virtual HRESULT WriteChromaCoefToRcvCard(QWidget* window, uint16_t card, int32_t port,
                                             int32_t halfSize) = 0;
    // Slots 9-10: the cards go back to the coefficients stored in them.
    virtual HRESULT LoadRcvCoef(int32_t port) = 0;
    virtual HRESULT LoadRcvChromaCoef(int32_t port) = 0;
    // Slots 11-12: non-zero when the screen's parameters enable the mode.
    virtual int32_t GetManualCorrectionMode() = 0;
    virtual int32_t GetChromaCalibrationMode() = 0;
    // Slot 13: 0xE0830002 for a null out pointer.
    virtual HRESULT GetConfig(CZk4Config** out) = 0;
    // Slot 14: the host's colour set to the screen as a coefficient picture.
    virtual HRESULT ShowCorrectCoef(const void* records, int32_t byteCount) = 0;
    virtual HRESULT Reserved15(int32_t a, int32_t b) = 0;
    // Slot 16: full path of the chosen language's file.
    virtual QString GetLanguagePath() = 0;
    // Slot 17: valid while the dialog is open.
    virtual HRESULT GetScreenInfo(CScrnInfo** out) = 0;

protected:
    ~IHueTuneCallbacker() = default;
};
