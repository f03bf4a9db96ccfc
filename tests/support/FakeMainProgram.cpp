// A main program as the daemon sees it: one window endpoint, the
// registration texts and "is_alive=" every 400 ms, single instance, and a log
// of what the daemon hands it. Environment:
//   LT_FAKE_MAIN_LOG      file the events are appended to, one line each,
//                         "<pid> <event> ..." (start, refused, text, block, quit)
//   LT_FAKE_MAIN_CONTROL  folder of order files, one per process named by its
//                         pid, read as it grows: "stop" (no more
//                         heartbeats), "send <text>", "kind4", "junk-alive"
//                         (is_alive=TRUE in 100 bytes with junk after its
//                         zero), "answer <kind> <bytes> <offset of n or -1>"
//                         (a zero block, n = 5), "exit"
//   LT_FAKE_MAIN_REBOOT   the value of one "reboot=" sent after registering
//   LT_FAKE_MAIN_KEEP_ON_QUIT  "1": a quit request is logged, not obeyed
//   LT_FAKE_MAIN_SINGLE   "1": a second instance is refused (logs "refused")
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "DaemonLink.h"

namespace {

void Log(const QString& line) {
    const QByteArray path = qgetenv("LT_FAKE_MAIN_LOG");
    if (path.isEmpty()) return;
    const QByteArray text = (QString::number(getpid()) + ' ' + line + '\n').toUtf8();
    const int fd = open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!write(fd, text.constData(), size_t(text.size()));
    close(fd);
}

uint32_t U32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string folder;
    if (LT_FAILED(lt::copydata::RuntimeFolder(&folder))) return 1;
    if (qgetenv("LT_FAKE_MAIN_SINGLE") == "1") {
        const int lock = open((folder + "fake-main.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            Log("refused");
            return 0;
        }
    }

    CDaemonLink link;
    const bool keepOnQuit = qgetenv("LT_FAKE_MAIN_KEEP_ON_QUIT") == "1";
    CDaemonLink::SCallbacks callbacks;
    callbacks.block = [](const SDaemonBlock& b) {
        QString line = QStringLiteral("block %1 %2").arg(b.message, 0, 16).arg(b.block.size());
        if (b.message == kMsgDaemonCommand && b.block.size() >= 38) {
            const uint32_t n = U32(b.block, 34);
            // The header as hex, then the command text.
            line += ' ' + QString::fromLatin1(b.block.left(38).toHex()) + ' ' +
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(b.block.constData() + 38), n / 2);
        }
        Log(line);
    };
    callbacks.text = [](const QString& t) { Log("text " + t); };
    callbacks.quit = [keepOnQuit] {
        Log("quit");
        if (!keepOnQuit) QCoreApplication::quit();
    };
    if (LT_FAILED(link.Open(callbacks))) return 1;
    const uint32_t window = link.MainWindow();
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Log(QStringLiteral("start %1 %2").arg(window, 0, 16).arg(args.join(' ')));

    bool beating = true;
    auto beat = [&] {
        if (!beating) return;
        for (int kind : {kDaemonTextHandle, kDaemonTextAddress, kDaemonTextProcessId, kDaemonTextIsAlive})
            SendDaemonText(FormatDaemonText(kind, window), window);
    };
    beat();
    const QByteArray reboot = qgetenv("LT_FAKE_MAIN_REBOOT");
    if (!reboot.isEmpty()) SendDaemonText("reboot=" + QString::fromUtf8(reboot), window);
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    heartbeat.start(400);

    const QString controlFolder = QString::fromLocal8Bit(qgetenv("LT_FAKE_MAIN_CONTROL"));
    const QString controlPath =
        controlFolder.isEmpty() ? QString() : controlFolder + '/' + QString::number(getpid());
    qint64 readUpTo = 0;
    QTimer control;
    QObject::connect(&control, &QTimer::timeout, [&] {
        QFile file(controlPath);
        if (controlPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
        file.seek(readUpTo);
        const QByteArray fresh = file.readAll();
        const qsizetype end = fresh.lastIndexOf('\n');
        if (end < 0) return;
        readUpTo += end + 1;
        for (const QByteArray& line : fresh.left(end).split('\n')) {
            const QString order = QString::fromUtf8(line).trimmed();
            if (order == "stop") {
                beating = false;
            } else if (order.startsWith("send ")) {
                SendDaemonText(order.mid(5), window);
            } else if (order == "kind4") {
                SendDaemonBlock(4, nullptr, window);
            } else if (order == "junk-alive") {
                QByteArray block(100, 'J');
                const QString alive = QStringLiteral("is_alive=TRUE");
                std::memcpy(block.data(), alive.utf16(), size_t(alive.size()) * 2);
                block[alive.size() * 2] = 0;
                block[alive.size() * 2 + 1] = 0;
                SendDaemonBlock(1, &block, window);
            } else if (order.startsWith("answer ")) {
                // A zero block of a kind for a controller: "answer <kind> <bytes> <offset of n or -1>".
                const QStringList f = order.split(' ');
                QByteArray block(f.value(2).toInt(), '\0');
                const int at = f.value(3).toInt();
                if (at >= 0 && at < block.size()) block[at] = 5;
                SendDaemonBlock(f.value(1).toUInt(), &block, window);
            } else if (order == "exit") {
                QCoreApplication::quit();
            }
            Log("did " + order);
        }
    });
    control.start(50);
    return app.exec();
}
