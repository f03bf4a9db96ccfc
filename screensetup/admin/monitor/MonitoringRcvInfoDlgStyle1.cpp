/*
 * Shows one table row per card record, with check boxes at its right that show or hide columns.
 * RefreshRows picks the records of the selected card and port, Cells turns each answer buffer into
 * texts and alarm levels, and the level goes to the list as the cell's image index. ShowFlags is
 * shared state: it is loaded from the settings at construction, changed by the boxes and written
 * back in the destructor. The child widgets stay hidden until the first paint that has a backdrop
 * picture, because the transparent list needs its background snapshot first.
 */
#include "MonitoringRcvInfoDlgStyle1.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>

#include "CardWork.h"
#include "LibraryState.h"
#include "MonitorDrawing.h"
#include "MonitorRecords.h"
#include "MonitoringDlg.h"
#include "RcvCardText.h"
#include "SCHeaderWnd.h"
#include "Zk4ScreenSetup.h"
#include "controls/Backdrop.h"
#include "controls/ListCtrlCl.h"
#include "controls/SmallControls.h"
#include "lt/endian.h"
#include "zk4common/ProductName.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

// Image index = alarm level.
constexpr int kLevelIcons[] = {8098, 8099, 8097};

// One table column. The member pointer lets loops over the table reach the column's switch in
// ShowFlags without a case for each column.
struct SColumn {
    const char* heading;
    int minimumWidth;
    int box;  // 0: none
    int32_t MonitorItemSwitches::*flag;
};
// The position here is the column number, so a new row must be matched at the same place in Cells.
// Columns 0 and 1 have no box, which is why the box loops start at 2 and box c - 2 belongs to
// column c.
constexpr SColumn kColumnTable[CMonitoringRcvInfoDlgStyle1::kColumns] = {
    {"IDS_RcvIndex", 60, 0, &MonitorItemSwitches::RcvIndex},
    {"IDS_RcvVersion", 140, 0, &MonitorItemSwitches::RcvVersion},
    {"IDS_ExternTemp", 140, 8021, &MonitorItemSwitches::ExternTemp},
    {"IDS_Humidity", 130, 8034, &MonitorItemSwitches::Humidity},
    {"IDS_CardRunTime", 130, 8026, &MonitorItemSwitches::CardRunTime},
    {"IDS_RcvVoltage", 130, 8031, &MonitorItemSwitches::RcvVoltage},
    {"IDS_FirstExternVoltage", 170, 8032, &MonitorItemSwitches::FirstExternVoltage},
    {"IDS_SecondExternVoltage", 170, 8033, &MonitorItemSwitches::SecondExternVoltage},
    {"IDS_Smoke", 130, 8022, &MonitorItemSwitches::Smoke},
    {"IDS_RelayState", 250, 8035, &MonitorItemSwitches::RelayState},
    {"IDS_BatteryVoltage", 130, 8039, &MonitorItemSwitches::BatteryVoltage},
    {"IDS_NetLine", 130, 8041, &MonitorItemSwitches::NetLine},
    {"IDS_ErrorInfo", 130, 8040, &MonitorItemSwitches::ErrorInfo},
};

// The settings' getter and setter of each stored flag.
struct SStoredFlag {
    int32_t MonitorItemSwitches::*flag;
    BOOL (CZk4Config::*get)() const;
    void (CZk4Config::*set)(BOOL);
};
// The order does not matter here, since entries are matched by member pointer. RcvVersion has no
// stored setting and is therefore missing; LoadShowFlags sets it itself.
constexpr SStoredFlag kStored[] = {
    {&MonitorItemSwitches::RcvIndex, &CZk4Config::GetShowRcvIndex, &CZk4Config::SetShowRcvIndex},
    {&MonitorItemSwitches::ExternTemp, &CZk4Config::GetShowRcvTemp, &CZk4Config::SetShowRcvTemp},
    {&MonitorItemSwitches::Humidity, &CZk4Config::GetShowHumidity, &CZk4Config::SetShowHumidity},
    {&MonitorItemSwitches::CardRunTime, &CZk4Config::GetShowCardRuntime, &CZk4Config::SetShowCardRuntime},
    {&MonitorItemSwitches::RcvVoltage, &CZk4Config::GetShowRcvVoltage, &CZk4Config::SetShowRcvVoltage},
    {&MonitorItemSwitches::FirstExternVoltage, &CZk4Config::GetShowFirstExVoltage,
     &CZk4Config::SetShowFirstExVoltage},
    {&MonitorItemSwitches::SecondExternVoltage, &CZk4Config::GetShowSecondExVoltage,
     &CZk4Config::SetShowSecondExVoltage},
    {&MonitorItemSwitches::Smoke, &CZk4Config::GetShowSmokeDec, &CZk4Config::SetShowSmokeDec},
    {&MonitorItemSwitches::RelayState, &CZk4Config::GetShowRelayState, &CZk4Config::SetShowRelayState},
    {&MonitorItemSwitches::BatteryVoltage, &CZk4Config::GetShowBatteryVoltage,
     &CZk4Config::SetShowBatteryVoltage},
    {&MonitorItemSwitches::ErrorInfo, &CZk4Config::GetShowErrorInfo, &CZk4Config::SetShowErrorInfo},
    {&MonitorItemSwitches::NetLine, &CZk4Config::GetShowNetLine, &CZk4Config::SetShowRcvNetLine},
};

// The card and port whose rows the table holds, across the windows.
uint8_t g_shownCard = 0;
// RefreshRows compares both with the current selection to notice a change. They outlive the
// window, so a reopened one starts from the last pair.
uint8_t g_shownPort = 0;

// Classifies a reading against its channel's row in RangeTable. The result is used as an index
// into the level icons.
uint32_t Level(int channel, float value) {
    return ClassifyValue(RangeTable[size_t(channel)], 1, value);
}

QString Key(const char* key) {
    return GetLangString(QString::fromLatin1(key));
}

// Level 0 is the default and also selects the first icon.
struct SCell {
    QString text;
    uint32_t level = 0;
};

// Builds the cells in the order of kColumnTable. The card index is shown from one but classified
// from zero, and the run time is classified in raw milliseconds, not as the formatted text. The
// version cell has no range and stays at level 0; the cable cell takes its level, 0 or 1, straight
// from IsNetLineNormal.
std::array<SCell, CMonitoringRcvInfoDlgStyle1::kColumns> Cells(const ScreenRCVStateInfo& r) {
    const uint8_t* a = r.answer;
    const auto volts = [](float v) { return QString::asprintf("%.1fV", double(v)); };
    QString relays;
    const CZk4Config* config = Entry().Config();
    // The low four bits of byte 94 are one relay each. With a value of 5, relays 0 and 2 get the
    // IDS_Open text, 1 and 3 the IDS_Shut text. Without a config the names are empty but the
    // states still appear.
    for (int i = 0; i < 4; ++i)
        relays += (config ? config->GetRelayName(i) : QString()) + QStringLiteral(":") +
                  Key(a[94] & (1 << i) ? "IDS_Open" : "IDS_Shut");
    const float humidity = MonitorReading(a, kChHumidity);
    const bool cable = IsNetLineNormal(r);
    const uint32_t ms = lt::ReadBE32(a + 46);
    return {{
        {QString::number(r.CardIndex() + 1), Level(kChCardIndex, float(r.CardIndex()))},
        {RecordProductName(r), 0},
        {QString::asprintf("%.1f", double(AnswerTemperature(a))) + QString::fromUtf16(u"°C"),
         Level(kChTemperature, AnswerTemperature(a))},
        {QString::asprintf("%.1f%%", double(humidity)), Level(kChHumidity, humidity)},
        {FormatRunTime(r), Level(kChRunTime, float(ms))},
        {volts(DecodeRcvVoltage(a)), Level(kChRcvVoltage, DecodeRcvVoltage(a))},
        {volts(DecodeFirstExtVoltage(a)), Level(kChFirstExtVoltage, DecodeFirstExtVoltage(a))},
        {volts(DecodeSecondExtVoltage(a)), Level(kChSecondExtVoltage, DecodeSecondExtVoltage(a))},
        {Key(a[93] ? "IDS_Overproof" : "IDS_Normal"), Level(kChSmoke, a[93])},
        {relays, Level(kChRelayState, a[94])},
        {volts(DecodeBatteryVoltage(a)), Level(kChBatteryVoltage, DecodeBatteryVoltage(a))},
        {Key(cable ? "IDS_Normal" : "IDS_NotNormal"), cable ? 0u : 1u},
        {QString::number(a[111]), Level(kChErrorInfo, a[111])},
    }};
}

// Runs during static initialisation and puts the factory for this view into MonitorParts. The
// comma expression exists only to give the constant a value. The created view belongs to the
// parent passed in, by Qt's ownership rule.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().listView = [](QWidget* parent) -> IMonitoringView* {
        return new CMonitoringRcvInfoDlgStyle1(parent);
    },
    true);

}  // namespace

// The answer holds a big-endian millisecond count at offset 46. For example, 3735000 gives 1 hour,
// 62 % 60 = 2 minutes and 3735 % 60 = 15 seconds, so "01:02:15". Hours are not wrapped into days.
QString FormatRunTime(const ScreenRCVStateInfo& record) {
    const uint32_t t = lt::ReadBE32(record.answer + 46);
    return QString::asprintf("%02u:%02u:%2u", t / 3600000u, (t / 60000u) % 60u, (t / 1000u) % 60u);
}

// A cable counts as bad only when both limits are passed: an error rate above 0.1 and more than 20
// faulty packets. With exactly 20 faulty packets it is still normal at any rate, so a few early
// errors raise no alarm.
bool IsNetLineNormal(const ScreenRCVStateInfo& record) {
    const uint32_t packets = lt::ReadBE32(record.answer + 38), faulty = lt::ReadBE32(record.answer + 42);
    return !(NetLineErrorRate(packets, faulty) > 0.1 && faulty > 20);
}

QString RecordProductName(const ScreenRCVStateInfo& record) {
    IScreenSetupCallback* host = Entry().Callback();
    return CardProductName(record.answer, host ? host->GetProductNameManager() : nullptr);
}

// The high four bits of the port code are the sending card counted from zero, the low four the
// port. Code 0x12 thus matches selected card 2 and port 2. Without a config, or when no sending
// card is used, every record is shown.
bool RecordShown(const ScreenRCVStateInfo& record) {
    const CZk4Config* config = Entry().Config();
    if (!config || !config->IsUseSendCard()) return true;
    return (record.PortCode() >> 4) + 1 == SelectedSendingCard && (record.PortCode() & 15) == SelectedPort;
}

// Leaves ShowFlags as it was when there is no config.
void LoadShowFlags() {
    const CZk4Config* config = Entry().Config();
    if (!config) return;
    for (const SStoredFlag& s : kStored) ShowFlags.*s.flag = (config->*s.get)() ? 1 : 0;
    ShowFlags.RcvVersion = 1;
}

void SaveShowFlags() {
    CZk4Config* config = Entry().Config();
    if (!config) return;
    for (const SStoredFlag& s : kStored) (config->*s.set)(ShowFlags.*s.flag ? 1 : 0);
    config->Save();
}

// The order matters: flags are loaded before the boxes and columns read them, and columns are
// inserted before SetColumnShown reads their headings.
CMonitoringRcvInfoDlgStyle1::CMonitoringRcvInfoDlgStyle1(QWidget* parent) : QWidget(parent) {
    WithId(this, kDialogId);
    resize(Dlu(0, 0, 572, 329).size());
    m_list = WithId(new CListCtrlCl(this), kListId);
    m_list->setGeometry(Dlu(1, 0, 444, 280));
    for (int c = 2; c < kColumns; ++c) {
        auto* box = WithId(new CCheckBoxEx(Key(kColumnTable[c].heading), this), kColumnTable[c].box);
        box->setGeometry(Dlu(456, 1 + 22 * (c - 2), 100, 12));
        m_boxes[size_t(c - 2)] = box;
        const int id = kColumnTable[c].box;
        // The clicked signal is not emitted by setChecked, so setting the initial states below
        // does not run BoxToggled.
        connect(box, &QCheckBox::clicked, this, [this, id] { BoxToggled(id); });
    }
    m_spacer = WithId(new QWidget(this), kSpacerId);
    m_spacer->setGeometry(Dlu(566, 27, 6, 244));
    m_spacer->hide();
    LocalizeDialog(this, kDialogId);

    LoadShowFlags();
    for (int c = 2; c < kColumns; ++c)
        m_boxes[size_t(c - 2)]->setChecked(ShowFlags.*kColumnTable[c].flag != 0);

    for (const int id : kLevelIcons) m_list->images.push_back(PngResource(id));
    m_list->hotTrack = true;
    m_list->transparent = true;
    m_list->defaultTextColour = 0xFFFFFFFFu;
    m_list->horizontalHeader()->setSectionsMovable(true);
    CHeaderCtrlCl* header = m_list->Header();
    header->opacity = 50;
    header->gradientRed = 200;
    header->gradientGreen = 123;
    header->gradientBlue = 155;
    header->heightFactor = 1.0f;
    header->fontHeight = 14;
    header->fontWidth = 0;
    header->textColour = 0;
    for (int c = 0; c < kColumns; ++c)
        m_list->InsertColumn(c, Key(kColumnTable[c].heading), CListCtrlCl::kLeft);
    for (int c = 0; c < kColumns; ++c) SetColumnShown(c, c == 1 || ShowFlags.*kColumnTable[c].flag != 0);

    RefreshRows();
    // The children appear at the first paint, over their snapshots.
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->hide();
    LayoutControls();
    // Set last, so that moveEvent does no layout while children are still being created.
    m_initialised = true;
}

// The only place here that writes the column choice to the settings; a click on a box changes just
// ShowFlags.
CMonitoringRcvInfoDlgStyle1::~CMonitoringRcvInfoDlgStyle1() {
    SaveShowFlags();
}

CCheckBoxEx* CMonitoringRcvInfoDlgStyle1::Box(int id) const {
    for (CCheckBoxEx* b : m_boxes)
        if (b->property(kControlIdProperty).toInt() == id) return b;
    return nullptr;
}

// A shown column gets the larger of its minimum width and its heading's width: a 150 pixel heading
// in a 130 pixel column gives 150. Showing a column again therefore resets a width the user had
// dragged.
void CMonitoringRcvInfoDlgStyle1::SetColumnShown(int column, bool shown) {
    const QString heading = m_list->Header()->headings.value(column);
    const int width =
        shown ? std::max(kColumnTable[column].minimumWidth, QFontMetrics(font()).horizontalAdvance(heading))
              : 0;
    // A hidden column's divider does not drag it open; its box does.
    m_list->Header()->setSectionResizeMode(column, shown ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_list->setColumnWidth(column, width);
    m_list->viewport()->update();
}

// Copies all boxes into the flags but resizes only the clicked box's column, so the other columns
// keep their dragged widths.
void CMonitoringRcvInfoDlgStyle1::BoxToggled(int id) {
    for (int c = 2; c < kColumns; ++c)
        ShowFlags.*kColumnTable[c].flag = m_boxes[size_t(c - 2)]->isChecked() ? 1 : 0;
    for (int c = 2; c < kColumns; ++c)
        if (kColumnTable[c].box == id) SetColumnShown(c, ShowFlags.*kColumnTable[c].flag != 0);
}

// Reuses existing rows and adds or removes them only at the end: going from 5 rows to 3 records
// drops rows 4 and 3, then rewrites the rest. The collected pointers are borrowed from
// RcvStateList and used only within this call.
void CMonitoringRcvInfoDlgStyle1::RefreshRows() {
    std::vector<const ScreenRCVStateInfo*> shown;
    for (const auto& r : RcvStateList)
        if (RecordShown(*r)) shown.push_back(r.get());
    const CZk4Config* config = Entry().Config();
    if (config && config->IsUseSendCard()) {
        // A new card or port empties the table first, so its rows are built afresh rather than
        // written over those of the old selection.
        if (SelectedSendingCard != g_shownCard || SelectedPort != g_shownPort) m_list->setRowCount(0);
        g_shownCard = SelectedSendingCard;
        g_shownPort = SelectedPort;
    }
    const int n = int(shown.size());
    while (m_list->rowCount() > n) m_list->removeRow(m_list->rowCount() - 1);
    for (int k = 0; k < n; ++k) {
        if (m_list->rowCount() < k + 1) m_list->insertRow(k);
        const auto cells = Cells(*shown[size_t(k)]);
        for (int c = 0; c < kColumns; ++c) {
            m_list->SetItem(k, c, cells[size_t(c)].text, int(cells[size_t(c)].level));
            // The column comes first here, while SetItem above takes the row first.
            m_list->SetCellTextColor(c, k, 0);
        }
    }
}

// Places the spacer and gives the table the width left of it, less 3 pixels; 20 pixels stay free
// at the bottom. The boxes are not moved, only shown or hidden, and the first one's left edge
// marks where the table area ends.
void CMonitoringRcvInfoDlgStyle1::LayoutControls() {
    for (CCheckBoxEx* b : m_boxes) b->setVisible(!m_optionsHidden && m_childrenShown);
    const QRect client = rect();
    const QRect first = m_boxes[0]->geometry();
    const int w = m_spacer->width();
    const int tableLeft = m_list->x();
    // QRect::right is one less than left plus width, hence the + 1. With options hidden, a client
    // 900 wide and a spacer of 9 give x = 891 and a table 888 wide.
    const int x = m_optionsHidden ? client.right() + 1 - w : first.left() - w - 3;
    const int bottom = client.bottom() + 1 - 20;
    m_spacer->setGeometry(x, 0, w, bottom);
    m_list->setGeometry(0, 0, x - 3, bottom);
    const int e = m_optionsHidden ? x : first.left();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, e - tableLeft - 9, bottom), 5, 5);
    m_list->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

// With no picture underneath nothing is drawn and the children stay hidden; a later paint tries
// again. The inner block ends the painter before the snapshots are taken.
void CMonitoringRcvInfoDlgStyle1::paintEvent(QPaintEvent*) {
    const QImage under = PictureUnder(this);
    if (under.isNull()) return;
    {
        QPainter p(this);
        p.drawImage(0, 0, under);
    }
    // Taken once, while the list is still hidden, so this must stay ahead of the block that shows
    // it.
    if (!m_backgroundTaken) {
        m_backgroundTaken = true;
        m_list->TakeBackgroundSnapshot();
        m_list->Header()->TakeBackgroundSnapshot();
    }
    if (!m_childrenShown) {
        // Must be set before LayoutControls, which keeps the boxes hidden while it is false. It
        // also stops the repaint requested below from coming through here again.
        m_childrenShown = true;
        m_list->show();
        LayoutControls();
        update();
    }
}

void CMonitoringRcvInfoDlgStyle1::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

void CMonitoringRcvInfoDlgStyle1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_initialised) LayoutControls();
}

}  // namespace lt::screensetup
