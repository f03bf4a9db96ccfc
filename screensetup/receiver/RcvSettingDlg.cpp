/*
 * Runs the receiving-card dialog in two forms over one parameter set, which it borrows from
 * SharedRcvParam: the pages, the file commands and the card commands work on that same object, and
 * its modified flag drives the notice and the question on closing. The constructor builds the
 * fixed controls; Initialise later creates the pages and shows or hides controls by mode,
 * configuration and sending card. Buttons and port menu items meet in OnCommand, which passes them
 * to the file, card or flash routines. Card read-back and flash writes go through RunOnWorker,
 * whose nested event loop keeps the window alive while m_busy turns away commands and closing.
 * Progress arrives as bus messages in OnMessage, or through the IProgressWatcher methods during a
 * flash write.
 */
#include "RcvSettingDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "ClockDividers.h"
#include "Controls.h"
#include "LibraryState.h"
#include "Openers.h"
#include "ParamFiles.h"
#include "RcvParamRules.h"
#include "RcvSettingTab1.h"
#include "ReceiverTexts.h"
#include "ScanMethodSel.h"
#include "ScreenSetupDlg.h"
#include "SenderFlashArea.h"
#include "SubDialogs.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::screensetup {
namespace {

// Size in bytes of the buffers for read-back and for the flash write. It is also the upper limit
// for the length a read-back may report and for the length written to flash.
constexpr int kCardImageSize = 32768;
constexpr int kMainWindowPeriodMs = 2000;

// Command ids of the port menus, port 1 first.
constexpr int kReadBackIds[4] = {32798, 32799, 32800, 32801};
// These ids run downwards while the other two tables run upwards, so a port must be looked up by
// its place in the table and not worked out from the id.
constexpr int kSendIds[4] = {32815, 32814, 32813, 32812};
constexpr int kSendingCardIds[4] = {32816, 32817, 32818, 32819};
const char* const kReadBackKeys[4] = {"IDM_READBACK_FROM_NETPORT1", "IDM_READBACK_FROM_NETPORT2",
                                      "IDM_READBACK_FROM_NETPORT3", "IDM_READBACK_FROM_NETPORT4"};
const char* const kSendKeys[4] = {"IDM_SEND_TO_RCVCARD1", "IDM_SEND_TO_RCVCARD2", "IDM_SEND_TO_RCVCARD3",
                                  "IDM_SEND_TO_RCVCARD4"};
const char* const kSendingCardKeys[4] = {"IDM_PARAM_NETCARD1", "IDM_PARAM_NETCARD2", "IDM_PARAM_NETCARD3",
                                         "IDM_PARAM_NETCARD4"};

// Turns a menu id into a zero-based port, or -1 when the id is not in the table. With kSendIds,
// 32813 stands third and gives 2.
int PortOf(const int (&ids)[4], int id) {
    for (int i = 0; i < 4; ++i)
        if (ids[i] == id) return i;
    return -1;
}

// A missing configuration counts as working without a sending card.
bool UsesSendingCard() {
    CZk4Config* config = Config();
    return config && config->IsUseSendCard();
}

}  // namespace

// The set is borrowed, not owned, and may be null; Initialise then does nothing. Build runs before
// the timers start and before the bus can call in, because their handlers use the controls it
// creates.
CRcvSettingDlg::CRcvSettingDlg(Mode mode) : QDialog(nullptr), m_mode(mode) {
    setProperty(kControlIdProperty, kDialogId);
    m_set = SharedRcvParam();
    Build();
    m_mainWindowTimer = new QTimer(this);
    m_mainWindowTimer->setInterval(kMainWindowPeriodMs);
    connect(m_mainWindowTimer, &QTimer::timeout, this,
            [] { MessageBus::Post(MessageBus::MainWindow(), kMsgRcvSettingOpen, 0, 0); });
    m_mainWindowTimer->start();
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(100);
    // The pages change the set directly, so the notice polls the modified flag ten times a second
    // instead of waiting for a signal.
    connect(m_idleTimer, &QTimer::timeout, this, [this] { RefreshModifiedNotice(); });
    m_idleTimer->start();
    MessageBus::Listen(
        this, [this](uint32_t message, uintptr_t w, intptr_t l) { return OnMessage(message, w, l); });
}

CRcvSettingDlg::~CRcvSettingDlg() {
    // The registered listener holds a bare pointer to this dialog, so it has to be removed before
    // the object goes away.
    MessageBus::Forget(this);
}

// Creates the controls of both forms whatever the mode, apart from the scan method selector, so
// that later FindControl calls by id find their widget. Optional controls start hidden and
// Initialise decides which of them appear.
void CRcvSettingDlg::Build() {
    auto* grid = new QGridLayout(this);
    m_tabs = MakeControl<QTabBar>(this, 1010);
    m_pageArea = new QWidget(this);
    new QStackedLayout(m_pageArea);
    grid->addWidget(m_tabs, 0, 0, 1, 8);
    grid->addWidget(m_pageArea, 1, 0, 1, 8);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });

    auto button = [this](int id, const QString& text) {
        auto* b = MakeControl<QPushButton>(this, id, text);
        // A push button in a QDialog is auto-default and would click itself on Enter while
        // focused, before keyPressEvent of the dialog could swallow the key.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };
    grid->addWidget(button(1021, "Load"), 2, 0);
    m_pathEdit = MakeControl<QLineEdit>(this, 1018);
    m_pathEdit->setReadOnly(true);
    grid->addWidget(m_pathEdit, 2, 1, 1, 3);
    grid->addWidget(button(1011, "Save"), 2, 4);
    m_modifiedNotice = MakeControl<QLabel>(this, 8024, "Modified: save the parameters");
    SetRedText(m_modifiedNotice, true);
    m_modifiedNotice->hide();
    grid->addWidget(m_modifiedNotice, 2, 5, 1, 3);

    grid->addWidget(button(8128, "Basic parameters"), 3, 0);
    m_basicEdit = MakeControl<QLineEdit>(this, 1020);
    m_basicEdit->setReadOnly(true);
    grid->addWidget(m_basicEdit, 3, 1, 1, 3);
    grid->addWidget(button(8129, "Clear"), 3, 4);
    for (int id : {8128, 1020, 8129}) FindControl(this, id)->hide();

    auto* skipLabel = MakeControl<QLabel>(this, 8074, "Skip");
    auto* skip = MakeControl<QLineEdit>(this, 8065, "0");
    auto* skipUnit = MakeControl<QLabel>(this, 8075, "cards");
    // toInt gives 0 for empty or non-numeric text, so clearing the field means skipping no cards.
    connect(skip, &QLineEdit::textChanged, this, [this](const QString& text) { m_skipCount = text.toInt(); });
    grid->addWidget(skipLabel, 4, 0);
    grid->addWidget(skip, 4, 1);
    grid->addWidget(skipUnit, 4, 2);
    for (QWidget* w :
         {static_cast<QWidget*>(skipLabel), static_cast<QWidget*>(skip), static_cast<QWidget*>(skipUnit)})
        w->hide();

    auto* source = MakeControl<QGroupBox>(this, 8118, "Parameters of the cards");
    auto* sourceRow = new QHBoxLayout(source);
    m_realTime = MakeControl<QRadioButton>(this, 1019, "Real-time");
    m_stored = MakeControl<QRadioButton>(this, 1026, "Stored on the cards");
    sourceRow->addWidget(m_realTime);
    sourceRow->addWidget(m_stored);
    // The clicked signal comes from the user and not from setChecked. Code that moves these radio
    // buttons therefore leaves the configuration alone and must write it itself where that is
    // wanted.
    connect(m_realTime, &QRadioButton::clicked, this, [] {
        if (CZk4Config* config = Config()) config->SetUseRcvParam(0);
    });
    connect(m_stored, &QRadioButton::clicked, this, [] {
        if (CZk4Config* config = Config()) config->SetUseRcvParam(1);
    });
    for (QWidget* w :
         {static_cast<QWidget*>(source), static_cast<QWidget*>(m_realTime), static_cast<QWidget*>(m_stored)})
        w->hide();
    grid->addWidget(source, 5, 0, 1, 3);
    // m_scanMethod stays null in the full form, so any use of it has to be tied to the layout-only
    // mode.
    if (m_mode == kLayoutOnly) {
        // Over the source group, which this form hides.
        m_scanMethod = new CScanMethodSel(this);
        m_scanMethod->hide();
        grid->addWidget(m_scanMethod, 5, 0, 1, 3);
    }

    m_progress = MakeControl<QProgressBar>(this, 1015);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 6, 0, 1, 4);
    grid->addWidget(button(1023, "Read back"), 6, 4);
    grid->addWidget(button(1024, "Send"), 6, 5);
    grid->addWidget(button(1025, "Save into the sending card"), 6, 6);
    FindControl(this, 1025)->hide();
}

// The index is zero-based. The path is replaced by the one the configuration holds for this
// screen, so a caller wanting another path must call SetFilePath afterwards.
void CRcvSettingDlg::SetScreenIndex(int index) {
    m_screenIndex = index;
    if (IScreenSetupCallback* host = Callback()) host->SetCurrentScreen(index);
    if (CZk4Config* config = Config()) SetFilePath(config->GetScreenConfigFile(index));
}

void CRcvSettingDlg::SetFilePath(const QString& path) {
    m_filePath = path;
    m_pathEdit->setText(path);
}

// Reaches the parameters page only, which exists after Initialise in the full form; at other times
// the size is dropped.
void CRcvSettingDlg::SetScreenSize(int width, int height) {
    if (m_tab1) m_tab1->SetScreenSize(width, height);
}

// Takes effect once. A call without a set returns before the flag is raised, so it does not use up
// that one run.
void CRcvSettingDlg::Initialise() {
    if (m_initialised || !m_set) return;
    m_initialised = true;
    static const char* const chipNames[] = {"IDS_NORMALCLIP_NAME", "IDS_NORMALSERIAL_RGB",
                                            "IDS_NORMALSERIAL_R8G8B8", "IDS_NORMALSERIAL_R16G16B16"};
    for (int row = 0; row < 4; ++row) CHWParamRcvGeneral::InitChipName(row, Text(chipNames[row]));
    LocalizeDialog(this, kDialogId);

    CZk4Config* config = Config();
    // Tests the configuration itself rather than !UsesSendingCard(), which would also be true
    // without a configuration; the source choice needs a configuration to read from and write to.
    if (config && !config->IsUseSendCard()) {
        for (int id : {8118, 1019, 1026}) FindControl(this, id)->show();
        (config->IsUseRcvParam() ? m_stored : m_realTime)->setChecked(true);
    }
    setWindowTitle(Text("IDS_SCREENSetup_CRcvSetDlg_Title1") + " " +
                   Format("IDS_SCREENSetup_CRcvSetDlg_Title0", {m_screenIndex + 1}));

    auto* stack = static_cast<QStackedLayout*>(m_pageArea->layout());
    if (m_mode == kFull) {
        m_tab1 = new CRcvSettingTab1(m_set->GetParamGeneral(), this, m_pageArea);
        stack->addWidget(m_tab1);
        // The first tab added to an empty QTabBar becomes current and emits currentChanged.
        // Unblocked, that would run ShowCurrentPage before the layout page has been made.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->addTab(Text("IDS_SCREENSetup_CRcvSetDlg_Tab1"));
    }
    // The maker may be unset or may return null; m_layoutPage then stays null and later code skips
    // it. The layout-only form adds no tab, as it has a single page.
    if (const SLayoutPageHooks& hooks = LayoutPageHooks(); hooks.make) {
        m_layoutPage = hooks.make(m_set->GetRcvLayOut(), m_mode == kLayoutOnly, m_pageArea);
        if (m_layoutPage) {
            stack->addWidget(m_layoutPage);
            const QSignalBlocker quiet(m_tabs);
            if (m_mode == kFull) m_tabs->addTab(Text("IDS_SCREENSetup_CRcvSetDlg_Tab2"));
        }
    }
    ShowCurrentPage();

    if (UsesSendingCard()) FindControl(this, 1025)->show();
    // Screen index 0 has no skip field, so its count stays at 0; from index 1 on the user can
    // enter one.
    if (m_screenIndex >= 1)
        for (int id : {8065, 8074, 8075}) FindControl(this, id)->show();

    // Runs after the general show calls above, so it also hides the source group that a setup
    // without a sending card has just shown.
    if (m_mode == kLayoutOnly) {
        for (int id : {1021, 1011, 1018, 8118, 1019, 1026, 1023}) FindControl(this, id)->hide();
        // With intelligent modules in use the basic parameter controls stay hidden here, and
        // SendToRcvCards passes -1 as the scan method.
        const bool modules = config && config->IsUseIntelliMoudlue();
        for (int id : {8128, 1020, 8129}) FindControl(this, id)->setVisible(!modules);
        if (m_basicParamPath.isEmpty()) m_basicEdit->setText(Text("IDS_SCREENSetup_UseFirstRcvBasicParam"));
        if (IScreenSetupCallback* host = Callback(); host && host->IsScanMethodChoosable())
            m_scanMethod->show();
    }
    if (UsesSendingCard()) {
        const SSCDetectBack& card = CurrentSendingCard;
        // The button needs a card whose byte 80 is '3' and whose byte 81 is not zero: '3' with 2
        // leaves it enabled, '3' with 0 disables it. EnableSendButtons applies the same test, so
        // the two must change together.
        if (!(card.bytes[80] == '3' && card.bytes[81] != 0)) FindControl(this, 1025)->setEnabled(false);
    }
}

// Picks the page from the mode and the current tab. An index of -1, meaning no tab, counts as the
// first one, and the layout-only form falls through to the layout page.
void CRcvSettingDlg::ShowCurrentPage() {
    auto* stack = static_cast<QStackedLayout*>(m_pageArea->layout());
    if (m_mode == kFull && m_tabs->currentIndex() <= 0 && m_tab1) {
        stack->setCurrentWidget(m_tab1);
        m_tab1->RefreshIfLineLengthChanged();
        m_tab1->show();
        if (IScreenSetupCallback* host = Callback()) host->StopCardMapShow();
        return;
    }
    if (m_tab1) {
        // Notes the line length on leaving the parameters page, so that RefreshIfLineLengthChanged
        // can tell on return whether the layout page has altered it.
        m_tab1->SetRememberedLineLength(m_set->GetMaxInLineDir());
        m_tab1->hide();
    }
    if (m_layoutPage) {
        stack->setCurrentWidget(m_layoutPage);
        m_layoutPage->show();
        if (LayoutPageHooks().refresh) LayoutPageHooks().refresh(m_layoutPage);
    }
}

// The function-local static is created on first use, so another source file can fill in the hooks
// from its own static initialiser whatever the initialisation order.
SLayoutPageHooks& LayoutPageHooks() {
    static SLayoutPageHooks hooks;
    return hooks;
}

void CRcvSettingDlg::OnTabChanged(int index) {
    ShowCurrentPage();
    if (index == 0)
        if (IScreenSetupCallback* host = Callback()) host->StopCardMapShow();
}

void CRcvSettingDlg::SelectRealTimeSource() {
    // Moves the buttons without touching the configuration, since setChecked does not emit
    // clicked.
    m_realTime->setChecked(true);
    m_stored->setChecked(false);
}

void CRcvSettingDlg::RefreshModifiedNotice() {
    if (m_set) m_modifiedNotice->setVisible(m_mode == kFull && m_set->IsModified());
}

// Call this after the set's contents were replaced as a whole: the pages show copies of its
// values, and the notice would otherwise lag until the next timer tick.
void CRcvSettingDlg::ReloadPages() {
    if (m_mode == kFull && m_tab1) m_tab1->UpdateFromParams();
    if (m_layoutPage && LayoutPageHooks().refresh) LayoutPageHooks().refresh(m_layoutPage);
    RefreshModifiedNotice();
}

QMenu* CRcvSettingDlg::BuildPortMenu(PortMenu menu) {
    const int* ids = menu == kReadBackMenu ? kReadBackIds : menu == kSendMenu ? kSendIds : kSendingCardIds;
    const char* const* keys = menu == kReadBackMenu ? kReadBackKeys
                              : menu == kSendMenu   ? kSendKeys
                                                    : kSendingCardKeys;
    // Capability 1 or 2 offers four ports; any other value, including the default 0, offers the
    // first two.
    const int ports = m_portCapability == 1 || m_portCapability == 2 ? 4 : 2;
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < ports; ++i) popup->addAction(Text(keys[i]))->setData(ids[i]);
    return popup;
}

void CRcvSettingDlg::PopUp(PortMenu menu, int buttonId) {
    QMenu* popup = BuildPortMenu(menu);
    QWidget* button = FindControl(this, buttonId);
    QAction* chosen = popup->exec(button->mapToGlobal(button->rect().bottomLeft()));
    // Sends the chosen item's id back through OnCommand, so a menu choice and a direct call take
    // the same path. Closing the menu without a choice does nothing.
    if (chosen) OnCommand(chosen->data().toInt());
}

void CRcvSettingDlg::OnCommand(int id) {
    // The event loop inside RunOnWorker still delivers clicks, so a second command could otherwise
    // start while a job is running.
    if (m_busy) return;
    // Port ids are tried before the buttons. 32814 is second in kSendIds and sends to port 1,
    // counted from zero, while 32817 calls SaveToSendingCard(2), which counts from one.
    if (int port = PortOf(kSendIds, id); port >= 0) return SendToRcvCards(port);
    if (int port = PortOf(kReadBackIds, id); port >= 0) return ReadBackFromCard(port);
    if (int port = PortOf(kSendingCardIds, id); port >= 0) return SaveToSendingCard(port + 1);
    switch (id) {
        case 1021:
            LoadFromFile();
            break;
        case 1011:
            SaveToFile();
            break;
        case 1024:
            // Tested before the port menu opens, so the user is not asked for a port when the send
            // would be refused.
            if (HighRefreshWithoutBaseRate(*m_set->GetParamGeneral())) {
                Say(Text("IDS_INVALID_REFRESH_RATE_NOT_SUPPORT_SEND"));
                return;
            }
            if (!UsesSendingCard()) return SendToRcvCards(0);
            PopUp(kSendMenu, 1024);
            break;
        case 1023:
            // Without a sending card there is no port to choose, and 255 is passed in place of a
            // port index.
            if (!UsesSendingCard()) return ReadBackFromCard(255);
            PopUp(kReadBackMenu, 1023);
            break;
        case 8128:
            ChooseBasicParamFile();
            break;
        case 8129:
            ClearBasicParamFile();
            break;
        default:
            break;
    }
}

void CRcvSettingDlg::LoadFromFile() {
    CZk4Config* config = Config();
    const QString path = ChooseParamFile(FileRequest::kOpen, "rcvp", "*.rcvp",
                                         ParameterFolder(config ? config->GetLanguage() : QString()));
    // An empty path means the user cancelled; the set, the stored path and the modified flag stay
    // as they were.
    if (path.isEmpty()) return;
    if (LoadSetFromFile(*m_set, path, kPartBoth) < 0) {
        Say(Text("SCREENSETUP_COMMEN_OPENPARA_ERROR"), PromptIcon::kCritical);
        return;
    }
    // The set now matches the file. The flag is cleared before ReloadPages so that the notice
    // disappears with the same refresh.
    m_set->SetModified(0);
    if (config) config->SetScreenConfigFile(m_screenIndex, path);
    SetFilePath(path);
    ReloadPages();
}

// Returns true only after the file has been written. A read-only target goes round the loop to
// choose again; a cancel, a failed check or a write error ends it with false.
bool CRcvSettingDlg::SaveToFile() {
    CZk4Config* config = Config();
    for (;;) {
        // Both checks come before the file chooser, so an unacceptable set is refused before a
        // name is asked for.
        if (HighRefreshWithoutBaseRate(*m_set->GetParamGeneral())) {
            Say(Text("IDS_INVALID_REFRESH_RATE_NOT_SUPPORT_SAVE"));
            return false;
        }
        if (!m_set->CheckSelfGck()) {
            Say(Text("IDS_ScreenSetup_RcvSettingDlg_IndependentClockTooHigh"), PromptIcon::kInformation);
            return false;
        }
        const QString path = ChooseParamFile(FileRequest::kSave, "rcvp", "new.rcvp",
                                             ParameterFolder(config ? config->GetLanguage() : QString()));
        if (path.isEmpty()) return false;
        if (IsReadOnlyFile(path)) {
            Say(Text("IDS_READONLY_FILE"));
            continue;
        }
        if (m_set->SaveToFile(path, kPartBoth) < 0) {
            // The old file is still whole; the set stays unsaved.
            Say(Text(kSaveFailKey), PromptIcon::kCritical);
            return false;
        }
        m_set->SetModified(0);
        if (config) config->SetScreenConfigFile(m_screenIndex, path);
        SetFilePath(path);
        ReloadPages();
        return true;
    }
}

// Switching off covers both buttons. Switching on always restores Send, but the sending-card
// button comes back only if the detected card qualifies; without a sending card its state does not
// matter, as it is hidden.
void CRcvSettingDlg::EnableSendButtons(bool on) {
    FindControl(this, 1024)->setEnabled(on);
    QWidget* toSendingCard = FindControl(this, 1025);
    if (!on) {
        toSendingCard->setEnabled(false);
        return;
    }
    const SSCDetectBack& card = CurrentSendingCard;
    toSendingCard->setEnabled(!UsesSendingCard() || (card.bytes[80] == '3' && card.bytes[81] != 0));
}

void CRcvSettingDlg::SendToRcvCards(int port) {
    // Checked before the buttons are disabled, so this early return has nothing to restore.
    if (!m_set->CheckSelfGck()) {
        Say(Text("IDS_ScreenSetup_RcvSettingDlg_IndependentClockTooHigh"), PromptIcon::kInformation);
        return;
    }
    EnableSendButtons(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    int markedOnly = 0;
    // The question appears only when the layout has marked cards; otherwise, or on any answer but
    // Yes, the host receives 0.
    if (m_set->GetRcvLayOut()->GetValidMarkedCount() > 0)
        markedOnly = Ask("IDS_MARK_REC", PromptIcon::kQuestion, kPromptYes | kPromptNo) == kPromptYes ? 1 : 0;
    CZk4Config* config = Config();
    const bool modules = config && config->IsUseIntelliMoudlue();
    // The mode test comes first because m_scanMethod is null in the full form. The host gets -1
    // when this dialog has no scan method to offer.
    const int scanMethod = m_mode == kLayoutOnly && !modules ? m_scanMethod->ScanMethod() : -1;
    IScreenSetupCallback* host = Callback();
    const QString basic = m_basicParamPath;
    // A null pointer, not an empty string, tells the host that no basic parameter file was chosen.
    // Without a host the result is -1, and the steps for success are skipped.
    const HRESULT hr = host ? host->SendRcvParam(this, m_skipCount, port, basic.isEmpty() ? nullptr : &basic,
                                                 scanMethod, markedOnly)
                            : HRESULT(-1);
    // After a successful send without a sending card the source becomes the stored parameters. The
    // configuration is written explicitly because setChecked does not trigger the clicked handler.
    if (hr >= 0 && !UsesSendingCard()) {
        if (config) config->SetUseRcvParam(1);
        m_realTime->setChecked(false);
        m_stored->setChecked(true);
    }
    EnableSendButtons(true);
}

intptr_t CRcvSettingDlg::OnMessage(uint32_t message, uintptr_t w, intptr_t) {
    if (message == kMsgEvent3 || message == kMsgAllSent) {
        // The upper half of w is the state and its low byte the percentage: 0x00000032 moves the
        // bar to 50, 0x00010000 reports completion, and any other upper half reports failure.
        const uint32_t high = uint32_t(w) >> 16;
        if (high == 0) {
            m_progress->setValue(int(w & 0xFF));
            return 0;
        }
        // For kMsgEvent3 the send buttons stay off while the message box is open, because its
        // event loop would still accept clicks.
        const bool buttons = message == kMsgEvent3;
        if (buttons) EnableSendButtons(false);
        if (high == 1) {
            m_progress->setValue(100);
            if (!buttons) QThread::msleep(100);
            Say(Text("IDD109_SEND_COMPLETE"), PromptIcon::kInformation);
        } else {
            Say(Text("IDS_SCREENSetup_CRcvSetDlg_SendFail"), PromptIcon::kInformation);
        }
        if (buttons) EnableSendButtons(true);
        return 0;
    }
    if (message == 1548 && m_mode == kFull && m_tab1) m_tab1->RefreshIfLineLengthChanged();
    return 0;
}

// Runs the job on its own thread and returns its result once the thread has ended. The caller
// looks synchronous, yet events are handled meanwhile, so state may change between the call and
// its return.
int CRcvSettingDlg::RunOnWorker(const std::function<int()>& job, std::initializer_list<int> disabled) {
    std::vector<QWidget*> off;
    for (int id : disabled)
        if (QWidget* w = FindControl(this, id); w && w->isEnabled()) {
            w->setEnabled(false);
            // Remembers just the buttons that were enabled, so one that was already off, such as
            // the sending-card button for an unsuitable card, is not switched on at the end.
            off.push_back(w);
        }
    m_busy = true;
    auto result = std::make_shared<int>(0);
    QEventLoop loop;
    std::thread worker([job, result, &loop] {
        *result = job();
        // Queued, because a job may finish before loop.exec starts: a direct quit would then be
        // lost and the loop would never end, whereas the posted one waits until the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker refers to the local event loop and writes the result, so it must have ended
    // before this function reads the result and destroys the loop.
    worker.join();
    m_busy = false;
    for (QWidget* w : off) w->setEnabled(true);
    return *result;
}

void CRcvSettingDlg::ReadBackFromCard(int port) {
    auto image = std::make_shared<std::vector<uint8_t>>(kCardImageSize);
    auto length = std::make_shared<int>(kCardImageSize);
    const int status = RunOnWorker(
        [image, length, port] { return Zk4ReadHWParamToBuffer(0, port, image->data(), length.get()); },
        {1023, 1024, 1025});
    // The length starts as the buffer size and is checked again after the call, so neither an
    // empty nor an oversized answer reaches the parser.
    if (status < 0 || *length <= 0 || *length > kCardImageSize) {
        Say(Text("ScreenSetup_CRcvSettingDlg_ReadParaFileFail"));
        return;
    }
    if (LoadSetFromImage(*m_set, image->data(), uint32_t(*length), kPartBoth) < 0) {
        Say(Text("ScreenSetup_CRcvSettingDlg_LoadParaFileFail"));
        return;
    }
    Say(Text("ScreenSetup_CRcvSettingDlg_ReadBackSucceed"));
    // The set came from a card and matches no parameter file, so it counts as unsaved and the full
    // form offers to save it on closing.
    m_set->SetModified(1);
    ReloadPages();
}

// n counts from 1, so n - 1 is added to the first port's flash area: n = 3 selects the area two
// after kFlashRcvParamPort1.
void CRcvSettingDlg::SaveToSendingCard(int n) {
    EnableSendButtons(false);
    // Refuses to write while the sender is running; this path has to switch the buttons on again
    // itself.
    if (Zk4IsSenderRunning(2) != 0) {
        Say(Text("Lumentide_ScreenSetupCallBacker"), PromptIcon::kInformation);
        EnableSendButtons(true);
        return;
    }
    auto image = std::make_shared<std::vector<uint8_t>>(kCardImageSize, 0);
    HRESULT hr = m_set->GetSaveToSCBuffer(image->data(), 4);
    // A part the image could not be built of is never flashed.
    if (hr >= 0) {
        SSenderFlashArea area;
        if (!GetSenderFlashAreaForCard(CurrentSendingCard, kFlashRcvParamPort1 + n - 1, &area)) {
            hr = HRESULT(0xE0830005);
        } else {
            // Takes the smaller of area and image: a 65536-byte area gets 32768 bytes, so the
            // write does not read beyond the buffer, and a 4096-byte area gets 4096, so it does
            // not run past the area.
            const int length = int(std::min<uint32_t>(area.length, kCardImageSize));
            hr = RunOnWorker(
                [this, image, area, length] {
                    // The dialog has two base classes; the assignment converts to the
                    // IProgressWatcher part that the flash writers call back from the worker
                    // thread.
                    IProgressWatcher* watcher = this;
                    return area.fourKStyle ? Zk4WriteSendingFlash4kBStyle(watcher, area.start, image->data(),
                                                                          length, 0, area.second)
                                           : Zk4WriteSendingFlash1(watcher, area.start, image->data(), length,
                                                                   0, area.second);
                },
                {1023});
        }
    }
    Say(Text(hr < 0 ? "IDS_SCREENSetup_CRcvSetDlg_SendFail" : "IDD109_SEND_COMPLETE"),
        PromptIcon::kInformation);
    EnableSendButtons(true);
}

void CRcvSettingDlg::ChooseBasicParamFile() {
    const QString path = ChooseParamFile(FileRequest::kOpen, "rcvbp", "*.rcvbp", {});
    if (!path.isEmpty()) {
        // The file is tried on a throwaway set, so the shared one is untouched. If it does not
        // load, the path chosen earlier stays in force and is shown again.
        CHWParamReceiver scratch;
        if (scratch.LoadFromFile(path, kPartGeneral) >= 0) m_basicParamPath = path;
    }
    if (!m_basicParamPath.isEmpty()) {
        m_basicEdit->setText(m_basicParamPath);
        m_basicEdit->show();
    }
}

void CRcvSettingDlg::ClearBasicParamFile() {
    if (m_basicParamPath.isEmpty()) return;
    m_basicParamPath.clear();
    m_basicEdit->setText(Text("IDS_SCREENSetup_UseFirstRcvBasicParam"));
}

HRESULT CRcvSettingDlg::Progress(float fraction, int32_t) {
    // Queued: the flash write reports from its worker.
    QMetaObject::invokeMethod(
        m_progress,
        [bar = QPointer<QProgressBar>(m_progress), fraction] {
            // The fraction runs from 0 to 1, so 0.25 sets the bar to 25. The QPointer covers the
            // bar being destroyed before the queued call runs.
            if (bar) bar->setValue(int(RoundToNearest(double(fraction) * 100)));
        },
        Qt::QueuedConnection);
    return 0;
}

HRESULT CRcvSettingDlg::End(HRESULT result) {
    // The flash writer ends from its worker: the message waits for this thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, result] { End(result); }, Qt::QueuedConnection);
        return 0;
    }
    if (result >= 0) {
        m_progress->setValue(100);
        Say(Text("ScreenSetup_Commen_SendOK"));
    } else if (uint32_t(result) == 0xE0830500) {
        // Compared as unsigned because HRESULT is signed: a failure code with its top bit set is
        // negative there, which is also why the test for success above is simply >= 0.
        Say(Text("ScreenSetup_Commen_SendFail_Eraser"));
    } else if (uint32_t(result) == 0xE0830501) {
        Say(Text("ScreenSetup_Commen_SendFail_Write"));
    } else {
        Say(Text("ScreenSetup_Commen_SendFail"));
    }
    return 0;
}

void CRcvSettingDlg::reject() {
    // A running job still uses this dialog through its watcher pointer, and RunOnWorker is still
    // on the stack, so closing has to wait.
    if (m_busy) return;
    if (m_mode == kFull && m_set && m_set->IsModified()) {
        const uint32_t answer = Ask("IDS_SCREENSetup_CRcvSetDlg_IsModified", PromptIcon::kQuestion,
                                    kPromptYes | kPromptNo | kPromptCancel);
        if (answer == kPromptYes) {
            SaveToFile();
        } else if (answer != kPromptNo) {
            // Cancel, or any answer other than Yes or No, keeps the dialog open.
            return;
        }
    }
    QDialog::reject();
}

void CRcvSettingDlg::keyPressEvent(QKeyEvent* event) {
    // Enter does not close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void CRcvSettingDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto held = Qt::ControlModifier | Qt::AltModifier;
    // Both Ctrl and Alt must be held; further modifiers such as Shift make no difference. Without
    // an installed hook the double click has only its normal effect.
    if ((event->modifiers() & held) == held) {
        if (DeveloperExport run = DeveloperExportHook()) {
            const int status = run(this);
            if (status >= 0)
                Say(Text("ScreenSetup_RecvSetting_Succeed"));
            else if (status == -2)
                Say(Text("ScreenSetup_RecvSetting_OpenFailed"), PromptIcon::kCritical);
            else if (status == -3)
                Say(Text("ScreenSetup_RecvSetting_CreateFailed"), PromptIcon::kCritical);
            else
                Say(Text("ScreenSetup_RecvSetting_OtherErr"), PromptIcon::kCritical);
        }
    }
    QDialog::mouseDoubleClickEvent(event);
}

namespace {

// The entry's row: set when the library's objects load, so every program and
// test that carries this dialog has it, and those without it open nothing.
[[maybe_unused]] const bool g_registered = (Openers().rcvSetting = &OpenRcvSetting, true);

// The screen manager's: one screen's settings in full.
void RunForScreen(QWidget* parent, int screen, uint8_t model, int width, int height) {
    if (!SharedRcvParam()) return;
    CRcvSettingDlg dialog(CRcvSettingDlg::kFull);
    // Giving a widget a parent without window flags would turn it into an embedded child, so its
    // flags are passed along with Qt::Dialog to keep it a window.
    if (parent) dialog.setParent(parent, dialog.windowFlags() | Qt::Dialog);
    dialog.SetPortCapability(model);
    // The index goes in before Initialise, which uses it for the title and the skip field; the
    // size goes in afterwards, since the page that takes it does not exist earlier.
    dialog.SetScreenIndex(screen);
    dialog.Initialise();
    dialog.SetScreenSize(width, height);
    dialog.exec();
}
// The comma expression stores the opener as a side effect of initialising the flag, whose own
// value is not used.
[[maybe_unused]] const bool g_screenRegistered = (ScreenRcvSetting().run = &RunForScreen, true);

}  // namespace

void OpenRcvSetting() {
    if (!SharedRcvParam()) return;
    CRcvSettingDlg dialog(CRcvSettingDlg::kLayoutOnly);
    dialog.SetScreenIndex(0);
    // SetScreenIndex has just filled in the configured path; this clears it again, so the order of
    // the two calls matters.
    dialog.SetFilePath(QString());
    dialog.Initialise();
    dialog.exec();
}

}  // namespace lt::screensetup
