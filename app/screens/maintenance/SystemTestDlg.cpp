/*
 * Builds the system information dialog: summary lines and a drive list filled once during
 * construction, and a detail box that the buttons fill with a fresh report on each click. The
 * controls are kept in lists and found again by number, so a control has to be created before it
 * is connected or written to. Files are read below m_root, while drive sizes are asked of the
 * running system. The CPU usage line is driven by a timer that compares successive tick counts.
 */
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "ltapp/maintenance/SystemTestDlg.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"

namespace lt::maintenance {
namespace {

constexpr int kDialogId = 272;
constexpr int kDetail = 1416, kDetailBox = 1417;
constexpr int kOsLine = 1431, kCpuLine = 1432, kMemoryLine = 1433, kCountsLine = 1436, kCapacityLine = 1437;
constexpr int kDriveList = 1435;
constexpr int kCpuUsageLine = 1429;
constexpr int kCpuUsagePeriodMs = 1000;

// The dialog constructed last. The usage timer reaches its dialog through this pointer, and it is
// null when that dialog is gone.
CSystemTestDlg* g_current = nullptr;

QString Text(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

// Returns the whole file with its newlines, despite the name; callers trim it or pick out lines
// themselves.
QString ReadLine(const QString& root, const QString& relative, bool* ok = nullptr) {
    QFile f(QDir(root).filePath(relative));
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    return opened ? QString::fromUtf8(f.readAll()) : QString();
}

// mountinfo writes blanks, tabs, newlines and backslashes as octal escapes.
QString Unescape(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape is a backslash and three octal digits: "My\040Disk" becomes "My Disk". One
        // that is cut short or not octal is kept as written.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // Decoded after the bytes are joined, so UTF-8 characters of several bytes stay whole.
    return QString::fromUtf8(out);
}

struct SDrive {
    // The values index both the counters and the label keys in FillDrives, so their order must
    // match there.
    enum Kind { kFixed, kRemovable, kCdRom } kind = kFixed;
    QString name;
    // The two sizes mean something just when this is set.
    bool sized = false;
    uint64_t totalMB = 0, freeMB = 0;
};

// The block devices under root with their mount points, in name order; a
// device without one is listed by its node, unsized.
std::vector<SDrive> BlockDrives(const QString& root) {
    std::multimap<QString, QString> mounts;  // "major:minor" -> mount point, in mountinfo order
    QFile info(QDir(root).filePath(QStringLiteral("proc/self/mountinfo")));
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // The third field is the device number and the fifth the mount point. Shorter lines,
            // such as the empty last one, are passed over.
            if (f.size() >= 5) mounts.emplace(QString::fromLatin1(f[2]), Unescape(f[4]));
        }
    std::vector<SDrive> drives;
    const QDir block(QDir(root).filePath(QStringLiteral("sys/block")));
    for (const QString& name :
         block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString base = QStringLiteral("sys/block/") + name;
        // Loop, RAM and mapper devices have no device of their own.
        if (!QFileInfo::exists(QDir(root).filePath(base + QStringLiteral("/device")))) continue;
        SDrive::Kind kind = SDrive::kFixed;
        // SCSI type 5 is an optical drive. It is tested before the removable flag, which such
        // drives set too and which would otherwise class them as removable.
        if (ReadLine(root, base + QStringLiteral("/device/type")).trimmed() == u"5")
            kind = SDrive::kCdRom;
        else if (ReadLine(root, base + QStringLiteral("/removable")).trimmed() == u"1")
            kind = SDrive::kRemovable;
        // The disk itself comes first, for file systems made without partitions. Its partitions
        // follow, recognised by subdirectories that begin with the disk's name, such as sda1
        // within sda.
        QStringList devices{ReadLine(root, base + QStringLiteral("/dev")).trimmed()};
        const QDir disk(QDir(root).filePath(base));
        for (const QString& part : disk.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (part.startsWith(name))
                devices << ReadLine(root, base + QLatin1Char('/') + part + QStringLiteral("/dev")).trimmed();
        bool mounted = false;
        for (const QString& dev : devices) {
            const auto [first, last] = mounts.equal_range(dev);
            // Partitions that are not mounted, swap among them, give no row of their own.
            if (dev.isEmpty() || first == last) continue;
            mounted = true;
            SDrive d;
            d.kind = kind;
            // Equal keys keep their insertion order, so this is the first mount in mountinfo.
            // Further mounts of the same device are ignored, which keeps its space from being
            // counted twice.
            d.name = first->second;
            struct statvfs s {};
            // The path is used as it stands, without root, so the sizes are those of the running
            // system. On failure the drive is still listed, without sizes.
            if (statvfs(QFile::encodeName(d.name).constData(), &s) == 0) {
                d.sized = true;
                // Block counts are in units of f_frsize: 2621440 blocks of 4096 bytes give 10240
                // MB. The free figure uses f_bavail, which leaves out blocks reserved for the
                // superuser.
                d.totalMB = (uint64_t(s.f_blocks) * s.f_frsize) >> 20;
                d.freeMB = (uint64_t(s.f_bavail) * s.f_frsize) >> 20;
            }
            drives.push_back(d);
        }
        if (!mounted) {
            // A disk with nothing mounted still gets one row and is counted in its kind.
            SDrive d;
            d.kind = kind;
            d.name = QStringLiteral("/dev/") + name;
            drives.push_back(d);
        }
    }
    return drives;
}

// The busy and total ticks of the first line of proc/stat.
bool CpuTicks(const QString& root, uint64_t& busy, uint64_t& total) {
    bool ok = false;
    const QString text = ReadLine(root, QStringLiteral("proc/stat"), &ok);
    // simplified() also folds the two blanks after "cpu", which would otherwise shift the fields
    // by one.
    const QStringList f = text.section(QLatin1Char('\n'), 0, 0).simplified().split(QLatin1Char(' '));
    // On failure busy and total are left as the caller had them.
    if (!ok || f.size() < 5 || f[0] != u"cpu") return false;
    total = 0;
    for (qsizetype i = 1; i < f.size(); ++i) total += f[i].toULongLong();
    // Waiting for I/O counts as idle where the kernel reports it. "cpu 100 0 50 800 50" gives a
    // total of 1000, 850 idle and 150 busy.
    const uint64_t idle = f[4].toULongLong() + (f.size() > 5 ? f[5].toULongLong() : 0);
    busy = total > idle ? total - idle : 0;
    return true;
}

}  // namespace

CSystemTestDlg* CSystemTestDlg::Current() {
    return g_current;
}

CSystemTestDlg::CSystemTestDlg(SVideoProbes probes, QWidget* parent, const QString& root)
    : QDialog(parent), m_probes(probes), m_root(root) {
    // A second dialog takes over from the first, whose destructor then leaves the pointer alone.
    g_current = this;
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (int id : {kOsLine, kCpuLine, kMemoryLine}) {
        auto* l = new QLabel(this);
        ui::SetControlId(l, id);
        layout->addWidget(l, row++, 0, 1, 6);
        // Line() searches this list, so a label missing from it cannot be reached by number.
        m_lines.push_back(l);
    }
    m_drives = new QTreeWidget(this);
    ui::SetControlId(m_drives, kDriveList);
    m_drives->setRootIsDecorated(false);
    m_drives->setAllColumnsShowFocus(true);
    layout->addWidget(m_drives, row++, 0, 1, 6);
    for (int id : {kCountsLine, kCapacityLine}) {
        auto* l = new QLabel(this);
        ui::SetControlId(l, id);
        layout->addWidget(l, row++, 0, 1, 6);
        m_lines.push_back(l);
    }
    m_detailBox = new QGroupBox(this);
    ui::SetControlId(m_detailBox, kDetailBox);
    m_detail = new QPlainTextEdit(m_detailBox);
    ui::SetControlId(m_detail, kDetail);
    m_detail->setReadOnly(true);
    (new QVBoxLayout(m_detailBox))->addWidget(m_detail);
    layout->addWidget(m_detailBox, row++, 0, 1, 6);

    const std::pair<int, const char*> shown[] = {
        {1418, "CPU"}, {1419, "Memory"}, {1423, "SoundCard"}, {1425, "Video Adapter"}, {1426, "Network"},
    };
    int column = 0;
    for (const auto& [id, label] : shown) {
        auto* b = new QPushButton(QString::fromLatin1(label), this);
        ui::SetControlId(b, id);
        layout->addWidget(b, row, column++);
        m_buttons.push_back(b);
    }
    ++row;
    // Hidden and disabled in the template; their reports stay.
    for (int id : {1415, 1420, 1421, 1422, 1424, 1427, 1428, 1, 2}) {
        auto* b = new QPushButton(this);
        ui::SetControlId(b, id);
        // Although hidden, these buttons must exist: the connections below dereference what
        // Button() returns.
        b->hide();
        b->setEnabled(false);
        m_buttons.push_back(b);
    }
    auto* usage = new QLabel(this);
    ui::SetControlId(usage, kCpuUsageLine);
    usage->hide();
    m_lines.push_back(usage);
    layout->addWidget(usage, row, 0, 1, 6);

    // The collector is built within the click handler, so each click reads the system again. The
    // same holds for the other reports.
    connect(Button(1418), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("CPU"), CTestCPU(m_root).Report()); });
    connect(Button(1419), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("Memory"), CTestMemory(m_root).Report()); });
    connect(Button(1423), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("SoundCard"), CTestSoundCard().Report()); });
    connect(Button(1425), &QPushButton::clicked, this, [this] {
        const CTestDisplayCard video(m_root);
        const int w = m_probes.maxTexture.width(), h = m_probes.maxTexture.height();
        // The probe results were handed in at construction and do not change while the dialog is
        // open, unlike the driver data read above.
        const HRESULT status = m_probes.videoRendererStatus;
        Show(QStringLiteral("Video Adapter"),
             QStringLiteral("Video BIOS Date: %1\r\r\n").arg(video.biosDate) +
                 QStringLiteral("Video BIOS Version: %1\r\n").arg(video.biosVersion) +
                 QString::asprintf("maxlen=%d\r\r\n", w) +
                 QString::asprintf("maxsize=%d*%d=%d\r\r\n", w, h, w * h) +
                 QString::asprintf("Pow2=%d\r\nvmr9=%d code=0x%.8x\r\n", int(m_probes.mustPow2Texture),
                                   int(LT_SUCCEEDED(status)), unsigned(status)));
    });
    // The empty title leaves the box with the heading of whichever report was shown before.
    connect(Button(1426), &QPushButton::clicked, this, [this] { Show(QString(), NetworkReport(m_root)); });
    connect(Button(1415), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("All Device"), AllDevicesReport()); });
    connect(Button(1420), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("BIOS"), CTestBIOS(m_root).Report()); });
    connect(Button(1421), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("Keyboard"), CTestKeyboard().Report()); });
    connect(Button(1422), &QPushButton::clicked, this,
            [this] { Show(QStringLiteral("Mouse"), CTestMouse().Report()); });
    m_cpuTimer = new QTimer(this);
    m_cpuTimer->setInterval(kCpuUsagePeriodMs);
    connect(m_cpuTimer, &QTimer::timeout, this, [] {
        if (CSystemTestDlg* current = Current()) current->OnCpuTick();
    });
    connect(Button(1427), &QPushButton::clicked, this, [this] {
        // Takes the starting sample, so the first tick a second later already has something to
        // compare with. If the read fails, that tick just stores a sample.
        m_haveLast = CpuTicks(m_root, m_lastBusy, m_lastTotal);
        m_cpuTimer->start();
    });
    connect(Button(1428), &QPushButton::clicked, this, [this] { m_cpuTimer->stop(); });

    // 1, 2: the template's own texts first, then what is read.
    ui::Translator().TranslateWindow(this, kDialogId);
    m_drives->setHeaderLabels({Text("IDD272_DISK12"), Text("IDD272_DISK13"), Text("IDD272_DISK14"),
                               Text("IDD272_DISK15"), Text("IDD272_DISK16"), Text("IDD272_DISK17")});
    m_drives->header()->setDefaultAlignment(Qt::AlignLeft);
    m_drives->setColumnWidth(0, 50);
    for (int c = 1; c < 6; ++c) m_drives->setColumnWidth(c, 75);
    FillSummary();
    FillDrives();
}

CSystemTestDlg::~CSystemTestDlg() {
    m_cpuTimer->stop();
    // Cleared only by the dialog it points to, so closing an older one does not disconnect a newer
    // one.
    if (g_current == this) g_current = nullptr;
}

// Null for an unknown number. The callers here use the result unchecked, so the constructor must
// have created the control.
QLabel* CSystemTestDlg::Line(int control) const {
    for (QLabel* l : m_lines)
        if (ui::ControlId(l) == control) return l;
    return nullptr;
}

QPushButton* CSystemTestDlg::Button(int control) const {
    for (QPushButton* b : m_buttons)
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

bool CSystemTestDlg::CpuUsageRunning() const {
    return m_cpuTimer->isActive();
}

void CSystemTestDlg::Show(const QString& title, const QString& report) {
    // An empty title means that the present one is kept.
    if (!title.isEmpty()) m_detailBox->setTitle(title);
    QString text = report;
    // Removing the carriage returns makes both "\r\n" and the "\r\r\n" of the video report a
    // single line break.
    text.replace(QStringLiteral("\r"), QString());
    m_detail->setPlainText(text);
}

void CSystemTestDlg::FillSummary() {
    // 3. The system's name and its kernel as the service pack; the template
    // stays when they cannot be read.
    QString pretty;
    // Runs through the whole file, so the last PRETTY_NAME line would win; its surrounding quotes
    // are removed.
    for (const QString& line : ReadLine(m_root, QStringLiteral("etc/os-release")).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("PRETTY_NAME=")))
            pretty = line.mid(12).trimmed().remove(QLatin1Char('"'));
    if (!pretty.isEmpty())
        Line(kOsLine)->setText(Text("IDD272_OSVERSION") + pretty + QStringLiteral("  ") +
                               ReadLine(m_root, QStringLiteral("proc/sys/kernel/osrelease")).trimmed());
    // 4.
    const CTestMemory memory(m_root);
    // asprintf reads %s as UTF-8, hence the conversions; the temporary byte arrays live until the
    // statement ends. The third figure is this process's free address space, not the page file.
    Line(kMemoryLine)
        ->setText(QString::asprintf("%s %ld MB,%s %ld MB,%s %ld MB", Text("IDD272_MEM1").toUtf8().constData(),
                                    long(memory.totalPhysical >> 20),
                                    Text("IDD272_MEM2").toUtf8().constData(), long(memory.freePhysical >> 20),
                                    Text("IDD272_MEM3").toUtf8().constData(),
                                    long(memory.freeVirtual >> 20)));
    // 6.
    bool opened = false;
    const QString cpuinfo = ReadLine(m_root, QStringLiteral("proc/cpuinfo"), &opened);
    QString model;
    bool found = false;
    for (const QString& line : cpuinfo.split(QLatin1Char('\n'))) {
        // Matches the whole key before the colon and stops at the first processor's entry.
        if (line.section(QLatin1Char(':'), 0, 0).trimmed() != u"model name") continue;
        model = line.section(QLatin1Char(':'), 1).trimmed().left(1024);
        found = true;
        break;
    }
    // Tells an unreadable file from one without a model name, which is usual on some non-x86
    // processors. In the model text runs of three blanks are deleted, not shortened to one.
    if (!opened)
        Line(kCpuLine)->setText(QStringLiteral("Open error"));
    else if (!found)
        Line(kCpuLine)->setText(QStringLiteral("Query error"));
    else
        Line(kCpuLine)->setText(Text("IDD272_CPUINFO") + model.remove(QStringLiteral("   ")));
}

// Adds rows without clearing the list, so a second call would show each drive twice; the
// constructor calls it once.
void CSystemTestDlg::FillDrives() {
    int counts[3] = {};
    uint64_t totalMB = 0, freeMB = 0;
    for (const SDrive& d : BlockDrives(m_root)) {
        static const char* const kKeys[] = {"IDD272_DISK1", "IDD272_DISK2", "IDD272_DISK3"};
        ++counts[d.kind];
        auto* item = new QTreeWidgetItem(m_drives);
        item->setText(0, Text(kKeys[d.kind]) + d.name);
        // An unsized drive has been counted and named by now; its other columns stay empty.
        if (!d.sized) continue;
        // Limits free to the total so that the unsigned result cannot wrap.
        const uint64_t used = d.totalMB - std::min(d.freeMB, d.totalMB);
        // Fractions are dropped: 1000 of 3000 MB shows 33% used. The free column is 100 minus
        // this, 67%, so the pair always adds up to 100.
        const int usedPercent = d.totalMB ? int(double(used) / double(d.totalMB) * 100.0) : 0;
        item->setText(1, GigabytesText(d.totalMB));
        item->setText(2, GigabytesText(used));
        item->setText(3, GigabytesText(d.freeMB));
        item->setText(4, QString::number(usedPercent) + QLatin1Char('%'));
        item->setText(5, QString::number(100 - usedPercent) + QLatin1Char('%'));
        // The capacity line covers fixed drives alone; removable and optical ones appear just in
        // the list and the counts.
        if (d.kind == SDrive::kFixed) {
            totalMB += d.totalMB;
            freeMB += std::min(d.freeMB, d.totalMB);
        }
    }
    const QString unit = Text("IDD272_DISK5");
    // arg() fills the lowest marker left, so the calls must follow the text: label, count and unit
    // for fixed, optical and then removable drives, which is not the order of the enum.
    Line(kCountsLine)
        ->setText(QStringLiteral("%1 %2 %3,%4 %5 %6,%7 %8 %9")
                      .arg(Text("IDD272_DISK6"))
                      .arg(counts[SDrive::kFixed])
                      .arg(unit, Text("IDD272_DISK7"))
                      .arg(counts[SDrive::kCdRom])
                      .arg(unit, Text("IDD272_DISK8"))
                      .arg(counts[SDrive::kRemovable])
                      .arg(unit));
    // Each figure is cut to whole GB by itself, so they need not add up: 2048 MB with 1000 free
    // shows 2 in all, 1 used and 0 free.
    Line(kCapacityLine)
        ->setText(QStringLiteral("%1 %2GB,%3 %4GB, %5 %6GB")
                      .arg(Text("IDD272_DISK9"))
                      .arg(totalMB / 1024)
                      .arg(Text("IDD272_DISK10"))
                      .arg((totalMB - freeMB) / 1024)
                      .arg(Text("IDD272_DISK11"))
                      .arg(freeMB / 1024));
}

void CSystemTestDlg::OnCpuTick() {
    uint64_t busy = 0, total = 0;
    QLabel* line = Line(kCpuUsageLine);
    // The last sample is kept on failure and the timer runs on, so the next good reading covers
    // the longer interval.
    if (!CpuTicks(m_root, busy, total)) {
        line->setText(QStringLiteral("get System performance information Failed"));
        return;
    }
    // Needs an earlier sample and a total that has grown, which also rules out division by zero.
    // From 150 of 1000 to 190 of 1100 ticks, 40 of 100 were busy, so 40% is shown.
    if (m_haveLast && total > m_lastTotal) {
        // The idle counters can make busy drop slightly between samples; that counts as 0 instead
        // of wrapping.
        const uint64_t busyDelta = busy > m_lastBusy ? busy - m_lastBusy : 0;
        line->setText(QString::asprintf("CPU Usage: %3d%%", int(busyDelta * 100 / (total - m_lastTotal))));
    }
    m_lastBusy = busy;
    m_lastTotal = total;
    m_haveLast = true;
}

void CSystemTestDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // The base class closes the dialog on Escape.
            QDialog::keyPressEvent(event);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Passed on to QDialog, it could press one of the dialog's buttons.
            return;  // Enter closes nothing here
        default:
            break;
    }
    // Made from the key alone, so modifiers held with it do not appear in the name.
    const QString name = QKeySequence(event->key()).toString(QKeySequence::NativeText);
    ui::ShowShellMessage(
        {QString(), name, QMessageBox::Information, QMessageBox::Ok, QString(), Qt::PlainText});
}

}  // namespace lt::maintenance
