// The editor of a multi-line text item's rich text: a rich edit as wide as
// the item's region, the font bar, paragraph alignment and line spacing, and
// the ".rtf" file it loads and saves. Modal, on the interface thread.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <cstdint>

#include "lt/compat.h"

class CCustomFont;
class CRichEditCtrlEx;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace lt::editor {

// What the selection of the rich edit shows: -1 for a size, bold, italic or
// underline that is not the same over the whole selection, -2 for mixed
// alignment, rule -1 for mixed line spacing.
struct SSelectionFormat {
    int32_t size = -1;  // tenths of a point
    QString face;       // empty when mixed
    int32_t bold = -1, italic = -1, underline = -1;
    bool hasText = false, hasBack = false;
    COLORREF text = 0, back = 0;
    int32_t align = -2;   // right 1, centre 0, left -1
    int32_t rule = -1;    // line spacing rule 0-5
    int32_t spacing = 0;  // twips for rules 3 and 4, twentieths of a line for 5
    friend bool operator==(const SSelectionFormat&, const SSelectionFormat&) = default;
};

class CRichEditDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 147;
    enum : int {
        kEdit = 1020,
        kPageWidth = 1003,
        kPageHeight = 1004,
        kSpacingValue = 1273,
        kSpacingRule = 1838,
        kPanePlace = 1019,
        kSave = 1054,
        kLoadRtf = 1055,
        kLoadText = 1414,
        kLoadWord = 1056,
    };

    explicit CRichEditDlg(QWidget* parent = nullptr);
    ~CRichEditDlg() override;

    // Before the dialog is shown: the page (0, 0, region width, region
    // height), the item's file and the pane's background colour.
    void SetPageRect(const QRect& page) { m_page = page; }
    void SetFilePath(const QString& path) { m_path = path; }
    void SetBackColor(COLORREF colour);
    // After it ended confirmed: the file the text was saved to.
    const QString& FilePath() const { return m_path; }

    CRichEditCtrlEx* Edit() const { return m_edit; }
    CCustomFont* Pane() const { return m_pane; }
    // The wrapping width given to the rich edit, in twips.
    int32_t LineWidthTwips() const { return m_lineTwips; }

    // Save as the save button does; true when the file was written.
    bool Save();
    // The font bar's change notice (what: one change code).
    void OnFontChanged(uint32_t what);
    // The selection as the pane and the spacing list show it.
    SSelectionFormat SelectionFormat() const;

    // The close box: save or not, or stay.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Initialise();
    void LoadFile();
    // Asks to save first when something is held; false abandons the command.
    bool AskSaveFirst();
    void OnLoadRtf();
    void OnLoadText();
    void OnLoadWord();
    void OnRuleChosen(int rule);
    void OnSpacingTyped();
    // Line spacing of the selected paragraphs.
    void SetParagraphSpacing(int32_t rule, int32_t spacing);
    // The text replaced by plain text in the default format.
    void ReplaceWithPlain(const QString& text);
    void FitEditToPage();
    void IdleUpdate();
    void ShowSpacingRule(int32_t rule);

    CRichEditCtrlEx* m_edit;
    CCustomFont* m_pane;
    QFrame* m_panePlace;
    QLineEdit* m_pageWidth;
    QLineEdit* m_pageHeight;
    QComboBox* m_rule;
    QLineEdit* m_value;
    QPushButton* m_save;
    QPushButton* m_loadRtf;
    QPushButton* m_loadText;
    QPushButton* m_loadWord;

    QRect m_page;
    QRect m_editRect;
    QString m_path;
    QString m_savedText;
    int32_t m_spacingValue = 12;
    int32_t m_spacingRule = 0;
    int32_t m_lineTwips = 0;
    bool m_initialised = false;
    bool m_writeFailed = false;  // the last Save failed writing, not for a cancel
    bool m_haveCache = false;
    SSelectionFormat m_cached;
    // The pane's face, size and colour without effects: typed and loaded plain text.
    QTextCharFormat m_typing;
};

}  // namespace lt::editor
