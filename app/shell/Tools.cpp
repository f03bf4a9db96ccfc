/*
 * Starts outside programs for the Tools menu, finds the help file and restarts the program itself.
 * StartTool gets its command from ToolArguments, which reads the shipped settings and falls back
 * on DefaultTool. The restart is reached through a replaceable function pointer that points to
 * RestartSelf at first.
 */
#include "Tools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include "ltplatform/profile/profile.h"
#include "zk4common/ModuleFolder.h"

Q_LOGGING_CATEGORY(lcShellTools, "lt.shell.tools", QtWarningMsg)

namespace lt::shell {

namespace {

QString DefaultTool(const QString& tool) {
    if (tool == u"Paint") return QStringLiteral("kolourpaint");
    if (tool == u"WordPad") return QStringLiteral("libreoffice --writer");
    if (tool == u"Calculator") return QStringLiteral("galculator");
    if (tool == u"PowerPoint") return QStringLiteral("libreoffice --impress");
    // An unknown name gives an empty command, which StartTool answers with false unless the
    // settings have an entry for it.
    return {};
}

void RestartSelf() {
    // The file this process runs, by the kernel's name for it: a path taken
    // from elsewhere could name another program.
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The canonical path is empty when the file no longer exists under its name, for instance
    // after it was replaced on disk.
    if (program.isEmpty()) program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, {}))
        qCWarning(lcShellTools).noquote() << "restart: could not start" << program;
    // Queued, the exit runs from the event loop after the caller has returned. The new process is
    // started before that, so both run side by side for a moment.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace

QStringList ToolArguments(const QString& tool) {
    const QString file = FindShippedFile(QStringLiteral("data/defaults.ini"));
    const QString line = lt::profile::GetString(QStringLiteral("Tools"), tool, DefaultTool(tool), 4096, file);
    // "libreoffice --writer" becomes "libreoffice" and "--writer"; StartTool takes the first word
    // as the program.
    return QProcess::splitCommand(line);
}

bool StartTool(const QString& tool) {
    const QStringList words = ToolArguments(tool);
    if (words.isEmpty()) return false;
    if (QProcess::startDetached(words.first(), words.mid(1))) return true;
    qCWarning(lcShellTools).noquote()
        << QStringLiteral("tool %1: could not start %2").arg(tool, words.first());
    return false;
}

QString HelpFilePath(int32_t languageIndex) {
    return FindShippedFile(languageIndex == 1 ? QStringLiteral("Language/Chinese.chm")
                                              : QStringLiteral("Language/English.chm"));
}

RestartEntry& RestartEntryPoint() {
    // The reference leads to this one variable, so assigning through it changes the restart for
    // every later caller.
    static RestartEntry entry = &RestartSelf;
    return entry;
}

}  // namespace lt::shell
