// The drawn map of the intelligent-module dialog: every card of the dialog's
// list as a numbered rectangle and each of its modules as a cell coloured by
// whether it answers, the selection highlighted. A left click selects a
// module and tells the parent with message 1596 (card, module; 0xFFFF each
// when nothing was hit).
#pragma once

#include <QImage>
#include <QWidget>

#include "ModuleRecords.h"

namespace lt::screensetup {

// The selection the dialog and its map share: a card of the list and one of
// its modules, or none.
struct SModuleSelection {
    RcvMoudleIndexInfo* card = nullptr;
    MoudleInfo* module = nullptr;
    bool IsSet() const { return card && module; }
    void Clear() { card = nullptr, module = nullptr; }
};

constexpr uint32_t kMsgModuleSelected = 1596;

class CIntelliModuleInfoWnd : public QWidget {
public:
    static constexpr int kControlId = 100;
    static constexpr uint16_t kNoHit = 0xFFFF;

    // Neither is owned; both outlive the map.
    CIntelliModuleInfoWnd(const CardList* cards, SModuleSelection* selection, QWidget* parent);

    // The map as a bitmap of size (ARGB32); sets the scale the hit test uses.
    QImage Render(QSize size);
    float Scale() const { return m_scale; }

    struct SHit {
        int card = -1;
        int module = -1;
        bool Found() const { return card >= 0; }
    };
    // The module under a point of the client area at the last drawn scale:
    // later cards first, merged modules never.
    SHit HitTest(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect Scaled(int32_t x, int32_t y, int32_t width, int32_t height) const;

    const CardList* m_cards;
    SModuleSelection* m_selection;
    float m_scale = 1.0f;
};

}  // namespace lt::screensetup
