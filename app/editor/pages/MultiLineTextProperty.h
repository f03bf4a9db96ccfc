// The page of a multi-line text item: a plain-text file in the page's font
// or a rich-text file with its own formats, scrolling upwards or shown as
// page pictures with effects.
#pragma once

#include "EffectDlg.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CButtonColor;
class CCustomFont;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace lt::editor {

class CMultiLineTextProperty final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 14;
    static constexpr int32_t kDialogId = 330;
    enum : int {
        kPath = 1655,
        kAlpha = 1654,
        kAlphaText = 1656,
        kPageCountLabel = 1742,
        kPageCount = 1663,
        kScroll = 1683,
        kAutoUpdate = 1799,
        kIntervalLabel = 1800,
        kInterval = 1801,
        kIntervalUnit = 1811,
        kPlayGroup = 1804,
        kByTime = 1029,
        kByCount = 1030,
        kPlayLength = 1681,
        kRepeatCount = 1682,
        kPlayLengthUnit = 1679,
        kRepeatUnit = 1680,
        kSpeedGroup = 1805,
        kSpeedByTime = 1032,
        kSpeedByFrame = 1684,
        kSpeed = 1806,
        kFrameSpeed = 1807,
        kSpeedUnit = 1808,
        kFrameSpeedUnit = 1809,
        kCentre = 1921,
        kBackLabel = 1941,
        kBack = 1942,
        kPanePlace = 1019,
        kChooseFile = 1794,
        kOpenFile = 1803,
        kEffectFrame = 1673,
    };

    explicit CMultiLineTextProperty(QWidget* parent = nullptr);
    ~CMultiLineTextProperty() override;

    void SetNode(IPrjNode* node) override;
    // Refreshes the scroll length or the page pictures, then tells the
    // main window.
    HRESULT CommitChange(const QString& name) override;

    CEffectDlg* Effects() { return m_effects; }
    CCustomFont* Pane() { return m_pane; }
    // The font pane's change notice.
    void OnFontChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowValues();
    void ShowScrollControls(bool notScrolling);
    // By time forced while the item updates and scrolls (stored as well).
    void ApplyModeRule();
    void RefreshContent();
    void OnChooseFile();
    void OnScroll(bool on);
    void OnAutoUpdate(bool on);
    void OnBackColour();

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IMultiLineText> m_text;
    QLineEdit* m_path;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    QLabel* m_pageCountLabel;
    QLineEdit* m_pageCount;
    QCheckBox* m_scroll;
    QCheckBox* m_autoUpdate;
    QLabel* m_intervalLabel;
    QLineEdit* m_interval;
    QLabel* m_intervalUnit;
    QLabel* m_playGroup;
    QRadioButton* m_byTime;
    QRadioButton* m_byCount;
    QLineEdit* m_playLength;
    QLineEdit* m_repeatCount;
    QLabel* m_playLengthUnit;
    QLabel* m_repeatUnit;
    QLabel* m_speedGroup;
    QRadioButton* m_speedByTime;
    QRadioButton* m_speedByFrame;
    QLineEdit* m_speed;
    QLineEdit* m_frameSpeed;
    QLabel* m_speedUnit;
    QLabel* m_frameSpeedUnit;
    QCheckBox* m_centre;
    QLabel* m_backLabel;
    CButtonColor* m_back;
    QFrame* m_panePlace;
    CCustomFont* m_pane;
    QPushButton* m_chooseFile;
    QPushButton* m_openFile;
    QFrame* m_effectFrame;
    CEffectDlg* m_effects;
};

}  // namespace lt::editor
