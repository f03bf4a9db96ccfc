// A logical font's height in pixels and the font picker's size in tenths of
// a point, at the screen's vertical dots per inch.
#pragma once

#include <cstdint>

namespace lt::editor {

// round(|height x 720 / dpi|).
int32_t FontHeightToPointSize(int32_t height, double dpiY);
// round(|size x dpi / 720|), a positive pixel height.
int32_t PointSizeToFontHeight(int32_t tenths, double dpiY);
// The same at the primary screen's logical vertical dots per inch (96
// without a screen).
int32_t FontHeightToPointSize(int32_t height);
int32_t PointSizeToFontHeight(int32_t tenths);

}  // namespace lt::editor
