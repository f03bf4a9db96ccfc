// CPreviewWnd: a frameless copy of one screen's program anywhere on the
// desktop. The render engine presents into it (OpenGL surface) and tells it
// after every frame (kMsgPreviewUpdated); without frames for 1.5 s it shows
// navy instead of a stale picture.
#pragma once

#include <QRect>
#include <QWindow>
#include <cstdint>
#include <memory>

#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/WindowDrag.h"
#include "ltapp/ui/CommandTable.h"

class QMenu;
class QOpenGLContext;

namespace lt::screentools {

class CPreviewWnd : public QWindow {
public:
    // Frameless at rect, shown, on top when the settings ask.
    explicit CPreviewWnd(lt::output::ScreenWndHost host);
    ~CPreviewWnd() override;
    // False when the rectangle is empty or the window cannot be made.
    bool Create(const QRect& rect);

    // Tick of the last frame the engine drew, 0 before the first.
    uint32_t LastFrameTick() const { return m_lastFrame; }
    // The menu a right click shows; its commands are the owner's.
    std::unique_ptr<QMenu> BuildContextMenu();
    bool IsDragging() const { return m_drag.IsActive(); }

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Paint();
    bool Setting(BOOL (CZk4Config::*get)() const) const;
    int32_t PlayMode() const;
    QString Text(const QString& key) const;

    lt::output::ScreenWndHost m_host;
    lt::ui::WindowTables m_tables{QStringLiteral("preview window")};
    lt::output::CWindowDrag m_drag;
    uint32_t m_lastFrame = 0;
    std::unique_ptr<QOpenGLContext> m_gl;
};

}  // namespace lt::screentools
