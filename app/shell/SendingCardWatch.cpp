/*
 * Searches for the sending card on a worker thread while the hooks run on the thread that owns the
 * object. Tick or DetectNow leads to Start, whose worker stops the engine, detects and queues
 * Finish, which reports, restarts the sender and clears m_busy. That flag is what keeps a second
 * search from starting in between.
 */
#include "SendingCardWatch.h"

#include <QMetaObject>

#include "ltapp/output/SenderEvents.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::shell {

CSendingCardWatch::CSendingCardWatch(SHooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {}

CSendingCardWatch::~CSendingCardWatch() {
    // The worker uses this object, and destroying a joinable std::thread would end the program, so
    // a running search is waited for.
    if (m_worker.joinable()) m_worker.join();
}

void CSendingCardWatch::Tick(uint32_t tickCount) {
    using namespace lt::output;
    if (AnswerSeen() && SendingCardState().port != 0) return;
    if (IZk4ScreenSetup* setup = m_hooks.screenSetup ? m_hooks.screenSetup() : nullptr) {
        uint32_t level = 0;
        setup->AddMonitorRecord(nullptr, kSendingCardRecordBytes, 0, 0, int32_t(0xFFFFFFFF), &level);
    }
    if (m_hooks.showAlarmIcon) m_hooks.showAlarmIcon(kIconAlarm2);
    m_level = 2;
    // The interval grows with the counter: 1 gives every 10th tick, 2 every 20th, 30 every 160th.
    // Counter 0 means the retries have ended.
    if (m_retry == 0 || tickCount % uint32_t((m_retry / 2 + 1) * 10) != 0) return;
    // One detection at a time: a tick that falls due meanwhile starts none.
    if (m_busy.load()) return;
    Start(true, true);
}

void CSendingCardWatch::DetectNow() {
    if (m_busy.load()) return;
    Start(false, false);
}

void CSendingCardWatch::Start(bool usbFirst, bool pause) {
    // The last worker has already queued its Finish, so this wait is short; assigning to a
    // joinable thread would terminate.
    if (m_worker.joinable()) m_worker.join();
    m_busy = true;
    if (pause && m_hooks.pauseDetector) m_hooks.pauseDetector();
    // The counter advances as the attempt starts.
    if (++m_retry > kLastRetry) m_retry = 0;
    m_worker = std::thread([this, usbFirst, pause] {
        Zk4ClearSendCache();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        std::array<uint8_t, 114> record{};
        lt::output::InitSendingCardRecord(record.data());
        int port = usbFirst ? lt::output::kSendingCardUsb : 0;
        bool found = Zk4DetectSendingCard(&port, 0, record.data(), int(record.size())) == 0;
        if (!found && usbFirst) {
            // The port is both input and output, so it is set back to 0, every port, before the
            // second search.
            port = 0;
            found = Zk4DetectSendingCard(&port, 0, record.data(), int(record.size())) == 0;
        }
        if (!found) port = 0;
        // Dropped when the watch goes first: it joins this thread.
        QMetaObject::invokeMethod(
            this, [this, port, record, pause] { Finish(port, record, pause); }, Qt::QueuedConnection);
    });
}

void CSendingCardWatch::Finish(int32_t port, std::array<uint8_t, 114> record, bool resume) {
    if (m_hooks.result) m_hooks.result(port, record.data());
    if (m_hooks.restartSender) m_hooks.restartSender();
    if (resume && m_hooks.resumeDetector) m_hooks.resumeDetector();
    // Cleared last, so a DetectNow called from one of the hooks above does nothing.
    m_busy = false;
}

}  // namespace lt::shell
