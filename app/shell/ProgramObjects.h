// Objects of the main program that live from start-up to the end of the
// process and that its windows share.
#pragma once

#include "lt/unknown.h"

class CProductNameManager;
class CHWParamReceiver;
struct INotifyData;
struct IScoreData;

namespace lt::shell {

// The product-name table of the receiving cards, loaded at start-up.
CProductNameManager& ProductNames();
// The receiving-card parameter set of screen 0, loaded at start-up and sent
// with the parameter screen's frames; its contents change under its own lock
// (IZk4Lock).
CHWParamReceiver& ReceiverParams();
// The notice and the score board shown over the playing programs: set by
// their editors, empty at start, released at the end.
lt::ComPtr<INotifyData>& CurrentNotice();
lt::ComPtr<IScoreData>& CurrentScore();

}  // namespace lt::shell
