// Controls carry their design number in the "controlId" property: the
// language file re-texts them by it, and tests find them so.
#pragma once

#include <QApplication>
#include <QColor>
#include <QList>
#include <QPalette>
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

// The child with that number, a direct child first: a page's numbers may
// repeat its dialog's. Null when there is none.
template <class W = QWidget>
W* FindControl(const QWidget* root, int id) {
    for (auto options : {Qt::FindDirectChildrenOnly, Qt::FindChildrenRecursively})
        for (W* w : root->findChildren<W*>(QString(), options))
            if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

// Red text (labels and edits) for notices and warnings.
inline void SetRedText(QWidget* w, bool red) {
    QPalette palette = w->palette();
    const QPalette normal = QApplication::palette(w);
    for (auto role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, red ? QColor(255, 0, 0) : normal.color(role));
    w->setPalette(palette);
}

inline bool IsRedText(const QWidget* w) {
    return w->palette().color(QPalette::Text) == QColor(255, 0, 0);
}

}  // namespace lt::screensetup
