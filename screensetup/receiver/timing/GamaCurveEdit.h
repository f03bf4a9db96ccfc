// The gamma curve designer: the curve of the caller's points drawn over the
// reference power curves, its anchors and handles dragged, refitted to a
// typed exponent, and applied to the first 256 entries of the custom table.
// The caller (the gamma table editor) keeps the points between openings.
#pragma once

#include <QDialog>

#include "GammaCurve.h"
#include "zk4common/HWParamRcvGeneral.h"

class QCheckBox;
class QLineEdit;

namespace lt::screensetup {

class CGamaCurveEdit : public QDialog {
    Q_OBJECT
public:
    CGamaCurveEdit(CHWParamRcvGeneral* general, CurvePoints& points, int* count, QWidget* parent = nullptr);
    QRect Area() const { return m_area; }
    float Exponent() const { return m_exponent; }
    bool Dragging() const { return m_dragged >= 0; }
    // What the client shows, as last painted.
    QImage Picture() const;
    void ApplyTable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ReadExponent(bool say);
    void OnFit();
    void OnClose();
    void EndDrag();
    void ShowCursorFor(int index);

    QRect m_area;
    CurvePoints& m_points;
    int* m_count;
    float m_exponent;
    CHWParamRcvGeneral* m_general;
    QLineEdit* m_exponentEdit;
    QCheckBox* m_dontEdit;
    int m_dragged = -1;
    bool m_moving = false;
    QPoint m_pressedAt;
};

}  // namespace lt::screensetup
