// A QGuiApplication on the xcb platform for tests that need a real OpenGL
// context (Xvfb with Mesa in CI). Tests call LT_REQUIRE_GL() first: without a
// display they skip with the reason.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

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

}  // namespace lt::testing

#define LT_REQUIRE_GL()                                                                  \
    do {                                                                                 \
        if (!::lt::testing::GlTestApp()) GTEST_SKIP() << "no X display (DISPLAY unset)"; \
    } while (0)
