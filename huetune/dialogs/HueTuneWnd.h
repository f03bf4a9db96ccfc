// The coefficient grid: one component of every pixel of the screen as a
// table of numbers, one cell per pixel under row and column headers. It
// scrolls, selects cells, rows, columns or everything, edits one cell in
// place and offers copy, paste, import and export; the values and the
// selection live in its CHueTuneData, which the dialog reads and writes.
// What it cannot do itself goes to the parent on the message bus.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "zk4common/DIBBmpAndDC.h"
#include "zk4common/HueTuneData.h"

class QLineEdit;
class QMenu;
class QScrollBar;

namespace lt::huetune {

constexpr uint32_t kMsgCellEdited = 0x4FF;
constexpr uint32_t kMsgGridCopy = 0x508;
constexpr uint32_t kMsgGridPaste = 0x509;
constexpr uint32_t kMsgGridImport = 0x50A;
constexpr uint32_t kMsgGridExport = 0x50B;
constexpr int kMenuCopy = 32775;  // to 32778: paste, import, export

constexpr uint32_t kSelectedColour = 0xFF9999CC;
constexpr uint32_t kHeaderColour = 0xFFECE9D8;

class CHueTuneWnd : public QWidget {
public:
    explicit CHueTuneWnd(QWidget* parent = nullptr);
    ~CHueTuneWnd() override;

    // The data (map size, cell size, values) and the edit; then the layout.
    void Create(int cellWidth, int cellHeight, int clientWidth, int clientHeight, int mapWidth,
                int mapHeight);
    // Client size, visible rows and columns, the picture and the bars anew.
    void Layout(int width, int height);
    // Cells 1-based, right and bottom exclusive; kept inside the map.
    void SetSelection(const RECT& cells);
    void Redraw();

    CHueTuneData& Data() { return m_data; }
    int VisibleColumns() const { return m_visibleCols; }
    int VisibleRows() const { return m_visibleRows; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    QLineEdit* Editor() const { return m_edit; }
    bool IsEditing() const;
    // The context menu of the last right click (null before one).
    QMenu* ContextMenu() const { return m_menu; }
    // The drawn picture (null before the first layout).
    const QImage* Picture() const { return m_picture.GetBitmap(); }
    // The window rectangle of cell (column, row), 1-based, while visible.
    QRect CellRect(int column, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Hit { kCorner, kColumnHeader, kRowHeader, kCell };
    struct SHit {
        Hit where = Hit::kCell;
        int column = 1, row = 1;  // map cells, 1-based, held to the map
    };
    SHit HitTest(const QPoint& at) const;
    RECT SpanOf(const SHit& from, const SHit& to) const;
    bool SingleCellSelected() const;
    void Draw();
    void UpdateBars();
    void ScrollTo(int column, int row);
    void EdgeScroll();
    void OpenEdit(const QString& text);
    void CommitEdit();
    void PlaceEdit();
    void Notify(uint32_t message);

    CHueTuneData m_data;
    CDIBBmpAndDC m_picture;
    QScrollBar* m_hbar;
    QScrollBar* m_vbar;
    QLineEdit* m_edit = nullptr;
    QMenu* m_menu = nullptr;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_visibleCols = 0, m_visibleRows = 0;
    int m_editColumn = 0, m_editRow = 0;
    bool m_shift = false;
    // The press being dragged.
    bool m_pressed = false;
    bool m_moved = false;
    SHit m_pressAt;
    QPoint m_lastPointer;
    bool m_sunkenColumn = false, m_sunkenRow = false;
    int m_sunken = 0;  // the header cell of the last press
    QTimer m_edgeScroll;
};

}  // namespace lt::huetune
