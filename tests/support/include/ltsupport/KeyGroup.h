// The machine key is made only for an existing group: tests that make keys
// of their own give them the test process's own group.
#pragma once

#include <grp.h>
#include <unistd.h>

#include <QtCore/QByteArray>

namespace lt::testsupport {

inline void UseOwnGroupForKeys() {
    if (const group* g = getgrgid(getegid())) qputenv("LUMENTIDE_GROUP", QByteArray(g->gr_name));
}

}  // namespace lt::testsupport
