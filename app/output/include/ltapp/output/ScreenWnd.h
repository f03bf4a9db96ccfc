// CScreenWnd: the borderless output window over one LED screen's area. The
// render engine presents into it (OpenGL surface); with the own-picture flag
// it shows its back buffer itself, fed by the provider threads.
#pragma once

#include <QRect>
#include <QWindow>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lt/unknown.h"
#include "ltapp/output/ScreenGeometry.h"
#include "ltapp/output/WindowDrag.h"
#include "ltapp/ui/CommandTable.h"
#include "showmodel/PrjNode.h"

class QMenu;
class QOpenGLContext;
class CZk4Config;

namespace lt::output {

// Messages a screen window sends to its owner on the message bus.
constexpr uint32_t kMsgNodeChanged = 1255;    // node, property name (u"Rect", u"Locked") or 0
constexpr uint32_t kMsgRegionResized = 1257;  // region or 0
constexpr uint32_t kMsgRegionMoved = 1258;
constexpr uint32_t kMsgGotoPage = 1267;          // screen index, page index
constexpr uint32_t kMsgNextPage = 1268;          // screen index
constexpr uint32_t kMsgPrevPage = 1269;          // screen index
constexpr uint32_t kMsgPointerOver = 1275;       // the window, screen index
constexpr uint32_t kMsgMayEditRegions = 1276;    // a negative answer forbids region editing
constexpr uint32_t kMsgHollowChanged = 1293;     // screen index
constexpr uint32_t kMsgTestPatternMouse = 1302;  // key flags, address of the client POINT
constexpr uint32_t kMsgTestPatternKey = 1303;    // key flags, repeat count x 65536 + key code
constexpr uint32_t kMsgCommand = 0x0111;         // command id: the owner's commands
constexpr int32_t kCmdShowMainWindow = 33074;

// What a screen window asks of the program around it.
struct ScreenWndHost {
    CZk4Config* config = nullptr;                 // the settings; null: every switch off
    QObject* owner = nullptr;                     // receives the window's messages on the bus
    std::function<bool()> mayEdit;                // the logged-in user's edit right; empty: may edit
    std::function<int32_t()> playMode;            // empty: play mode 1
    QString tableClothPicture;                    // the picture tiled under the table cloth's text
    std::function<QString(const QString&)> text;  // a user text by its key; empty: the key
    // Edits the irregular area of a screen (its program's width and height).
    std::function<void(int32_t screen, int32_t width, int32_t height)> editHollow;
    // Fills the recent-file submenu as the menu opens; empty: it stays empty.
    std::function<void(QMenu*)> recentFiles;
};

// What lies under a point of the window: the region and where on it.
struct SRegionsHit {
    ComPtr<IRegion> region;
    SRegionHit where;
};

class CScreenWnd;
// The output module's rows of a screen window's tables: its own commands and
// the owner's its menu shows, with their states. The window adds them itself.
void RegisterScreenWndCommands(lt::ui::WindowTables& tables, CScreenWnd& window);

class CScreenWnd : public QWindow {
public:
    // Sets the project and index first; Create() makes the window.
    CScreenWnd(IProject* project, int32_t screenIndex);
    ~CScreenWnd() override;
    void SetHost(ScreenWndHost host) { m_host = std::move(host); }
    // The window's commands and messages; other modules may add rows.
    lt::ui::WindowTables& Tables() { return m_tables; }

    // Frameless, exactly over rect, titled after its program, on top when
    // asked; shown when visible. 0 on success, 0xE0830400 otherwise. Unless
    // open, only the window's place is set and Open() makes it later: making
    // an OpenGL window loads the GL driver.
    HRESULT Create(const QRect& rect, bool visible, bool topMost, bool open = true);
    // Makes the window Create left unmade (nothing when made), hidden.
    // 0 or 0xE0830400.
    HRESULT Open();

    int32_t GetScreenIndex() const { return m_screenIndex; }
    IPrjNode* GetShowNode() const { return m_showNode; }
    void SetShowNode(IPrjNode* node) { m_showNode = node; }

    // Dropping the back buffer lets the next paint rebuild it from the
    // program's current size.
    void SetOwnPicture(bool own);
    bool IsOwnPicture() const { return m_ownPicture.load(); }
    // The next paint rebuilds the buffer from the program's size and the
    // table-cloth setting.
    void DropBackBuffer();

    // Any thread: copies at most width x height x 4 bytes into the back
    // buffer under the lock and asks the UI thread to repaint; null bits
    // black out the picture.
    void SetFrameBits(const uint8_t* bits, int32_t byteCount);

    // Copy of the back buffer (empty without one) and its size.
    std::vector<uint8_t> CopyBackBuffer(int32_t* width, int32_t* height) const;

    // Regions of the shown node under a client point: a page's from the
    // top one down, a region itself, an item's region.
    SRegionsHit HitTestRegions(QPoint client);
    // The context menu for a client point; keeps the region found there as
    // the target of the region commands.
    std::unique_ptr<QMenu> BuildContextMenu(QPoint client, bool shiftDown);
    IRegion* MenuRegion() const { return m_menuRegion.Get(); }
    // The window's own commands; false for a command that is the owner's
    // (or one without a row, which is logged).
    bool OnCommand(int32_t id);
    bool IsDragging() const { return m_drag != Drag::None; }
    bool IsDragOverlay() const { return m_overlay; }

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    friend void RegisterScreenWndCommands(lt::ui::WindowTables& tables, CScreenWnd& window);
    enum class Drag { None, Window, Region, Resize };

    bool EnsureBackBufferLocked();
    void Paint();
    void PaintOverlay(class QPainter& painter);
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool MayEdit() const;
    bool MayEditRegions();
    int32_t PlayMode() const;
    QString Text(const QString& key) const;
    bool Setting(BOOL (CZk4Config::*get)() const) const;
    // The program the region's page belongs to: its width and height.
    bool RegionProgramSize(IRegion* region, int32_t* w, int32_t* h);
    void StartWindowDrag(QPointF global);
    void StartRegionDrag(IRegion* region, int32_t grip, QPointF global);
    void DragTo(QPointF global);
    void EndDrag(bool cancel);
    void SetRegionRect(const SRegionRect& r);
    void SetDragOverlay(bool on);
    void UpdateOverlayMask();
    void SetGripCursor(const SRegionsHit& hit);
    void ShowContextMenu(QPoint client, QPoint global, bool shiftDown);
    bool RegionCommand(int32_t id);

    ScreenWndHost m_host;
    lt::ui::WindowTables m_tables{QStringLiteral("screen window")};
    ComPtr<IProject> m_project;
    int32_t m_screenIndex = -1;
    IPrjNode* m_showNode = nullptr;
    ComPtr<IRegion> m_menuRegion;

    // The drag in progress: the pointer at its start, the window's drag, the region
    // and its rectangle, the grip of a resize and its program's size.
    Drag m_drag = Drag::None;
    QPointF m_dragFrom;
    CWindowDrag m_windowDrag;
    ComPtr<IRegion> m_dragRegion;
    SRegionRect m_dragRectFrom;
    int32_t m_dragGrip = -1;
    int32_t m_dragW = 0, m_dragH = 0;
    bool m_dragChanged = false;
    bool m_overlay = false;
    QPoint m_overlayPointer;
    std::atomic<bool> m_ownPicture{false};

    mutable std::mutex m_bufLock;
    std::vector<uint8_t> m_back;  // B, G, R, A, top-down
    int32_t m_backW = 0, m_backH = 0;

    std::unique_ptr<QOpenGLContext> m_gl;
};

}  // namespace lt::output
