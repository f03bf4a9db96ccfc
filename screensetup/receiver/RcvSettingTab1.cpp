/*
 * Builds the parameter page and keeps its controls in step with the receiving-card set behind
 * m_general. Data runs in a circle: UpdateFromParams reads the set into the controls, a user
 * action calls a handler, the handler writes the set through EditParams or a rule helper, and the
 * page is then reloaded or partly redrawn. Two guards keep a redraw from looking like user input,
 * namely signal blockers in the small helpers and the m_loading flag. In high-refresh mode many
 * handlers end with CheckHighRefreshMinOE, because their change can move the limit for the minimum
 * OE.
 */
#include "RcvSettingTab1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "ClockDividers.h"
#include "Controls.h"
#include "ParamFiles.h"
#include "RcvParamRules.h"
#include "RcvSettingDlg.h"
#include "ReceiverTexts.h"
#include "SubDialogs.h"
#include "screensetup/IScreenSetupCallback.h"
#include "wizard/SmartSetPack.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::screensetup {
namespace {

// Upper end of the brightness bar and of the clamp applied when the stored level is shown, so both
// must use the same constant.
constexpr int kMaxBrightness = 1536;

// Clearing and refilling a combo box moves its current index, which would reach the handlers as a
// choice by the user; the blocker stops that. The old selection is lost, so a caller that needs a
// certain row calls Select afterwards.
void Refill(QComboBox* box, const QStringList& items) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
}

void Select(QComboBox* box, int index) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// Qt clamps the value to the bar's range, so the bar can stand at another position than the number
// passed in.
void SetBar(QScrollBar* bar, int value) {
    const QSignalBlocker quiet(bar);
    bar->setValue(value);
}

QString YesNo(bool yes) {
    return Text(yes ? "IDS_SCREENSetup_Commen_Yes" : "IDS_SCREENSetup_Commen_No");
}

}  // namespace

// The order matters: Build creates the controls, LocalizeDialog then gives them their texts, and
// UpdateFromParams comes last because it sets texts that depend on the chip and would otherwise be
// overwritten.
CRcvSettingTab1::CRcvSettingTab1(CHWParamRcvGeneral* general, CRcvSettingDlg* dialog, QWidget* parent)
    : QWidget(parent), m_general(general), m_dialog(dialog) {
    setProperty(kControlIdProperty, kDialogId);
    Build();
    LocalizeDialog(this, kDialogId);
    m_transferAddedTime = ReadTransferAddedTime();
    UpdateFromParams();
}

CHWParamReceiver* CRcvSettingTab1::Set() const {
    return m_general ? m_general->GetHWParamReceiver() : nullptr;
}

// The helper lambdas place a control in the current grid row and leave row alone, so several calls
// share a line until ++row. They capture locals by reference and are used inside Build alone; the
// lambdas passed to connect outlive it and therefore copy what they need.
void CRcvSettingTab1::Build() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto label = [&](int id, const QString& text, int column) {
        auto* l = MakeControl<QLabel>(this, id, text);
        grid->addWidget(l, row, column);
        return l;
    };
    auto combo = [&](int id, int column) {
        auto* c = MakeControl<QComboBox>(this, id);
        grid->addWidget(c, row, column);
        return c;
    };
    auto edit = [&](int id, int column, bool readOnly = true) {
        auto* e = MakeControl<QLineEdit>(this, id);
        e->setReadOnly(readOnly);
        grid->addWidget(e, row, column);
        return e;
    };
    auto button = [&](int id, const QString& text, int column) {
        auto* b = MakeControl<QPushButton>(this, id, text);
        grid->addWidget(b, row, column);
        return b;
    };
    auto bar = [&](int id, int low, int high, int column) {
        auto* b = MakeControl<QScrollBar>(this, id, Qt::Horizontal);
        b->setRange(low, high);
        grid->addWidget(b, row, column);
        // Qt emits actionTriggered when the slider position has changed but the value has not,
        // which is why OnScroll reads sliderPosition(). A plain setValue does not emit it, so
        // SetBar cannot start the handler.
        connect(b, &QScrollBar::actionTriggered, this, [this, b](int action) { OnScroll(b, action); });
        // Letting go of the handle runs the handler once more, reported as a SliderMove, so the
        // final position of a drag is applied.
        connect(b, &QScrollBar::sliderReleased, this,
                [this, b] { OnScroll(b, QAbstractSlider::SliderMove); });
        return b;
    };

    // Left column: clocks, grey, split, gamma, blanking, scan method, brightness.
    label(1194, "Serial clock", 0);
    m_serialClock = combo(8016, 1);
    button(8033, "Duty ratio", 2);
    ++row;
    label(1203, "Grey clock", 0);
    m_ownClock = combo(8028, 1);
    ++row;
    m_loadingLabel = label(8294, "Loading width", 0);
    m_maxLoading = edit(8295, 1);
    ++row;
    label(1195, "Grey levels", 0);
    m_grey = combo(8017, 1);
    ++row;
    label(1202, "Split", 0);
    m_split = combo(8020, 1);
    ++row;
    label(1200, "Gamma", 0);
    m_gammaBar = bar(1622, 10, 60, 1);
    m_gammaText = edit(1048, 2);
    ++row;
    label(1201, "Blanking", 0);
    m_blanking = edit(1053, 1, false);
    label(8054, "x100 ns", 2);
    button(9061, "Blanking phase", 3);
    ++row;
    label(1196, "Scan method", 0);
    m_scan[0] = MakeControl<QRadioButton>(this, 8205, "Normal");
    m_scan[1] = MakeControl<QRadioButton>(this, 8196, "High refresh 1");
    m_scan[2] = MakeControl<QRadioButton>(this, 8194, "High refresh 2");
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(m_scan[i], row, 1 + i);
        connect(m_scan[i], &QRadioButton::clicked, this, [this, i] { OnScanChoice(i); });
    }
    ++row;
    label(1621, "Brightness", 0);
    m_brightBar = bar(1083, 1, kMaxBrightness, 1);
    m_brightText = edit(1052, 2, false);
    m_8nsOe = MakeControl<QCheckBox>(this, 8139, "8 ns OE");
    grid->addWidget(m_8nsOe, row, 3);
    ++row;
    m_betterGrey = MakeControl<QCheckBox>(this, 8416, "Better grey");
    grid->addWidget(m_betterGrey, row, 0);
    m_preset = combo(8134, 1);
    ++row;
    label(1206, "Min OE", 0);
    m_minOe = edit(1004, 1);
    ++row;
    label(1207, "Base refresh", 0);
    m_baseRefresh = combo(8035, 1);
    m_multiple = combo(8160, 2);
    ++row;
    label(1623, "Min OE share", 0);
    m_minOeBar = bar(1084, 1, 30, 1);
    ++row;
    label(1208, "High-refresh min OE", 0);
    m_hrMinOe = edit(1005, 1);
    m_hrMaxOe = label(8385, "", 2);
    ++row;
    label(8022, "Efficiency", 0);
    m_efficiency = edit(1008, 1);
    ++row;
    m_refreshLabel = label(8019, "Refresh", 0);
    m_refresh = edit(1006, 1);
    m_refreshStyleBox = combo(8145, 2);
    m_priority = combo(8161, 3);
    ++row;
    button(1617, "Smart setting", 0);
    button(1618, "Quick setting", 1);
    button(9062, "White balance", 2);
    button(8309, "Screen test", 3);
    ++row;

    // Correction and no-signal groups.
    auto* correction = MakeControl<QGroupBox>(this, 8056, "Correction");
    auto* noSignal = MakeControl<QGroupBox>(this, 1187, "Without a signal");
    // Each layout makes its box the parent of the buttons added to it. Radio buttons exclude one
    // another among siblings, so correction, no-signal and scan method stay three independent
    // choices.
    auto* cl = new QHBoxLayout(correction);
    auto* nl = new QHBoxLayout(noSignal);
    const int correctionIds[] = {8117, 8118, 8119};
    const int noSignalIds[] = {1094, 8029, 1095};
    // Stored action for each button from left to right. The order differs from the button order:
    // the middle button writes 2 and the right one writes 1, and UpdateFromParams applies the same
    // mapping in reverse.
    const int noSignalActions[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        // Direct children of the page, so the page's texts reach them.
        m_correction[i] = MakeControl<QRadioButton>(this, correctionIds[i]);
        cl->addWidget(m_correction[i]);
        connect(m_correction[i], &QRadioButton::clicked, this, [this, i] { OnCorrection(i); });
        m_noSignal[i] = MakeControl<QRadioButton>(this, noSignalIds[i]);
        nl->addWidget(m_noSignal[i]);
        const int action = noSignalActions[i];
        connect(m_noSignal[i], &QRadioButton::clicked, this, [this, action] { OnNoSignal(action); });
    }
    m_correction[0]->setText("None");
    m_correction[1]->setText("Brightness");
    m_correction[2]->setText("Brightness and colour");
    m_noSignal[0]->setText("Black");
    m_noSignal[1]->setText("Stored content");
    m_noSignal[2]->setText("Last frame");
    grid->addWidget(correction, row, 0, 1, 2);
    grid->addWidget(noSignal, row, 2, 1, 2);
    ++row;
    auto* note = label(8066, "", 0);
    SetRedText(note, true);
    m_fadeIn = MakeControl<QCheckBox>(this, 8021, "Fade in");
    grid->addWidget(m_fadeIn, row, 1);
    m_chipButton = button(8121, "Chip", 2);
    button(8055, "Advanced", 3);
    ++row;

    // Information box (column 4 onward).
    int info = 0;
    // Advances info after placing the pair, so a button that belongs to the row just added goes to
    // info - 1.
    auto infoRow = [&](int labelId, const QString& text, int editId) {
        auto* l = MakeControl<QLabel>(this, labelId, text);
        auto* e = MakeControl<QLineEdit>(this, editId);
        e->setReadOnly(true);
        grid->addWidget(l, info, 4);
        grid->addWidget(e, info, 5);
        ++info;
        return e;
    };
    m_displayType = infoRow(8009, "Display type", 8003);
    m_cableOrder = infoRow(1404, "Cable order", 8023);
    m_columns = infoRow(8010, "Module columns", 8004);
    m_rows = infoRow(8011, "Module rows", 8005);
    m_chipName = infoRow(8015, "Chip", 8073);
    m_has138 = infoRow(8024, "138 chip", 1007);
    m_inverted = infoRow(8012, "Data inverted", 8006);
    grid->addWidget(MakeControl<QPushButton>(this, 8030, "Toggle"), info - 1, 6);
    m_oeHigh = infoRow(8013, "OE high", 8007);
    grid->addWidget(MakeControl<QPushButton>(this, 8031, "Toggle"), info - 1, 6);
    m_scanMode = infoRow(8014, "Scan mode", 8008);
    m_voidPoints = MakeControl<QPushButton>(this, 8026, "Void points");
    grid->addWidget(m_voidPoints, info++, 5);
    grid->addWidget(MakeControl<QPushButton>(this, 8124, "Import"), info, 4);
    grid->addWidget(MakeControl<QPushButton>(this, 8125, "Export"), info, 5);

    // Lists.
    m_grey->addItem(Text("IDS_SCREENSetup_SetTab1_GrayGrade"));
    // Row 0 is a heading, so row 1 is 1024 (1 << 10) and row 7 is 65536 (1 << 16).
    // UpdateFromParams swaps the list if GreyItems gives a different one for the chip.
    for (int p = 10; p <= 16; ++p) m_grey->addItem(QString::number(1 << p));
    m_grey->setCurrentIndex(2);
    m_split->addItems({Text("IDS_No_Split"), Text("IDS_Split_SameWay"), Text("IDS_Split_OppositeWay"),
                       Text("IDS_Split_FourSeg_SameWay")});
    m_preset->addItems({Text("IDS_B_LEVEL_Default"), Text("IDS_B_LEVEL_Middle"), Text("IDS_B_LEVEL_Max")});
    m_refreshStyleBox->addItems(
        {Text("IDS_REFRESH_SHOW_MAX"), Text("IDS_REFRESH_SHOW_60"), Text("IDS_REFRESH_SHOW_75")});
    // The row number is the exponent of the multiple: row 3 is 8, the same as 1 << 3.
    // UpdateHighRefreshControls relies on this when it computes 1 << m_refreshChoice, so a new
    // entry must keep the powers of two in sequence.
    for (int r : {1, 2, 4, 8, 16}) m_multiple->addItem(Format("IDS_REFRESH_MUTLTI", {r}));
    m_priority->addItems({QStringLiteral("刷新优先"), QStringLiteral("均衡"), QStringLiteral("灰度优先")});
    // The lists are filled before the signals are connected further down, so adding the first
    // items does not call a handler.
    FillClockLists();

    IScreenSetupCallback* host = Callback();
    // Rounding the displayed rate is offered for this edition code alone. Elsewhere the box is
    // hidden and style 0 shows the calculated rate unchanged.
    if (host && host->GetEditionCode() == 1) {
        if (CZk4Config* config = Config()) m_refreshStyle = config->GetShowRefreshStyle();
        m_refreshStyleBox->setCurrentIndex(m_refreshStyle);
    } else {
        m_refreshStyleBox->hide();
        m_refreshStyle = 0;
    }

    // Common filter for the combo boxes: a change during a redraw is dropped, and so is index -1,
    // which Qt reports when a box has no current row.
    auto onIndex = [this](QComboBox* box, void (CRcvSettingTab1::*handler)(int)) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, handler](int i) {
            if (!m_loading && i >= 0) (this->*handler)(i);
        });
    };
    onIndex(m_serialClock, &CRcvSettingTab1::OnSerialClock);
    onIndex(m_ownClock, &CRcvSettingTab1::OnIndependentClock);
    onIndex(m_grey, &CRcvSettingTab1::OnGrey);
    onIndex(m_split, &CRcvSettingTab1::OnSplit);
    onIndex(m_preset, &CRcvSettingTab1::OnPreset);
    onIndex(m_multiple, &CRcvSettingTab1::OnRefreshMultiple);
    onIndex(m_baseRefresh, &CRcvSettingTab1::OnBaseRefresh);
    onIndex(m_refreshStyleBox, &CRcvSettingTab1::OnRefreshStyle);
    onIndex(m_priority, &CRcvSettingTab1::OnPriority);
    // textEdited fires for typing but not for setText, so the handlers can rewrite these fields
    // without calling themselves. The clicked signal used for the check boxes and radio buttons is
    // likewise silent on setChecked.
    connect(m_blanking, &QLineEdit::textEdited, this, [this] { OnBlanking(); });
    connect(m_brightText, &QLineEdit::textEdited, this, [this] { OnBrightnessTyped(); });
    connect(m_betterGrey, &QCheckBox::clicked, this, [this](bool on) { OnBetterGrey(on); });
    connect(m_fadeIn, &QCheckBox::clicked, this,
            [this](bool on) { EditParams(*m_general, [&] { m_general->SetBrightSlowly(on ? 1 : 0); }); });
    connect(m_8nsOe, &QCheckBox::clicked, this, [this](bool on) {
        EditParams(*m_general, [&] { m_general->Set8nsOeEnable(on ? 1 : 0); });
        Reload();
    });
    // Finds the button by its control id, since most of these buttons are not kept in a member.
    // The button must therefore have been created earlier in Build under the same id.
    auto onButton = [this](int id, auto handler) {
        connect(FindControl<QPushButton>(this, id), &QPushButton::clicked, this, handler);
    };
    onButton(8030, [this] {
        EditParams(*m_general, [&] { m_general->SetDataReverse(!m_general->IsDataReverse()); });
        Reload();
    });
    onButton(8031, [this] {
        EditParams(*m_general, [&] { m_general->SetOeHighValid(!m_general->IsOeHighValid()); });
        Reload();
    });
    for (int id : {8033, 9061, 9062, 8055, 8026}) onButton(id, [this, id] { OnSubDialog(id); });
    onButton(8121, [this] { OnChipButton(); });
    onButton(8124, [this] { OnImport(); });
    onButton(8125, [this] { OnExport(); });
    onButton(8309, [] { MessageBus::Send(MessageBus::MainWindow(), kMsgScreenTest, 0, 0); });
    onButton(1617, [this] { OnWizard(false); });
    onButton(1618, [this] { OnWizard(true); });
}

// Recalculates the rate, efficiency, brightness text and minimum OE when the page appears. The
// other controls keep what the last UpdateFromParams put there.
void CRcvSettingTab1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowRefreshRate();
}

// Lamp chips get a shorter list that leaves out the first HighFrequencyCount() dividers; other
// chips get the full one. The number of rows tells which list is in place, so a refill happens
// just when the kind of chip no longer fits it.
void CRcvSettingTab1::FillClockLists() {
    const bool lamp = m_general && m_general->IsLampChip();
    const int count = m_serialClock->count();
    if (lamp ? (count == kClockDividerCount || count == 0) : count != kClockDividerCount) {
        QStringList items;
        // Once the leading entries are dropped, row 0 stands for a later divider. A serial clock
        // row is thus not a divider index in itself, and OnSerialClock passes the general part
        // along when it translates the row.
        for (int i = lamp ? HighFrequencyCount() : 0; i < kClockDividerCount; ++i) items << ClockText(i);
        Refill(m_serialClock, items);
        Refill(m_ownClock, items);
    }
}

// Redraws the page from the set. It is not a pure read: UpdateHighRefreshControls may correct the
// stored base refresh or minimum OE on the way.
void CRcvSettingTab1::UpdateFromParams() {
    CHWParamReceiver* set = Set();
    if (!m_general) return;
    CHWParamRcvGeneral& g = *m_general;
    // A plain flag, not a counter: the end of this method clears it even if the caller had set it.
    // Code that needs the guard beyond a call to this method must set it again.
    m_loading = true;

    // Must be set before UpdateHighRefreshControls, which uses it to work out the numbers in the
    // base refresh list.
    m_refreshChoice = RefreshMultipleChoice(g.GetScanMethod_High());
    Select(m_multiple, m_refreshChoice);
    UpdateHighRefreshControls();

    const bool high = g.IsHighRefreshValid();
    // High-refresh controls and ordinary OE and brightness controls exclude each other, since
    // ordinary requires !high. With high refresh off and a chip that is not a normal one, both
    // groups are hidden.
    for (int id : {1623, 1208, 1084, 1005, 8161}) FindControl(this, id)->setVisible(high);
    m_betterGrey->setVisible(high && g.GetScanMethod_Low() == 2);
    const bool ordinary = g.IsNormalChipInclueSerail() && !high;
    for (int id : {1621, 1083, 1052, 8134, 8139, 1206, 1004}) FindControl(this, id)->setVisible(ordinary);

    const QStringList greyItems = GreyItems(g);
    // Compares the length and the first row only, which spares a refill on most redraws. Variants
    // returned by GreyItems must differ in one of the two to be noticed here.
    if (m_grey->count() != greyItems.size() || m_grey->itemText(0) != greyItems.front())
        Refill(m_grey, greyItems);

    const int action = g.GetNoSignalAction();
    // The first button takes whatever is neither 1 nor 2, so an unknown stored action such as 7 is
    // shown like 0 and some button is marked in each case.
    m_noSignal[0]->setChecked(action != 1 && action != 2);
    m_noSignal[1]->setChecked(action == 2);
    m_noSignal[2]->setChecked(action == 1);

    FillClockLists();
    Select(m_serialClock, SerialClockSelection(g));
    if (g.IsUseSelfGCK()) Select(m_ownClock, NearestDividerIndex(IndependentDivider(g)));
    Select(m_grey, GreySelection(g));

    if (set) {
        // The clamp concerns the display: a stored 0 is shown as 1, and the set keeps its 0 until
        // the user changes the level.
        m_brightness = std::clamp(int(g.GetLuminanceLevelInc()), 1, kMaxBrightness);
        SetBar(m_brightBar, m_brightness);
        m_blanking->setText(QString::number(BlankingValue(g.GetLuminanceLevelDec())));
        // The bar counts tenths, so its range 10 to 60 means gamma 1.0 to 6.0. Rounding is needed
        // because 2.8 held as a float times 10 is slightly below 28 and would be cut to 27.
        SetBar(m_gammaBar, int(RoundToNearest(g.GetGamma() * 10.0)));
        m_gammaText->setText(QString::asprintf("%.1f", double(g.GetGamma())));
        static const char* const screenTypes[] = {
            "IDS_SCREENSetup_SetTab1_ScreenType1", "IDS_SCREENSetup_SetTab1_ScreenType2",
            "IDS_SCREENSetup_SetTab1_ScreenType3", "IDS_SCREENSetup_SetTab1_ScreenType4"};
        const uint8_t type = g.GetScreenInfo().bytes[0];
        // A type outside the table gives an empty field rather than a read past its end; the cable
        // order below is guarded in the same way.
        m_displayType->setText(type < 4 ? Text(screenTypes[type]) : QString());
        m_fadeIn->setChecked(g.IsBrightSlowly() != 0);
        m_8nsOe->setChecked(g.Is8nsOeEnable() != 0);
        const SModuleInfo module = g.GetModuleInfo();
        m_columns->setText(QString::number(module.width));
        m_rows->setText(QString::number(module.height));
        m_inverted->setText(YesNo(g.IsDataReverse()));
        m_oeHigh->setText(YesNo(g.IsOeHighValid()));
        m_scanMode->setText(g.GetScanMode() == 1
                                ? Text("IDS_SCREENSetup_SetTab1_ScanMode1")
                                : Format("ScreenSetup_ISStepI_Scan_Num", {int(g.GetScanMode())}));
        m_brightText->setText(QString::number(m_brightness));
        // A negative row is raised to 0, so the name of the first table entry is shown in that
        // case.
        const int chipRow = std::max(0, CHWParamRcvGeneral::FindClipType(g.GetChipType()));
        if (const SChipTypeName* chip = CHWParamRcvGeneral::GetChipType(chipRow))
            m_chipName->setText(QString::fromUtf16(chip->name));
        const bool lamp = g.IsLampChip();
        FindControl(this, 1195)->setEnabled(!lamp);
        m_grey->setEnabled(!lamp);
        FindControl(this, 1203)->setVisible(g.IsUseSelfGCK());
        m_ownClock->setVisible(g.IsUseSelfGCK());

        // Also rewrites m_brightness and its text from the set, with the same clamp as above.
        ShowRefreshRate();

        const int low = g.GetScanMethod_Low();
        // Qt ignores setChecked(false) on the checked button of an exclusive group, so it is the
        // call with true that moves the mark and clears the old one.
        for (int i = 0; i < 3; ++i) m_scan[i]->setChecked(low == i);
        Select(m_split, SelectionForSplit(g.GetSplitMethod()));

        // The base refresh and multiple boxes take the place of the calculated refresh field in
        // high-refresh mode, so one of the two presentations is visible at a time.
        for (int id : {8160, 1207, 8035, 8385}) FindControl(this, id)->setVisible(high);
        m_refreshLabel->setVisible(!high);
        m_refresh->setVisible(!high);

        static const char* const cableOrders[] = {"IDS_167_right2left", "IDS_167_left2right",
                                                  "IDS_167_top2down", "IDS_167_down2top"};
        const int lineDir = g.GetLineDir();
        m_cableOrder->setText(lineDir >= 0 && lineDir < 4 ? Text(cableOrders[lineDir]) : QString());
        m_voidPoints->setVisible(module.voidPointCount != 0);
        m_refreshLabel->setText(Text(g.IsPWMChip() ? "IDS_Refresh_Rate_PWM" : "IDS_Refresh_Rate"));
        m_has138->setText(Text(module.byte2 ? "IDS_HAS_138_CHIP" : "IDS_HASNO_138_CHIP"));

        // An empty key means that this chip type has no dialog button of its own, and the button
        // is hidden.
        const QString chipKey = ChipButtonKey(g.GetChipType());
        m_chipButton->setVisible(!chipKey.isEmpty());
        if (!chipKey.isEmpty()) m_chipButton->setText(Text(chipKey));

        FindControl(this, 1194)->setEnabled(!g.Is1812_1804Type());
        m_serialClock->setEnabled(!g.Is1812_1804Type());
        for (int id : {1196, 8205, 8196, 8194})
            FindControl(this, id)->setVisible(g.IsNormalChipInclueSerail());

        const bool scanPwm = g.IsSacnPWMChip();
        m_loadingLabel->setVisible(scanPwm);
        m_maxLoading->setVisible(scanPwm);
        if (scanPwm) {
            m_maxLoading->setText(QString::number(g.GetScanPWMMaxLen(60)));
            // Line directions 2 and 3 are the vertical ones in the cable order table above, so the
            // limit is then a height instead of a width.
            m_loadingLabel->setText(
                Text(lineDir >= 2 ? "IDS_The_Maximal_Loading_Height" : "IDS_The_Maximal_Loading_Width"));
        }

        const int correction = ReadCorrectionChoice(g);
        for (int i = 0; i < 3; ++i) m_correction[i]->setChecked(correction == i);
    }
    m_loading = false;
}

// Cheap check for callers that may have changed the layout: the page is redrawn just when the
// longest line differs from the remembered one. Returns that length, or 0 without a set or outside
// high-refresh mode, where the remembered value also stays as it was.
int CRcvSettingTab1::RefreshIfLineLengthChanged() {
    CHWParamReceiver* set = Set();
    if (!set || !m_general->IsHighRefreshValid()) return 0;
    const int length = set->GetMaxInLineDir();
    if (length != m_lineLength) {
        UpdateFromParams();
        CheckHighRefreshMinOE();
        // Stored after the redraw and the check, which do not read it themselves.
        m_lineLength = length;
    }
    return length;
}

void CRcvSettingTab1::ShowRefreshRate() {
    CHWParamReceiver* set = Set();
    if (!set) return;
    // Starts at 1, so the field reads 100% if the calculation leaves the value untouched.
    float efficiency = 1;
    const int rate = set->CalRefreshFreq(&efficiency);
    int shown = rate;
    // Integer division rounds down to a whole multiple: a rate of 200 is shown as 180 in style 1
    // and as 150 in style 2.
    if (m_refreshStyle == 1) shown = rate / 60 * 60;
    if (m_refreshStyle == 2) shown = rate / 75 * 75;
    m_refresh->setText(rate >= 100 ? QString::asprintf("%dHz", shown)
                                   : QString::asprintf("%dHz,", shown) + Text("IDD108_LowFreshRate"));
    // The warning goes by the calculated rate, not the rounded one. With style 1 a rate of 110 is
    // shown as 60Hz yet stays free of red and of the low-rate text.
    SetRedText(m_refresh, rate < 100);
    m_efficiency->setText(QString::asprintf("%.0f%%", double(efficiency) * 100));
    m_brightness = std::clamp(int(m_general->GetLuminanceLevelInc()), 1, kMaxBrightness);
    m_brightText->setText(QString::number(m_brightness));
    m_minOe->setText(QString::asprintf("%d ns", m_general->GetMinOE()));
}

// Rebuilds the base refresh list and brings stored values back within the limits of the current
// set. The order counts: the base refresh is corrected first, because the maximum OE read
// afterwards depends on the refresh.
void CRcvSettingTab1::UpdateHighRefreshControls() {
    CHWParamReceiver* set = Set();
    if (!set || !m_general->IsHighRefreshValid()) return;
    CHWParamRcvGeneral& g = *m_general;
    // Rounds before dividing, so 119.99 becomes 120 and gives index 2, where cutting it off would
    // give 1.
    m_baseIndex = int(RoundToNearest(g.HR_GetBaseRefresh())) / 60;
    const int multiple = 1 << m_refreshChoice;
    const int most = set->HR_GetMaxBaseRefreshForMulti(4);
    QStringList items{QStringLiteral("0")};
    // Row k stands for a stored base of k * 60, while its text includes the multiple. With
    // m_refreshChoice 2 the multiple is 4, so row 3 reads 720 for a base of 180. The list ends at
    // the permitted maximum or at row 32.
    for (int k = 1; 60 * k <= most && k <= 32; ++k) items << QString::number(k * multiple * 60);
    Refill(m_baseRefresh, items);

    Select(m_priority, g.HR_GetSegStyle());
    {
        const QSignalBlocker quiet(m_betterGrey);
        // The box shows the opposite of the stored flag: checked means that the "more bright"
        // setting is off. OnBetterGrey inverts it again when writing.
        m_betterGrey->setChecked(!g.HR_IsMoreBriht());
    }

    // If the maximum has fallen, the base is lowered to the highest whole step: with a limit of
    // 300 a stored 600 goes from index 10 to 5 and is written back as 300.
    if (most / 60 < m_baseIndex) {
        m_baseIndex = most / 60;
        EditParams(g, [&] { g.HR_SetBaseRefresh(float(m_baseIndex * 60)); });
    }
    // Zero is replaced by 60 as soon as the list offers a real rate. If the limit is below 60, the
    // list holds just "0", the index stays 0 and the box turns red below.
    if (m_baseIndex == 0 && m_baseRefresh->count() > 1) {
        m_baseIndex = 1;
        EditParams(g, [&] { g.HR_SetBaseRefresh(60); });
    }
    Select(m_baseRefresh, m_baseIndex);
    QPalette palette = m_baseRefresh->palette();
    // The normal colour is taken from the application palette, since the box's own palette may
    // still hold the red of an earlier call.
    palette.setColor(QPalette::Base, m_baseIndex == 0
                                         ? QColor(255, 0, 0)
                                         : QApplication::palette(m_baseRefresh).color(QPalette::Base));
    m_baseRefresh->setPalette(palette);

    const float maxOe = set->HR_GetMaxMinOEFromSegmentAndRefresh();
    m_hrMaxOe->setText(QString::asprintf("<=%.1f ns", double(maxOe)));
    if (g.HR_GetMinOE() > maxOe) EditParams(g, [&] { g.HR_SetMinOE(maxOe); });
    // The bar shows the share of the maximum in thirtieths: 100 ns of 300 ns gives position 10. A
    // maximum of 0 would mean dividing by zero, so the bar then goes to 1, the lowest position of
    // its range.
    const int position = maxOe > 0 ? int(RoundToNearest(double(g.HR_GetMinOE()) / maxOe * 30)) : 1;
    SetBar(m_minOeBar, std::max(1, position));
    m_hrMinOe->setText(QString::asprintf("%.1f ns", double(g.HR_GetMinOE())));
}

// Raises or lowers the minimum OE to the maximum the current settings allow, unless the two are
// already less than 0.1 apart. Handlers that change clock, grey, split or refresh call it, so a
// share chosen on the bar lasts until the next such change.
void CRcvSettingTab1::CheckHighRefreshMinOE() {
    CHWParamReceiver* set = Set();
    if (!set || !m_general->IsHighRefreshValid()) return;
    const float maxOe = set->HR_GetMaxMinOEFromSegmentAndRefresh();
    if (std::fabs(maxOe - m_general->HR_GetMinOE()) >= 0.1f) {
        EditParams(*m_general, [&] { m_general->HR_SetMinOE(maxOe); });
        // This cannot loop, because UpdateFromParams does not call back into this method.
        UpdateFromParams();
    }
}

// The reload comes first so that lists and limits follow the new clock; the minimum OE is checked
// against them afterwards and causes a second redraw if it moves.
void CRcvSettingTab1::OnSerialClock(int selection) {
    const int divider = DividerForSerialSelection(*m_general, selection);
    EditParams(*m_general, [&] { m_general->SetSerialClockFrequency(uint16_t(divider)); });
    Reload();
    CheckHighRefreshMinOE();
}

void CRcvSettingTab1::OnIndependentClock(int selection) {
    if (!m_general->IsUseSelfGCK()) return;
    SetIndependentDivider(*m_general,
                          ClockDividers()[size_t(std::clamp(selection, 0, kClockDividerCount - 1))]);
    // The selection is clamped before it is used as an index, so it stays inside the divider
    // table.
    ShowRefreshRate();
    Reload();
}

void CRcvSettingTab1::OnGrey(int selection) {
    CHWParamRcvGeneral& g = *m_general;
    // A gamma table edited by hand would be lost, since a new grey depth has it recalculated. The
    // user must agree first; on refusal the reload puts the box back to the stored depth.
    if (g.IsUseModifiedGama()) {
        if (Ask("IDS_SCREENSetup_SetTab1_ChangeGrayGrade", PromptIcon::kQuestion, kPromptYes | kPromptNo) !=
            kPromptYes) {
            Reload();
            return;
        }
        EditParams(g, [&] { g.SetUseModifiedGama(0); });
    }
    // The table is calculated after the depth is set, because it is meant for the new depth. Both
    // steps form one edit.
    EditParams(g, [&] {
        g.SetGrayLevel(GreyDepthForSelection(g, selection));
        g.CalGamaTable();
    });
    // There is no full reload on this path. The rate and the high-refresh controls are redrawn
    // here, and CheckHighRefreshMinOE reloads the page if it has to change the minimum OE.
    ShowRefreshRate();
    if (g.IsHighRefreshValid()) UpdateHighRefreshControls();
    CheckHighRefreshMinOE();
}

void CRcvSettingTab1::OnSplit(int selection) {
    const uint8_t split = SplitForSelection(selection);
    // Choosing the value already stored leaves the set alone, so it is not marked as modified.
    // Several handlers below return early for the same reason.
    if (split == m_general->GetSplitMethod()) return;
    EditParams(*m_general, [&] { m_general->SetSplitMethod(split); });
    Reload();
    CheckHighRefreshMinOE();
}

void CRcvSettingTab1::OnPreset(int selection) {
    CHWParamReceiver* set = Set();
    if (!set) return;
    // The preset is not stored as such: it is turned into a brightness level for this set, and
    // that level is what is written and compared.
    const int level = PresetBrightness(*set, selection);
    if (level == m_general->GetLuminanceLevelInc()) return;
    EditParams(*m_general, [&] { m_general->SetLuminanceLevelInc(uint16_t(level)); });
    Reload();
}

void CRcvSettingTab1::OnRefreshMultiple(int selection) {
    m_refreshChoice = selection;
    if (ApplyRefreshMultiple(*m_general, selection)) {
        Reload();
        CheckHighRefreshMinOE();
    }
}

// The row is the base in steps of 60 without the multiple, so row 3 stores 180 whatever number its
// text shows.
void CRcvSettingTab1::OnBaseRefresh(int selection) {
    if (selection == int(RoundToNearest(m_general->HR_GetBaseRefresh() / 60.0))) return;
    EditParams(*m_general, [&] { m_general->HR_SetBaseRefresh(float(selection * 60)); });
    m_loading = true;
    // Redraws just the high-refresh part; the flag is set by hand because the guard in
    // UpdateFromParams is not active here.
    UpdateHighRefreshControls();
    m_loading = false;
    ShowRefreshRate();
    CheckHighRefreshMinOE();
}

void CRcvSettingTab1::OnRefreshStyle(int selection) {
    m_refreshStyle = selection;
    // The style is a display preference and goes to the program configuration, so the
    // receiving-card set is not changed.
    if (CZk4Config* config = Config()) config->SetShowRefreshStyle(selection);
    Reload();
}

void CRcvSettingTab1::OnPriority(int selection) {
    if (selection == m_general->HR_GetSegStyle()) return;
    EditParams(*m_general, [&] { m_general->HR_SetSegStyle(selection); });
    Reload();
    CheckHighRefreshMinOE();
}

// Runs on each edit of the text, not when the field is left. An emptied field fails toInt as well
// and brings up the message, after which the stored value is put back.
void CRcvSettingTab1::OnBlanking() {
    bool ok = false;
    const int value = m_blanking->text().toInt(&ok);
    if (!ok || value < 0 || value > kMaxBlanking) {
        // Out of range: the value stays what the set holds.
        Say(QStringLiteral("Please enter an integer between 0 and %1.").arg(kMaxBlanking),
            PromptIcon::kWarning);
        m_loading = true;
        m_blanking->setText(QString::number(BlankingValue(m_general->GetLuminanceLevelDec())));
        m_loading = false;
        return;
    }
    // BlankingWord turns the number typed into the form the set holds, and BlankingValue does the
    // reverse for display, so the raw field must not be shown or written directly.
    EditParams(*m_general, [&] { m_general->SetLuminanceLevelDec(BlankingWord(value)); });
    Reload();
    CheckHighRefreshMinOE();
}

// Text that is not a number is ignored without a message, so the field can be emptied while
// typing. Once a number is read, ShowRefreshRate rewrites the field from the set, and a level that
// was limited shows at once.
void CRcvSettingTab1::OnBrightnessTyped() {
    CHWParamReceiver* set = Set();
    bool ok = false;
    const int typed = m_brightText->text().toInt(&ok);
    if (!ok || !set) return;
    bool modified = false;
    const int level = ApplyTypedBrightness(*set, m_brightness, typed, &modified);
    if (modified) SetBar(m_brightBar, level);
    m_brightness = level;
    ShowRefreshRate();
}

void CRcvSettingTab1::OnScanChoice(int choice) {
    if (ApplyScanChoice(*m_general, choice)) Reload();
}

// No reload follows, because the clicked button already shows the new state.
void CRcvSettingTab1::OnCorrection(int choice) {
    ApplyCorrectionChoice(*m_general, choice);
}

void CRcvSettingTab1::OnNoSignal(int action) {
    if (m_general->GetNoSignalAction() == action) return;
    EditParams(*m_general, [&] { m_general->SetNoSignalAction(action); });
}

void CRcvSettingTab1::OnBetterGrey(bool on) {
    // Both sides are in the sense of the check box, with the stored flag inverted, so equal means
    // nothing has changed.
    if (on == !m_general->HR_IsMoreBriht()) return;
    EditParams(*m_general, [&] { m_general->HR_SetMoreBright(!on); });
    Reload();
    CheckHighRefreshMinOE();
}

// Handles the three bars. What differs between them is done in the branches; the rate, the
// modified mark and the minimum OE text that follow are common to them.
void CRcvSettingTab1::OnScroll(QScrollBar* bar, int action) {
    if (m_loading) return;
    CHWParamReceiver* set = Set();
    if (!set) return;
    CHWParamRcvGeneral& g = *m_general;
    const int position = bar->sliderPosition();
    if (bar == m_gammaBar) {
        // The table is derived from the gamma value, so it is recalculated after the value is set,
        // within the same edit.
        EditParams(g, [&] {
            g.SetGamma(float(position) / 10);
            g.CalGamaTable();
        });
        m_gammaText->setText(QString::asprintf("%.1f", double(g.GetGamma())));
    } else if (bar == m_brightBar) {
        const int level = ApplyBrightnessBar(*set, position);
        if (level != position) {
            // The bar's own move lands after this handler: put it back then.
            QMetaObject::invokeMethod(
                this, [this, level] { SetBar(m_brightBar, level); }, Qt::QueuedConnection);
            SetBar(m_brightBar, level);
        }
    } else if (bar == m_minOeBar) {
        const float maxOe = set->HR_GetMaxMinOEFromSegmentAndRefresh();
        // The reverse of the position worked out in UpdateHighRefreshControls: position 10 with a
        // maximum of 300 ns stores 100 ns, and position 30 stores the full maximum.
        EditParams(g, [&] { g.HR_SetMinOE(float(position) / 30 * maxOe); });
        m_loading = true;
        UpdateHighRefreshControls();
        m_loading = false;
    }
    ShowRefreshRate();
    g.SetModified(1);
    m_minOe->setText(QString::asprintf("%d ns", g.GetMinOE()));
    // Page steps, such as a click beside the handle, are left out: they change the gamma but do
    // not bring up the question about the custom table.
    const bool moved = action == QAbstractSlider::SliderSingleStepAdd ||
                       action == QAbstractSlider::SliderSingleStepSub ||
                       action == QAbstractSlider::SliderMove;
    if (bar == m_gammaBar && moved && g.IsUseModifiedGama()) {
        if (Ask("IDS_GAMA_CUSTOM_TIPS", PromptIcon::kNone, kPromptOk | kPromptCancel) == kPromptOk)
            OnSubDialog(1622);
    }
}

void CRcvSettingTab1::OnSubDialog(int buttonId) {
    const SSubDialogRow* row = FindSubDialog(buttonId);
    // The void-point data is copied by value before the dialog opens. Keeping the pointer instead
    // would compare the edited data with itself, and no change would be found.
    if (buttonId == 8026) {
        // The void-point dialog does not mark the set itself.
        const SVoidPointInfo before = *m_general->GetVoidPointInfo();
        if (row) row->open(this, m_general);
        if (!(*m_general->GetVoidPointInfo() == before)) m_general->SetModified(1);
        return;
    }
    if (row) row->open(this, m_general);
    // Of the buttons that arrive here, the advanced dialog is the one followed by a full reload.
    if (buttonId == 8055) Reload();
}

void CRcvSettingTab1::OnChipButton() {
    // The chip type is part of the lookup, so the same button opens a different dialog depending
    // on the chip. The reload runs even if no row was found.
    if (const SSubDialogRow* row = FindSubDialog(8121, m_general->GetChipType())) row->open(this, m_general);
    Reload();
}

void CRcvSettingTab1::OnWizard(bool quick) {
    CHWParamReceiver* set = Set();
    if (!quick) {
        // The smart wizard needs at least one valid entry in the receiving-card layout; the quick
        // one starts without this check.
        if (!set || set->GetRcvLayOut()->GetValidCount() < 1) return;
        CZk4Config* config = Config();
        if (config && !config->IsUseSendCard() && config->IsUseRcvParam()) {
            // Turned off before the wizard opens, and the dialog is told so that its choice of
            // source agrees with the configuration.
            config->SetUseRcvParam(0);
            if (m_dialog) m_dialog->SelectRealTimeSource();
        }
    }
    if (const SSubDialogRow* row = FindSubDialog(quick ? 1618 : 1617)) row->open(this, m_general);
    // Ends the wizard's test pattern on every card.
    const SSmartSetPack packet = SSmartSetPack::Initial();
    // Sent after the wizard has returned, whatever its outcome, and also if no dialog row was
    // found.
    Zk4SendControlPack(packet.bytes.data(), SSmartSetPack::kSize, 255);
    Reload();
}

void CRcvSettingTab1::OnImport() {
    CHWParamReceiver* set = Set();
    if (!set) return;
    const QString path = ChooseParamFile(FileRequest::kOpen, "rcvbp", "*.rcvbp", {});
    if (path.isEmpty()) return;
    // Loads the general part alone. A negative result ends the import with a message before the
    // modified mark is touched or the page redrawn.
    if (LoadSetFromFile(*set, path, kPartGeneral) < 0) {
        Say(Text("SCREENSETUP_COMMEN_OPENPARA_ERROR"), PromptIcon::kCritical);
        return;
    }
    // Cleared after loading, so values that come straight from a file do not count as pending
    // changes, and edits made before the import lose their mark too.
    set->SetModified(0);
    Reload();
}

void CRcvSettingTab1::OnExport() {
    CHWParamReceiver* set = Set();
    if (!set) return;
    const QString path = ChooseParamFile(FileRequest::kSave, "rcvbp", "new.rcvbp", {});
    // An empty path means that no file was chosen, which ends the export without a message.
    if (path.isEmpty()) return;
    if (set->SaveToFile(path, kPartGeneral) < 0) Say(Text(kSaveFailKey), PromptIcon::kCritical);
}

}  // namespace lt::screensetup
