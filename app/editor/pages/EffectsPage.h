// The base of the item pages that embed the effects block: the block lies
// over a frame at the foot of the page's column, which only keeps its place,
// and follows the frame on every resize.
#pragma once

#include "EffectDlg.h"
#include "ltapp/editor/pages/PropertiesBase.h"

class QFrame;
class QLayout;
class QVBoxLayout;

namespace lt::editor {

class CEffectsPage : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int kEffectFrame = 1673;

    CEffectsPage(int32_t pageNumber, int32_t dialogId, QWidget* parent);
    ~CEffectsPage() override;

    CEffectDlg* Effects() { return m_effects; }

protected:
    // The page's one column: its controls, the effects frame and a stretch.
    // A hidden frame keeps its size, so the block keeps its place when the
    // page shows it again.
    void AddEffectsColumn(QWidget* controls, bool hideFrame = true);
    void AddEffectsColumn(QLayout* controls, bool hideFrame = true);
    void resizeEvent(QResizeEvent* event) override;
    // Shown, the block lies over its frame again.
    void ShowEffects(bool shown);
    // A scroll has no effects: they go when it starts, and the default
    // types come back when it ends; the block shows what the item has.
    void ScrollEffects(IItem* item, bool scrolling);

    QFrame* m_effectFrame = nullptr;
    CEffectDlg* m_effects = nullptr;

private:
    QVBoxLayout* MakeEffectsColumn(bool hideFrame);
};

}  // namespace lt::editor
