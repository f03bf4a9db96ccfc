// The desktop magnifier (dialog 363): a frozen picture of the whole desktop
// over which the pointer shows either a crosshair with its position or the
// colour of the pixel under it. Lines screen windows up with the LED area and
// checks colours. X11 only: the picture is read from the X server.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

namespace lt::screentools {

class CDeskTopDlg : public QDialog {
public:
    // position: crosshair and coordinates; else the colour read-out.
    explicit CDeskTopDlg(bool position, QWidget* parent = nullptr);
    // Freezes the desktop, covers it and runs; Rejected when the desktop
    // cannot be read.
    int exec() override;
    // Reads the whole X screen with this dialog out of the way; false
    // without an X server.
    bool Freeze();
    // A desktop already captured (origin at the top-left corner).
    void Freeze(const QImage& desktop);

    // What the pointer at client point p shows: the picture, its text and
    // where the text lies.
    void PointerAt(QPoint p);
    const QImage& Picture() const { return m_work; }
    const QString& Text() const { return m_text; }
    QRect TextRect() const { return m_textRect; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_position;
    QImage m_snapshot;
    QImage m_work;
    QString m_text;
    QRect m_textRect;
    // What the last move drew over the snapshot: restored before the next,
    // so a move touches its lines and box, not the whole desktop.
    QRect m_drawn[3];
};

}  // namespace lt::screentools
