// Paths that name no regular file, as a project may hold them: a pipe (whose
// open blocks for good), a device that never ends, a folder and a dangling
// link. Each loader must refuse them before it opens anything.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <utility>
#include <vector>

namespace lt::testsupport {

// Made in folder; pairs of a name for the report and the path.
inline std::vector<std::pair<const char*, QString>> NonRegularFiles(const QString& folder) {
    const QString fifo = folder + QStringLiteral("/pipe.png");
    const QString dir = folder + QStringLiteral("/folder.png");
    const QString dangling = folder + QStringLiteral("/dangling.png");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QDir().mkpath(dir);
    QFile::link(folder + QStringLiteral("/nothing-here.png"), dangling);
    return {{"pipe", fifo},
            {"device", QStringLiteral("/dev/zero")},
            {"folder", dir},
            {"dangling link", dangling}};
}

}  // namespace lt::testsupport
