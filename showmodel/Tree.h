// Construction of the container nodes and documents; each returns a new
// object with count 0, or null when out of memory.
#pragma once

#include "showmodel/PrjNode.h"

namespace showmodel {

IProject* NewProject();
IProgram* NewProgram();
IPage* NewPage();
IRegion* NewRegion();
INotifyData* NewNotifyData();
IScoreData* NewScoreData();

}  // namespace showmodel
