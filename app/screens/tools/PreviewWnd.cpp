#include "ltapp/screentools/PreviewWnd.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "ltapp/output/WindowGl.h"
#include "ltplatform/clock/SettableClock.h"
#include "render/IRenderEngine.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screentools {
namespace {
// Longer than this without a frame and the picture counts as stale.
constexpr uint32_t kStaleMs = 1500;
constexpr int32_t kCmdPreviewMan = 51108;
}  // namespace

CPreviewWnd::CPreviewWnd(lt::output::ScreenWndHost host) : m_host(std::move(host)) {
    setSurfaceType(QSurface::OpenGLSurface);
    auto setting = [this](BOOL (CZk4Config::*get)() const) { return [this, get] { return Setting(get); }; };
    auto& t = m_tables.commands;
    t.AddOwner({32882, 32881, 32877, 33061, 32879});
    t.AddOwner({33202, 33203, 33204, 33205, 33206});
    t.AddOwner(kCmdPreviewMan, [this] { return !m_host.mayEdit || m_host.mayEdit(); });
    t.AddOwner(33306, {}, setting(&CZk4Config::IsScrnWndTopMost));
    t.AddOwner(33357, {}, setting(&CZk4Config::IsShowTableCloth));
    t.AddOwner(33359, {}, setting(&CZk4Config::IsPermitMoveScrnWnd));
    // The engine posts this from its render thread; the bus delivers it here.
    m_tables.messages.Add(kMsgPreviewUpdated, [this](uintptr_t, intptr_t) {
        m_lastFrame = lt::Tick();
        return intptr_t(0);
    });
    m_tables.messages.Listen(this);
}

CPreviewWnd::~CPreviewWnd() {
    if (m_gl) m_gl->doneCurrent();
}

bool CPreviewWnd::Create(const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return false;
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (Setting(&CZk4Config::IsScrnWndTopMost)) flags |= Qt::WindowStaysOnTopHint;
    setFlags(flags);
    setGeometry(rect);
    create();
    if (!handle()) return false;
    setCursor(Qt::ArrowCursor);
    show();
    return true;
}

bool CPreviewWnd::Setting(BOOL (CZk4Config::*get)() const) const {
    return m_host.config && (m_host.config->*get)();
}

int32_t CPreviewWnd::PlayMode() const {
    return m_host.playMode ? m_host.playMode() : 1;
}

QString CPreviewWnd::Text(const QString& key) const {
    return m_host.text ? m_host.text(key) : key;
}

bool CPreviewWnd::event(QEvent* e) {
    if (e->type() == QEvent::UpdateRequest) {
        Paint();
        return true;
    }
    return QWindow::event(e);
}

void CPreviewWnd::exposeEvent(QExposeEvent*) {
    if (isExposed()) Paint();
}

void CPreviewWnd::Paint() {
    // While frames arrive the engine's picture stays untouched.
    if (!isExposed() || lt::Tick() - m_lastFrame <= kStaleMs) return;
    if (!lt::output::MakeWindowGlCurrent(m_gl, *this)) return;
    QOpenGLFunctions* gl = m_gl->functions();
    gl->glClearColor(0.0f, 0.0f, 128.0f / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    m_gl->swapBuffers(this);
    m_gl->doneCurrent();
}

void CPreviewWnd::mousePressEvent(QMouseEvent* e) {
    if (m_drag.IsActive()) {
        if (e->button() == Qt::RightButton) m_drag.End();
        return;
    }
    if (e->button() == Qt::RightButton) {
        std::unique_ptr<QMenu> menu = BuildContextMenu();
        QAction* chosen = menu->exec(e->globalPosition().toPoint());
        if (chosen && !chosen->menu() && m_host.owner)
            lt::MessageBus::Send(m_host.owner, lt::output::kMsgCommand, uintptr_t(chosen->data().toInt()), 0);
        return;
    }
    if (e->button() == Qt::LeftButton && Setting(&CZk4Config::IsPermitMoveScrnWnd))
        m_drag.Start(*this, e->globalPosition());
}

void CPreviewWnd::mouseMoveEvent(QMouseEvent* e) {
    if (m_drag.IsActive()) m_drag.MoveTo(e->globalPosition());
}

void CPreviewWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag.IsActive() && e->button() == Qt::LeftButton) m_drag.End();
}

void CPreviewWnd::keyPressEvent(QKeyEvent* e) {
    if (m_drag.IsActive() && e->key() == Qt::Key_Escape) m_drag.End();
}

std::unique_ptr<QMenu> CPreviewWnd::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>();
    auto add = [&](int32_t id, const QString& key) {
        QAction* a = menu->addAction(Text(key));
        a->setData(id);
        a->setCheckable(m_tables.commands.HasCheck(id));
    };
    if (PlayMode() != 2) {
        QMenu* recent = menu->addMenu(Text(QStringLiteral("IDS_MENU_FILE_Recent")));
        if (m_host.recentFiles) m_host.recentFiles(recent);
        add(32882, QStringLiteral("IDS_MENU_FILE_OPEN"));
        add(32881, QStringLiteral("IDS_MENU_FILE_SAVE"));
        add(32877, QStringLiteral("IDS_MENU_FILE_PLAY"));
        add(33061, QStringLiteral("IDS_MENU_FILE_PAUSE"));
        add(32879, QStringLiteral("IDS_MENU_FILE_STOPALL"));
    }
    menu->addSeparator();
    add(kCmdPreviewMan, QStringLiteral("VezodedOr4_ScreenWnd_DeputyMan"));
    menu->addSeparator();
    add(33306, QStringLiteral("LUMENTIDE_TOPMOST"));
    add(33357, QStringLiteral("LUMENTIDE_NODESKTOP"));
    add(33359, QStringLiteral("LUMENTIDE_PERMITOUT2"));
    m_tables.commands.UpdateStates(menu.get());
    return menu;
}

}  // namespace lt::screentools
