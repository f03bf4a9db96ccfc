// The strip along the top of the monitoring window: one block per sending
// card that has receiving cards in the monitor records, with its ports as
// boxes. A click on a port box selects that card and port for the views; on
// the relay page a select-all button selects every port. Blocks wider than
// the strip are dragged sideways.
#pragma once

#include <QPoint>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPainter;
class QPushButton;

namespace lt::screensetup {

// The selection the monitoring views show, library-wide.
extern uint8_t SelectedSendingCard;  // 1 = the first sending card
extern uint8_t SelectedPort;         // 0 = its first port
extern bool AllPortsSelected;

class CSCHeaderWnd final : public QWidget {
public:
    static constexpr int kSelectAllId = 10001;

    explicit CSCHeaderWnd(QWidget* parent);
    ~CSCHeaderWnd() override;

    QPushButton* SelectAllButton() const { return m_selectAll; }
    float OffsetX() const { return m_offsetX; }
    float ContentWidth() const { return m_contentWidth; }

    struct SBlockLayout {
        QRectF title;
        std::vector<QRectF> ports;
        float width = 0;
        float height = 0;
    };
    // Where block s, drawn at (x, y), puts its title and port boxes.
    static SBlockLayout LayoutBlock(float x, float y, int s);
    // The x the first block starts at: right of the select-all button on
    // the relay page when there are records.
    int BlocksStart() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void DrawBlocks(QPainter& p, float left, float top);
    SBlockLayout DrawBlock(QPainter& p, float x, float y, int s);
    void ToggleAll();

    QPushButton* m_selectAll = nullptr;
    bool m_armed = false;
    bool m_pressed = false;
    QPoint m_last;
    float m_offsetX = 0;
    float m_offsetY = 0;
    float m_contentWidth = 0;
    float m_contentHeight = 0;
    int m_sendingCards = 0;
    float m_blockWidth = 0;
    bool m_ctrlHeld = false;
    bool m_ownAll = false;
};

}  // namespace lt::screensetup
