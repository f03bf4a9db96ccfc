#include "ViewerLog.h"

#include <QLoggingCategory>
#include <QStringEncoder>
#include <cstdarg>

Q_LOGGING_CATEGORY(lcViewer, "lt.walllink.viewer", QtWarningMsg)

namespace walllink {

namespace {
constexpr qsizetype kLineLimit = 1022;
}

void ViewerLog::SetLevel(int level) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_level = level;
}

int ViewerLog::Level() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_level;
}

void ViewerLog::OpenFile(const QString& name) {
    bool opened;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_file.close();
        m_toFile = true;
        m_file.setFileName(name);
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened) {
            m_toDebugger = true;
            m_toFile = false;
        }
    }
    if (!opened) Print(0, "Error opening log file %s\n", qUtf8Printable(name));
}

void ViewerLog::Print(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    QString line = QString::vasprintf(format, args);
    va_end(args);
    Write(level, std::move(line));
}

void ViewerLog::Write(int level, QString line) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (level > m_level) return;
    line.truncate(kLineLimit);
    if (line.endsWith(QLatin1Char('\n'))) line.insert(line.size() - 1, QLatin1Char('\r'));
    if (m_toDebugger) qCDebug(lcViewer).noquote() << line.trimmed();
    if (m_toFile && m_file.isOpen()) {
        QStringEncoder le(QStringConverter::Utf16LE);
        m_file.write(le.encode(line));
        m_file.flush();
    }
}

ViewerLog& VncLog() {
    static ViewerLog log;
    return log;
}

}  // namespace walllink
