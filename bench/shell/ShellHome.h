// The home the shell benchmarks run the main program in.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "ltapp/ui/LangText.h"

namespace lt::bench {

// home made the program's home: its data and language folders, English
// chosen. Returns the file its configuration is read from.
inline QString PrepareShellHome(const QTemporaryDir& home) {
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("Language"));
    lt::ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    return home.filePath(QStringLiteral("LUMENTIDE.cfg"));
}

}  // namespace lt::bench
