/*
 * Answers start-up questions from the system (rights, uptime, file sizes, free space), empties
 * folders and runs a delay the user can break off. The functions keep no state between calls.
 * CleanTempFolder joins the folder helpers: it measures first and calls EmptyFolder only when a
 * limit is crossed.
 */
#include "StartupChecks.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QThread>
#include <vector>

#include "ltapp/ui/LangText.h"
#include "ltplatform/protect/protect.h"
#include "zk4controls/ProgressDlg.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;

bool InGroup(gid_t gid) {
    if (getegid() == gid) return true;
    // The first call only asks for the count. The effective group is tested before it, because
    // getgroups need not list that one.
    const int n = getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n), gid_t(0));
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid) return true;
    return false;
}

// Catches Escape among the events the delay loop dispatches.
class EscapeFilter : public QObject {
public:
    bool pressed = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            pressed = true;
            // Answering true swallows the key, so no dialog or widget handles the same Escape as
            // well.
            return true;
        }
        return false;
    }
};

}  // namespace

bool IsRunAsAdmin() {
    if (geteuid() == 0) return true;
    const int64_t gid = lt::protect::SystemGroupId();
    // The sign is tested before the cast, as a negative answer would otherwise turn into some
    // large group number.
    return gid >= 0 && InGroup(gid_t(gid));
}

int64_t UptimeMs() {
    bool ok = false;
    const qlonglong seam = qEnvironmentVariable("LUMENTIDE_UPTIME_MS").toLongLong(&ok);
    if (ok) return seam;
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // 12 s and 345678901 ns give 12000 + 345 = 12345; the rest of a millisecond is dropped.
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t GetFolderSize(const QString& folder) {
    int64_t total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        struct stat st {};
        // Allocated blocks would miss a sparse file's claim; its length counts.
        if (::lstat(QFile::encodeName(it.filePath()).constData(), &st) == 0 && S_ISREG(st.st_mode))
            total += int64_t(st.st_size);
    }
    return total;
}

void EmptyFolder(const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(e.filePath());
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        // lstat describes the link itself, so a link to a folder goes to unlink and is never
        // entered. A real folder is emptied first, since rmdir refuses one with entries.
        if (S_ISDIR(st.st_mode)) {
            EmptyFolder(e.filePath());
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
}

int64_t FreeBytes(const QString& path) {
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(path).constData(), &vfs) != 0) return -1;
    // f_bavail counts blocks of f_frsize bytes; both are widened before the multiplication so that
    // large disks do not overflow.
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

void CleanTempFolder(const QString& programFolder) {
    if (programFolder.isEmpty()) return;
    // "Temp" is appended as it stands, so programFolder must end in "/".
    const QString temp = programFolder + QStringLiteral("Temp");
    if (!QDir().mkpath(temp)) return;
    const int64_t size = GetFolderSize(temp);
    const int64_t free = FreeBytes(temp);
    if (free < 0) return;
    // The shift rounds down to whole GiB: 1.9 GiB free gives 1 and empties the folder, 2.0 GiB
    // gives 2 and leaves it.
    if ((free >> 30) <= 1 || (size >> 30) > 1 || size >= 2 * kGiB) EmptyFolder(temp);
}

void DeleteTempPictureFiles(const QString& folder) {
    const QDir dir(folder);
    for (const char* pattern : {"*.mtxtbmp", "*.stxtbmp", "*.tbs"})
        for (const QString& name :
             dir.entryList({QLatin1String(pattern)}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
}

bool RunStartDelay() {
    IProgressDlg* dlg = nullptr;
    // Without a dialog there is no delay, and the start goes on as if it had run out.
    if (LT_FAILED(CreateProcessDlg(&dlg, nullptr)) || !dlg) return true;
    const QString format = LoadLangString(QStringLiteral("VezodedOr4_Lucenta_WaitTime"));
    auto title = [&](int seconds) {
        QString t = format;
        // The number goes into a fresh copy of the text each time, because a replaced "%d" could
        // not be found again.
        t.replace(QLatin1String("%d"), QString::number(seconds));
        dlg->SetTitle(t);
    };
    EscapeFilter filter;
    // Installed on the application, the filter sees the key whichever widget has the focus.
    qApp->installEventFilter(&filter);
    title(30);
    dlg->Begin();
    for (int i = 0; i <= 100; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (filter.pressed) break;
        dlg->Progress(float(i) / 100.0f, -1);
        QThread::msleep(300);
        // Whole seconds left: step 0 gives 30, step 1 gives 29 (29.7 cut), step 100 gives 0.
        title((100 - i) * 30000 / 100000);
    }
    qApp->removeEventFilter(&filter);
    dlg->End(0);
    DestroyProcessDlg(dlg);
    return !filter.pressed;
}

}  // namespace lt::shell
