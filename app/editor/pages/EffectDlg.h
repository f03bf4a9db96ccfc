// The block of an item's entrance, stay and exit effects that the item pages
// embed. It edits the item's effect set in place, keeps the other items of
// the region in step and has the owning page commit after every change.
#pragma once

#include <QWidget>
#include <cstdint>

#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lt::editor {

class CEffectDlg final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 170;
    // Control numbers, which the translation keys use too.
    enum : int {
        kRepeatX = 1665,
        kRepeatY = 1666,
        kEnterType = 1667,
        kStayType = 1668,
        kExitType = 1669,
        kEnterTime = 1670,
        kStayTime = 1671,
        kExitTime = 1032,
        kTransition = 1672,
        kNoEffect = 1802,
        kRandom = 1803,
    };

    // parent: the owning page, whose Commit reports each change.
    explicit CEffectDlg(QWidget* parent);
    ~CEffectDlg() override;

    void SetItem(IItem* item);
    void LoadFromItem();
    void ApplyAndNotify();

private:
    void OnRepeat(bool x);
    void OnEnterType();
    void OnExitType();
    void OnEffectTime(bool enter);
    void OnStayType();
    void OnStayTime();
    void OnTransition();
    void OnNoEffect();
    void OnRandom();
    // The typed tenths of a second as ms, or the previous value when the
    // edit holds no number.
    int32_t TypedMs(QLineEdit* edit, int32_t previousMs);

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IEffect> m_effect;
    QComboBox* m_repeatX;
    QComboBox* m_repeatY;
    QComboBox* m_enterType;
    QComboBox* m_stayType;
    QComboBox* m_exitType;
    QLineEdit* m_enterTime;
    QLineEdit* m_stayTime;
    QLineEdit* m_exitTime;
    QCheckBox* m_transition;
    QPushButton* m_noEffect;
    QPushButton* m_random;
};

}  // namespace lt::editor
