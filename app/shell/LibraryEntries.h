// The libraries the main window fetches by entry point, one seam each, so
// that tests put fakes in their place.
#pragma once

#include "lt/hresult.h"

class IZk4ScreenSetup;
class ILedSysInfoDetector;
class IZk4StorageCallbacker;
class IHueTuneCallbacker;
class IShowSource;

namespace lt::shell {

using ScreenSetupEntry = HRESULT (*)(IZk4ScreenSetup** out);
// GetZk4ScreenSetup unless a test set another.
ScreenSetupEntry& ScreenSetupEntryPoint();

// The administration library, or null when it cannot be had.
IZk4ScreenSetup* ScreenSetup();
// Its card-state detector, or null while it has none.
ILedSysInfoDetector* CardStateDetector();

// The storage recorder's four entries (a test may set others); a null
// entry records nothing.
struct StorageEntries {
    using Entry = long (*)(IZk4StorageCallbacker* callback);
    Entry setLanguagePara = nullptr;
    Entry doRecordProgram = nullptr;
    Entry doRecordPicVideo = nullptr;
    Entry doRecordGvxFile = nullptr;
};
StorageEntries& StorageEntryPoints();

// The colour-calibration library's four entries (a test may set others); a
// null tool entry opens nothing.
struct HueTuneEntries {
    using Entry = HRESULT (*)(IHueTuneCallbacker* callback);
    Entry setColLanguagePara = nullptr;
    Entry doManualCorrection = nullptr;
    Entry doChroamCalibration = nullptr;
    HRESULT (*getShowSource)(IShowSource** out) = nullptr;
};
HueTuneEntries& HueTuneEntryPoints();

// One entry of the preview table: the window's place, its source screen
// (0-based) and its rotation 0..3.
struct SPreviewInfo {
    int32_t x = 0, y = 0, width = 0, height = 0, source = 0, rotation = 0;
};
// Entry index of the process-wide preview table, false outside it. Null: no
// previews.
using PreviewInfoEntry = bool (*)(int32_t index, SPreviewInfo* out);
PreviewInfoEntry& PreviewInfoEntryPoint();

}  // namespace lt::shell
