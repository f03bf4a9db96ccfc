#include "EmailSetDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>

#include "CardWork.h"
#include "EmailREdit.h"
#include "Zk4ScreenSetup.h"
#include "controls/Backdrop.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/controlkit/Buttons.h"
#include "monitor/MonitorDrawing.h"
#include "monitor/MonitorTables.h"
#include "monitor/MonitoringDlg.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

CZk4Config* Config() {
    return Entry().Config();
}

[[maybe_unused]] const bool g_registered = (
    MonitorParts().mailbox = [](QWidget* parent) -> IAlarmMailbox* { return new CEmailSetDlg(parent); },
    true);

}  // namespace

CEmailSetDlg::CEmailSetDlg(QWidget* parent) : QWidget(parent) {
    WithId(this, kMailboxPageId);
    setFocusPolicy(Qt::ClickFocus);
    auto* recipientsBox = WithId(new QGroupBox(QString::fromUtf16(u"接收邮箱设置："), this), 8368);
    recipientsBox->setGeometry(20, 10, 700, 150);
    WithId(new QLabel(QString::fromUtf16(u"邮箱："), this), kRecipientsLabel)->setGeometry(40, 40, 60, 24);
    m_recipients = WithId(new CEmailREdit(this), kRecipients);
    m_recipients->setGeometry(100, 40, 600, 60);
    m_recipients->installEventFilter(this);
    m_testMail = WithId(new QPushButton(QString::fromUtf16(u"发送测试邮件"), this), kTestMail);
    m_testMail->setGeometry(100, 110, 140, 28);
    m_result = WithId(new QLabel(this), kResult);
    m_result->setGeometry(260, 106, 440, 44);
    m_result->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    auto* reportBox = WithId(new QGroupBox(QString::fromUtf16(u"发送报告设置"), this), 8371);
    reportBox->setGeometry(20, 170, 700, 110);
    m_atOnce = WithId(new QCheckBox(QString::fromUtf16(u"出现问题即时发送"), this), kAtOnce);
    m_atOnce->setGeometry(40, 200, 200, 24);
    m_atInterval = WithId(new QCheckBox(QString::fromUtf16(u"定时发送"), this), kAtInterval);
    m_atInterval->setGeometry(40, 236, 120, 24);
    m_intervalLabel = WithId(new QLabel(QString::fromUtf16(u"间隔时间"), this), kIntervalLabel);
    m_intervalLabel->setGeometry(180, 236, 80, 24);
    m_interval = WithId(new QTimeEdit(this), kInterval);
    m_interval->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_interval->setGeometry(270, 236, 110, 24);
    m_interval->installEventFilter(this);
    m_back = WithId(new CButtonST(this), kBack);
    m_back->setText(QString::fromUtf16(u"返回"));
    m_back->setFlat(true);
    const QIcon backIcon(QPixmap::fromImage(PngResource(kBackIcon)));
    m_back->SetIcon(backIcon, backIcon);

    LocalizeDialog(this, kMailboxPageId);

    if (CZk4Config* c = Config()) {
        c->Load();
        m_recipients->setPlainText(c->GetEmailRecvAdder());
        m_recipients->CheckAndColour();
        m_atOnce->setChecked(c->GetReportStyleReal() != 0);
        m_atInterval->setChecked(c->GetReportStyleTime() != 0);
        const uint32_t s = c->GetReportTimeSpace();
        if (s >= 86400) {
            m_interval->setTime(QTime(23, 59, 59));
            m_longInterval = s;
        } else if (s != 0) {
            m_interval->setTime(QTime(int(s / 3600), int(s % 3600 / 60), int(s % 60)));
        } else {
            m_interval->setTime(QTime(1, 0, 0));
        }
    }
    ShowIntervalControls();

    connect(m_interval, &QTimeEdit::timeChanged, this, [this] { m_longInterval = -1; });
    connect(m_atOnce, &QCheckBox::clicked, this, [this] {
        ShowIntervalControls();
        if (CZk4Config* c = Config()) {
            c->SetReportStyleReal(m_atOnce->isChecked());
            c->Save();
        }
    });
    connect(m_atInterval, &QCheckBox::clicked, this, [this] {
        ShowIntervalControls();
        const uint32_t s = IntervalSeconds();
        // Shows an hour but stores none: no reports until the picker is set.
        if (s == 0) {
            const int64_t kept = m_longInterval;
            m_interval->setTime(QTime(1, 0, 0));
            m_longInterval = kept;
        }
        if (CZk4Config* c = Config()) {
            c->SetReportStyleTime(m_atInterval->isChecked());
            c->SetReportTimeSpace(s);
            c->Save();
        }
    });
    connect(m_testMail, &QPushButton::clicked, this, [this] {
        m_result->clear();
        m_testSend = true;
        StartSend(GetLangString(QStringLiteral("IDS_EmailContext")));
    });
}

CEmailSetDlg::~CEmailSetDlg() {
    StopSender();
}

void CEmailSetDlg::StopSender() {
    if (m_sender) m_sender->End();
    m_sender.reset();
}

void CEmailSetDlg::StartSend(const QString& text) {
    StopSender();
    m_mailText = text;
    m_sender = std::make_unique<CEmailSendThrd>(this);
    m_sender->Begin(0);
}

QString CEmailSetDlg::SettingsPath() const {
    const CZk4Config* c = Config();
    return c ? c->GetConfigPath() : QString();
}

// Both only queue: the window thread may be waiting for the sender to end.
void CEmailSetDlg::ShowResult(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { m_result->setText(text); }, Qt::QueuedConnection);
}

void CEmailSetDlg::ShowNoRecipients() {
    QMetaObject::invokeMethod(
        this, [] { TellKey("IDS_PleaseRcvEmail"); }, Qt::QueuedConnection);
}

void CEmailSetDlg::ShowIntervalControls() {
    const bool shown = m_atInterval->isChecked();
    m_interval->setVisible(shown);
    m_intervalLabel->setVisible(shown);
}

uint32_t CEmailSetDlg::IntervalSeconds() const {
    if (m_longInterval >= 0) return uint32_t(m_longInterval);
    const QTime t = m_interval->time();
    return uint32_t(t.hour() * 3600 + t.minute() * 60 + t.second());
}

bool CEmailSetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        CZk4Config* c = Config();
        if (watched == m_interval && c) {
            c->SetReportStyleTime(m_atInterval->isChecked());
            c->SetReportTimeSpace(IntervalSeconds());
            c->Save();
        } else if (watched == m_recipients) {
            m_recipients->CheckAndColour();
            const QString list = m_recipients->Text();
            if (!list.isEmpty())
                ErrorTipTable.Write(CErrorTipTable::kMailSending, 0, QString(), lt::WallSeconds());
            if (c) {
                c->SetEmailRecvAdder(list);
                c->Save();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CEmailSetDlg::resizeEvent(QResizeEvent*) {
    m_back->setGeometry(20, height() - 40, 100, 32);
}

void CEmailSetDlg::paintEvent(QPaintEvent*) {
    const QImage under = PictureUnder(this);
    if (!under.isNull()) QPainter(this).drawImage(0, 0, under);
}

void CEmailSetDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

void CEmailSetDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return;
        case Qt::Key_Escape:
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CEmailSetDlg::closeEvent(QCloseEvent* event) {
    StopSender();
    QWidget::closeEvent(event);
}

}  // namespace lt::screensetup
