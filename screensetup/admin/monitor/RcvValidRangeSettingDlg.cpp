/*
 * Edits the normal range of six monitored values through a bar and two spin edits per row, all
 * driven by kRowTable. Typing moves the bar's handle at once, but the value reaches RangeTable and
 * the settings when the field loses focus. Dragging works the other way: bar messages arrive over
 * MessageBus, update the texts during the drag, and store both ends on the drop. RangeTable is the
 * shared state, and SaveRanges copies from it, so Store has to come first. m_initialised keeps
 * text set by the code from being taken for typing.
 */
#include "RcvValidRangeSettingDlg.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "CardWork.h"
#include "LibraryState.h"
#include "MonitorDrawing.h"
#include "MonitoringDlg.h"
#include "ParamRangeWnd.h"
#include "Zk4ScreenSetup.h"
#include "controls/Backdrop.h"
#include "controls/SmallControls.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

// Decides how a row rounds and which units its bar handles use: whole numbers, percent of the
// span, or volts in tenths.
enum class Kind { kWhole, kPercent, kVolts };

// One row of the page: its control ids, its limits, its index in RangeTable and the settings'
// setters for both ends. Member pointers let one loop serve all rows.
struct SRow {
    int label;
    const char16_t* text;
    int lowEdit, lowSpin, highEdit, highSpin, placeholder;
    float minimum, maximum;
    Kind kind;
    int channel;
    void (CZk4Config::*setLow)(float);
    void (CZk4Config::*setHigh)(float);
};

// The order fixes the row numbers; edits and spins use row * 2 for the low end and row * 2 + 1 for
// the high end.
const std::array<SRow, CRcvValidRangeSettingDlg::kRows> kRowTable{{
    {8313, u"外部温度(°C)", 8359, 8283, 8360, 8284, 8318, -40, 100, Kind::kWhole, 1,
     &CZk4Config::SetRcvTempLeftBar, &CZk4Config::SetRcvTempRightBar},
    {8314, u"湿度(RH)", 8361, 8285, 8362, 8286, 8319, 0, 100, Kind::kPercent, 2,
     &CZk4Config::SetHumidityLeftBar, &CZk4Config::SetHumidityRightBar},
    {8316, u"接收卡电压(V)", 8363, 8287, 8364, 8288, 8322, 0, 6.6f, Kind::kVolts, 4,
     &CZk4Config::SetRcvVoltageLeftBar, &CZk4Config::SetRcvVoltageRightBar},
    {8320, u"第一路外部电压(V)", 8365, 8289, 8366, 8290, 8323, 0, 6.6f, Kind::kVolts, 5,
     &CZk4Config::SetfirstVoltageLeftBar, &CZk4Config::SetfirstVoltageRightBar},
    {8317, u"第二路外部电压(V)", 8367, 8291, 8368, 8292, 8324, 0, 6.6f, Kind::kVolts, 6,
     &CZk4Config::SetsecVoltageLeftBar, &CZk4Config::SetsecVoltageRightBar},
    {8332, u"电池电压(V)", 8369, 8293, 8370, 8294, 8325, 0, 3.6f, Kind::kVolts, 9,
     &CZk4Config::SetBatteryVoltageLeftBar, &CZk4Config::SetBatteryVoltageRightBar},
}};

// Rounds to tenths: 3.27 becomes 32.7, then 33, then 3.3.
float OneDecimal(double v) {
    return float(RoundHalfAway(v * 10) / 10.0);
}

CZk4Config* Config() {
    return Entry().Config();
}

// The comma expression runs the assignment while this constant is initialised, so the page is
// registered without an explicit call.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().rangesPage = [](QWidget* parent) -> QWidget* {
        return new CRcvValidRangeSettingDlg(parent);
    },
    true);

}  // namespace

CRcvValidRangeSettingDlg::CRcvValidRangeSettingDlg(QWidget* parent) : QWidget(parent) {
    WithId(this, kRangesPageId);
    setFocusPolicy(Qt::ClickFocus);
    const int top = 30, rowHeight = 50;
    for (size_t r = 0; r < kRows; ++r) {
        const SRow& row = kRowTable[r];
        const int y = top + rowHeight * int(r);
        auto* label = WithId(new QLabel(QString::fromUtf16(row.text), this), row.label);
        label->setGeometry(20, y, 150, 24);
        m_placeholders[r] = WithId(new QWidget(this), row.placeholder);
        m_placeholders[r]->setGeometry(270, y - 12, 360, 44);
        // The placeholder is never shown; it supplies the rectangle in which LoadRanges creates
        // the bar.
        m_placeholders[r]->hide();
        for (int side = 0; side < 2; ++side) {
            const size_t e = r * 2 + size_t(side);
            const int x = side == 0 ? 180 : 640;
            m_edits[e] = WithId(new COwnerEdit(this), side == 0 ? row.lowEdit : row.highEdit);
            m_edits[e]->setGeometry(x, y, 60, 24);
            m_edits[e]->TextColour = Qt::black;
            if (row.kind == Kind::kVolts)
                m_edits[e]->SignedRealMode = true;
            else
                m_edits[e]->SignedIntegerMode = true;
            m_edits[e]->installEventFilter(this);
            m_spins[e] = WithId(new CNumSpinCtrl(this), side == 0 ? row.lowSpin : row.highSpin);
            m_spins[e]->setGeometry(x + 60, y, 18, 24);
        }
    }
    m_normal = WithId(new QLabel(QString::fromUtf16(u"正常:"), this), kNormalLegend);
    m_normal->setGeometry(180, top + rowHeight * int(kRows), 40, 20);
    m_warning = WithId(new QLabel(QString::fromUtf16(u"警告："), this), kWarningLegend);
    m_warning->setGeometry(360, top + rowHeight * int(kRows), 40, 20);

    LocalizeDialog(this, kRangesPageId);
    // The message carries the bar's address as a number. It is compared with the page's own bars
    // before it is used, so messages from other bars have no effect.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t bar, intptr_t) -> intptr_t {
        const auto* sender = reinterpret_cast<const CParamRangeWnd*>(bar);
        if (message == kMsgRangeChanged) return OnRangeDropped(sender);
        if (message == kMsgRangeDragging) return OnRangeDragging(sender);
        return 0;
    });
    LoadRanges();

    for (size_t e = 0; e < m_edits.size(); ++e) {
        const SRow& row = kRowTable[e / 2];
        if (row.kind == Kind::kVolts)
            m_spins[e]->Setup(1, row.minimum, row.maximum, 0.1f);
        else
            m_spins[e]->Setup(-1, row.minimum, row.maximum, 1);
        m_spins[e]->SetBuddy(m_edits[e]);
        // Connected after LoadRanges has filled the fields. With m_initialised still false, a
        // change made during the remaining setup is ignored as well.
        connect(m_edits[e], &QLineEdit::textChanged, this, [this, e] { EditChanged(e); });
    }
    m_initialised = true;
}

// The listener captures this, so it has to be removed before the page is gone.
CRcvValidRangeSettingDlg::~CRcvValidRangeSettingDlg() {
    MessageBus::Forget(this);
}

// Runs once, from the constructor, and needs the placeholders and edits to exist already.
void CRcvValidRangeSettingDlg::LoadRanges() {
    for (size_t r = 0; r < kRows; ++r) {
        const SRow& row = kRowTable[r];
        auto* bar = new CParamRangeWnd(this, m_placeholders[r]->geometry());
        bar->startValue = row.minimum;
        bar->endValue = row.maximum;
        bar->mode = row.kind == Kind::kWhole     ? CParamRangeWnd::kWhole
                    : row.kind == Kind::kPercent ? CParamRangeWnd::kPercent
                                                 : CParamRangeWnd::kOneDecimal;
        bar->show();
        m_bars[r] = bar;
        const RANGEPARAM normal = RangeTable[size_t(row.channel)].levels[0][0];
        bar->SetRange(normal.low, normal.high);
        // At loading, whole and percent values are cut toward zero, so 35.7 appears as 35; volts
        // are rounded to tenths.
        const auto shown = [&](float v) { return row.kind == Kind::kVolts ? OneDecimal(v) : std::trunc(v); };
        Show(r * 2, shown(normal.low));
        Show(r * 2 + 1, shown(normal.high));
    }
    // Held back until the page has painted its background once.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setUpdatesEnabled(false);
}

// Writes both ends of every row from RangeTable, not from the widgets. Without settings it does
// nothing, and changes then live in RangeTable alone.
void CRcvValidRangeSettingDlg::SaveRanges() {
    CZk4Config* config = Config();
    if (!config) return;
    for (const SRow& row : kRowTable) {
        const RANGEPARAM normal = RangeTable[size_t(row.channel)].levels[0][0];
        (config->*row.setLow)(normal.low);
        (config->*row.setHigh)(normal.high);
    }
    config->Save();
}

float CRcvValidRangeSettingDlg::Shown(size_t row, float value) const {
    return kRowTable[row].kind == Kind::kVolts ? OneDecimal(value) : float(RoundHalfAway(value));
}

// Expects a value already rounded for the row, since whole and percent rows drop any fraction
// here.
void CRcvValidRangeSettingDlg::Show(size_t edit, float value) {
    // Programmatic text is not a typed change.
    const bool was = m_initialised;
    // The old state is put back afterwards instead of true, because LoadRanges calls this during
    // construction, when the flag has to stay false.
    m_initialised = false;
    if (kRowTable[edit / 2].kind == Kind::kVolts)
        m_edits[edit]->SetText(QString::number(double(value), 'f', 1));
    else
        m_edits[edit]->SetText(QString::number(int(value)));
    m_initialised = was;
}

// Each limit is written twice, because the normal range and its neighbour in levels[1] share it. A
// high end of 80 becomes both the top of levels[0][0] and the bottom of levels[1][1], leaving
// neither gap nor overlap.
void CRcvValidRangeSettingDlg::Store(size_t row, bool high, float value) {
    LEDRANGE& range = RangeTable[size_t(kRowTable[row].channel)];
    if (high) {
        range.levels[0][0].high = value;
        range.levels[1][1].low = value;
    } else {
        range.levels[0][0].low = value;
        range.levels[1][0].high = value;
    }
}

// Moves the handle while the user types and stores nothing yet; EditLeft does that, so half-typed
// numbers stay out of RangeTable and the settings.
void CRcvValidRangeSettingDlg::EditChanged(size_t edit) {
    if (!m_initialised) return;
    const size_t r = edit / 2;
    const bool high = edit % 2 != 0;
    bool ok = false;
    const float typed = m_edits[edit]->text().toFloat(&ok);
    // An unreadable entry leaves the handle where it is.
    if (!ok) return;
    CParamRangeWnd* bar = m_bars[r];
    if (kRowTable[r].kind == Kind::kPercent) {
        const float p = typed;
        high ? bar->SetHighPercent(p) : bar->SetLowPercent(p);
    } else {
        high ? bar->SetHigh(typed) : bar->SetLow(typed);
    }
    bar->repaint();
}

// Takes the value from the bar and not from the text, so what is stored is the handle's position.
// Of the row's two settings, the one for the edited end is set before saving.
void CRcvValidRangeSettingDlg::EditLeft(size_t edit) {
    if (!m_initialised) return;
    const size_t r = edit / 2;
    const bool high = edit % 2 != 0;
    const CParamRangeWnd* bar = m_bars[r];
    const float value = Shown(r, high ? bar->GetHigh() : bar->GetLow());
    Store(r, high, value);
    if (CZk4Config* config = Config()) {
        const SRow& row = kRowTable[r];
        const RANGEPARAM normal = RangeTable[size_t(row.channel)].levels[0][0];
        high ? (config->*row.setHigh)(normal.high) : (config->*row.setLow)(normal.low);
        config->Save();
    }
    // Replaces the typed text by the stored value. An entry that could not be read gives way to
    // the handle's value here.
    Show(edit, value);
}

// Returns kRows when the bar is not one of this page's, which callers must test before using the
// result as an index.
size_t CRcvValidRangeSettingDlg::RowOf(const CParamRangeWnd* bar) const {
    for (size_t r = 0; r < kRows; ++r)
        if (m_bars[r] == bar) return r;
    return kRows;
}

// Changes the texts alone. Because Show suppresses EditChanged, the rounded numbers are not sent
// back to the bar under the user's hand.
intptr_t CRcvValidRangeSettingDlg::OnRangeDragging(const CParamRangeWnd* bar) {
    const size_t r = RowOf(bar);
    if (r == kRows) return 0;
    Show(r * 2, Shown(r, bar->GetLow()));
    Show(r * 2 + 1, Shown(r, bar->GetHigh()));
    return 0;
}

// Stores both ends, whichever handle was moved, then saves. Whole rows are rounded first, while
// volts are stored as the bar reports them.
intptr_t CRcvValidRangeSettingDlg::OnRangeDropped(const CParamRangeWnd* bar) {
    const size_t r = RowOf(bar);
    if (r == kRows) return 0;
    float low = bar->GetLow(), high = bar->GetHigh();
    switch (kRowTable[r].kind) {
        case Kind::kWhole:
            low = float(RoundHalfAway(low));
            high = float(RoundHalfAway(high));
            break;
        case Kind::kPercent: {
            const float span = kRowTable[r].maximum - kRowTable[r].minimum;
            // The percentage is applied to the row's span: with limits 0 and 100, a handle at 40
            // percent gives 0 + 100 * 40 / 100 = 40.
            low = kRowTable[r].minimum + span * float(bar->GetLowPercent()) / 100;
            high = kRowTable[r].minimum + span * float(bar->GetHighPercent()) / 100;
            break;
        }
        case Kind::kVolts:
            break;
    }
    Store(r, false, low);
    Store(r, true, high);
    SaveRanges();
    return 1;
}

// Leaving a field completes its edit; the event still goes on to normal handling.
bool CRcvValidRangeSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (size_t e = 0; e < m_edits.size(); ++e)
            if (watched == m_edits[e]) EditLeft(e);
    return QWidget::eventFilter(watched, event);
}

void CRcvValidRangeSettingDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage under = PictureUnder(this);
    if (!under.isNull()) p.drawImage(0, 0, under);
    const auto swatch = [&p](const QLabel* label, const QColor& colour) {
        const QRect g = label->geometry();
        // The colour patch sits beside its label, not on it. With the normal label at x 180 and 40
        // wide, it runs from 180 + 50 = 230 to 219 + 80 = 299.
        p.fillRect(QRect(QPoint(g.left() + 50, g.top()), QPoint(g.right() + 80, g.bottom())), colour);
    };
    swatch(m_normal, QColor(0, 128, 0));
    swatch(m_warning, QColor(255, 0, 0));
    // The first paint lifts the hold that LoadRanges put on the children. Doing it once is enough,
    // and later paints skip the search.
    if (!m_painted) {
        m_painted = true;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int id = child->property(kControlIdProperty).toInt();
            // The placeholders stay switched off, as the bars occupy their places.
            const bool placeholder = id == 8318 || id == 8319 || (id >= 8321 && id <= 8325);
            if (!placeholder) child->setUpdatesEnabled(true);
        }
    }
}

void CRcvValidRangeSettingDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

}  // namespace lt::screensetup
