// The start of a test program that runs QtWebEngine under Xvfb: Chromium
// without its sandbox (the tests run as root) and without the GPU, settings
// and caches in a folder of the run, and a widget application when there is
// a display (none while tests are only listed). Include it in one source of
// the program.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "ltsupport/WaitFor.h"

namespace lt::testing {

struct WebEngineTestApp {
    QApplication* app = nullptr;
    QTemporaryDir* home = nullptr;

    WebEngineTestApp(int argc, char** argv, const char* name) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        home = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
        const char* display = std::getenv("DISPLAY");
        bool listing = false;
        for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
        if (display && *display && !listing) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            static int qargc = 1;
            static char* qargv[] = {const_cast<char*>(name), nullptr};
            app = new QApplication(qargc, qargv);
        }
    }
    // The application ends before the process; windows left go with it.
    ~WebEngineTestApp() {
        delete app;
        delete home;
    }
};

// Web pages load slowly: waits default to 30 s.
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    return lt::test::WaitFor(done, ms);
}
using lt::test::Pump;

}  // namespace lt::testing

// Chromium inside QtWebEngine frees some of its objects through a base of
// another size, and leaves blocks at exit that were made by modules it has
// unloaded by then: LeakSanitizer cannot tell whose they are (it names
// whichever library is mapped there since), so such a program has no leak
// check at exit.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:leak_check_at_exit=0";
}
