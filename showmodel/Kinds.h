// Construction of the item kind classes, one function per source file; the
// factory keeps the one table of kinds.
#pragma once

#include "showmodel/PrjNode.h"

namespace showmodel {

// Each returns a new item with count 0, or null when out of memory.
IItem* NewPicture();
IItem* NewVideo();
IItem* NewGif();
IItem* NewFlash();
IItem* NewWord();
IItem* NewExcel();
IItem* NewPowerPoint();
IItem* NewTable();
IItem* NewDatabase();
IItem* NewSingleLineText();
IItem* NewMultiLineText();
IItem* NewClock();
IItem* NewCalcTime();
IItem* NewHumidity();
IItem* NewTemperature();
IItem* NewNoise();
IItem* NewAirPollution();
IItem* NewSmoke();
IItem* NewWeather();
IItem* NewScore();
IItem* NewTV();
IItem* NewCaptureCard();
IItem* NewDesktopArea();
IItem* NewWebpage();
IItem* NewExeItem();
IItem* NewBufItem();
IItem* NewOneOfMultiPic();

// The item of that kind, or null for a kind that does not exist.
IItem* NewItemOfKind(int32_t kind);

}  // namespace showmodel
