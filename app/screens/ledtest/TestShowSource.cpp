/*
 * Keeps one picture of a fixed size behind a lock, so that drawing and reading, each between
 * LockFrame and UnlockFrame, do not overlap.
 */
#include <QMutexLocker>

#include "ltapp/ledtest/TestPatterns.h"

namespace lt::ledtest {

CTestShowSource::~CTestShowSource() {
    Release();
}

bool CTestShowSource::Create() {
    QMutexLocker hold(&m_lock);
    m_dib.Destroy();
    m_ready = m_width > 0 && m_height > 0 && m_dib.Create(nullptr, m_width, m_height) == 1;
    return m_ready;
}

void CTestShowSource::Release() {
    QMutexLocker hold(&m_lock);
    m_ready = false;
    m_dib.Destroy();
}

HRESULT CTestShowSource::CreateFrame(int32_t, int32_t) {
    return E_NOIMPLEMENT;
}

// Returns with the lock held, even for a null argument or without a picture, so each call needs
// its UnlockFrame. The pixel pointer is meant for the time between the two.
HRESULT CTestShowSource::LockFrame(const uint8_t** pixels) {
    m_lock.lock();
    if (pixels) *pixels = m_dib.GetBmpBits();
    return 0;
}

HRESULT CTestShowSource::UnlockFrame() {
    m_lock.unlock();
    return 0;
}

int32_t CTestShowSource::GetShowState() {
    QMutexLocker hold(&m_lock);
    return m_ready ? 1 : 0;
}

HRESULT CTestShowSource::FillRect(uint32_t, int32_t, int32_t, int32_t, int32_t) {
    return E_NOIMPLEMENT;
}

HRESULT CTestShowSource::DrawPicture(int32_t, int32_t, int32_t, int32_t) {
    return E_NOIMPLEMENT;
}

}  // namespace lt::ledtest
