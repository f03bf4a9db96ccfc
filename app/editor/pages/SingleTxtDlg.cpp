/*
 * Runs the property page of one single-line text item. SetNode takes the item's interfaces,
 * ShowValues copies the item into the controls, and the handlers write single controls back and
 * commit. CommitChange first remakes the page pictures or the scroll length, then reports. Typing
 * takes a slower path: the text is stored at once but only marked pending, and the timer commits
 * it. m_text is obtained from m_item, so a non-null m_text implies a non-null m_item, and handlers
 * that test m_text alone rely on that.
 */
#include "SingleTxtDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "Numbered.h"
#include "TextPageParts.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/ItemSource.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

namespace {

// Description and pattern are parted by a bar and the list ends with a double bar, the filter form
// of the MFC file dialogs.
constexpr char kFilterText[] = "Text file(*.txt)|*.txt||";

}  // namespace

// Controls are made first, then laid out, then wired. The check boxes, radios and letter spacing
// use clicked and textEdited, which Qt does not emit for setChecked or setText, so filling them
// from the item does not write back. The text box has only textChanged, which does fire on program
// changes and therefore needs the guards in ShowValues.
CSingleTxtDlg::CSingleTxtDlg(QWidget* parent) : CEffectsPage(kPage, kDialogId, parent) {
    m_fromFile = Numbered(new QRadioButton(this), kFromFile);
    m_typed = Numbered(new QRadioButton(this), kTyped);
    m_path = ReadOnlyEdit(this, kPath);
    m_chooseFile = Numbered(new QPushButton(this), kChooseFile);
    m_openFile = Numbered(new QPushButton(this), kOpenFile);
    m_edit = Numbered(new QPlainTextEdit(this), kText);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pageCountLabel = Numbered(new QLabel(this), kPageCountLabel);
    m_pageCount = ReadOnlyEdit(this, kPageCount);
    auto* letterLabel = Numbered(new QLabel(this), kLetterSpacingLabel);
    m_letterSpacing = Numbered(new QLineEdit(this), kLetterSpacing);
    m_glaring = Numbered(new QCheckBox(this), kGlaring);
    m_panePlace = Numbered(new QFrame(this), kPanePlace);
    m_dotMatrix = Numbered(new QCheckBox(this), kDotMatrix);
    // The identifiers run on from kDot12, so index 0, 1 and 2 gives 2227, 2228 and 2229. The
    // matching word type is the index plus 1.
    for (int i = 0; i < 3; ++i) m_dot[i] = Numbered(new QRadioButton(this), kDot12 + i);
    m_dotText = Numbered(new CButtonColor(this), kDotText);
    m_dotBack = Numbered(new CButtonColor(this), kDotBack);
    m_scroll = Numbered(new QCheckBox(this), kScroll);
    m_join = Numbered(new QCheckBox(this), kJoin);
    m_scrolling.Make(this, kByTime, kByCount);
    // Radio buttons under one parent exclude each other by default in Qt. Without groups of their
    // own, choosing a dot size would uncheck the text's source.
    auto* source = new QButtonGroup(this);
    source->addButton(m_fromFile);
    source->addButton(m_typed);
    auto* dots = new QButtonGroup(this);
    for (QRadioButton* r : m_dot) dots->addButton(r);

    m_pane = new CCustomFont(&lt::ui::Translator(), this);
    m_pane->CreateIt(this);
    // The pane itself is not in the grid. An empty frame of at least its size keeps the place
    // free, and the pane's geometry is copied from that frame when the pane is shown or the page
    // is resized.
    m_panePlace->setMinimumSize(m_pane->size());
    m_panePlace->setFrameShape(QFrame::NoFrame);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(m_fromFile, row, 0);
    grid->addWidget(m_path, row, 1, 1, 3);
    grid->addWidget(m_chooseFile, row, 4);
    grid->addWidget(m_openFile, row++, 5);
    grid->addWidget(m_typed, row, 0);
    grid->addWidget(m_edit, row++, 1, 1, 5);
    grid->addWidget(m_panePlace, row++, 0, 1, 6);
    grid->addWidget(m_dotMatrix, row, 0);
    for (int i = 0; i < 3; ++i) grid->addWidget(m_dot[i], row, 1 + i);
    grid->addWidget(m_dotText, row, 4);
    grid->addWidget(m_dotBack, row++, 5);
    grid->addWidget(letterLabel, row, 0);
    grid->addWidget(m_letterSpacing, row, 1);
    grid->addWidget(m_glaring, row, 2);
    grid->addWidget(m_pageCountLabel, row, 3);
    grid->addWidget(m_pageCount, row++, 4);
    grid->addWidget(m_scroll, row, 0);
    grid->addWidget(m_join, row, 1);
    m_scrolling.LayOutInterval(grid, row++, 2);
    m_scrolling.LayOutRows(grid, row);

    AddEffectsColumn(grid);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_effects->hide();

    // The listener captures this, so the destructor has to withdraw it. With no text item on the
    // page, OnFontChanged returns at once.
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == lt::kMsgFontChanged) OnFontChanged();
        return 0;
    });
    connect(&m_timer, &QTimer::timeout, this, &CSingleTxtDlg::OnTick);
    m_timer.start(kTimerPeriodMs);

    connect(m_edit, &QPlainTextEdit::textChanged, this, &CSingleTxtDlg::OnTextEdited);
    connect(m_fromFile, &QRadioButton::clicked, this, [this] { OnSource(true); });
    connect(m_typed, &QRadioButton::clicked, this, [this] { OnSource(false); });
    connect(m_chooseFile, &QPushButton::clicked, this, &CSingleTxtDlg::OnChooseFile);
    connect(m_openFile, &QPushButton::clicked, this, [this] { OpenContentEditor(); });
    connect(m_glaring, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_item) return;
        m_item->SetBeGlaring(on ? 1 : 0);
        CommitChange(QStringLiteral("BeGlaring"));
    });
    connect(m_join, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_text) return;
        m_text->SetIsHeadConnectTail(on ? 1 : 0);
        Commit();
    });
    // Spacing runs from 0 to 1000 and is cut to a whole number: 12.7 stores 12, while 1500 is
    // first brought down to 1000 by TypedInRange. Text that is not a number leaves the item as it
    // was.
    connect(m_letterSpacing, &QLineEdit::textEdited, this, [this] {
        double v = 0;
        if (!m_text || !TypedInRange(m_letterSpacing, 1000, v)) return;
        m_text->SetWordSpacing(int32_t(v));
        Commit();
    });
    connect(m_scroll, &QCheckBox::clicked, this, &CSingleTxtDlg::OnScroll);
    m_scrolling.Connect(this, m_text, m_item);
    connect(m_scrolling.autoUpdate, &QCheckBox::clicked, this, &CSingleTxtDlg::OnAutoUpdate);
    connect(m_dotMatrix, &QCheckBox::clicked, this, &CSingleTxtDlg::OnDotMatrix);
    for (int i = 0; i < 3; ++i)
        connect(m_dot[i], &QRadioButton::clicked, this, [this, i] { OnDotSize(i + 1); });
    connect(m_dotText, &QPushButton::clicked, this, [this] { OnDotColour(false); });
    connect(m_dotBack, &QPushButton::clicked, this, [this] { OnDotColour(true); });
}

// The timer and the listener go first, so neither calls into a page being taken apart. The
// CommitChange called here is this class's own even for a derived page, whose part is already
// destroyed by then.
CSingleTxtDlg::~CSingleTxtDlg() {
    m_timer.stop();
    lt::MessageBus::Forget(this);
    // Typed text never waits in vain for a tick that will not come.
    if (m_pending) CommitChange(QString());
}

void CSingleTxtDlg::SetNode(IPrjNode* node) {
    // A change typed into the previous item reaches the main window under
    // that item, before the page lets go of it.
    if (m_pending && node != Node()) CommitChange(QString());
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_text = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (m_item) m_item->QueryInterface(IID_ISingleLineText, m_text.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item || !m_text) return;

    // Comes before ShowValues, because the page count shown there is read from the pictures.
    MakeFirstPictures(m_item.Get());
    ShowValues();
}

// Also runs after font and scroll changes, not only for a new item. While m_loading is set,
// OnTextEdited ignores the text box, so filling the page does not count as typing.
void CSingleTxtDlg::ShowValues() {
    if (!m_item || !m_text) return;
    m_loading = true;
    lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
    SetText(m_path, source ? source->GetFilePath() : QString());
    {
        const QSignalBlocker quiet(m_edit);
        // setPlainText resets the cursor and the undo history, so an equal text is left alone.
        if (m_edit->toPlainText() != m_text->GetText()) m_edit->setPlainText(m_text->GetText());
    }
    SetChecked(m_glaring, m_item->GetBeGlaring() != 0);
    SetChecked(m_join, m_text->GetIsHeadConnectTail() != 0);
    SetText(m_letterSpacing, QString::number(m_text->GetWordSpacing()));

    LOGFONTW font;
    m_text->GetLogFont(&font);
    LoadPane(m_pane, font, m_text->GetTextColor(), m_item->GetBackColor());
    ColourTextEdit(m_text->GetTextColor(), m_item->GetBackColor());

    const bool fromFile = m_text->GetIsFromFile() != 0;
    SetChecked(fromFile ? m_fromFile : m_typed, true);
    m_edit->setReadOnly(fromFile);
    m_edit->setEnabled(!fromFile);
    m_chooseFile->setEnabled(fromFile);
    m_openFile->setEnabled(fromFile);

    m_scrolling.Show(m_text.Get(), m_item.Get());
    const bool scrolling = m_text->GetIsScroll() != 0;
    SetChecked(m_scroll, scrolling);
    ShowScrollControls(!scrolling);

    ShowPageCount(m_pageCount, m_item.Get());

    // Showing an item must not alter it, so a forced choice is displayed here but not stored.
    ApplyModeRule(false);
    ShowIntervalControls();
    const int32_t wordType = m_text->GetWordType();
    ShowWordType(wordType < 0 ? 0 : wordType);
    m_loading = false;
}

// Mind the inverted flag: true shows the page count and the effects, false the join box and the
// scroll rows.
void CSingleTxtDlg::ShowScrollControls(bool notScrolling) {
    m_join->setVisible(!notScrolling);
    m_scrolling.ShowScrolling(!notScrolling);
    m_pageCountLabel->setVisible(notScrolling);
    m_pageCount->setVisible(notScrolling);
    ShowEffects(notScrolling);
}

// The rule needs all three conditions. An updating, scrolling item with typed text, for instance,
// keeps its stored choice and by count stays enabled. The flags are read back from the item, so a
// handler has to store its change before calling this.
void CSingleTxtDlg::ApplyModeRule(bool store) {
    if (!m_text) return;
    const bool forced = m_item->GetNeedUpdate() && m_text->GetIsScroll() && m_text->GetIsFromFile();
    if (forced && store) m_text->SetIsScrollByTime(1);
    m_scrolling.ShowLengthChoice(forced || m_text->GetIsScrollByTime(), forced);
}

void CSingleTxtDlg::ShowIntervalControls() {
    const bool fromFile = m_text && m_text->GetIsFromFile();
    const bool updating = m_item && m_item->GetNeedUpdate();
    m_scrolling.autoUpdate->setEnabled(fromFile);
    m_scrolling.EnableInterval(updating);
}

// Word type 0 is the system font with its pane; other values show the dot-matrix controls. The
// clamp keeps the array index valid: 1 selects index 0, and a stored 5 is treated as 3 and selects
// index 2.
void CSingleTxtDlg::ShowWordType(int32_t wordType) {
    const bool dots = wordType != 0;
    SetChecked(m_dotMatrix, dots);
    m_pane->setVisible(!dots);
    for (QRadioButton* r : m_dot) r->setVisible(dots);
    m_dotText->setVisible(dots);
    m_dotBack->setVisible(dots);
    if (dots) {
        SetChecked(m_dot[std::clamp(wordType, 1, 3) - 1], true);
        m_dotText->SetColor(ColorRefOf(m_text->GetTextColor()));
        m_dotBack->SetColor(ColorRefOf(m_item->GetBackColor()));
    } else {
        m_pane->setGeometry(m_panePlace->geometry());
    }
}

void CSingleTxtDlg::ColourTextEdit(uint32_t textArgb, uint32_t backArgb) {
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, ToQColor(ColorRefOf(textArgb)));
    pal.setColor(QPalette::Base, ToQColor(ColorRefOf(backArgb)));
    m_edit->setPalette(pal);
}

// The refresh precedes the report, so the main window hears of the change when the new pictures or
// duration are already in place.
HRESULT CSingleTxtDlg::CommitChange(const QString& name) {
    SettleChange();
    return CPropertiesBase::CommitChange(name);
}

// Only the refresh was outstanding, since OnTextEdited has already stored the text. Clearing the
// mark here lets a commit from another control settle the typing too, and the next tick then finds
// nothing to do.
void CSingleTxtDlg::SettleChange() {
    m_pending = false;
    m_ticks = 0;
    RefreshContent();
}

// The frame counter passed along is used only for an item that scrolls by count; the other cases
// do not call it.
void CSingleTxtDlg::RefreshContent() {
    if (!m_item || !m_text) return;
    RefreshTextContent(m_item.Get(), m_text->GetIsScroll() != 0, m_text->GetIsScrollByTime() != 0,
                       m_pageCount, [this](int32_t width, int32_t height, int32_t* frames) {
                           return GetScrollSLTFrameCount(m_text.Get(), FramePeriodMs(), width, height, frames,
                                                         QString());
                       });
}

// Typing does not restart the timer, so the wait is whatever remains of the running second: text
// typed 300 ms before a tick is committed 300 ms later. An edit sets m_ticks to 0 and the next
// tick makes it 1, which is enough, so steady typing is still committed on each tick.
void CSingleTxtDlg::OnTick() {
    if (!m_pending) return;
    ++m_ticks;
    if (m_ticks >= 1) CommitChange(QString());
}

// Each edit goes into the item at once, while the remaking of pictures or scroll length waits for
// the timer instead of running per keystroke.
void CSingleTxtDlg::OnTextEdited() {
    if (m_loading || !m_text) return;
    const QString typed = m_edit->toPlainText();
    if (typed == m_text->GetText()) return;
    m_text->SetText(typed);
    m_pending = true;
    m_ticks = 0;
}

// The flag is stored before ApplyModeRule and ShowIntervalControls, which read it from the item.
// Going back to typed text thus lifts the forced by-time choice and disables the auto-update box.
void CSingleTxtDlg::OnSource(bool fromFile) {
    if (!m_text) return;
    m_edit->setReadOnly(fromFile);
    m_edit->setEnabled(!fromFile);
    m_chooseFile->setEnabled(fromFile);
    m_openFile->setEnabled(fromFile);
    m_text->SetIsFromFile(fromFile ? 1 : 0);
    if (fromFile) {
        lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
        SetText(m_path, source ? source->GetFilePath() : QString());
    }
    ApplyModeRule(true);
    ShowIntervalControls();
    Commit();
}

void CSingleTxtDlg::OnChooseFile() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter || !m_item) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QString::fromLatin1(kFilterText);
    const QStringList chosen = prompter->ChooseFile(request);
    // An empty list, as after a cancelled dialog, leaves the item and the page untouched.
    if (chosen.isEmpty()) return;
    // Clearing fires textChanged, so OnTextEdited empties the text stored in the item as well.
    m_edit->clear();
    SetText(m_path, chosen.first());
    lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
    lt::ComPtr<IFileItem> file;
    if (!source || LT_FAILED(m_item->QueryInterface(IID_IFileItem, file.PutVoid())) || !file) return;
    source->SetFilePath(chosen.first());
    file->SetFileSource(source.Get());
    Commit();
}

// The scroll flag is stored before the commit, because the refresh reads it to choose between page
// pictures and scroll length. ShowValues closes the sequence so that the controls match the item
// again.
void CSingleTxtDlg::OnScroll(bool on) {
    if (!m_text) return;
    ShowScrollControls(!on);
    m_text->SetIsScroll(on ? 1 : 0);
    ScrollEffects(m_item.Get(), on);
    Commit();
    ApplyModeRule(true);
    ShowValues();
}

void CSingleTxtDlg::OnAutoUpdate(bool on) {
    if (!m_item) return;
    m_item->SetNeedUpdate(on ? 1 : 0);
    if (m_item->GetNeedUpdate())
        m_scrolling.ShowLengthChoice(true, true);
    else
        ApplyModeRule(false);
    ShowIntervalControls();
    Commit();
}

// The item's font is read first because ApplyPane overwrites only face, size and style; the other
// LOGFONTW fields keep their values.
void CSingleTxtDlg::OnFontChanged() {
    if (!m_text) return;
    LOGFONTW font;
    m_text->GetLogFont(&font);
    ApplyPane(m_pane, font);
    m_text->SetLogFont(font);
    const uint32_t text = OpaqueArgbOf(m_pane->m_clrText), back = OpaqueArgbOf(m_pane->m_clrBack);
    m_text->SetTextColor(text);
    m_item->SetBackColor(back);
    ColourTextEdit(text, back);
    Commit();
    ShowValues();
}

// The colours are handed from the pane to the two buttons or back, so they survive a change of
// font kind. Switching on starts with word type 2, the button at index 1. Checking that button
// does not run OnDotSize, so the word type is stored here, and only when it differs.
void CSingleTxtDlg::OnDotMatrix(bool on) {
    if (!m_text) return;
    int32_t wordType = 0;
    if (on) {
        wordType = 2;
        m_dotText->SetColor(m_pane->m_clrText);
        m_dotBack->SetColor(m_pane->m_clrBack);
    } else {
        m_pane->m_clrText = m_dotText->GetColor();
        m_pane->m_clrBack = m_dotBack->GetColor();
        m_pane->UpdateShow();
    }
    m_pane->setVisible(!on);
    if (!on) m_pane->setGeometry(m_panePlace->geometry());
    for (QRadioButton* r : m_dot) r->setVisible(on);
    m_dotText->setVisible(on);
    m_dotBack->setVisible(on);
    if (on) SetChecked(m_dot[1], true);
    if (m_text->GetWordType() != wordType) {
        m_text->SetWordType(wordType);
        Commit();
    }
}

void CSingleTxtDlg::OnDotSize(int32_t wordType) {
    if (!m_text || m_text->GetWordType() == wordType) return;
    m_text->SetWordType(wordType);
    Commit();
}

void CSingleTxtDlg::OnDotColour(bool back) {
    if (!m_text) return;
    uint32_t argb = 0;
    // Without a chosen colour neither the item nor the text box changes.
    if (!ChooseButtonColour(back ? m_dotBack : m_dotText, argb)) return;
    if (back)
        m_item->SetBackColor(argb);
    else
        m_text->SetTextColor(argb);
    ColourTextEdit(m_text->GetTextColor(), m_item->GetBackColor());
    Commit();
}

void CSingleTxtDlg::resizeEvent(QResizeEvent* event) {
    CEffectsPage::resizeEvent(event);
    // A hidden pane can be skipped, since it takes the frame's geometry again when it is shown.
    if (m_text && m_pane->isVisible()) m_pane->setGeometry(m_panePlace->geometry());
}

}  // namespace lt::editor
