#include "ltapp/output/WindowDrag.h"

#include <QWindow>

namespace lt::output {

void CWindowDrag::Start(QWindow& window, QPointF global) {
    m_window = &window;
    m_from = global;
    m_wndFrom = window.position();
    window.setMouseGrabEnabled(true);
    window.setKeyboardGrabEnabled(true);
}

QPoint CWindowDrag::MoveTo(QPointF global) {
    if (!m_window) return {};
    const QPoint to = m_wndFrom + (global - m_from).toPoint();
    m_window->setPosition(to);
    return to;
}

void CWindowDrag::End() {
    if (!m_window) return;
    m_window->setMouseGrabEnabled(false);
    m_window->setKeyboardGrabEnabled(false);
    m_window = nullptr;
}

}  // namespace lt::output
