// The page of picture and animated GIF items: the file, its picture size,
// transparency, flip or rotation, keep-aspect for pictures, and the item's
// effects block.
#pragma once

#include "EffectsPage.h"
#include "showmodel/ItemKinds.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace lt::editor {

class CPicProperty final : public CEffectsPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 5;
    static constexpr int32_t kDialogId = 322;
    enum : int {
        kPath = 1655,
        kWidth = 1551,
        kHeight = 1552,
        kAlpha = 1654,
        kAlphaText = 1656,
        kKeepAspect = 1664,
        kFlip = 1882,
        kGroup = 1099,
    };

    explicit CPicProperty(QWidget* parent = nullptr);
    ~CPicProperty() override;

    void SetNode(IPrjNode* node) override;

    // The percentage shown for an alpha: cut, not rounded, with a margin so
    // that a position p stored as p / 100 in float shows p again.
    static int32_t AlphaPercent(float alpha);

private:
    void ShowAlpha(int32_t percent);

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IPic> m_pic;
    lt::ComPtr<IGif> m_gif;
    int32_t m_kind = 0;
    QGroupBox* m_group;
    QLineEdit* m_path;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    QCheckBox* m_keepAspect;
    QComboBox* m_flip;
};

}  // namespace lt::editor
