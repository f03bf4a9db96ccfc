// The monitoring window: a frameless modal window with four pages that
// cross-fade (monitoring information, parameter ranges, relay settings,
// mailbox), a tip line that rotates the detector's tips, and, while it is
// open, the alarm mails composed from the detector's error list.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "MonitorParts.h"
#include "MonitorTables.h"
#include "controls/Backdrop.h"

class CButtonST;
class CZk4Config;
class QGraphicsOpacityEffect;
class QPushButton;
class QTimer;

namespace lt::screensetup {

constexpr int kMonitoringDialogId = 8089;
constexpr int kMonitoringTabId = 8185;
constexpr int kMonitoringInfoId = 8186;
// Tip line: the parameter is a QString made with new (taken and deleted),
// or 0 to hide the line.
constexpr uint32_t kMsgShowTip = 1124;

// The page the window shows: 1 information, 2 ranges, 4 relays, 8 mailbox.
// Back to 1 when a window closes, so every opening starts there.
extern int32_t MonitorActivePage;

// The alarm mail of the error list's due entries, which are marked reported
// at now. header holds the time when the list's first entry is due.
struct SAlarmMail {
    QString header;
    QString body;
};
SAlarmMail ComposeAlarmMail(const CZk4Config& config, std::vector<LEDERRORINFO>& list, uint32_t now,
                            int64_t wallNow);

// The next tip to show from slot next on (wrapped at 5): empty slots are
// skipped, slots a minute or more old are cleared and skipped. False when
// none is left; otherwise next becomes the slot after the one found.
bool NextTip(CErrorTipTable& table, int& next, int64_t wallNow, QString& text);

class CMonitoringDlg;

class CMonitoringTabDlg : public QWidget {
public:
    enum : int { kInfo = 8354, kRanges = 8355, kRelays = 8023, kMailbox = 8024 };
    explicit CMonitoringTabDlg(CMonitoringDlg* owner);
    // Checks exactly the button of the page.
    void CheckPage(int32_t page);
    CButtonST* Button(int32_t page) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<CButtonST*, 4> m_buttons{};
};

class CMonitoringRcvInfoDlg : public QWidget {
public:
    enum : int { kList = 8021, kPanel = 8022 };
    explicit CMonitoringRcvInfoDlg(QWidget* parent);
    IMonitoringView* ListView() const { return m_list; }
    IMonitoringView* PanelView() const { return m_panel; }
    bool ListChosen() const;
    bool PanelChosen() const;
    // The view buttons' choice: the list when neither is set.
    void Choose(bool list);
    void ApplyChoice();
    void LayoutViews();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IMonitoringView* m_list = nullptr;
    IMonitoringView* m_panel = nullptr;
    QPushButton* m_listButton = nullptr;
    QPushButton* m_panelButton = nullptr;
    bool m_initialised = false;
};

class CMonitoringDlg : public QDialog, public IBackdrop {
public:
    enum : int {
        kTabPlace = 8298,
        kPagePlace = 8296,
        kHeaderPlace = 8301,
        kClose = 8025,
        kListButton = 8021,
        kPanelButton = 8022,
        kOptionsButton = 8023,
        kTipLine = 8371,
        kHeaderStrip = 100
    };
    static constexpr int kPages = 4;

    explicit CMonitoringDlg(QWidget* parent = nullptr);
    ~CMonitoringDlg() override;

    // A tab pressed: 1, 2, 4 or 8.
    void SelectPage(int32_t page);
    void UpdatePages();
    void Layout();
    // The timers' work: 1001 (50 ms), 1000 (500 ms), 1002 (5 s).
    void FadeTick();
    void Refresh();
    void RotateTip();
    // The view buttons' work.
    void ShowList();
    void ShowPanel();
    void ToggleOptions();
    // Closing waits for a running send or read of the relay page.
    void reject() override;

    CMonitoringTabDlg* Tabs() const { return m_tabs; }
    CMonitoringRcvInfoDlg* InfoPage() const { return m_info; }
    QWidget* Page(int index) const { return m_pages[size_t(index)]; }
    uint8_t Alpha(int index) const { return m_alpha[size_t(index)]; }
    QWidget* HeaderStrip() const { return m_header; }
    ITipLine* TipLine() const { return m_tip; }
    IAlarmMailbox* Mailbox() const { return m_mailbox; }
    IRelayPage* RelayPage() const { return m_relay; }
    CButtonST* ViewButton(int id) const;
    // The rectangle of a place holder of the window's layout.
    static QRect PlaceRect(int id);

    // IBackdrop
    const QImage* BackBuffer() const override { return m_back.isNull() ? nullptr : &m_back; }
    const QWidget* BackdropWidget() const override { return this; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    CZk4Config* Config() const;
    bool UseSendCard() const;

    CMonitoringTabDlg* m_tabs = nullptr;
    CMonitoringRcvInfoDlg* m_info = nullptr;
    IAlarmMailbox* m_mailbox = nullptr;
    IRelayPage* m_relay = nullptr;
    ITipLine* m_tip = nullptr;
    QWidget* m_header = nullptr;
    std::array<QWidget*, kPages> m_pages{};
    std::array<QGraphicsOpacityEffect*, kPages> m_effects{};
    std::array<uint8_t, kPages> m_alpha{};
    CButtonST* m_close = nullptr;
    CButtonST* m_listButton = nullptr;
    CButtonST* m_panelButton = nullptr;
    CButtonST* m_optionsButton = nullptr;
    std::array<QTimer*, 3> m_timers{};
    QImage m_back;
    bool m_initialised = false;
    int m_nextTip = 0;
    QString m_lastBody;
    bool m_closePending = false;
};

// Starts a move of the widget's top window (a window manager is needed).
void StartWindowMove(QWidget* w);

}  // namespace lt::screensetup
