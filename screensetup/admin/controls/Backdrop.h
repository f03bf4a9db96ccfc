// Windows that look transparent copy the picture their top window painted
// under them. The top window keeps that picture as its back buffer and
// offers it here; the children find it by walking up their parents.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace lt::screensetup {

class IBackdrop {
public:
    virtual ~IBackdrop() = default;
    // Null until the window has painted once.
    virtual const QImage* BackBuffer() const = 0;
    // The widget the back buffer's coordinates belong to.
    virtual const QWidget* BackdropWidget() const = 0;
};

// The nearest ancestor of w offering a back buffer, or null.
IBackdrop* FindBackdrop(const QWidget* w);
// w's rectangle in the backdrop's coordinates (empty without one).
QRect RectInBackdrop(const QWidget* w);
// The part of the back buffer under w at w's size; a null image when there
// is no backdrop or it has not painted yet.
QImage PictureUnder(const QWidget* w);

}  // namespace lt::screensetup
