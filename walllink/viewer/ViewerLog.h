// The viewer's log: lines up to its level go to the debugger target (the
// logging category lt.walllink.viewer, off unless enabled) and, once a file
// is opened, to that file as UTF-16LE text without a byte-order mark. Safe
// from several threads.
#pragma once

#include <QFile>
#include <QString>
#include <mutex>

namespace walllink {

class ViewerLog {
public:
    virtual ~ViewerLog() = default;

    void SetLevel(int level);
    int Level() const;
    // Closes an open file and writes to this one from its start; a file that
    // cannot be opened turns the file target off and says so at level 0.
    void OpenFile(const QString& name);
    // printf-style; the line is cut to 1022 characters and a final "\n"
    // becomes "\r\n".
    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    void Write(int level, QString line);

    mutable std::mutex m_lock;
    bool m_toDebugger = true;
    bool m_toFile = false;
    int m_level = 0;
    QFile m_file;
};

// The one log of the viewer.
ViewerLog& VncLog();

}  // namespace walllink
