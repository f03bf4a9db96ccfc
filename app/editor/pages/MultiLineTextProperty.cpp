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
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

namespace {

constexpr char kFilterRtf[] = "(*.RTF)|*.RTF||";
constexpr char kFilterText[] = "(*.txt)|*.txt||";

lt::ComPtr<IFileSource> SourceOf(IItem* item) {
    lt::ComPtr<IFileSource> source;
    lt::ComPtr<IFileItem> file;
    if (item && LT_SUCCEEDED(item->QueryInterface(IID_IFileItem, file.PutVoid())) && file)
        file->GetFileSource(source.Put());
    return source;
}

template <class W>
void SetChecked(W* w, bool on) {
    const QSignalBlocker quiet(w);
    w->setChecked(on);
}

void SetText(QLineEdit* edit, const QString& text) {
    const QSignalBlocker quiet(edit);
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

CMultiLineTextProperty::CMultiLineTextProperty(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    auto* pathLabel = Numbered(new QLabel(this), 1657);
    m_path = Numbered(new QLineEdit(this), kPath);
    m_path->setReadOnly(true);
    m_chooseFile = Numbered(new QPushButton(this), kChooseFile);
    m_openFile = Numbered(new QPushButton(this), kOpenFile);
    auto* alphaLabel = Numbered(new QLabel(this), 1653);
    m_alpha = Numbered(new QSlider(Qt::Horizontal, this), kAlpha);
    m_alphaText = Numbered(new QLabel(this), kAlphaText);
    m_pageCountLabel = Numbered(new QLabel(this), kPageCountLabel);
    m_pageCount = Numbered(new QLineEdit(this), kPageCount);
    m_pageCount->setReadOnly(true);
    m_scroll = Numbered(new QCheckBox(this), kScroll);
    m_centre = Numbered(new QCheckBox(this), kCentre);
    m_autoUpdate = Numbered(new QCheckBox(this), kAutoUpdate);
    m_intervalLabel = Numbered(new QLabel(this), kIntervalLabel);
    m_interval = Numbered(DigitsEdit(this), kInterval);
    m_intervalUnit = Numbered(new QLabel(this), kIntervalUnit);
    m_playGroup = Numbered(new QLabel(this), kPlayGroup);
    m_byTime = Numbered(new QRadioButton(this), kByTime);
    m_byCount = Numbered(new QRadioButton(this), kByCount);
    m_playLength = Numbered(DigitsEdit(this), kPlayLength);
    m_repeatCount = Numbered(DigitsEdit(this), kRepeatCount);
    m_playLengthUnit = Numbered(new QLabel(this), kPlayLengthUnit);
    m_repeatUnit = Numbered(new QLabel(this), kRepeatUnit);
    m_speedGroup = Numbered(new QLabel(this), kSpeedGroup);
    m_speedByTime = Numbered(new QRadioButton(this), kSpeedByTime);
    m_speedByFrame = Numbered(new QRadioButton(this), kSpeedByFrame);
    m_speed = Numbered(new QLineEdit(this), kSpeed);
    m_frameSpeed = Numbered(new QLineEdit(this), kFrameSpeed);
    m_speedUnit = Numbered(new QLabel(this), kSpeedUnit);
    m_frameSpeedUnit = Numbered(new QLabel(this), kFrameSpeedUnit);
    m_backLabel = Numbered(new QLabel(this), kBackLabel);
    m_back = Numbered(new CButtonColor(this), kBack);
    m_panePlace = Numbered(new QFrame(this), kPanePlace);
    for (auto [a, b] : {std::pair{m_byTime, m_byCount}, std::pair{m_speedByTime, m_speedByFrame}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    m_alpha->setRange(0, 100);
    m_alpha->setTickInterval(4);
    m_alpha->setTickPosition(QSlider::TicksBelow);

    m_pane = new CCustomFont(&lt::ui::Translator(), this);
    m_pane->CreateIt(this);
    m_panePlace->setMinimumSize(m_pane->size());

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(pathLabel, row, 0);
    grid->addWidget(m_path, row, 1, 1, 3);
    grid->addWidget(m_chooseFile, row, 4);
    grid->addWidget(m_openFile, row++, 5);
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
    grid->addWidget(m_autoUpdate, row, 0);
    grid->addWidget(m_intervalLabel, row, 1);
    grid->addWidget(m_interval, row, 2);
    grid->addWidget(m_intervalUnit, row++, 3);
    grid->addWidget(m_playGroup, row, 0);
    grid->addWidget(m_byTime, row, 1);
    grid->addWidget(m_playLength, row, 2);
    grid->addWidget(m_playLengthUnit, row, 3);
    grid->addWidget(m_byCount, row + 1, 1);
    grid->addWidget(m_repeatCount, row + 1, 2);
    grid->addWidget(m_repeatUnit, row + 1, 3);
    row += 2;
    grid->addWidget(m_speedGroup, row, 0);
    grid->addWidget(m_speedByTime, row, 1);
    grid->addWidget(m_speed, row, 2);
    grid->addWidget(m_speedUnit, row, 3);
    grid->addWidget(m_speedByFrame, row + 1, 1);
    grid->addWidget(m_frameSpeed, row + 1, 2);
    grid->addWidget(m_frameSpeedUnit, row + 1, 3);

    // The effects block lies over this frame, which only keeps its place.
    m_effectFrame = Numbered(new QFrame(this), kEffectFrame);
    m_effects = new CEffectDlg(this);
    m_effectFrame->setMinimumSize(m_effects->sizeHint());
    QSizePolicy keep = m_effectFrame->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_effectFrame->setSizePolicy(keep);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(m_effectFrame);
    column->addStretch();
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_effectFrame->hide();

    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == lt::kMsgFontChanged) OnFontChanged();
        return 0;
    });
    connect(m_alpha, &QSlider::valueChanged, this, [this](int p) {
        if (!m_item) return;
        m_item->SetAlpha(float(p) / 100.0f);
        m_alphaText->setText(QStringLiteral("%1%").arg(p));
        CommitChange(QStringLiteral("Alhpa"));
    });
    connect(m_chooseFile, &QPushButton::clicked, this, &CMultiLineTextProperty::OnChooseFile);
    connect(m_openFile, &QPushButton::clicked, this, [this] { OpenContentEditor(); });
    connect(m_byTime, &QRadioButton::clicked, this, [this] {
        if (!m_text) return;
        m_playLength->setEnabled(true);
        m_playLengthUnit->setEnabled(true);
        m_repeatCount->setEnabled(false);
        m_repeatUnit->setEnabled(false);
        m_text->SetIsScrollByTime(1);
        Commit();
    });
    connect(m_byCount, &QRadioButton::clicked, this, [this] {
        if (!m_text) return;
        m_playLength->setEnabled(false);
        m_playLengthUnit->setEnabled(false);
        m_repeatCount->setEnabled(true);
        m_repeatUnit->setEnabled(true);
        m_text->SetIsScrollByTime(0);
        Commit();
    });
    connect(m_playLength, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const int64_t seconds = m_playLength->text().toLongLong(&ok);
        if (!m_text || !ok) return;
        m_text->SetPlayLenth(int32_t(std::min<int64_t>(seconds * 1000, INT32_MAX)));
        Commit();
    });
    connect(m_repeatCount, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const int32_t count = m_repeatCount->text().toInt(&ok);
        if (!m_text || !ok) return;
        m_text->SetRepeatCount(count);
        Commit();
    });
    connect(m_scroll, &QCheckBox::clicked, this, &CMultiLineTextProperty::OnScroll);
    connect(m_autoUpdate, &QCheckBox::clicked, this, &CMultiLineTextProperty::OnAutoUpdate);
    connect(m_interval, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const int64_t seconds = m_interval->text().toLongLong(&ok);
        if (!m_item || !ok) return;
        m_item->SetUpdateInterval(int32_t(std::min<int64_t>(seconds * 1000, INT32_MAX)));
        CommitChange(QStringLiteral("UpdateInterval"));
    });
    for (auto [radio, byFrame] : {std::pair{m_speedByTime, 0}, std::pair{m_speedByFrame, 1}})
        connect(radio, &QRadioButton::clicked, this, [this, byFrame = byFrame] {
            if (!m_text || m_text->GetIfSpeedByFrame() == byFrame) return;
            m_text->SetIfSpeedByFrame(byFrame);
            m_speed->setEnabled(!byFrame);
            m_speedUnit->setEnabled(!byFrame);
            m_frameSpeed->setEnabled(byFrame);
            m_frameSpeedUnit->setEnabled(byFrame);
            Commit();
        });
    connect(m_speed, &QLineEdit::textEdited, this, [this] {
        double v = 0;
        if (!m_text || !TypedInRange(m_speed, 200, v)) return;
        m_text->SetSpeed(float(v));
        Commit();
    });
    connect(m_frameSpeed, &QLineEdit::textEdited, this, [this] {
        double v = 0;
        if (!m_text || !TypedInRange(m_frameSpeed, 8, v)) return;
        m_text->SetSpeedByFrame(float(v));
        Commit();
    });
    connect(m_centre, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_text) return;
        m_text->SetCenteralAlign(on ? 1 : 0);
        Commit();
    });
    connect(m_back, &QPushButton::clicked, this, &CMultiLineTextProperty::OnBackColour);
}

CMultiLineTextProperty::~CMultiLineTextProperty() {
    lt::MessageBus::Forget(this);
}

void CMultiLineTextProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_item = nullptr;
    m_text = nullptr;
    if (node) node->QueryInterface(IID_IItem, m_item.PutVoid());
    if (m_item) m_item->QueryInterface(IID_IMultiLineText, m_text.PutVoid());
    m_effects->SetItem(m_item.Get());
    if (!m_item || !m_text) return;

    // The page pictures are made once, when the item is first shown.
    lt::ComPtr<IMultiPic> pages;
    if (m_item->IsMultiPic() && LT_SUCCEEDED(m_item->GetMultiPic(pages.Put())) && pages &&
        pages->GetFilePath().isEmpty()) {
        int32_t width = 0, height = 0;
        RegionSizeOf(m_item.Get(), width, height);
        DoMultiPicGen(m_item.Get(), width, height, QString(), nullptr);
    }
    ShowValues();
    ApplyModeRule();
}

void CMultiLineTextProperty::ShowValues() {
    if (!m_item || !m_text) return;
    lt::ComPtr<IFileSource> source = SourceOf(m_item.Get());
    SetText(m_path, source ? source->GetFilePath() : QString());

    // A rich text brings its own fonts: only its background is the page's.
    const bool rich = m_text->GetSourceType() == 1;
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
        const QSignalBlocker quiet(m_alpha);
        m_alpha->setValue(percent);
    }
    m_alphaText->setText(QStringLiteral("%1%").arg(percent));

    const bool byTime = m_text->GetIsScrollByTime() != 0;
    SetChecked(byTime ? m_byTime : m_byCount, true);
    m_playLength->setEnabled(byTime);
    m_playLengthUnit->setEnabled(byTime);
    m_repeatCount->setEnabled(!byTime);
    m_repeatUnit->setEnabled(!byTime);
    SetText(m_playLength, QString::number(m_text->GetPlayLenth() / 1000));
    SetText(m_repeatCount, QString::number(m_text->GetRepeatCount()));
    const bool scrolling = m_text->GetIsScroll() != 0;
    SetChecked(m_scroll, scrolling);
    ShowScrollControls(!scrolling);

    const bool updating = m_item->GetNeedUpdate() != 0;
    m_intervalLabel->setEnabled(updating);
    m_interval->setEnabled(updating);
    m_intervalUnit->setEnabled(updating);

    lt::ComPtr<IMultiPic> pages;
    m_item->GetMultiPic(pages.Put());
    SetText(m_pageCount, QString::number(pages ? pages->GetPicCount() : 0));
    SetChecked(m_autoUpdate, updating);
    SetText(m_interval, QString::number(m_item->GetUpdateInterval() / 1000));
    const bool byFrame = m_text->GetIfSpeedByFrame() != 0;
    SetChecked(byFrame ? m_speedByFrame : m_speedByTime, true);
    SetText(m_speed, QString::number(m_text->GetSpeed()));
    SetText(m_frameSpeed, QString::number(m_text->GetSpeedByFrame()));
    m_speed->setEnabled(!byFrame);
    m_speedUnit->setEnabled(!byFrame);
    m_frameSpeed->setEnabled(byFrame);
    m_frameSpeedUnit->setEnabled(byFrame);
    m_centre->setVisible(!scrolling);
    SetChecked(m_centre, m_text->GetCenteralAlign() != 0);
}

void CMultiLineTextProperty::ShowScrollControls(bool notScrolling) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_playGroup, m_byTime, m_byCount, m_playLength,
                                                      m_repeatCount, m_playLengthUnit, m_repeatUnit,
                                                      m_speedGroup, m_speedByTime, m_speedByFrame, m_speed,
                                                      m_frameSpeed, m_speedUnit, m_frameSpeedUnit})
        w->setVisible(!notScrolling);
    m_pageCountLabel->setVisible(notScrolling);
    m_pageCount->setVisible(notScrolling);
    m_effects->setVisible(notScrolling);
    if (notScrolling) m_effects->setGeometry(m_effectFrame->geometry());
}

void CMultiLineTextProperty::ApplyModeRule() {
    if (!m_text) return;
    const bool forced = m_item->GetNeedUpdate() && m_text->GetIsScroll();
    if (forced) m_text->SetIsScrollByTime(1);
    const bool byTime = forced || m_text->GetIsScrollByTime();
    SetChecked(byTime ? m_byTime : m_byCount, true);
    m_byCount->setEnabled(!forced);
    m_playLength->setEnabled(byTime);
    m_playLengthUnit->setEnabled(byTime);
    m_repeatCount->setEnabled(!byTime);
    m_repeatUnit->setEnabled(!byTime);
}

HRESULT CMultiLineTextProperty::CommitChange(const QString& name) {
    RefreshContent();
    return CPropertiesBase::CommitChange(name);
}

void CMultiLineTextProperty::RefreshContent() {
    if (!m_item || !m_text) return;
    int32_t width = 0, height = 0;
    if (!RegionSizeOf(m_item.Get(), width, height)) return;
    if (m_text->GetIsScroll()) {
        // Scrolling by time plays for the play length, which is its duration.
        if (m_text->GetIsScrollByTime()) return;
        int32_t frames = 0;
        const HRESULT hr =
            GetScrollMLTFrameCount(m_text.Get(), FramePeriodMs(), width, height, &frames, ProjectFolder());
        SetScrollDuration(m_item.Get(), hr, frames);
        return;
    }
    DoMultiPicGen(m_item.Get(), width, height, QString(), nullptr);
    lt::ComPtr<IMultiPic> pages;
    m_item->GetMultiPic(pages.Put());
    SetText(m_pageCount, QString::number(pages ? pages->GetPicCount() : 0));
}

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

void CMultiLineTextProperty::OnScroll(bool on) {
    if (!m_text) return;
    ShowScrollControls(!on);
    m_text->SetIsScroll(on ? 1 : 0);
    if (on)
        m_item->ClearEffects();
    else
        m_item->ResetEffectTypes();
    m_centre->setVisible(!on);
    m_effects->LoadFromItem();
    ApplyModeRule();
    Commit();
}

void CMultiLineTextProperty::OnAutoUpdate(bool on) {
    if (!m_item || !m_text) return;
    m_item->SetNeedUpdate(on ? 1 : 0);
    const bool updating = m_item->GetNeedUpdate() != 0;
    if (updating) m_text->SetIsScrollByTime(1);
    const bool byTime = updating || m_text->GetIsScrollByTime();
    SetChecked(byTime ? m_byTime : m_byCount, true);
    m_byCount->setEnabled(!updating);
    m_playLength->setEnabled(byTime);
    m_playLengthUnit->setEnabled(byTime);
    m_repeatCount->setEnabled(!byTime);
    m_repeatUnit->setEnabled(!byTime);
    m_intervalLabel->setEnabled(updating);
    m_interval->setEnabled(updating);
    m_intervalUnit->setEnabled(updating);
    Commit();
}

void CMultiLineTextProperty::OnBackColour() {
    if (!m_item) return;
    uint32_t argb = 0;
    if (!ChooseButtonColour(m_back, argb)) return;
    m_item->SetBackColor(argb);
    Commit();
}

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

void CMultiLineTextProperty::resizeEvent(QResizeEvent* event) {
    CPropertiesBase::resizeEvent(event);
    m_effects->setGeometry(m_effectFrame->geometry());
    if (m_pane->isVisible()) m_pane->setGeometry(m_panePlace->geometry());
}

}  // namespace lt::editor
