// The page of a single-line text item: the text typed here or read from a
// file, a system font or a dot-matrix one, scrolling to the left or page
// pictures with effects. Typed text reaches the main window once a second.
// The notice editor reuses the whole page.
#pragma once

#include <QTimer>

#include "EffectsPage.h"
#include "TextPageParts.h"
#include "showmodel/ItemKinds.h"

class CButtonColor;
class CCustomFont;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lt::editor {

class CSingleTxtDlg : public CEffectsPage, public SScrollControlIds {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 13;
    static constexpr int32_t kDialogId = 174;
    static constexpr int kTimerPeriodMs = 1000;
    enum : int {
        kFromFile = 1710,
        kTyped = 1030,
        kPath = 1004,
        kChooseFile = 1068,
        kOpenFile = 1803,
        kText = 1003,
        kPageCountLabel = 1248,
        kPageCount = 1005,
        kLetterSpacingLabel = 1609,
        kLetterSpacing = 1610,
        kGlaring = 1010,
        kPanePlace = 1019,
        kDotMatrix = 2226,
        kDot12 = 2227,
        kDot16 = 2228,
        kDot24 = 2229,
        kDotText = 2230,
        kDotBack = 2231,
        kScroll = 1677,
        kJoin = 1559,
        kByTime = 1031,
        kByCount = 1678,
    };

    explicit CSingleTxtDlg(QWidget* parent = nullptr);
    ~CSingleTxtDlg() override;

    void SetNode(IPrjNode* node) override;
    // Refreshes the scroll length or the page pictures, then tells the
    // main window; a pending typed change is part of it.
    HRESULT CommitChange(const QString& name) override;

    CCustomFont* Pane() { return m_pane; }
    bool ChangePending() const { return m_pending; }
    // The font pane's change notice.
    void OnFontChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // What every commit does before it is reported: the pending typed change
    // is taken and the scroll length or page pictures made anew.
    void SettleChange();

private:
    void ShowValues();
    void ShowScrollControls(bool notScrolling);
    // By time forced while a file's text updates and scrolls; store: the
    // change handlers also store it.
    void ApplyModeRule(bool store);
    void ShowIntervalControls();
    void ShowWordType(int32_t wordType);
    void ColourTextEdit(uint32_t textArgb, uint32_t backArgb);
    void RefreshContent();
    void OnTick();
    void OnTextEdited();
    void OnSource(bool fromFile);
    void OnChooseFile();
    void OnScroll(bool on);
    void OnAutoUpdate(bool on);
    void OnDotMatrix(bool on);
    void OnDotSize(int32_t wordType);
    void OnDotColour(bool back);

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<ISingleLineText> m_text;
    QRadioButton* m_fromFile;
    QRadioButton* m_typed;
    QLineEdit* m_path;
    QPushButton* m_chooseFile;
    QPushButton* m_openFile;
    QPlainTextEdit* m_edit;
    QLabel* m_pageCountLabel;
    QLineEdit* m_pageCount;
    QLineEdit* m_letterSpacing;
    QCheckBox* m_glaring;
    QFrame* m_panePlace;
    CCustomFont* m_pane;
    QCheckBox* m_dotMatrix;
    QRadioButton* m_dot[3];
    CButtonColor* m_dotText;
    CButtonColor* m_dotBack;
    QCheckBox* m_scroll;
    QCheckBox* m_join;
    CScrollControls m_scrolling;
    QTimer m_timer;  // the one-second timer 100 of the page
    bool m_pending = false;
    int32_t m_ticks = 0;
    bool m_loading = false;
};

}  // namespace lt::editor
