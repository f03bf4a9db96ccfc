/*
 * Runs the monitoring window: four pages faded over one another, a tab strip, view buttons and a
 * tip line. Page i has the bit 1 << i in MonitorActivePage and index i in m_pages, m_effects and
 * m_alpha, so these orders must agree. SelectPage only changes the active bit and the buttons;
 * FadeTick then does the visible change. Refresh updates the shown view, composes the alarm mail
 * from ErrorInfoList and hands it to the mailbox, while RotateTip cycles through ErrorTipTable.
 * The constructor takes the pages from MonitorParts, so their makers must be registered before the
 * window opens.
 */
#include "MonitoringDlg.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "CardWork.h"
#include "MonitorDrawing.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/controlkit/Buttons.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {

// One bit for the page in front: 1 information, 2 ranges, 4 relays, 8 mailbox.
int32_t MonitorActivePage = 1;

SMonitorParts& MonitorParts() {
    // A local static is built at the first call, so other files can register their makers during
    // static initialisation in whatever order they run.
    static SMonitorParts table{};
    return table;
}

namespace {

constexpr int kBackgroundPicture = 8105;
constexpr int kCloseIcon = 8168;
// 255 / 51 = 5 steps, so at 50 ms a tick a page fades in or out in about 250 ms.
constexpr int kFadeStep = 51;
// In seconds, like the times in the tip table.
constexpr int64_t kTipLifetime = 60;

CButtonST* CheckButton(QWidget* parent, int id, const QString& text) {
    auto* b = WithId(new CButtonST(parent), id);
    b->setText(text);
    b->setCheckable(true);
    b->setFlat(true);
    return b;
}

void PaintUnder(QWidget* w) {
    const QImage under = PictureUnder(w);
    if (under.isNull()) return;
    QPainter p(w);
    p.drawImage(0, 0, under);
}

// The parts' stand-ins until their own code registers.
class CEmptyView final : public QWidget, public IMonitoringView {
public:
    explicit CEmptyView(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void Refresh() override { update(); }
    void Layout() override {}
};

class CMailboxStandIn final : public QWidget, public IAlarmMailbox {
public:
    explicit CMailboxStandIn(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("mailbox")); }
    QWidget* Widget() override { return this; }
    // Sends nothing: the text is appended to the string list in the widget's "sent" property.
    void StartSend(const QString& text) override {
        setProperty("sent", property("sent").toStringList() << text);
    }
};

class CRelayStandIn final : public QWidget, public IRelayPage {
public:
    explicit CRelayStandIn(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void RefreshButtons() override {}
};

class CTipLabel final : public QLabel, public ITipLine {
public:
    explicit CTipLabel(QWidget* parent) : QLabel(parent) {}
    QWidget* Widget() override { return this; }
    void SetTip(const QString& text) override { setText(text); }
    void SetColours(COLORREF text, COLORREF) override {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, ToQColor(text));
        setPalette(pal);
    }
};

template <class Face, class StandIn>
Face* Make(Face* (*maker)(QWidget*), QWidget* parent) {
    if (maker)
        if (Face* made = maker(parent)) return made;
    return new StandIn(parent);
}

struct SErrorText {
    uint32_t bit;
    const char16_t* label;
    const char16_t* suffix;
};
// The mail names the errors in the order of these rows. An empty suffix leaves only the label in
// the mail.
constexpr SErrorText kErrorTexts[] = {
    {kErrTemperatureLow, u"外部温度:", u"偏小"},
    {kErrTemperatureHigh, u"外部温度:", u"偏大"},
    {kErrHumidityLow, u"湿度:", u"偏小"},
    {kErrHumidityHigh, u"湿度:", u"偏大"},
    {kErrRcvVoltageLow, u"接收卡电压:", u"偏小"},
    {kErrRcvVoltageHigh, u"接收卡电压:", u"偏大"},
    {kErrFirstExtVoltageLow, u"第一路外部电压:", u"偏小"},
    {kErrFirstExtVoltageHigh, u"第一路外部电压:", u"偏大"},
    {kErrSecondExtVoltageLow, u"第二路外部电压:", u"偏小"},
    {kErrSecondExtVoltageHigh, u"第二路外部电压:", u"偏大"},
    {kErrSmokeLow, u"烟感:", u""},
    {kErrSmokeHigh, u"烟感:", u"超标"},
    {kErrBatteryVoltageLow, u"电池电压:", u"偏小"},
    {kErrBatteryVoltageHigh, u"电池电压:", u"偏大"},
    {kErrNetLineLow, u"网线:", u""},
    {kErrNetLineHigh, u"网线:", u"不合格"},
    {kErrErrorInfoLow, u"错误信息:", u""},
    {kErrErrorInfoHigh, u"错误信息:", u"不合格"},
};

// The entry's show-routine: modal, without a parent.
[[maybe_unused]] const bool g_registered = (
    Openers().monitoring =
        [] {
            CMonitoringDlg dialog;
            dialog.exec();
        },
    true);

}  // namespace

// Writes the due cards of the list into one mail and stamps them with now, so a call changes the
// list. The body stays empty when no card is due. The time goes into the header alone, which lets
// the caller compare bodies without it.
SAlarmMail ComposeAlarmMail(const CZk4Config& config, std::vector<LEDERRORINFO>& list, uint32_t now,
                            int64_t wallNow) {
    SAlarmMail mail;
    const bool atOnce = config.GetReportStyleReal() != 0;
    const bool atIntervals = config.GetReportStyleTime() != 0;
    const uint32_t interval = config.GetReportTimeSpace();
    const bool sendCard = config.IsUseSendCard() != 0;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        LEDERRORINFO& e = list[i];
        // Reporting at once makes each entry due at every call. Otherwise more than the interval
        // must have passed: with 30 seconds and a last report at tick 10000, the entry is due from
        // tick 40001. An interval of 0 switches the timed reports off, and the unsigned difference
        // survives a wrap of the tick counter.
        const bool due =
            atOnce || (atIntervals && interval != 0 && uint32_t(now - e.lastReportTick) > interval * 1000u);
        if (!due) continue;
        if (i == 0) mail.header = QStringLiteral("\n\n") + FormatTime64(wallNow);
        if (sendCard)
            mail.body += QString::fromUtf16(u"发送卡号:%1\t网口号:%2\t").arg(e.sendingCard).arg(e.port);
        else
            mail.body += QLatin1Char('\n');
        mail.body += QString::fromUtf16(u"接收卡号:%1\n\t").arg(e.card);
        mail.body += QString::fromUtf16(u"错误原因：\n\t\t");
        // One card can have several bits set; each adds a line of its own under the card.
        for (const SErrorText& t : kErrorTexts)
            if (e.errorBits & t.bit)
                mail.body +=
                    QString::fromUtf16(t.label) + QString::fromUtf16(t.suffix) + QStringLiteral("\n\t\t");
        e.lastReportTick = now;
    }
    return mail;
}

// Searches the slots in a ring from next, which the caller keeps between calls. With next at 3 the
// order is 3, 4, 0, 1, 2; a hit in slot 4 sets next to 5, which the following call turns into 0.
// When no tip is left, text and next's place in the ring stay as they were.
bool NextTip(CErrorTipTable& table, int& next, int64_t wallNow, QString& text) {
    if (next >= CErrorTipTable::kSlots) next = 0;
    for (int k = 0; k < CErrorTipTable::kSlots; ++k) {
        const int slot = (next + k) % CErrorTipTable::kSlots;
        const SYSTEMERRORTIPINFO tip = table.Read(slot);
        if (tip.text.isEmpty()) continue;
        // The whole-number division keeps a tip for 59 seconds and drops it at 60. A clock set
        // back gives a negative age, which also keeps the tip.
        if ((wallNow - tip.time) / kTipLifetime > 0) {
            // The mail thread may have written the slot since Read; passing the time read spares a
            // newer tip.
            table.ClearText(slot, tip.time);
            continue;
        }
        text = tip.text;
        next = slot + 1;
        return true;
    }
    return false;
}

// The window has no frame to drag, so a press on its free area starts the system's move. The
// native handle is missing until the window has been created, hence the check.
void StartWindowMove(QWidget* w) {
    QWidget* top = w ? w->window() : nullptr;
    if (top && top->windowHandle()) top->windowHandle()->startSystemMove();
}

// --- tab strip -------------------------------------------------------------

CMonitoringTabDlg::CMonitoringTabDlg(CMonitoringDlg* owner) : QWidget(owner) {
    const struct {
        int id;
        const char16_t* text;
    } tabs[] = {{kInfo, u"监控信息"}, {kRanges, u"参数范围"}, {kRelays, u"继电器设置"}, {kMailbox, u"邮箱"}};
    for (int i = 0; i < 4; ++i) {
        CButtonST* b = CheckButton(this, tabs[i].id, QString::fromUtf16(tabs[i].text));
        b->setGeometry(Dlu(4 + 70 * i, 6, 66, 20));
        m_buttons[size_t(i)] = b;
        // The page bit follows from the tab's position, so the tabs must stand in the order of the
        // window's pages.
        const int32_t page = 1 << i;
        connect(b, &QPushButton::clicked, owner, [owner, page] { owner->SelectPage(page); });
    }
    LocalizeDialog(this, kMonitoringTabId);
}

// Expects exactly one page bit; 0 or a combination such as 3 gives null.
CButtonST* CMonitoringTabDlg::Button(int32_t page) const {
    for (int i = 0; i < 4; ++i)
        if (page == (1 << i)) return m_buttons[size_t(i)];
    return nullptr;
}

void CMonitoringTabDlg::CheckPage(int32_t page) {
    for (int i = 0; i < 4; ++i) m_buttons[size_t(i)]->SetCheck(page == (1 << i));
}

void CMonitoringTabDlg::paintEvent(QPaintEvent*) {
    PaintUnder(this);
}

void CMonitoringTabDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

// A key event that is not accepted goes on to the parent, where the dialog would take Escape as a
// wish to close.
void CMonitoringTabDlg::keyPressEvent(QKeyEvent* event) {
    // Escape belongs to the pages, not to the strip.
    if (event->key() == Qt::Key_Escape) return event->accept();
    QWidget::keyPressEvent(event);
}

// --- information page ------------------------------------------------------

CMonitoringRcvInfoDlg::CMonitoringRcvInfoDlg(QWidget* parent) : QWidget(parent) {
    WithId(this, kMonitoringInfoId);
    const SMonitorParts& parts = MonitorParts();
    m_list = Make<IMonitoringView, CEmptyView>(parts.listView, this);
    m_panel = Make<IMonitoringView, CEmptyView>(parts.panelView, this);
    m_listButton = WithId(new QPushButton(this), kList);
    m_panelButton = WithId(new QPushButton(this), kPanel);
    // These two buttons stay hidden and only hold the choice; the user clicks the window's own
    // pair, which passes the choice on through Choose.
    for (QPushButton* b : {m_listButton, m_panelButton}) {
        b->setCheckable(true);
        b->setFlat(true);
        b->hide();
    }
    ApplyChoice();
    LayoutViews();
    // From here on resizeEvent may lay out the views; before, they might not exist yet.
    m_initialised = true;
}

bool CMonitoringRcvInfoDlg::ListChosen() const {
    return m_listButton->isChecked();
}

bool CMonitoringRcvInfoDlg::PanelChosen() const {
    return m_panelButton->isChecked();
}

// Setting the checks in code emits no clicked signal, so the window's handlers are not called
// back.
void CMonitoringRcvInfoDlg::Choose(bool list) {
    m_listButton->setChecked(list);
    m_panelButton->setChecked(!list);
    ApplyChoice();
}

void CMonitoringRcvInfoDlg::ApplyChoice() {
    // With neither view chosen, as right after construction, the list becomes the default.
    if (!m_listButton->isChecked() && !m_panelButton->isChecked()) m_listButton->setChecked(true);
    m_list->Widget()->setVisible(m_listButton->isChecked());
    m_panel->Widget()->setVisible(m_panelButton->isChecked());
}

void CMonitoringRcvInfoDlg::LayoutViews() {
    for (IMonitoringView* v : {m_list, m_panel}) {
        v->Widget()->setGeometry(rect());
        v->Layout();
    }
}

void CMonitoringRcvInfoDlg::paintEvent(QPaintEvent*) {
    PaintUnder(this);
}

void CMonitoringRcvInfoDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

void CMonitoringRcvInfoDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_initialised) LayoutViews();
}

// --- the window ------------------------------------------------------------

QRect CMonitoringDlg::PlaceRect(int id) {
    // The places are in dialog units. The page place becomes x 25, y 53, width 858, height 513 in
    // pixels, since Dlu cuts fractions off.
    switch (id) {
        case kTabPlace:
            return Dlu(17, 0, 462, 29);
        case kPagePlace:
            return Dlu(17, 33, 572, 316);
        case kHeaderPlace:
            return Dlu(17, 29, 547, 25);
        case kTipLine:
            return Dlu(1, 346, 588, 14);
        default:
            return {};
    }
}

CMonitoringDlg::CMonitoringDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Monitoring"));
    WithId(this, kMonitoringDialogId);
    resize(Dlu(0, 0, 590, 364).size());
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_close = WithId(new CButtonST(this), kClose);
    // Only the position is in dialog units, giving (849, 6); the size is 20 x 20 pixels.
    m_close->setGeometry(QRect(Dlu(566, 4, 0, 0).topLeft(), QSize(20, 20)));
    m_close->setFlat(true);
    const QImage closeIcon = PngResource(kCloseIcon);
    if (!closeIcon.isNull())
        m_close->SetIcon(QIcon(QPixmap::fromImage(closeIcon)), QIcon(QPixmap::fromImage(closeIcon)));
    // The call through the member pointer is virtual, so the close button reaches this class's
    // reject and its wait for the relay page.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_listButton = CheckButton(this, kListButton, QString::fromUtf16(u"顺序列表"));
    m_listButton->setGeometry(Dlu(482, 8, 26, 16));
    m_listButton->SetTooltipText(GetLangString(QStringLiteral("IDS_ByList")));
    m_panelButton = CheckButton(this, kPanelButton, QString::fromUtf16(u"分类列表"));
    m_panelButton->setGeometry(Dlu(510, 8, 26, 16));
    m_panelButton->SetTooltipText(GetLangString(QStringLiteral("IDS_ByIcon")));
    m_optionsButton = CheckButton(this, kOptionsButton, QString::fromUtf16(u"显示监测选项"));
    m_optionsButton->setGeometry(Dlu(538, 8, 26, 16));
    connect(m_listButton, &QPushButton::clicked, this, &CMonitoringDlg::ShowList);
    connect(m_panelButton, &QPushButton::clicked, this, &CMonitoringDlg::ShowPanel);
    connect(m_optionsButton, &QPushButton::clicked, this, &CMonitoringDlg::ToggleOptions);

    const SMonitorParts& parts = MonitorParts();
    m_tip = Make<ITipLine, CTipLabel>(parts.tipLine, this);
    WithId(m_tip->Widget(), kTipLine)->setGeometry(PlaceRect(kTipLine));

    LocalizeDialog(this, kMonitoringDialogId);
    // Has to come after resize, since the shape is taken from the present size.
    SetRoundWindowRegion(this);

    m_tabs = new CMonitoringTabDlg(this);
    m_tabs->show();
    m_header = parts.headerStrip ? parts.headerStrip(this) : nullptr;
    if (!m_header) m_header = new QWidget(this);
    WithId(m_header, kHeaderStrip)->setGeometry(PlaceRect(kHeaderPlace));
    m_header->show();

    m_info = new CMonitoringRcvInfoDlg(this);
    QWidget* ranges = parts.rangesPage ? parts.rangesPage(this) : nullptr;
    if (!ranges) ranges = new QWidget(this);
    m_relay = Make<IRelayPage, CRelayStandIn>(parts.relayPage, this);
    m_mailbox = Make<IAlarmMailbox, CMailboxStandIn>(parts.mailbox, this);
    // The position in this list is the page's bit number, in the order of the tabs.
    m_pages = {m_info, ranges, m_relay->Widget(), m_mailbox->Widget()};
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_effects[i] = new QGraphicsOpacityEffect(m_pages[i]);
        // The pages start invisible; the first fade ticks bring in the active one.
        m_effects[i]->setOpacity(0);
        m_pages[i]->setGraphicsEffect(m_effects[i]);
        // A page fully faded out stays out of the way of the pointer.
        m_pages[i]->hide();
    }

    Layout();
    // UpdatePages leaves the header alone until m_initialised is set, so its first visibility is
    // decided here.
    m_header->setVisible(UseSendCard());
    UpdatePages();
    m_optionsButton->SetCheck(!m_info->ListView()->OptionsHidden());

    m_tip->SetColours(0xE5E5E5, 0x0000FF);
    m_tip->Widget()->hide();
    // The tip line's messages come through the bus.
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
        if (message != kMsgShowTip) return 0;
        // Takes over the string: the sender must have made it with new and must not use it
        // afterwards. A null pointer hides the tip line.
        std::unique_ptr<QString> text(reinterpret_cast<QString*>(lParam));
        if (text) m_tip->SetTip(*text);
        m_tip->Widget()->setVisible(text != nullptr);
        return 0;
    });

    const struct {
        int ms;
        void (CMonitoringDlg::*work)();
    } timers[] = {
        {500, &CMonitoringDlg::Refresh}, {50, &CMonitoringDlg::FadeTick}, {5000, &CMonitoringDlg::RotateTip}};
    for (size_t i = 0; i < m_timers.size(); ++i) {
        m_timers[i] = new QTimer(this);
        connect(m_timers[i], &QTimer::timeout, this, timers[i].work);
        m_timers[i]->start(timers[i].ms);
    }
    // Opens the way for moveEvent and the page part of UpdatePages, which need the pages built
    // above.
    m_initialised = true;
}

CMonitoringDlg::~CMonitoringDlg() {
    // The listener holds this pointer, so it must be gone from the bus before the window is.
    MessageBus::Forget(this);
    // The value outlives the window; setting it back makes the next one open on the information
    // page.
    MonitorActivePage = 1;
}

CZk4Config* CMonitoringDlg::Config() const {
    return Entry().Config();
}

// Without a configuration the window behaves as if no sending cards were in use.
bool CMonitoringDlg::UseSendCard() const {
    const CZk4Config* c = Config();
    return c && c->IsUseSendCard() != 0;
}

CButtonST* CMonitoringDlg::ViewButton(int id) const {
    switch (id) {
        case kListButton:
            return m_listButton;
        case kPanelButton:
            return m_panelButton;
        case kOptionsButton:
            return m_optionsButton;
        default:
            return nullptr;
    }
}

void CMonitoringDlg::Layout() {
    m_tabs->setGeometry(PlaceRect(kTabPlace));
    const QRect pages = PlaceRect(kPagePlace);
    QRect info = pages;
    // The information page makes room for the header strip. The strip covers y 47 to 86, so the
    // page's top moves from 53 to 87 while its bottom stays, leaving 479 of 513 pixels in height.
    if (UseSendCard()) info.setTop(PlaceRect(kHeaderPlace).bottom() + 1);
    m_info->setGeometry(info);
    for (size_t i = 1; i < m_pages.size(); ++i) m_pages[i]->setGeometry(pages);
}

void CMonitoringDlg::SelectPage(int32_t page) {
    MonitorActivePage = page;
    UpdatePages();
}

// Brings the tabs, header and view buttons in line with MonitorActivePage. It raises the active
// page but neither shows nor hides a page, as that is left to FadeTick.
void CMonitoringDlg::UpdatePages() {
    const int32_t active = MonitorActivePage;
    m_tabs->CheckPage(active);
    if (m_initialised) {
        m_header->setVisible(UseSendCard());
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (active == (1 << i)) {
                m_pages[i]->raise();
                m_pages[i]->update();
            }
        // Must follow the setVisible above, which looks only at the configuration: the ranges and
        // mailbox pages go without the header.
        if (active == 2 || active == 8) m_header->hide();
        if (active == 4) m_relay->RefreshButtons();
    }
    const bool info = active == 1;
    m_listButton->setVisible(info);
    m_panelButton->setVisible(info);
    // Ensures that one of the two views is marked, matching the default of the information page.
    if (info && !m_listButton->GetCheck() && !m_panelButton->GetCheck()) m_listButton->SetCheck(true);
    m_optionsButton->setVisible(info && m_listButton->GetCheck());
}

// Moves each page one step towards 255 or 0, so the old page fades out while the new one fades in:
// 51, 102, 153, 204, 255.
void CMonitoringDlg::FadeTick() {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const bool active = MonitorActivePage == (1 << i);
        const int before = m_alpha[i];
        const int after = active ? std::min(255, before + kFadeStep) : std::max(0, before - kFadeStep);
        // A page that has reached its end value is not touched, which spares a repaint every 50
        // ms.
        if (after == before) continue;
        m_alpha[i] = uint8_t(after);
        m_effects[i]->setOpacity(after / 255.0);
        m_pages[i]->setVisible(after > 0);
    }
}

// While the relay page is busy the wish to close is only noted; Refresh carries it out at its
// first run after the work has ended.
void CMonitoringDlg::reject() {
    if (m_relay && m_relay->Busy()) {
        m_closePending = true;
        return;
    }
    QDialog::reject();
}

void CMonitoringDlg::Refresh() {
    if (m_closePending && !m_relay->Busy()) {
        m_closePending = false;
        // Calls the base directly, as the busy check has just been made.
        QDialog::reject();
        return;
    }
    // The view is refreshed only while its page is more than half visible: fading in that begins
    // at the third step, 153, and fading out it ends at 102.
    if (m_alpha[0] > 128) {
        if (m_info->ListChosen())
            m_info->ListView()->Refresh();
        else if (m_info->PanelChosen())
            m_info->PanelView()->Refresh();
    }
    m_header->update();
    const CZk4Config* config = Config();
    if (!config) return;
    // Runs whichever page is in front, so the alarm mails do not depend on the information page
    // being shown.
    const SAlarmMail mail = ComposeAlarmMail(*config, ErrorInfoList, lt::Tick(), lt::WallSeconds());
    // With reporting at once, an unchanged alarm gives the same body at every refresh; the
    // comparison keeps it from being mailed twice a second.
    if (mail.body.isEmpty() || mail.body == m_lastBody) return;
    m_lastBody = mail.body;
    m_mailbox->StartSend(mail.header + mail.body);
}

// Shows the next tip still alive or hides the line. A text that came through the bus is therefore
// replaced or hidden at the next run.
void CMonitoringDlg::RotateTip() {
    QString text;
    if (ErrorTipTable.Count() == 0 || !NextTip(ErrorTipTable, m_nextTip, lt::WallSeconds(), text)) {
        m_tip->Widget()->hide();
        return;
    }
    m_tip->SetTip(text);
    m_tip->Widget()->show();
}

void CMonitoringDlg::ShowList() {
    // Set explicitly because a click on a button that is already checked has just unchecked it.
    m_listButton->SetCheck(true);
    m_panelButton->SetCheck(false);
    m_info->Choose(true);
    // The options belong to the list alone; ShowPanel hides the button again.
    m_optionsButton->show();
}

void CMonitoringDlg::ShowPanel() {
    m_panelButton->SetCheck(true);
    m_listButton->SetCheck(false);
    m_info->Choose(false);
    m_optionsButton->hide();
}

void CMonitoringDlg::ToggleOptions() {
    IMonitoringView* list = m_info->ListView();
    list->SetOptionsHidden(!list->OptionsHidden());
    // Showing or hiding the option strip changes the room for the list's other controls, so they
    // are placed anew.
    list->Layout();
    // Reads the state back from the view: one that ignores SetOptionsHidden leaves the button
    // unchecked.
    m_optionsButton->SetCheck(!list->OptionsHidden());
}

void CMonitoringDlg::paintEvent(QPaintEvent*) {
    // The picture is built anew in the window's present size at every paint and stays in m_back
    // afterwards.
    m_back = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_back.fill(Qt::transparent);
    {
        // The inner block ends this painter before m_back is drawn to the window.
        QPainter p(&m_back);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QImage background = PngResource(kBackgroundPicture);
        if (!background.isNull()) p.drawImage(rect(), background);
    }
    QPainter p(this);
    p.drawImage(0, 0, m_back);
}

void CMonitoringDlg::mousePressEvent(QMouseEvent*) {
    StartWindowMove(this);
}

void CMonitoringDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Layout asks UseSendCard again, so a move also adapts the information page to a changed
    // setting.
    if (m_initialised) Layout();
}

}  // namespace lt::screensetup
