// Fixture: an OpenGL device as playback sets one up (the render device of
// width x height, its render states prepared), under the X server of DISPLAY;
// skips without one. A subclass passes its size to the constructor and, in a
// SetUp of its own, calls this one first and returns when it skipped or failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "D3D.h"
#include "ltplatform/gfx/GlTestApp.h"

namespace lt::test {

class GlDeviceTest : public ::testing::Test {
protected:
    explicit GlDeviceTest(uint32_t width = 64, uint32_t height = 64) : m_width(width), m_height(height) {}
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_EQ(m_d3d.Init(nullptr, 0, lt::gfx::SwapEffect::Copy, 0, lt::gfx::Format::Unknown, m_width,
                             m_height, 0, 0, 0),
                  S_OK);
        ASSERT_EQ(PrepareDeviceForPlayback(m_d3d), S_OK);
        ASSERT_EQ(m_d3d.GetDevice(m_device.Put()), S_OK);
    }

    const uint32_t m_width, m_height;
    CD3D m_d3d;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
};

}  // namespace lt::test
