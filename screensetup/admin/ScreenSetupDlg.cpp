/*
 * Runs the screen manager dialog on top of the host's callback. The grid shows what the host
 * reports, with screen i in row i + 1; edits of a rectangle or of the count go to the host first,
 * and the grid follows only when the host accepts. The lower part is a page for the chosen send
 * way, which is deleted and built again when the way changes or the receiving-card settings have
 * run. The dialog talks to that page through MessageBus: it announces the selected screen, asks
 * for a refresh and asks whether the page is busy.
 */
#include "ScreenSetupDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "CardWork.h"
#include "LibraryState.h"
#include "NetModeDlg.h"
#include "Openers.h"
#include "SendCardModeDlg.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

// Column 0 is the fixed name column, 1 to 4 hold x, y, width and height, and 5 the parameter file.
// The widths add up to 660 inside a grid 680 wide.
constexpr int kColumns = 6;
constexpr int kColumnWidths[kColumns] = {60, 50, 50, 50, 50, 400};
constexpr int kRowHeight = 30;
constexpr int kMaxListedCount = 8;

// The layout of the dialog's controls, as the template places them.
constexpr int kWidthPx = 700;
constexpr int kPageTop = 330;
constexpr int kPageHeight = 300;

// Asked again at each use and may be null, so callers test it before they use it.
IScreenSetupCallback* Host() {
    return Entry().Callback();
}

void Place(QWidget* w, int id, int x, int y, int width, int height) {
    w->setProperty(kControlIdProperty, id);
    w->setGeometry(x, y, width, height);
}

// Leaves value alone when the text is no integer, an empty text included, so the caller's old
// number survives a failed read.
bool ReadInt(const QLineEdit* edit, int32_t& value) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

// The entry's ShowScreenManager row.
[[maybe_unused]] const bool g_registered = (
    Openers().screenManager =
        [](QWidget* parent) {
            // The opener is assigned while static objects are initialised. The dialog itself
            // exists only for the length of one call, since exec() returns when it is closed.
            CScreenSetupDlg dialog(parent);
            dialog.exec();
        },
    true);

}  // namespace

// A static inside the function exists from the first call on, so code that fills the hook during
// static initialisation does not depend on the order of the files.
SScreenRcvSetting& ScreenRcvSetting() {
    static SScreenRcvSetting hook;
    return hook;
}

// The order matters: the controls are placed, then lifted if the send way is fixed, then the grid
// is made, the list is filled and the page is built. The signals are connected last, so the
// filling does not run the handlers.
CScreenSetupDlg::CScreenSetupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral(u"屏幕管理"));
    m_sendWayGroup = new QGroupBox(tr("Send way"), this);
    Place(m_sendWayGroup, kSendWayGroup, 10, 10, 680, 50);
    m_byAdapter = new QRadioButton(tr("Network adapter"), this);
    Place(m_byAdapter, kByAdapter, 30, 30, 160, 22);
    m_bySendingCard = new QRadioButton(tr("Sending card"), this);
    Place(m_bySendingCard, kBySendingCard, 220, 30, 160, 22);
    // Never shown: it only carries the rectangle for the grid, which is created further down from
    // this geometry.
    auto* gridPlace = new QWidget(this);
    Place(gridPlace, kGridPlace, 10, 70, 680, 150);
    gridPlace->hide();
    Place(new QGroupBox(tr("Control area"), this), kControlGroup, 10, 230, 680, 90);
    Place(new QLabel(tr("Screens"), this), kCountLabel, 20, 252, 60, 20);
    m_count = new QComboBox(this);
    m_count->setEditable(true);
    // What is typed is the count: no completion from the list.
    m_count->setCompleter(nullptr);
    Place(m_count, kCount, 85, 250, 70, 24);
    const struct {
        int labelId, editId;
        const char* text;
    } fields[] = {{kXLabel, kX, "X"},
                  {kYLabel, kY, "Y"},
                  {kWidthLabel, kWidth, "Width"},
                  {kHeightLabel, kHeight, "Height"}};
    for (int i = 0; i < 4; ++i) {
        Place(new QLabel(tr(fields[i].text), this), fields[i].labelId, 170 + 130 * i, 252, 55, 20);
        m_edits[size_t(i)] = new QLineEdit(QStringLiteral("0"), this);
        Place(m_edits[size_t(i)], fields[i].editId, 225 + 130 * i, 250, 65, 24);
    }
    auto* modify = new QPushButton(tr("Modify"), this);
    Place(modify, kModify, 20, 285, 90, 26);
    auto* directionLabel = new QLabel(tr("Line direction"), this);
    Place(directionLabel, kDirectionLabel, 330, 285, 100, 20);
    directionLabel->hide();
    m_direction = new QComboBox(this);
    Place(m_direction, kDirection, 440, 285, 120, 24);
    m_direction->hide();
    auto* rcvSetting = new QPushButton(tr("Selected screen's parameters..."), this);
    Place(rcvSetting, kRcvSetting, 120, 285, 200, 26);
    m_notice = new QLabel(this);
    Place(m_notice, kMultiScreenNotice, 330, 290, 350, 20);
    QPalette red = m_notice->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_notice->setPalette(red);
    m_pagePlace = new QWidget(this);
    Place(m_pagePlace, kPagePlace, 10, kPageTop, 0, 0);
    m_pagePlace->hide();
    resize(kWidthPx, kPageTop + kPageHeight);

    LocalizeDialog(this, kScreenSetupDialogId);
    IScreenSetupCallback* host = Host();
    if (host && host->IsSendWayChoosable() == 0) {
        m_sendWayGroup->hide();
        m_byAdapter->hide();
        m_bySendingCard->hide();
        // Without the send way group everything moves up by its height of 50: the page place goes
        // from 330 to 280 and the dialog shrinks from 630 to 580. The grid has to be made after
        // this, because it copies the lifted rectangle.
        const int lift = m_sendWayGroup->height();
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->move(child->x(), child->y() - lift);
        resize(width(), height() - lift);
    }
    m_grid = new CGridCtrl(1, kColumns, 1, 1, this);
    m_grid->Create(gridPlace->geometry(), this, kGrid);
    m_grid->show();

    for (const char* key :
         {"IDS_167_right2left", "IDS_167_left2right", "IDS_167_top2down", "IDS_167_down2top"})
        m_direction->addItem(Text(key));
    for (int n = 1; n <= kMaxListedCount; ++n) m_count->addItem(QString::number(n));
    InitScreenGrid();
    RefreshScreenList();
    ShowSendWayPage();
    // While this is false the two count handlers return at once. They clear it while they work, so
    // a change made during one count change cannot start another.
    m_countGuard = true;

    connect(m_grid, &CGridCtrl::Notify, this,
            [this](int code, int row, int col) { OnGridNotify(code, row, col); });
    connect(m_count, &QComboBox::activated, this, [this](int index) { OnCountChosen(index); });
    connect(m_count->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { OnCountTyped(t); });
    connect(modify, &QPushButton::clicked, this, [this] { ModifyScreen(); });
    connect(rcvSetting, &QPushButton::clicked, this, [this] { OpenRcvSetting(); });
    connect(m_byAdapter, &QRadioButton::clicked, this, [this] { OnSendWay(0); });
    connect(m_bySendingCard, &QRadioButton::clicked, this, [this] { OnSendWay(1); });
}

// The page goes first, while this dialog is still whole. Deleting a child also takes it off its
// parent's list, so QObject does not delete it a second time.
CScreenSetupDlg::~CScreenSetupDlg() {
    delete m_page;
}

void CScreenSetupDlg::InitScreenGrid() {
    m_grid->SetColumnCount(kColumns);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    for (int c = 0; c < kColumns; ++c) m_grid->SetColumnWidth(c, kColumnWidths[c]);
    m_grid->SetRowHeight(0, kRowHeight);
    const char* heads[kColumns] = {"IDS_167Attr0", "IDS_167Attr1", "IDS_167Attr2",
                                   "IDS_167Attr3", "IDS_167Attr4", "IDS_167Attr6"};
    for (int c = 0; c < kColumns; ++c) m_grid->SetItemText(0, c, Text(heads[c]));
}

// Rebuilds the send way buttons, the count and the rows from the settings and the host. Without
// settings the way is the network adapter, and without a host the list is empty.
void CScreenSetupDlg::RefreshScreenList() {
    const CZk4Config* config = Entry().Config();
    m_sendWay = config && config->IsUseSendCard() ? 1 : 0;
    m_byAdapter->setChecked(m_sendWay == 0);
    m_bySendingCard->setChecked(m_sendWay == 1);

    // Cutting back to the heading row drops the old screens before the new ones are inserted.
    m_grid->SetRowCount(1);
    IScreenSetupCallback* host = Host();
    const int count = host ? host->GetScreenCount() : 0;
    m_count->setEditText(QString::asprintf("%d", count));
    m_rowsShown = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t* r = host->GetScreenRect(i);
        // Stopping at the first missing rectangle, instead of skipping it, keeps row = screen + 1
        // true for the rows shown. m_rowsShown can then be smaller than the host's count.
        if (!r) break;
        const int row = m_grid->InsertRow(QString::asprintf("LED%d", i + 1));
        m_grid->SetRowHeight(row, kRowHeight);
        for (int c = 0; c < 4; ++c) m_grid->SetItemText(row, c + 1, QString::asprintf("%d", r[c]));
        m_grid->SetItemText(row, 5, config ? config->GetScreenConfigFile(i) : QString());
        ++m_rowsShown;
    }
    // The selection goes back to the first screen after each rebuild, since the row selected
    // before may be gone.
    if (m_rowsShown > 0) {
        m_grid->SetSelectedRange(1, 1, 1, kColumns - 1);
        LoadScreenRow(1);
        m_grid->Refresh();
    }
    UpdateMultiScreenNotice();
    m_grid->repaint();
}

// Takes a grid row, so row 1 is screen 0. The host's array must hold at least five numbers: the
// rectangle and then the direction index. The page is told the screen counted from 0; during
// construction there is no page yet.
void CScreenSetupDlg::LoadScreenRow(int row) {
    IScreenSetupCallback* host = Host();
    const int32_t* r = host ? host->GetScreenRect(row - 1) : nullptr;
    if (!r) return;
    for (int c = 0; c < 4; ++c) {
        m_rect[size_t(c)] = r[c];
        m_edits[size_t(c)]->setText(m_grid->GetItemText(row, c + 1));
    }
    m_direction->setCurrentIndex(r[4]);
    if (m_page) MessageBus::Send(m_page, kMsgScreenSelected, uintptr_t(row - 1), 0);
}

// Acts in two steps. A selection that does not span columns 1 to 5 is widened to whole rows, so a
// click on row 3, column 2 selects columns 1 to 5 of row 3. A notification that finds full rows
// selected loads the row, and the heading row stands for the first screen.
void CScreenSetupDlg::OnGridNotify(int code, int row, int col) {
    if (code != CGridCtrl::kClick && code != CGridCtrl::kSelChanged) return;
    if (row == -1 || col == -1) return;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    const int last = m_grid->GetColumnCount() - 1;
    if (sel.minCol == 1 && sel.maxCol == last) {
        LoadScreenRow(row == 0 ? 1 : row);
        return;
    }
    // Whole rows only: the selection's rows, every column but the fixed one.
    const int minRow = sel.IsValid() ? sel.minRow : row, maxRow = sel.IsValid() ? sel.maxRow : row;
    m_grid->SetSelectedRange(minRow, 1, maxRow, last);
    m_grid->Refresh();
}

void CScreenSetupDlg::ShowRect() {
    for (int c = 0; c < 4; ++c) m_edits[size_t(c)]->setText(QString::number(m_rect[size_t(c)]));
}

// Reads the four numbers into a copy, so one bad entry leaves m_rect as it was. The host is asked
// only when a screen row is selected and its rectangle really differs.
void CScreenSetupDlg::ModifyScreen() {
    std::array<int32_t, 4> typed = m_rect;
    for (int c = 0; c < 4; ++c) {
        if (!ReadInt(m_edits[size_t(c)], typed[size_t(c)])) {
            Tell(tr("Please enter an integer."));
            m_edits[size_t(c)]->setFocus();
            return;
        }
    }
    m_rect = typed;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    const int row = sel.IsValid() ? sel.minRow : -1;
    IScreenSetupCallback* host = Host();
    if (row < 1 || !host) return;
    const int32_t* r = host->GetScreenRect(row - 1);
    if (!r) return;
    // Copied before SetScreenRect, because r points into the host's own data. After a refusal
    // these values fill the edits again.
    const std::array<int32_t, 4> known{r[0], r[1], r[2], r[3]};
    if (known == m_rect) return;
    if (LT_FAILED(host->SetScreenRect(row - 1, m_rect[0], m_rect[1], m_rect[2], m_rect[3]))) {
        // Refused (the host told the user why): the host's values stand.
        m_rect = known;
        ShowRect();
        return;
    }
    for (int c = 0; c < 4; ++c) m_grid->SetItemText(row, c + 1, QString::asprintf("%d", m_rect[size_t(c)]));
    m_grid->Refresh();
    activateWindow();
}

// Choosing from the list also switches the settings to the receiving-card parameters, which typing
// a number does not. Entry 0 is the number 1, hence index + 1.
void CScreenSetupDlg::OnCountChosen(int index) {
    if (!m_countGuard) return;
    m_countGuard = false;
    if (CZk4Config* config = Entry().Config()) config->SetUseRcvParam(1);
    ChangeScreenCount(index + 1);
    m_countGuard = true;
}

// Runs on each keystroke, so typing 12 asks for 1 first. Text that is no number, such as an
// emptied box, changes nothing.
void CScreenSetupDlg::OnCountTyped(const QString& text) {
    if (!m_countGuard) return;
    m_countGuard = false;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok) ChangeScreenCount(n);
    m_countGuard = true;
}

// Compared with the rows on display, so picking the number already shown does not reach the host.
// The host judges the range by refusing the number.
void CScreenSetupDlg::ChangeScreenCount(int count) {
    if (count == m_rowsShown) return;
    IScreenSetupCallback* host = Host();
    if (!host || LT_FAILED(host->SetScreenCount(count))) return;
    RefreshScreenList();
    if (m_page) MessageBus::Post(m_page, kMsgRefreshPage, 0, 0);
    UpdateMultiScreenNotice();
}

void CScreenSetupDlg::UpdateMultiScreenNotice() {
    IScreenSetupCallback* host = Host();
    const bool several = host && host->GetScreenCount() > 1;
    m_notice->setText(several ? Text("IDS_ScreenSetup_CScreenSetupDlg_MultiScrn") : QString());
}

void CScreenSetupDlg::OnSendWay(int way) {
    if (way == m_sendWay) return;
    // The records of the old way's cards mean nothing on the new one.
    RcvStateList.clear();
    IScreenSetupCallback* host = Host();
    // The click has already moved the radio button, so a refused password must put both back from
    // m_sendWay. setChecked() does not emit clicked, so this does not come back here.
    if (!host || LT_FAILED(host->AskAdminPassword(0))) {
        m_byAdapter->setChecked(m_sendWay == 0);
        m_bySendingCard->setChecked(m_sendWay == 1);
        return;
    }
    // Set before ShowSendWayPage(), which picks the page by it.
    m_sendWay = m_bySendingCard->isChecked() ? 1 : 0;
    ShowSendWayPage();
    if (CZk4Config* config = Entry().Config()) config->SetIsUseSendCard(m_sendWay);
    host->SetSendingMode(m_sendWay);
}

// Builds a new page even when the way is the same, so nothing the old page held survives. m_page
// is null while the new one is under construction, so no message can go to the deleted page.
void CScreenSetupDlg::ShowSendWayPage() {
    delete m_page;
    m_page = nullptr;
    if (m_sendWay == 1)
        m_page = new CSendCardModeDlg(this);
    else
        m_page = new CNetModeDlg(this);
    m_page->adjustSize();
    m_page->move(m_pagePlace->pos());
    m_page->show();
}

bool CScreenSetupDlg::PageIsBusy() const {
    return m_page && MessageBus::Send(m_page, kMsgAskBusy, 0, 0) != 0;
}

// Opens the settings of the first selected screen, or of screen 0 without a selection. Nothing
// opens while the page is busy, when the host has no such screen or when the password is refused.
void CScreenSetupDlg::OpenRcvSetting() {
    if (PageIsBusy()) return;
    const CCellRange sel = m_grid->GetSelectedCellRange();
    const int screen = sel.IsValid() && sel.minRow >= 1 ? sel.minRow - 1 : 0;
    IScreenSetupCallback* host = Host();
    CZk4Config* config = Entry().Config();
    const int32_t* r = host ? host->GetScreenRect(screen) : nullptr;
    if (!r || !config) return;
    // Taken out of the host's array now, before the password prompt gives the host a chance to
    // change it.
    const int32_t width = r[2], height = r[3];
    if (LT_FAILED(host->AskAdminPassword(0))) return;
    // Asked only on the network adapter with the receiving-card parameters in use. Yes clears that
    // setting and any other answer keeps it.
    if (!config->IsUseSendCard() && config->IsUseRcvParam()) {
        IHostPrompter* prompter = GetHostPrompter();
        if (prompter && prompter->Ask(QString(), Text("IDS_PARAMSRC_NOTIFY"), PromptIcon::kQuestion,
                                      kPromptYes | kPromptNo) == kPromptYes)
            config->SetUseRcvParam(0);
    }
    // The model byte is passed on only for a card whose family byte is 0x33; the hook gets 0 for
    // the others.
    const uint8_t model = CurrentSendingCard.bytes[SSCDetectBack::kFamily] == 0x33
                              ? CurrentSendingCard.bytes[SSCDetectBack::kModel]
                              : 0;

    // The screens share one parameter object. With several screens it is loaded from this screen's
    // file for the length of the run and restored from kept afterwards; with one screen, what the
    // settings change in it stays. An empty file name leaves the object as it is.
    CHWParamReceiver* shared = Entry().RcvParam();
    const bool several = host->GetScreenCount() > 1;
    CHWParamReceiver kept;
    if (shared) kept = *shared;
    const QString file = config->GetScreenConfigFile(screen);
    if (shared && several && !file.isEmpty() && LT_FAILED(shared->LoadFromFile(file, 255))) {
        *shared = CHWParamReceiver();
        if (IHostPrompter* prompter = GetHostPrompter())
            prompter->Ask(QString(), Text("SCREENSETUP_COMMEN_OPENPARA_ERROR"), PromptIcon::kCritical,
                          kPromptOk);
    }
    if (ScreenRcvSetting().run) ScreenRcvSetting().run(this, screen, model, width, height);
    if (several) {
        if (shared) *shared = kept;
        config->SetUseRcvParam(1);
    }
    // On the sending card way the settings always leave here with the receiving-card parameters in
    // use.
    if (config->IsUseSendCard() && !config->IsUseRcvParam()) config->SetUseRcvParam(1);
    m_grid->SetItemText(screen + 1, 5, config->GetScreenConfigFile(screen));
    ShowSendWayPage();
}

// Returning without the base call leaves exec() running, so the page is not destroyed during its
// work.
void CScreenSetupDlg::reject() {
    if (PageIsBusy()) return;
    QDialog::reject();
}

}  // namespace lt::screensetup
