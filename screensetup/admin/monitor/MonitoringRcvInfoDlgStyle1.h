// The monitoring window's value list: one row per receiving card and one
// column per monitored value, each cell with the icon of its alarm level,
// and beside the table the check boxes choosing the values shown and graded.
// The choices come from the settings and go back to them when the view goes.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "MonitorParts.h"

class CProductNameManager;

namespace lt::screensetup {

class CCheckBoxEx;
class CListCtrlCl;
struct ScreenRCVStateInfo;

// "hours:minutes:seconds" of bytes 46-49 (milliseconds), the hours not
// wrapped and the seconds padded with a blank.
QString FormatRunTime(const ScreenRCVStateInfo& record);
// The cable counts as bad when more than 0.1 per million of its packets
// (bytes 38-41, in units of 256) were faulty (bytes 42-45) and more than 20.
bool IsNetLineNormal(const ScreenRCVStateInfo& record);
// The card's full product name, as the views show it.
QString RecordProductName(const ScreenRCVStateInfo& record);
// The records the views show: in sending-card mode those of the strip's
// card and port, else all, in list order.
bool RecordShown(const ScreenRCVStateInfo& record);
// The twelve stored show flags from and into the settings.
void LoadShowFlags();
void SaveShowFlags();

class CMonitoringRcvInfoDlgStyle1 final : public QWidget, public IMonitoringView {
public:
    static constexpr int kDialogId = 8088;
    static constexpr int kListId = 8295;
    static constexpr int kSpacerId = 8341;
    static constexpr int kColumns = 13;
    static constexpr int kBoxes = 11;

    explicit CMonitoringRcvInfoDlgStyle1(QWidget* parent);
    ~CMonitoringRcvInfoDlgStyle1() override;

    // IMonitoringView
    QWidget* Widget() override { return this; }
    void Refresh() override { RefreshRows(); }
    void Layout() override { LayoutControls(); }
    bool OptionsHidden() const override { return m_optionsHidden; }
    void SetOptionsHidden(bool hidden) override { m_optionsHidden = hidden; }

    void RefreshRows();
    void LayoutControls();
    // Width of a shown column: its minimum or its heading's width.
    void SetColumnShown(int column, bool shown);

    CListCtrlCl* List() const { return m_list; }
    CCheckBoxEx* Box(int id) const;
    QWidget* Spacer() const { return m_spacer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BoxToggled(int id);

    CListCtrlCl* m_list = nullptr;
    std::array<CCheckBoxEx*, kBoxes> m_boxes{};
    QWidget* m_spacer = nullptr;
    bool m_initialised = false;
    bool m_backgroundTaken = false;
    bool m_childrenShown = false;
    bool m_optionsHidden = false;
};

}  // namespace lt::screensetup
