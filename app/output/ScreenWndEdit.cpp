// Editing on a screen window: region and window drags with the mouse and
// keyboard grabbed (event-driven, so the rest of the program runs on), the
// context menu and the window's own commands.
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "ltapp/output/ScreenWnd.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::output {
namespace {

constexpr int32_t kFirstPageCommand = 50100;
constexpr int32_t kLastPageCommand = 50164;
constexpr int32_t kCmdNextPage = 50050;
constexpr int32_t kCmdPrevPage = 50051;
constexpr int32_t kCmdToggleHollow = 51104;
constexpr int32_t kCmdEditHollow = 51105;
constexpr int32_t kCmdToggleLock = 51109;
constexpr int32_t kCmdTogglePermitOut = 33358;
constexpr int32_t kCmdToggleFillBlue = 33364;

// Property names sent as lParam with kMsgNodeChanged. As static arrays they stay at a fixed
// address, so the pointer remains valid after the call.
const char16_t kRect[] = u"Rect";
const char16_t kLocked[] = u"Locked";

// The mouse-message key flags: left, right, shift, control, middle.
uintptr_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    // Each button or modifier owns one bit, so states add up: left button with control gives 0x01
    // | 0x08 = 0x09.
    uintptr_t f = 0;
    if (buttons & Qt::LeftButton) f |= 0x01;
    if (buttons & Qt::RightButton) f |= 0x02;
    if (mods & Qt::ShiftModifier) f |= 0x04;
    if (mods & Qt::ControlModifier) f |= 0x08;
    if (buttons & Qt::MiddleButton) f |= 0x10;
    return f;
}

// The virtual-key code the test patterns know a key by.
int32_t VirtualKey(int key) {
    // Qt's codes for digits and upper-case letters equal their ASCII values and serve as they are.
    // Function keys follow in sequence from 0x70, so F5 gives 0x70 + 4 = 0x74. A key not listed
    // gives 0.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            return 0;
    }
}

QString OverlayText(const QRect& g) {
    // The far corner is left + width, not QRect::right(), which is one less: a window at 10,20 of
    // 100 x 50 reads ( 10, 20, 110, 70 ).
    return QStringLiteral("( %1, %2, %3, %4 )\n( w=%5, h=%6 )")
        .arg(g.left())
        .arg(g.top())
        .arg(g.left() + g.width())
        .arg(g.top() + g.height())
        .arg(g.width())
        .arg(g.height());
}

template <typename T>
ComPtr<T> As(IPrjNode* node, REFIID iid) {
    // Doubles as a type test: the result is empty for a null node and for one that lacks the
    // interface.
    ComPtr<T> out;
    if (node) node->QueryInterface(iid, out.PutVoid());
    return out;
}

}  // namespace

// Without an owner the answer is 0, which MayEditRegions takes as a yes and the other callers
// ignore.
intptr_t CScreenWnd::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_host.owner ? MessageBus::Send(m_host.owner, message, wParam, lParam) : 0;
}

bool CScreenWnd::MayEdit() const {
    return !m_host.mayEdit || m_host.mayEdit();
}

bool CScreenWnd::MayEditRegions() {
    return Send(kMsgMayEditRegions, 0, 0) >= 0;
}

int32_t CScreenWnd::PlayMode() const {
    return m_host.playMode ? m_host.playMode() : 1;
}

QString CScreenWnd::Text(const QString& key) const {
    return m_host.text ? m_host.text(key) : key;
}

// False without a config, so a true result also tells the caller that m_host.config can be
// dereferenced; moveEvent relies on that.
bool CScreenWnd::Setting(BOOL (CZk4Config::*get)() const) const {
    return m_host.config && (m_host.config->*get)();
}

// The two sizes are written on success alone; a region outside a program gives false.
bool CScreenWnd::RegionProgramSize(IRegion* region, int32_t* w, int32_t* h) {
    ComPtr<IProgram> program;
    if (!region || LT_FAILED(Node_GetProgram(region, program.Put())) || !program) return false;
    *w = program->GetWidth();
    *h = program->GetHeight();
    return true;
}

// Picks the candidate regions by the kind of node shown: those of a page, a region itself, or the
// region around an item. A node of another kind gives no hit. Client coordinates are compared with
// region rectangles unscaled, matching the 1:1 picture in Paint.
SRegionsHit CScreenWnd::HitTestRegions(QPoint client) {
    QList<ComPtr<IRegion>> regions;
    if (auto page = As<IPage>(m_showNode, IID_IPage)) {
        page->GetRegionsByLayer(regions);  // layer 1, drawn last, is on top
    } else if (auto region = As<IRegion>(m_showNode, IID_IRegion)) {
        regions << region;
    } else if (auto item = As<IItem>(m_showNode, IID_IItem)) {
        ComPtr<IRegion> parent;
        if (LT_SUCCEEDED(Node_GetRegion(item.Get(), parent.Put())) && parent) regions << parent;
    }
    for (const ComPtr<IRegion>& r : regions) {
        const SRegionHit hit = HitTestRegion(r->GetRect(), client);
        if (hit.Hit()) return {r, hit};
    }
    return {};
}

void CScreenWnd::SetGripCursor(const SRegionsHit& hit) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.region && !hit.region->GetLocked()) {
        // Numbers as in GripRect, with -1 for the interior: 0 and 3 lie on one diagonal, 1 and 2
        // on the other, 4 and 7 at the top and bottom, 5 and 6 at the sides.
        switch (hit.where.grip) {
            case -1:
                shape = Qt::SizeAllCursor;
                break;
            case 0:
            case 3:
                shape = Qt::SizeFDiagCursor;
                break;
            case 1:
            case 2:
                shape = Qt::SizeBDiagCursor;
                break;
            case 4:
            case 7:
                shape = Qt::SizeVerCursor;
                break;
            default:
                shape = Qt::SizeHorCursor;
                break;
        }
    }
    setCursor(shape);
}

void CScreenWnd::mouseMoveEvent(QMouseEvent* e) {
    // A move during a drag goes to the drag alone and isn't reported to the owner as test-pattern
    // or pointer input.
    if (m_drag != Drag::None) {
        DragTo(e->globalPosition());
        return;
    }
    // Lives on this stack frame, so the receiver must read it during the call and not keep the
    // address.
    POINT client{int32_t(e->position().x()), int32_t(e->position().y())};
    Send(kMsgTestPatternMouse, KeyFlags(e->buttons(), e->modifiers()), reinterpret_cast<intptr_t>(&client));
    if (MayEdit() && MayEditRegions()) SetGripCursor(HitTestRegions(e->position().toPoint()));
    Send(kMsgPointerOver, reinterpret_cast<uintptr_t>(this), m_screenIndex);
}

// A left press starts one of two drags. The window moves if a program or nothing is shown, if
// region editing is refused, or if the press misses the regions or meets a locked one; else the
// region under the pointer moves or resizes. With a project shown a left press does nothing. While
// a drag runs, the right button cancels it and other presses are swallowed.
void CScreenWnd::mousePressEvent(QMouseEvent* e) {
    if (m_drag != Drag::None) {
        if (e->button() == Qt::RightButton) EndDrag(true);
        return;
    }
    if (e->button() == Qt::RightButton) {
        ShowContextMenu(e->position().toPoint(), e->globalPosition().toPoint(),
                        e->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (e->button() != Qt::LeftButton || !MayEdit()) return;
    const QPointF global = e->globalPosition();
    if (!m_showNode || As<IProgram>(m_showNode, IID_IProgram)) {
        StartWindowDrag(global);
        return;
    }
    if (As<IProject>(m_showNode, IID_IProject)) return;
    if (!MayEditRegions()) {
        StartWindowDrag(global);
        return;
    }
    const SRegionsHit hit = HitTestRegions(e->position().toPoint());
    if (!hit.region || hit.region->GetLocked())
        StartWindowDrag(global);
    else
        StartRegionDrag(hit.region.Get(), hit.where.grip, global);
}

void CScreenWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag != Drag::None && e->button() == Qt::LeftButton) EndDrag(false);
}

void CScreenWnd::keyPressEvent(QKeyEvent* e) {
    if (m_drag != Drag::None) {
        // A system key (Alt) also ends a window drag.
        const bool systemKey = e->key() == Qt::Key_Alt || (e->modifiers() & Qt::AltModifier);
        if (e->key() == Qt::Key_Escape || (m_drag == Drag::Window && systemKey)) EndDrag(true);
        return;
    }
    const uintptr_t flags = KeyFlags(QGuiApplication::mouseButtons(), e->modifiers());
    // Keeps the count within 16 bits, as it sits above the 16 bits of the key code: two repeats of
    // F1 give 2 * 65536 + 0x70 = 131184.
    const int32_t repeat = std::clamp(int32_t(e->count()), 1, 0xFFFF);
    Send(kMsgTestPatternKey, flags, intptr_t(repeat) * 65536 + VirtualKey(e->key()));
}

void CScreenWnd::mouseDoubleClickEvent(QMouseEvent*) {
    auto* main = qobject_cast<QWidget*>(m_host.owner);
    if (main && !main->isVisible()) Send(kMsgCommand, kCmdShowMainWindow, 0);
    if (main) {
        main->raise();
        main->activateWindow();
    }
}

void CScreenWnd::moveEvent(QMoveEvent* e) {
    QWindow::moveEvent(e);
    if (!Setting(&CZk4Config::IsRememberPreviewPos)) return;
    // Runs for each move event, whether from a drag or from setGeometry, so the stored rectangle
    // follows the window while the setting is on.
    m_host.config->SetScreenRect(m_screenIndex, ToRECT(geometry()));
}

void CScreenWnd::StartWindowDrag(QPointF global) {
    if (!Setting(&CZk4Config::IsPermitMoveScrnWnd)) return;
    m_drag = Drag::Window;
    // Set before the overlay goes on, because building its mask already paints the text beside
    // this point.
    m_overlayPointer = (global - QPointF(position())).toPoint();
    if (PlayMode() == 2) SetDragOverlay(true);
    m_windowDrag.Start(*this, global);
}

void CScreenWnd::StartRegionDrag(IRegion* region, int32_t grip, QPointF global) {
    int32_t w = 0, h = 0;
    if (!RegionProgramSize(region, &w, &h)) return;
    m_drag = grip < 0 ? Drag::Region : Drag::Resize;
    m_dragFrom = global;
    // Holds a reference for the length of the drag, so the region can't go away under it.
    m_dragRegion = ComPtr<IRegion>(region);
    m_dragRectFrom = region->GetRect();
    m_dragGrip = grip;
    m_dragW = w;
    m_dragH = h;
    m_dragChanged = false;
    // With the grabs, moves beyond the window's edge and the Escape key still arrive here.
    setMouseGrabEnabled(true);
    setKeyboardGrabEnabled(true);
}

void CScreenWnd::SetRegionRect(const SRegionRect& r) {
    // Mouse moves that leave the clamped rectangle as it is send no message and don't count as a
    // change.
    if (m_dragRegion->GetRect() == r) return;
    m_dragRegion->SetRect(r.X, r.Y, r.Width, r.Height);
    m_dragChanged = true;
    // Converted to IPrjNode first, because the receiver gets a bare integer and has to cast it
    // back to the very same type.
    Send(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_dragRegion.Get())),
         reinterpret_cast<intptr_t>(kRect));
}

void CScreenWnd::DragTo(QPointF global) {
    // The offset is taken from the press point and applied to the starting rectangle, not to the
    // last one, so clamping loses nothing: from X = 10 an offset of -30 gives 0, and going back to
    // -5 gives 5.
    const QPoint d = (global - m_dragFrom).toPoint();
    const bool permitOut = Setting(&CZk4Config::IsPermitMoveOutScrn);
    switch (m_drag) {
        case Drag::Window:
            m_overlayPointer = (global - QPointF(m_windowDrag.MoveTo(global))).toPoint();
            if (m_overlay) UpdateOverlayMask();
            break;
        case Drag::Region:
            SetRegionRect(DragRegionRect(m_dragRectFrom, d.x(), d.y(), m_dragW, m_dragH, permitOut));
            setCursor(Qt::SizeAllCursor);
            break;
        case Drag::Resize:
            SetRegionRect(
                ResizeRegionRect(m_dragRectFrom, m_dragGrip, d.x(), d.y(), m_dragW, m_dragH, permitOut));
            break;
        case Drag::None:
            break;
    }
}

void CScreenWnd::EndDrag(bool cancel) {
    const Drag drag = m_drag;
    // Cleared before the messages below go out, so that input handled meanwhile doesn't find a
    // finished drag.
    m_drag = Drag::None;
    m_windowDrag.End();
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    if (drag == Drag::Window) {
        // Escape leaves the window where it was moved.
        if (m_overlay) SetDragOverlay(false);
        return;
    }
    // Going back through SetRegionRect announces the restored rectangle. m_dragChanged stays set
    // from the earlier moves, so the closing message is sent after a cancel too.
    if (cancel) SetRegionRect(m_dragRectFrom);
    if (drag == Drag::Resize) setCursor(Qt::ArrowCursor);
    if (m_dragChanged) {
        if (drag == Drag::Region)
            Send(kMsgRegionMoved, 0, 0);
        else
            Send(kMsgRegionResized, reinterpret_cast<uintptr_t>(m_dragRegion.Get()), 0);
    }
    m_dragRegion.Reset();
}

void CScreenWnd::SetDragOverlay(bool on) {
    // The flag makes Paint draw the frame in place of the picture. Turning it off sets an empty
    // mask, which in Qt gives the window back its full rectangle.
    m_overlay = on;
    if (on)
        UpdateOverlayMask();
    else
        setMask(QRegion());
    requestUpdate();
}

// The overlay is all see-through but its red frame and text: the window's
// shape is those pixels (XShape on X11).
void CScreenWnd::UpdateOverlayMask() {
    const QSize s = size();
    if (s.isEmpty()) return;
    QImage shape(s, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // Uses the same drawing routine as Paint, so mask and visible pixels match. It fills the
        // image with opaque black first, so the red channel can be read from the premultiplied
        // pixels as it is.
        QPainter p(&shape);
        PaintOverlay(p);
    }
    // Black is the colour key of the overlay: only the red pixels stay.
    QImage key(s, QImage::Format_Mono);
    key.setColorCount(2);
    key.setColor(0, qRgb(255, 255, 255));
    key.setColor(1, qRgb(0, 0, 0));  // color1: inside the shape
    key.fill(0);
    for (int y = 0; y < s.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < s.width(); ++x)
            if (qRed(line[x]) > 0) key.setPixel(x, y, 1);
    }
    setMask(QRegion(QBitmap::fromImage(key)));
    requestUpdate();
}

void CScreenWnd::PaintOverlay(QPainter& painter) {
    const QSize s = size();
    painter.fillRect(QRect(QPoint(0, 0), s), Qt::black);
    painter.setPen(QColor(255, 0, 0));
    // The text starts 16 pixels right of and below the pointer and runs to the window's far
    // corner. Too close to the edge the rectangle is invalid and the text is left out: in a window
    // 200 wide, a pointer at x = 190 gives left 206 beyond right 199.
    const QRect textRect(m_overlayPointer + QPoint(16, 16), QPoint(s.width() - 1, s.height() - 1));
    if (textRect.isValid()) painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, OverlayText(geometry()));
    painter.setPen(QPen(QColor(255, 0, 0), 3.0));
    painter.drawRect(QRect(0, 0, s.width() - 1, s.height() - 1));
}

// Works on the region that was under the pointer when the menu was built. The result is false if
// nothing was done, for instance on an unknown id. Unlike a drag it sends both messages even if
// the rectangle comes out the same, and its resize message carries no region.
bool CScreenWnd::RegionCommand(int32_t id) {
    if (!m_showNode || !m_menuRegion || !MayEdit()) return false;
    int32_t w = 0, h = 0;
    if (!RegionProgramSize(m_menuRegion.Get(), &w, &h)) return false;
    const std::optional<SRegionRect> r = RegionCommandRect(id, m_menuRegion->GetRect(), w, h);
    if (!r) return false;
    m_menuRegion->SetRect(r->X, r->Y, r->Width, r->Height);
    Send(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_menuRegion.Get())),
         reinterpret_cast<intptr_t>(kRect));
    Send(kMsgRegionResized, 0, 0);
    return true;
}

// True for a command handled by this window; false leaves it to the caller, which passes it on to
// the main window.
bool CScreenWnd::OnCommand(int32_t id) {
    return m_tables.commands.Dispatch(id) == lt::ui::CommandTable::Outcome::Done;
}

// Fills the command table: what runs, when it is enabled and when it shows a check. The
// constructor calls this before a host can be set, so the lambdas look up host, project and
// program at the time of the call. They hold w by reference and must not outlive it; the table is
// a member of that window.
void RegisterScreenWndCommands(lt::ui::WindowTables& tables, CScreenWnd& w) {
    lt::ui::CommandTable& t = tables.commands;
    auto edit = [&w] { return w.MayEdit(); };
    auto setting = [&w](BOOL (CZk4Config::*get)() const) { return [&w, get] { return w.Setting(get); }; };
    auto program = [&w] {
        ComPtr<IProgram> p;
        if (w.m_project) w.m_project->GetProgram(p.Put(), w.m_screenIndex);
        return p;
    };
    auto pageCount = [program] {
        const ComPtr<IProgram> p = program();
        return p ? p->GetPageCount() : 0;
    };
    auto regionCommand = [&w](int32_t id) { w.RegionCommand(id); };
    t.AddRange(50011, 50019, regionCommand, edit);
    t.AddRange(50026, 50032, regionCommand, edit);
    // The page list names every page; only the first 65 ids act.
    t.AddRange(kFirstPageCommand, kFirstPageCommand + 999, [&w, pageCount](int32_t id) {
        // The id's offset is the page index: 50102 asks for index 2 and needs at least three
        // pages. The count is read at this point, since pages may have gone since the menu was
        // built.
        if (id <= kLastPageCommand && id - kFirstPageCommand < pageCount())
            w.Send(kMsgGotoPage, uintptr_t(w.m_screenIndex), id - kFirstPageCommand);
    });
    auto twoPages = [pageCount] { return pageCount() >= 2; };
    t.Add(
        kCmdNextPage, [&w] { w.Send(kMsgNextPage, uintptr_t(w.m_screenIndex), 0); }, twoPages);
    t.Add(
        kCmdPrevPage, [&w] { w.Send(kMsgPrevPage, uintptr_t(w.m_screenIndex), 0); }, twoPages);
    t.Add(
        kCmdToggleHollow,
        [&w, program] {
            // The right is checked again here, apart from the row's enabled state, which was
            // settled when the menu was built.
            if (program() && w.m_host.config && w.MayEdit()) {
                w.m_host.config->SetEnableHollow(w.m_screenIndex,
                                                 !w.m_host.config->IsEnableHollow(w.m_screenIndex));
                w.Send(kMsgHollowChanged, uintptr_t(w.m_screenIndex), 0);
            }
        },
        edit, [&w] { return w.m_host.config && w.m_host.config->IsEnableHollow(w.m_screenIndex); });
    t.Add(
        kCmdEditHollow,
        [&w, program] {
            const ComPtr<IProgram> p = program();
            if (p && w.MayEdit()) {
                if (w.m_host.editHollow) w.m_host.editHollow(w.m_screenIndex, p->GetWidth(), p->GetHeight());
                w.Send(kMsgHollowChanged, uintptr_t(w.m_screenIndex), 0);
            }
        },
        edit);
    t.Add(
        kCmdToggleLock,
        [&w] {
            if (w.m_menuRegion && w.MayEdit()) {
                w.m_menuRegion->SetLocked(!w.m_menuRegion->GetLocked());
                w.Send(kMsgNodeChanged,
                       reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(w.m_menuRegion.Get())),
                       reinterpret_cast<intptr_t>(kLocked));
            }
        },
        {}, [&w] { return w.m_menuRegion && w.m_menuRegion->GetLocked() != 0; });
    t.Add(
        kCmdTogglePermitOut,
        [&w] {
            if (w.m_host.config)
                w.m_host.config->SetIsPermitMoveOutScrn(!w.m_host.config->IsPermitMoveOutScrn());
        },
        {}, setting(&CZk4Config::IsPermitMoveOutScrn));
    t.Add(
        kCmdToggleFillBlue,
        [&w] {
            if (w.m_host.config) {
                w.m_host.config->SetIsPagePreviewFillBlue(!w.m_host.config->IsPagePreviewFillBlue());
                if (w.m_showNode) w.Send(kMsgNodeChanged, reinterpret_cast<uintptr_t>(w.m_showNode), 0);
            }
        },
        {}, setting(&CZk4Config::IsPagePreviewFillBlue));

    // The owner's: open, save, play, pause, stop, the window arrangements,
    // the preview manager, the window settings and showing the main window.
    t.AddOwner({32882, 32881, 32877, 33061, 32879, kCmdShowMainWindow});
    // The recent-file entries and their clear item.
    t.AddOwner({33202, 33203, 33204, 33205, 33206});
    for (int32_t id : {51101, 51102, 51103, 51108}) t.AddOwner(id, edit);
    t.AddOwner(33306, {}, setting(&CZk4Config::IsScrnWndTopMost));
    t.AddOwner(33357, {}, setting(&CZk4Config::IsShowTableCloth));
    t.AddOwner(33359, {}, setting(&CZk4Config::IsPermitMoveScrnWnd));
}

std::unique_ptr<QMenu> CScreenWnd::BuildContextMenu(QPoint client, bool shiftDown) {
    // Kept beyond this call: the position, size and lock commands act on this region once the user
    // has chosen. It is null if no region was hit.
    m_menuRegion = HitTestRegions(client).region;
    auto menu = std::make_unique<QMenu>();
    // Enabled and checked states are the rows', set once the menu is built.
    auto add = [this](QMenu* m, int32_t id, const QString& key) {
        QAction* a = m->addAction(Text(key));
        a->setData(id);
        a->setCheckable(m_tables.commands.HasCheck(id));
        return a;
    };
    auto sub = [this](QMenu* m, const QString& key, bool enabled = true) {
        QMenu* s = m->addMenu(Text(key));
        s->menuAction()->setEnabled(enabled);
        return s;
    };
    ComPtr<IProgram> program;
    if (m_project) m_project->GetProgram(program.Put(), m_screenIndex);
    if (PlayMode() != 2) {
        QMenu* recent = sub(menu.get(), QStringLiteral("IDS_MENU_FILE_Recent"));
        if (m_host.recentFiles) m_host.recentFiles(recent);
        add(menu.get(), 32882, QStringLiteral("IDS_MENU_FILE_OPEN"));
        add(menu.get(), 32881, QStringLiteral("IDS_MENU_FILE_SAVE"));
        add(menu.get(), 32877, QStringLiteral("IDS_MENU_FILE_PLAY"));
        if (program) {
            QMenu* pages = sub(menu.get(), QStringLiteral("IDS_MENU_PROGRAM_SEL"));
            const int32_t count = program->GetPageCount();
            for (int32_t i = 0; i < count; ++i) {
                ComPtr<IPage> page;
                program->GetPage(page.Put(), i);
                // An unreadable page still gets an entry, with an empty title, so that ids and
                // page indexes stay in step.
                pages->addAction(page ? page->GetName() : QString())->setData(kFirstPageCommand + i);
            }
            add(menu.get(), kCmdPrevPage, QStringLiteral("IDS_MENU_FILE_PREVPAGE"));
            add(menu.get(), kCmdNextPage, QStringLiteral("IDS_MENU_FILE_NEXTPAGE"));
        }
        add(menu.get(), 33061, QStringLiteral("IDS_MENU_FILE_PAUSE"));
        add(menu.get(), 32879, QStringLiteral("IDS_MENU_FILE_STOPALL"));
    }
    if (m_menuRegion) {
        const bool locked = m_menuRegion->GetLocked() != 0;
        menu->addSeparator();
        QMenu* pos = sub(menu.get(), QStringLiteral("IDS_MENU_WND_POS"), !locked);
        // The order must follow ids 50026 to 50032: LEFT at i = 3 gets 50029, which
        // RegionCommandRect answers with x = 0.
        static const char* const kPos[] = {"MID", "HMID", "VMID", "LEFT", "RIGHT", "TOP", "BOTTOM"};
        for (int i = 0; i < 7; ++i)
            add(pos, 50026 + i, QStringLiteral("IDS_MENU_WND_POS_") + QLatin1String(kPos[i]));
        QMenu* size = sub(menu.get(), QStringLiteral("IDS_MENU_WND_SIZE"), !locked);
        add(size, 50011, QStringLiteral("IDS_MENU_WND_SIZE_F"));
        size->addSeparator();
        // Shared by both rows: suffix 3 at i = 2 gives 50014, a third of the program's width, in
        // the first and 50018, a third of its height, in the second.
        static const char* const kSize[] = {"", "2", "3", "4"};
        for (int i = 0; i < 4; ++i)
            add(size, 50012 + i, QStringLiteral("IDS_MENU_WND_SIZE_H") + QLatin1String(kSize[i]));
        size->addSeparator();
        for (int i = 0; i < 4; ++i)
            add(size, 50016 + i, QStringLiteral("IDS_MENU_WND_SIZE_V") + QLatin1String(kSize[i]));
        add(menu.get(), kCmdToggleLock, QStringLiteral("IDS_MENU_WND_ISLOCKED"));
    }
    if (m_project && m_project->GetProgramCount() > 1) {
        menu->addSeparator();
        QMenu* arrange = sub(menu.get(), QStringLiteral("IDS_MENU_REGION"));
        add(arrange, 51101, QStringLiteral("IDS_MENU_REGION_TOPLEFT"));
        add(arrange, 51102, QStringLiteral("IDS_MENU_REGION_FLAT"));
        add(arrange, 51103, QStringLiteral("IDS_MENU_REGION_LAYER"));
    }
    if (shiftDown) {
        menu->addSeparator();
        QMenu* hollow = sub(menu.get(), QStringLiteral("VezodedOr4_ScreenWnd_Allotype"));
        add(hollow, kCmdToggleHollow, QStringLiteral("VezodedOr4_ScreenWnd_StartAllotype"));
        add(hollow, kCmdEditHollow, QStringLiteral("VezodedOr4_ScreenWnd_SetAllotype"));
    }
    menu->addSeparator();
    add(menu.get(), 51108, QStringLiteral("VezodedOr4_ScreenWnd_DeputyMan"));
    menu->addSeparator();
    add(menu.get(), 33306, QStringLiteral("LUMENTIDE_TOPMOST"));
    add(menu.get(), 33357, QStringLiteral("LUMENTIDE_NODESKTOP"));
    add(menu.get(), kCmdTogglePermitOut, QStringLiteral("LUMENTIDE_PERMITOUT"));
    add(menu.get(), 33359, QStringLiteral("LUMENTIDE_PERMITOUT2"));
    if (As<IPage>(m_showNode, IID_IPage) || As<IRegion>(m_showNode, IID_IRegion))
        add(menu.get(), kCmdToggleFillBlue, QStringLiteral("LUMENTIDE_NOTFILLBLUE"));
    // Comes last, so that the actions are all there when the rows' states are applied.
    m_tables.commands.UpdateStates(menu.get());
    return menu;
}

void CScreenWnd::ShowContextMenu(QPoint client, QPoint global, bool shiftDown) {
    std::unique_ptr<QMenu> menu = BuildContextMenu(client, shiftDown);
    unsetCursor();
    // Blocks in its own event loop until the menu closes, so timers and messages keep running
    // meanwhile.
    QAction* chosen = menu->exec(global);
    // Null if the menu was dismissed; an action that opens a submenu has no command of its own.
    if (!chosen || chosen->menu()) return;
    const int32_t id = chosen->data().toInt();
    // The rest are the main window's.
    if (!OnCommand(id)) Send(kMsgCommand, uintptr_t(id), 0);
}

}  // namespace lt::output
