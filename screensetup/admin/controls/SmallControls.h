// The small input controls of the administration dialogs: a check box and
// two edits that show what lies behind them, a two-digit hexadecimal edit,
// a numeric edit with input modes, and a stepper of a real number in its
// buddy edit. The see-through ones take their parent snapshot once, from
// the top window's back buffer, and paint it as their background.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace lt::screensetup {

// Keeps whether the mouse is over the control and tells the control when
// that changes.
template <class Base>
class CTrackControl : public Base {
public:
    using Base::Base;
    bool Hovered() const { return m_hovered; }

protected:
    virtual void OnHoverEnter() { this->update(); }
    virtual void OnHoverLeave() { this->update(); }
    void enterEvent(QEnterEvent* event) override {
        Base::enterEvent(event);
        m_hovered = true;
        OnHoverEnter();
    }
    void leaveEvent(QEvent* event) override {
        Base::leaveEvent(event);
        m_hovered = false;
        OnHoverLeave();
    }

private:
    bool m_hovered = false;
};

class CCheckBoxEx : public QCheckBox {
public:
    explicit CCheckBoxEx(const QString& text = {}, QWidget* parent = nullptr);
    const QImage& Snapshot() const { return m_snapshot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_snapshot;
};

class CEditHexInput : public QLineEdit {
public:
    explicit CEditHexInput(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class COwnerEdit : public CTrackControl<QLineEdit> {
public:
    explicit COwnerEdit(QWidget* parent = nullptr);

    // The owning dialog sets these after construction (normally one mode).
    bool SignedRealMode = false;
    bool SignedIntegerMode = false;
    bool PositiveIntegerMode = false;
    bool UnsignedRealMode = false;
    int DecimalPlaces = 1;
    bool TransparentBack = false;
    QColor TextColour{255, 255, 255};
    QColor BackColour;
    QImage BackBitmap;

    // Sets the text; without the focus a real mode writes it with its
    // decimals first.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool RealMode() const { return SignedRealMode || UnsignedRealMode; }
    QString Fixed(const QString& text) const;
    void Reformat();
    // The minus and Backspace rules of the signed modes; true when handled.
    bool SignedKey(QKeyEvent* event);

    QImage m_snapshot;
};

class CQQEdit : public CTrackControl<QLineEdit> {
public:
    explicit CQQEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_prepared = false;
    QImage m_snapshot;
};

// Steps a real number in its buddy edit between a minimum and a maximum.
// Its own position runs from 0 to the integer range.
class CNumSpinCtrl : public QWidget {
public:
    explicit CNumSpinCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void Setup(int decimals, float minimum, float maximum, float step);
    void SetWrap(bool wrap) { m_wrap = wrap; }
    void UpdateRange();
    void UpdatePos(double value);
    double GetValue() const;
    void ShowValue(double value);
    // One click: delta +1 up, -1 down.
    void Step(int delta);

    int IntegerRange() const { return m_integerRange; }
    int Position() const { return m_position; }

private:
    QPointer<QLineEdit> m_buddy;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    float m_minimum = 0;
    float m_maximum = 100;
    float m_step = 1;
    int m_integerRange = 100;
    int m_decimals = 1;
    int m_position = 0;
    bool m_wrap = false;
};

}  // namespace lt::screensetup
