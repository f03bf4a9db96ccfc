// The monitoring window's tip line: its text runs from right to left as a
// marquee until the pointer first passes over it; a click opens the
// deployment's web address in the desktop's browser.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "MonitorParts.h"

namespace lt::screensetup {

class CScrollStatic : public QWidget {
public:
    explicit CScrollStatic(QWidget* parent = nullptr);
    ~CScrollStatic() override;

    float x = 0;
    float y = 0;
    QColor textColour{0, 0, 0};
    QColor backColour{255, 255, 255};
    QImage backBitmap;
    float step = 1.0f;
    bool fillBack = true;
    bool centreVertically = true;

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    int TextWidth() const { return m_textWidth; }
    int TextHeight() const { return m_textHeight; }
    bool Hovered() const { return m_hover; }
    bool Running() const { return m_timer.isActive(); }
    // One step of the marquee (the 10 ms timer's work).
    void Tick();
    // The address the setting names when it is a plain web address; an
    // invalid QUrl otherwise.
    static QUrl LinkAddress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    int m_textWidth = 0;
    int m_textHeight = 0;
    bool m_hover = false;
    QTimer m_timer;
};

}  // namespace lt::screensetup
