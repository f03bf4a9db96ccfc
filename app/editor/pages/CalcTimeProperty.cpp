/*
 * Shows a timer item for editing and writes the user's edits straight back to it. SetNode asks the
 * node for ICalcTime, keeps it in m_calc and fills the controls; the handlers wired in the
 * constructor return at once while m_calc is empty, and otherwise set a property and call
 * CommitChange. The shown parts run through one table of control numbers and accessors. Font
 * changes arrive as a message and go through OnFontChanged, which also writes the background to
 * the node's IItem.
 */
#include "CalcTimeProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "Numbered.h"
#include "TextPageParts.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {

namespace {

const QString kAnyParam = QStringLiteral("AnyParam");
constexpr uint32_t kMsgFontChanged = 1251;

// One shown part of the time: the numbers of its check box and colour button, and the ICalcTime
// calls that read and write it. Member pointers let the constructor and SetNode handle the four
// parts in one loop.
struct SPart {
    int box;
    int colour;
    int32_t (ICalcTime::*isShown)();
    void (ICalcTime::*setShown)(int32_t);
    uint32_t (ICalcTime::*getColour)();
    void (ICalcTime::*setColour)(uint32_t);
};
// The row index is also the index into m_parts and m_colors and gives the grid row, 4 + index, so
// days sit in row 4 and seconds in row 7.
constexpr SPart kParts[4] = {
    {1009, 1068, &ICalcTime::GetIsShowDayCount, &ICalcTime::SetIsShowDayCount, &ICalcTime::GetDayCountColor,
     &ICalcTime::SetDayCountColor},
    {1010, 1069, &ICalcTime::GetIsShowHourCount, &ICalcTime::SetIsShowHourCount,
     &ICalcTime::GetHourCountColor, &ICalcTime::SetHourCountColor},
    {1011, 1070, &ICalcTime::GetIsShowMinuteCount, &ICalcTime::SetIsShowMinuteCount,
     &ICalcTime::GetMinuteCountColor, &ICalcTime::SetMinuteCountColor},
    {1012, 1071, &ICalcTime::GetIsShowSecondCount, &ICalcTime::SetIsShowSecondCount,
     &ICalcTime::GetSecondCountColor, &ICalcTime::SetSecondCountColor},
};

}  // namespace

// Checks the fields before a Qt type sees them, so a zeroed record gives the epoch and not an
// invalid QDateTime. Milliseconds and day of week are not looked at.
QDateTime CCalcTimeProperty::ToPoint(const SYSTEMTIME& t) {
    const QDateTime zero = QDateTime::fromSecsSinceEpoch(0);
    if (t.wYear < 1900 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return zero;
    const QDate date(t.wYear, t.wMonth, t.wDay);
    // The range check lets day 31 through for every month; 31 April or 29 February 2023 is caught
    // here.
    if (!date.isValid()) return zero;
    return QDateTime(date, QTime(t.wHour, t.wMinute, t.wSecond), Qt::LocalTime);
}

SYSTEMTIME CCalcTimeProperty::ToRecord(const QDateTime& point) {
    // The fields must be local because ToPoint reads them back as Qt::LocalTime; a UTC point would
    // otherwise be stored shifted by the zone's offset.
    const QDateTime local = point.toLocalTime();
    SYSTEMTIME t;
    t.wYear = uint16_t(local.date().year());
    t.wMonth = uint16_t(local.date().month());
    // Qt counts Monday as 1 to Sunday as 7; the remainder leaves 1 to 6 alone and turns 7 into 0.
    t.wDayOfWeek = uint16_t(local.date().dayOfWeek() % 7);  // Sunday is 0
    t.wDay = uint16_t(local.date().day());
    t.wHour = uint16_t(local.time().hour());
    t.wMinute = uint16_t(local.time().minute());
    t.wSecond = uint16_t(local.time().second());
    t.wMilliseconds = 0;
    return t;
}

CCalcTimeProperty::CCalcTimeProperty(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    m_font = new CCustomFont(&lt::ui::Translator(), this);
    m_font->CreateIt(this);
    Numbered(new QLabel(this), kFontPlace)->hide();
    m_prefix = Numbered(new QLineEdit(this), kPrefix);
    m_dateLabel = Numbered(new QLabel(this), kDateLabel);
    m_date = Numbered(new QDateTimeEdit(this), kDate);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_countDown = Numbered(new QCheckBox(this), kCountDown);
    m_format = Numbered(new QComboBox(this), kFormat);
    m_multiLine = Numbered(new QCheckBox(this), kMultiLine);
    m_multiLine->setChecked(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_font, 0, 0, 1, 4);
    grid->addWidget(m_prefix, 1, 0, 1, 4);
    grid->addWidget(m_dateLabel, 2, 0);
    grid->addWidget(m_date, 2, 1, 1, 3);
    grid->addWidget(m_countDown, 3, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        m_parts[i] = Numbered(new QCheckBox(this), kParts[i].box);
        m_parts[i]->setChecked(true);
        m_colors[i] = Numbered(new CButtonColor(this), kParts[i].colour);
        grid->addWidget(m_parts[i], 4 + i, 0, 1, 3);
        grid->addWidget(m_colors[i], 4 + i, 3);
    }
    grid->addWidget(m_format, 8, 0, 1, 4);
    grid->addWidget(m_multiLine, 9, 0, 1, 4);
    grid->setRowStretch(10, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_format->insertItem(0, lt::ui::LoadLangString(QStringLiteral("IDD202_format1")));
    m_format->insertItem(1, lt::ui::LoadLangString(QStringLiteral("IDD202_format2")));
    m_font->show();

    // The signals clicked, textEdited and activated fire for the user's actions only, not for
    // setChecked, setText or setCurrentIndex, so SetNode can fill these controls without writing
    // back to the item.
    for (int i = 0; i < 4; ++i) {
        const SPart part = kParts[i];
        connect(m_parts[i], &QCheckBox::clicked, this, [this, part](bool on) {
            if (!m_calc) return;
            (m_calc.Get()->*part.setShown)(on ? 1 : 0);
            CommitChange(kAnyParam);
        });
        connect(m_colors[i], &QPushButton::clicked, this, [this, part, i] {
            if (!m_calc) return;
            uint32_t argb = 0;
            if (ChooseButtonColour(m_colors[i], argb)) (m_calc.Get()->*part.setColour)(argb);
            CommitChange(kAnyParam);
        });
    }
    connect(m_multiLine, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_calc) return;
        m_calc->SetIsMultiLine(on ? 1 : 0);
        CommitChange(kAnyParam);
    });
    connect(m_prefix, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_calc) return;
        m_calc->SetPrefix(text);
        CommitChange(kAnyParam);
    });
    connect(m_format, &QComboBox::activated, this, [this](int position) {
        if (!m_calc) return;
        m_calc->SetStyle(position);
        CommitChange(kAnyParam);
    });
    // Unlike the signals above, dateTimeChanged also fires when code sets the date, so SetNode has
    // to block it.
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& point) {
        if (!m_calc) return;
        m_calc->SetEndDateTime(ToRecord(point));
        CommitChange(kAnyParam);
    });
    connect(m_countDown, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_calc) return;
        m_calc->SetBeToEndTime(on ? 1 : 0);
        ShowDateLabel();
        CommitChange(kAnyParam);
    });
    // The listener captures this page and is registered under its pointer, so the destructor has
    // to remove it.
    MessageBus::Listen(this, [this](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
        if (m == kMsgFontChanged) OnFontChanged();
        return 0;
    });
}

CCalcTimeProperty::~CCalcTimeProperty() {
    MessageBus::Forget(this);
}

void CCalcTimeProperty::ShowDateLabel() {
    m_dateLabel->setText(lt::ui::LoadLangString(
        m_countDown->isChecked() ? QStringLiteral("IDS_LUMENTIDE_CALCTIMEPROPERTY_ARRIVALTIME")
                                 : QStringLiteral("IDS_LUMENTIDE_CALCTIMEPROPERTY_STARTINETIME")));
}

void CCalcTimeProperty::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    // Dropping the old interface first means that a null node, or one without ICalcTime, leaves
    // m_calc empty and the handlers idle; the controls then keep what they last showed.
    m_calc = nullptr;
    if (node) node->QueryInterface(IID_ICalcTime, m_calc.PutVoid());
    if (!m_calc) return;
    ICalcTime* c = m_calc.Get();
    m_prefix->setText(c->GetPrefix());
    m_countDown->setChecked(c->GetBeToEndTime() != 0);
    {
        // Showing the item's date is no change of it.
        const QSignalBlocker quiet(m_date);
        // m_calc is already set here, so without the blocker the handler would write the date back
        // and commit, and a record that ToPoint could not read would be replaced by the epoch.
        m_date->setDateTime(ToPoint(c->GetEndDateTime()));
    }
    ShowDateLabel();
    m_format->setCurrentIndex(c->GetStyle());
    for (int i = 0; i < 4; ++i) {
        m_parts[i]->setChecked((c->*kParts[i].isShown)() != 0);
        m_colors[i]->SetColor(ColorRefOf((c->*kParts[i].getColour)()));
    }
    m_multiLine->setChecked(c->GetIsMultiLine() != 0);

    LOGFONTW font;
    c->GetLogFont(&font);
    lt::ComPtr<IItem> item;
    node->QueryInterface(IID_IItem, item.PutVoid());
    // The background belongs to the item and not to the timer, so it comes from IItem; without one
    // the panel's own colour is passed back to it.
    LoadPane(m_font, font, c->GetTextColor(), item ? item->GetBackColor() : OpaqueArgbOf(m_font->m_clrBack));
}

void CCalcTimeProperty::OnFontChanged() {
    if (!m_calc) return;
    LOGFONTW font;
    // The stored font is read first so that whatever ApplyPane does not set goes back unchanged.
    m_calc->GetLogFont(&font);
    ApplyPane(m_font, font);
    m_calc->SetLogFont(font);
    m_calc->SetTextColor(OpaqueArgbOf(m_font->m_clrText));
    lt::ComPtr<IItem> item;
    if (Node() && LT_SUCCEEDED(Node()->QueryInterface(IID_IItem, item.PutVoid())) && item)
        item->SetBackColor(OpaqueArgbOf(m_font->m_clrBack));
    CommitChange(kAnyParam);
}

}  // namespace lt::editor
