// A skin over the scroll bar of a scroll area: a mouse-transparent child of
// the real bar that paints arrows, track and thumb from bitmaps where the
// bar's style puts them, so clicks and drags still reach the real bar.
#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace lt::screensetup {

class CScrollBarEx : public QWidget {
public:
    enum Kind : int { kHorizontal = 0, kVertical = 1 };

    CScrollBarEx();

    // Lays the skin over target's bar of the kind; false, and nothing laid,
    // without a target or for another kind.
    bool Attach(QAbstractScrollArea* target, int kind);
    // Follows the bar's place and thumb; the owner calls it when it paints.
    void UpdateScrollBar();
    QScrollBar* Bar() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* m_target = nullptr;
    int m_kind = kHorizontal;
};

// Lays the overlay over owner's bar of the kind (1 vertical, 0 horizontal)
// and keeps it bound there; false, and nothing laid, without an owner or an
// overlay or for another kind.
bool AttachScrollBarOverlay(QAbstractScrollArea* owner, CScrollBarEx* overlay, int kind);
// Moves the overlay onto its owner's bar again and repaints it; nothing for
// an overlay not attached.
void UpdateScrollBarOverlay(CScrollBarEx* overlay);

}  // namespace lt::screensetup
