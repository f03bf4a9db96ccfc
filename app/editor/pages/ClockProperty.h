// The clock item's page: the general sub-page (style, time difference,
// background) on top, and below it the dial's or the digital text's
// sub-page, as the item's analog flag says.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CButtonColor;
class CCustomFont;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace lt::editor {

// Control numbers are unique only within one dialog: 1011 is the style list here but the dial's
// shape in CAnalogTimerDlg, and 1004 is the hours edit here but the hour mark's width there. Look
// a control up from its own sub-page, not from the clock page above it.
class CTimeMainDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kDialogId = 175;
    static constexpr uint32_t kMsgStyleChanged = 1425;
    enum : int {
        kStyle = 1011,
        kAhead = 1029,
        kBehind = 1030,
        kDays = 1003,
        kHours = 1004,
        kMinutes = 1005,
        kSeconds = 1006,
        kBackground = 1069
    };
    explicit CTimeMainDlg(QWidget* parent = nullptr);
    void SetNode(IPrjNode* node) override;

private:
    void OnOffset();
    void OnStyle(int position);

    lt::ComPtr<IClock> m_clock;
    // This and the control pointers below have no initial value, so the constructor must set each
    // one before anything reads it.
    QComboBox* m_style;
    QRadioButton* m_ahead;
    QRadioButton* m_behind;
    // Four edits, as many as the numbers kDays to kSeconds. Whether the offset runs ahead or
    // behind is held by the two radio buttons instead.
    QLineEdit* m_parts[4];
    CButtonColor* m_background;
};

class CAnalogTimerDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kDialogId = 177;
    enum : int {
        kShape = 1011,
        kHourMarkColor = 1013,
        kMinuteMarkColor = 1014,
        kHourMarkShape = 1035,
        kMinuteMarkShape = 1036,
        // The sizes interleave: the widths are 1004 and 1005, the heights 1006 and 1007. Adding
        // one to the hour mark's width gives the minute mark's width, not the hour mark's height.
        kHourMarkWidth = 1004,
        kHourMarkHeight = 1006,
        kMinuteMarkWidth = 1005,
        kMinuteMarkHeight = 1007,
        kHourHand = 1016,
        kMinuteHand = 1017,
        kSecondHand = 1018,
        kText = 1003,
        kDate = 1072,
        kLunar = 1021,
        kWeekday = 1073,
        kTextBar = 1075,
        kDateBar = 1077,
        kLunarBar = 1078,
        kWeekBar = 1079,
        kFontPlace = 1022
    };
    explicit CAnalogTimerDlg(QWidget* parent = nullptr);
    ~CAnalogTimerDlg() override;
    void SetNode(IPrjNode* node) override;
    CCustomFont* FontPanel() const { return m_font; }

private:
    void OnFontChanged();

    lt::ComPtr<IClock> m_clock;
    // A plain pointer beside the ComPtr m_clock: it keeps nothing alive, so it must not outlast
    // the record it points to.
    SAnalogClockParam* m_record = nullptr;
    CCustomFont* m_font;
    QComboBox* m_shape;
    QComboBox* m_hourShape;
    QComboBox* m_minuteShape;
    CButtonColor* m_colors[5];
    QLineEdit* m_sizes[4];
    QLineEdit* m_text;
    QCheckBox* m_flags[3];
};

class CTimerProperty final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kDialogId = 178;
    enum : int { kText = 1003, kFontPlace = 1022 };
    explicit CTimerProperty(QWidget* parent = nullptr);
    ~CTimerProperty() override;
    void SetNode(IPrjNode* node) override;
    CCustomFont* FontPanel() const { return m_font; }

private:
    void OnFontChanged();

    lt::ComPtr<IClock> m_clock;
    SDigitalClockParam* m_record = nullptr;
    CCustomFont* m_font;
    QLineEdit* m_text;
};

class CClockProperty final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 6;
    static constexpr int32_t kDialogId = 199;
    explicit CClockProperty(QWidget* parent = nullptr);
    ~CClockProperty() override;
    void SetNode(IPrjNode* node) override;

    CTimeMainDlg* General() const { return m_general; }
    // Can be null, as can Digital(): both members start so, and a caller has to check.
    CAnalogTimerDlg* Analog() const { return m_analog; }
    CTimerProperty* Digital() const { return m_digital; }

private:
    void ShowLower(bool analog);

    CTimeMainDlg* m_general;
    CAnalogTimerDlg* m_analog = nullptr;
    CTimerProperty* m_digital = nullptr;
};

}  // namespace lt::editor
