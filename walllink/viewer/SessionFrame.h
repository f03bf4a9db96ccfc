// The session's windows, all on the thread that opened the session: the
// frame (tool bar, commands, full screen, dormant state), the scroll
// container and the view that paints the local copy and takes the
// operator's keyboard, pointer and clipboard. The update thread reaches them
// only through queued calls.
#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <vector>

class QAction;
class QToolBar;

namespace walllink {

class ClientConnection;
class SessionFrame;

// Command numbers of the frame, kept as action data and object names.
enum SessionCommand : int {
    kCmdFullScreen = 110,
    kCmdRefresh = 111,
    kCmdToolbar = 159,
    kCmdDisconnect = 160,
    kCmdOptions = 1012,
    kCmdNewSession = 40006,
};

// Pointer buttons in the protocol's order before any swap.
enum PointerButton : int { kLeft = 1, kMiddle = 2, kRight = 4 };

// The part of the copy that a window area needs at scale num/den: the area
// widened outward to multiples of num (scrolled window coordinates) and the
// framebuffer rectangle it shows.
struct ScaledArea {
    QRect window;
    QRect source;
};
ScaledArea WidenToScale(const QRect& area, int num, int den);
// Draws a window area (scrolled window coordinates) of the copy at num/den
// into painter coordinates shifted back by scroll.
void PaintScaled(class QPainter& p, const QImage& copy, const QRect& area, QPoint scroll, int num, int den);

// The view: paints the copy and sends input. Its methods run on the window
// thread only.
class SessionView : public QWidget {
    Q_OBJECT
public:
    SessionView(ClientConnection* session, SessionFrame* frame, QWidget* parent);
    ~SessionView() override;

    void HandleKey(QKeyEvent* event, bool down);
    // kind: QEvent::MouseButtonPress, MouseButtonRelease, MouseMove or Wheel.
    void HandlePointer(QEvent::Type kind, int changed, QPoint at, int buttons, int wheel = 0);
    void ReleaseModifiers();
    void OnClipboardChanged();
    void PutServerText(const QString& text);
    // Called once the clipboard is watched: the first notice is not sent.
    void ExpectInitialClipboard();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Withheld {
        QPoint at;
        int buttons = 0;
    };
    void Mouse(QMouseEvent* e, QEvent::Type kind);
    void SendPointer(QPoint at, int buttons, int wheel);
    void EmulationTimeout();
    bool ScrollLockOn() const;
    std::vector<uint32_t> Translate(QKeyEvent* event) const;

    ClientConnection* m_session;
    SessionFrame* m_frame;
    QTimer m_emulate3Timer;
    bool m_waiting = false, m_emulating = false;
    Withheld m_withheld;
    // What each pressed key sent, by scan code: its release sends the same
    // even when the modifiers changed meanwhile.
    QHash<quint32, std::vector<uint32_t>> m_pressed;
    // Scan codes of the hot keys held: their releases are not sent either.
    QSet<quint32> m_hotKeys;
    bool m_initialClipboard = false;
};

// The scroll container: black, without a frame; its bars drive the frame's
// scroll positions.
class SessionScroll : public QAbstractScrollArea {
    Q_OBJECT
public:
    SessionScroll(SessionFrame* frame, QWidget* parent);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    SessionFrame* m_frame;
};

class SessionFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit SessionFrame(ClientConnection* session);
    ~SessionFrame() override;

    // Sizes the frame to the framebuffer within the work area, centred or
    // kept in place.
    void FitFrameWindow(bool centre);
    void LayOutChildren();
    // False when nothing moved.
    bool ScrollView(int dx, int dy);
    void UpdateScrollBars();
    void ApplyFullScreen(bool noNotice);
    void ApplyViewOnly();
    // Shows the frame once the session runs, full screen when asked.
    void Started();
    void Command(int id);
    // Repaints a changed framebuffer area.
    void Repaint(const QRect& framebufferArea);
    // The pointer at a full-screen edge (global position): true when the
    // view scrolled, and the event is then not sent.
    bool EdgeScroll(QPoint global);
    void PaintView(QPainter& p, const QRect& area);
    static void Beep();

    // The scale in force: num/den when scaling, else 1/1.
    int Num() const;
    int Den() const;
    QSize FullSize() const { return m_full; }
    QSize VisibleSize() const { return m_visible; }
    QPoint ScrollPosition() const { return m_scroll; }
    bool ToolbarShown() const;
    bool FullScreenShown() const { return m_fullScreenShown; }
    SessionView* View() const { return m_view; }
    SessionScroll* Scroll() const { return m_container; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QAction* Action(int id) const;
    ClientConnection* Session() const { return m_session; }
    // The view's scroll bar actions: lines of 2 pixels, pages of a quarter.
    void ScrollAction(Qt::Orientation o, int action);
    void ScrollBarsMoved();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void OptionsDialogCommand();
    void NewSessionCommand();
    void ScheduleEdgeScroll(QPoint global);
    void ShowFramed(bool framed);

    ClientConnection* m_session;
    QToolBar* m_toolbar;
    SessionScroll* m_container;
    SessionView* m_view;
    QAction* m_toolbarAction;
    std::vector<QAction*> m_actions;
    QSize m_full, m_visible;
    QPoint m_scroll;
    QRect m_normalGeometry;
    bool m_closed = false;
    bool m_settingBars = false;
    bool m_edgePending = false;
    bool m_fullScreenShown = false;
};

}  // namespace walllink
