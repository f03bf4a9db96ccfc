// Placement rules of the main window's screen-window layouts.
#pragma once

#include <QPoint>
#include <QSize>
#include <vector>

namespace lt::shell {

// Left to right from (0, 0); after a window whose right edge reaches the
// desktop's width the next row starts at x 0 below the row's tallest.
std::vector<QPoint> TilePositions(const std::vector<QSize>& sizes, int desktopWidth);

}  // namespace lt::shell
