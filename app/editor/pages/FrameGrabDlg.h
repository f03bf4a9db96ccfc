// The page of capture-card items: the card's input, the video standard, the
// picture's brightness, contrast and saturation, the input's size and signal
// state, and the play duration. The colour sliders change the capture
// device's current record as well as the item, so a running capture follows
// them at once.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CTimeEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace lt::editor {

class CFrameGrabDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 26;
    static constexpr int32_t kDialogId = 1571;
    static constexpr uint32_t kMsgDurationChanged = 1340;
    enum : int {
        kModel = 2012,
        kInput = 2014,
        kStandard = 2021,
        kSize = 2036,
        kBrightness = 2015,
        kBrightnessText = 2026,
        kContrast = 2016,
        kContrastText = 2028,
        kSaturation = 2017,
        kSaturationText = 2027,
        kFrameRate = 2022,
        kFrameRateText = 2024,
        kDefault = 2034,
        kDuration = 2037,
        kWarning = 2038,
    };
    // The standard combo's entries; the item stores entry + 1.
    enum : int { kPal = 0, kNtsc = 1 };

    explicit CFrameGrabDlg(QWidget* parent = nullptr);
    ~CFrameGrabDlg() override;

    void SetNode(IPrjNode* node) override;

private:
    struct SColour {
        QSlider* slider;
        QLabel* text;
        int field;  // of the device record
        const char* name;
    };
    void ShowDevice(int index);
    void ShowStandard(bool ntsc);
    void OnInput(int index);
    void OnStandard(int entry);
    void OnSlider(const SColour& colour, int position);
    void OnDefault();
    void OnDuration();

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<I10MoonnsVCSeries> m_capture;
    QComboBox* m_model;
    QComboBox* m_input;
    QComboBox* m_standard;
    QComboBox* m_size;
    SColour m_brightness;
    SColour m_contrast;
    SColour m_saturation;
    SColour m_frameRate;
    QPushButton* m_default;
    CTimeEdit* m_duration;
    QLabel* m_warning;
};

}  // namespace lt::editor
