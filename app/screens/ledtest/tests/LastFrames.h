// What the LED test tests read back: the last frame each screen got.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "render/IRenderEngine.h"

namespace lt::ledtest::test {

// Keeps the last frame of each screen.
class CLastFrames final : public IScrnBufReciever {
public:
    HRESULT QueryInterface(REFIID, void**) override { return lt::E_NOIMPLEMENT; }
    // Both counts stay 0 and nothing is deleted here, so the test that declares the object owns it
    // and must keep it alive longer than the provider that sends to it.
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override { return lt::E_NOIMPLEMENT; }
    HRESULT OnEnd() override { return lt::E_NOIMPLEMENT; }
    HRESULT OnFrame(int32_t i, const uint8_t* px, int32_t bytes, int32_t, int32_t) override {
        std::lock_guard hold(m_lock);
        m_frames[i].assign(px, px + bytes);
        ++m_count;
        return S_OK;
    }
    std::vector<uint8_t> Frame(int32_t i) {
        std::lock_guard hold(m_lock);
        // For a screen that has had no frame, operator[] adds an empty vector and that is
        // returned; the copy is taken under the lock.
        return m_frames[i];
    }
    int Count() {
        std::lock_guard hold(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::map<int32_t, std::vector<uint8_t>> m_frames;
    // Counts the frames of all screens together.
    int m_count = 0;
};

inline uint32_t PixelAt(const std::vector<uint8_t>& bits, int32_t width, int32_t x, int32_t y) {
    uint32_t p = 0;
    // Rows have no padding: at width 256, x 127 and y 1 start at byte (256 + 127) * 4 = 1532.
    std::memcpy(&p, bits.data() + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
    return p;
}

}  // namespace lt::ledtest::test
