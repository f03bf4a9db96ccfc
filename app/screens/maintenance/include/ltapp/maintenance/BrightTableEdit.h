// The brightness curve editor (resource 376): the curve over the ambient
// brightness, reshaped by five exponent buttons and by dragging its two end
// points up and down, and sampled into the brightness table when it closes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

class QComboBox;
class QLineEdit;
class QWidget;

namespace lt::maintenance {

struct SBrightCurve;

class CBrightTableEdit : public QDialog {
public:
    explicit CBrightTableEdit(QWidget* parent = nullptr);
    // Computes the table.
    ~CBrightTableEdit() override;

    // The drawing area in client pixels.
    QRect Area() const;
    // The point under a client position: the lowest index hit, else -1.
    int HitTest(QPoint client) const;
    // Samples the curve into the table (the apply command).
    void Apply();
    // Generates the curve with this exponent (the shape buttons).
    void SetExponent(float exponent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Regenerate();
    void EndDrag();
    void PaintInto(QImage& image);
    void UpdateCursor(QPoint client);

    SBrightCurve& m_curve;
    QWidget* m_area = nullptr;
    QComboBox* m_sensitivity = nullptr;
    QLineEdit* m_low = nullptr;
    QLineEdit* m_high = nullptr;
    bool m_editing = true;
    // -1 without a press on an end point.
    int m_pressed = -1;
    bool m_dragging = false;
    QPoint m_pressAt;
    // The double buffer of the client area.
    QImage m_image;
};

}  // namespace lt::maintenance
