// Controls carry their design number in the "controlId" property: the
// language file re-texts them by it, and tests find them so.
#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include "zk4controls/Localize.h"

namespace lt::screensetup {

template <class W, class... Args>
W* MakeControl(QWidget* parent, int id, Args&&... args) {
    W* w = new W(std::forward<Args>(args)..., parent);
    w->setProperty(kControlIdProperty, id);
    return w;
}

// The direct or deeper child with that number; null when there is none.
template <class W = QWidget>
W* FindControl(const QWidget* root, int id) {
    for (W* w : root->findChildren<W*>())
        if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

}  // namespace lt::screensetup
