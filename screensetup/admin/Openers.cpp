/*
 * Keeps one function-local table whose rows start null until assigned.
 */
#include "Openers.h"

namespace lt::screensetup {

SOpeners& Openers() {
    static SOpeners table{};
    return table;
}

}  // namespace lt::screensetup
