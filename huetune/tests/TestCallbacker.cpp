#include "TestCallbacker.h"

#include <algorithm>

namespace lt::huetune::test {

int CTestCallbacker::Count(const std::string& name) const {
    return int(std::count(calls.begin(), calls.end(), name));
}

HRESULT CTestCallbacker::StartShowSource() {
    calls.push_back("StartShowSource");
    return S_OK;
}
HRESULT CTestCallbacker::StopShowSource() {
    calls.push_back("StopShowSource");
    return S_OK;
}
HRESULT CTestCallbacker::GetCorrectCoef(CHueTuneCoef** out) {
    calls.push_back("GetCorrectCoef");
    if (!out) return E_POINTER;
    *out = &coef;
    return S_OK;
}
HRESULT CTestCallbacker::GetChromaCoef(CChromaCorrectCoef** out) {
    calls.push_back("GetChromaCoef");
    if (!out) return E_POINTER;
    *out = &chroma;
    return S_OK;
}
HRESULT CTestCallbacker::WriteCoefToRcvCard(QWidget*, uint16_t, int32_t) {
    calls.push_back("WriteCoefToRcvCard");
    return writeAnswer;
}
HRESULT CTestCallbacker::WriteCoefToModules(QWidget*, int32_t) {
    calls.push_back("WriteCoefToModules");
    return writeAnswer;
}
HRESULT CTestCallbacker::WriteChromaCoefToModules(QWidget*, int32_t) {
    calls.push_back("WriteChromaCoefToModules");
    return writeAnswer;
}
HRESULT CTestCallbacker::WriteChipCurrentTune(QWidget*, int32_t) {
    calls.push_back("WriteChipCurrentTune");
    return writeAnswer;
}
HRESULT CTestCallbacker::WriteChromaCoefToRcvCard(QWidget*, uint16_t, int32_t, int32_t) {
    calls.push_back("WriteChromaCoefToRcvCard");
    return writeAnswer;
}
HRESULT CTestCallbacker::LoadRcvCoef(int32_t) {
    calls.push_back("LoadRcvCoef");
    return S_OK;
}
HRESULT CTestCallbacker::LoadRcvChromaCoef(int32_t) {
    calls.push_back("LoadRcvChromaCoef");
    return S_OK;
}
int32_t CTestCallbacker::GetManualCorrectionMode() {
    calls.push_back("GetManualCorrectionMode");
    return manualMode;
}
int32_t CTestCallbacker::GetChromaCalibrationMode() {
    calls.push_back("GetChromaCalibrationMode");
    return chromaMode;
}
HRESULT CTestCallbacker::GetConfig(CZk4Config** out) {
    calls.push_back("GetConfig");
    if (!out) return 0xE0830002;
    *out = config;
    return S_OK;
}
HRESULT CTestCallbacker::ShowCorrectCoef(const void*, int32_t) {
    calls.push_back("ShowCorrectCoef");
    return S_OK;
}
HRESULT CTestCallbacker::Reserved15(int32_t, int32_t) {
    calls.push_back("Reserved15");
    return S_OK;
}
QString CTestCallbacker::GetLanguagePath() {
    calls.push_back("GetLanguagePath");
    return languagePath;
}
HRESULT CTestCallbacker::GetScreenInfo(CScrnInfo** out) {
    calls.push_back("GetScreenInfo");
    if (!out) return 0xE0830002;
    *out = &screen;
    return S_OK;
}

}  // namespace lt::huetune::test
