// The main of benchmarks that need a Qt event loop and no screen.
#include "RunBenchmarks.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return lt::bench::RunBenchmarks(argc, argv);
}
