// The monitoring window's drawn panel: one block per receiving card, its
// values grouped by kind, with titles and pictures above the first card and
// the values coloured by alarm level. Clicked, it pans with the mouse
// (sideways), the wheel and the keys.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include "MonitorParts.h"

class QPainter;

namespace lt::screensetup {

struct ScreenRCVStateInfo;

class CMonitoringRcvInfoDlgStyle2 final : public QWidget, public IMonitoringView {
public:
    static constexpr int kDialogId = 8158;
    static constexpr int kAreaId = 8307;

    explicit CMonitoringRcvInfoDlgStyle2(QWidget* parent);
    ~CMonitoringRcvInfoDlgStyle2() override;

    // IMonitoringView
    QWidget* Widget() override { return this; }
    void Refresh() override { update(m_area); }
    void Layout() override { StretchPanelArea(); }

    // The area keeps its left, top and right and reaches the bottom.
    void StretchPanelArea();
    QRect Area() const { return m_area; }
    bool Active() const { return m_active; }
    QPointF Offset() const { return {m_offsetX, m_offsetY}; }
    QSizeF Content() const { return {m_contentWidth, m_contentHeight}; }

    // The drawing of one paint over whatever p holds.
    void DrawPanel(QPainter& p);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void LayoutCards(QPainter& p, float x0, float y0);
    // paint false only measures: the block lies outside the clip.
    QSizeF DrawCardBlock(QPainter& p, const ScreenRCVStateInfo& record, float x, float y, bool paint);
    QSizeF DrawCardValues(QPainter& p, const ScreenRCVStateInfo& record, float x, float y, bool paint);
    void Pan(QPoint at);
    void Clamp();

    QRect m_area;
    bool m_initialised = false;
    bool m_active = false;
    bool m_dragging = false;
    QPoint m_last;
    float m_offsetX = 0;
    float m_offsetY = 0;
    float m_contentWidth = 0;
    float m_contentHeight = 0;
    bool m_notFirst = false;
};

}  // namespace lt::screensetup
