// The main of widget benchmarks that use the X server when there is one and
// draw off screen when there is none.
#include "RunBenchmarks.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return lt::bench::RunBenchmarks(argc, argv);
}
