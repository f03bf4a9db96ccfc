/*
 * Lets the user trace a module's wiring by clicking grid cells in the order the lit point moves,
 * and turns the finished trace into a pixel sequence. Initialise sizes the grid and route from the
 * module and either starts a new trace or restores a remembered one. Clicks, Shift lines and
 * repeats all pass through TracePoint, which extends m_route, writes the cell numbers and sends
 * the next position in the smart setting packet. Back, Void and Reset resend the packet, so that
 * m_route, grid, packet and the shared show source stay in step. A complete route goes to
 * TakeRoute, or to Import when read from a file; both store it in the parameters and hand them to
 * the engine. RouteState tells the parent wizard whether a route stands.
 */
#include "ISStepVII.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <vector>

#include "Controls.h"
#include "ISShowSource.h"
#include "IntelligentSetting.h"
#include "LibraryState.h"
#include "ReceiverTexts.h"
#include "RouteFile.h"
#include "advanced/VoidPoints.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {

namespace {

constexpr int kFrame = 8002;
// Both the size of the buffer in HandToEngine and the largest parameter image it accepts.
constexpr int kEngineImageBytes = 65536;
constexpr COLORREF kWhiteCell = 0xFFFFFF;
constexpr COLORREF kEmptyLineCell = 0x8B8B8B;

// Auto-default is switched off because in a QDialog Enter would otherwise press one of these
// buttons.
QPushButton* Button(QWidget* page, int id, const char* text, int x, int y, int width) {
    auto* b = MakeControl<QPushButton>(page, id, QString::fromUtf8(text));
    b->setGeometry(x, y, width, 24);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CISStep_VII::CISStep_VII(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent)
    : CISStepBase(kDialogId, 7, general, values, parent) {
    resize(640, 460);
    m_hint = MakeControl<QLabel>(this, kHint);
    m_hint->setGeometry(10, 8, 620, 20);
    // This label is never seen. It supplies the grid's rectangle here, and FitWorkArea finds it
    // again by kFrame to scale it along with the grid.
    auto* frame = MakeControl<QLabel>(this, kFrame);
    frame->setGeometry(10, 32, 500, 420);
    frame->hide();
    m_backButton = Button(this, kBack, "回退", 520, 32, 110);
    m_resetButton = Button(this, kReset, "复位", 520, 60, 110);
    m_voidButton = Button(this, kVoid, "空点", 520, 88, 110);
    m_insertButton = Button(this, kInsertTable, "插点配置...", 520, 116, 110);
    m_importButton = Button(this, kImport, "导入走线表...", 520, 144, 110);
    m_exportButton = Button(this, kExport, "导出走线表...", 520, 172, 110);
    m_exportButton->setEnabled(false);
    m_repeatButton = Button(this, kRepeat, "重复", 520, 200, 110);
    // Hidden until RestoreRemembered shows an old route; Retrace hides it again and brings back
    // the tracing buttons.
    m_retraceButton = Button(this, kRetrace, "重新描点", 520, 228, 110);
    m_retraceButton->hide();
    Button(this, kRotate90, "旋转90°", 520, 256, 110)->hide();
    Button(this, kRotate180, "旋转180°", 520, 284, 110)->hide();

    m_grid = new CGridCtrl(this);
    m_grid->Create(frame->geometry(), this, kGridId);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    // A click and a selection change both end in ClickCell. Shift is read at the moment of the
    // notification, as the grid's signal carries only the code and the cell.
    connect(m_grid, &CGridCtrl::Notify, this, [this](int code, int row, int col) {
        if (code == CGridCtrl::kClick || code == CGridCtrl::kSelChanged)
            ClickCell(row, col, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(m_backButton, &QPushButton::clicked, this, &CISStep_VII::Back);
    connect(m_resetButton, &QPushButton::clicked, this, &CISStep_VII::Reset);
    connect(m_retraceButton, &QPushButton::clicked, this, &CISStep_VII::Retrace);
    connect(m_voidButton, &QPushButton::clicked, this, &CISStep_VII::Void);
    connect(m_insertButton, &QPushButton::clicked, this, [this] {
        CInsertTableDlg dialog(m_general, this);
        dialog.exec();
    });
    connect(m_repeatButton, &QPushButton::clicked, this, [this] {
        // The menu lives only for this click. The submenus are collected in subs so that they can
        // be deleted after the menu has closed and before the menu itself goes out of scope.
        BCMenu menu(this);
        QList<BCMenu*> subs;
        FillRepeatMenu(menu, &subs);
        connect(&menu, &BCMenu::Command, this, &CISStep_VII::RunCommand);
        menu.TrackPopupMenu(m_repeatButton->mapToGlobal(m_repeatButton->rect().bottomLeft()));
        qDeleteAll(subs);
    });
    connect(m_importButton, &QPushButton::clicked, this, [this] {
        const QString path = ChooseParamFile(FileRequest::kOpen, "pixr", "*.pixr", QString());
        if (!path.isEmpty()) Import(path);
    });
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        const QString path = ChooseParamFile(FileRequest::kSave, "pixr", "new.pixr", QString());
        if (!path.isEmpty()) Export(path);
    });
    // The grid would take Backspace for its keyboard search.
    m_grid->installEventFilter(this);
    m_blink.setInterval(ScaledWait(500));
    connect(&m_blink, &QTimer::timeout, this, &CISStep_VII::BlinkTick);
}

// Returning true keeps the key from the grid and from keyPressEvent, so one press steps back once.
// keyPressEvent serves the case where the focus is not on the grid.
bool CISStep_VII::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        Back();
        return true;
    }
    return CISStepBase::eventFilter(watched, event);
}

void CISStep_VII::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        event->accept();
        Back();
        return;
    }
    CISStepBase::keyPressEvent(event);
}

CISStep_VII::~CISStep_VII() {
    m_blink.stop();
    StopTimer();
}

// Prepares the packet, grid, void map, route and show source, in that order, and sends the packet
// only at the end, once it is known whether a remembered route replaces the new trace.
void CISStep_VII::Initialise() {
    LocalizeDialog(this, kDialogId);
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeRouteFirst;
    Packet().bytes[SSmartSetPack::kScanLine] = 0;
    Packet().SetWord(SSmartSetPack::kPosition, 0);
    m_lineDir = m_general->GetLineDir();

    const SModuleInfo module = m_general->GetModuleInfo();
    const int C = module.width, R = module.height;
    const int cell = QFontMetrics(m_grid->font()).horizontalAdvance(QStringLiteral("555"));
    // One more column and row than the module has, for the headings. Module point (x, y), counted
    // from 0, is therefore cell (y + 1, x + 1).
    m_grid->SetColumnCount(C + 1);
    m_grid->SetRowCount(R + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetColumnWidth(0, 20);
    m_grid->SetRowHeight(0, 20);
    for (int c = 1; c <= C; ++c) {
        m_grid->SetColumnWidth(c, cell);
        m_grid->SetItemText(0, c, QString::number(c));
    }
    for (int r = 1; r <= R; ++r) {
        m_grid->SetRowHeight(r, cell);
        m_grid->SetItemText(r, 0, QString::number(r));
    }

    // The void buttons follow the count found on entry, before VoidMapPageStart runs; m_voids is
    // then read again to hold the count after it.
    m_voids = m_general->GetVoidPointCount();
    m_voidButton->setVisible(m_voids != 0);
    m_insertButton->setVisible(m_voids != 0);
    VoidMapPageStart(*m_general);
    m_voids = m_general->GetVoidPointCount();

    const int scan = m_general->GetScanMode();
    // When Init fails, m_routeOk stays false: TracePoint and Import then do nothing with the
    // route, and export stays disabled.
    m_routeOk = m_route.Init(C, R, scan) == S_OK;
    WizardShowSource().SetTransform(m_lineDir);
    WizardShowSource().InitRoute(scan, R, C);
    m_blink.start();

    const CISStepsInitValues& v = *m_values;
    // A remembered sequence fits only the same scan, width, height and routine direction. A route
    // kept for 32 x 16, for example, is not restored on a 64 x 32 module. The != 0 on both sides
    // compares the direction as yes or no, whatever the stored values.
    if (m_routeOk && v.routeScan == scan && v.routeModule.width == C && v.routeModule.height == R &&
        (v.routeVertical != 0) == (m_general->IsVerticalRoutine() != 0))
        RestoreRemembered();
    SendSmartSetPack();
    ShowButtons();
    FitWorkArea();
}

// Shows the remembered route as finished and locks the page against clicks until Retrace. The
// sequence is first tried on a copy of the route with the cell numbers set aside, so the early
// return leaves m_route, the grid and the parameters untouched and tracing starts normally.
void CISStep_VII::RestoreRemembered() {
    PixelRoute shown = m_route;
    std::vector<std::pair<int, int>> cells;
    if (ShowPixelSequence(*m_general, m_values->routeSequence.data(), &shown,
                          [&](int x, int y, int k) {
                              // Packs a point into one integer, unpacked below with % and /: x =
                              // 3, y = 2 gives 515, and 515 % 256 = 3, 515 / 256 = 2. This holds
                              // only while x is below 256.
                              cells.push_back({x + y * 256, k});
                          }) != S_OK ||
        !shown.IsComplete())
        return;  // a sequence naming positions outside the module: no route to show
    {
        CZk4LockGuard hold(m_general);
        m_general->CalGamaTable();
        for (int i = 0; i < int(m_values->routeSequence.size()); ++i)
            m_general->SetPixelSequence(i, m_values->routeSequence[size_t(i)]);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_hint), static_cast<QWidget*>(m_backButton),
                       static_cast<QWidget*>(m_repeatButton), static_cast<QWidget*>(m_resetButton)})
        w->hide();
    m_retraceButton->show();
    m_route = shown;
    for (const auto& [at, k] : cells) NumberCell(at % 256, at / 256, k);
    // Initialise sends the packet after this returns, so setting the mode here is enough.
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeOff;
    WizardShowSource().SetShowState(0);
    if (IScreenSetupCallback* host = Callback()) host->StopWizardShow();
    RouteState(1, 1);
    m_locked = true;
}

// Shrinks the page when less than 100 pixels of the screen would remain beside or below it. The
// left and top edges of the grid stay put and the right and bottom edges are scaled. With a page
// width of 640 and 700 available, the new width is 600, and the grid's right edge moves from 510
// to 510 * 600 / 640 = 478.
void CISStep_VII::FitWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const int w = width(), h = height();
    const int nw = area.width() - w < 100 ? area.width() - 100 : w;
    const int nh = area.height() - h < 100 ? area.height() - 100 : h;
    if ((nw == w && nh == h) || nw <= 0 || nh <= 0) return;
    resize(nw, nh);
    for (QWidget* wdg : {static_cast<QWidget*>(m_grid), FindControl<QWidget>(this, kFrame)}) {
        if (!wdg) continue;
        const QRect g = wdg->geometry();
        wdg->setGeometry(g.left(), g.top(), (g.right() + 1) * nw / w - g.left(),
                         (g.bottom() + 1) * nh / h - g.top());
    }
}

// Show state 0 means a finished route had stopped the show. Going back starts it again and resets
// the sequence; in either case the wizard hears that no route stands.
HRESULT CISStep_VII::OnWizardBack() {
    if (WizardShowSource().GetShowState() == 0) {
        WizardShowSource().SetShowState(1);
        if (IScreenSetupCallback* host = Callback()) host->StartWizardShow();
        m_general->ResetSeqAndGama();
    }
    RouteState(0, 0);
    return S_OK;
}

HRESULT CISStep_VII::OnStepReset() {
    RouteState(0, 0);
    return S_OK;
}

// Tells the parent whether a route is complete. Restored and imported routes are reported with
// quiet 1, a route finished by tracing with quiet 0, and a withdrawn one as 0, 0.
void CISStep_VII::RouteState(int complete, int quiet) {
    if (QWidget* wizard = parentWidget())
        lt::MessageBus::Post(wizard, CIntelligentSetting::kMsgRouteState, uintptr_t(complete), quiet);
}

void CISStep_VII::ShowButtons() {
    const int points = m_route.Count();
    m_backButton->setEnabled(points > 0);
    // Repeating is offered only inside the first scan line, after at least one point and before
    // the line is full.
    m_repeatButton->setEnabled(points > 0 && points < m_route.PointsPerScan());
    m_exportButton->setEnabled(m_routeOk && m_route.IsComplete());
}

void CISStep_VII::NumberCell(int x, int y, int k) {
    m_grid->SetItemText(y + 1, x + 1, QString::number(k + 1));
}

void CISStep_VII::ClearCells() {
    for (int r = 1; r < m_grid->GetRowCount(); ++r)
        for (int c = 1; c < m_grid->GetColumnCount(); ++c) m_grid->SetItemText(r, c, QString());
}

void CISStep_VII::SendPosition(int count) {
    const int L = std::max(1, m_route.PointsPerScan());
    Packet().bytes[SSmartSetPack::kScanLine] = uint8_t(count / L);
    Packet().SetWord(SSmartSetPack::kPosition, uint16_t(m_general->RealPointToVoidPoint(count % L)));
    Packet().bytes[SSmartSetPack::kMode] =
        count / L == 0 ? SSmartSetPack::kModeRouteFirst : SSmartSetPack::kModeRouteLater;
    SendSmartSetPack();
}

// A plain click traces one point. With Shift, a click in the same column or row as the last point
// traces every cell between, the clicked one included: from (2, 5) to (2, 8) it adds rows 6, 7 and
// 8. A cell off both lines, or the last cell itself, is treated as a plain click. Heading cells
// are ignored.
void CISStep_VII::ClickCell(int row, int column, bool shift) {
    if (row < 1 || column < 1) return;
    const int x = column - 1, y = row - 1;
    if (!shift || m_route.Count() == 0) {
        TracePoint(x, y);
        return;
    }
    const RoutePoint last = m_route.Points().back();
    if (x == last.x && y != last.y) {
        const int step = y > last.y ? 1 : -1;
        // Starts one past the last point, already in the route, and compares with != so that the
        // same loop runs up or down.
        for (int r = last.y + step; r != y + step; r += step) TracePoint(x, r);
    } else if (y == last.y && x != last.x) {
        const int step = x > last.x ? 1 : -1;
        for (int c = last.x + step; c != x + step; c += step) TracePoint(c, y);
    } else {
        TracePoint(x, y);
    }
}

// The single way a point enters the route by hand. A locked page, a failed Init or a point refused
// by AddPoint changes nothing but the button states. Otherwise the show source advances one step,
// the new cells are numbered and the packet moves on or, after the last step, is switched off.
void CISStep_VII::TracePoint(int x, int y) {
    const int before = m_route.Count();
    if (m_locked || !m_routeOk || !m_route.AddPoint(x, y)) {
        ShowButtons();
        return;
    }
    CISShowSource& source = WizardShowSource();
    source.ConfirmRouteStep();
    const int c = m_route.Count(), L = m_route.PointsPerScan();
    // The first scan line is now full, so the lines that carry no points can be shaded along the
    // route's direction.
    if (c == L) MarkEmptyLines(true);
    // One accepted click may add several points to the route, so everything from the old count to
    // the new one is numbered.
    for (int i = before; i < c; ++i)
        NumberCell(m_route.Points()[size_t(i)].x, m_route.Points()[size_t(i)].y, i);
    Packet().bytes[SSmartSetPack::kScanLine] = uint8_t(c / L);
    Packet().SetWord(SSmartSetPack::kPosition, uint16_t(m_general->RealPointToVoidPoint(c % L)));
    Packet().bytes[SSmartSetPack::kMode] =
        c < L ? SSmartSetPack::kModeRouteFirst : SSmartSetPack::kModeRouteLater;
    m_grid->Refresh();
    // The show has no steps left. The mode goes off before TakeRoute, which sends the packet
    // itself; if the route is still incomplete, the packet is sent here and the user is told.
    if (source.Step() == source.StepCount() && source.Step() != 0) {
        Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeOff;
        if (m_route.IsComplete()) {
            TakeRoute(false);
        } else {
            SendSmartSetPack();
            Say(Text("IDS_SCREENSetup_CISStep7_IsLastStep"), PromptIcon::kCritical);
        }
    } else {
        SendSmartSetPack();
    }
    ShowButtons();
}

// Stores the finished route. The sequence is built before RememberRoute, which takes it from the
// parameters, and both run under one lock. After that the show stops, the wizard is told, and the
// packet and the whole parameter set go out.
void CISStep_VII::TakeRoute(bool quiet) {
    {
        CZk4LockGuard hold(m_general);
        m_general->CalGamaTable();
        BuildPixelSequence(m_route, *m_general);
        m_values->RememberRoute(*m_general);
    }
    WizardShowSource().SetShowState(0);
    if (IScreenSetupCallback* host = Callback()) host->StopWizardShow();
    RouteState(1, quiet ? 1 : 0);
    SendSmartSetPack();
    HandToEngine();
}

// Serialises the shared receiver parameters and sends them through the engine. The area is rounded
// to the module size before the length is asked, so length and image describe the same state.
// Without a shared parameter set nothing happens.
void CISStep_VII::HandToEngine() {
    CHWParamReceiver* set = SharedRcvParam();
    if (!set) return;
    std::vector<uint8_t> image(kEngineImageBytes, 0);
    int length = 0;
    {
        CZk4LockGuard hold(set);
        set->RoundAreaByModuleSize();
        length = set->GetFileLength(255);
        // An image over the engine's limit is refused whole, not cut.
        if (length <= 0 || length > kEngineImageBytes ||
            set->SaveToBuffer(image.data(), uint32_t(length), 255) != S_OK) {
            Say(Format("IDS_SCREENSetup_CISStep7_SendParamFail", {unsigned(E_FAIL)}), PromptIcon::kCritical);
            return;
        }
    }
    int32_t status = Zk4SetPcRealTimeParam(image.data(), length);
    // Sending follows only if the engine took the image; a negative status from either call ends
    // in the same message.
    if (status >= 0) status = Zk4SendParam();
    if (status < 0)
        Say(Format("IDS_SCREENSetup_CISStep7_SendParamFail", {unsigned(status)}), PromptIcon::kCritical);
}

// Shades the last cutCount rows or columns, depending on the route's direction, or paints all
// cells white when off. With 16 module rows and a cut of 2, rows is 17, so r > 14 picks grid rows
// 15 and 16.
void CISStep_VII::MarkEmptyLines(bool on) {
    const int e = m_general->GetModuleInfo().cutCount;
    if (e == 0) return;
    const int rows = m_grid->GetRowCount(), cols = m_grid->GetColumnCount();
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) {
            const bool empty = m_route.Direction() == 0 ? r > rows - 1 - e : c > cols - 1 - e;
            m_grid->SetItemBkColour(r, c, on && empty ? kEmptyLineCell : kWhiteCell);
        }
    m_grid->Refresh();
}

// Resumes the show after a finished route had stopped it; while the show runs this returns at once
// and leaves the sequence alone.
void CISStep_VII::StartShowAgain() {
    if (WizardShowSource().GetShowState() != 0) return;
    WizardShowSource().SetShowState(1);
    if (IScreenSetupCallback* host = Callback()) host->StartWizardShow();
    CZk4LockGuard hold(m_general);
    m_general->ResetSeqAndGama();
}

// Undoes the last traced step and withdraws any finished route. With nothing traced, it clears an
// active void setting instead and sends position 0.
void CISStep_VII::Back() {
    RouteState(0, 0);
    if (m_route.Count() == 0) {
        if (m_general->GetVoidPointInfo()->mode != 0) m_general->SetVoidPointInfo(SVoidPointInfo{});
        SendPosition(0);
        ShowButtons();
        return;
    }
    // Copied because RemoveLast may drop several points at once, and their cells still have to be
    // cleared below.
    const std::vector<RoutePoint> before = m_route.Points();
    if (m_route.RemoveLast()) {
        const int c = m_route.Count();
        VoidMapAfterRemove(*m_general, c);
        SendPosition(c);
        StartShowAgain();
        WizardShowSource().BackRouteStep();
        // The first scan line is no longer full, so the shading set by TracePoint is taken back.
        if (c == m_route.PointsPerScan() - 1) MarkEmptyLines(false);
        for (size_t i = size_t(c); i < before.size(); ++i)
            m_grid->SetItemText(before[i].y + 1, before[i].x + 1, QString());
        if (c > 0) {
            const RoutePoint last = m_route.Points().back();
            m_grid->SetSelectedRange(last.y + 1, last.x + 1, last.y + 1, last.x + 1);
            m_grid->SetFocusCell(last.y + 1, last.x + 1);
        } else {
            m_grid->clearSelection();
        }
        m_grid->Refresh();
    }
    ShowButtons();
}

// Starts the trace over for the same module size and scan, after the user confirms. Any answer but
// yes leaves everything as it was.
void CISStep_VII::Reset() {
    if (Ask("VEZODEDOR4_Sure_Continue_Reset_Routine", PromptIcon::kQuestion, kPromptYes | kPromptNo) !=
        kPromptYes)
        return;
    RouteState(0, 0);
    m_route.Init(m_route.Columns(), m_route.Rows(), m_route.Scan());
    VoidMapReset(*m_general);
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeRouteFirst;
    Packet().bytes[SSmartSetPack::kScanLine] = 0;
    Packet().SetWord(SSmartSetPack::kPosition, 0);
    SendSmartSetPack();
    StartShowAgain();
    WizardShowSource().ResetRoute();
    ClearCells();
    m_grid->clearSelection();
    m_grid->Refresh();
    ShowButtons();
}

// Leaves the restored state: the tracing buttons return, the route is emptied and the show starts.
// Polarity, scan mode and scan length are read afresh from the parameters into the packet.
// Clearing m_locked is what lets TracePoint accept clicks again.
void CISStep_VII::Retrace() {
    m_general->ResetSeqAndGama();
    for (QWidget* w : {static_cast<QWidget*>(m_hint), static_cast<QWidget*>(m_backButton),
                       static_cast<QWidget*>(m_repeatButton), static_cast<QWidget*>(m_resetButton)})
        w->show();
    m_retraceButton->hide();
    ClearCells();
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeRouteFirst;
    Packet().bytes[SSmartSetPack::kOePolarity] = m_general->IsOeHighValid() ? 1 : 0;
    Packet().bytes[SSmartSetPack::kScanMode] = m_general->GetScanMode();
    Packet().SetWord(SSmartSetPack::kScanLength, m_general->GetOneScanLenExtra());
    Packet().bytes[SSmartSetPack::kScanLine] = 0;
    Packet().SetWord(SSmartSetPack::kPosition, 0);
    SendSmartSetPack();
    m_route.Init(m_route.Columns(), m_route.Rows(), m_route.Scan());
    m_grid->Refresh();
    WizardShowSource().SetShowState(1);
    if (IScreenSetupCallback* host = Callback()) host->StartWizardShow();
    RouteState(0, 0);
    m_locked = false;
    ShowButtons();
}

void CISStep_VII::Void() {
    // Moving the void changes which position the same count maps to, so the packet is resent
    // although no point was added.
    if (!VoidMapMoveVoid(*m_general, m_route.Count())) return;
    SendPosition(m_route.Count());
}

void CISStep_VII::RepeatTrace(int direction, bool mirror) {
    // The qualified name is needed because this method hides the free function of the same name.
    // Each repeated point goes through TracePoint, so numbering, packet and completion work as for
    // clicks.
    lt::screensetup::RepeatTrace(m_route, direction, mirror, [this](int x, int y) { TracePoint(x, y); });
    ShowButtons();
}

// Adds a submenu for each direction in which at least one repeat fits. If exactly one fits, only
// items 0 and 2 appear; with more, all four. The repeat constants also index kKeys and
// kRepeatCommands, so those tables must keep the same order. The caller deletes the submenus.
void CISStep_VII::FillRepeatMenu(BCMenu& menu, QList<BCMenu*>* subMenus) {
    static const char* const kKeys[4] = {
        "SCREENSetup_ISStep_UpRepeatRect", "SCREENSetup_ISStep_RightRepeatRect",
        "SCREENSetup_ISStep_DownRepeatRect", "SCREENSetup_ISStep_LeftRepeatRect"};
    static const char* const kItems[4] = {
        "SCREENSetup_ISStep_RepeatRectOne", "SCREENSetup_ISStep_RepeatRectAll",
        "SCREENSetup_ISStep_MirrorRepeatRectOne", "SCREENSetup_ISStep_MirrorRepeatRectAll"};
    for (int d : {kRepeatUp, kRepeatDown, kRepeatLeft, kRepeatRight}) {
        const int count = lt::screensetup::RepeatCount(m_route, d, nullptr);
        if (count < 1) continue;
        auto* sub = new BCMenu(&menu);
        subMenus->append(sub);
        for (int item : count > 1 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 2})
            sub->AppendMenuW(0, kRepeatCommands[d][item], Text(kItems[item]));
        menu.AppendMenuW(BCMenu::kPopup, sub, Text(kKeys[d]));
    }
}

// Finds the direction and item from the command id; items 2 and 3 are the mirrored ones. An
// unknown id does nothing.
void CISStep_VII::RunCommand(int command) {
    for (int d = 0; d < 4; ++d)
        for (int item = 0; item < 4; ++item)
            if (kRepeatCommands[d][item] == command) {
                RepeatTrace(d, item >= 2);
                return;
            }
}

// Alternates on each timer tick: phase 0 passes true and becomes 1, phase 1 passes false and
// becomes 0.
void CISStep_VII::BlinkTick() {
    WizardShowSource().BlinkRouteStep(m_phase != 1);
    m_phase = m_phase == 1 ? 0 : 1;
}

void CISStep_VII::Export(const QString& path) {
    if (!m_route.IsComplete()) return;
    const HRESULT hr = WriteRouteFile(path, m_route);
    if (hr != S_OK) Say(Text(kSaveFailKey), PromptIcon::kCritical);
}

// Reads the file into a separate route, so a failed read leaves the current one in place. A good
// one replaces it and is stored, shown and sent as in TakeRoute, but reported to the wizard as
// quiet.
void CISStep_VII::Import(const QString& path) {
    const SModuleInfo module = m_general->GetModuleInfo();
    PixelRoute read;
    RouteFileError error;
    if (!m_routeOk ||
        !ReadRouteFile(path, module.width, module.height, m_general->GetScanMode(), &read, &error)) {
        // No key means there is nothing to report, as when Init had failed and the file was never
        // opened.
        if (error.key.isEmpty()) return;
        QString text = Text(error.key);
        if (error.numbers.size() == 1)
            text = Format(error.key, {error.numbers[0]});
        else if (error.numbers.size() == 3)
            text = Format(error.key, {error.numbers[0], error.numbers[1], error.numbers[2]});
        Say(text, PromptIcon::kCritical);
        return;
    }
    m_route = read;
    Packet().bytes[SSmartSetPack::kMode] = SSmartSetPack::kModeOff;
    ClearCells();
    {
        CZk4LockGuard hold(m_general);
        m_general->CalGamaTable();
        BuildPixelSequence(m_route, *m_general);
        m_values->RememberRoute(*m_general);
    }
    // The cells are numbered from the remembered sequence, so this has to follow RememberRoute.
    ShowPixelSequence(*m_general, m_values->routeSequence.data(), nullptr,
                      [this](int x, int y, int k) { NumberCell(x, y, k); });
    WizardShowSource().SetShowState(0);
    if (IScreenSetupCallback* host = Callback()) host->StopWizardShow();
    RouteState(1, 1);
    SendSmartSetPack();
    HandToEngine();
    m_grid->Refresh();
    ShowButtons();
}

}  // namespace lt::screensetup
