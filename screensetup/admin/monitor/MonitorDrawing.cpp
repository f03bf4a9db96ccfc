/*
 * Implements the drawing and time helpers the monitoring windows share; they keep no state, and a
 * picture is loaded anew at each call.
 */
#include "MonitorDrawing.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace lt::screensetup {

// The mask is made from the present size, so the widget must have its final size before the call.
void SetRoundWindowRegion(QWidget* w) {
    if (!w) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 10, 10);
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void AddRoundRectPath(QPainterPath& path, float x, float y, float width, float height, float p) {
    path = QPainterPath();
    // These are the full axes of the corner ellipses: width 200 and p 10 give 20, a corner radius
    // of 10.
    const float aw = width * p / 100.0f;
    const float ah = height * p / 100.0f;
    path.arcMoveTo(x + width - aw, y, aw, ah, 90);
    // Sweeps of -90 run clockwise from the top right; arcTo draws the straight edges between the
    // corners.
    path.arcTo(x + width - aw, y, aw, ah, 90, -90);
    path.arcTo(x + width - aw, y + height - ah, aw, ah, 0, -90);
    path.arcTo(x, y + height - ah, aw, ah, 270, -90);
    path.arcTo(x, y, aw, ah, 180, -90);
    path.closeSubpath();
}

QImage PngResource(int id) {
    return QImage(QStringLiteral(":/screensetup/%1.png").arg(id));
}

void DrawPngResource(const QWidget* w, QPainter& painter, int id, float opacity, float x, float y,
                     float width, float height) {
    if (!w || !w->isVisible()) return;
    const QImage picture = PngResource(id);
    if (picture.isNull()) return;
    painter.save();
    painter.setOpacity(std::clamp(opacity, 0.0f, 1.0f));
    // A picture larger than the rectangle sticks out evenly: width 100 and picture 140 start at x
    // - 20.
    const QPointF at(x + (width - float(picture.width())) / 2, y + (height - float(picture.height())) / 2);
    painter.drawImage(at, picture);
    painter.restore();
}

QString FormatTime64(int64_t time) {
    if (time < 0) return {};
    return QDateTime::fromSecsSinceEpoch(time).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace lt::screensetup
