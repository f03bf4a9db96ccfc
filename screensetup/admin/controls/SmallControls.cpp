#include "SmallControls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Backdrop.h"

namespace lt::screensetup {

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The selection as [start, end); the caret on both ends without one.
void Selection(const QLineEdit* e, int& start, int& end) {
    if (e->hasSelectedText()) {
        start = e->selectionStart();
        end = e->selectionEnd();
    } else {
        start = end = e->cursorPosition();
    }
}

// The character a key press types; 0 when it types none, '\b' for Backspace.
QChar Typed(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) return QLatin1Char('\b');
    const QString t = event->text();
    if (t.size() == 1 && t[0].isPrint()) return t[0];
    return QChar(0);
}

}  // namespace

// --- CCheckBoxEx -----------------------------------------------------------

CCheckBoxEx::CCheckBoxEx(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void CCheckBoxEx::paintEvent(QPaintEvent* event) {
    if (m_snapshot.isNull()) m_snapshot = PictureUnder(this);
    if (!m_snapshot.isNull()) {
        QPainter p(this);
        p.drawImage(0, 0, m_snapshot);
    }
    QCheckBox::paintEvent(event);
}

// --- CEditHexInput ---------------------------------------------------------

CEditHexInput::CEditHexInput(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(2);
}

void CEditHexInput::keyPressEvent(QKeyEvent* event) {
    const QChar c = Typed(event);
    if (c.isNull() || c == QLatin1Char('\b')) return QLineEdit::keyPressEvent(event);
    const char16_t u = c.unicode();
    const bool hex = IsDigit(c) || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
    if (hex) QLineEdit::keyPressEvent(event);
}

// --- COwnerEdit ------------------------------------------------------------

COwnerEdit::COwnerEdit(QWidget* parent) : CTrackControl<QLineEdit>(parent) {
    BackColour = palette().color(QPalette::Base);
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
    setAttribute(Qt::WA_Hover);
}

QString COwnerEdit::Fixed(const QString& text) const {
    return QString::asprintf("%.*f", std::max(0, DecimalPlaces), text.toDouble());
}

void COwnerEdit::Reformat() {
    if (!RealMode()) return;
    const QString fixed = Fixed(text());
    if (fixed != text()) QLineEdit::setText(fixed);
    update();
}

void COwnerEdit::SetText(const QString& text) {
    QString t = text.left(259);
    if (!hasFocus() && RealMode()) t = Fixed(t);
    QLineEdit::setText(t);
}

bool COwnerEdit::SignedKey(QKeyEvent* event) {
    const QChar c = Typed(event);
    const QString t = text();
    const int len = int(t.size());
    int start = 0, end = 0;
    Selection(this, start, end);
    const bool whole = start == 0 && end == len;
    if (c == QLatin1Char('-')) {
        if (whole) {
            QLineEdit::setText(QStringLiteral("-0"));
            setSelection(1, 1);
        }
        return true;
    }
    if (c == QLatin1Char('\b')) {
        const bool caretOnly = start == end;
        const bool leading = len > 0 && t[0] == QLatin1Char('-');
        const bool noNumberLeft = whole || (len == 1 && caretOnly && end == 1) ||
                                  (leading && len == 2 && caretOnly && end == 2) ||
                                  (leading && start == 1 && end == len);
        if (!noNumberLeft) return false;
        QLineEdit::setText(QStringLiteral("0"));
        selectAll();
        return true;
    }
    return false;
}

void COwnerEdit::keyPressEvent(QKeyEvent* event) {
    const QChar c = Typed(event);
    const bool anyMode = SignedRealMode || SignedIntegerMode || PositiveIntegerMode || UnsignedRealMode;
    if (c.isNull() || !anyMode) return QLineEdit::keyPressEvent(event);
    const QString t = text();
    const bool backspace = c == QLatin1Char('\b');
    bool pass = false;
    if (SignedRealMode) {
        if (c == QLatin1Char('-') || backspace) {
            if (SignedKey(event)) return;
            pass = backspace;
        } else {
            pass = IsDigit(c) || (c == QLatin1Char('.') && !t.isEmpty() && !t.contains(QLatin1Char('.')));
        }
    } else if (UnsignedRealMode) {
        pass = IsDigit(c) || backspace || (c == QLatin1Char('.') && !t.contains(QLatin1Char('.')));
    } else if (PositiveIntegerMode) {
        pass = backspace || (IsDigit(c) && !(c == QLatin1Char('0') && t.isEmpty()));
    } else {
        if (c == QLatin1Char('-') || backspace) {
            if (SignedKey(event)) return;
            pass = backspace;
        } else {
            pass = IsDigit(c);
        }
    }
    if (pass) QLineEdit::keyPressEvent(event);
}

void COwnerEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Reformat();
}

void COwnerEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Reformat();
}

void COwnerEdit::paintEvent(QPaintEvent* event) {
    // The edit paints its text over the background drawn here.
    QPalette pal = palette();
    if (pal.color(QPalette::Text) != TextColour || pal.color(QPalette::Base) != Qt::transparent) {
        pal.setColor(QPalette::Text, TextColour);
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
    }
    {
        QPainter p(this);
        if (!BackBitmap.isNull()) {
            p.drawImage(rect(), BackBitmap);
        } else if (TransparentBack) {
            if (m_snapshot.isNull()) m_snapshot = PictureUnder(this);
            if (!m_snapshot.isNull()) p.drawImage(rect(), m_snapshot);
        } else {
            p.fillRect(rect(), BackColour);
        }
    }
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    if (Hovered()) {
        p.setPen(QColor(187, 200, 143));
        p.drawRect(outer.adjusted(1, 1, -1, -1));
        p.setPen(Qt::black);
        p.drawRect(outer);
    } else {
        p.setPen(QColor(160, 160, 160));
        p.drawRect(outer);
    }
}

// --- CQQEdit ---------------------------------------------------------------

CQQEdit::CQQEdit(QWidget* parent) : CTrackControl<QLineEdit>(parent) {
    setFrame(false);
    setAttribute(Qt::WA_Hover);
}

void CQQEdit::paintEvent(QPaintEvent* event) {
    if (!m_prepared) {
        m_prepared = true;
        m_snapshot = PictureUnder(this);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
    }
    if (hasFocus()) return QLineEdit::paintEvent(event);
    QPainter p(this);
    if (!m_snapshot.isNull()) p.drawImage(0, 0, m_snapshot);
    const QRect r = rect();
    if (Hovered()) {
        const QPalette& pal = palette();
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    p.drawText(r.adjusted(2, 0, -2, 0), int(h | Qt::AlignVCenter | Qt::TextSingleLine), text());
}

// --- CNumSpinCtrl ----------------------------------------------------------

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    resize(16, 24);
}

void CNumSpinCtrl::SetBuddy(QLineEdit* buddy) {
    m_buddy = buddy;
    UpdateRange();
}

void CNumSpinCtrl::Setup(int decimals, float minimum, float maximum, float step) {
    m_decimals = decimals;
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    UpdateRange();
}

void CNumSpinCtrl::UpdateRange() {
    // A step of 0 has no range of its own: the last one stays.
    if (m_step == 0) return;
    // In 32-bit reals, as the members are: 6.6 / 0.1 is then 66, not 65.99.
    const float range = std::fabs((m_maximum - m_minimum) / m_step);
    m_integerRange = int(std::min(range, 32767.0f));
    UpdatePos(GetValue());
}

void CNumSpinCtrl::UpdatePos(double value) {
    if (m_minimum == m_maximum) return;
    if (value < m_minimum)
        m_position = 0;
    else if (value > m_maximum)
        m_position = m_integerRange;
    else
        m_position = int((value - m_minimum) / (double(m_maximum) - m_minimum) * m_integerRange + 0.5);
}

double CNumSpinCtrl::GetValue() const {
    return m_buddy ? m_buddy->text().toDouble() : 0.0;
}

void CNumSpinCtrl::ShowValue(double value) {
    if (!m_buddy) return;
    m_buddy->setText(m_decimals == -1 ? QString::asprintf("%g", value)
                                      : QString::asprintf("%.*f", m_decimals, value));
}

void CNumSpinCtrl::Step(int delta) {
    double v = GetValue() + double(m_step) * delta;
    // The tolerance keeps a value a rounding error past an end from wrapping.
    if (delta < 0) {
        const double tolerance = std::max(std::fabs(std::max(v, double(m_minimum))) * 1e-9, 1e-9);
        if (m_minimum - v > tolerance) v = m_wrap ? m_maximum : m_minimum;
    } else {
        const double tolerance = std::max(std::fabs(std::max(v, double(m_maximum))) * 1e-9, 1e-9);
        if (v - m_maximum > tolerance) v = m_wrap ? m_minimum : m_maximum;
    }
    ShowValue(v);
    UpdatePos(v);
}

}  // namespace lt::screensetup
