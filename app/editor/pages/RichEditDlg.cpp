/*
 * Shows a rich text editor dialog that takes in RTF, plain text or the text of a Word file and
 * writes its content as RTF. Set-up that depends on the page and the pane runs once, at the first
 * show, and the event handlers wait for it. Formatting goes round a loop: the font pane and the
 * spacing row change the selection, and IdleUpdate reads the selection back and shows its formats
 * in the pane and the row. The path and the text last loaded or saved are the state shared by
 * loading, saving and closing. Loading RTF or plain text and closing each ask about saving first.
 */
#include "ltapp/editor/pages/RichEditDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "Numbered.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/officebridge/OfficeBridge.h"
#include "ltplatform/rtf/Rtf.h"
#include "zk4common/AnsiText.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/RichEditCtrlEx.h"

namespace lt::editor {

namespace {

// Each filter is a run of label and pattern pairs parted by bars, and a pattern may hold several
// masks parted by semicolons.
constexpr char kFilterRtf[] = "(*.rtf)|*.rtf|All Files (*.*)|*.*||";
constexpr char kFilterText[] = "(*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr char kFilterWord[] = "WORD(*.doc;*.docx)|*.doc;*.docx|All Files(*.*)|*.*||";
constexpr char kFilterSaveAs[] = "RTF file(*.rtf)|*.rtf|All file(*.*)|*.*| |";

// The order is that of the entries in the spacing combo box, so a combo index is used as a rule
// and back. The code also compares by order: rules from kAtLeast on take a typed value, the ones
// before it do not.
enum Rule : int32_t { kSingle, kOneAndHalf, kDouble, kAtLeast, kExactly, kMultiple };

QString Text(const char* key) {
    return lt::ui::LoadLangString(QString::fromLatin1(key));
}

// A Yes/No(/Cancel) question under the editor's caption.
QMessageBox::StandardButton Ask(const char* key, QMessageBox::StandardButtons buttons) {
    lt::ui::ShellMessage m;
    m.key = QString::fromLatin1(key);
    m.text = Text(key);
    m.icon = QMessageBox::Question;
    m.buttons = buttons;
    m.caption = Text("IDS_TABLE_SAVENOTIFY");
    return lt::ui::ShowShellMessage(m);
}

// A failure about a file: the key's text, then the path as it stands.
void TellFailure(const char* key, const QString& detail) {
    lt::ui::ShellMessage m;
    m.key = QString::fromLatin1(key);
    m.text = Text(key) + QLatin1Char(' ') + detail;
    // Plain format keeps a path with characters such as & or < from being read as markup.
    m.format = Qt::PlainText;
    lt::ui::ShowShellMessage(m);
}

// Without a host prompter the result is an empty list, which callers treat just like a cancelled
// form.
QStringList ChooseFiles(FileRequest::Mode mode, const QString& extension, const QString& name,
                        const char* filter) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.defaultExtension = extension;
    request.name = name;
    request.filter = QString::fromLatin1(filter);
    return prompter->ChooseFile(request);
}

// An empty string means that nothing was chosen. If several files come back, the first one counts.
QString ChooseOne(FileRequest::Mode mode, const QString& extension, const QString& name, const char* filter) {
    const QStringList chosen = ChooseFiles(mode, extension, name, filter);
    return chosen.isEmpty() ? QString() : chosen.first();
}

// Gives the numbering the font pane uses: right 1, centre 0, and -1 for the rest, so a justified
// paragraph counts as left.
int32_t AlignOf(const QTextBlockFormat& b) {
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    return a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 0 : -1;
}

// The rule and spacing a paragraph's line height stands for.
void RuleOf(const QTextBlockFormat& b, int32_t& rule, int32_t& spacing) {
    spacing = 0;
    switch (b.lineHeightType()) {
        // Exactly 150 and 200 percent have rules of their own. Other percentages are multiples
        // counted in twentieths of a line: 120 percent gives 120 / 5 = 24, and SetParagraphSpacing
        // turns 24 back into 24 * 5 = 120. Since only the percentage is stored, a multiple of 30
        // reads back as kOneAndHalf.
        case QTextBlockFormat::ProportionalHeight: {
            const double percent = b.lineHeight();
            if (percent == 150) {
                rule = kOneAndHalf;
            } else if (percent == 200) {
                rule = kDouble;
            } else {
                rule = kMultiple;
                spacing = int32_t(std::lround(percent / 5.0));
            }
            return;
        }
        // The spacing of this rule and the next is in twips, the unit SetParagraphSpacing takes
        // for them.
        case QTextBlockFormat::MinimumHeight:
            rule = kAtLeast;
            spacing = lt::rtf::TwipsOfLineHeight(b.lineHeight());
            return;
        case QTextBlockFormat::FixedHeight:
            rule = kExactly;
            spacing = lt::rtf::TwipsOfLineHeight(b.lineHeight());
            return;
        // Line height types without a case of their own count as single spacing, with a spacing of
        // 0.
        default:
            rule = kSingle;
            return;
    }
}

}  // namespace

// Builds and connects the controls only. Texts, page size and formats wait for the first show,
// because Initialise reads members that can still be set after construction.
CRichEditDlg::CRichEditDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    setFixedSize(780, 560);
    m_edit = Numbered(new CRichEditCtrlEx(this), kEdit);
    // A steady client width, so fitting it to the page holds while text grows.
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setGeometry(8, 84, 764, 468);
    // A hidden marker: its geometry, taken from the pane's size below, is what Initialise later
    // gives to the pane.
    m_panePlace = Numbered(new QFrame(this), kPanePlace);
    m_panePlace->hide();
    m_pane = new CCustomFont(&lt::ui::Translator(), this);
    m_pane->SetIsShowHorAlign(1);
    m_pane->CreateIt(this);
    m_panePlace->setGeometry(QRect(QPoint(8, 8), m_pane->size()));

    auto* widthLabel = new QLabel(this);
    widthLabel->setGeometry(8, 46, 40, 24);
    lt::ui::SetControlId(widthLabel, 1001);
    m_pageWidth = ReadOnlyEdit(this, kPageWidth);
    m_pageWidth->setGeometry(50, 46, 50, 24);
    auto* heightLabel = new QLabel(this);
    heightLabel->setGeometry(106, 46, 40, 24);
    lt::ui::SetControlId(heightLabel, 1002);
    m_pageHeight = ReadOnlyEdit(this, kPageHeight);
    m_pageHeight->setGeometry(148, 46, 50, 24);
    m_rule = Numbered(new QComboBox(this), kSpacingRule);
    m_rule->setGeometry(210, 46, 130, 24);
    m_value = Numbered(DigitsEdit(this), kSpacingValue);
    m_value->setGeometry(346, 46, 44, 24);
    m_save = Numbered(new QPushButton(this), kSave);
    m_loadRtf = Numbered(new QPushButton(this), kLoadRtf);
    m_loadText = Numbered(new QPushButton(this), kLoadText);
    m_loadWord = Numbered(new QPushButton(this), kLoadWord);
    // Four buttons of 90 pixels at a pitch of 94 start at 400, 494, 588 and 682, so the last one
    // ends at 772, level with the right edge of the edit (8 + 764).
    int x = 400;
    for (QPushButton* b : {m_save, m_loadRtf, m_loadText, m_loadWord}) {
        // Without this, Enter in the spacing field would press one of these buttons, as a dialog
        // makes its push buttons auto-default.
        b->setAutoDefault(false);
        b->setGeometry(x, 46, 90, 26);
        x += 94;
    }

    // The pane reports through the bus, with the changed property as the second argument. The
    // lambda holds this, so the destructor has to take the listener off again.
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t what, intptr_t) -> intptr_t {
        if (message == lt::kMsgFontChanged) OnFontChanged(uint32_t(what));
        return 0;
    });
    // A cancelled or failed save leaves the dialog open.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (Save()) done(QDialog::Accepted);
    });
    connect(m_loadRtf, &QPushButton::clicked, this, &CRichEditDlg::OnLoadRtf);
    connect(m_loadText, &QPushButton::clicked, this, &CRichEditDlg::OnLoadText);
    connect(m_loadWord, &QPushButton::clicked, this, &CRichEditDlg::OnLoadWord);
    // This signal and textEdited below come from the user's actions only. ShowSpacingRule can
    // therefore set both controls without formatting the paragraphs again.
    connect(m_rule, &QComboBox::activated, this, &CRichEditDlg::OnRuleChosen);
    connect(m_value, &QLineEdit::textEdited, this, &CRichEditDlg::OnSpacingTyped);
    // Qt has no idle hook: the selection's formats are shown again whenever
    // the cursor, the selection or a format may have changed.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &CRichEditDlg::IdleUpdate);
    connect(m_edit, &QTextEdit::selectionChanged, this, &CRichEditDlg::IdleUpdate);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &CRichEditDlg::IdleUpdate);
}

// The bus holds a lambda that uses this dialog, so it must be dropped before the dialog is gone.
CRichEditDlg::~CRichEditDlg() {
    lt::MessageBus::Forget(this);
}

// Initialise reads this colour for the edit's background, so it has to be set before the first
// show to take effect there.
void CRichEditDlg::SetBackColor(COLORREF colour) {
    m_pane->m_clrBack = colour;
}

// Only the first show sets the dialog up; hiding and showing it again keeps the text and formats
// as they are.
void CRichEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_initialised) return;
    // Set before Initialise so that IdleUpdate, which returns early while it is false, also works
    // for signals the edit raises during set-up.
    m_initialised = true;
    Initialise();
    m_pane->UpdateShow();
    if (!m_path.isEmpty()) {
        LoadFile();
        // LoadFile leaves the file's own text in m_savedText. Reading it back from the edit
        // replaces that with the form the edit writes, which is also what Save keeps.
        m_edit->GetRTF(m_savedText);
    }
    IdleUpdate();
}

void CRichEditDlg::Initialise() {
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    // Taken before FitEditToPage changes the width, since paintEvent greys this whole area behind
    // the edit.
    m_editRect = m_edit->geometry();
    const int pageWidth = m_page.width(), pageHeight = m_page.height();
    m_pageWidth->setText(QString::number(pageWidth));
    m_pageHeight->setText(QString::number(pageHeight));
    FitEditToPage();
    // Pixels to twips, at 1440 to the inch: a page 320 pixels wide at 96 dpi gives 320 * 1440 / 96
    // = 4800.
    m_lineTwips = int32_t(std::lround(double(pageWidth) * 1440.0 / logicalDpiX()));
    m_edit->WrapChanged(2, m_lineTwips);

    // The typing format: the pane's face, size and colour, no effects.
    QTextCharFormat f;
    // A LOGFONT face name has room for 31 characters and its terminator, so a longer name is cut
    // here too.
    f.setFontFamilies({m_pane->m_strFontName.left(31)});
    // The pane counts in tenths of a point, so 120 is 12 pt. A size of zero is left out, because
    // Qt takes positive point sizes only.
    if (m_pane->m_nFontSize > 0) f.setFontPointSize(m_pane->m_nFontSize / 10.0);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setForeground(ToQColor(m_pane->m_clrText));
    // The document's default gets the same face and size, because text without a size of its own
    // falls back to it, both on screen and in SelectionFormat.
    QFont font = m_edit->document()->defaultFont();
    font.setFamilies({m_pane->m_strFontName.left(31)});
    if (m_pane->m_nFontSize > 0) font.setPointSizeF(m_pane->m_nFontSize / 10.0);
    m_edit->document()->setDefaultFont(font);
    m_edit->setCurrentCharFormat(f);
    // Kept for ReplaceWithPlain, which gives loaded plain text this format whatever the cursor's
    // format is by then.
    m_typing = f;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, ToQColor(m_pane->m_clrBack));
    pal.setColor(QPalette::Text, ToQColor(m_pane->m_clrText));
    m_edit->setPalette(pal);

    m_rule->clear();
    // The text keys count from 1 and the rules from 0, so LineSpacing1 is the entry for kSingle
    // and LineSpacing6 the one for kMultiple.
    for (int i = 1; i <= 6; ++i)
        m_rule->addItem(
            lt::ui::LoadLangString(QStringLiteral("VezodedOr4_RichEditDlg_LineSpacing%1").arg(i)));
    m_rule->setCurrentIndex(kSingle);
    m_spacingRule = kSingle;
    m_value->setEnabled(false);
    // The spacing starts at the font size in whole points: 120 tenths show as 12.
    m_spacingValue = m_pane->m_nFontSize / 10;
    m_value->setText(QString::number(m_spacingValue));

    m_pane->setGeometry(m_panePlace->geometry());
    m_pane->show();
}

void CRichEditDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // What a narrowed edit leaves of its place shows grey.
    QPainter p(this);
    // Until Initialise has stored the place, the edit's present geometry is used.
    p.fillRect(m_editRect.isValid() ? m_editRect : m_edit->geometry(), QColor(0xC0, 0xC0, 0xC0));
}

void CRichEditDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize can arrive before the first show, when the edit's original place has not been
    // stored yet.
    if (m_initialised) FitEditToPage();
}

// Brings the text area, not the whole edit, to the page's width by changing the edit by the
// difference. With a 740 pixel viewport and a 320 pixel page, the edit shrinks by 420, from 764 to
// 344. IdleUpdate calls this often, so it has to settle: once the widths match it changes nothing.
void CRichEditDlg::FitEditToPage() {
    const int pageWidth = m_page.width();
    const int client = m_edit->viewport()->width();
    QRect g = m_edit->geometry();
    if (pageWidth < client) {
        g.setWidth(g.width() - (client - pageWidth));
    } else if (pageWidth > client) {
        // Growth stops at the dialog's right edge. With the edit at its starting place, right() is
        // 771, which leaves 780 - 771 - 1 = 8 pixels.
        const int room = rect().width() - g.right() - 1;
        if (room <= 0) return;
        g.setWidth(g.width() + std::min(pageWidth - client, room));
    } else {
        return;
    }
    m_edit->setGeometry(g);
}

// Reads the file at m_path, so a caller sets that first. The bytes are converted from the ANSI
// code page, the reverse of what Save does.
void CRichEditDlg::LoadFile() {
    if (m_path.isEmpty()) return;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        m_savedText = lt::ansi::FromAnsi(bytes.constData(), size_t(bytes.size()));
    }
    // A file that cannot be read leaves the text last held.
    m_edit->SetRTF(m_savedText);
}

// Returns true only once the file has been written. False covers both a cancelled question and a
// failed write; m_writeFailed tells the two apart for reject, and is cleared first so that an
// earlier failure does not linger.
bool CRichEditDlg::Save() {
    m_writeFailed = false;
    QString path = m_path;
    // A document with a path may overwrite its file (Yes), go to another one (No) or stay unsaved
    // (Cancel or a closed question).
    if (!path.isEmpty()) {
        const auto answer =
            Ask("IDS_TABLE_COVER_ORNOT", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No) {
            path = ChooseOne(FileRequest::kSave, QString(), QString(), kFilterSaveAs);
            if (path.isEmpty()) return false;
        } else if (answer != QMessageBox::Yes) {
            return false;
        }
    } else {
        // The save form asks itself before it overwrites a file.
        path = ChooseOne(FileRequest::kSave, QStringLiteral("rtf"), QStringLiteral("*"), kFilterRtf);
        if (path.isEmpty()) return false;
    }
    if (!path.contains(QLatin1String(".rtf"))) path += QStringLiteral(".rtf");

    QString rtf;
    m_edit->GetRTF(rtf);
    const std::string bytes = lt::ansi::ToAnsi(rtf);
    const HRESULT hr = lt::WriteFileAtomically(path, QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (LT_FAILED(hr)) {
        // The old file stands; say so and keep the text open for another try.
        const QString reason = hr == E_ACCESSDENIED ? Text("IDS_VezodedOr4_RichEditDlg_NoAccess")
                                                    : Text("IDS_VezodedOr4_RichEditDlg_WriteError");
        TellFailure("IDS_VezodedOr4_RichEditDlg_SaveFailed", QStringLiteral("%1 (%2)").arg(path, reason));
        m_writeFailed = true;
        return false;
    }
    // Path and text change only after a successful write, so a failed attempt at a new name leaves
    // the document tied to its old file.
    m_path = path;
    m_savedText = rtf;
    return true;
}

// Escape and the window's close button both end up here, since QDialog closes through reject.
// Returning without calling done or the base class keeps the dialog open, which is what Cancel
// does.
void CRichEditDlg::reject() {
    const auto answer = Ask("IDS_TABLE_SAVE_ORNOT", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // A cancelled save form still ends the editor; a failed write keeps
        // the text open, or it would be lost.
        if (!Save() && m_writeFailed) return;
        done(QDialog::Accepted);
    } else if (answer == QMessageBox::No) {
        // An empty path goes with a discarded edit, so the dialog no longer names a file after No.
        m_path.clear();
        QDialog::reject();
    }
}

// True means that the caller may replace the text: after No, or after Yes with a completed save.
// Cancel, or a save that was cancelled or failed, stops the load.
bool CRichEditDlg::AskSaveFirst() {
    if (m_savedText.isEmpty() && m_path.isEmpty()) return true;
    const auto answer = Ask("IDS_TABLE_SAVE_ORNOT", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return Save();
    return answer == QMessageBox::No;
}

void CRichEditDlg::OnLoadRtf() {
    if (!AskSaveFirst()) return;
    const QString path =
        ChooseOne(FileRequest::kOpen, QStringLiteral("rtf"), QStringLiteral("*.rtf"), kFilterRtf);
    if (path.isEmpty()) return;
    // The path is set first because LoadFile reads it. From here on Save asks about overwriting
    // this file.
    m_path = path;
    LoadFile();
}

// Only the edit's content is replaced. m_path and m_savedText keep the values of the last RTF load
// or save, since a text file is a source here and not the document's own file.
void CRichEditDlg::OnLoadText() {
    if (!AskSaveFirst()) return;
    const QString path =
        ChooseOne(FileRequest::kOpen, QStringLiteral("txt"), QStringLiteral("*.txt"), kFilterText);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    ReplaceWithPlain(lt::ansi::FromAnsi(bytes.constData(), size_t(bytes.size())));
}

void CRichEditDlg::OnLoadWord() {
    const QString path = ChooseOne(FileRequest::kOpen, QString(), QString(), kFilterWord);
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lt::office::Session office;
    QString text;
    // Each step runs only if the one before it succeeded, so hr ends up with the first failure.
    // Quit is called either way.
    HRESULT hr = office.Start(E_FAIL);
    if (LT_SUCCEEDED(hr)) hr = office.Open(path);
    if (LT_SUCCEEDED(hr)) hr = office.PlainText(&text);
    office.Quit();
    // Override cursors stack, so each set needs one restore. It comes before the failure message,
    // which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (LT_FAILED(hr)) {
        TellFailure("IDS_VezodedOr4_RichEditDlg_WordFailed", path);
        return;
    }
    ReplaceWithPlain(text);
}

// Inserting over a selection of the whole document replaces its text. Each line feed starts a new
// paragraph, so "a\r\nb" becomes two paragraphs; the pairs are reduced on a copy because replace
// works in place.
void CRichEditDlg::ReplaceWithPlain(const QString& text) {
    QTextCursor c(m_edit->document());
    c.select(QTextCursor::Document);
    c.insertText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), m_typing);
    m_edit->setTextCursor(c);
}

// Applies just the property the pane names. Writing all of the pane's values would flatten a
// selection whose other properties are mixed, for example bold and normal words that are only
// being given a new size.
void CRichEditDlg::OnFontChanged(uint32_t what) {
    switch (what) {
        case CCustomFont::kSize:
            // Tenths of a point doubled are twentieths, that is twips: 12 pt is 120 in the pane
            // and 240 here.
            m_edit->ChangeSelectionFontSize(m_pane->m_nFontSize * 2);
            break;
        case CCustomFont::kName:
            m_edit->ChangeSelectionFontName(m_pane->m_strFontName);
            break;
        case CCustomFont::kBold:
            m_edit->ChangeSelectionBold(m_pane->m_bBold);
            break;
        case CCustomFont::kItalic:
            m_edit->ChangeSelectionItalic(m_pane->m_bItalic);
            break;
        case CCustomFont::kUnderline:
            m_edit->ChangeSelectionUnderLine(m_pane->m_bUnderline);
            break;
        case CCustomFont::kTextColor:
            m_edit->ChangeSelectionClr(m_pane->m_clrText);
            break;
        case CCustomFont::kBackColor:
            m_edit->ChangeSelectionBkClr(m_pane->m_clrBack);
            break;
        case CCustomFont::kHorAlign:
            // The pane's right 1 and centre 0; the edit's left 1, right 2, centre 3.
            m_edit->SetAlignment(m_pane->m_nHorAlign == 1 ? 2 : m_pane->m_nHorAlign == 0 ? 3 : 1);
            break;
        default:
            // Several changes at once name no one property.
            return;
    }
    // Reads the selection back, so that the cache and the pane agree with what the edit really
    // took.
    IdleUpdate();
}

void CRichEditDlg::OnRuleChosen(int rule) {
    if (rule < 0 || rule > kMultiple) return;
    // Stored before the paragraphs change: SetParagraphSpacing ends in IdleUpdate, and
    // ShowSpacingRule leaves the value field alone when the rule is the one already held.
    m_spacingRule = rule;
    m_value->setEnabled(rule >= kAtLeast);
    // An exact height starts from the font size, so 105 tenths give 10 points. Other rules keep
    // the last value.
    if (rule == kExactly) {
        m_spacingValue = m_pane->m_nFontSize / 10;
        m_value->setText(QString::number(m_spacingValue));
    }
    // The spacing's unit depends on the rule: a multiple is passed in twentieths of a line, while
    // points are passed as twips, so 12 becomes 240.
    SetParagraphSpacing(rule, rule == kMultiple ? m_spacingValue : m_spacingValue * 20);
}

// Text that is no number, such as a field just emptied, leaves the paragraphs and the last value
// alone. With kAtLeast or kExactly a typed 15 goes on as 300 twips.
void CRichEditDlg::OnSpacingTyped() {
    bool ok = false;
    const int32_t value = m_value->text().toInt(&ok);
    if (!ok) return;
    m_spacingValue = value;
    SetParagraphSpacing(m_spacingRule, value * 20);
}

// Spacing is in twips for kAtLeast and kExactly and in twentieths of a line for kMultiple; the
// other rules ignore it.
void CRichEditDlg::SetParagraphSpacing(int32_t rule, int32_t spacing) {
    QTextBlockFormat b;
    switch (rule) {
        case kOneAndHalf:
            b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            break;
        case kDouble:
            b.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
            break;
        case kAtLeast:
            b.setLineHeight(lt::rtf::LineHeightOfTwips(spacing), QTextBlockFormat::MinimumHeight);
            break;
        case kExactly:
            b.setLineHeight(lt::rtf::LineHeightOfTwips(spacing), QTextBlockFormat::FixedHeight);
            break;
        case kMultiple:
            // Twentieths of a line.
            b.setLineHeight(spacing * 5.0, QTextBlockFormat::ProportionalHeight);
            break;
        default:
            b.setLineHeight(0, QTextBlockFormat::SingleHeight);
            break;
    }
    QTextCursor c = m_edit->textCursor();
    // The block format holds nothing but the line height, so merging it keeps alignment and
    // indents in the paragraphs the selection touches. The cursor is a copy, yet it edits the
    // document itself. IdleUpdate follows directly, as a paragraph change need not raise a signal
    // connected here.
    c.mergeBlockFormat(b);
    IdleUpdate();
}

// Collects the character formats in the selection and reports a property only where they agree;
// one on which they differ keeps the default of SSelectionFormat. Paragraph properties are
// compared separately, block by block.
SSelectionFormat CRichEditDlg::SelectionFormat() const {
    SSelectionFormat s;
    const QTextCursor c = m_edit->textCursor();
    const QTextDocument* doc = m_edit->document();
    std::vector<QTextCharFormat> formats;
    if (!c.hasSelection()) {
        // Without a selection this is the format the next typed character gets, which can differ
        // from that of the text around the cursor.
        formats.push_back(m_edit->currentCharFormat());
    } else {
        const int start = c.selectionStart(), end = c.selectionEnd();
        for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                // The selection is half open. With 5 to 10 selected, a fragment covering 0 to 5
                // only touches it and is left out, while one starting at 9 counts.
                if (f.position() < end && f.position() + f.length() > start)
                    formats.push_back(f.charFormat());
            }
        // Empty paragraphs have no fragments. One format is needed here, as the code below reads
        // the first without a check.
        if (formats.empty()) formats.push_back(c.charFormat());
    }
    const double defaultPoints = doc->defaultFont().pointSizeF();
    auto sizeOf = [&](const QTextCharFormat& f) {
        // A format without a size of its own reports 0 and takes the document's default. The
        // result is in tenths, so 10.5 pt gives 105.
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : defaultPoints;
        return int32_t(std::lround(points * 10));
    };
    auto faceOf = [&](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? doc->defaultFont().family() : families.first();
    };
    // Compares the derived value and not the whole format, so words that differ only in colour
    // still agree on size and face.
    auto same = [&](auto get) {
        for (const QTextCharFormat& f : formats)
            if (get(f) != get(formats.front())) return false;
        return true;
    };
    const QTextCharFormat& first = formats.front();
    if (same(sizeOf)) s.size = sizeOf(first);
    if (same(faceOf)) s.face = faceOf(first);
    const auto bold = [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; };
    const auto italic = [](const QTextCharFormat& f) { return f.fontItalic(); };
    const auto underline = [](const QTextCharFormat& f) { return f.fontUnderline(); };
    if (same(bold)) s.bold = bold(first);
    if (same(italic)) s.italic = italic(first);
    if (same(underline)) s.underline = underline(first);
    // -1 stands for no colour of its own. The 64-bit type keeps it apart from every 32-bit colour
    // value.
    const auto text = [](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::ForegroundBrush) ? int64_t(FromQColor(f.foreground().color())) : -1;
    };
    const auto back = [](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
                   ? int64_t(FromQColor(f.background().color()))
                   : -1;
    };
    if (same(text) && text(first) >= 0) s.hasText = true, s.text = COLORREF(text(first));
    if (same(back) && back(first) >= 0) s.hasBack = true, s.back = COLORREF(back(first));

    const QTextBlock from = doc->findBlock(c.selectionStart());
    const QTextBlock to = doc->findBlock(c.selectionEnd());
    s.align = AlignOf(from.blockFormat());
    RuleOf(from.blockFormat(), s.rule, s.spacing);
    // The first paragraph sets the values and the later ones can only turn them into mixed: -2 for
    // alignment and -1 for the rule. Neither AlignOf nor RuleOf gives these numbers, so mixed
    // stays mixed to the end.
    for (QTextBlock b = from.next(); b.isValid() && b.blockNumber() <= to.blockNumber(); b = b.next()) {
        if (AlignOf(b.blockFormat()) != s.align) s.align = -2;
        int32_t rule = 0, spacing = 0;
        RuleOf(b.blockFormat(), rule, spacing);
        if (rule != s.rule || spacing != s.spacing) s.rule = -1, s.spacing = 0;
    }
    return s;
}

// Runs at each cursor move, selection change and format change, so it compares with the cached
// result and redraws the pane only when something differs.
void CRichEditDlg::IdleUpdate() {
    if (!m_initialised) return;
    FitEditToPage();
    const SSelectionFormat s = SelectionFormat();
    if (m_haveCache && s == m_cached) return;
    m_haveCache = true;
    // Must be stored before ShowSpacingRule, which reads the spacing from it.
    m_cached = s;
    // A mixed or unset colour leaves the one the pane last had.
    if (s.hasText) m_pane->m_clrText = s.text;
    if (s.hasBack) m_pane->m_clrBack = s.back;
    m_pane->m_nFontSize = s.size;
    m_pane->m_strFontName = s.face;
    // Only a value of 1 shows as pressed, so a mixed selection appears as off.
    m_pane->m_bBold = s.bold == 1;
    m_pane->m_bItalic = s.italic == 1;
    m_pane->m_bUnderline = s.underline == 1;
    m_pane->m_nHorAlign = s.align;
    m_pane->UpdateShow();
    ShowSpacingRule(s.rule);
}

// A negative rule means mixed paragraphs: the combo box shows no entry and the value is disabled.
// A rule equal to the held one rewrites nothing, so typing, which comes back here through
// SetParagraphSpacing after each key, is not disturbed.
void CRichEditDlg::ShowSpacingRule(int32_t rule) {
    if (rule < 0) {
        m_rule->setCurrentIndex(-1);
        m_spacingRule = -1;
    } else if (rule != m_spacingRule) {
        m_rule->setCurrentIndex(rule);
        m_spacingRule = rule;
        // Reverses the units of OnRuleChosen: twentieths are shown as they are, and 240 twips show
        // as 12 points.
        m_spacingValue = rule == kMultiple ? m_cached.spacing : m_cached.spacing / 20;
        m_value->setText(QString::number(m_spacingValue));
    }
    m_value->setEnabled(m_spacingRule >= kAtLeast);
}

}  // namespace lt::editor
