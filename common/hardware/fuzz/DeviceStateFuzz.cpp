// The device state and control documents read from arbitrary texts, then
// written again and merged.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "zk4common/DeviceState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Invalid UTF-8 becomes replacement characters, so no input is turned away before the parser.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CDeviceState state;
    state.LoadXMLString(text);
    QString out;
    state.GetXMLString(&out);
    CDeviceState merged;
    merged.ModifyFrom(state);
    int32_t present, value;
    double d;
    // Indexes stay below the counts the state itself reports, so this reads back what was parsed
    // and tries no index out of range.
    for (int32_t i = 0; i < state.GetBoxCount(); ++i) {
        state.GetBoxTemperatureByIndex(i, &present, &d);
        state.GetBoxDoorStateByIndex(i, &present, &value);
        for (int32_t k = 0; k < state.GetBoxPowerCount(i); ++k) state.GetBoxPowerStateByIndex(i, k, &value);
    }
    CDeviceCtrl ctrl;
    // The same text goes to both readers, whichever document it resembles.
    ctrl.LoadXMLString(text);
    ctrl.GetXMLString(&out);
    return 0;
}
