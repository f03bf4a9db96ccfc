// The entry's Show and Get slots open what these rows name. A dialog's
// issue adds its row in Openers.cpp; a slot without one opens nothing.
#pragma once

#include <cstdint>

class QWidget;
class IShowSource;
class ILedSysInfoDetector;

namespace lt::screensetup {

struct SOpeners {
    // Slot 1: the screen manager, parented on the main window (or none).
    void (*screenManager)(QWidget* parent) = nullptr;
    // Slots 2 and 3: the library's picture source and card-state detector.
    IShowSource* (*showSource)() = nullptr;
    ILedSysInfoDetector* (*sysInfoDetector)() = nullptr;
    // Slots 4 to 6 and 8, each run modally without a parent.
    void (*rcvSetting)() = nullptr;
    void (*rcvProgramSwitch)() = nullptr;
    void (*intelliModule)(int32_t port) = nullptr;
    void (*monitoring)() = nullptr;
};

// The one table; tests may swap rows and put them back.
SOpeners& Openers();

}  // namespace lt::screensetup
