/*
 * Runs the shared part of the calibration dialogs: a grid shows one channel of a coefficient set,
 * and buttons, typed values, paste and files change that set. The constructor builds the controls;
 * Create must follow to fetch the set, start the timer and fill the controls. Edits go into the
 * set first and are copied back to the grid cells. Writes are bracketed by BeginWrite and
 * EndWrite, and detection runs on a worker thread while events are still handled, so m_sending and
 * m_detecting keep a second job and closing out.
 */
#include "CalibrationDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "Library.h"
#include "RegionInfoDlg.h"
#include "huetune/IHueTuneCallbacker.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/Localize.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune {

namespace {
constexpr int kCellWidth = 38, kCellHeight = 20;
constexpr int kGridId = 100;
constexpr int kTickMs = 1000;
constexpr int kReloadDelayMs = 10;

// For kAdd and kSubtract amount is added or taken away as it stands; for kUp and kDown it is a
// percentage, so "-5%" holds 5 and AdjustValue multiplies by 95 / 100.
struct SStep {
    int id;
    const char* text;
    float amount;
    int kind;
};
constexpr SStep kSteps[] = {
    {9048, "-0.04", 0.04f, CCalibrationDlg::kSubtract}, {9043, "-0.02", 0.02f, CCalibrationDlg::kSubtract},
    {9044, "-0.01", 0.01f, CCalibrationDlg::kSubtract}, {9045, "+0.01", 0.01f, CCalibrationDlg::kAdd},
    {9046, "+0.02", 0.02f, CCalibrationDlg::kAdd},      {9047, "+0.04", 0.04f, CCalibrationDlg::kAdd},
    {9051, "-5%", 5.0f, CCalibrationDlg::kDown},        {9052, "-2%", 2.0f, CCalibrationDlg::kDown},
    {9054, "-1%", 1.0f, CCalibrationDlg::kDown},        {9055, "+1%", 1.0f, CCalibrationDlg::kUp},
    {9056, "+2%", 2.0f, CCalibrationDlg::kUp},          {9057, "+5%", 5.0f, CCalibrationDlg::kUp},
};
// The three arrays share one index, which is also the button's id in m_showGroup and the choice
// OnShowColour receives. The fill at index 0 is not used, because the normal choice draws nothing.
constexpr int kShowIds[5] = {CCalibrationDlg::kShowNormal, 9029, 9030, 9031, 9032};
const char* const kShowTexts[5] = {"Normal", "Red", "Green", "Blue", "White"};
constexpr uint32_t kShowFills[5] = {0, CCalibrationDlg::kRed, CCalibrationDlg::kGreen, CCalibrationDlg::kBlue,
                                    CCalibrationDlg::kWhite};

PromptIcon IconOf(int icon) {
    return icon == 1 ? PromptIcon::kInformation : icon == 2 ? PromptIcon::kCritical : PromptIcon::kNone;
}
}  // namespace

CCalibrationDlg::CCalibrationDlg(const SCalibrationTable& table, IHueTuneCallbacker* callback,
                                 QWidget* parent)
    : QDialog(parent), m_table(table), m_callback(callback) {
    // Which of the two mode calls is asked depends on the template. The answer decides whether the
    // source buttons can be used and whether OnTick sends anything.
    if (m_callback)
        m_realTimeAllowed =
            (table.templateId == kChromaDialogId ? m_callback->GetChromaCalibrationMode()
                                                 : m_callback->GetManualCorrectionMode()) != 0;
    setWindowTitle(QString::fromUtf8(table.caption));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* outer = new QHBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // The id is both stored on the widget and used as its key in m_controls, which is how Control
    // finds it later.
    m_tabs->setProperty(kControlIdProperty, kTabs);
    m_controls[kTabs] = m_tabs;
    m_tabs->installEventFilter(this);
    outer->addWidget(m_tabs, 1);
    auto* panel = new QGridLayout;
    outer->addLayout(panel);
    int row = 0;

    m_value = new QLineEdit(QStringLiteral("1"), this);
    m_value->setProperty(kControlIdProperty, kValueEdit);
    m_controls[kValueEdit] = m_value;
    panel->addWidget(m_value, row++, 0, 1, 3);
    connect(m_value, &QLineEdit::textEdited, this, &CCalibrationDlg::OnValueEdited);
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        // Copied into the lambda by value, since the loop variable is gone when the button is
        // clicked.
        const SStep step = kSteps[i];
        QPushButton* b = AddButton(step.id, step.text);
        panel->addWidget(b, row + int(i / 3), int(i % 3));
        connect(b, &QPushButton::clicked, this, [this, step] { AdjustSelection(step.amount, step.kind); });
    }
    // Twelve steps at three to a row take four rows; the count has to stay a multiple of three or
    // the next buttons would land on the last row.
    row += int(std::size(kSteps) / 3);

    m_showGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = AddButton(kShowIds[i], kShowTexts[i]);
        b->setCheckable(true);
        m_showGroup->addButton(b, i);
        panel->addWidget(b, row + i / 3, i % 3);
    }
    row += 2;
    // Checking a button in code does not emit idClicked, so neither this nor the later setChecked
    // calls run the click handlers.
    m_showGroup->button(0)->setChecked(true);
    connect(m_showGroup, &QButtonGroup::idClicked, this, &CCalibrationDlg::OnShowColour);

    m_sourceGroup = new QButtonGroup(this);
    QPushButton* realTime = AddButton(kRealTime, "Real-time");
    QPushButton* stored = AddButton(kStored, "Stored");
    for (QPushButton* b : {realTime, stored}) b->setCheckable(true);
    m_sourceGroup->addButton(realTime, 0);
    m_sourceGroup->addButton(stored, 1);
    stored->setChecked(true);
    panel->addWidget(realTime, row, 0);
    panel->addWidget(stored, row++, 1);
    connect(m_sourceGroup, &QButtonGroup::idClicked, this, &CCalibrationDlg::OnSource);

    m_portCaption = new QLabel(QStringLiteral("Sending port"), this);
    m_portCaption->setProperty(kControlIdProperty, kPortCaption);
    m_controls[kPortCaption] = m_portCaption;
    m_portCaption->hide();
    panel->addWidget(m_portCaption, row++, 0, 1, 3);
    m_cards = new QComboBox(this);
    m_cards->setProperty(kControlIdProperty, kCardList);
    m_controls[kCardList] = m_cards;
    panel->addWidget(m_cards, row++, 0, 1, 3);
    connect(m_cards, &QComboBox::currentIndexChanged, this, &CCalibrationDlg::OnCardChosen);
    m_progress = new QProgressBar(this);
    m_progress->setProperty(kControlIdProperty, kProgress);
    m_controls[kProgress] = m_progress;
    panel->addWidget(m_progress, row++, 0, 1, 3);

    struct SButton {
        int id;
        const char* text;
    };
    static constexpr SButton kButtons[] = {
        {kImport, "Import..."},
        {kExport, "Export..."},
        {kImportArea, "Import Area..."},
        {kExportArea, "Export Area..."},
        {kImportByCard, "Import by Card..."},
        {kExportByCard, "Export by Card..."},
        {kCopy, "Copy Area"},
        {kPaste, "Paste"},
        {kSelectArea, "Select Area..."},
        {kReset, "Reset"},
        {kWriteAll, "Send to All Cards"},
        {kWriteSelected, "Send to Selected Card"},
        {kModulesSelected, "Modules of Selected Card"},
        {kModulesAll, "Modules of All Cards"},
        {kChipTune, "Chip Current Tuning"},
    };
    int column = 0;
    for (const SButton& s : kButtons) {
        QPushButton* b = AddButton(s.id, s.text);
        panel->addWidget(b, row, column);
        if (++column == 3) {
            column = 0;
            ++row;
        }
    }
    ++row;
    // An empty row below the buttons takes the spare height, so the controls stay together at the
    // top.
    panel->setRowStretch(row, 1);
    // In the templates without the visible style: nothing shows them.
    for (int id : {int(kModulesSelected), int(kModulesAll), int(kChipTune)}) Control(id)->hide();
    auto* unused = new QComboBox(this);
    unused->setProperty(kControlIdProperty, kUnused);
    m_controls[kUnused] = unused;
    unused->setEnabled(false);
    unused->hide();

    // The casts to QPushButton hold because AddButton registered these ids.
    connect(static_cast<QPushButton*>(Control(kCopy)), &QPushButton::clicked, this, &CCalibrationDlg::OnCopy);
    connect(static_cast<QPushButton*>(Control(kPaste)), &QPushButton::clicked, this,
            &CCalibrationDlg::OnPaste);
    connect(static_cast<QPushButton*>(Control(kSelectArea)), &QPushButton::clicked, this,
            &CCalibrationDlg::OnSelectArea);
    connect(static_cast<QPushButton*>(Control(kReset)), &QPushButton::clicked, this,
            &CCalibrationDlg::OnReset);
    connect(static_cast<QPushButton*>(Control(kWriteAll)), &QPushButton::clicked, this,
            &CCalibrationDlg::OnWriteAll);
    struct SFileButton {
        int id;
        void (CCalibrationDlg::*handler)();
    };
    static constexpr SFileButton kFileButtons[] = {
        {kImport, &CCalibrationDlg::OnImport},
        {kExport, &CCalibrationDlg::OnExport},
        {kImportArea, &CCalibrationDlg::OnImportArea},
        {kExportArea, &CCalibrationDlg::OnExportArea},
        {kImportByCard, &CCalibrationDlg::OnImportByCard},
        {kExportByCard, &CCalibrationDlg::OnExportByCard},
    };
    connect(static_cast<QPushButton*>(Control(kModulesSelected)), &QPushButton::clicked, this,
            [this] { OnModuleWrite(false); });
    connect(static_cast<QPushButton*>(Control(kModulesAll)), &QPushButton::clicked, this,
            [this] { OnModuleWrite(true); });
    for (const SFileButton& f : kFileButtons)
        connect(static_cast<QPushButton*>(Control(f.id)), &QPushButton::clicked, this, f.handler);
    connect(static_cast<QPushButton*>(Control(kWriteSelected)), &QPushButton::clicked, this,
            &CCalibrationDlg::OnWriteSelected);

    // The grid is a child of the dialog, not of a tab page. The pages are empty, and PlaceGrid
    // lays this one grid over whichever is current.
    m_grid = new CHueTuneWnd(this);
    m_grid->setProperty(kControlIdProperty, kGridId);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CCalibrationDlg::OnTabChanged);

    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CCalibrationDlg::OnTick);

    // The grid's messages lead to the same methods as the buttons, so both ways behave alike. The
    // lambda holds this, which is why the destructor has to call Forget.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t w, intptr_t) -> intptr_t {
        switch (message) {
            case kMsgCellEdited:
                OnCellEdited();
                break;
            case kMsgGridCopy:
                OnCopy();
                break;
            case kMsgGridPaste:
                OnPaste();
                break;
            case kMsgGridImport:
                OnImportArea();
                break;
            case kMsgGridExport:
                OnExportArea();
                break;
            case kMsgCoefProgress:
                OnProgress(w);
                break;
            default:
                break;
        }
        return 0;
    });
}

CCalibrationDlg::~CCalibrationDlg() {
    // Forgotten first, so that no message reaches a dialog that is being taken down.
    MessageBus::Forget(this);
    // Nothing is undone for a dialog whose Create failed. Otherwise the coefficients are loaded
    // again for 0 and 1 if real-time was still chosen, and a show source started by OnShowColour
    // is stopped.
    if (m_created && m_callback) {
        if (m_realTimeAllowed && m_source == 0) {
            m_callback->LoadRcvCoef(0);
            m_callback->LoadRcvCoef(1);
        }
        if (m_showColour != 0) m_callback->StopShowSource();
    }
    m_tick.stop();
}

QPushButton* CCalibrationDlg::AddButton(int id, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setProperty(kControlIdProperty, id);
    // Enter closes nothing and presses nothing.
    b->setAutoDefault(false);
    b->setDefault(false);
    m_controls[id] = b;
    return b;
}

QWidget* CCalibrationDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The set has to be fetched before its width and height can size the show source. On failure
// neither the timer nor m_created is set, so the destructor leaves the callback alone.
bool CCalibrationDlg::Create() {
    if (!m_callback || !FetchSet()) return false;
    ShowSource().SetSize(SetWidth(), SetHeight());
    m_tick.start();
    m_created = true;
    InitDialog();
    return true;
}

void CCalibrationDlg::InitDialog() {
    LocalizeDialog(this, m_table.templateId, Language(), QStringLiteral("ScreenSetup_"));
    CZk4Config* config = nullptr;
    m_callback->GetConfig(&config);
    const bool sendCard = config && config->IsUseSendCard();
    if (sendCard) {
        Control(kRealTime)->hide();
        Control(kStored)->hide();
    }
    // The tab widget may still be small here, so both sizes are held to at least 1; PlaceGrid sets
    // the real geometry at the end.
    m_grid->Create(kCellWidth, kCellHeight, std::max(m_tabs->width() - 20, 1),
                   std::max(m_tabs->height() - 20, 1), SetWidth(), SetHeight());
    {
        // Adding the first tab would emit currentChanged and refresh too early. The signals are
        // held back, and channel, cell colour and cells are set by hand below.
        const QSignalBlocker block(m_tabs);
        for (int i = 0; i < m_table.channels; ++i) {
            const char* tab = m_table.tabs[i];
            m_tabs->addTab(new QWidget,
                           m_table.tabsAreKeys ? Text(QString::fromLatin1(tab)) : QString::fromLatin1(tab));
        }
        m_tabs->setCurrentIndex(0);
    }
    m_channel = 0;
    m_grid->Data().SetBackColor(m_table.cellColours[0]);
    RefreshAll();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    setWindowState(windowState() | Qt::WindowMaximized);
    Control(kRealTime)->setEnabled(m_realTimeAllowed);
    Control(kStored)->setEnabled(m_realTimeAllowed);
    Control(kPaste)->setEnabled(false);

    CScrnInfo* screen = nullptr;
    if (LT_SUCCEEDED(m_callback->GetScreenInfo(&screen))) m_screen = screen;
    // Without a screen the port is 0xFF, which is not below 4, so the caption further down gets no
    // port text.
    m_port = m_screen ? m_screen->GetPortIndex() : 0xFF;
    InitExtra();
    Control(kWriteSelected)->setEnabled(false);
    Control(kModulesSelected)->setEnabled(false);
    const int cards = m_screen ? m_screen->GetRcvCardCount() : 0;
    {
        // Filling the list would otherwise call OnCardChosen. Entry 0 stands for all cards and
        // entry n for card n - 1, so entry 3 is card 2; the methods that read the list rely on
        // this shift.
        const QSignalBlocker block(m_cards);
        m_cards->clear();
        if (cards > 0) {
            m_cards->addItem(Text(QStringLiteral("HueTune_DlgManualCorrection_AllCard")));
            for (int i = 0; i < cards; ++i)
                m_cards->addItem(
                    FormatText(QStringLiteral("HueTune_DlgManualCorrection_CardIndex"), {i + 1}));
            m_cards->setCurrentIndex(0);
        }
    }
    if (cards > 0) {
        // Import by card waits for a chosen card; OnCardChosen enables it.
        Control(kImportByCard)->setEnabled(false);
    } else {
        for (int id : {int(kCardList), int(kImportByCard), int(kExportByCard), int(kWriteAll)})
            Control(id)->setEnabled(false);
    }
    if (sendCard) {
        QString caption = m_portCaption->text() + QStringLiteral(" -> ");
        if (m_port < 4)
            caption += Text(QStringLiteral("HueTune_DlgManualCorrection_NetPort%1").arg(m_port + 1));
        m_portCaption->setText(caption);
        m_portCaption->show();
    }
    // Has to come after the card handling above, because for this template it turns buttons back
    // on that were disabled there, even when the screen has no cards.
    if (m_table.templateId == kChromaDialogId) {
        Control(kWriteSelected)->setEnabled(false);
        for (int id : {int(kWriteAll), int(kModulesSelected), int(kModulesAll)})
            Control(id)->setEnabled(true);
    }
    PlaceGrid();
}

// The event filter sits on the tab widget before the grid is made, hence the null test.
void CCalibrationDlg::PlaceGrid() {
    if (!m_grid || !m_tabs) return;
    QRect area = m_tabs->geometry();
    // The grid starts one pixel below the tab bar and ends 20 short of the right and bottom edges.
    // Tabs of 600 x 400 at (0, 0) with a bar 30 high give a grid at (0, 31) of 580 x 349.
    area.setTop(area.top() + m_tabs->tabBar()->height() + 1);
    area.adjust(0, 0, -20, -20);
    m_grid->setGeometry(area.x(), area.y(), std::max(area.width(), 1), std::max(area.height(), 1));
    // Raised because the tab widget is a sibling and could otherwise cover it.
    m_grid->raise();
    m_grid->Layout(m_grid->width(), m_grid->height());
}

void CCalibrationDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceGrid();
}

// The layout can move or resize the tab widget apart from the dialog's own resize, so the grid
// follows these events too. The event is passed on, not consumed.
bool CCalibrationDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PlaceGrid();
    return QDialog::eventFilter(watched, event);
}

void CCalibrationDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the window's close button both come through here. Closing is refused during a job,
// because RunWithProgress handles events while its worker still uses locals of the calling method.
void CCalibrationDlg::reject() {
    if (m_sending || m_detecting) {
        Ask(QStringLiteral("HueTune_DlgManualCorrection_Sending"), 1, kPromptOk);
        return;
    }
    QDialog::reject();
}

// Without a prompter the answer is kPromptNone, and OnReset goes on only for kPromptOk, so nothing
// is reset unasked.
uint32_t CCalibrationDlg::Ask(const QString& key, int icon, uint32_t buttons) {
    IHostPrompter* prompter = GetHostPrompter();
    return prompter ? prompter->Ask(windowTitle(), Text(key), IconOf(icon), buttons) : kPromptNone;
}

// Results are held to 0 .. 1: 0.98 plus 0.04 gives 1, and 0.5 raised by 5 percent gives 0.525. A
// value of 0 stays 0 under a percentage step.
float CCalibrationDlg::AdjustValue(float value, float amount, int kind) {
    float v = value;
    switch (kind) {
        case kAdd:
            v = value + amount;
            break;
        case kSubtract:
            v = value - amount;
            break;
        case kUp:
            v = value * (amount + 100.0f) / 100.0f;
            break;
        case kDown:
            v = value * (100.0f - amount) / 100.0f;
            break;
        case kSet:
            v = amount;
            break;
        default:
            break;
    }
    if (v > 1.0f) return 1.0f;
    if (v < 0.0f) return 0.0f;
    return v;
}

// Turns the grid's selection, which counts from 1 and excludes its right and bottom, into
// zero-based loop bounds that exclude x1 and y1. A selection of left 3, top 2, right 6, bottom 4
// gives columns 2 .. 4 and rows 1 .. 2. False means there is no cell to work on, and the bounds
// must then not be used.
bool CCalibrationDlg::ClipSelection(int& x0, int& y0, int& x1, int& y1) const {
    const RECT sel = m_grid->Data().GetRectSel();
    // The set and the grid's cells: both bound every loop.
    const int width = std::min(SetWidth(), m_grid->Data().GetScrnWidth());
    const int height = std::min(SetHeight(), m_grid->Data().GetScrnHeight());
    x0 = std::max(sel.left, 1) - 1;
    y0 = std::max(sel.top, 1) - 1;
    x1 = std::min<int64_t>(int64_t(sel.right) - 1, width);
    y1 = std::min<int64_t>(int64_t(sel.bottom) - 1, height);
    return x0 < x1 && y0 < y1;
}

void CCalibrationDlg::AdjustSelection(float amount, int kind) {
    int x0, y0, x1, y1;
    if (!ClipSelection(x0, y0, x1, y1)) return;
    // The new value is worked out from the set, not from the displayed cell. RefreshCells then
    // shows what the set holds after Store.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Store(m_channel, x, y, AdjustValue(Value(m_channel, x, y), amount, kind));
    RefreshCells(x0, y0, x1, y1);
    m_grid->Redraw();
}

// Copies the current channel from the set to the grid's cells, for bounds that exclude x1 and y1.
// Rows are stepped by the grid's width, which need not equal the set's, and the bounds are cut to
// both.
void CCalibrationDlg::RefreshCells(int x0, int y0, int x1, int y1) {
    CHueTuneData& data = m_grid->Data();
    float* cells = data.GetColorDatas();
    if (!cells) return;
    const int64_t stride = data.GetScrnWidth();
    x1 = std::min({x1, SetWidth(), data.GetScrnWidth()});
    y1 = std::min({y1, SetHeight(), data.GetScrnHeight()});
    for (int y = std::max(y0, 0); y < y1; ++y) {
        float* row = cells + int64_t(y) * stride;
        for (int x = std::max(x0, 0); x < x1; ++x) row[x] = Value(m_channel, x, y);
    }
}

void CCalibrationDlg::RefreshAll() {
    RefreshCells(0, 0, SetWidth(), SetHeight());
    m_grid->Redraw();
}

// Also called directly by SelectTab and OnReset, to show a channel even when the tab itself does
// not change.
void CCalibrationDlg::OnTabChanged(int tab) {
    if (tab < 0 || tab >= m_table.channels) return;
    m_channel = tab;
    m_grid->Data().SetBackColor(m_table.cellColours[tab]);
    RefreshAll();
}

void CCalibrationDlg::SelectTab(int tab) {
    {
        // Were the tab already current, currentChanged would not fire; were it another, it would
        // fire once more. Blocking it and calling the handler gives one refresh in both cases.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(tab);
    }
    OnTabChanged(tab);
}

void CCalibrationDlg::OnValueEdited(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "nan", "inf" and overflowing numbers would pass the clamp's tests.
    if (!ok || !std::isfinite(value) || !std::isfinite(float(value))) return;
    m_step = float(value);
    // Runs on every keystroke: typing 0.25 sets the selection to 0, then 0.2, then 0.25. The value
    // is set and not added, so the steps in between leave no trace, and a typed 3 ends as 1.
    AdjustSelection(m_step, kSet);
}

// The show source starts on leaving the normal choice and stops on returning to it. Going from one
// colour to another just refills the canvas.
void CCalibrationDlg::OnShowColour(int choice) {
    if (choice < 0 || choice > 4 || choice == m_showColour) return;
    const int before = m_showColour;
    m_showColour = choice;
    // Red, green and blue bring up the tab the table pairs with them; white leaves the tab as it
    // is.
    if (choice >= 1 && choice <= 3) SelectTab(m_table.showTabs[choice - 1]);
    // Filled before the start below, so the canvas already holds the colour when showing begins.
    if (choice != 0) ShowSource().FillAll(kShowFills[choice]);
    if (before == 0)
        m_callback->StartShowSource();
    else if (choice == 0)
        m_callback->StopShowSource();
}

// Choice 0 is real-time and 1 is stored. No reload is made while sending; OnProgress asks for one
// when the send is reported over.
void CCalibrationDlg::OnSource(int choice) {
    m_source = choice;
    if (choice == 0) {
        RealTimeChosen();
    } else if (!m_sending) {
        m_callback->LoadRcvCoef(m_port);
    }
}

void CCalibrationDlg::OnCellEdited() {
    const RECT sel = m_grid->Data().GetRectSel();
    // Only a selection of exactly one cell is taken as an edit. Its corner counts from 1, so 1 is
    // subtracted to reach the set.
    if (sel.right - sel.left != 1 || sel.bottom - sel.top != 1) return;
    const int x = sel.left - 1, y = sel.top - 1;
    if (x < 0 || y < 0 || x >= SetWidth() || y >= SetHeight()) return;
    float* cell = m_grid->Data().GetCellDataEx(x, y);
    if (!cell) return;
    // After a successful store the cell is read back, so it shows what the set now holds and not
    // the raw entry.
    if (Store(m_channel, x, y, *cell)) {
        *cell = Value(m_channel, x, y);
        m_grid->Redraw();
    }
}

void CCalibrationDlg::OnCopy() {
    int x0, y0, x1, y1;
    uint8_t* records = Records();
    if (!ClipSelection(x0, y0, x1, y1) || !records) {
        Ask(QStringLiteral("HueTune_DlgManualCorrection_SelectCopyArea"), 0, kPromptOk);
        Control(kPaste)->setEnabled(false);
        return;
    }
    const size_t bytes = RecordBytes();
    const int64_t w = x1 - x0, h = y1 - y0;
    // Whole records are copied as bytes and packed without gaps: row j of the copy starts at j * w
    // records, while in the set it is SetWidth() records from one row to the next.
    m_copy.assign(size_t(w * h) * bytes, 0);
    for (int64_t j = 0; j < h; ++j)
        std::memcpy(m_copy.data() + size_t(j * w) * bytes,
                    records + size_t((y0 + j) * int64_t(SetWidth()) + x0) * bytes, size_t(w) * bytes);
    m_copied = RECT{x0 + 1, y0 + 1, x1 + 1, y1 + 1};
    Control(kPaste)->setEnabled(true);
}

void CCalibrationDlg::OnPaste() {
    int x0, y0, x1, y1;
    uint8_t* records = Records();
    // The selection gives just the top-left corner of the paste; its size does not matter, but an
    // empty one is refused.
    if (m_copy.empty() || !records || !ClipSelection(x0, y0, x1, y1)) return;
    const size_t bytes = RecordBytes();
    const int64_t copiedWidth = int64_t(m_copied.right) - m_copied.left;
    const int64_t copiedHeight = int64_t(m_copied.bottom) - m_copied.top;
    // Cut at the set's right and bottom edge: 10 copied columns pasted at column 95 of a set 100
    // wide write 5. The rows of the copy are still stepped by copiedWidth, since stepping by the
    // cut width would skew the picture.
    const int64_t w = std::min<int64_t>(copiedWidth, SetWidth() - x0);
    const int64_t h = std::min<int64_t>(copiedHeight, SetHeight() - y0);
    for (int64_t j = 0; j < h; ++j)
        std::memcpy(records + size_t((y0 + j) * int64_t(SetWidth()) + x0) * bytes,
                    m_copy.data() + size_t(j * copiedWidth) * bytes, size_t(w) * bytes);
    // The paste can reach past the selection, so the whole grid is refreshed.
    RefreshAll();
}

void CCalibrationDlg::OnSelectArea() {
    const RECT sel = m_grid->Data().GetRectSel();
    CRegionInfoDlg area(0, this);
    area.SetArea(std::max(sel.left, 1), std::max(sel.top, 1), std::max(sel.right - sel.left, 0),
                 std::max(sel.bottom - sel.top, 0));
    if (area.exec() != QDialog::Accepted) return;
    RECT r = area.GetArea();
    // The right and bottom edges count from 1 and are excluded, so the largest allowed is the size
    // plus 1. The sum is in 64 bits.
    r.right = int32_t(std::min<int64_t>(r.right, int64_t(SetWidth()) + 1));
    r.bottom = int32_t(std::min<int64_t>(r.bottom, int64_t(SetHeight()) + 1));
    m_grid->SetSelection(r);
    m_grid->Redraw();
}

void CCalibrationDlg::OnReset() {
    if (Ask(QStringLiteral("IDS_Whether_Need_To_Reset"), 0, kPromptOk | kPromptCancel) != kPromptOk) return;
    ResetSet();
    // Shows the current channel again from the reset set.
    OnTabChanged(m_channel);
}

void CCalibrationDlg::OnCardChosen(int entry) {
    // Entry 0 and an empty list mean no single card. The buttons that need one go off, and the
    // selection becomes the empty rectangle at 1, 1.
    const bool card = entry > 0 && m_screen && m_screen->GetRcvCardInfo(entry - 1);
    for (int id : {int(kImportByCard), int(kWriteSelected), int(kModulesSelected)})
        Control(id)->setEnabled(card);
    if (card) {
        const CRcvCardInfo* info = m_screen->GetRcvCardInfo(entry - 1);
        const int64_t left = int64_t(info->GetX()) + 1, top = int64_t(info->GetY()) + 1;
        static constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        auto hold = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, kMax)); };
        // SetSelection keeps it inside the map.
        m_grid->SetSelection(RECT{hold(left), hold(top), hold(left + std::max(info->GetWidth(), 0)),
                                  hold(top + std::max(info->GetHeight(), 0))});
    } else {
        m_grid->SetSelection(RECT{1, 1, 1, 1});
    }
    m_grid->Redraw();
}

// The card's area in the grid's counting from 1: X = 128 and width 64 give left 129 and right 193.
// Negative sizes count as 0, sums are clamped to the 32-bit range, and an unknown card gives an
// empty area.
RECT CCalibrationDlg::CardArea(int index) const {
    const CRcvCardInfo* info = m_screen ? m_screen->GetRcvCardInfo(index) : nullptr;
    if (!info) return RECT{1, 1, 1, 1};
    static constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    auto hold = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, kMax)); };
    const int64_t left = int64_t(info->GetX()) + 1, top = int64_t(info->GetY()) + 1;
    return RECT{hold(left), hold(top), hold(left + std::max(info->GetWidth(), 0)),
                hold(top + std::max(info->GetHeight(), 0))};
}

// An empty result means cancelled or no prompter, and callers stop on it. A name passed in goes
// before the table's own.
QString CCalibrationDlg::ChooseFile(FileOp op, const QString& name) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    const SFileDialog& dialog = m_table.fileDialogs[int(op)];
    FileRequest request;
    request.mode = dialog.mode;
    request.filter = QString::fromLatin1(dialog.filter);
    request.name = name.isEmpty() && dialog.name ? QString::fromLatin1(dialog.name) : name;
    if (dialog.defaultExtension) request.defaultExtension = QString::fromLatin1(dialog.defaultExtension);
    return prompter->ChooseFile(request).value(0);
}

bool CCalibrationDlg::RunFileOn(FileOp op, const QString& path, const RECT& rect, const int* flags) {
    // The extension is the file name's text after its last dot, as typed.
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: "/a.b/map" has no extension, while "/a/map.x.csv" has
    // "csv".
    const QString extension = dot > path.lastIndexOf(u'/') ? path.mid(dot + 1) : QString();
    const QByteArray name = QFile::encodeName(path);
    const std::optional<HRESULT> hr = RunFile(op, extension, name.constData(), rect, flags);
    // No value from RunFile means the extension was not taken, and the user is told. A failed
    // result gives false without a prompt.
    if (!hr) {
        Ask(QStringLiteral("IDS_FILE_FORMAT_PROMPT_INFO"), 0, kPromptOk);
        return false;
    }
    return LT_SUCCEEDED(*hr);
}

void CCalibrationDlg::OnImport() {
    const QString path = ChooseFile(FileOp::kImport);
    if (path.isEmpty() || !RunFileOn(FileOp::kImport, path, RECT{1, 1, 1, 1}, nullptr)) return;
    RefreshAll();
    PlaceGrid();
}

void CCalibrationDlg::OnExport() {
    const QString path = ChooseFile(FileOp::kExport);
    if (!path.isEmpty())
        RunFileOn(FileOp::kExport, path, RECT{1, 1, SetWidth() + 1, SetHeight() + 1}, nullptr);
}

void CCalibrationDlg::OnImportArea() {
    const RECT sel = m_grid->Data().GetRectSel();
    // A selection without area offers 1, 1 as the start.
    const bool empty = sel.right <= sel.left && sel.bottom <= sel.top;
    // A set of nine channels opens the region dialog in its other mode.
    CRegionInfoDlg area(m_table.channels == 9 ? 1 : 0, this);
    area.SetArea(empty ? 1 : sel.left, empty ? 1 : sel.top, std::max(sel.right - sel.left, 0),
                 std::max(sel.bottom - sel.top, 0));
    area.SetStartOnly();
    area.SetShowChannels(true);
    if (area.exec() != QDialog::Accepted) return;
    const QString path = ChooseFile(FileOp::kImportArea);
    if (path.isEmpty()) return;
    // The readers place the file at the start; the file gives the size.
    const int x = std::max(area.StartX(), 1), y = std::max(area.StartY(), 1);
    const std::array<int, 9> flags = area.Channels();
    // The flags array has to live through this call, as the file code gets a pointer into it. The
    // rectangle carries the start alone, with no size.
    if (RunFileOn(FileOp::kImportArea, path, RECT{x, y, x, y}, flags.data())) RefreshAll();
}

void CCalibrationDlg::OnImportByCard() {
    const int entry = m_cards->currentIndex();
    const RECT card = entry > 0 ? CardArea(entry - 1) : RECT{1, 1, 1, 1};
    CRegionInfoDlg area(m_table.channels == 9 ? 1 : 0, this);
    area.SetArea(card.left, card.top, card.right - card.left, card.bottom - card.top);
    if (area.exec() != QDialog::Accepted) return;
    const QString path = ChooseFile(FileOp::kImportByCard);
    if (path.isEmpty()) return;
    // Only the entered start is taken; the card's own size bounds readers
    // that want one.
    const int x = std::max(area.StartX(), 1), y = std::max(area.StartY(), 1);
    static constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // The card's width is added to the entered start: a card 64 wide placed at 11 gives a right
    // edge of 75. The sum is capped at the largest 32-bit value.
    const RECT rect{x, y, int32_t(std::min<int64_t>(int64_t(x) + card.right - card.left, kMax)),
                    int32_t(std::min<int64_t>(int64_t(y) + card.bottom - card.top, kMax))};
    static constexpr int kAll[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (RunFileOn(FileOp::kImportByCard, path, rect, kAll)) RefreshAll();
}

void CCalibrationDlg::OnExportArea() {
    const RECT sel = m_grid->Data().GetRectSel();
    if (sel.right <= sel.left || sel.bottom <= sel.top) {
        Ask(QStringLiteral("HueTune_DlgManualCorrection_SelectExportArea"), 0, kPromptOk);
        return;
    }
    CRegionInfoDlg area(0, this);
    area.SetArea(sel.left, sel.top, sel.right - sel.left, sel.bottom - sel.top);
    if (area.exec() != QDialog::Accepted) return;
    ExportArea(area.GetArea());
}

void CCalibrationDlg::ExportArea(const RECT& area) {
    // The suggested name is made of left, top, width and height, such as (129,1,64,32).
    const QString name = QString::asprintf("(%d,%d,%d,%d)", int(area.left), int(area.top),
                                           int(area.right - area.left), int(area.bottom - area.top));
    const QString path = ChooseFile(FileOp::kExportArea, name);
    if (!path.isEmpty()) RunFileOn(FileOp::kExportArea, path, area, nullptr);
}

void CCalibrationDlg::OnExportByCard() {
    const int entry = m_cards->currentIndex();
    // With a card chosen, one area is exported under one file name. With the entry for all cards,
    // the path gives just the folder, and one file per card is written there.
    if (entry > 0) {
        const RECT card = CardArea(entry - 1);
        CRegionInfoDlg area(0, this);
        area.SetArea(card.left, card.top, card.right - card.left, card.bottom - card.top);
        if (area.exec() != QDialog::Accepted) return;
        ExportArea(area.GetArea());
        return;
    }
    const QString path = ChooseFile(FileOp::kExportCards);
    if (path.isEmpty()) return;
    const QString own = QString::fromLatin1(m_table.ownExtension);
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    const int cards = m_screen ? m_screen->GetRcvCardCount() : 0;
    // The language text names the files: it must name files inside the
    // chosen folder, or nothing is written.
    QStringList names;
    bool valid = path.endsWith(u'.' + own);
    for (int n = 1; valid && n <= cards; ++n) {
        const QString name = FormatText(QStringLiteral("HueTune_DlgManualCorrection_ccCoef_Name"), {n});
        // A slash or a dot name would lead out of the folder, and a zero character would cut the C
        // string handed to RunFile. All names are checked before the first file is written, so a
        // bad one leaves no partial export.
        valid = !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") &&
                name != QStringLiteral("..") && !name.contains(QChar(0));
        names << name;
    }
    if (!valid) {
        Ask(QStringLiteral("IDS_FILE_FORMAT_PROMPT_INFO"), 0, kPromptOk);
        return;
    }
    for (int n = 1; n <= cards; ++n) {
        const QByteArray file = QFile::encodeName(folder + names[n - 1]);
        // The result is not looked at, so one card that fails does not stop the ones after it.
        RunFile(FileOp::kExportCards, own, file.constData(), CardArea(n - 1), nullptr);
    }
}

// Has to be matched by EndWrite on every path, or the buttons stay off and reject keeps refusing
// to close the dialog.
void CCalibrationDlg::BeginWrite(bool chipTune) {
    for (int i = 0; i < m_table.writeButtonCount; ++i) Control(m_table.writeButtons[i])->setEnabled(false);
    if (chipTune) Control(kChipTune)->setEnabled(false);
    m_sending = true;
    m_progress->setValue(0);
}

void CCalibrationDlg::EndWrite(bool chipTune, bool keepSelected) {
    m_sending = false;
    for (int i = 0; i < m_table.writeButtonCount; ++i) Control(m_table.writeButtons[i])->setEnabled(true);
    if (chipTune) Control(kChipTune)->setEnabled(true);
    // The loop above may have turned the selected-card button on, so its state is set again from
    // the list. Callers pass keepSelected when a card was chosen, or for the chip tuning.
    if (!keepSelected) Control(kWriteSelected)->setEnabled(m_cards->currentIndex() > 0);
}

void CCalibrationDlg::OnWriteAll() {
    if (m_sending || m_detecting) return;
    BeginWrite(false);
    WriteCards(kAllCards);
    EndWrite(false, false);
}

void CCalibrationDlg::OnWriteSelected() {
    const int entry = m_cards->currentIndex();
    // Entry 0 is all cards and -1 an empty list; neither names one card to send to.
    if (m_sending || m_detecting || entry <= 0) return;
    BeginWrite(false);
    WriteCards(uint16_t(entry - 1));
    EndWrite(false, true);
}

void CCalibrationDlg::RunChipTune() {
    if (m_sending || m_detecting) return;
    BeginWrite(true);
    m_callback->WriteChipCurrentTune(this, m_port);
    EndWrite(true, true);
}

void CCalibrationDlg::OnModuleWrite(bool allCards) {
    if (m_sending || m_detecting) return;
    DetectCardsAndModules();
    // Read after the detection, which handles events while it runs, so the user may have picked
    // another card meanwhile.
    const int entry = m_cards->currentIndex();
    if (!allCards && entry <= 0) return;
    BeginWrite(false);
    const int card = allCards ? -1 : entry - 1;
    // The detection may have found fewer cards than the list shows, so the index is checked.
    // allCards is tested first, because -1 cast to size_t would fail the comparison.
    if (allCards || size_t(card) < m_moduleTable.size()) {
        AddModuleBlocks(card);
        WriteModules();
    }
    EndWrite(false, !allCards);
}

// Runs work on a worker thread and returns when it is done, handling events meanwhile so the
// window stays alive. Progress text is posted back to the interface thread, since the progress
// dialog may not be touched from the worker.
void CCalibrationDlg::RunWithProgress(const std::function<void(const Report& report)>& work) {
    IProgressDlg* dialog = nullptr;
    auto* owner = qobject_cast<QWidget*>(MessageBus::MainWindow());
    CreateProcessDlg(&dialog, owner ? owner : this);
    if (dialog) {
        dialog->CenterWindow(nullptr);
        dialog->Begin();
    }
    const Report report = [this, dialog](const QString& text, float fraction) {
        QMetaObject::invokeMethod(
            this,
            [dialog, text, fraction] {
                if (!dialog) return;
                dialog->SetInfoText(text);
                dialog->Progress(fraction, 0);
            },
            Qt::QueuedConnection);
    };
    // Set before events are handled below: a click arriving then could otherwise start a write or
    // a second detection, or close the dialog.
    m_detecting = true;
    std::atomic<bool> done{false};
    // The lambda refers to locals of this method, which is sound because join comes before the
    // return.
    std::thread worker([&] {
        work(report);
        done = true;
    });
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the wait from using a full processor core; the atomic flag shows when the worker
        // has finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    // The worker's last reports, before their window goes.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_detecting = false;
    if (dialog) {
        dialog->End(S_OK);
        DestroyProcessDlg(dialog);
    }
}

bool CCalibrationDlg::DetectCardsAndModules() {
    // A finished detection is kept for the life of the dialog, so later module writes reuse the
    // table.
    if (m_modulesDetected || !m_screen || m_detecting) return m_modulesDetected;
    m_moduleTable.clear();
    CHWParamReceiver* param = m_screen->GetHwParamReceiver();
    if (!param) return false;
    const CHWParamRcvGeneral& general = *param->GetParamGeneral();
    const SModuleInfo module = general.GetModuleInfo();
    const int line = general.GetLineDir(), split = general.GetSplitMethod();
    int subModules = 0;
    // How many scanned modules make one real one along the merging direction: a real height of 32
    // with a module height of 16 gives 2. Other line directions leave 0, which merges nothing.
    if ((line == 0 || line == 1) && module.height) subModules = general.GetRealMoudleHeight() / module.height;
    if ((line == 2 || line == 3) && module.width) subModules = general.GetRealMoudleWidth() / module.width;
    // Port and result are locals, so the worker does not touch the dialog's members; the result is
    // moved into m_moduleTable after the worker has ended.
    const int port = m_port;
    bool complete = false;
    MoudleTable found;
    RunWithProgress([&](const Report& report) {
        // The engine's and the presence map's last card is 2047.
        for (int n = 0; n < RcvMoudleIndexInfo::kMaxModules; ++n) {
            std::array<uint8_t, 2048> answer{};
            // The first card that does not answer ends the scan, and that is the normal end.
            if (Zk4Ctrl_DetectRcvCardEx2(n, answer.data(), port) != 0) break;
            // The number of cards is not known beforehand, so the bar creeps toward full: 1/2
            // after the first card, 2/3 after the second.
            report(FormatText(QStringLiteral("IDS_DETECT_RCVCARD"), {n + 1}), 1.0f - 1.0f / float(n + 2));
            auto card = RcvMoudleIndexInfo::FromAnswer(answer.data(), answer.size(), module.width,
                                                       module.height, uint8_t(subModules));
            // An answer without a usable area leaves complete false, so the next call scans again
            // from the first card.
            if (!card) return;
            found.push_back(std::move(card));
            lt::huetune::CalcModuleAddress(found, line, split);
        }
        complete = true;
        report(FormatText(QStringLiteral("IDS_READMOUDLE_SUC"), {int(found.size()) + 1}), 1.0f);
    });
    m_moduleTable = std::move(found);
    if (!complete) return false;
    // Runs after the scan has cleared m_detecting, because it returns at once while that flag is
    // set.
    DetectModuleStates();
    m_modulesDetected = true;
    return true;
}

void CCalibrationDlg::DetectModuleStates() {
    if (m_detecting) return;
    const int port = m_port;
    RunWithProgress([&](const Report& report) {
        for (size_t i = 0; i < m_moduleTable.size(); ++i) {
            report(FormatText(QStringLiteral("IDS_DETECT_MOUDLE"), {int(i) + 1}),
                   float(i + 1) / float(m_moduleTable.size()));
            // A card that does not answer has no module present.
            std::array<uint8_t, 256> state{};
            Zk4MDetectMoudleState(port, int(i), state.data(), int(state.size()));
            m_moduleTable[i]->presence = state;
        }
    });
    CHWParamReceiver* param = m_screen ? m_screen->GetHwParamReceiver() : nullptr;
    // The first addresses were worked out with every module marked present; they are worked out
    // again now that the real states are known.
    if (param) CalcModuleAddress(param->GetParamGeneral()->GetLineDir());
}

void CCalibrationDlg::CalcModuleAddress(int lineDirection) {
    CHWParamReceiver* param = m_screen ? m_screen->GetHwParamReceiver() : nullptr;
    if (param)
        lt::huetune::CalcModuleAddress(m_moduleTable, lineDirection,
                                       param->GetParamGeneral()->GetSplitMethod());
}

void CCalibrationDlg::OnProgress(uintptr_t value) {
    // Values up to 0xFFFF are a percentage, so 300 shows as 100. Above that the high half is a
    // result code: 0x10000 reports the end of a send and 0x20000 a failure.
    const uint32_t w = uint32_t(value);
    if (w <= 0xFFFF) {
        m_progress->setValue(int(std::min<uint32_t>(w, 100)));
        return;
    }
    switch (w >> 16) {
        case 1:
            // Set by hand, because checking the button in code does not call OnSource.
            m_source = 1;
            m_sourceGroup->button(1)->setChecked(true);
            // The delay lets this message handler return before the reload and the modal prompt.
            // With this as its context, the timer call is dropped if the dialog is destroyed
            // first.
            QTimer::singleShot(kReloadDelayMs, this, [this] {
                m_callback->LoadRcvCoef(m_port);
                Ask(QStringLiteral("HueTune_DlgManualCorrection_SendOver"), 0, kPromptOk);
            });
            break;
        case 2:
            Ask(QStringLiteral("HueTune_DlgManualCorrection_SendFail"), 2, kPromptOk);
            break;
        default:
            break;
    }
}

void CCalibrationDlg::OnTick() {
    if (!m_table.realTimePush || !m_realTimeAllowed || m_source != 0) return;
    // Counted in 64 bits at 12 bytes a pixel, because the callback takes a 32-bit length; a set of
    // 16384 x 16384 would exceed it and is not sent.
    const int64_t bytes = int64_t(SetWidth()) * SetHeight() * 12;
    const uint8_t* records = Records();
    if (!records || bytes <= 0 || bytes > std::numeric_limits<int32_t>::max()) return;
    m_callback->ShowCorrectCoef(records, int32_t(bytes));
}

}  // namespace lt::huetune
