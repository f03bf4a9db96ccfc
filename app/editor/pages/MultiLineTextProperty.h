// The page of a multi-line text item: a plain-text file in the page's font
// or a rich-text file with its own formats, scrolling upwards or shown as
// page pictures with effects.
#pragma once

#include "EffectsPage.h"
#include "TextPageParts.h"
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

class CMultiLineTextProperty final : public CEffectsPage, public SScrollControlIds {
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
        kByTime = 1029,
        kByCount = 1030,
        kCentre = 1921,
        kBackLabel = 1941,
        kBack = 1942,
        kPanePlace = 1019,
        kChooseFile = 1794,
        kOpenFile = 1803,
    };

    explicit CMultiLineTextProperty(QWidget* parent = nullptr);
    ~CMultiLineTextProperty() override;

    void SetNode(IPrjNode* node) override;
    // Refreshes the scroll length or the page pictures, then tells the
    // main window.
    HRESULT CommitChange(const QString& name) override;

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
    CScrollControls m_scrolling;
    QCheckBox* m_centre;
    QLabel* m_backLabel;
    CButtonColor* m_back;
    QFrame* m_panePlace;
    CCustomFont* m_pane;
    QPushButton* m_chooseFile;
    QPushButton* m_openFile;
};

}  // namespace lt::editor
