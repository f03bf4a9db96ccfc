// A library that carries its own hidden copy of the hardware model, as the
// sending engine does: it exports only this probe.
#include "zk4common/HWParamReceiver.h"

extern "C" __attribute__((visibility("default"))) int Zk4HwProbeScanMode() {
    CHWParamReceiver set;
    return set.GetParamGeneral()->GetScanMode();
}
