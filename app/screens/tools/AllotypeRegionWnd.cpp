#include "ltapp/screentools/AllotypeRegionWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <atomic>
#include <cmath>

#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"

namespace lt::screentools {
namespace {
using lt::output::SRegionHit;

std::atomic<bool> g_windowExists{false};

int32_t Round(double v) {
    return int32_t(std::lround(v));  // half away from zero
}

SRegionRect FromRect(const RECT& r) {
    return SRegionRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}
}  // namespace

CAllotypeRegionWnd::CAllotypeRegionWnd(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

CAllotypeRegionWnd::~CAllotypeRegionWnd() {
    if (m_created) g_windowExists = false;
}

bool CAllotypeRegionWnd::Create(CAllotypeRegion* region, int32_t width, int32_t height, QObject* owner) {
    bool expected = false;
    if (m_created || !region || !g_windowExists.compare_exchange_strong(expected, true)) return false;
    m_created = true;
    m_region = region;
    m_w = width;
    m_h = height;
    m_owner = owner;
    m_sel = -1;
    return true;
}

QRect CAllotypeRegionWnd::ToView(const RECT& r) const {
    const QRect c = rect();
    const int cx = (c.left() + c.left() + c.width()) / 2, cy = (c.top() + c.top() + c.height()) / 2;
    const int x = int((r.left + m_panX - m_w / 2) * m_zoom) + cx;
    const int y = int((r.top + m_panY - m_h / 2) * m_zoom) + cy;
    return QRect(x, y, Round((r.right - r.left) * double(m_zoom)),
                 Round((r.bottom - r.top) * double(m_zoom)));
}

RECT* CAllotypeRegionWnd::Selected() const {
    return m_region ? m_region->GetSubRect(m_sel) : nullptr;
}

std::pair<int, SRegionHit> CAllotypeRegionWnd::HitTest(QPoint p, bool selectedOnly) const {
    auto test = [&](int i) {
        const QRect v = ToView(*m_region->GetSubRect(i));
        return lt::output::HitTestRegion(SRegionRect{v.x(), v.y(), v.width(), v.height()}, p);
    };
    if (!m_region) return {-1, {}};
    if (Selected()) {
        const SRegionHit hit = test(m_sel);
        if (hit.Hit()) return {m_sel, hit};
    }
    std::pair<int, SRegionHit> found{-1, {}};
    if (selectedOnly) return found;
    for (int i = 0; i < m_region->GetSubRectCount(); ++i) {
        if (i == m_sel) continue;
        const SRegionHit hit = test(i);
        if (hit.grip >= 0) return {i, hit};
        if (hit.inside) found = {i, hit};
    }
    return found;
}

void CAllotypeRegionWnd::Changed(bool selected) {
    if (m_owner)
        lt::MessageBus::Send(m_owner, kMsgRegionSelection, selected ? 1 : 0, selected ? intptr_t(m_sel) : -1);
    update();
}

void CAllotypeRegionWnd::Select(int index) {
    m_sel = m_region && m_region->GetSubRect(index) ? index : -1;
    update();
}

void CAllotypeRegionWnd::AddSubRect() {
    if (!m_region) return;
    m_region->AddSubRect(new RECT{0, 0, 50, 30});
    m_sel = m_region->GetSubRectCount() - 1;
    Changed(true);
}

void CAllotypeRegionWnd::DeleteSubRect() {
    if (!Selected()) return;
    m_region->DelSubRect(m_sel);
    m_sel = -1;
    Changed(false);
}

void CAllotypeRegionWnd::ClearSubRects() {
    if (!m_region) return;
    m_region->Clear();
    m_sel = -1;
    Changed(false);
}

void CAllotypeRegionWnd::DropSelection() {
    m_sel = -1;
    Changed(false);
}

void CAllotypeRegionWnd::SetZoom(float zoom) {
    if (zoom <= 0.0f) return;
    m_panX = Round(m_panX * double(m_zoom) / double(zoom));
    m_panY = Round(m_panY * double(m_zoom) / double(zoom));
    m_zoom = zoom;
    update();
}

QImage CAllotypeRegionWnd::Render() {
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(0xFF000016));
    if (!m_region) return image;
    QPainter p(&image);
    const bool valid = m_region->GetRectsValid() != 0;
    const QColor opaque = QColor::fromRgba(0xFF000000), translucent = QColor::fromRgba(0x88FFFFFF);
    // Outlines run on the rectangle's edge pixels, as a GDI pen of width 1.
    auto draw = [&](const QRect& v, const QColor& fill, QRgb pen) {
        p.fillRect(v, fill);
        p.setPen(QColor::fromRgba(pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(v.adjusted(0, 0, -1, -1));
    };
    draw(ToView(RECT{0, 0, m_w, m_h}), valid ? opaque : translucent, 0xFF00FFFF);
    for (int i = 0; i < m_region->GetSubRectCount(); ++i)
        if (i != m_sel) draw(ToView(*m_region->GetSubRect(i)), valid ? translucent : opaque, 0xFFFF0000);
    if (const RECT* s = Selected()) {
        const QRect v = ToView(*s);
        draw(v, valid ? translucent : opaque, 0xFFFF0000);
        for (int g = 0; g < 8; ++g)
            p.fillRect(lt::output::GripRect(SRegionRect{v.x(), v.y(), v.width(), v.height()}, g), Qt::white);
    }
    return image;
}

void CAllotypeRegionWnd::paintEvent(QPaintEvent*) {
    const QImage image = Render();
    QPainter(this).drawImage(QPoint(0, 0), image);
}

void CAllotypeRegionWnd::mousePressEvent(QMouseEvent* e) {
    if (m_drag != Drag::None) {
        if (e->button() == Qt::RightButton) EndDrag();
        return;
    }
    if (e->button() != Qt::LeftButton || !m_region) return;
    const auto [index, hit] = HitTest(e->position().toPoint());
    if (index != m_sel) {
        m_sel = index;
        update();
    }
    m_dragFrom = e->globalPosition();
    if (index < 0) {
        m_drag = Drag::Pan;
        m_panFrom = QPoint(m_panX, m_panY);
    } else {
        m_drag = hit.grip >= 0 ? Drag::Resize : Drag::Move;
        m_grip = hit.grip;
        m_rectFrom = FromRect(*Selected());
        Changed(true);
    }
    grabMouse();
    grabKeyboard();
}

void CAllotypeRegionWnd::mouseMoveEvent(QMouseEvent* e) {
    if (m_drag == Drag::None) {
        const auto [index, hit] = HitTest(e->position().toPoint());
        if (index < 0)
            setCursor(Qt::ArrowCursor);
        else if (index == m_sel && hit.grip >= 0)
            setCursor(hit.grip == 0 || hit.grip == 3   ? Qt::SizeFDiagCursor
                      : hit.grip == 1 || hit.grip == 2 ? Qt::SizeBDiagCursor
                      : hit.grip == 4 || hit.grip == 7 ? Qt::SizeVerCursor
                                                       : Qt::SizeHorCursor);
        else
            setCursor(Qt::SizeAllCursor);
        return;
    }
    const QPointF d = e->globalPosition() - m_dragFrom;
    const int32_t dx = Round(d.x() / m_zoom), dy = Round(d.y() / m_zoom);
    if (m_drag == Drag::Pan) {
        m_panX = m_panFrom.x() + dx;
        m_panY = m_panFrom.y() + dy;
        update();
        return;
    }
    RECT* s = Selected();
    if (!s) return;
    const SRegionRect r = m_drag == Drag::Move
                              ? lt::output::DragRegionRect(m_rectFrom, dx, dy, m_w, m_h, false)
                              : lt::output::ResizeRegionRect(m_rectFrom, m_grip, dx, dy, m_w, m_h, false);
    const RECT next{r.X, r.Y, r.X + r.Width, r.Y + r.Height};
    if (next == *s) return;
    *s = next;
    Changed(true);
}

void CAllotypeRegionWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (m_drag != Drag::None && e->button() == Qt::LeftButton) EndDrag();
}

void CAllotypeRegionWnd::keyPressEvent(QKeyEvent* e) {
    if (m_drag != Drag::None) {
        if (e->key() == Qt::Key_Escape) EndDrag();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CAllotypeRegionWnd::EndDrag() {
    if (m_drag == Drag::Resize) setCursor(Qt::ArrowCursor);
    m_drag = Drag::None;
    releaseMouse();
    releaseKeyboard();
}

}  // namespace lt::screentools
