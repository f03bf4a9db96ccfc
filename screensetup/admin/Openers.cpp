#include "Openers.h"

namespace lt::screensetup {

// Defined with their dialogs.
void OpenRcvSetting();

SOpeners& Openers() {
    static SOpeners table{
        .rcvSetting = &OpenRcvSetting,
    };
    return table;
}

}  // namespace lt::screensetup
