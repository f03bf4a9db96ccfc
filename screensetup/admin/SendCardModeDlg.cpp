/*
 * Finds the sending card and then the receiving cards behind it, and lists what answered. The
 * blocking detection calls run on a single worker thread, and their results are queued back to the
 * page, so widgets are touched on the page's own thread. Sending-card detection takes the engine
 * down and brings it back up afterwards, while receiving-card detection needs it running.
 * Receiving cards answer through the message bus, and OnMessage turns each answer into a line for
 * the port being scanned at that moment.
 */
#include "SendCardModeDlg.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

#include "LibraryState.h"
#include "Zk4ScreenSetup.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ProductName.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/Localize.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {

namespace {

// Shares one integer with the COM numbers, where 0 means that no card was found.
constexpr int32_t kUsbPort = 1025;

QString Text(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

QString Format(const char* key, std::initializer_list<CLanguage::Arg> args) {
    return Entry().Language().Format(QString::fromLatin1(key), args);
}

// Without a host prompter the text is dropped silently.
void Tell(const QString& text) {
    if (IHostPrompter* p = GetHostPrompter()) p->ShowMessage(text);
}

// Returns the same widget as a plain QWidget, which is why callers cast it back to its own type.
QWidget* WithId(QWidget* w, int id) {
    w->setProperty(kControlIdProperty, id);
    return w;
}

}  // namespace

// One factory for the whole process, made on first use. Its create function must be set before a
// page is constructed, because the constructor looks at it only once.
SSimplePageFactory& SimplePageFactory() {
    static SSimplePageFactory factory;
    return factory;
}

// The family byte is compared with the character '3', not the number 3. Family '3', class 1,
// version 2 and 5 on port 3 gives "COM:3  Xr5 2.05"; another family with the same version gives
// "Hq4 2.5", without the padding zero.
QString SendingCardText(int32_t port, const SSCDetectBack& r) {
    const uint8_t* b = r.bytes;
    const uint8_t major = b[SSCDetectBack::kVersionMajor], minor = b[SSCDetectBack::kVersionMinor];
    const uint8_t cls = b[SSCDetectBack::kModel];
    QString version;
    if (b[SSCDetectBack::kFamily] == '3' && (cls == 1 || cls == 2))
        version = QString::asprintf("Xr5 %d.%.2d", major, minor);
    else if (b[SSCDetectBack::kFamily] == '3' && cls == 3)
        version = QString::asprintf("iHq4 %d.%d arm %d.%.2d", major, minor, b[SSCDetectBack::kVersion2Major],
                                    b[SSCDetectBack::kVersion2Minor]);
    else
        version = QString::asprintf("Hq4 %d.%d", major, minor);
    const QString where = port == kUsbPort ? QStringLiteral("USB:  ") : QString::asprintf("COM:%d  ", port);
    return where + version;
}

CSendCardModeDlg::CSendCardModeDlg(QWidget* parent) : QWidget(parent) {
    CurrentSendingCardPort = 0;
    auto* group = WithId(new QGroupBox(tr("Sending card"), this), kGroup);
    m_status = static_cast<QLineEdit*>(WithId(new QLineEdit(this), kStatusEdit));
    m_status->setReadOnly(true);
    m_detectSending = static_cast<QPushButton*>(
        WithId(new QPushButton(tr("Detect sending card"), this), kDetectSendingCard));
    m_placeholder = WithId(new QWidget(this), kSimplePlace);
    m_detectRcv = static_cast<QPushButton*>(
        WithId(new QPushButton(tr("Detect receiving cards"), this), kDetectRcvCards));
    m_list = static_cast<QListWidget*>(WithId(new QListWidget(this), kCardList));
    // Every control a direct child of the page: the texts are found by the
    // page's own control numbers.
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {group, static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_detectSending),
                       m_placeholder, static_cast<QWidget*>(m_detectRcv), static_cast<QWidget*>(m_list)})
        layout->addWidget(w);
    LocalizeDialog(this, kSendCardModeDialogId);

    // The simple page fills the placeholder; it localises its own controls.
    if (SimplePageFactory().create) m_simplePage = SimplePageFactory().create(m_placeholder);
    // Without a factory the placeholder stays empty, so later uses of the simple page test it for
    // null.
    if (m_simplePage) {
        auto* place = new QVBoxLayout(m_placeholder);
        place->setContentsMargins(0, 0, 0, 0);
        place->addWidget(m_simplePage);
        m_simplePage->show();
    }
    connect(m_detectSending, &QPushButton::clicked, this, [this] { DetectSendingCard(); });
    connect(m_detectRcv, &QPushButton::clicked, this, [this] { DetectRcvCards(); });
    // Registered before the first detection, which starts as soon as the page is built.
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
    DetectSendingCard();
}

// Messages are cut off first, then the worker is waited for, since it captures this page. The wait
// lasts as long as the detection call still in progress.
CSendCardModeDlg::~CSendCardModeDlg() {
    MessageBus::Forget(this);
    IScreenSetupCallback* host = Entry().Callback();
    if (host) host->SetNotifyWindow(nullptr);
    JoinWorker();
    // A sending-card detection cut short still leaves the engine running.
    if (host && m_restartPending) host->RestartSender(1);
}

void CSendCardModeDlg::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
}

// Runs work on the thread and done on the page. Joining first matters because assigning to a
// std::thread that is still joinable ends the program; if the old worker is still busy, the page
// blocks here.
void CSendCardModeDlg::RunOnWorker(std::function<void()> work, std::function<void()> done) {
    JoinWorker();  // a finished worker whose result already came
    m_workerRunning = true;
    m_detectSending->setEnabled(false);
    m_worker = std::thread([this, work = std::move(work), done = std::move(done)] {
        work();
        // Queued to the page: a destroyed page drops it with its other events.
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                // The flag is cleared and the thread joined before done runs, so done could start
                // another run. The join is short, as posting this call was the worker's last act.
                m_workerRunning = false;
                m_detectSending->setEnabled(true);
                JoinWorker();
                done();
            },
            Qt::QueuedConnection);
    });
}

void CSendCardModeDlg::DetectSendingCard() {
    if (m_workerRunning) return;
    IScreenSetupCallback* host = Entry().Callback();
    m_detectSending->setEnabled(false);
    // Paints the disabled button at once, before the engine call below holds up the event loop.
    m_detectSending->repaint();
    if (host) host->RestartSender(0);
    m_restartPending = true;
    m_status->clear();
    CurrentSendingCardPort = 0;
    // Shared by both lambdas without a lock: the worker writes it, and the page reads it only
    // after the join. It starts as port 0 with the default record, which is also the result when
    // nothing is found.
    auto result = std::make_shared<std::pair<int32_t, SSCDetectBack>>(0, SSCDetectBack::Default());
    RunOnWorker(
        [result] {
            // USB first, then the COM port of the card's serial converter.
            int port = kUsbPort;
            SSCDetectBack reply = result->second;
            if (LT_FAILED(Zk4DetectSendingCard(&port, 0, reply.bytes, SSCDetectBack::kSize))) {
                port = 0;
                if (LT_FAILED(Zk4DetectSendingCard(&port, 0, reply.bytes, SSCDetectBack::kSize))) port = 0;
            }
            // The reply is kept only on success, so bytes left by a failed attempt don't reach the
            // page.
            if (port != 0) result->second = reply;
            result->first = port;
        },
        [this, result] {
            IScreenSetupCallback* host = Entry().Callback();
            const auto& [port, record] = *result;
            m_status->setText(port == 0 ? Text("IDS_NOTXCARD") : SendingCardText(port, record));
            // The host is told of a failure too, as port 0 with the default record.
            if (host) host->PostMonitorResult(port, record);
            if (port != 0) {
                SetCurrentSendingCard(record, port);
                if (m_simplePage && SimplePageFactory().fill) SimplePageFactory().fill(m_simplePage, record);
            }
            // Cleared here so that the destructor doesn't restart the engine a second time.
            m_restartPending = false;
            if (host) host->RestartSender(1);
        });
}

void CSendCardModeDlg::DetectRcvCards() {
    if (m_busy || m_workerRunning) return;
    if (LT_FAILED(Zk4IsSenderRunning(255))) {
        const CZk4Config* config = Entry().Config();
        Tell(Text(config && config->IsUseSendCard() ? "IDS_VezodedOr4_Commen_SenderRunFail2"
                                                    : "IDS_VezodedOr4_Commen_SenderRunFail"));
        return;
    }
    m_list->clear();
    // Set before the pause, when no worker exists yet, so a second click in that time is ignored.
    m_busy = true;
    // The cards need the pause after the engine's last traffic.
    QTimer::singleShot(ScaledWait(500), this, [this] { StartRcvDetection(); });
}

void CSendCardModeDlg::StartRcvDetection() {
    m_detectRcv->setEnabled(false);
    if (IScreenSetupCallback* host = Entry().Callback()) host->SetNotifyWindow(this);
    // Read on the page's thread and handed to the worker by value.
    const int ports = PortsPerSendingCard(CurrentSendingCard);
    RunOnWorker(
        [this, ports] {
            for (int port = 0; port < ports; ++port) {
                // Queued behind the answers of the port before, so every line
                // is read with the port it came from.
                QMetaObject::invokeMethod(
                    this,
                    [this, port] {
                        // An empty line separates the ports. As lines go in at the top, the latest
                        // port stands highest.
                        if (port > 0) InsertLine(QString());
                        m_port = port;
                    },
                    Qt::QueuedConnection);
                // The count returned here is not used; the list takes its count from the messages.
                int count = 0;
                Zk4Ctrl_DetectRcvCardEx(&count, port);
            }
        },
        [this] {
            m_detectRcv->setEnabled(true);
            m_busy = false;
        });
}

// The busy answer is -1 from the click on receiving-card detection until its worker has finished.
// Sending-card detection alone doesn't set it.
intptr_t CSendCardModeDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kMsgRcvDetectAnswer:
            AddAnswerLine(wParam, reinterpret_cast<const uint8_t*>(lParam));
            return 0;
        case kMsgScreenSelected:
            if (m_simplePage) MessageBus::Send(m_simplePage, message, wParam, lParam);
            return 0;
        case kMsgAskBusy:
            return m_busy ? -1 : 0;
        default:
            return 0;
    }
}

// wParam carries three kinds of answer, tested from the highest range down: failure, then a card
// count in the low 16 bits, then a zero-based card index. With m_port 0, a wParam of 4 is shown as
// card 5 on port 1.
void CSendCardModeDlg::AddAnswerLine(uintptr_t wParam, const uint8_t* data) {
    const QString prefix = Format("ScreenSetup_RecvSetting_Port", {m_port + 1});
    if (wParam >= kDetectFailed) {
        InsertLine(prefix + Text("IDS_VezodedOr4_HWSet_DetecteE"));
        return;
    }
    if (wParam >= kCardCountBase) {
        InsertLine(prefix + Format("IDS_VezodedOr4_HWSet_DetecteNum", {int(wParam & 0xFFFF)}));
        return;
    }
    // Null data leaves the record all zero; otherwise the sender must supply at least kSize bytes.
    uint8_t a[SSCDetectBack::kSize] = {};
    if (data) std::memcpy(a, data, sizeof a);
    QString text = QStringLiteral(" ") + Format("IDS_VezodedOr4_HWSet_DetecteOne", {int(wParam) + 1});
    IScreenSetupCallback* host = Entry().Callback();
    const CProductNameManager* names = host ? host->GetProductNameManager() : nullptr;
    text += DetectedCardText(a, names);
    InsertLine(prefix + text);
    // Warned after the line is in: the box's own loop may bring the next
    // answers, which belong above this one.
    const QString warning = UnsupportedCardWarning(CRcvCardInfo::CardTypeOf(a), names);
    if (!warning.isEmpty()) Tell(warning);
}

// The newest line goes on top, so the list reads from the bottom up.
void CSendCardModeDlg::InsertLine(const QString& line) {
    m_list->insertItem(0, line);
}

}  // namespace lt::screensetup
