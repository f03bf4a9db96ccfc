// The alarm mail's sending thread: one mail, one SMTP session per recipient.
#pragma once

#include <QString>
#include <atomic>

#include "zk4common/UserThread.h"

namespace lt::screensetup {

// What the thread needs of the page it serves. MailText and TestSend are read
// on the thread; ShowResult and ShowNoRecipients must only queue their work
// for the window thread, which may be waiting for this thread to end.
class IEmailSendPage {
public:
    virtual ~IEmailSendPage() = default;
    virtual QString SettingsPath() const = 0;
    virtual QString MailText() const = 0;
    virtual bool TestSend() const = 0;
    virtual void ClearTestSend() = 0;
    virtual void ShowResult(const QString& text) = 0;
    virtual void ShowNoRecipients() = 0;
};

class CEmailSendThrd final : public CUserThread {
public:
    explicit CEmailSendThrd(IEmailSendPage* page);
    ~CEmailSendThrd() override;

    uint32_t ThreadProc() override;
    // Ends the running session first, so waiting takes about a second.
    void End() override;

private:
    void Run();

    IEmailSendPage* m_page;
    std::atomic<bool> m_stop{false};
};

// The recipients of a list: the non-empty pieces between ";".
QStringList SplitRecipients(const QString& list);

}  // namespace lt::screensetup
