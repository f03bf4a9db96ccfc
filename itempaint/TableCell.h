// One table cell as the table pages and the database tables draw it.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include "itempaint_export.h"
#include "zk4common/TableFile.h"

class QPainter;

// Background, grid lines along the top and left edges (and the bottom or right
// one when asked), then text with word breaks, centred vertically.
ITEMPAINT_EXPORT void DrawTableCell(QPainter& p, int32_t lineWidth, COLORREF lineColour,
                                    const _Table_Cell& cell, const QString& text, const QRect& r, bool bottom,
                                    bool right);
