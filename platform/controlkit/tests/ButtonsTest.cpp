/*
 * Checks that a picture's key colour turns transparent, that button states and colours read back,
 * and that a swatch paints its colour.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ltplatform/controlkit/Buttons.h"

namespace {

TEST(Buttons, PictureKeyColourIsTransparentAndStatesReadBack) {
    int argc = 0;
    QApplication app(argc, nullptr);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    img.setPixel(3, 3, qRgb(0, 0, 0));
    CButtonST button;
    // The grey background matches the key and loses its alpha, while the one black pixel stays
    // opaque.
    button.SetBitmaps(img, 0x00C0C0C0);
    EXPECT_EQ(qAlpha(button.Picture().pixel(0, 0)), 0);
    EXPECT_EQ(button.Picture().pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_FALSE(button.GetCheck());
    button.SetCheck(true);
    EXPECT_TRUE(button.GetCheck());

    CButtonColor swatch;
    swatch.resize(30, 20);
    // Three different channel values, so a swap of red and blue would show.
    swatch.SetColor(LtRgb(10, 200, 30));
    EXPECT_EQ(swatch.GetColor(), LtRgb(10, 200, 30));
    const QImage shot = swatch.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(15, 10)), QColor(10, 200, 30));
    EXPECT_EQ(FromQColor(ToQColor(0x00123456)), 0x00123456u);
}

}  // namespace
