/*
 * Paints a label in two layers, first a cached picture of the parent's window background, filled
 * at the first paint, then QLabel's own text over it.
 */
#include "TransparentStatic.h"

#include <QPainter>

namespace lt::screensetup {

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void CTransparentStatic::SetText(const QString& text) {
    update();
    setText(text);
}

void CTransparentStatic::paintEvent(QPaintEvent* event) {
    // Captured once: the parent's background as it was when first shown.
    if (m_background.isNull() && parentWidget()) {
        m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_background.fill(Qt::transparent);
        parentWidget()->render(&m_background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    // The temporary painter ends with this statement, before QLabel::paintEvent opens its own on
    // the same widget.
    if (!m_background.isNull()) QPainter(this).drawImage(0, 0, m_background);
    QLabel::paintEvent(event);
}

}  // namespace lt::screensetup
