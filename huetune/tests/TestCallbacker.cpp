/*
 * Answers the host calls from plain fields that a test can set, and logs each slot's name in calls
 * first, so calls that then fail on a null pointer are counted too. The write slots go through
 * Write, which also keeps their arguments. The coefficient and screen getters hand out pointers to
 * members, so the callbacker has to outlive their use; the config pointer is passed on as the test
 * set it.
 */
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
// With noSets the answer is still S_OK but the pointer handed out is null, so a caller has to test
// the pointer and not only the status.
HRESULT CTestCallbacker::GetCorrectCoef(CHueTuneCoef** out) {
    calls.push_back("GetCorrectCoef");
    if (!out) return E_POINTER;
    *out = noSets ? nullptr : &coef;
    return S_OK;
}
HRESULT CTestCallbacker::GetChromaCoef(CChromaCorrectCoef** out) {
    calls.push_back("GetChromaCoef");
    if (!out) return E_POINTER;
    *out = noSets ? nullptr : &chroma;
    return S_OK;
}
// The record is stored before whileWriting runs, so that hook finds its own write last in writes.
// Its answer replaces writeAnswer. The window is copied out first because write has been moved
// from by then.
HRESULT CTestCallbacker::Write(SWrite write) {
    calls.push_back(write.slot);
    QWidget* window = write.window;
    writes.push_back(std::move(write));
    return whileWriting ? whileWriting(window) : writeAnswer;
}
HRESULT CTestCallbacker::WriteCoefToRcvCard(QWidget* window, uint16_t card, int32_t port) {
    return Write({"WriteCoefToRcvCard", window, card, port, 0});
}
// This slot has no card argument; the 0 only fills the field.
HRESULT CTestCallbacker::WriteCoefToModules(QWidget* window, int32_t port) {
    return Write({"WriteCoefToModules", window, 0, port, 0});
}
HRESULT CTestCallbacker::WriteChromaCoefToModules(QWidget* window, int32_t port) {
    return Write({"WriteChromaCoefToModules", window, 0, port, 0});
}
HRESULT CTestCallbacker::WriteChipCurrentTune(QWidget* window, int32_t port) {
    return Write({"WriteChipCurrentTune", window, 0, port, 0});
}
HRESULT CTestCallbacker::WriteChromaCoefToRcvCard(QWidget* window, uint16_t card, int32_t port,
                                                  int32_t halfSize) {
    return Write({"WriteChromaCoefToRcvCard", window, card, port, halfSize});
}
HRESULT CTestCallbacker::LoadRcvCoef(int32_t port) {
    calls.push_back("LoadRcvCoef");
    loadPorts.push_back(port);
    return S_OK;
}
// Unlike LoadRcvCoef, this leaves the port out of loadPorts.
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
// Only the byte count is kept; the records are not read.
HRESULT CTestCallbacker::ShowCorrectCoef(const void*, int32_t byteCount) {
    calls.push_back("ShowCorrectCoef");
    shownBytes.push_back(byteCount);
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
