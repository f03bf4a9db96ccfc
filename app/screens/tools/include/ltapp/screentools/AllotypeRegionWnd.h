// The drawing and editing window of the irregular-screen editor: a zoomable,
// pannable picture of one program area with the region's sub-rectangles,
// which the pointer selects, moves and resizes.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "ltapp/output/ScreenGeometry.h"

class CAllotypeRegion;

namespace lt::screentools {

// To the owner on every change of the selection or its rectangle: wParam 1
// with lParam the selected index, or 0 with -1 when nothing is selected.
inline constexpr uint32_t kMsgRegionSelection = 1294;

class CAllotypeRegionWnd : public QWidget {
public:
    explicit CAllotypeRegionWnd(QWidget* parent = nullptr);
    ~CAllotypeRegionWnd() override;
    // False while another editing window exists: one at a time per process.
    bool Create(CAllotypeRegion* region, int32_t width, int32_t height, QObject* owner);

    // A program rectangle in view (client) coordinates.
    QRect ToView(const RECT& r) const;
    // (index, where) of the sub-rectangle under a client point; index -1 for none.
    std::pair<int, lt::output::SRegionHit> HitTest(QPoint p, bool selectedOnly = false) const;

    int Selection() const { return m_sel; }
    void Select(int index);
    void AddSubRect();
    void DeleteSubRect();
    void ClearSubRects();
    // Drops the selection after the region's rectangles were replaced.
    void DropSelection();
    float Zoom() const { return m_zoom; }
    void SetZoom(float zoom);
    QPoint Pan() const { return {m_panX, m_panY}; }
    // The picture the window shows, painted afresh.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Pan, Move, Resize };
    void Changed(bool selected);
    void EndDrag();
    RECT* Selected() const;

    CAllotypeRegion* m_region = nullptr;
    QObject* m_owner = nullptr;
    bool m_created = false;
    int32_t m_w = 0, m_h = 0;
    int m_sel = -1;
    float m_zoom = 1.0f;
    int32_t m_panX = 0, m_panY = 0;

    Drag m_drag = Drag::None;
    QPointF m_dragFrom;
    int32_t m_grip = -1;
    SRegionRect m_rectFrom;
    QPoint m_panFrom;
};

}  // namespace lt::screentools
