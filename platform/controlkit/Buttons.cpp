/*
 * Gives push buttons a picture with one colour keyed out, separate icon pictures for the active
 * state, or a plain swatch of a chosen colour. Picture, icon and tooltip are handed to Qt's own
 * button, while the swatch is painted on top of it.
 */
#include "ltplatform/controlkit/Buttons.h"

#include <QPainter>
#include <QStyleOptionButton>

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
}

// Pixels whose red, green and blue equal the key become 0, which is fully transparent; their alpha
// is not compared. Converting to ARGB32 first makes a scan line readable as QRgb values.
void CButtonST::SetBitmaps(const QImage& picture, COLORREF transparent) {
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(LtRValue(transparent), LtGValue(transparent), LtBValue(transparent));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
    }
    m_picture = img;
    setIcon(QIcon(QPixmap::fromImage(img)));
    setIconSize(img.size());
}

void CButtonST::SetCheck(bool checked, bool repaint) {
    setChecked(checked);
    if (repaint) update();
}

CButtonColor::CButtonColor(QWidget* parent) : QPushButton(parent) {}

void CButtonColor::SetColor(COLORREF color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void CButtonColor::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    p.fillRect(swatch, ToQColor(m_color));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CButtonST::SetIcon(const QIcon& in, const QIcon& out) {
    QIcon icon = out;
    for (const QSize& s : in.availableSizes()) icon.addPixmap(in.pixmap(s), QIcon::Active, QIcon::On);
    setIcon(icon);
}

void CButtonST::SetTooltipText(const QString& text, bool activate) {
    setToolTip(activate ? text : QString());
}
