// A QGuiApplication on the xcb platform for tests that need a real OpenGL
// context (Xvfb with Mesa in CI). Tests call LT_REQUIRE_GL() first: without a
// display they skip with the reason.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include "ltplatform/gfx/Gfx.h"

namespace lt::testing {

inline QGuiApplication* GlTestApp() {
    // Lives until the process ends: destroying Qt's application object in
    // static destruction races with the platform plugin's own teardown.
    static QGuiApplication* app = []() -> QGuiApplication* {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || QCoreApplication::instance()) return nullptr;
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "lt_gl_test";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    if (app) return app;
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// The device's render target (width x height, X8R8G8B8) read back, rows
// top-down.
inline std::vector<uint32_t> ReadTarget(lt::gfx::IGfxDevice* device, uint32_t width, uint32_t height) {
    using namespace lt::gfx;
    lt::ComPtr<IGfxSurface> rt, sys;
    device->GetRenderTarget(0, rt.Put());
    device->CreateOffscreenPlainSurface(width, height, Format::X8R8G8B8, Pool::SystemMem, sys.Put());
    EXPECT_EQ(device->GetRenderTargetData(rt.Get(), sys.Get()), S_OK);
    std::vector<uint32_t> px(size_t(width) * height);
    LockedRect lr;
    if (LT_SUCCEEDED(sys->LockRect(&lr, nullptr, 0))) {
        std::memcpy(px.data(), lr.bits, px.size() * 4);
        sys->UnlockRect();
    }
    return px;
}

}  // namespace lt::testing

#define LT_REQUIRE_GL()                                                                  \
    do {                                                                                 \
        if (!::lt::testing::GlTestApp()) GTEST_SKIP() << "no X display (DISPLAY unset)"; \
    } while (0)
