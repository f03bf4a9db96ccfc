// The controls' suite runs offscreen with the suites' fonts, one
// application for all its files.
#pragma once

#include <QApplication>

#include "ltsupport/TestFonts.h"

namespace lt::screensetup::test {

inline void MakeControlsApplication() {
    static int argc = 1;
    static char name[] = "screensetup_controls_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace lt::screensetup::test
