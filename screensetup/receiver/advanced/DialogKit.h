// What the rare receiving-card dialogs share: controls known by their design
// number, the range message of a refused value, writes under the set's lock
// and the rounding of their percentages.
#pragma once

#include <QString>
#include <QWidget>
#include <cmath>

#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/Zk4Lock.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup::rare {

template <class W, class... Args>
W* Numbered(QWidget* parent, int id, Args&&... args) {
    W* w = new W(std::forward<Args>(args)..., parent);
    w->setProperty(kControlIdProperty, id);
    return w;
}

template <class W = QWidget>
W* Find(const QWidget* root, int id) {
    for (W* w : root->findChildren<W*>())
        if (w->property(kControlIdProperty).toInt() == id) return w;
    return nullptr;
}

// The framework's message for a number outside its range.
inline void ShowRangeMessage(int low, int high) {
    if (IHostPrompter* p = GetHostPrompter())
        p->ShowMessage(QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
}

// Writes that the sending engine may read meanwhile: under the set's lock,
// marking it modified.
template <class F>
void WriteLocked(CHWParamRcvGeneral& general, F&& write) {
    CZk4LockGuard hold(&general);
    write();
    general.SetModified(1);
}

// Halves up; the callers' values are never negative.
inline int RoundHalfUp(double v) {
    const double whole = std::floor(v);
    return int(whole) + (v - whole >= 0.5 ? 1 : 0);
}

}  // namespace lt::screensetup::rare
