// The page of video items: the file, its length and picture size, volume,
// transparency, flip or rotation, keep-aspect, a play region of the picture
// and an excerpt of the time, over the item's effects block. While it is
// open it follows the item's preview: a position slider and a time field
// show where the preview is, and dragging the slider seeks it.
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

class CVideoProperty final : public CPreviewPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 4;
    static constexpr int32_t kDialogId = 172;
    // The time field only shows: its change notice is not handled.
    static constexpr uint32_t kMsgTimeChanged = 1339;
    enum : int {
        kPath = 1005,
        kLength = 1004,
        kWidth = 1007,
        kHeight = 1006,
        kVolume = 1058,
        kVolumeText = 1010,
        kAlpha = 1059,
        kAlphaText = 1011,
        kPosition = 1276,
        kTime = 1012,
        kElapsed = 1030,
        kRemaining = 1031,
        kRegionOn = 1028,
        kRegionX = 1549,
        kRegionY = 1550,
        kRegionWidth = 1551,
        kRegionHeight = 1552,
        kApplyRegion = 1555,
        kExcerptOn = 1029,
        kT1 = 1553,
        kT2 = 1554,
        kApplyExcerpt = 1556,
        kRecalculate = 1557,
        kKeepAspect = 1664,
        kFlip = 1882,
    };

    explicit CVideoProperty(QWidget* parent = nullptr);
    ~CVideoProperty() override;

    void SetNode(IPrjNode* node) override;

private:
    void OnVolume(int position);
    void OnAlpha(int position);
    void OnPosition(int position);
    void OnRegionOn(bool checked);
    void OnRegionEdited(int field);
    void OnApplyRegion();
    void OnExcerptOn(bool checked);
    void OnApplyExcerpt();
    void OnRecalculate();
    void ExcerptControls(bool reset);
    void ShowRegion();
    int32_t Field(QLineEdit* edit) const;
    void SetField(QLineEdit* edit, int64_t value);

    lt::ComPtr<IVideo> m_video;
    QLineEdit* m_path;
    QLineEdit* m_length;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QSlider* m_volume;
    QLabel* m_volumeText;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    QCheckBox* m_regionOn;
    QLineEdit* m_region[4];
    QPushButton* m_applyRegion;
    QCheckBox* m_excerptOn;
    QLineEdit* m_t1;
    QLineEdit* m_t2;
    QPushButton* m_applyExcerpt;
    QPushButton* m_recalculate;
    QCheckBox* m_keepAspect;
    QComboBox* m_flip;
};

}  // namespace lt::editor
