// CButtonST: a push-like toggle showing one picture, a key colour of which is
// transparent. CButtonColor: a button showing a colour swatch.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPushButton>

#include "lt/compat.h"

class CButtonST : public QPushButton {
public:
    explicit CButtonST(QWidget* parent = nullptr);

    // The button's one picture; pixels of the transparent colour show the
    // button beneath.
    void SetBitmaps(const QImage& picture, COLORREF transparent);
    void SetCheck(bool checked, bool repaint = true);
    bool GetCheck() const { return isChecked(); }
    // An icon button: the icon when pressed (or inactive) and when not.
    void SetIcon(const QIcon& in, const QIcon& out);
    void SetTooltipText(const QString& text, bool activate = true);
    const QImage& Picture() const { return m_picture; }

private:
    QImage m_picture;
};

class CButtonColor : public QPushButton {
public:
    explicit CButtonColor(QWidget* parent = nullptr);

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_color = 0;
};

// COLORREF (0x00BBGGRR) and QColor.
inline QColor ToQColor(COLORREF c) {
    return QColor(LtRValue(c), LtGValue(c), LtBValue(c));
}
inline COLORREF FromQColor(const QColor& c) {
    return LtRgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}
