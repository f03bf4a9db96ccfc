// The main of widget benchmarks that draw off screen unless a platform is
// named. Qt sees the program name alone, so every option is the benchmark's.
#include "RunBenchmarks.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return lt::bench::RunBenchmarks(argc, argv);
}
