#include "zk4common/ModuleFolder.h"

#include <QFile>
#include <QFileInfo>

QString GetModulePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString GetProgramFolder() {
    const QString exe = GetModulePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + u'/';
}

QString GetModuleFolder() {
    QString home = qEnvironmentVariable("LUMENTIDE_HOME");
    if (home.isEmpty()) return GetProgramFolder();
    if (!home.endsWith(u'/')) home += u'/';
    return home;
}

QString FindShippedFile(const QString& relativeName) {
    QString rel = relativeName;
    rel.replace(u'\\', u'/');
    const QString inHome = GetModuleFolder() + rel;
    if (QFile::exists(inHome)) return inHome;
    return GetProgramFolder() + rel;
}
