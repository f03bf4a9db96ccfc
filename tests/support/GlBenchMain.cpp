// The main() of the benchmarks that draw through OpenGL: Qt on the X server
// of DISPLAY, then Google Benchmark. A bench built with LT_BENCH_WEBENGINE
// gets a widgets application set up for Qt WebEngine (shared contexts, no GPU,
// no sandbox as root, which Chromium refuses); LT_BENCH_CHROMIUM_FLAGS names
// Chromium's flags for it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#ifdef LT_BENCH_WEBENGINE
#include <QApplication>
#ifndef LT_BENCH_CHROMIUM_FLAGS
#define LT_BENCH_CHROMIUM_FLAGS "--disable-gpu"
#endif
#else
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
#ifdef LT_BENCH_WEBENGINE
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", LT_BENCH_CHROMIUM_FLAGS);
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
