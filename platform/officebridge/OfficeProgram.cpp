/*
 * Keeps the configured office and Python programs, with defaults, and turns program names into
 * paths. One mutex guards both settings, and the getters return copies made under it. The check
 * for an installed application follows the office program to its installation folder and looks
 * there for the module's registry file.
 */
#include "ltplatform/officebridge/OfficeProgram.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QStandardPaths>

namespace lt::office {

namespace {

QMutex g_programs;
QString g_office, g_python;

}  // namespace

QString ResolveProgram(const QString& program) {
    if (program.isEmpty()) return {};
    // A name with a slash is taken as a path and isn't searched for; any other name is looked up
    // in PATH. An empty result means not found.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

void SetOfficeProgram(const QString& program) {
    QMutexLocker lock(&g_programs);
    g_office = program;
}

void SetPythonProgram(const QString& program) {
    QMutexLocker lock(&g_programs);
    g_python = program;
}

QString OfficeProgram() {
    QMutexLocker lock(&g_programs);
    return g_office.isEmpty() ? QStringLiteral("soffice") : g_office;
}

// The distribution's own interpreter: the UNO bindings are installed for it.
QString PythonProgram() {
    QMutexLocker lock(&g_programs);
    return g_python.isEmpty() ? QStringLiteral("/usr/bin/python3") : g_python;
}

bool IsOfficeServerInstalled(const QString& progId) {
    QString module;
    if (progId == u"Excel.Application")
        module = QStringLiteral("calc");
    else if (progId == u"Word.Application")
        module = QStringLiteral("writer");
    else if (progId == u"PowerPoint.Application")
        module = QStringLiteral("impress");
    else
        return false;
    const QString program = ResolveProgram(OfficeProgram());
    if (program.isEmpty()) return false;
    // /usr/bin/soffice is a link into the installation's program folder.
    const QString real = QFileInfo(program).canonicalFilePath();
    if (real.isEmpty()) return false;
    // For example, /opt/office/program/soffice leads to /opt/office and, for Excel, to
    // share/registry/calc.xcd below it. The link must be resolved first, or the search would start
    // from the link's own folder.
    QDir installation = QFileInfo(real).dir();
    if (!installation.cdUp()) return false;
    return QFileInfo(installation.filePath(QStringLiteral("share/registry/%1.xcd").arg(module))).isFile();
}

}  // namespace lt::office
