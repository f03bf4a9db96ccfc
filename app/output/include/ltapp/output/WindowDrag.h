// Moving a frameless window with the pointer: event-driven, with the mouse
// and keyboard grabbed so the release, Escape or a right click reach the
// window wherever the pointer is, while the rest of the program runs on.
#pragma once

#include <QPoint>
#include <QPointF>

class QWindow;

namespace lt::output {

class CWindowDrag {
public:
    // Grabs the pointer and keyboard for window; global is the pointer.
    void Start(QWindow& window, QPointF global);
    // Moves the window by the pointer's way since the start; its new place.
    QPoint MoveTo(QPointF global);
    // Lets the grabs go; the window stays where it was moved.
    void End();
    bool IsActive() const { return m_window != nullptr; }
    QPoint WindowFrom() const { return m_wndFrom; }

private:
    QWindow* m_window = nullptr;
    QPointF m_from;
    QPoint m_wndFrom;
};

}  // namespace lt::output
