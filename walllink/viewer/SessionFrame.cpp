#include "SessionFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "ClientConnection.h"
#include "OptionsDialog.h"
#include "SessionPictures.h"
#include "ViewerBox.h"
#include "ViewerLog.h"
#include "VncExceptions.h"
#include "walllink/WallLinkText.h"

namespace walllink {

namespace {

int CeilDiv(int64_t a, int64_t b) {
    return int((a + b - 1) / b);
}

QRect WorkArea(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect ScreenArea(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

ScaledArea WidenToScale(const QRect& area, int num, int den) {
    const int left = area.left() / num * num, top = area.top() / num * num;
    const int right = CeilDiv(int64_t(area.right()) + 1, num) * num;
    const int bottom = CeilDiv(int64_t(area.bottom()) + 1, num) * num;
    ScaledArea s;
    s.window = QRect(left, top, right - left, bottom - top);
    s.source = QRect(int(int64_t(left) * den / num), int(int64_t(top) * den / num),
                     int(int64_t(right - left) * den / num), int(int64_t(bottom - top) * den / num));
    return s;
}

void PaintScaled(QPainter& p, const QImage& copy, const QRect& area, QPoint scroll, int num, int den) {
    const ScaledArea s = WidenToScale(area, num, den);
    const QRect source = s.source & copy.rect();
    if (source.isEmpty()) return;
    // Where the copy ends inside the widened area, the window ends with it.
    const QRect window(s.window.topLeft(), QSize(CeilDiv(int64_t(source.width()) * num, den),
                                                 CeilDiv(int64_t(source.height()) * num, den)));
    const QImage stretched =
        copy.copy(source).scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawImage(window.topLeft() - scroll, stretched);
}

// ---- the scroll container

SessionScroll::SessionScroll(SessionFrame* frame, QWidget* parent)
    : QAbstractScrollArea(parent), m_frame(frame) {
    setObjectName(QStringLiteral("ScrollClass"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette black = viewport()->palette();
    black.setColor(QPalette::Window, Qt::black);
    viewport()->setPalette(black);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(2);
    verticalScrollBar()->setSingleStep(2);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { m_frame->ScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { m_frame->ScrollAction(Qt::Vertical, action); });
}

void SessionScroll::scrollContentsBy(int, int) {
    m_frame->ScrollBarsMoved();
}

void SessionScroll::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    m_frame->LayOutChildren();
}

// ---- the frame

SessionFrame::SessionFrame(ClientConnection* session) : m_session(session) {
    setObjectName(QStringLiteral("VNCviewer"));
    setWindowTitle(QStringLiteral("VNCviewer"));
    setWindowIcon(SessionIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(4, 0, 0, 0);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    const struct {
        int id, picture;
        const char* tip;
        bool checkable;
    } kButtons[] = {
        {kCmdFullScreen, 2, "WallLink_Full_screen", true},
        {kCmdRefresh, 3, "WallLink_Request_screen_refresh", false},
        {kCmdDisconnect, 11, "WallLink_Disconnect", false},
    };
    m_toolbar->addSeparator();
    for (const auto& b : kButtons) {
        if (b.id == kCmdDisconnect) m_toolbar->addSeparator();
        auto* a = new QAction(ToolbarPicture(b.picture), LanguageText(QString::fromLatin1(b.tip)), this);
        a->setObjectName(QString::number(b.id));
        a->setData(b.id);
        a->setCheckable(b.checkable);
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { Command(id); });
        m_toolbar->addAction(a);
        m_actions.push_back(a);
    }

    // The system menu's item: here the frame's context menu.
    m_toolbarAction = new QAction(
        LanguageText(QStringLiteral("WallLink_Show_toolbar")) + QStringLiteral("\tCtrl-Alt-Shift-T"), this);
    m_toolbarAction->setObjectName(QString::number(kCmdToolbar));
    m_toolbarAction->setData(int(kCmdToolbar));
    m_toolbarAction->setCheckable(true);
    m_toolbarAction->setChecked(session->App().options.showToolbar);
    connect(m_toolbarAction, &QAction::toggled, this, [this] { FitFrameWindow(false); });
    m_actions.push_back(m_toolbarAction);
    m_toolbar->setVisible(m_toolbarAction->isChecked());

    m_container = new SessionScroll(this, this);
    m_container->hide();
    setCentralWidget(m_container);
    m_view = new SessionView(session, this, m_container->viewport());
    m_view->setObjectName(QStringLiteral("ChildClass"));
}

SessionFrame::~SessionFrame() = default;

QAction* SessionFrame::Action(int id) const {
    for (QAction* a : m_actions)
        if (a->data().toInt() == id) return a;
    return nullptr;
}

QMenu* SessionFrame::createPopupMenu() {
    if (m_session->options.restricted) return nullptr;
    auto* menu = new QMenu(this);
    menu->addSeparator();
    menu->addAction(m_toolbarAction);
    menu->addSeparator();
    return menu;
}

bool SessionFrame::ToolbarShown() const {
    return m_toolbarAction->isChecked() && !m_session->options.fullScreen;
}

int SessionFrame::Num() const {
    const VNCOptions& o = m_session->options;
    return (o.scaling || o.fitWindow) && o.scaleNum > 0 && o.scaleDen > 0 ? o.scaleNum : 1;
}

int SessionFrame::Den() const {
    const VNCOptions& o = m_session->options;
    return (o.scaling || o.fitWindow) && o.scaleNum > 0 && o.scaleDen > 0 ? o.scaleDen : 1;
}

void SessionFrame::FitFrameWindow(bool centre) {
    const QRect work = WorkArea(this);
    VncLog().Print(2, "Screen work area is %d x %d\n", work.width(), work.height());
    if (m_fullScreenShown) {
        LayOutChildren();
        return;
    }
    const QSize fb = m_session->FramebufferSize();
    QSize content(int(int64_t(fb.width()) * Num() / Den()), int(int64_t(fb.height()) * Num() / Den()));
    m_toolbar->setVisible(ToolbarShown());
    if (ToolbarShown()) content.rheight() += m_toolbar->sizeHint().height();
    // The work area holds the frame's decorations too.
    const QMargins deco = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                 geometry().top() - frameGeometry().top(),
                                                 frameGeometry().right() - geometry().right(),
                                                 frameGeometry().bottom() - geometry().bottom())
                                      : QMargins();
    const QSize room = work.size().shrunkBy(deco);
    QSize size = content.boundedTo(room);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (size.width() < content.width() && room.height() - size.height() >= bar) size.rheight() += bar;
    if (size.height() < content.height() && room.width() - size.width() >= bar) size.rwidth() += bar;
    size = size.expandedTo(QSize(1, 1));

    QPoint at;
    if (centre) {
        at = QPoint(work.left() + (room.width() - size.width()) / 2 + deco.left(),
                    work.top() + (room.height() - size.height()) / 2 + deco.top());
    } else {
        at = normalGeometry().topLeft();
        if (at.isNull()) at = pos() + QPoint(deco.left(), deco.top());
        at.setX(std::max(work.left() + deco.left(),
                         std::min(at.x(), work.right() + 1 - deco.right() - size.width())));
        at.setY(std::max(work.top() + deco.top(),
                         std::min(at.y(), work.bottom() + 1 - deco.bottom() - size.height())));
    }
    setGeometry(QRect(at, size));
    if (isVisible()) {
        raise();
        activateWindow();
    }
    LayOutChildren();
}

void SessionFrame::LayOutChildren() {
    if (!m_container) return;
    m_toolbar->setVisible(ToolbarShown());
    VNCOptions& o = m_session->options;
    const QSize fb = m_session->FramebufferSize();
    const bool fit = o.fitWindow && !isMinimized();
    if (fit) {
        m_container->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_container->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int cw = m_container->viewport()->width(), ch = m_container->viewport()->height();
        // A framebuffer or container of no size fits nothing and divides by nothing.
        if (cw <= 0 || ch <= 0 || fb.width() <= 0 || fb.height() <= 0) return;
        int den = std::max({1, int(100LL * fb.height() / ch), int(100LL * fb.width() / cw)});
        while (CeilDiv(100LL * fb.width(), den) > cw || CeilDiv(100LL * fb.height(), den) > ch) ++den;
        o.scaleNum = 100;
        o.scaleDen = den;
        o.ReduceScale();
        m_full = QSize(CeilDiv(100LL * fb.width(), den), CeilDiv(100LL * fb.height(), den));
    } else {
        m_full = QSize(int(int64_t(fb.width()) * Num() / Den()), int(int64_t(fb.height()) * Num() / Den()));
        if (o.fullScreen) {
            m_container->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_container->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else {
            const QSize c = m_container->size();
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            bool v = c.height() < m_full.height(), h = c.width() < m_full.width();
            // A bar takes room from the other direction.
            if (v && !h) h = c.width() - bar < m_full.width();
            if (h && !v) v = c.height() - bar < m_full.height();
            m_container->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            m_container->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        }
    }
    const QSize port = m_container->viewport()->size();
    m_visible = m_full.boundedTo(port);
    const QPoint at(m_full.width() < port.width() ? (port.width() - m_full.width()) / 2 : 0,
                    m_full.height() < port.height() ? (port.height() - m_full.height()) / 2 : 0);
    m_view->setGeometry(QRect(at, m_visible));
    if (fit) {
        m_scroll = QPoint();
    } else {
        m_scroll.setX(std::clamp(m_scroll.x(), 0, std::max(0, m_full.width() - m_visible.width())));
        m_scroll.setY(std::clamp(m_scroll.y(), 0, std::max(0, m_full.height() - m_visible.height())));
    }
    m_view->update();
    if (!fit) UpdateScrollBars();
    m_container->show();
}

void SessionFrame::UpdateScrollBars() {
    if (m_session->options.fullScreen) return;
    m_settingBars = true;
    const auto set = [](QScrollBar* bar, int full, int visible, int pos) {
        bar->setRange(0, std::max(0, full - visible));
        bar->setPageStep(std::max(1, visible));
        bar->setValue(pos);
        bar->setEnabled(full > visible);
    };
    set(m_container->horizontalScrollBar(), m_full.width(), m_visible.width(), m_scroll.x());
    set(m_container->verticalScrollBar(), m_full.height(), m_visible.height(), m_scroll.y());
    m_settingBars = false;
}

bool SessionFrame::ScrollView(int dx, int dy) {
    dx = std::clamp(m_scroll.x() + dx, 0, std::max(0, m_full.width() - m_visible.width())) - m_scroll.x();
    dy = std::clamp(m_scroll.y() + dy, 0, std::max(0, m_full.height() - m_visible.height())) - m_scroll.y();
    if (dx == 0 && dy == 0) return false;
    m_scroll += QPoint(dx, dy);
    m_view->scroll(-dx, -dy);
    UpdateScrollBars();
    return true;
}

void SessionFrame::ScrollAction(Qt::Orientation o, int action) {
    if (m_session->options.fitWindow) return;
    const int visible = o == Qt::Horizontal ? m_visible.width() : m_visible.height();
    int amount = 0;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            amount = -2;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            amount = 2;
            break;
        case QAbstractSlider::SliderPageStepSub:
            amount = -visible / 4;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            amount = visible / 4;
            break;
        default:
            return;  // moves of the thumb arrive as value changes
    }
    QScrollBar* bar =
        o == Qt::Horizontal ? m_container->horizontalScrollBar() : m_container->verticalScrollBar();
    o == Qt::Horizontal ? ScrollView(amount, 0) : ScrollView(0, amount);
    // The bar's own step would follow: it lands where the view is instead.
    bar->setSliderPosition(o == Qt::Horizontal ? m_scroll.x() : m_scroll.y());
}

void SessionFrame::ScrollBarsMoved() {
    if (m_settingBars || m_session->options.fitWindow) return;
    ScrollView(m_container->horizontalScrollBar()->value() - m_scroll.x(),
               m_container->verticalScrollBar()->value() - m_scroll.y());
}

void SessionFrame::PaintView(QPainter& p, const QRect& area) {
    m_session->PaintCopy(p, area, m_scroll, Num(), Den());
}

void SessionFrame::Repaint(const QRect& framebufferArea) {
    if (framebufferArea.isEmpty()) return;
    const int num = Num(), den = Den();
    if (num == den) {
        m_view->update(framebufferArea.translated(-m_scroll));
        return;
    }
    // The smooth stretch reaches a pixel beyond each edge.
    const QRect r = framebufferArea.adjusted(-1, -1, 1, 1);
    const int left = int(int64_t(r.left()) * num / den), top = int(int64_t(r.top()) * num / den);
    const int right = CeilDiv((int64_t(r.right()) + 1) * num, den);
    const int bottom = CeilDiv((int64_t(r.bottom()) + 1) * num, den);
    m_view->update(QRect(left, top, right - left, bottom - top).translated(-m_scroll));
}

void SessionFrame::ApplyFullScreen(bool noNotice) {
    VNCOptions& o = m_session->options;
    if (o.fullScreen) {
        if (!noNotice && !m_session->App().options.skipFullScreenPrompt)
            ViewerBox(LanguageText(QStringLiteral("WallLink_full-screen_mode")),
                      LanguageText(QStringLiteral("WallLink_Fullscreen_helper")) + QStringLiteral("\n"),
                      PromptIcon::kInformation);
        if (!m_fullScreenShown) m_normalGeometry = geometry();
        m_toolbar->hide();
        m_toolbarAction->setEnabled(false);
        ShowFramed(false);
        setGeometry(ScreenArea(this));
    } else {
        m_toolbarAction->setEnabled(true);
        if (m_fullScreenShown) {
            ShowFramed(true);
            if (m_normalGeometry.isValid()) setGeometry(m_normalGeometry);
        }
        m_toolbar->setVisible(ToolbarShown());
    }
    if (QAction* a = Action(kCmdFullScreen)) a->setChecked(o.fullScreen);
    LayOutChildren();
}

void SessionFrame::ShowFramed(bool framed) {
    // Full screen is a window without caption or sizing frame, above the
    // others, over the whole screen: no window manager is needed for it.
    m_fullScreenShown = !framed;
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, !framed);
    setWindowFlag(Qt::WindowStaysOnTopHint, !framed);
    if (!shown) return;
    show();
    raise();
    // X gives the focus back to the window Qt still thinks has it, and Qt
    // then tells no activation.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        if (windowHandle() == QGuiApplication::focusWindow() && !isActiveWindow())
            QApplication::setActiveWindow(this);
    });
}

void SessionFrame::ApplyViewOnly() {
    if (m_session->options.viewOnly) m_view->ReleaseModifiers();
}

void SessionFrame::Started() {
    if (m_session->options.fullScreen) ApplyFullScreen(false);
    show();
    raise();
    activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
}

bool SessionFrame::EdgeScroll(QPoint global) {
    if (!m_session->options.fullScreen) return false;
    const QRect screen = ScreenArea(this);
    const QPoint at = global - screen.topLeft();
    const int stepX = 8 * Num() / Den(), stepY = 6 * Num() / Den();
    int dx = 0, dy = 0;
    if (at.x() < 4) dx = -stepX;
    if (at.x() >= screen.width() - 4) dx = stepX;
    if (at.y() < 4) dy = -stepY;
    if (at.y() >= screen.height() - 4) dy = stepY;
    if ((dx == 0 && dy == 0) || !ScrollView(dx, dy)) return false;
    ScheduleEdgeScroll(global);
    return true;
}

void SessionFrame::ScheduleEdgeScroll(QPoint global) {
    // While the pointer rests at the edge the view goes on scrolling.
    if (m_edgePending) return;
    m_edgePending = true;
    QTimer::singleShot(20, this, [this, global] {
        m_edgePending = false;
        if (QCursor::pos() == global) EdgeScroll(global);
    });
}

void SessionFrame::Command(int id) {
    VNCOptions& o = m_session->options;
    try {
        switch (id) {
            case kCmdFullScreen:
                o.fullScreen = !o.fullScreen;
                ApplyFullScreen(false);
                break;
            case kCmdRefresh:
                m_session->RequestFullUpdate();
                break;
            case kCmdToolbar:
                if (m_toolbarAction->isEnabled()) m_toolbarAction->toggle();
                break;
            case kCmdDisconnect:
                close();
                break;
            case kCmdOptions:
                OptionsDialogCommand();
                break;
            case kCmdNewSession:
                NewSessionCommand();
                break;
            default:
                break;
        }
    } catch (const Exception& e) {
        m_session->ShowFailure(e);
        close();
    }
}

void SessionFrame::OptionsDialogCommand() {
    VNCOptions& o = m_session->options;
    if (auto* open = qobject_cast<QWidget*>(o.optionsDialog.data())) {
        open->raise();
        open->activateWindow();
        return;
    }
    const int num = o.scaleNum, den = o.scaleDen;
    if (ShowOptionsDialog(o, true) == 1) {
        m_session->MarkFormatChange();
        if (o.fitWindow) {
            o.scaling = true;
            LayOutChildren();
        } else if (num != o.scaleNum || den != o.scaleDen) {
            FitFrameWindow(false);
            m_view->update();
        }
    }
    o.WriteHostSettings(o.hostText);
    ApplyViewOnly();
}

void SessionFrame::NewSessionCommand() {
    const std::shared_ptr<VNCviewerApp32> app = ViewerApp();
    if (!app) return;
    VNCOptions carried = m_session->options;
    // A refused password is asked again with a fresh session; the session
    // keeps the options the operator gave.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto session = std::make_unique<ClientConnection>(app);
        if (!session->Registered()) return;
        session->player = GUID{};
        if (attempt > 0) session->options = carried;
        try {
            session->Run();
            session.release();  // it owns itself while it runs
            return;
        } catch (const AuthException& e) {
            carried = session->options;
            e.Show();
        } catch (const Exception& e) {
            e.Show();
            return;
        }
    }
}

void SessionFrame::Beep() {
    QApplication::beep();
}

void SessionFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closed) return;
    m_closed = true;
    m_session->FrameClosed();
}

void SessionFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (isMinimized() && !(old & Qt::WindowMinimized)) {
        VncLog().Print(4, "%s dormant mode\n", "Entering");
        m_session->SetDormant(true);
    } else if (!isMinimized() && (old & Qt::WindowMinimized)) {
        VncLog().Print(4, "%s dormant mode\n", "Leaving");
        m_session->SetDormant(false);
        try {
            m_session->RequestIncrementalUpdate();
        } catch (const Exception& e) {
            m_session->ShowFailure(e);
            QTimer::singleShot(0, this, &QWidget::close);
        }
    }
}

void SessionFrame::focusInEvent(QFocusEvent*) {
    m_view->setFocus(Qt::OtherFocusReason);
}

}  // namespace walllink
