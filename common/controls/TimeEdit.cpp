/*
 * Edits hours, minutes, seconds and optionally milliseconds in a line edit whose text has fixed
 * segment positions. m_time is the value and the text its picture: setters and steps change m_time
 * and then call Rewrite, while typed digits change the text first and are parsed back into m_time.
 * Since Rewrite resets caret and selection, callers that need them put them back afterwards. Keys,
 * typing and dragging compare the total before and after and tell the parent only of a real
 * change; the setters send nothing.
 */
#include "zk4controls/TimeEdit.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zk4common/MessageBus.h"

namespace {
// Indexed by segment, so the segment constants have to run from 0 to 3 in the order hours,
// minutes, seconds, milliseconds; SegStart relies on the same numbering.
constexpr int kTop[4] = {99, 59, 59, 999};
// The largest 32-bit signed value, so a total within it fits the int that GetTotalInMS returns.
constexpr int64_t kMaxTotalMS = 2147483647;
}  // namespace

CTimeEdit::CTimeEdit(int form, uint32_t messageId, QWidget* parent)
    : QLineEdit(parent), m_nForm(form == 1 ? 1 : 0), m_nMsgId(messageId) {
    Init();
}

CTimeEdit::CTimeEdit(int h, int m, int s, uint32_t messageId, QWidget* parent)
    : QLineEdit(parent), m_nForm(0), m_nMsgId(messageId) {
    _SetTime(h, m, s);
    Init();
}

CTimeEdit::CTimeEdit(int h, int m, int s, int ms, uint32_t messageId, QWidget* parent)
    : QLineEdit(parent), m_nForm(1), m_nMsgId(messageId) {
    _SetTime(h, m, s, ms);
    Init();
}

void CTimeEdit::Init() {
    setMaxLength(m_nForm == 1 ? 12 : 9);
    m_dragTimer.setInterval(100);
    QObject::connect(&m_dragTimer, &QTimer::timeout, this, [this] { OnDragTick(); });
    Rewrite();
    SetSelSeg(LastSeg());
}

void CTimeEdit::GetTime(int& h, int& m, int& s) const {
    h = m_time.nH, m = m_time.nM, s = m_time.nS;
}

void CTimeEdit::GetTime(int& h, int& m, int& s, int& ms) const {
    GetTime(h, m, s);
    ms = m_time.nMS;
}

int CTimeEdit::GetSegValue(int seg) const {
    switch (seg) {
        case SegH:
            return m_time.nH;
        case SegM:
            return m_time.nM;
        case SegS:
            return m_time.nS;
        case SegMS:
            return m_time.nMS;
        default:
            return 0;
    }
}

int CTimeEdit::GetTotalInS() const {
    return m_time.nH * 3600 + m_time.nM * 60 + m_time.nS;
}

int CTimeEdit::GetTotalInMS() const {
    return int(int64_t(m_time.nH) * 3600000 + m_time.nM * 60000 + m_time.nS * 1000 + m_time.nMS);
}

uint64_t CTimeEdit::GetTotalIn100NS() const {
    return uint64_t(GetTotalInMS()) * 10000;
}

FILETIME CTimeEdit::GetTotalInFileTime() const {
    return FILETIME::FromValue(GetTotalIn100NS());
}

// The setters with a leading underscore change m_time alone and leave the text as it was. A value
// outside the segment's range is clamped without a carry, so 75 minutes become 59; an unknown
// segment is ignored.
void CTimeEdit::_SetSegValue(int seg, int v) {
    if (seg < SegH || seg > SegMS) return;
    v = std::clamp(v, 0, kTop[seg]);
    switch (seg) {
        case SegH:
            m_time.nH = v;
            break;
        case SegM:
            m_time.nM = v;
            break;
        case SegS:
            m_time.nS = v;
            break;
        case SegMS:
            m_time.nMS = v;
            break;
    }
    _CheckMinMax();
}

void CTimeEdit::_SetH(int v) {
    _SetSegValue(SegH, v);
}
void CTimeEdit::_SetM(int v) {
    _SetSegValue(SegM, v);
}
void CTimeEdit::_SetS(int v) {
    _SetSegValue(SegS, v);
}
void CTimeEdit::_SetMS(int v) {
    _SetSegValue(SegMS, v);
}

void CTimeEdit::_SetTime(int h, int m, int s) {
    m_time.nH = std::clamp(h, 0, 99);
    m_time.nM = std::clamp(m, 0, 59);
    m_time.nS = std::clamp(s, 0, 59);
    _CheckMinMax();
}

void CTimeEdit::_SetTime(int h, int m, int s, int ms) {
    // Set first, so that the limit check at the end of the three-part form sees the complete time.
    m_time.nMS = std::clamp(ms, 0, 999);
    _SetTime(h, m, s);
}

void CTimeEdit::_SetTotalInMS(int64_t total) {
    if (total < 0) total = 0;
    // From 100 hours (360000000 ms) on, the value stops at the last time that can be shown. Below
    // that, 3723004 splits into 1 h, 2 min, 3 s and 4 ms.
    if (total >= 360000000) {
        m_time = {99, 59, 59, 999};
    } else {
        m_time.nH = int(total / 3600000);
        m_time.nM = int(total / 60000 % 60);
        m_time.nS = int(total / 1000 % 60);
        m_time.nMS = int(total % 1000);
    }
    _CheckMinMax();
}

// Whole seconds only: the milliseconds keep their value, even when the rest is capped at 99:59:59.
void CTimeEdit::_SetTotalInS(int64_t total) {
    if (total < 0) total = 0;
    if (total >= 360000) {
        m_time.nH = 99, m_time.nM = 59, m_time.nS = 59;
    } else {
        m_time.nH = int(total / 3600);
        m_time.nM = int(total / 60 % 60);
        m_time.nS = int(total % 60);
    }
    _CheckMinMax();
}

void CTimeEdit::_SetTotalIn100NS(uint64_t v) {
    _SetTotalInMS(int64_t(std::min<uint64_t>(v / 10000, uint64_t(INT64_MAX))));
}

void CTimeEdit::_SetTotalInFileTime(const FILETIME& ft) {
    _SetTotalIn100NS(ft.Value());
}

// Returns true when it had to change m_time, which tells Character that the text no longer
// matches.
bool CTimeEdit::_CheckMinMax() {
    const int64_t total = int64_t(m_time.nH) * 3600000 + m_time.nM * 60000 + m_time.nS * 1000 + m_time.nMS;
    if (total < 0) {
        m_time = {};
        return true;
    }
    if (total > kMaxTotalMS) {
        // The nearer bound; 99:59:59.999 lies below it, so this stays for a
        // narrower range a later owner may choose.
        m_time.nH = int(kMaxTotalMS / 3600000);
        m_time.nM = int(kMaxTotalMS / 60000 % 60);
        m_time.nS = int(kMaxTotalMS / 1000 % 60);
        m_time.nMS = int(kMaxTotalMS % 1000);
        return true;
    }
    return false;
}

void CTimeEdit::SetH(int v) {
    _SetH(v), Rewrite();
}
void CTimeEdit::SetM(int v) {
    _SetM(v), Rewrite();
}
void CTimeEdit::SetS(int v) {
    _SetS(v), Rewrite();
}
void CTimeEdit::SetMS(int v) {
    _SetMS(v), Rewrite();
}
void CTimeEdit::SetTime(int h, int m, int s) {
    _SetTime(h, m, s), Rewrite();
}
void CTimeEdit::SetTime(int h, int m, int s, int ms) {
    _SetTime(h, m, s, ms), Rewrite();
}
void CTimeEdit::SetSegValue(int seg, int v) {
    _SetSegValue(seg, v), Rewrite();
}
void CTimeEdit::SetTotalInMS(int64_t t) {
    _SetTotalInMS(t), Rewrite();
}
void CTimeEdit::SetTotalInS(int64_t t) {
    _SetTotalInS(t), Rewrite();
}
void CTimeEdit::SetTotalIn100NS(uint64_t v) {
    _SetTotalIn100NS(v), Rewrite();
}
void CTimeEdit::SetTotalInFileTime(const FILETIME& ft) {
    _SetTotalInFileTime(ft), Rewrite();
}

// Hours are padded with a space and the rest with zeros, so 5 h 7 min 9 s is " 5:07:09" and each
// segment starts at a fixed position.
void CTimeEdit::WriteToString(QString& text, const SEditTime& t) const {
    char buf[32];
    if (m_nForm == 1)
        std::snprintf(buf, sizeof buf, "%2d:%.2d:%.2d:%.3d", t.nH, t.nM, t.nS, t.nMS);
    else
        std::snprintf(buf, sizeof buf, "%2d:%.2d:%.2d", t.nH, t.nM, t.nS);
    text = QString::fromLatin1(buf);
}

// Fills a local value first, so t is untouched when the text does not parse. sscanf skips leading
// blanks in a segment, which lets half-typed text such as "12: 7:30" read as 7 minutes.
bool CTimeEdit::ReadFromString(const QString& text, SEditTime& t) const {
    const QByteArray b = text.toLatin1();
    SEditTime v;
    const int want = m_nForm == 1 ? 4 : 3;
    const int got = m_nForm == 1 ? std::sscanf(b.constData(), "%2d:%2d:%2d:%3d", &v.nH, &v.nM, &v.nS, &v.nMS)
                                 : std::sscanf(b.constData(), "%2d:%2d:%2d", &v.nH, &v.nM, &v.nS);
    if (got != want || v.nH < 0 || v.nM < 0 || v.nM > 59 || v.nS < 0 || v.nS > 59 || v.nMS < 0 || v.nMS > 999)
        return false;
    v.nH = std::min(v.nH, 99);
    t = v;
    return true;
}

// setText moves the caret to the end and clears the selection and the undo history.
void CTimeEdit::Rewrite() {
    QString text;
    WriteToString(text, m_time);
    setText(text);
}

void CTimeEdit::Update(bool fromWindow) {
    if (fromWindow) {
        SEditTime t;
        if (ReadFromString(text(), t)) m_time = t;
    } else {
        Rewrite();
    }
}

// Two digits and a colon per segment: starts are 0, 3, 6 and 9, ends 2, 5, 8 and 12.
int CTimeEdit::SegStart(int seg) const {
    return seg * 3;
}

int CTimeEdit::SegEnd(int seg) const {
    return seg * 3 + (seg == SegMS ? 3 : 2);
}

// A position just before a colon still counts to the segment on its left: 2 is hours, 3 is
// minutes. The position at a segment's end therefore maps back to it, which the Up and Down keys
// need after SetSelSeg has left the caret there.
int CTimeEdit::GetSeg(int position) const {
    if (position < 0) return SegNone;
    if (position <= 2) return SegH;
    if (position <= 5) return SegM;
    if (position <= 8) return SegS;
    if (position <= 12 && m_nForm == 1) return SegMS;
    return SegNone;
}

int CTimeEdit::SegFromPoint(const QPoint& p) const {
    const int pos = const_cast<CTimeEdit*>(this)->cursorPositionAt(p);
    // A point past the text's end is in no segment.
    return pos >= text().size() && m_nForm == 0 && pos > 8 ? SegNone : GetSeg(pos);
}

// Only a selection that covers one segment exactly counts; part of one, or two together, gives
// SegNone.
int CTimeEdit::GetSelSeg() const {
    if (!hasSelectedText()) return SegNone;
    const int start = selectionStart(), end = start + int(selectedText().size());
    for (int seg = SegH; seg <= LastSeg(); ++seg)
        if (start == SegStart(seg) && end == SegEnd(seg)) return seg;
    return SegNone;
}

void CTimeEdit::SetSelSeg(int seg) {
    if (seg < SegH || seg > LastSeg()) {
        deselect();
        return;
    }
    setSelection(SegStart(seg), SegEnd(seg) - SegStart(seg));
}

void CTimeEdit::GetCaretPosInfo(int& seg, int& place) const {
    const int pos = cursorPosition();
    seg = GetSeg(pos);
    place = seg == SegNone ? 0 : pos - SegStart(seg);
}

void CTimeEdit::SetCaretTo(int seg, int place) {
    if (seg < SegH || seg > LastSeg()) return;
    setCursorPosition(SegStart(seg) + std::clamp(place, 0, SegEnd(seg) - SegStart(seg)));
}

QString CTimeEdit::GetSelString() const {
    return selectedText();
}

bool CTimeEdit::ZeroSeg(int seg) {
    if (GetSegValue(seg) == 0) return false;
    _SetSegValue(seg, 0);
    return true;
}

bool CTimeEdit::IsCanEdit() const {
    return !isReadOnly() && isEnabled();
}

bool CTimeEdit::IsVauleEqual(const QString& a, const QString& b) {
    int x = 0, y = 0;
    const QByteArray ba = a.toLatin1(), bb = b.toLatin1();
    return std::sscanf(ba.constData(), "%d", &x) == 1 && std::sscanf(bb.constData(), "%d", &y) == 1 && x == y;
}

void CTimeEdit::ValidateString(int seg, QString& text) const {
    if (seg != SegM && seg != SegS) return;
    int v = 0;
    const QByteArray b = text.toLatin1();
    // Overtyping the first digit of "25" with 7 gives "75", which becomes "59". Hours and
    // milliseconds need no limit, as any two or three digits fit them.
    if (std::sscanf(b.constData(), "%d", &v) == 1 && v >= 60) text = QStringLiteral("59");
}

void CTimeEdit::TellParentChanged() {
    if (QWidget* p = parentWidget()) lt::MessageBus::Send(p, m_nMsgId, m_nCtrlId, 0);
}

void CTimeEdit::AddMinutes(int a) {
    int m = m_time.nM + a;
    // 10:58 plus 5 minutes makes 63, which gives 11:03. In the last hour the minutes stop at 59
    // instead, as there is no hour left to carry into.
    if (m >= 60) {
        if (m_time.nH == 99)
            m = 59;
        else {
            m_time.nH = std::min(99, m_time.nH + m / 60);
            m %= 60;
        }
    } else if (m < 0) {
        if (m_time.nH == 0)
            m = 0;
        else {
            // Rounds up to whole hours: 3 minus 10 is -7, so one hour is borrowed and 53 remains;
            // -60 borrows one hour, -61 two.
            const int borrow = (-m + 59) / 60;
            m += borrow * 60;
            m_time.nH = std::max(0, m_time.nH - borrow);
        }
    }
    m_time.nM = m;
}

void CTimeEdit::AddSeconds(int a) {
    int s = m_time.nS + a;
    if (s >= 60) {
        // Seconds stop at 59 only when hours and minutes are at their top too; otherwise the carry
        // goes on through AddMinutes.
        if (m_time.nH == 99 && m_time.nM == 59)
            s = 59;
        else {
            const int carry = s / 60;
            s %= 60;
            AddMinutes(carry);
        }
    } else if (s < 0) {
        if (m_time.nH == 0 && m_time.nM == 0)
            s = 0;
        else {
            const int borrow = (-s + 59) / 60;
            s += borrow * 60;
            AddMinutes(-borrow);
        }
    }
    m_time.nS = s;
}

void CTimeEdit::AddRaw(int seg, int amount) {
    switch (seg) {
        case SegH:
            m_time.nH = std::clamp(m_time.nH + amount, 0, 99);
            break;
        case SegM:
            AddMinutes(amount);
            break;
        case SegS:
            AddSeconds(amount);
            break;
        case SegMS: {
            int ms = m_time.nMS + amount;
            if (ms >= 1000) {
                if (m_time.nH == 99 && m_time.nM == 59 && m_time.nS == 59)
                    ms = 999;
                else {
                    const int carry = ms / 1000;
                    ms %= 1000;
                    AddSeconds(carry);
                }
            } else if (ms < 0) {
                if (m_time.nH == 0 && m_time.nM == 0 && m_time.nS == 0)
                    ms = 0;
                else {
                    // Taking 10 ms from 1 s 5 ms gives -5: one second is borrowed and 995 ms
                    // remain.
                    const int borrow = (-ms + 999) / 1000;
                    ms += borrow * 1000;
                    AddSeconds(-borrow);
                }
            }
            m_time.nMS = ms;
            break;
        }
        default:
            break;
    }
}

void CTimeEdit::Add(int seg, int amount) {
    AddRaw(seg, amount);
    _CheckMinMax();
}

void CTimeEdit::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (!IsCanEdit()) return;
        const int seg = GetSelSeg();
        // Without a whole segment selected the key is swallowed, so the colons and the segment
        // widths stay intact.
        if (seg == SegNone) return;
        const int before = GetTotalInMS();
        _SetSegValue(seg, 0);
        if (GetTotalInMS() != before) {
            Rewrite();
            SetSelSeg(seg);
            TellParentChanged();
        }
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && e->modifiers() == Qt::NoModifier) {
        const int seg = GetSelSeg();
        if (seg != SegNone) {
            const int n = LastSeg() + 1;
            // Wraps round at both ends; adding n - 1 instead of subtracting 1 keeps the remainder
            // from going negative. With three segments, Left from hours (0) gives 2, the seconds.
            SetSelSeg(key == Qt::Key_Left ? (seg + n - 1) % n : (seg + 1) % n);
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!isEnabled()) return;
        int seg, place;
        GetCaretPosInfo(seg, place);
        if (seg == SegNone) return;
        // Repeats of a held key do not renew the stored total, so the release compares with the
        // value before the hold and sends at most one message.
        if (!e->isAutoRepeat()) {
            m_nKeyTotal = GetTotalInMS();
            m_bKeyChanged = true;
        }
        Add(seg, key == Qt::Key_Up ? 1 : -1);
        Rewrite();
        SetSelSeg(seg);
        return;
    }
    const QString t = e->text();
    // A single printable character typed without Ctrl or Alt stops here and does not reach
    // QLineEdit; Character decides what it does to the text.
    if (t.size() == 1 && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (IsCanEdit()) Character(t[0]);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CTimeEdit::keyReleaseEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !e->isAutoRepeat() && m_bKeyChanged) {
        m_bKeyChanged = false;
        if (GetTotalInMS() != m_nKeyTotal) TellParentChanged();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void CTimeEdit::Character(QChar c) {
    if (!c.isDigit() || c.unicode() > '9') return;
    const int before = GetTotalInMS();
    QString t = text();
    int seg = GetSelSeg();
    int caret = -1;
    if (seg != SegNone) {
        // A digit typed on a selected segment replaces it, right-aligned: 7 gives " 7", or "  7"
        // for milliseconds. The leading blank marks the room for the next digit.
        const QString digits = (seg == SegMS ? QStringLiteral("  ") : QStringLiteral(" ")) + c;
        t.replace(SegStart(seg), SegEnd(seg) - SegStart(seg), digits);
        caret = SegEnd(seg);
        setText(t);
        setCursorPosition(caret);
    } else {
        int place;
        GetCaretPosInfo(seg, place);
        if (seg == SegNone) return;
        const int start = SegStart(seg), len = SegEnd(seg) - start;
        QString part = t.mid(start, len);
        int nextSel = SegNone;
        if (place < len) {
            part[place] = c;
            ValidateString(seg, part);
            caret = start + place + 1;
        } else if (part.startsWith(u' ')) {
            part = part.mid(1) + c;
            ValidateString(seg, part);
            // A full segment hands the selection to the next one; the last segment keeps the caret
            // at its end. From selected hours, 1 then 2 gives " 1", then "12" with the minutes
            // selected.
            if (seg == SegMS || part.startsWith(u' ') || (m_nForm == 0 && seg == SegS))
                caret = SegEnd(seg);
            else
                nextSel = seg + 1;
        } else {
            return;  // a full segment takes no more digits
        }
        t.replace(start, len, part);
        setText(t);
        if (nextSel != SegNone)
            SetSelSeg(nextSel);
        else
            setCursorPosition(caret);
    }
    SEditTime parsed;
    if (ReadFromString(text(), parsed)) {
        m_time = parsed;
        if (_CheckMinMax()) {
            const int pos = cursorPosition();
            Rewrite();
            setCursorPosition(pos);
        }
    }
    if (GetTotalInMS() != before) TellParentChanged();
}

void CTimeEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !IsCanEdit()) return;
    const int seg = SegFromPoint(e->position().toPoint());
    Rewrite();
    if (seg == SegNone) return;
    SetSelSeg(seg);
    // The counter starts at -1 so that the first tick past the dead zone brings it to 0 and steps
    // at once.
    m_drag = Drag{true, seg, int(e->position().y()), int(e->position().y()), -1, GetTotalInMS()};
    // With the mouse grabbed, moves outside the box still arrive, so a drag can go far.
    grabMouse();
    m_dragTimer.start();
}

void CTimeEdit::mouseMoveEvent(QMouseEvent* e) {
    if (m_drag.active) {
        // Only records the position; the timer makes the steps, so a mouse held still keeps
        // changing the value.
        m_drag.lastY = int(e->position().y());
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void CTimeEdit::OnDragTick() {
    if (!m_drag.active) return;
    const int dy = m_drag.pressY - m_drag.lastY;  // above the press is positive
    const int ady = std::abs(dy);
    if (ady <= 3) return;
    ++m_drag.counter;
    // Distance sets the pace: 4 pixels away gives 15 / 2, a step on every 7th tick (0.7 s), and
    // 100 pixels a step on each tick.
    const int every = std::max(1, int(15.0 / std::sqrt(double(ady))));
    if (m_drag.counter % every != 0) return;
    const double scaled = m_drag.seg == SegMS ? ady / 0.8 : ady / 4.0;
    // At 100 pixels a step is 5 for minutes (root of 25) and 11 for milliseconds (root of 125).
    const int step = std::max(1, int(std::sqrt(scaled)));
    Add(m_drag.seg, dy > 0 ? step : -step);
    Rewrite();
    SetSelSeg(m_drag.seg);
}

void CTimeEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag.active) {
        m_dragTimer.stop();
        releaseMouse();
        m_drag.active = false;
        if (GetTotalInMS() != m_drag.totalBefore) TellParentChanged();
        if (IsCanEdit()) return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void CTimeEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Turns leftovers of typing such as "12: 7:30" into "12:07:30".
    Rewrite();
}

void CTimeEdit::contextMenuEvent(QContextMenuEvent* e) {
    // Takes the place of the line edit's own menu and shows the total in seconds.
    QMenu menu(this);
    char buf[48];
    if (m_nForm == 1)
        std::snprintf(buf, sizeof buf, "%.3f s", GetTotalInMS() / 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%d s", GetTotalInS());
    menu.addAction(QString::fromLatin1(buf));
    const QPoint at = e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : e->globalPos();
    menu.exec(at);
}
