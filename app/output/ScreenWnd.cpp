/*
 * Shows one screen's picture in a frameless window. Provider threads copy frames into m_back
 * through SetFrameBits and queue an update; the UI thread then paints the buffer through the
 * window's own GL context. m_bufLock guards the buffer and its size. The buffer is created on
 * demand from the program's size, so dropping it is how a new size or table-cloth setting takes
 * effect. Paint leaves the surface to the render engine unless the own-picture flag or the drag
 * overlay is on.
 */
#include "ltapp/output/ScreenWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "itempaint/ItemPaint.h"
#include "ltapp/output/WindowGl.h"
#include "zk4common/Zk4Config.h"
#include "zk4storage/Zk4Storage.h"

namespace lt::output {

namespace {
constexpr HRESULT kCreateFailed = static_cast<HRESULT>(0xE0830400);
}

CScreenWnd::CScreenWnd(IProject* project, int32_t screenIndex)
    : m_project(project), m_screenIndex(screenIndex) {
    // The engine's Present takes only OpenGL surfaces.
    setSurfaceType(QSurface::OpenGLSurface);
    RegisterScreenWndCommands(m_tables, *this);
    m_tables.messages.Listen(this);
}

CScreenWnd::~CScreenWnd() {
    if (m_gl) m_gl->doneCurrent();
}

HRESULT CScreenWnd::Create(const QRect& rect, bool visible, bool topMost, bool open) {
    if (rect.width() <= 0 || rect.height() <= 0) return kCreateFailed;
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (topMost) flags |= Qt::WindowStaysOnTopHint;
    setFlags(flags);
    setGeometry(rect);
    ComPtr<IProgram> program;
    if (m_project && LT_SUCCEEDED(m_project->GetProgram(program.Put(), m_screenIndex)) && program)
        setTitle(program->GetName());
    if (!open) return S_OK;
    const HRESULT hr = Open();
    if (LT_SUCCEEDED(hr) && visible) show();
    return hr;
}

HRESULT CScreenWnd::Open() {
    // create() makes the native window, without which handle() is null; a second Open changes
    // nothing.
    if (!handle()) create();
    return handle() ? S_OK : kCreateFailed;
}

void CScreenWnd::SetOwnPicture(bool own) {
    m_ownPicture = own;
    DropBackBuffer();
}

void CScreenWnd::DropBackBuffer() {
    {
        std::lock_guard lock(m_bufLock);
        m_back.clear();
        m_backW = m_backH = 0;
    }
    requestUpdate();
}

// The caller holds m_bufLock; the mutex isn't recursive, so this must not lock it again.
bool CScreenWnd::EnsureBackBufferLocked() {
    if (!m_back.empty()) return true;
    ComPtr<IProgram> program;
    if (!m_project || LT_FAILED(m_project->GetProgram(program.Put(), m_screenIndex)) || !program)
        return false;
    const int32_t w = program->GetWidth(), h = program->GetHeight();
    // At 32767 x 32767 the byte count is 4294705156, still within 32 unsigned bits.
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    m_back.assign(size_t(w) * size_t(h) * 4, 0);
    m_backW = w;
    m_backH = h;
    if (m_host.config && m_host.config->IsShowTableCloth()) {
        const QString picture = m_host.tableClothPicture;
        DrawScrnTableCloth(m_back.data(), w, h, program->GetName(), picture.isEmpty() ? nullptr : &picture);
    }
    return true;
}

void CScreenWnd::SetFrameBits(const uint8_t* bits, int32_t byteCount) {
    {
        std::lock_guard lock(m_bufLock);
        const bool have = EnsureBackBufferLocked();
        // Copied as one run without a stride, so the rows line up if the source has the program's
        // width at 4 bytes a pixel. For 128 x 64 the buffer holds 32768 bytes; 16384 bytes replace
        // the upper 32 rows and leave the rest.
        if (have && bits && byteCount > 0)
            std::memcpy(m_back.data(), bits, std::min(size_t(byteCount), m_back.size()));
        else if (have)
            std::fill(m_back.begin(), m_back.end(), 0);
    }
    // Only the UI thread paints: the update request is queued to it.
    QMetaObject::invokeMethod(
        this, [this] { requestUpdate(); }, Qt::QueuedConnection);
}

std::vector<uint8_t> CScreenWnd::CopyBackBuffer(int32_t* width, int32_t* height) const {
    std::lock_guard lock(m_bufLock);
    if (width) *width = m_backW;
    if (height) *height = m_backH;
    return m_back;
}

bool CScreenWnd::event(QEvent* e) {
    if (e->type() == CStorageFrameEvent::kType) {
        // A picture being recorded into the cards: shown as the window's own.
        const QImage& picture = static_cast<CStorageFrameEvent*>(e)->Picture();
        // Comes first because it drops the back buffer; after SetFrameBits it would discard the
        // new picture.
        SetOwnPicture(true);
        SetFrameBits(picture.constBits(), int32_t(picture.sizeInBytes()));
        return true;
    }
    switch (e->type()) {
        case QEvent::Close:
            e->ignore();  // a screen window cannot be closed by the user
            return true;
        case QEvent::UpdateRequest:
            Paint();
            return true;
        default:
            return QWindow::event(e);
    }
}

void CScreenWnd::exposeEvent(QExposeEvent*) {
    if (isExposed()) Paint();
}

void CScreenWnd::Paint() {
    // Without the own-picture flag the render engine owns the surface.
    if ((!m_ownPicture && !m_overlay) || !isExposed()) return;
    if (!MakeWindowGlCurrent(m_gl, *this)) return;
    {
        // This scope ends the painter and frees the lock before the swap, so drawing is finished
        // when the buffers change places.
        QOpenGLPaintDevice device(size() * devicePixelRatio());
        QPainter painter(&device);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        std::lock_guard lock(m_bufLock);
        if (m_overlay) {
            PaintOverlay(painter);
        } else if (EnsureBackBufferLocked()) {
            const QImage image(m_back.data(), m_backW, m_backH, m_backW * 4, QImage::Format_RGB32);
            painter.drawImage(QPoint(0, 0), image);  // 1:1 from the top-left corner
        }
    }
    m_gl->swapBuffers(this);
}

}  // namespace lt::output
