/*
 * Edits a clock item through a general part on top and, below it, one of two pages: the dial or
 * the digital text. CClockProperty passes its node to CTimeMainDlg and has ShowLower build the
 * page that fits the clock's kind. Choosing a style in CTimeMainDlg writes the clock, then sends
 * kMsgStyleChanged to the parent, which brings up the matching lower page. The lower pages keep
 * m_record, a pointer to the record the clock hands out, and change its fields in place before
 * CommitChange. FillPanel and TakePanel carry the font between such a record and the font panel.
 */
#include "ClockProperty.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "Numbered.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

namespace {

const QString kAnyParam = QStringLiteral("AnyParam");
constexpr uint32_t kMsgFontChanged = 1251;

// Gives an empty pointer for a null node or one that has no IItem, so callers test the result
// before using it.
lt::ComPtr<IItem> ItemOf(IPrjNode* node) {
    lt::ComPtr<IItem> item;
    if (node) node->QueryInterface(IID_IItem, item.PutVoid());
    return item;
}

// The clock records keep their text colour as 0x00RRGGBB.
uint32_t RgbOf(COLORREF colour) {
    // Red is 0x000000FF as a COLORREF and 0x00FF0000 in the record; the mask clears the top byte,
    // where an opaque colour has its alpha.
    return OpaqueArgbOf(colour) & 0x00FFFFFFu;
}

// Works for both the dial and the digital record, which use the same names for their font fields.
// UpdateShow comes last so that it works on the new values.
template <class Record>
void FillPanel(CCustomFont* panel, const Record& r) {
    panel->m_bBold = r.bBold ? 1 : 0;
    panel->m_bItalic = r.bItalic ? 1 : 0;
    panel->m_bUnderline = r.bUnderline ? 1 : 0;
    panel->m_strFontName = QString::fromUtf16(r.Name);
    panel->m_nFontSize = FontHeightToPointSize(r.ftSize);
    panel->m_clrText = ColorRefOf(r.ftColor);
    panel->UpdateShow();
}

template <class Record>
void TakePanel(const CCustomFont* panel, Record& r) {
    r.bBold = panel->m_bBold ? 1 : 0;
    // Bold is stored twice, as a flag and as a weight, 700 being bold and 400 normal on the usual
    // scale; both are written here so that they agree.
    r.Weight = panel->m_bBold ? 700 : 400;
    r.bItalic = panel->m_bItalic ? 1 : 0;
    r.bUnderline = panel->m_bUnderline ? 1 : 0;
    // Clearing the whole array first ends the new name with a zero. Otherwise Arial copied over
    // Calibri would read back as Arialri.
    std::fill(std::begin(r.Name), std::end(r.Name), u'\0');
    const QString face = panel->m_strFontName.left(31);
    std::copy(face.utf16(), face.utf16() + face.size(), r.Name);
    r.ftSize = PointSizeToFontHeight(panel->m_nFontSize);
    r.ftColor = RgbOf(panel->m_clrText);
}

CCustomFont* MakePanel(QWidget* page) {
    auto* panel = new CCustomFont(&lt::ui::Translator(), page);
    panel->SetIsShowBackColor(0);
    panel->CreateIt(page);
    return panel;
}

}  // namespace

// ---- general sub-page -----------------------------------------------------

CTimeMainDlg::CTimeMainDlg(QWidget* parent) : CPropertiesBase(CClockProperty::kPage, kDialogId, parent) {
    m_style = Numbered(new QComboBox(this), kStyle);
    m_ahead = Numbered(new QRadioButton(this), kAhead);
    m_behind = Numbered(new QRadioButton(this), kBehind);
    const int ids[4] = {kDays, kHours, kMinutes, kSeconds};
    for (int i = 0; i < 4; ++i) m_parts[i] = Numbered(DigitsEdit(this), ids[i]);
    m_background = Numbered(new CButtonColor(this), kBackground);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_style, 0, 0, 1, 3);
    grid->addWidget(m_background, 0, 3);
    grid->addWidget(m_ahead, 1, 0);
    grid->addWidget(m_behind, 1, 1);
    for (int i = 0; i < 4; ++i) grid->addWidget(m_parts[i], 2, i);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    for (int i = 0; i < 4; ++i)
        m_style->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_CLOCK%1").arg(i)));

    for (QLineEdit* part : m_parts) connect(part, &QLineEdit::textEdited, this, [this] { OnOffset(); });
    connect(m_ahead, &QRadioButton::clicked, this, [this] { OnOffset(); });
    connect(m_behind, &QRadioButton::clicked, this, [this] { OnOffset(); });
    connect(m_style, &QComboBox::activated, this, [this](int position) { OnStyle(position); });
    connect(m_background, &QPushButton::clicked, this, [this] {
        uint32_t argb = 0;
        if (ChooseButtonColour(m_background, argb))
            if (lt::ComPtr<IItem> item = ItemOf(Node())) item->SetBackColor(argb);
        CommitChange(kAnyParam);
    });
}

void CTimeMainDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_clock = nullptr;
    if (node) node->QueryInterface(IID_IClock, m_clock.PutVoid());
    if (!m_clock) return;
    // Held in 64 bits so that negating the lowest 32-bit value does not overflow.
    const int64_t offset = m_clock->GetOffset();
    const int64_t magnitude = offset < 0 ? -offset : offset;
    (offset < 0 ? m_behind : m_ahead)->setChecked(true);
    // The sign goes to the radio buttons and the fields show the magnitude. An offset of -93784
    // checks m_behind and gives 1 day, 2 hours, 3 minutes and 4 seconds; an offset of 0 checks
    // m_ahead.
    m_parts[0]->setText(QString::number(magnitude / 86400));
    m_parts[1]->setText(QString::number(magnitude % 86400 / 3600));
    m_parts[2]->setText(QString::number(magnitude % 3600 / 60));
    m_parts[3]->setText(QString::number(magnitude % 60));
    if (lt::ComPtr<IItem> item = ItemOf(node)) m_background->SetColor(ColorRefOf(item->GetBackColor()));
    const int32_t style = m_clock->GetDigitalClock()->DateStyle;
    // Mirrors OnStyle: the dial is position 0, and a digital clock's DateStyle of 1 to 3 is its
    // own position. Other values of DateStyle fall back to 0, which keeps the index inside the
    // list.
    m_style->setCurrentIndex(m_clock->GetIsAnolog() || style < 1 || style > 3 ? 0 : style);
}

// Rebuilds the whole offset from the four fields and the sign on each edit. Nothing is stored
// until all four fields have passed, so while one is empty during retyping the clock keeps its
// last offset. Fields of 1, 2, 3 and 4 add up to 86400 + 7200 + 180 + 4 = 93784, negated when
// m_behind is checked.
void CTimeMainDlg::OnOffset() {
    if (!m_clock) return;
    static constexpr int64_t kLimits[4] = {std::numeric_limits<int32_t>::max(), 23, 59, 59};
    static constexpr int64_t kUnits[4] = {86400, 3600, 60, 1};
    int64_t seconds = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int64_t v = m_parts[i]->text().toLongLong(&ok);
        // A field outside its range is not taken, as the dialog's checks refuse it.
        if (!ok || v < 0 || v > kLimits[i]) return;
        seconds += v * kUnits[i];
    }
    if (m_behind->isChecked()) seconds = -seconds;
    // Worked in 64 bits: 30,000 days do not fit the stored 32.
    seconds = std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max());
    // The clamp stops at 2147483647 seconds, which is 24855 days, 3 hours, 14 minutes and 7
    // seconds; the fields go on showing what was typed.
    m_clock->SetOffset(int32_t(seconds));
    CommitChange(kAnyParam);
}

void CTimeMainDlg::OnStyle(int position) {
    if (!m_clock) return;
    if (position == 0) {
        m_clock->SetIsAnolog(1);
    } else {
        m_clock->SetIsAnolog(0);
        // Both lower pages edit the same clock text, so picking a digital style clears it, even
        // when going from one digital style to another.
        m_clock->SetText(QString());
        m_clock->GetDigitalClock()->DateStyle = position;
    }
    CommitChange(kAnyParam);
    // Sent last, so that the lower page, which ShowLower loads from the clock, finds the new kind
    // and text already stored. It goes out even when the kind stays the same, which brings the
    // lower page's text field up to date.
    if (parentWidget()) MessageBus::Send(parentWidget(), kMsgStyleChanged, position == 0 ? 1 : 0, 0);
}

// ---- the dial -------------------------------------------------------------

CAnalogTimerDlg::CAnalogTimerDlg(QWidget* parent)
    : CPropertiesBase(CClockProperty::kPage, kDialogId, parent) {
    m_font = MakePanel(this);
    Numbered(new QLabel(this), kFontPlace)->hide();
    m_shape = Numbered(new QComboBox(this), kShape);
    m_hourShape = Numbered(new QComboBox(this), kHourMarkShape);
    m_minuteShape = Numbered(new QComboBox(this), kMinuteMarkShape);
    // The order of these numbers fixes the index used by the grid, the click handlers and SetNode:
    // the two mark colours, then the hour, minute and second hands.
    const int colorIds[5] = {kHourMarkColor, kMinuteMarkColor, kHourHand, kMinuteHand, kSecondHand};
    for (int i = 0; i < 5; ++i) m_colors[i] = Numbered(new CButtonColor(this), colorIds[i]);
    const int sizeIds[4] = {kHourMarkWidth, kHourMarkHeight, kMinuteMarkWidth, kMinuteMarkHeight};
    for (int i = 0; i < 4; ++i) m_sizes[i] = Numbered(DigitsEdit(this), sizeIds[i]);
    m_text = Numbered(new QLineEdit(this), kText);
    const int flagIds[3] = {kDate, kLunar, kWeekday};
    for (int i = 0; i < 3; ++i) m_flags[i] = Numbered(new QCheckBox(this), flagIds[i]);
    const int barIds[4] = {kTextBar, kDateBar, kLunarBar, kWeekBar};
    QScrollBar* bars[4];
    for (int i = 0; i < 4; ++i) {
        bars[i] = Numbered(new QScrollBar(Qt::Vertical, this), barIds[i]);
        // The bars serve as up and down buttons: their position is not read, only the step action
        // is.
        bars[i]->setRange(-1, 1);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_font, 0, 0, 1, 5);
    grid->addWidget(m_shape, 1, 0);
    grid->addWidget(m_colors[0], 2, 0);
    grid->addWidget(m_hourShape, 2, 1);
    grid->addWidget(m_sizes[0], 2, 2);
    grid->addWidget(m_sizes[1], 2, 3);
    grid->addWidget(m_colors[1], 3, 0);
    grid->addWidget(m_minuteShape, 3, 1);
    grid->addWidget(m_sizes[2], 3, 2);
    grid->addWidget(m_sizes[3], 3, 3);
    for (int i = 2; i < 5; ++i) grid->addWidget(m_colors[i], 4, i - 2);
    grid->addWidget(m_text, 5, 0, 1, 4);
    grid->addWidget(bars[0], 5, 4);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(m_flags[i], 6 + i, 0, 1, 4);
        grid->addWidget(bars[i + 1], 6 + i, 4);
    }
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_text->setText(lt::ui::LoadLangString(QStringLiteral("IDS_FIXEDTXT")));
    for (const char* key : {"IDS_CLOCK_CIRCLE", "IDS_CLOCK_SQUARE"}) {
        m_shape->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
        m_hourShape->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
        m_minuteShape->addItem(lt::ui::LoadLangString(QString::fromLatin1(key)));
    }
    m_hourShape->addItem(lt::ui::LoadLangString(QStringLiteral("IDS_CLOCK_NUM")));

    const auto commit = [this] { CommitChange(kAnyParam); };
    for (int i = 0; i < 5; ++i)
        connect(m_colors[i], &QPushButton::clicked, this, [this, i, commit] {
            if (!m_record) return;
            uint32_t argb = 0;
            if (ChooseButtonColour(m_colors[i], argb)) {
                // The addresses are taken at click time, from the record current then, since
                // SetNode can change m_record after the connection was made.
                uint32_t* targets[5] = {&m_record->HhourScale.Clr, &m_record->MinuteScale.Clr,
                                        &m_record->HourPinClr, &m_record->MinutePinClr,
                                        &m_record->SecondPinClr};
                *targets[i] = argb;
            }
            commit();
        });
    connect(m_shape, &QComboBox::activated, this, [this, commit](int p) {
        if (!m_record) return;
        m_record->Shape = p != 0 ? 1 : 0;
        commit();
    });
    connect(m_hourShape, &QComboBox::activated, this, [this, commit](int p) {
        if (!m_record) return;
        m_record->HhourScale.Shape = p == 1 || p == 2 ? p : 0;
        commit();
    });
    connect(m_minuteShape, &QComboBox::activated, this, [this, commit](int p) {
        if (!m_record) return;
        m_record->MinuteScale.Shape = p != 0 ? 1 : 0;
        commit();
    });
    connect(m_text, &QLineEdit::textEdited, this, [this, commit](const QString& text) {
        if (!m_clock) return;
        m_clock->SetText(text);
        commit();
    });
    static constexpr uint32_t kFlagBits[3] = {0x10000, 0x20000, 0x40000};
    for (int i = 0; i < 3; ++i)
        connect(m_flags[i], &QCheckBox::clicked, this, [this, i, commit](bool on) {
            if (!m_record) return;
            // Only the box's own bit changes. With 0x10000 set, ticking the second box gives
            // 0x30000, and clearing the first then leaves 0x20000.
            m_record->Flags = on ? m_record->Flags | kFlagBits[i] : m_record->Flags & ~kFlagBits[i];
            commit();
        });
    for (int i = 0; i < 4; ++i)
        connect(m_sizes[i], &QLineEdit::textEdited, this, [this, i, commit](const QString& text) {
            if (!m_record) return;
            bool ok = false;
            const int32_t v = text.toInt(&ok);
            if (!ok) return;
            int32_t* fields[4] = {&m_record->HhourScale.Width, &m_record->HhourScale.Height,
                                  &m_record->MinuteScale.Width, &m_record->MinuteScale.Height};
            *fields[i] = v;
            commit();
        });
    // Line steps only: up lowers the fixed text's offset but raises the others.
    for (int i = 0; i < 4; ++i)
        connect(bars[i], &QScrollBar::actionTriggered, this, [this, i, commit](int action) {
            if (m_record) {
                int32_t* offsets[4] = {&m_record->TextOffset, &m_record->DateOffset, &m_record->LunarOffset,
                                       &m_record->WeekOffset};
                // With both offsets at 5, one step up makes TextOffset 4 but DateOffset 6; one
                // step down makes them 6 and 4.
                const int up = i == 0 ? -1 : 1;
                if (action == QAbstractSlider::SliderSingleStepSub) *offsets[i] += up;
                if (action == QAbstractSlider::SliderSingleStepAdd) *offsets[i] -= up;
            }
            commit();
        });
    // The callback captures this page, so the destructor must call Forget; ShowLower deletes lower
    // pages while the editor page lives on.
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == kMsgFontChanged) OnFontChanged();
        return 0;
    });
}

CAnalogTimerDlg::~CAnalogTimerDlg() {
    MessageBus::Forget(this);
}

void CAnalogTimerDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_clock = nullptr;
    // The pointer came from the old clock, so it is cleared together with m_clock; for a node that
    // is not a clock the handlers then have nothing to write to.
    m_record = nullptr;
    if (node) node->QueryInterface(IID_IClock, m_clock.PutVoid());
    if (!m_clock) return;
    m_record = m_clock->GetAnalogClock();
    const SAnalogClockParam& r = *m_record;
    m_shape->setCurrentIndex(r.Shape != 0 ? 1 : 0);
    m_hourShape->setCurrentIndex(r.HhourScale.Shape == 0 || r.HhourScale.Shape == 1 ? r.HhourScale.Shape : 2);
    m_minuteShape->setCurrentIndex(r.MinuteScale.Shape != 0 ? 1 : 0);
    const uint32_t colours[5] = {r.HhourScale.Clr, r.MinuteScale.Clr, r.HourPinClr, r.MinutePinClr,
                                 r.SecondPinClr};
    for (int i = 0; i < 5; ++i) m_colors[i]->SetColor(ColorRefOf(colours[i]));
    const int32_t sizes[4] = {r.HhourScale.Width, r.HhourScale.Height, r.MinuteScale.Width,
                              r.MinuteScale.Height};
    for (int i = 0; i < 4; ++i) m_sizes[i]->setText(QString::number(sizes[i]));
    m_flags[0]->setChecked(r.Flags & 0x10000);
    m_flags[1]->setChecked(r.Flags & 0x20000);
    m_flags[2]->setChecked(r.Flags & 0x40000);
    FillPanel(m_font, r);
    m_text->setText(m_clock->GetText());
}

void CAnalogTimerDlg::OnFontChanged() {
    if (!m_record) return;
    TakePanel(m_font, *m_record);
    CommitChange(kAnyParam);
}

// ---- the digital text -----------------------------------------------------

namespace {

// Check boxes 1009-1019 are bits 0-10; each radio pair's first button sets its bit.
struct SDigitalFlag {
    int on;
    int off;  // 0: a check box
    uint32_t mask;
};
// The constructor and SetNode both walk this table, so a row added here gives a control that is
// laid out, wired and loaded.
constexpr SDigitalFlag kDigitalFlags[] = {
    {1009, 0, 0x1},   {1010, 0, 0x2},      {1011, 0, 0x4},       {1012, 0, 0x8},       {1013, 0, 0x10},
    {1014, 0, 0x20},  {1015, 0, 0x40},     {1016, 0, 0x80},      {1017, 0, 0x100},     {1018, 0, 0x200},
    {1019, 0, 0x400}, {1029, 1031, 0x800}, {1032, 1033, 0x1000}, {1034, 1035, 0x2000},
};

}  // namespace

CTimerProperty::CTimerProperty(QWidget* parent) : CPropertiesBase(CClockProperty::kPage, kDialogId, parent) {
    m_font = MakePanel(this);
    Numbered(new QLabel(this), kFontPlace)->hide();
    m_text = Numbered(new QLineEdit(this), kText);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_font, 0, 0, 1, 4);
    grid->addWidget(m_text, 1, 0, 1, 4);
    // Rows 0 and 1 hold the font panel and the text. The 11 check boxes fill rows 2 to 4, four to
    // a row with three in the last; the radio pairs then take rows 5 to 7, and the stretch goes to
    // row 8.
    int row = 2, column = 0;
    for (const SDigitalFlag& flag : kDigitalFlags) {
        const uint32_t mask = flag.mask;
        if (flag.off == 0) {
            auto* box = Numbered(new QCheckBox(this), flag.on);
            grid->addWidget(box, row, column);
            connect(box, &QCheckBox::clicked, this, [this, mask](bool on) {
                if (!m_record) return;
                m_record->Flags = on ? m_record->Flags | mask : m_record->Flags & ~mask;
                CommitChange(kAnyParam);
            });
            if (++column == 4) column = 0, ++row;
            continue;
        }
        if (column) column = 0, ++row;
        // Each pair needs a group of its own; radio buttons with the same parent would otherwise
        // exclude each other across pairs, and only one of the six could be on.
        auto* group = new QButtonGroup(this);
        for (int k = 0; k < 2; ++k) {
            auto* radio = Numbered(new QRadioButton(this), k == 0 ? flag.on : flag.off);
            group->addButton(radio);
            grid->addWidget(radio, row, k);
            connect(radio, &QRadioButton::clicked, this, [this, mask, k] {
                if (!m_record) return;
                m_record->Flags = k == 0 ? m_record->Flags | mask : m_record->Flags & ~mask;
                CommitChange(kAnyParam);
            });
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_clock) return;
        m_clock->SetText(text);
        CommitChange(kAnyParam);
    });
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == kMsgFontChanged) OnFontChanged();
        return 0;
    });
}

CTimerProperty::~CTimerProperty() {
    MessageBus::Forget(this);
}

void CTimerProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    m_clock = nullptr;
    m_record = nullptr;
    if (node) node->QueryInterface(IID_IClock, m_clock.PutVoid());
    if (!m_clock) return;
    m_record = m_clock->GetDigitalClock();
    m_text->setText(m_clock->GetText());
    for (const SDigitalFlag& flag : kDigitalFlags) {
        const bool on = (m_record->Flags & flag.mask) != 0;
        // Controls are found by number among the direct children only, so a button inside the font
        // panel cannot match.
        for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            const int id = lt::ui::ControlId(b);
            if (id == flag.on) b->setChecked(on);
            // The two radios of a pair get opposite states: with 0x800 set 1029 is checked, with
            // it clear 1031. Qt does not let the checked button of an exclusive group be unchecked
            // directly, so it is checking the other one that makes the switch.
            if (flag.off && id == flag.off) b->setChecked(!on);
        }
    }
    FillPanel(m_font, *m_record);
}

void CTimerProperty::OnFontChanged() {
    if (!m_record) return;
    TakePanel(m_font, *m_record);
    CommitChange(kAnyParam);
}

// ---- the page -------------------------------------------------------------

CClockProperty::CClockProperty(QWidget* parent)
    : CPropertiesBase(kPage, kDialogId, parent), m_general(new CTimeMainDlg(this)) {
    // The lower page starts at y 75, right under this part; ShowLower repeats the 75 and the width
    // 368, so they have to change together.
    m_general->setGeometry(0, 0, 368, 75);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_general->show();
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        if (m == CTimeMainDlg::kMsgStyleChanged) ShowLower(w != 0);
        return 0;
    });
}

CClockProperty::~CClockProperty() {
    MessageBus::Forget(this);
}

void CClockProperty::SetNode(IPrjNode* node) {
    // ShowLower passes Node() on, so the base class must have the new node before the lower page
    // is loaded.
    CPropertiesBase::SetNode(node);
    m_general->SetNode(node);
    lt::ComPtr<IClock> clock;
    if (node) node->QueryInterface(IID_IClock, clock.PutVoid());
    if (clock) ShowLower(clock->GetIsAnolog() != 0);
}

// Leaves one lower page in place. The page wanted is built if there is none and loaded again if
// there is, and the other is deleted, which also ends its listening. It can be deleted at once
// because kMsgStyleChanged is sent by the general part and not by the page that goes.
void CClockProperty::ShowLower(bool analog) {
    if (analog) {
        if (!m_analog) m_analog = new CAnalogTimerDlg(this);
        m_analog->SetNode(Node());
        m_analog->setGeometry(0, 75, 368, 260);
        m_analog->show();
        delete m_digital;
        // Cleared so that the next switch builds a new page instead of using the deleted one; when
        // there was no such page, deleting the null pointer does nothing.
        m_digital = nullptr;
    } else {
        if (!m_digital) m_digital = new CTimerProperty(this);
        m_digital->SetNode(Node());
        m_digital->setGeometry(0, 75, 368, 320);
        m_digital->show();
        delete m_analog;
        m_analog = nullptr;
    }
}

}  // namespace lt::editor
