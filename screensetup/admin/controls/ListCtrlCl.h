// A table that lies over its window's backdrop as if it had no background:
// rows drawn without filling, a status image and a colour per cell, a
// translucent header drawing its own headings, and skinned scroll bars.
// Both the table and its header take their background once, from the top
// window's back buffer, and paint over that picture from then on.
#pragma once

#include <QHeaderView>
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QTableWidget>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "lt/compat.h"

namespace lt::screensetup {

class CScrollBarEx;

class CHeaderCtrlCl : public QHeaderView {
public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    // Appearance, set by the owner before the first paint.
    bool customDrawing = false;
    uint8_t opacity = 100;
    int gradientRed = 171, gradientGreen = 130, gradientBlue = 255;
    float heightFactor = 1.0f;
    int fontHeight = 15, fontWidth = 0;
    COLORREF textColour = 0;
    // One per column as inserted: the texts drawn, and '0' left, '1'
    // centred, '2' right.
    QStringList headings;
    QString alignments;

    // Once; only with custom drawing.
    void TakeBackgroundSnapshot();
    const QImage& Snapshot() const { return m_snapshot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_snapshot;
};

class CListCtrlCl : public QTableWidget {
public:
    enum Format : int { kLeft = 0, kRight = 1, kCentre = 2 };
    static constexpr int kImageRole = Qt::UserRole + 1;

    explicit CListCtrlCl(QWidget* parent = nullptr);
    ~CListCtrlCl() override;

    // Keeps the heading and its alignment for the header, then adds the
    // column 200 pixels wide.
    void InsertColumn(int column, const QString& heading, int format = kLeft);
    void SetCellTextColor(int column, int row, COLORREF colour);
    // Cell text and image index (negative: none).
    void SetItem(int row, int column, const QString& text, int image);
    int ItemImage(int row, int column) const;

    // Appearance, set by the owner before the first paint.
    bool transparent = false;
    int fontHeight = 12, fontWidth = 0;
    // A value with its top byte set is no colour and leaves the one before.
    COLORREF defaultTextColour = 0;
    // Selects the row under the pointer as it passes.
    bool hotTrack = false;
    // The small images; a cell's image index points here.
    std::vector<QImage> images;
    // Colours of whole columns and of single cells, by column and by
    // (row, column); a cell's own colour wins over its column's.
    std::map<int, COLORREF> columnBackColours, columnTextColours;
    std::map<std::pair<int, int>, COLORREF> cellBackColours, cellTextColours;

    CHeaderCtrlCl* Header() const { return m_header; }
    CScrollBarEx* HorizontalOverlay() const { return m_hbar.get(); }
    CScrollBarEx* VerticalOverlay() const { return m_vbar.get(); }
    // Once, at the owner's first paint; then the header's.
    void TakeBackgroundSnapshot();
    const QImage& Snapshot() const { return m_snapshot; }

    // The label part of a cell in viewport coordinates: column 0 leaves
    // the image room at its left when there are images.
    QRect LabelRect(int row, int column) const;
    // One cell of a row, as the row's drawing does it.
    void DrawCell(QPainter& p, int row, int column, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void UpdateOverlays();

    CHeaderCtrlCl* m_header = nullptr;
    std::unique_ptr<CScrollBarEx> m_hbar, m_vbar;
    QImage m_snapshot;
    bool m_held = false;
    QPoint m_pressAt;
};

}  // namespace lt::screensetup
