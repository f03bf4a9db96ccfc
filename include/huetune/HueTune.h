// The colour-calibration library's entries. Each takes the main program's
// callback, which outlives the call; the tools are modal and answer 0
// whatever happened in them.
#pragma once

#include "huetune/IHueTuneCallbacker.h"
#include "huetune_export.h"

class IShowSource;

// The chroma tool (3 x 3 matrix per pixel) and the colour tool (three gains
// per pixel) over the callback's sets and screen.
HUETUNE_EXPORT HRESULT DoChroamCalibration(IHueTuneCallbacker* callback);
HUETUNE_EXPORT HRESULT DoManualCorrection(IHueTuneCallbacker* callback);
// The library's one show source, the same every time; never released by
// callers. E_POINTER and nothing written for a null out pointer.
HUETUNE_EXPORT HRESULT GetHueTuneShowSource(IShowSource** out);
// Takes the language file and the settings from the callback (asked once
// each); the host calls it before each tool.
HUETUNE_EXPORT HRESULT SetColLanguagePara(IHueTuneCallbacker* callback);
