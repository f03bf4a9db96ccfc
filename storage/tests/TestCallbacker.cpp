/*
 * Each operation first hands its own name to Count, then answers from a public field or with a
 * fixed success code, so a call refused for a null pointer is counted too. Calls reads the same
 * map under the same mutex, which lets a test poll a total while other threads call in. The lock
 * covers the counts alone, not the answer fields.
 */
#include "TestCallbacker.h"

namespace lt::storage::test {

void CTestCallbacker::Count(const char* operation) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_calls[operation];
}

int CTestCallbacker::Calls(const std::string& operation) {
    std::lock_guard<std::mutex> hold(m_lock);
    // A lookup with find leaves the map unchanged, so a name that was never counted gives 0 and
    // gains no entry.
    auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

int32_t CTestCallbacker::EnterRecordMode() {
    Count("EnterRecordMode");
    return 0;
}

int32_t CTestCallbacker::LeaveRecordMode() {
    Count("LeaveRecordMode");
    return 0;
}

void CTestCallbacker::SetRecordWnd(QWidget* dialog) {
    Count("SetRecordWnd");
    recordWnd = dialog;
}

QWidget* CTestCallbacker::GetRecordWnd() {
    Count("GetRecordWnd");
    return recordWnd;
}

// A null screenWindow still gives S_OK, unlike GetProgram and GetScreenInfo, which fail when their
// field is null.
HRESULT CTestCallbacker::GetScreenWnd(QWindow** window) {
    Count("GetScreenWnd");
    if (!window) return HRESULT(0xE0830002);
    *window = screenWindow;
    return S_OK;
}

HRESULT CTestCallbacker::GetProgram(IProgram** out) {
    Count("GetProgram");
    if (!out) return E_POINTER;
    *out = program;
    return program ? S_OK : E_FAIL;
}

HRESULT CTestCallbacker::GetScreenInfo(CScrnInfo** info) {
    Count("GetScreenInfo");
    if (!info) return E_POINTER;
    *info = screen;
    return screen ? S_OK : E_FAIL;
}

HRESULT CTestCallbacker::SetUseNetCard(int32_t on) {
    Count("SetUseNetCard");
    useNetCard = on;
    return S_OK;
}

HRESULT CTestCallbacker::ShowScreenFrame(int32_t, const uint8_t*, int32_t, int32_t, int32_t) {
    Count("ShowScreenFrame");
    return S_OK;
}

int32_t CTestCallbacker::HasRcvCards() {
    Count("HasRcvCards");
    return hasRcvCards;
}

CZk4Config* CTestCallbacker::GetConfig() {
    Count("GetConfig");
    return config;
}

QString CTestCallbacker::GetLanguagePath() {
    Count("GetLanguagePath");
    return languagePath;
}

float CTestCallbacker::GetFrameInterval() {
    Count("GetFrameInterval");
    return frameInterval;
}

uint8_t CTestCallbacker::GetRecordFlag() {
    Count("GetRecordFlag");
    return recordFlag;
}

}  // namespace lt::storage::test
