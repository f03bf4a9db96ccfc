// The main program as the calibration library's tests need it: every slot
// call recorded by name, real coefficient sets and a screen record, and the
// language file and settings it hands out.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/RcvCardsInfo.h"

class CZk4Config;

namespace lt::huetune::test {

class CTestCallbacker final : public IHueTuneCallbacker {
public:
    std::vector<std::string> calls;
    CHueTuneCoef coef;
    CChromaCorrectCoef chroma;
    CScrnInfo screen;
    CZk4Config* config = nullptr;
    QString languagePath;
    HRESULT writeAnswer = S_OK;
    int32_t manualMode = 0, chromaMode = 0;
    // GetCorrectCoef and GetChromaCoef hand out no set.
    bool noSets = false;
    // What each write slot was asked.
    struct SWrite {
        std::string slot;
        QWidget* window = nullptr;
        uint16_t card = 0;
        int32_t port = 0;
        int32_t flag = 0;
    };
    std::vector<SWrite> writes;
    std::vector<int32_t> loadPorts;
    std::vector<int32_t> shownBytes;
    // The host's work inside a write slot, while the dialog waits on the
    // call; its answer is the slot's (writeAnswer without one).
    std::function<HRESULT(QWidget* window)> whileWriting;

    int Count(const std::string& name) const;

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
    HRESULT Reserved15(int32_t a, int32_t b) override;
    QString GetLanguagePath() override;
    HRESULT GetScreenInfo(CScrnInfo** out) override;

private:
    HRESULT Write(SWrite write);
};

}  // namespace lt::huetune::test
