#include "ltapp/editor/pages/FontSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace lt::editor {

namespace {
double ScreenDpiY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
}  // namespace

int32_t FontHeightToPointSize(int32_t height, double dpiY) {
    if (dpiY <= 0) return 0;
    return int32_t(std::lround(std::fabs(double(height) * 720.0 / dpiY)));
}

int32_t PointSizeToFontHeight(int32_t tenths, double dpiY) {
    return int32_t(std::lround(std::fabs(double(tenths) * dpiY / 720.0)));
}

int32_t FontHeightToPointSize(int32_t height) {
    return FontHeightToPointSize(height, ScreenDpiY());
}

int32_t PointSizeToFontHeight(int32_t tenths) {
    return PointSizeToFontHeight(tenths, ScreenDpiY());
}

}  // namespace lt::editor
