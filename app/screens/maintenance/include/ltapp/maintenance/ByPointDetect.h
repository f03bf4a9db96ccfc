// Point-by-point detection (dialog 110): the sending engine's map of every
// LED's test bits over all cards, the faulty LEDs of one colour drawn on a
// zoomable, draggable view, the first 100 listed, the one under the mouse
// named. Everything here lives on the interface thread but the detection,
// which runs on a worker.
#pragma once

#include <QDialog>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <thread>
#include <vector>

#include "zk4common/ProgressWatcher.h"

class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lt::maintenance {

// Map bytes: one per LED position in row order; bit 0 red, 1 green, 2 blue;
// a cleared bit is a faulty LED.
constexpr int kMaxFaultLines = 100;

// "(%4d,%4d)" of the first 100 positions, one-based, whose bit of colour
// (0..2) is clear, in index order. map holds width x height bytes.
QStringList FaultLines(const std::vector<uint8_t>& map, int width, int height, int colour);

class CByPointDetectShowWnd : public QWidget {
public:
    explicit CByPointDetectShowWnd(QWidget* parent = nullptr);

    // Takes a copy of the map (width x height bytes) and fits it into the
    // client area with a 5-pixel margin on the left.
    void SetMap(const uint8_t* map, int width, int height);
    // 0..2 draws that colour's faults; anything else draws none.
    void SetShownColour(int colour);
    void ZoomIn();
    void ZoomOut();

    // The hover search at a cursor in client coordinates (the timer passes
    // the real cursor). Answers whether the hovered position changed.
    bool HoverAt(QPoint cursor);
    // The label box for a hovered position with the cursor at cursor.
    QRect LabelRect(QPoint cursor) const;
    // The map in client pixels.
    QRect MapRect() const;

    int MapWidth() const { return m_width; }
    int MapHeight() const { return m_height; }
    const std::vector<uint8_t>& Map() const { return m_map; }
    float Scale() const { return m_scale; }
    QPointF Origin() const { return {m_originX, m_originY}; }
    QPoint Hovered() const { return {m_hoverX, m_hoverY}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTimer();
    void EndDrag();

    int m_width = 400, m_height = 300;
    std::vector<uint8_t> m_map;
    float m_scale = 1.0f;
    float m_originX = 0, m_originY = 0;
    int m_shownColour = 3;
    int m_hoverX = -1, m_hoverY = -1;
    QPoint m_lastCursor{-1, -1};
    bool m_dragging = false;
    QPointF m_pressCursor;
    float m_pressOriginX = 0, m_pressOriginY = 0;
    QTimer* m_timer = nullptr;
};

class CByPointDetectDlg : public QDialog, public IProgressWatcher {
public:
    explicit CByPointDetectDlg(QWidget* parent = nullptr);
    ~CByPointDetectDlg() override;

    CByPointDetectShowWnd* View() const { return m_view; }
    QListWidget* List() const { return m_list; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* Button(int control) const;
    QRadioButton* Radio(int control) const;
    // No detection runs.
    bool IsIdle() const { return !m_worker.joinable(); }

    void OnDetect();

    // The engine's reports, on its thread: queued to the bar.
    HRESULT Begin() override { return S_OK; }
    HRESULT Progress(float fraction, int32_t kind) override;
    HRESULT End(HRESULT) override { return S_OK; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnColour(int colour);
    void Detected(int32_t status, int width, int height, int card, std::vector<uint8_t> map);
    void FillList();

    uint8_t m_detectArgument = 0;
    int m_faultType = 0;
    int m_colour = 0;
    CByPointDetectShowWnd* m_view = nullptr;
    QWidget* m_frame = nullptr;
    QListWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    std::thread m_worker;
};

}  // namespace lt::maintenance
