// What a library asks of the person at the machine goes through the host's
// prompter, so the libraries run headless: without one, messages are dropped
// and choices answer "cancelled".
#pragma once

#include <QString>
#include <QStringList>

#include "zk4common_export.h"

class IHostPrompter {
public:
    // A message box with one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // Lets the user pick one of the names (data sources, ...); false when the
    // user cancels.
    virtual bool ChooseOne(const QString& title, const QStringList& names, QString& chosen) = 0;

protected:
    ~IHostPrompter() = default;
};

// The host sets its prompter at start-up (null removes it); not owned.
ZK4COMMON_EXPORT void SetHostPrompter(IHostPrompter* prompter);
ZK4COMMON_EXPORT IHostPrompter* GetHostPrompter();
