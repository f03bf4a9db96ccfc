// The layout page's drawing area: the receiving cards of a layout as cells
// of a grid (simple style) or at their own places (complex style), selected
// with the mouse and the arrow keys, scrolled and zoomed. It changes only the
// selection and its own view; the panels change the cards.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include "LayoutView.h"

class QScrollBar;

namespace lt::screensetup {

// Sent to the parent after a selection change by click or arrow key.
inline constexpr uint32_t kMsgLayoutSelChanged = 1542;

class CRcvLayoutWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 100;
    explicit CRcvLayoutWnd(QWidget* parent = nullptr);

    void SetLayout(CRcvLayout* layout) { m_layout = layout; }
    CRcvLayout* Layout() const { return m_layout; }
    void SetZoom(float zoom) { m_zoom = zoom; }
    float Zoom() const { return m_zoom; }
    void SetOrigin(QPointF origin) { m_origin = origin; }
    SViewMap View() const;
    QSize ClientSize() const;

    QRect WorldToScreen(const QRectF& world) const { return screensetup::WorldToScreen(world, View()); }
    void UpdateView();
    void ScrollCardIntoView(int n);
    // The client area as painted.
    QImage Render();
    // Arrow keys the page forwards; true when the key was an arrow.
    bool HandleArrow(int key);

    QScrollBar* HorizontalBar() const { return m_hBar; }
    QScrollBar* VerticalBar() const { return m_vBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawCard(class QPainter& p, int n, int moduleWidth, int moduleHeight);
    void DrawHeaders(QPainter& p);
    void PlaceBars();
    void OnScrolled(bool horizontal, int value);
    void Notify(uintptr_t wParam);

    CRcvLayout* m_layout = nullptr;
    float m_zoom = 1.0f;
    QPointF m_origin{-kHeaderSize, -kHeaderSize};
    int m_moduleWidth = 0;
    int m_moduleHeight = 0;
    QScrollBar* m_hBar;
    QScrollBar* m_vBar;
    int m_hPos = 0;
    int m_vPos = 0;
    QStringList m_labels;
};

}  // namespace lt::screensetup
