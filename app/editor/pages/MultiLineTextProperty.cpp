/*
 * Edits a multi-line text item through two interfaces of one node, which SetNode fetches before it
 * fills the controls. The handlers write their value into the item and then commit; the
 * CommitChange override renews the page pictures or the scroll length before the change is passed
 * on. Whether the item scrolls decides which controls show, and source type 1 swaps the font pane
 * for a background colour button. The pane reports over the message bus, so the page listens from
 * its constructor and signs off in its destructor.
 */
#include "MultiLineTextProperty.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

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

// Caption and pattern pairs split by bars. OnChooseFile offers this one for source type 1 and the
// text filter for any other type.
constexpr char kFilterRtf[] = "(*.RTF)|*.RTF||";
constexpr char kFilterText[] = "(*.txt)|*.txt||";

}  // namespace

CMultiLineTextProperty::CMultiLineTextProperty(QWidget* parent) : CEffectsPage(kPage, kDialogId, parent) {
    auto* pathLabel = Numbered(new QLabel(this), 1657);
    m_path = ReadOnlyEdit(this, kPath);
    m_chooseFile = Numbered(new QPushButton(this), kChooseFile);
    m_openFile = Numbered(new QPushButton(this), kOpenFile);
    auto* alphaLabel = Numbered(new QLabel(this), 1653);
    m_alpha = PercentSlider(this, kAlpha);
    m_alphaText = Numbered(new QLabel(this), kAlphaText);
    m_pageCountLabel = Numbered(new QLabel(this), kPageCountLabel);
    m_pageCount = ReadOnlyEdit(this, kPageCount);
    m_scroll = Numbered(new QCheckBox(this), kScroll);
    m_centre = Numbered(new QCheckBox(this), kCentre);
    m_scrolling.Make(this, kByTime, kByCount);
    m_backLabel = Numbered(new QLabel(this), kBackLabel);
    m_back = Numbered(new CButtonColor(this), kBack);
    m_panePlace = Numbered(new QFrame(this), kPanePlace);

    m_pane = new CCustomFont(&lt::ui::Translator(), this);
    m_pane->CreateIt(this);
    // The pane never enters the grid. The empty frame reserves its space there, and ShowValues and
    // resizeEvent lay the pane over the frame's geometry.
    m_panePlace->setMinimumSize(m_pane->size());

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(pathLabel, row, 0);
    grid->addWidget(m_path, row, 1, 1, 3);
    grid->addWidget(m_chooseFile, row, 4);
    grid->addWidget(m_openFile, row++, 5);
    // The row is not advanced here: the pane's frame and the background colour controls share row
    // 1, and ShowValues shows either the pane or the colour controls.
    grid->addWidget(m_panePlace, row, 0, 1, 6);
    grid->addWidget(m_backLabel, row, 0);
    grid->addWidget(m_back, row++, 1);
    grid->addWidget(alphaLabel, row, 0);
    grid->addWidget(m_alpha, row, 1, 1, 3);
    grid->addWidget(m_alphaText, row, 4);
    ++row;
    grid->addWidget(m_scroll, row, 0);
    grid->addWidget(m_centre, row, 1);
    grid->addWidget(m_pageCountLabel, row, 2);
    grid->addWidget(m_pageCount, row++, 3);
    m_scrolling.LayOutInterval(grid, row++, 0);
    m_scrolling.LayOutRows(grid, row);

    AddEffectsColumn(grid);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == lt::kMsgFontChanged) OnFontChanged();
        return 0;
    });
    // Slider position 40 stores an alpha of 0.4. valueChanged also fires when code moves the
    // slider, which is why ShowValues blocks it.
    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(p));
        CommitChange(QStringLiteral("Alhpa"));
    });
    connect(m_chooseFile, &QPushButton::clicked, this, &CMultiLineTextProperty::OnChooseFile);
    connect(m_openFile, &QPushButton::clicked, this, [this] { OpenContentEditor(); });
    m_scrolling.Connect(this, m_text, m_item);
    // clicked comes from the user only, so the SetChecked calls in ShowValues do not run these
    // handlers.
    connect(m_scroll, &QCheckBox::clicked, this, &CMultiLineTextProperty::OnScroll);
    connect(m_scrolling.autoUpdate, &QCheckBox::clicked, this, &CMultiLineTextProperty::OnAutoUpdate);
    connect(m_centre, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_text) return;
        m_text->SetCenteralAlign(on ? 1 : 0);
        Commit();
    });
    connect(m_back, &QPushButton::clicked, this, &CMultiLineTextProperty::OnBackColour);
}

// The listener captured this page, so it has to leave the bus before the page is gone.
CMultiLineTextProperty::~CMultiLineTextProperty() {
    lt::MessageBus::Forget(this);
}

// Both pointers are cleared first, so a null node or one of another kind leaves m_text null and
// the text handlers return early. m_text is only ever obtained from m_item, hence a set m_text
// implies a set m_item; ApplyModeRule and OnFontChanged rely on that.
void CMultiLineTextProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_text = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (m_item) m_item->QueryInterface(IID_IMultiLineText, m_text.PutVoid());
    // Comes before the early return so that the effects part also hears of a null item and drops
    // the previous one.
    m_effects->SetItem(m_item.Get());
    if (!m_item || !m_text) return;

    MakeFirstPictures(m_item.Get());
    ShowValues();
    // Runs after ShowValues because it may overrule the stored length choice that was just shown.
    ApplyModeRule();
}

void CMultiLineTextProperty::ShowValues() {
    if (!m_item || !m_text) return;
    lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
    SetText(m_path, source ? source->GetFilePath() : QString());

    // A rich text brings its own fonts: only its background is the page's.
    const bool rich = m_text->GetSourceType() == 1;
    // The hidden pane misses resizes, so it is placed again before it can become visible.
    m_pane->setGeometry(m_panePlace->geometry());
    m_pane->setVisible(!rich);
    m_backLabel->setVisible(rich);
    m_back->setVisible(rich);
    LOGFONTW font;
    m_text->GetLogFont(&font);
    LoadPane(m_pane, font, m_text->GetTextColor(), m_item->GetBackColor());
    m_back->SetColor(ColorRefOf(m_item->GetBackColor()));

    const int32_t percent = PercentOf(m_item->GetAlpha());
    {
        // Without the blocker, merely selecting an item would run the slider's handler: an alpha
        // of 0.333 shows as 33 and would be written back as 0.33 and committed.
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));

    m_scrolling.ShowLength(m_text->GetIsScrollByTime() != 0);
    m_scrolling.Show(m_text.Get(), m_item.Get());
    const bool scrolling = m_text->GetIsScroll() != 0;
    SetChecked(m_scroll, scrolling);
    // The argument is the inverse of the flag: page count and effects belong to an item that does
    // not scroll.
    ShowScrollControls(!scrolling);

    m_scrolling.EnableInterval(m_item->GetNeedUpdate() != 0);

    ShowPageCount(m_pageCount, m_item.Get());
    m_centre->setVisible(!scrolling);
    SetChecked(m_centre, m_text->GetCenteralAlign() != 0);
}

void CMultiLineTextProperty::ShowScrollControls(bool notScrolling) {
    m_scrolling.ShowScrolling(!notScrolling);
    m_pageCountLabel->setVisible(notScrolling);
    m_pageCount->setVisible(notScrolling);
    ShowEffects(notScrolling);
}

// With updating and scrolling both on, a stored choice of by count is overwritten with by time and
// the choice is shown as forced. With either one off, forced is false, nothing is written and the
// stored choice is shown. Callers must have stored the scroll flag before, since it is read back
// from the item.
void CMultiLineTextProperty::ApplyModeRule() {
    if (!m_text) return;
    const bool forced = m_item->GetNeedUpdate() && m_text->GetIsScroll();
    if (forced) m_text->SetIsScrollByTime(1);
    m_scrolling.ShowLengthChoice(forced || m_text->GetIsScrollByTime(), forced);
}

// The refresh goes first, so that whoever is told of the change finds content that already matches
// the new settings.
HRESULT CMultiLineTextProperty::CommitChange(const QString& name) {
    RefreshContent();
    return CPropertiesBase::CommitChange(name);
}

void CMultiLineTextProperty::RefreshContent() {
    if (!m_item || !m_text) return;
    RefreshTextContent(m_item.Get(), m_text->GetIsScroll() != 0, m_text->GetIsScrollByTime() != 0,
                       m_pageCount, [this](int32_t width, int32_t height, int32_t* frames) {
                           // The shared helper is handed the item but not the text interface, so
                           // the lambda supplies it together with the frame period and the project
                           // folder.
                           return GetScrollMLTFrameCount(m_text.Get(), FramePeriodMs(), width, height, frames,
                                                         ProjectFolder());
                       });
}

// Both the file source and the file interface are obtained before anything is written, so a
// failure or a cancelled prompt leaves the item as it was. The path shown afterwards is read back
// from the source, not taken from the prompt.
void CMultiLineTextProperty::OnChooseFile() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter || !m_item || !m_text) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QString::fromLatin1(m_text->GetSourceType() == 1 ? kFilterRtf : kFilterText);
    const QStringList chosen = prompter->ChooseFile(request);
    if (chosen.isEmpty()) return;
    lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
    lt::ComPtr<IFileItem> file;
    if (!source || LT_FAILED(m_item->QueryInterface(IID_IFileItem, file.PutVoid())) || !file) return;
    source->SetRelativePath(chosen.first());
    file->SetFileSource(source.Get());
    SetText(m_path, source->GetFilePath());
    Commit();
}

// The new flag has to be in the item before ApplyModeRule and Commit, as the mode rule and the
// content refresh both read it from there.
void CMultiLineTextProperty::OnScroll(bool on) {
    if (!m_text) return;
    ShowScrollControls(!on);
    m_text->SetIsScroll(on ? 1 : 0);
    m_centre->setVisible(!on);
    ScrollEffects(m_item.Get(), on);
    ApplyModeRule();
    Commit();
}

void CMultiLineTextProperty::OnAutoUpdate(bool on) {
    if (!m_item || !m_text) return;
    m_item->SetNeedUpdate(on ? 1 : 0);
    // Read back rather than taken from the argument, so the controls follow what the item
    // accepted.
    const bool updating = m_item->GetNeedUpdate() != 0;
    if (updating) m_text->SetIsScrollByTime(1);
    m_scrolling.ShowLengthChoice(updating || m_text->GetIsScrollByTime(), updating);
    m_scrolling.EnableInterval(updating);
    Commit();
}

void CMultiLineTextProperty::OnBackColour() {
    if (!m_item) return;
    uint32_t argb = 0;
    if (!ChooseButtonColour(m_back, argb)) return;
    m_item->SetBackColor(argb);
    Commit();
}

// Starts from the stored font and lets the pane's settings go over it. The final ShowValues loads
// the pane again from what the item now holds.
void CMultiLineTextProperty::OnFontChanged() {
    if (!m_text) return;
    LOGFONTW font;
    m_text->GetLogFont(&font);
    ApplyPane(m_pane, font);
    m_text->SetLogFont(font);
    m_text->SetTextColor(OpaqueArgbOf(m_pane->m_clrText));
    m_item->SetBackColor(OpaqueArgbOf(m_pane->m_clrBack));
    Commit();
    ShowValues();
}

// A hidden pane is skipped, as ShowValues places it before showing it.
void CMultiLineTextProperty::resizeEvent(QResizeEvent* event) {
    CEffectsPage::resizeEvent(event);
    if (m_pane->isVisible()) m_pane->setGeometry(m_panePlace->geometry());
}

}  // namespace lt::editor
