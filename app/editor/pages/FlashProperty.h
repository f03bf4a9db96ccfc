// The page of Flash items: the movie file and its length (which the user may
// type), the display mode, a transparent background and the transparency,
// over the item's effects block. Like the video page it follows the item's
// preview with a position slider and a time field.
#pragma once

#include "PreviewFollow.h"
#include "showmodel/ItemKinds.h"

class CTimeEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace lt::editor {

class CFLashProperty final : public CPreviewPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 9;
    static constexpr int32_t kDialogId = 324;
    // The time field only shows: its change notice is not handled.
    static constexpr uint32_t kMsgTimeChanged = 1340;
    enum : int {
        kPath = 1655,
        kLength = 1657,
        kRecalculate = 1557,
        kDisplayMode = 1757,
        kTransparent = 2210,
        kAlpha = 1654,
        kAlphaText = 1656,
        kPosition = 1658,
        kTime = 1662,
        kElapsed = 1659,
        kRemaining = 1660,
    };

    explicit CFLashProperty(QWidget* parent = nullptr);
    ~CFLashProperty() override;

    void SetNode(IPrjNode* node) override;

private:
    void OnPosition(int position);
    void OnRecalculate();

    lt::ComPtr<IFlash> m_flash;
    QLineEdit* m_path;
    QLineEdit* m_length;
    QPushButton* m_recalculate;
    QComboBox* m_displayMode;
    QCheckBox* m_transparent;
    QSlider* m_alpha;
    QLabel* m_alphaText;
};

}  // namespace lt::editor
