// CLUMENTIDEApp: start-up checks in order, the main window run modally,
// then shut-down. Answers the process's exit code.
#pragma once

#include <QString>
#include <QStringList>

namespace lt::shell {

class CLUMENTIDEApp {
public:
    // Runs InitInstance and ExitInstance; the exit code.
    int Run(const QStringList& arguments);

private:
    void InitInstance(const QStringList& arguments);
    void ExitInstance();
    void StartCrashReporting();

    QString m_folder;
    bool m_instanceAllowed = false;
    void* m_crashLibrary = nullptr;
    uint32_t m_crashContext = 0;
};

}  // namespace lt::shell
