/*
 * Builds the three-page settings sheet and ties its controls to the shared configuration. The
 * constructors create the controls under numeric ids, and each InitDialog later finds them by id
 * and fills them from the configuration, so it needs the constructor's full set. The general and
 * operation pages store a change as soon as the user makes it, some also telling the main window
 * or the backup countdown. The network page holds its edits back until its save button writes them
 * all, saves the configuration and notifies the daemon.
 */
#include "SWSettingProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "DaemonLink.h"
#include "HotKeys.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
namespace {

constexpr uint32_t kMsgTopMost = 1259, kMsgShowMouse = 1260, kMsgTableCloth = 1261;
constexpr uint32_t kMsgPlayModeChanged = 1264, kMsgCheckPlayMode = 1265;
constexpr uint32_t kMsgFrameRate = 1301, kMsgRealTimeMonitor = 1831;
constexpr int kLineSpaceMost = 342;
// Names on the FTP server, user names and passwords stay below this.
constexpr int kNameLimit = 64;

template <typename T>
T* Make(QWidget* page, int id) {
    auto* w = new T(page);
    ui::SetControlId(w, id);
    return w;
}

QTime TimeOf(const SYSTEMTIME& t) {
    return QTime(t.wHour, t.wMinute, t.wSecond);
}
// Replaces the time of day and keeps the date fields of t, so a stored start, end or reboot time
// changes only in its clock part. Milliseconds become 0.
SYSTEMTIME WithTime(SYSTEMTIME t, const QTime& time) {
    t.wHour = uint16_t(time.hour());
    t.wMinute = uint16_t(time.minute());
    t.wSecond = uint16_t(time.second());
    t.wMilliseconds = 0;
    return t;
}

using Setter = void (CZk4Config::*)(BOOL);

// A check box that stores its state at every click.
QCheckBox* WriteThrough(QWidget* page, int id, CZk4Config* config, Setter setter) {
    auto* box = Make<QCheckBox>(page, id);
    // clicked comes from the user's clicks and not from setChecked, so InitDialog can set the
    // boxes without writing the values back.
    QObject::connect(box, &QCheckBox::clicked, page,
                     [config, setter](bool on) { (config->*setter)(on ? 1 : 0); });
    return box;
}

QPushButton* MakeButton(QWidget* page, int id) {
    auto* b = Make<QPushButton>(page, id);
    // Enter in a page does nothing: no button of the sheet is its default.
    b->setAutoDefault(false);
    return b;
}

// The folder chosen through the host's prompter; empty when none.
QString ChooseFolder(const QString& start) {
    // Without a prompter the result is empty, which callers treat like a cancelled choice: they
    // change nothing.
    IHostPrompter* prompter = GetHostPrompter();
    return prompter ? prompter->ChooseFolder(QString(), start) : QString();
}

}  // namespace

// Searches the page's descendants only, so pages may reuse ids: 1012 is one box on the general
// page and another on the operation page. Callers cast the result and use it without a null check,
// so an id asked for must have been created in the constructor with the type it is cast to.
QWidget* CSettingsPage::Control(int id) const {
    for (QWidget* w : findChildren<QWidget*>())
        if (ui::ControlId(w) == id) return w;
    return nullptr;
}

// ---------------------------------------------------------------------------
// General page

CSWSetting1::CSWSetting1(const SSettingsHost& host, QWidget* parent) : CSettingsPage(parent), m_host(host) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Puts a control in the next row, across both columns by default. Rows with two controls
    // bypass it and advance the row themselves, at the second control.
    auto add = [&](QWidget* w, int column = 0, int span = 2) { grid->addWidget(w, row++, column, 1, span); };
    auto check = [&](int id, Setter setter) {
        QCheckBox* box = WriteThrough(this, id, m_host.config, setter);
        add(box);
        return box;
    };
    check(1009, &CZk4Config::SetAppAutoRun);
    check(1010, &CZk4Config::SetIsStartAutoPlay);
    auto* usb = check(1374, &CZk4Config::SetIsUsbPlay);
    // Slots run in the order they were connected, and WriteThrough connected first. The setting is
    // therefore stored before this slot runs, and likewise before the messages that the boxes
    // below send through Tell.
    connect(usb, &QCheckBox::clicked, this, [this](bool on) { OnUsbPlay(on); });
    check(1866, &CZk4Config::SetIsCopyFirst);
    auto* dest = Make<QLineEdit>(this, 1864);
    dest->setReadOnly(true);
    grid->addWidget(dest, row, 0);
    auto* browse = MakeButton(this, 1867);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, [this] { ChooseCopyDest(); });
    grid->addWidget(browse, row++, 1);
    auto* mouse = check(1012, &CZk4Config::SetIsShowMouse);
    connect(mouse, &QCheckBox::clicked, this, [this] { Tell(kMsgShowMouse); });
    auto* top = check(1014, &CZk4Config::SetIsScrnWndTopMost);
    connect(top, &QCheckBox::clicked, this, [this] { Tell(kMsgTopMost); });
    check(1015, &CZk4Config::SetIsStartMinimize);
    auto* cloth = check(1373, &CZk4Config::SetIsShowTableCloth);
    connect(cloth, &QCheckBox::clicked, this, [this] { Tell(kMsgTableCloth); });
    check(1375, &CZk4Config::SetAllowMultiApp);
    check(1376, &CZk4Config::SetIsStartHideScrnWnd);
    check(1377, &CZk4Config::SetRememberPreviewPos);
    check(1378, &CZk4Config::SetAutoHideMouse);
    auto* smooth = Make<QCheckBox>(this, 2137);
    connect(smooth, &QCheckBox::clicked, this, [this](bool on) {
        // The box means the opposite of the setting: ticked stores 0, unticked stores 1.
        // InitDialog inverts it the same way, so both places have to change together.
        m_host.config->SetSendPlayAs25FPS(on ? 0 : 1);
        if (m_host.mainWindow) lt::MessageBus::Post(m_host.mainWindow, kMsgFrameRate, 0, 0);
    });
    add(smooth);
    auto* label = Make<QLabel>(this, 1756);
    auto* mode = Make<QComboBox>(this, 1755);
    grid->addWidget(label, row, 0);
    grid->addWidget(mode, row++, 1);
    // currentIndexChanged also fires when code changes the index, unlike the boxes' clicked. Every
    // change made by code therefore runs under a signal blocker.
    connect(mode, &QComboBox::currentIndexChanged, this, [this](int i) { OnPlayModeChosen(i); });
    auto* warning = Make<QLabel>(this, 1948);
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    warning->setPalette(red);
    warning->setWordWrap(true);
    add(warning);
    // Kept for their numbers; they do nothing.
    for (int id : {1017, 1018}) Make<QCheckBox>(this, id)->hide();
}

void CSWSetting1::InitDialog() {
    CZk4Config& c = *m_host.config;
    ui::Translator().TranslateWindow(this, 250);
    auto* mode = static_cast<QComboBox*>(Control(1755));
    {
        // Clearing, filling and selecting all move the current index. Without the blocker
        // OnPlayModeChosen would take the first added item for a choice by the user and could
        // store it.
        const QSignalBlocker quiet(mode);
        mode->clear();
        for (int i = 1; i <= 3; ++i)
            mode->addItem(ui::LoadLangString(QStringLiteral("Zk4SWSetting1_PlayMode%1").arg(i)));
        // The configuration counts modes from 1 and the combo box from 0, so mode 3 is index 2.
        // m_playMode holds the last accepted index, which a refused choice returns to.
        m_playMode = c.GetPlayMode(m_host.direct3dUsable ? 1 : 0) - 1;
        mode->setCurrentIndex(m_playMode);
    }
    const struct {
        int id;
        bool on;
    } checks[] = {{1009, c.IsAppAutoRun() != 0},
                  {1010, c.IsStartAutoPlay() != 0},
                  {1374, c.IsUsbPlay() != 0},
                  {1866, c.IsCopyFirst() != 0},
                  {1012, c.IsShowMouse() != 0},
                  {1014, c.IsScrnWndTopMost() != 0},
                  {1015, c.IsStartMinimize() != 0},
                  {1373, c.IsShowTableCloth() != 0},
                  {1375, c.IsAllowMultiApp() != 0},
                  {1376, c.IsStartHideScrnWnd() != 0},
                  {1377, c.IsRememberPreviewPos() != 0},
                  {1378, c.IsAutoHideMouse() != 0},
                  {2137, c.IsSendPlayAs25FPS() == 0}};
    for (const auto& k : checks) static_cast<QCheckBox*>(Control(k.id))->setChecked(k.on);
    static_cast<QLineEdit*>(Control(1864))->setText(c.GetCopyDest());
    static_cast<QLabel*>(Control(1948))
        ->setText(ui::LoadLangString(QStringLiteral("Zk4SWSetting1_MultyInstance_Warning")));
    // Setting the box above emitted no clicked, so the controls that depend on it are enabled or
    // disabled here by hand.
    OnUsbPlay(c.IsUsbPlay() != 0);
    // With a sending card the play mode and its label are hidden and box 2137 is shown; without
    // one it is the other way round.
    const bool card = c.IsUseSendCard() != 0;
    Control(1755)->setVisible(!card);
    Control(1756)->setVisible(!card);
    Control(2137)->setVisible(card);
}

void CSWSetting1::OnUsbPlay(bool on) {
    for (int id : {1866, 1864, 1867}) Control(id)->setEnabled(on);
}

void CSWSetting1::ChooseCopyDest() {
    auto* dest = static_cast<QLineEdit*>(Control(1864));
    QString folder = ChooseFolder(dest->text());
    if (folder.isEmpty()) return;
    // The stored folder ends in one added slash when it had none: "/data/show" becomes
    // "/data/show/", while "/data/show/" stays as it is.
    if (!folder.endsWith(u'/')) folder += u'/';
    m_host.config->SetCopyDest(folder);
    dest->setText(folder);
}

void CSWSetting1::Tell(uint32_t message) {
    if (m_host.mainWindow) lt::MessageBus::Send(m_host.mainWindow, message, 0, 0);
}

void CSWSetting1::OnPlayModeChosen(int index) {
    // A negative index means the combo box has no selection. An index equal to the accepted one
    // needs no question to the main window.
    if (index < 0 || index == m_playMode) return;
    // The main window is asked before anything is stored, with the mode counted from 1. A negative
    // answer refuses the change; with no main window the answer counts as 0 and the change goes
    // through.
    const intptr_t answer = m_host.mainWindow ? lt::MessageBus::Send(m_host.mainWindow, kMsgCheckPlayMode,
                                                                     uintptr_t(index + 1), 1)
                                              : 0;
    if (answer < 0) {
        auto* mode = static_cast<QComboBox*>(Control(1755));
        // Going back to the accepted index is itself an index change, so it is kept quiet.
        const QSignalBlocker quiet(mode);
        mode->setCurrentIndex(m_playMode);
        return;
    }
    // Both the accepted index and the configuration are updated before the message goes out, so a
    // receiver that reads the play mode finds the new one.
    m_playMode = index;
    m_host.config->SetPlayMode(index + 1);
    if (m_host.mainWindow) lt::MessageBus::Send(m_host.mainWindow, kMsgPlayModeChanged, 0, 0);
}

// ---------------------------------------------------------------------------
// Operation page

CSWSetting3::CSWSetting3(const SSettingsHost& host, QWidget* parent) : CSettingsPage(parent), m_host(host) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Leaves the row where it is, so that a caller can put a second control beside the box in
    // column 1. Each caller advances the row itself.
    auto check = [&](int id, Setter setter) {
        QCheckBox* box = WriteThrough(this, id, m_host.config, setter);
        grid->addWidget(box, row, 0);
        return box;
    };
    using SetTime = void (*)(CZk4Config&, const QTime&);
    // Makes a row of a check box and a time picker. The box stores its state and switches the
    // picker on or off; a change of the picker's time is stored at once through setTime. A null
    // key means that no message is shown for that state.
    auto timed = [&](int checkId, Setter setCheck, int pickerId, SetTime setTime, const char* onKey,
                     const char* offKey) {
        auto* box = check(checkId, setCheck);
        auto* picker = Make<QTimeEdit>(this, pickerId);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(picker, row++, 1);
        // The keys are captured as bare pointers and read at a later click, so they must outlive
        // the page; string literals do.
        connect(box, &QCheckBox::clicked, this, [picker, onKey, offKey](bool on) {
            picker->setEnabled(on);
            const char* key = on ? onKey : offKey;
            if (key) ui::MessageByKey(QString::fromLatin1(key), QMessageBox::Information);
        });
        // timeChanged fires for setTime calls as well as for the user, which is why InitDialog
        // blocks the picker's signals.
        connect(picker, &QTimeEdit::timeChanged, this,
                [config = m_host.config, setTime](const QTime& t) { setTime(*config, t); });
    };
    check(1010, &CZk4Config::SetIsRebootOnException);
    ++row;
    timed(
        1011, &CZk4Config::SetIsMonitorStart, 1056,
        [](CZk4Config& c, const QTime& t) { c.SetMonitorStartTime(WithTime(c.GetMonitorStartTime(), t)); },
        nullptr, nullptr);
    timed(
        1016, &CZk4Config::SetIsMonitorEnd, 1057,
        [](CZk4Config& c, const QTime& t) { c.SetMonitorEndtTime(WithTime(c.GetMonitorEndtTime(), t)); },
        "IDD252_END_ONTIME_SET", "IDD252_END_ONTIME_CANCLE");
    timed(
        1944, &CZk4Config::SetIsMonitorReboot, 1945,
        [](CZk4Config& c, const QTime& t) { c.SetMonitorRebootTime(WithTime(c.GetMonitorRebootTime(), t)); },
        nullptr, nullptr);
    auto* reload = MakeButton(this, 1943);
    connect(reload, &QPushButton::clicked, this,
            [this] { SendDaemonText(QStringLiteral("reload_config=TRUE"), m_host.daemonSender); });
    grid->addWidget(reload, row++, 0);

    auto* backup = check(1012, &CZk4Config::SetIsAutoBackup);
    auto* interval = Make<QLineEdit>(this, 1003);
    interval->setValidator(new QIntValidator(0, 0x7FFFFFFF, interval));
    grid->addWidget(interval, row++, 1);
    // This slot runs after WriteThrough's, so the new on or off state is already in the
    // configuration when the countdown and the message are handled. The interval passed on is the
    // last stored one, not the text in the edit.
    connect(backup, &QCheckBox::clicked, this, [this, interval](bool on) {
        interval->setEnabled(on);
        // The running countdown follows at once.
        lt::screentools::BackupOnSetting(on, m_host.config->GetBackupInterval());
        if (on)
            ui::MessageByKey(QStringLiteral("IDS_BACKUP_NOTIFY"), QMessageBox::Information, QMessageBox::Ok,
                             {}, GetModuleFolder() + QStringLiteral("bwv_files/backup.tdn"));
    });
    connect(interval, &QLineEdit::textEdited, this, [this](const QString& t) { OnBackupInterval(t); });
    auto* record = check(1013, &CZk4Config::SetIsRecordPlayLog);
    ++row;
    connect(record, &QCheckBox::clicked, this, [](bool on) {
        if (on)
            ui::MessageByKey(QStringLiteral("IDS_RECORD_NOTIFY"), QMessageBox::Information, QMessageBox::Ok,
                             {}, GetModuleFolder() + QStringLiteral("bwv_files/record.txt"));
    });
    const std::pair<int, Setter> plain[] = {{1014, &CZk4Config::SetCanShowHintDialog},
                                            {1405, &CZk4Config::SetIsPermitMoveOutScrn},
                                            {1406, &CZk4Config::SetIsPermitMoveScrnWnd},
                                            {1407, &CZk4Config::SetIsWait30s},
                                            {1855, &CZk4Config::SetIsEnableHotKey}};
    for (const auto& p : plain) {
        check(p.first, p.second);
        ++row;
    }
    auto* keys = MakeButton(this, 2163);
    connect(keys, &QPushButton::clicked, this, [this] { CHotKeys(this, m_host.mainWindow).exec(); });
    grid->addWidget(keys, row++, 0);
    // Kept for their numbers and settings, out of sight.
    check(1856, &CZk4Config::SetIsUseIntelliMoudlue)->hide();
    // Not made by WriteThrough, because its click also has to pass the new state on to the main
    // window, after storing it.
    auto* monitor = Make<QCheckBox>(this, 1857);
    monitor->hide();
    connect(monitor, &QCheckBox::clicked, this, [this](bool on) {
        m_host.config->SetShowLEDRealDec(on ? 1 : 0);
        if (m_host.mainWindow) lt::MessageBus::Send(m_host.mainWindow, kMsgRealTimeMonitor, on ? 1 : 0, 0);
    });
    auto* space = Make<QSlider>(this, 1734);
    space->setOrientation(Qt::Horizontal);
    space->hide();
    connect(space, &QSlider::valueChanged, this, [this](int v) { m_host.config->SetLineSpace(v); });
}

void CSWSetting3::InitDialog() {
    CZk4Config& c = *m_host.config;
    ui::Translator().TranslateWindow(this, 252);
    auto* space = static_cast<QSlider*>(Control(1734));
    {
        // valueChanged writes to the configuration, and setRange as well as setValue can emit it.
        // A stored spacing outside 0 to 342 is shown at the nearer end, and the blocker keeps that
        // clamped value from replacing the stored one.
        const QSignalBlocker quiet(space);
        space->setRange(0, kLineSpaceMost);
        space->setValue(c.GetLineSpace());
    }
    const struct {
        int id;
        bool on;
    } checks[] = {{1010, c.IsRebootOnException() != 0},
                  {1011, c.IsMonitorStart() != 0},
                  {1016, c.IsMonitorEnd() != 0},
                  {1944, c.IsMonitorReboot() != 0},
                  {1012, c.IsAutoBackup() != 0},
                  {1013, c.IsRecordPlayLog() != 0},
                  {1014, c.IsCanShowHintDialog() != 0},
                  {1405, c.IsPermitMoveOutScrn() != 0},
                  {1406, c.IsPermitMoveScrnWnd() != 0},
                  {1407, c.IsWait30s() != 0},
                  {1855, c.IsEnableHotKey() != 0},
                  {1856, c.IsUseIntelliMoudlue() != 0},
                  {1857, false}};
    // Box 1857 starts unticked whatever the configuration holds; the others show their stored
    // state.
    for (const auto& k : checks) static_cast<QCheckBox*>(Control(k.id))->setChecked(k.on);
    const struct {
        int id;
        SYSTEMTIME time;
        bool on;
    } pickers[] = {{1056, c.GetMonitorStartTime(), c.IsMonitorStart() != 0},
                   {1057, c.GetMonitorEndtTime(), c.IsMonitorEnd() != 0},
                   {1945, c.GetMonitorRebootTime(), c.IsMonitorReboot() != 0}};
    for (const auto& p : pickers) {
        auto* picker = static_cast<QTimeEdit*>(Control(p.id));
        // Without the blocker, filling the picker would store the time back, with its milliseconds
        // set to 0 by WithTime.
        const QSignalBlocker quiet(picker);
        picker->setTime(TimeOf(p.time));
        picker->setEnabled(p.on);
    }
    m_interval = c.GetBackupInterval();
    auto* interval = static_cast<QLineEdit*>(Control(1003));
    interval->setText(QString::number(m_interval));
    interval->setEnabled(c.IsAutoBackup() != 0);
}

// Runs at each edit, so typing 15 into an empty field stores 1 and then 15. Empty text does not
// convert and leaves the last interval in force. Each accepted value also goes to the backup
// countdown.
void CSWSetting3::OnBackupInterval(const QString& text) {
    bool ok = false;
    const int32_t v = text.toInt(&ok);
    if (!ok) return;
    m_interval = v;
    m_host.config->SetBackupInterval(v);
    lt::screentools::BackupOnSmallerInterval(v);
}

// ---------------------------------------------------------------------------
// Network page

CSparkmailSetting::CSparkmailSetting(const SSettingsHost& host, QWidget* parent)
    : CSettingsPage(parent), m_host(host) {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds a row with a label and an edit, and returns the edit so that a watcher can be attached.
    // The edits for 1971 and 2005 get none: their text is taken as it stands at saving.
    auto line = [&](int id) {
        auto* edit = Make<QLineEdit>(this, id);
        auto* label = new QLabel(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        return edit;
    };
    // The boxes of this page are plain ones without write-through; OnSave reads their states.
    grid->addWidget(Make<QCheckBox>(this, 1957), row++, 0, 1, 2);
    // The watcher keeps a pointer to the member that holds the last accepted text. The member
    // belongs to the page and the edit is the page's child, so the pointer stays valid while the
    // edit can emit.
    WatchNumber(line(1959), &m_livePort, 65535);
    grid->addWidget(Make<QCheckBox>(this, 2009), row++, 0, 1, 2);
    grid->addWidget(Make<QCheckBox>(this, 1965), row++, 0, 1, 2);
    WatchName(line(1967), &m_ledName, true);
    // The limit is the largest 32-bit unsigned value, which matches the toUInt conversion in
    // OnSave.
    WatchNumber(line(1018), &m_prgInterval, 0xFFFFFFFFu);
    WatchNumber(line(1017), &m_cmdInterval, 0xFFFFFFFFu);
    line(1971);
    WatchNumber(line(1973), &m_ftpPort, 65535);
    WatchName(line(1975), &m_userName, false);
    auto* password = line(1977);
    password->setEchoMode(QLineEdit::Password);
    WatchName(password, &m_password, false);
    auto* anonymous = Make<QCheckBox>(this, 1978);
    grid->addWidget(anonymous, row++, 0, 1, 2);
    connect(anonymous, &QCheckBox::clicked, this, [this](bool on) { OnAnonymous(on); });
    line(2005);
    auto* browse = MakeButton(this, 1019);
    browse->setText(QStringLiteral("..."));
    grid->addWidget(browse, row++, 1);
    connect(browse, &QPushButton::clicked, this, [this] {
        auto* path = static_cast<QLineEdit*>(Control(2005));
        const QString folder = ChooseFolder(path->text());
        // Only the edit changes here; the folder reaches the configuration at the next save.
        if (!folder.isEmpty()) path->setText(folder);
    });
    auto* save = MakeButton(this, 1983);
    save->setText(QStringLiteral("Save"));
    grid->addWidget(save, row++, 1);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
}

QString CSparkmailSetting::DefaultStoragePath() {
    return GetModuleFolder() + QStringLiteral("PrgData/");
}

void CSparkmailSetting::InitDialog() {
    CZk4Config& c = *m_host.config;
    ui::Translator().TranslateWindow(this, 382);
    auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
    auto box = [this](int id) { return static_cast<QCheckBox*>(Control(id)); };
    box(1957)->setChecked(c.GetEnableLive() != 0);
    box(2009)->setChecked(c.GetAllowQuitService() != 0);
    box(1965)->setChecked(c.GetEnalbleFtpManager() != 0);
    box(1978)->setChecked(c.GetEnableFtpAnnoymous() != 0);
    // Each watched value goes into its member and its edit alike, so that the first refused edit
    // has the stored value to fall back on.
    m_livePort = QString::number(c.GetLivePort());
    m_ledName = c.GetFtpLedName();
    // The two intervals are kept as text in the configuration. Text that is no number shows as 0.
    m_prgInterval = QString::number(c.GetPrgUpdateTime().toUInt());
    m_cmdInterval = QString::number(c.GetCmdUpdateTime().toUInt());
    m_ftpPort = QString::number(c.GetFtpPort());
    m_userName = c.GetFtpUserName();
    m_password = c.GetFtpPsw();
    edit(1959)->setText(m_livePort);
    edit(1967)->setText(m_ledName);
    edit(1018)->setText(m_prgInterval);
    edit(1017)->setText(m_cmdInterval);
    edit(1971)->setText(c.GetFtpServer());
    edit(1973)->setText(m_ftpPort);
    edit(1975)->setText(m_userName);
    edit(1977)->setText(m_password);
    const QString path = c.GetNetStoragePath();
    // An empty stored path stands for the default folder and is shown as that; OnSave turns the
    // default back into an empty path.
    edit(2005)->setText(path.isEmpty() ? DefaultStoragePath() : path);
    const bool anonymous = c.GetEnableFtpAnnoymous() != 0;
    edit(1975)->setEnabled(!anonymous);
    edit(1977)->setEnabled(!anonymous);
}

// Restores the whole last accepted text, so a refused paste leaves none of its characters behind.
// setText does not emit textEdited, so the watcher is not called again.
void CSparkmailSetting::Refuse(QLineEdit* edit, const QString& key, QString* previous) {
    ui::MessageByKey(key);
    edit->setText(*previous);
}

// Checks each edit by the user and remembers the text only when it passes. A name of 63 characters
// is accepted and one of 64 refused. With fileName set, a character from the list below is refused
// too, so "led:1" falls back to "led".
void CSparkmailSetting::WatchName(QLineEdit* edit, QString* previous, bool fileName) {
    connect(edit, &QLineEdit::textEdited, this, [this, edit, previous, fileName](const QString& text) {
        if (text.size() >= kNameLimit) return Refuse(edit, QStringLiteral("IDS_FILENAME_LENGTH"), previous);
        static const QString kNotInFileNames = QStringLiteral("\\/:*?\"<>|");
        if (fileName)
            for (QChar ch : text)
                if (kNotInFileNames.contains(ch))
                    return Refuse(edit, QStringLiteral("IDS_FILENAME_FORMAT"), previous);
        *previous = text;
    });
}

void CSparkmailSetting::WatchNumber(QLineEdit* edit, QString* previous, uint32_t most) {
    connect(edit, &QLineEdit::textEdited, this, [edit, previous, most](const QString& text) {
        bool ok = false;
        const qulonglong v = text.trimmed().toULongLong(&ok);
        // With a limit of 65535, 65535 passes and 65536 is refused. 0, empty text, letters and
        // numbers too large to convert are refused as well, and the edit returns to its last
        // accepted text.
        if (ok && v >= 1 && v <= most) {
            *previous = text;
            return;
        }
        ui::ShellMessage m;
        m.text = QStringLiteral("Please enter an integer between 1 and %1.").arg(most);
        ui::ShowShellMessage(m);
        edit->setText(*previous);
    });
}

// The box itself is not stored until the page is saved. The last two lines follow the same rule as
// InitDialog: edits 1975 and 1977 are open only while the box is off.
void CSparkmailSetting::OnAnonymous(bool on) {
    auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
    if (on) {
        // Unsaved edits of these two are thrown away.
        m_ledName = m_host.config->GetFtpLedName();
        m_password = m_host.config->GetFtpPsw();
        edit(1967)->setText(m_ledName);
        edit(1977)->setText(m_password);
    }
    edit(1975)->setEnabled(!on);
    edit(1977)->setEnabled(!on);
}

void CSparkmailSetting::OnSave() {
    CZk4Config& c = *m_host.config;
    auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id))->text(); };
    auto box = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked() ? 1 : 0; };
    // The edits hold their last accepted values.
    c.SetLivePort(m_livePort.toInt());
    c.SetEnableLive(box(1957));
    c.SetAllowQuitService(box(2009));
    c.SetFtpLedName(edit(1967));
    c.SetEnalbleFtpManager(box(1965));
    c.SetFtpServer(edit(1971));
    c.SetFtpPort(m_ftpPort.toInt());
    c.SetFtpUserName(edit(1975));
    c.SetFtpPsw(edit(1977));
    c.SetEnableFtpAnnoymous(box(1978));
    // Converting to a number and back drops leading zeros: "007" is stored as "7".
    c.SetPrgUpdateTime(QString::number(m_prgInterval.toUInt()));
    c.SetCmdUpdateTime(QString::number(m_cmdInterval.toUInt()));
    const QString path = edit(2005);
    // Storing the default as empty keeps the module folder out of the configuration, so the path
    // shown follows the program's folder. The comparison is exact: the same folder without its
    // final slash is stored as a path of its own.
    c.SetNetStoragePath(path == DefaultStoragePath() ? QString() : path);
    // Saving comes after all setters and before the daemon is notified, so the notice does not go
    // out ahead of the new values.
    c.Save();
    SendDaemonBlock(4, nullptr, m_host.daemonSender);
}

// ---------------------------------------------------------------------------
// Sheet

CSWSettingProperty::CSWSettingProperty(const SSettingsHost& host, QWidget* parent)
    : QDialog(parent),
      m_tabs(new QTabWidget(this)),
      m_general(new CSWSetting1(host, this)),
      m_network(new CSparkmailSetting(host, this)),
      m_operation(new CSWSetting3(host, this)) {
    ui::SetControlId(m_tabs, 1000);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // The titles stay empty until InitDialog sets them in the current language.
    m_tabs->addTab(m_general, QString());
    m_tabs->addTab(m_network, QString());
    m_tabs->addTab(m_operation, QString());
}

int CSWSettingProperty::exec() {
    // Each opening fills the pages afresh, so unsaved edits on the network page are gone when the
    // same sheet is shown again.
    InitDialog();
    return QDialog::exec();
}

void CSWSettingProperty::InitDialog() {
    ui::Translator().TranslateWindow(this, 345);
    // The titles must stand in the order in which the constructor added the tabs: general,
    // network, operation.
    static const char* const kTitles[] = {"IDD250_Title", "IDD251_Title", "IDD252_Title"};
    for (int i = 0; i < 3; ++i) m_tabs->setTabText(i, ui::LoadLangString(QString::fromLatin1(kTitles[i])));
    m_general->InitDialog();
    m_network->InitDialog();
    m_operation->InitDialog();
    m_tabs->setCurrentIndex(0);
}

void CSWSettingProperty::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape inside a page do nothing; Escape elsewhere closes.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Escape is swallowed only while the focus lies inside one of the pages. With the focus on
        // the tab bar, or nowhere, it goes on to QDialog, which closes the sheet. Both Enter keys
        // are swallowed wherever the focus is.
        QWidget* focus = focusWidget();
        if (key != Qt::Key_Escape ||
            (focus && (m_general->isAncestorOf(focus) || m_network->isAncestorOf(focus) ||
                       m_operation->isAncestorOf(focus)))) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lt::shell
