// GUIDs from Qt's identifiers, for the code that makes new ones.
#pragma once

#include <QUuid>

#include "lt/guid.h"

namespace lt {

inline GUID ToGuid(const QUuid& u) {
    GUID g;
    g.Data1 = u.data1;
    g.Data2 = u.data2;
    g.Data3 = u.data3;
    for (int i = 0; i < 8; ++i) g.Data4[i] = u.data4[i];
    return g;
}

// A new random (version 4) identifier from the system's generator.
inline GUID NewRandomGuid() {
    return ToGuid(QUuid::createUuid());
}

}  // namespace lt
