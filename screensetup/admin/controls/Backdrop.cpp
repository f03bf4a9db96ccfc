#include "Backdrop.h"

#include <QWidget>

namespace lt::screensetup {

IBackdrop* FindBackdrop(const QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* b = dynamic_cast<IBackdrop*>(p)) return b;
    return nullptr;
}

QRect RectInBackdrop(const QWidget* w) {
    IBackdrop* b = FindBackdrop(w);
    if (!b) return {};
    const QWidget* top = b->BackdropWidget();
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

QImage PictureUnder(const QWidget* w) {
    IBackdrop* b = FindBackdrop(w);
    const QImage* buffer = b ? b->BackBuffer() : nullptr;
    if (!buffer || buffer->isNull()) return {};
    const QRect r = RectInBackdrop(w);
    // copy() fills what lies outside the buffer with zeros, so the result
    // always has the widget's size.
    return buffer->copy(r);
}

}  // namespace lt::screensetup
