// The mailbox page of the monitoring window: the recipient list, the test
// mail and when reports go (at once, or at an interval).
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>

#include "EmailSendThrd.h"
#include "monitor/MonitorParts.h"

class CButtonST;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace lt::screensetup {

class CEmailREdit;

constexpr int kMailboxPageId = 8177;

class CEmailSetDlg final : public QWidget, public IAlarmMailbox, public IEmailSendPage {
public:
    enum : int {
        kRecipients = 8376,
        kRecipientsLabel = 8347,
        kTestMail = 8025,
        kResult = 8370,
        kAtOnce = 8021,
        kAtInterval = 8022,
        kIntervalLabel = 8351,
        kInterval = 8311,
        kBack = 8340,
        kBackIcon = 8170
    };

    explicit CEmailSetDlg(QWidget* parent);
    ~CEmailSetDlg() override;

    // IAlarmMailbox: ends the previous send and starts one for text.
    QWidget* Widget() override { return this; }
    void StartSend(const QString& text) override;

    // IEmailSendPage, for the send thread.
    QString SettingsPath() const override;
    QString MailText() const override { return m_mailText; }
    bool TestSend() const override { return m_testSend; }
    void ClearTestSend() override { m_testSend = false; }
    void ShowResult(const QString& text) override;
    void ShowNoRecipients() override;

    CEmailREdit* Recipients() const { return m_recipients; }
    QLabel* Result() const { return m_result; }
    QCheckBox* AtOnce() const { return m_atOnce; }
    QCheckBox* AtInterval() const { return m_atInterval; }
    QTimeEdit* Interval() const { return m_interval; }
    QPushButton* TestMail() const { return m_testMail; }
    // The running or last send, null before the first.
    const CEmailSendThrd* Sender() const { return m_sender.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowIntervalControls();
    uint32_t IntervalSeconds() const;
    void StopSender();

    CEmailREdit* m_recipients = nullptr;
    QLabel* m_result = nullptr;
    QCheckBox* m_atOnce = nullptr;
    QCheckBox* m_atInterval = nullptr;
    QLabel* m_intervalLabel = nullptr;
    QTimeEdit* m_interval = nullptr;
    QPushButton* m_testMail = nullptr;
    CButtonST* m_back = nullptr;
    std::unique_ptr<CEmailSendThrd> m_sender;
    std::atomic<bool> m_testSend{false};
    QString m_mailText;
    // A stored interval of a day or more, which the picker cannot show; kept
    // until the picker is changed.
    int64_t m_longInterval = -1;
};

}  // namespace lt::screensetup
