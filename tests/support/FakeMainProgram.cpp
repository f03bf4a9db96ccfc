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
//   LT_FAKE_MAIN_REBOOT_FIRST  the value of one "reboot=" sent before it (as
//                         a program still registered with a daemon that went)
//   LT_FAKE_MAIN_KEEP_ON_QUIT  "1": a quit request is logged, not obeyed
//   LT_FAKE_MAIN_SINGLE   "1": a second instance is refused (logs "refused")
//   LT_FAKE_MAIN_USERS    "name:password,...", the users allowed to control
//                         this player remotely; when set, every logon (kind 7)
//                         is logged ("logon <bytes received> <controller GUID
//                         hex> <user> <result>") and answered with kind 8:
//                         result 0 and the screens for that user, else -1
//   LT_FAKE_MAIN_SCREENS  the screens of a kind 8, "1920x1080,1280x720"
//                         (at most eight; default one of 1920 x 1080)
//   LT_FAKE_MAIN_COMMAND_RESULT  when set, every command (kind 2) not from
//                         the FTP sender is answered with kind 3 and this result
// A play path (kind 9) is logged with its text: "play <path>".
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <algorithm>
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

void Put32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
}

// A text field of 64 UTF-16 characters, up to its zero.
QString Field64(const QByteArray& b, int at) {
    QString out;
    for (int i = 0; i < 64; ++i) {
        const char16_t c = char16_t(uint8_t(b[at + 2 * i]) | uint8_t(b[at + 2 * i + 1]) << 8);
        if (!c) break;
        out += QChar(c);
    }
    return out;
}

// The kind 8 for a login record (kind 7): the user's check and its screens.
QByteArray LogonAnswer(const QByteArray& record, int32_t* result) {
    const QStringList users = QString::fromUtf8(qgetenv("LT_FAKE_MAIN_USERS")).split(',');
    const bool accepted = users.contains(Field64(record, 18) + ':' + Field64(record, 146));
    *result = accepted ? 0 : -1;
    QByteArray answer(90, '\0');
    answer[0] = 1;
    answer.replace(2, 16, record.mid(2, 16));
    Put32(answer, 18, uint32_t(*result));
    if (!accepted) return answer;
    QString screens = QString::fromUtf8(qgetenv("LT_FAKE_MAIN_SCREENS"));
    if (screens.isEmpty()) screens = QStringLiteral("1920x1080");
    const QStringList list = screens.split(',').mid(0, 8);
    Put32(answer, 22, uint32_t(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        Put32(answer, 26 + 8 * i, list[i].section('x', 0, 0).toUInt());
        Put32(answer, 30 + 8 * i, list[i].section('x', 1, 1).toUInt());
    }
    return answer;
}

// The FTP poller's sender id, {7C003C9D-6097-4C8B-9C00-D7DCD173DBA5}: its commands want no answer.
const QByteArray kFtpSender = QByteArray::fromHex("9d3c007c97608b4c9c00d7dcd173dba5");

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
    uint32_t window = 0;
    callbacks.block = [&window](const SDaemonBlock& b) {
        QString line = QStringLiteral("block %1 %2").arg(b.message, 0, 16).arg(b.block.size());
        if (b.message == kMsgDaemonCommand && b.block.size() >= 38) {
            const uint32_t n = U32(b.block, 34);
            // The header as hex, then the command text.
            // One event a line: the text's own line breaks are written as "\n".
            QString text =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(b.block.constData() + 38), n / 2);
            text.replace(QStringLiteral("\r"), QStringLiteral("\\r"))
                .replace(QStringLiteral("\n"), QStringLiteral("\\n"));
            line += ' ' + QString::fromLatin1(b.block.left(38).toHex()) + ' ' + text;
        }
        Log(line);
        if (b.message == kMsgDaemonPlayPath) {
            const auto* text = reinterpret_cast<const char16_t*>(b.block.constData());
            Log("play " + QString::fromUtf16(text, std::find(text, text + 260, u'\0') - text));
        }
        if (b.message == kMsgDaemonLogon && !qgetenv("LT_FAKE_MAIN_USERS").isEmpty()) {
            int32_t result = 0;
            QByteArray answer = LogonAnswer(b.block, &result);
            Log(QStringLiteral("logon %1 %2 %3 %4")
                    .arg(b.received)
                    .arg(QString::fromLatin1(b.block.mid(2, 16).toHex()), Field64(b.block, 18))
                    .arg(result));
            SendDaemonBlock(8, &answer, window);
        }
        const QByteArray commandResult = qgetenv("LT_FAKE_MAIN_COMMAND_RESULT");
        if (b.message == kMsgDaemonCommand && !commandResult.isEmpty() && b.block.mid(2, 16) != kFtpSender) {
            QByteArray answer = b.block.left(38);
            Put32(answer, 34, uint32_t(commandResult.toInt()));
            SendDaemonBlock(3, &answer, window);
        }
    };
    callbacks.text = [](const QString& t) { Log("text " + t); };
    callbacks.quit = [keepOnQuit] {
        Log("quit");
        if (!keepOnQuit) QCoreApplication::quit();
    };
    if (LT_FAILED(link.Open(callbacks))) return 1;
    window = link.MainWindow();
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Log(QStringLiteral("start %1 %2").arg(window, 0, 16).arg(args.join(' ')));

    bool beating = true;
    auto beat = [&] {
        if (!beating) return;
        for (int kind : {kDaemonTextHandle, kDaemonTextAddress, kDaemonTextProcessId, kDaemonTextIsAlive})
            SendDaemonText(FormatDaemonText(kind, window), window);
    };
    const QByteArray early = qgetenv("LT_FAKE_MAIN_REBOOT_FIRST");
    if (!early.isEmpty()) SendDaemonText("reboot=" + QString::fromUtf8(early), window);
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
