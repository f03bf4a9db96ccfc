// The valid-range bar: the normal range of one monitored value as a green
// zone between two handles on a red scale, with the bounds written above
// them. The handles are dragged with the mouse or stepped with the arrow
// keys; the bar posts 3633 while a handle is dragged and 3632 once it has
// moved, both to its parent with the bar as the first parameter.
#pragma once

#include <QRectF>
#include <QWidget>
#include <array>
#include <cstdint>

namespace lt::screensetup {

constexpr uint32_t kMsgRangeChanged = 3632;
constexpr uint32_t kMsgRangeDragging = 3633;

class CParamRangeWnd : public QWidget {
public:
    enum Mode : int32_t { kWhole = 1, kOneDecimal = 2, kPercent = 4 };
    static constexpr int kWindowId = 100;

    // A child of parent on rect; the scale runs from x 22 to the width - 44.
    CParamRangeWnd(QWidget* parent, const QRect& rect);

    // Set by the parent right after creation.
    float startValue = 0;
    float endValue = 100;
    int32_t mode = kWhole;
    bool lowFixed = false;
    bool highFixed = false;

    void SetRange(float low, float high);
    void SetLow(float value);
    void SetHigh(float value);
    void SetLowPercent(float p);
    void SetHighPercent(float p);
    float GetLow() const { return ValueAt(m_low); }
    float GetHigh() const { return ValueAt(m_high); }
    int GetLowPercent() const;
    int GetHighPercent() const;

    int ScaleStart() const { return m_scaleStart; }
    int ScaleEnd() const { return m_scaleEnd; }
    int LowPixel() const { return m_low; }
    int HighPixel() const { return m_high; }
    bool LowSelected() const { return m_lowSelected; }
    bool HighSelected() const { return m_highSelected; }
    // The two label boxes as the next paint places them.
    std::array<QRect, 2> LabelBoxes() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool ScaleUsable() const;
    int PixelOf(float value) const;
    float ValueAt(int pixel) const;
    int Percent(int pixel) const;
    QString Label(int pixel) const;
    void PlaceLow(int pixel);
    void PlaceHigh(int pixel);
    bool StepKey(int key);
    void Post(uint32_t message);

    bool m_dragging = false;
    bool m_coincide = false;
    int m_scaleStart = 0;
    int m_scaleEnd = 100;
    int m_low = 20;
    int m_high = 70;
    bool m_lowSelected = false;
    bool m_highSelected = false;
    std::array<QRectF, 3> m_zones{};
    bool m_resizeCursor = false;
    int m_lastX = 0;
};

}  // namespace lt::screensetup
