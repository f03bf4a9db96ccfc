// The view: painting the copy, the keyboard as X keysyms, the pointer with
// three-button emulation and the wheel, and the clipboard both ways.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>
#include <iterator>

#include "ClientConnection.h"
#include "OptionsDialog.h"
#include "SessionFrame.h"
#include "SessionKeyboard.h"
#include "ViewerLog.h"
#include "VncExceptions.h"

namespace walllink {

namespace {

// Where a key of the table must sit: anywhere, on the left, on the right
// (told by the X key code) or on the keypad.
enum class Place { kAny, kLeft, kRight, kKeypad };

// One row of the table. Several rows may share a Qt key, and Translate takes the first whose place
// fits as well.
struct KeyPair {
    int key;
    Place place;
    uint32_t keysym;
};

// Searched in order: the sided modifiers come before their plain form.
constexpr KeyPair kKeyTable[] = {
    {Qt::Key_Backspace, Place::kAny, 0xFF08},  {Qt::Key_Tab, Place::kAny, 0xFF09},
    {Qt::Key_Clear, Place::kAny, 0xFF0B},      {Qt::Key_Return, Place::kAny, 0xFF0D},
    {Qt::Key_Shift, Place::kLeft, 0xFFE1},     {Qt::Key_Shift, Place::kRight, 0xFFE2},
    {Qt::Key_Shift, Place::kAny, 0xFFE1},      {Qt::Key_Control, Place::kLeft, 0xFFE3},
    {Qt::Key_Control, Place::kRight, 0xFFE4},  {Qt::Key_Control, Place::kAny, 0xFFE3},
    {Qt::Key_Alt, Place::kLeft, 0xFFE9},       {Qt::Key_Alt, Place::kRight, 0xFFEA},
    {Qt::Key_Alt, Place::kAny, 0xFFE9},        {Qt::Key_Pause, Place::kAny, 0xFF13},
    {Qt::Key_CapsLock, Place::kAny, 0xFFE5},   {Qt::Key_Escape, Place::kAny, 0xFF1B},
    {Qt::Key_Space, Place::kAny, 0x0020},      {Qt::Key_PageUp, Place::kAny, 0xFF55},
    {Qt::Key_PageDown, Place::kAny, 0xFF56},   {Qt::Key_End, Place::kAny, 0xFF57},
    {Qt::Key_Home, Place::kAny, 0xFF50},       {Qt::Key_Left, Place::kAny, 0xFF51},
    {Qt::Key_Up, Place::kAny, 0xFF52},         {Qt::Key_Right, Place::kAny, 0xFF53},
    {Qt::Key_Down, Place::kAny, 0xFF54},       {Qt::Key_Select, Place::kAny, 0xFF60},
    {Qt::Key_Execute, Place::kAny, 0xFF62},    {Qt::Key_Print, Place::kAny, 0xFF61},
    {Qt::Key_Insert, Place::kAny, 0xFF63},     {Qt::Key_Delete, Place::kAny, 0xFFFF},
    {Qt::Key_Help, Place::kAny, 0xFF6A},       {Qt::Key_0, Place::kKeypad, 0xFFB0},
    {Qt::Key_1, Place::kKeypad, 0xFFB1},       {Qt::Key_2, Place::kKeypad, 0xFFB2},
    {Qt::Key_3, Place::kKeypad, 0xFFB3},       {Qt::Key_4, Place::kKeypad, 0xFFB4},
    {Qt::Key_5, Place::kKeypad, 0xFFB5},       {Qt::Key_6, Place::kKeypad, 0xFFB6},
    {Qt::Key_7, Place::kKeypad, 0xFFB7},       {Qt::Key_8, Place::kKeypad, 0xFFB8},
    {Qt::Key_9, Place::kKeypad, 0xFFB9},       {Qt::Key_Asterisk, Place::kKeypad, 0xFFAA},
    {Qt::Key_Plus, Place::kKeypad, 0xFFAB},    {Qt::Key_Comma, Place::kKeypad, 0xFFAC},
    {Qt::Key_Minus, Place::kKeypad, 0xFFAD},   {Qt::Key_Period, Place::kKeypad, 0xFFAE},
    {Qt::Key_Slash, Place::kKeypad, 0xFFAF},   {Qt::Key_F1, Place::kAny, 0xFFBE},
    {Qt::Key_F2, Place::kAny, 0xFFBF},         {Qt::Key_F3, Place::kAny, 0xFFC0},
    {Qt::Key_F4, Place::kAny, 0xFFC1},         {Qt::Key_F5, Place::kAny, 0xFFC2},
    {Qt::Key_F6, Place::kAny, 0xFFC3},         {Qt::Key_F7, Place::kAny, 0xFFC4},
    {Qt::Key_F8, Place::kAny, 0xFFC5},         {Qt::Key_F9, Place::kAny, 0xFFC6},
    {Qt::Key_F10, Place::kAny, 0xFFC7},        {Qt::Key_F11, Place::kAny, 0xFFC8},
    {Qt::Key_F12, Place::kAny, 0xFFC9},        {Qt::Key_F13, Place::kAny, 0xFFCA},
    {Qt::Key_F14, Place::kAny, 0xFFCB},        {Qt::Key_F15, Place::kAny, 0xFFCC},
    {Qt::Key_F16, Place::kAny, 0xFFCD},        {Qt::Key_F17, Place::kAny, 0xFFCE},
    {Qt::Key_F18, Place::kAny, 0xFFCF},        {Qt::Key_F19, Place::kAny, 0xFFD0},
    {Qt::Key_F20, Place::kAny, 0xFFD1},        {Qt::Key_F21, Place::kAny, 0xFFD2},
    {Qt::Key_F22, Place::kAny, 0xFFD3},        {Qt::Key_F23, Place::kAny, 0xFFD4},
    {Qt::Key_F24, Place::kAny, 0xFFD5},        {Qt::Key_NumLock, Place::kAny, 0xFF7F},
    {Qt::Key_ScrollLock, Place::kAny, 0xFF14}, {Qt::Key_Enter, Place::kAny, 0xFF8D},
    {Qt::Key_Cancel, Place::kAny, 0xFF6B},
};
// A row added or dropped stops the build until this count is changed with it.
static_assert(std::size(kKeyTable) == 75);

// X key codes of the right-hand Shift, Control and Alt keys.
bool RightHandKey(quint32 scanCode) {
    return scanCode == 62 || scanCode == 105 || scanCode == 108;
}

// 108 is also a right-hand code in RightHandKey, so a Meta turned back into Alt still finds its
// proper side.
bool IsAltKeyCode(quint32 scanCode) {
    return scanCode == 64 || scanCode == 108;
}

// Qt's further buttons, such as back and forward, are dropped here. Left and right held together
// give 1 | 4 = 5.
int Buttons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? kLeft : 0) | (b & Qt::MiddleButton ? kMiddle : 0) |
           (b & Qt::RightButton ? kRight : 0);
}

// One Qt button converts to a set of one; Qt::NoButton, as in a move, gives 0.
int Button(Qt::MouseButton b) {
    return Buttons(b);
}

constexpr uint32_t kReleasedModifiers[] = {0xFFE9, 0xFFE3, 0xFFE1, 0xFFEA, 0xFFE4, 0xFFE2};

}  // namespace

// Both pointers are kept without ownership and used by the event handlers, so session and frame
// must outlive the view.
SessionView::SessionView(ClientConnection* session, SessionFrame* frame, QWidget* parent)
    : QWidget(parent), m_session(session), m_frame(frame) {
    // Qt no longer clears the background before a paint, so painting has to cover the whole
    // exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held and the remote pointer
    // would not follow a plain hover.
    setMouseTracking(true);
    // Right presses and releases reach the mouse handlers in full; Qt makes no context menu of
    // them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setCursor(Qt::ArrowCursor);
    m_emulate3Timer.setSingleShot(true);
    connect(&m_emulate3Timer, &QTimer::timeout, this, &SessionView::EmulationTimeout);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &SessionView::OnClipboardChanged);
}

SessionView::~SessionView() {
    m_emulate3Timer.stop();
}

void SessionView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    m_frame->PaintView(p, e->rect());
}

// Keys are taken here and not passed to QWidget::event, which would use Tab and Backtab to move
// the focus.
bool SessionView::event(QEvent* e) {
    switch (e->type()) {
        // Qt asks this before it tries a shortcut; once accepted, the key comes back as an
        // ordinary KeyPress instead of triggering the shortcut.
        case QEvent::ShortcutOverride:
            // Every key belongs to the remote desktop.
            e->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool down = e->type() == QEvent::KeyPress;
            // The key is consumed, not offered to the parent. The hot keys below are therefore out
            // of reach in view-only mode too.
            if (!m_session->Running() || m_session->options.viewOnly) return true;
            const Qt::KeyboardModifiers hot = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
            // All three modifiers must be down: Shift+Ctrl+Alt+F switches full screen, while
            // Ctrl+Alt+F goes to the server.
            if ((k->modifiers() & hot) == hot) {
                int command = 0;
                switch (k->key()) {
                    case Qt::Key_F:
                        command = kCmdFullScreen;
                        break;
                    case Qt::Key_O:
                        command = kCmdOptions;
                        break;
                    case Qt::Key_R:
                        command = kCmdRefresh;
                        break;
                    case Qt::Key_N:
                        command = kCmdNewSession;
                        break;
                    case Qt::Key_T:
                        command = kCmdToolbar;
                        break;
                    case Qt::Key_S:
                        command = -1;  // consumed, does nothing
                        break;
                    default:
                        break;
                }
                // Any non-zero value keeps the key from the server, but only a positive one on a
                // first press runs, so holding the key does not repeat the command.
                if (command) {
                    // Run after the key: commands may open modal dialogs.
                    if (command > 0 && down && !k->isAutoRepeat())
                        QTimer::singleShot(0, m_frame, [f = m_frame, command] { f->Command(command); });
                    if (down) m_hotKeys.insert(k->nativeScanCode());
                    return true;
                }
            }
            // The hot key's release may come after the modifiers' own.
            if (!down && m_hotKeys.remove(k->nativeScanCode())) return true;
            HandleKey(k, down);
            return true;
        }
        default:
            return QWidget::event(e);
    }
}

// Looks for the key in the table first, then takes the keysym X reported, and last the event's
// text. An empty result means that nothing is sent.
std::vector<uint32_t> SessionView::Translate(QKeyEvent* k) const {
    const quint32 code = k->nativeScanCode();
    VncLog().Print(8, " keyData %04x ", unsigned(code));
    int key = k->key();
    // Shift turns Alt into Meta on X's usual maps; the key is still Alt.
    if (key == Qt::Key_Meta && IsAltKeyCode(code)) key = Qt::Key_Alt;
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    const bool right = RightHandKey(code);
    for (const KeyPair& pair : kKeyTable) {
        if (pair.key != key) continue;
        // Keypad 5 gives 0xFFB5; the 5 of the main block finds no fitting row and falls through to
        // the keysym X reported.
        if (pair.place == Place::kKeypad && !keypad) continue;
        // Every code not known as right-hand counts as left: Shift with code 62 gives 0xFFE2, with
        // any other code 0xFFE1.
        if (pair.place == Place::kLeft && right) continue;
        if (pair.place == Place::kRight && !right) continue;
        uint32_t sym = pair.keysym;
        // With Scroll Lock on, Alt goes out as Meta: 0xFFE9 becomes 0xFFE7 and 0xFFEA becomes
        // 0xFFE8. HandleKey repeats the stored keysym at the release, so switching the lock in
        // between does not unpair the two.
        if ((sym == 0xFFE9 || sym == 0xFFEA) && ScrollLockOn()) sym = sym == 0xFFE9 ? 0xFFE7 : 0xFFE8;
        VncLog().Print(8, "keymap gives %u (%x) ", sym, sym);
        return {sym};
    }
    VncLog().Print(8, "not in special keymap, ");
    // X has already applied Shift and AltGr: its keysym is what was typed.
    const uint32_t sym = k->nativeVirtualKey();
    // Of this range only the first dead accents, 0xFE50 to 0xFE57, are sent; the rest yield an
    // empty list.
    if (sym >= 0xFE50 && sym <= 0xFEFF)
        return sym <= 0xFE57 ? std::vector<uint32_t>{sym} : std::vector<uint32_t>{};
    if (sym) return {sym};
    // Reached only when X gave no keysym. Each UTF-16 unit of the text becomes a keysym of its
    // own, four at most.
    std::vector<uint32_t> out;
    for (QChar c : k->text()) {
        if (out.size() == 4) break;
        const uint32_t u = c.unicode();
        // Control characters are no typed text and are left out.
        if (u < 32 || (u >= 127 && u < 160)) continue;
        // Latin-1 characters are their own keysyms, others take the Unicode form: 0xE9 stays 0xE9,
        // 0x20AC becomes 0x010020AC.
        out.push_back(u < 0x100 ? u : 0x01000000u | u);
    }
    return out;
}

// Sends the keysyms in the order Translate gave them. It checks neither the running state nor
// view-only mode; event() does so before calling.
void SessionView::HandleKey(QKeyEvent* k, bool down) {
    // Windows repeats only the press; so does the server's side.
    if (!down && k->isAutoRepeat()) return;
    const quint32 code = k->nativeScanCode();
    std::vector<uint32_t> syms;
    // A release with no remembered press is translated afresh. Code 0 cannot tell keys apart, so
    // it is neither stored nor looked up.
    if (!down && code && m_pressed.contains(code)) {
        syms = m_pressed.take(code);
    } else {
        syms = Translate(k);
        // Repeated presses overwrite the entry, so the release matches the latest one.
        if (down && code) m_pressed.insert(code, syms);
    }
    try {
        for (uint32_t sym : syms) {
            m_session->SendKeyEvent(down, sym);
            VncLog().Print(8, "Sent keysym %04x (%s)\n", sym, down ? "press" : "release");
        }
    } catch (const Exception& e) {
        m_session->ShowFailure(e);
        // The close waits for the event loop, so it does not begin while this key event is still
        // being handled.
        QTimer::singleShot(0, m_frame, &QWidget::close);
    }
}

// A modifier held while the focus leaves would stay down on the server, since its release goes to
// another window. All six are released without asking which were down.
void SessionView::ReleaseModifiers() {
    try {
        for (uint32_t sym : kReleasedModifiers) m_session->SendKeyEvent(false, sym);
    } catch (const Exception& e) {
        // The first failure ends the loop and is only logged; the window is not closed from here.
        VncLog().Print(0, "%s\n", qUtf8Printable(e.Text()));
    }
    // Done after a failed send as well. A release that still arrives is then translated afresh.
    m_pressed.clear();
}

void SessionView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    setCursor(LocalCursorShape(m_session->options.localCursor));
}

void SessionView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // The local cursor shape marks the view that takes the input.
    setCursor(Qt::ArrowCursor);
    if (!m_session->Running() || m_session->options.viewOnly) return;
    VncLog().Print(6, "Losing focus - cancelling modifiers\n");
    ReleaseModifiers();
}

bool SessionView::ScrollLockOn() const {
    return ScrollLockState();
}

// ---- pointer

void SessionView::mousePressEvent(QMouseEvent* e) {
    Mouse(e, QEvent::MouseButtonPress);
}

// Qt reports the second press of a double click as this event; unless it is passed on as a press,
// the server would get a release without one.
void SessionView::mouseDoubleClickEvent(QMouseEvent* e) {
    Mouse(e, QEvent::MouseButtonPress);
}

void SessionView::mouseReleaseEvent(QMouseEvent* e) {
    Mouse(e, QEvent::MouseButtonRelease);
}

void SessionView::mouseMoveEvent(QMouseEvent* e) {
    Mouse(e, QEvent::MouseMove);
}

// The common path of button and move events: running state, focus, edge scrolling and view-only
// mode are settled in this order before HandlePointer.
void SessionView::Mouse(QMouseEvent* e, QEvent::Type kind) {
    if (!m_session->Running()) return;
    // A press activates the window and is also sent on. Other events count only while the window
    // is active, so hovering over an inactive one sends nothing.
    if (kind == QEvent::MouseButtonPress) {
        setFocus(Qt::MouseFocusReason);
        activateWindow();
    } else if (!window()->isActiveWindow()) {
        return;
    }
    // Stands before the view-only check, so an operator who only watches can still scroll at the
    // edge.
    if (m_frame->EdgeScroll(e->globalPosition().toPoint())) return;
    if (m_session->options.viewOnly) return;
    // buttons() is the state after the event: a left press gives changed 1 and buttons 1, its
    // release changed 1 and buttons 0. HandlePointer relies on this.
    HandlePointer(kind, Button(e->button()), e->position().toPoint(), Buttons(e->buttons()));
}

void SessionView::wheelEvent(QWheelEvent* e) {
    if (!m_session->Running() || !window()->isActiveWindow()) return;
    const QPoint at = e->position().toPoint();
    const int delta = e->angleDelta().y();
    // A purely horizontal turn has a delta of 0 here and sends nothing.
    if (!delta || !rect().contains(at)) return;
    if (m_frame->EdgeScroll(e->globalPosition().toPoint())) return;
    if (m_session->options.viewOnly) return;
    // Only the direction counts: a delta of 120 and one of 15 both make a single step.
    HandlePointer(QEvent::Wheel, 0, at, Buttons(e->buttons()), delta > 0 ? 1 : -1);
}

// Holds back a lone left or right press to see whether the other button follows; the two together
// go out as the middle button. m_waiting marks a press held back, m_emulating a pair in progress,
// and at most one of them is set.
void SessionView::HandlePointer(QEvent::Type kind, int changed, QPoint at, int buttons, int wheel) {
    const VNCOptions& o = m_session->options;
    if (!o.emulate3) {
        SendPointer(at, buttons, wheel);
        return;
    }
    // Left and right give way to the middle button: 5 becomes 2.
    const int middle = (buttons & ~(kLeft | kRight)) | kMiddle;
    const bool press = kind == QEvent::MouseButtonPress;
    if (m_waiting) {
        // A release or a move beyond the fuzz settles that this is a plain press. It is sent first
        // and at its own place, so a drag starts where the button went down. With a fuzz of 4, a
        // move from x 100 to 104 still waits; 105 ends the wait.
        if (kind == QEvent::MouseButtonRelease || std::abs(at.x() - m_withheld.at.x()) > o.emulate3Fuzz ||
            std::abs(at.y() - m_withheld.at.y()) > o.emulate3Fuzz) {
            SendPointer(m_withheld.at, m_withheld.buttons, 0);
            SendPointer(at, buttons, wheel);
            m_emulate3Timer.stop();
            m_waiting = false;
            return;
        }
        // The other button came in time: the server gets a middle press and never hears of the
        // withheld one.
        if ((press && changed == kLeft && (m_withheld.buttons & kRight)) ||
            (press && changed == kRight && (m_withheld.buttons & kLeft))) {
            SendPointer(at, middle, 0);
            m_emulating = true;
            m_emulate3Timer.stop();
            m_waiting = false;
            return;
        }
        // Small moves and wheel steps go out without the withheld button, or the server would
        // learn of it early: left withheld gives 1 & ~1 = 0.
        SendPointer(at, buttons & ~m_withheld.buttons, wheel);
        return;
    }
    if (m_emulating) {
        // The middle button stays down until both are up: letting go of the left one leaves 4,
        // which still counts.
        if (buttons & (kLeft | kRight)) {
            SendPointer(at, middle, wheel);
            return;
        }
        // Both are up, and the plain state that follows releases the middle button on the server.
        m_emulating = false;
        SendPointer(at, buttons, wheel);
        return;
    }
    // If the other button is already down, its own press has gone out before, and both are sent as
    // plain buttons.
    if ((press && changed == kLeft && !(buttons & kRight)) ||
        (press && changed == kRight && !(buttons & kLeft))) {
        m_withheld = {at, buttons};
        m_waiting = true;
        // A timeout of 0 or less sends the press at the next turn of the event loop.
        m_emulate3Timer.start(std::max(0, o.emulate3Timeout));
        return;
    }
    SendPointer(at, buttons, wheel);
}

// No second button came, so the press goes out where it was made, whatever small moves followed.
// Once the wait has ended otherwise, nothing is sent, and the press cannot go out twice.
void SessionView::EmulationTimeout() {
    if (!m_waiting) return;
    m_waiting = false;
    SendPointer(m_withheld.at, m_withheld.buttons, 0);
}

// The last step of every pointer event: builds the button mask, undoes scrolling and scale, and
// sends.
void SessionView::SendPointer(QPoint at, int buttons, int wheel) {
    const VNCOptions& o = m_session->options;
    int mask = buttons & kLeft ? 1 : 0;
    // swapMouse exchanges the masks of middle and right; an emulated middle press is swapped as
    // well and goes out as 4.
    if (buttons & kMiddle) mask |= o.swapMouse ? 4 : 2;
    if (buttons & kRight) mask |= o.swapMouse ? 2 : 4;
    // The protocol has no wheel of its own: a step up is a press of button 4 (mask 8), a step down
    // of button 5 (mask 16).
    if (wheel > 0) mask |= 8;
    if (wheel < 0) mask |= 16;
    const QPoint scroll = m_frame->ScrollPosition();
    const int num = m_frame->Num(), den = m_frame->Den();
    // At scale 1/2, a point at 100 with a scroll of 20 gives 120 * 2 / 1 = 240 in the framebuffer.
    // The product is formed in 64 bits; num must not be 0.
    const int x = int(int64_t(at.x() + scroll.x()) * den / num);
    const int y = int(int64_t(at.y() + scroll.y()) * den / num);
    try {
        m_session->SendPointerEvent(mask, x, y);
        // A wheel step has no release event, so its button is let go at once.
        if (wheel) m_session->SendPointerEvent(0, x, y);
    } catch (const Exception& e) {
        m_session->ShowFailure(e);
        QTimer::singleShot(0, m_frame, &QWidget::close);
    }
}

// ---- clipboard

void SessionView::ExpectInitialClipboard() {
    // Qt tells no change when it starts watching: the first notice is ours.
    m_initialClipboard = true;
    // This call makes the first notice itself, so the flag is used up even if the clipboard stays
    // as it is.
    QTimer::singleShot(0, this, &SessionView::OnClipboardChanged);
}

void SessionView::OnClipboardChanged() {
    VncLog().Print(6, "Clipboard changed\n");
    if (m_initialClipboard) {
        VncLog().Print(6, "Don't send initial clipboard!\n");
        m_initialClipboard = false;
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text was set by this program, as PutServerText does; sending it would echo the server's
    // text back.
    if (clipboard->ownsClipboard()) {
        VncLog().Print(6, "We changed it - ignore!\n");
        return;
    }
    if (m_session->options.disableClipboard || !m_session->Running()) return;
    try {
        // A clipboard without text, such as a picture, gives an empty string.
        m_session->SendClientCutText(clipboard->text(QClipboard::Clipboard));
    } catch (const WarningException& e) {
        // Only logged, not passed to ShowFailure; the window closes in both cases.
        VncLog().Print(0, "Exception while sending clipboard text : %s\n", qUtf8Printable(e.Text()));
        QTimer::singleShot(0, m_frame, &QWidget::close);
    } catch (const Exception& e) {
        m_session->ShowFailure(e);
        QTimer::singleShot(0, m_frame, &QWidget::close);
    }
}

// Setting the text makes this program the clipboard's owner, by which OnClipboardChanged knows to
// ignore the notice that follows.
void SessionView::PutServerText(const QString& text) {
    if (m_session->options.disableClipboard) return;
    // Linux text keeps its bare line feeds.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

}  // namespace walllink
