// The parts of the monitoring window that their own code fills in: each
// registers its maker here from its own file; a part without one gets the
// window's plain stand-in.
#pragma once

#include <QString>
#include <QWidget>

#include "lt/compat.h"

namespace lt::screensetup {

// The list and panel views of the information page.
class IMonitoringView {
public:
    virtual ~IMonitoringView() = default;
    virtual QWidget* Widget() = 0;
    // Brings the shown values up to date (every 500 ms while visible).
    virtual void Refresh() = 0;
    // Places its own controls after a size change.
    virtual void Layout() = 0;
    // The list's strip of show-flag check boxes; the panel has none.
    virtual bool OptionsHidden() const { return true; }
    virtual void SetOptionsHidden(bool) {}
};

// The mailbox page: StartSend keeps the text as the mail and sends it.
class IAlarmMailbox {
public:
    virtual ~IAlarmMailbox() = default;
    virtual QWidget* Widget() = 0;
    virtual void StartSend(const QString& text) = 0;
};

// The relay page: shows the send and read buttons of the current send way.
class IRelayPage {
public:
    virtual ~IRelayPage() = default;
    virtual QWidget* Widget() = 0;
    virtual void RefreshButtons() = 0;
    // A send or read of the cards runs: the window waits for it to close.
    virtual bool Busy() const { return false; }
};

// The tip line under the pages.
class ITipLine {
public:
    virtual ~ITipLine() = default;
    virtual QWidget* Widget() = 0;
    virtual void SetTip(const QString& text) = 0;
    virtual void SetColours(COLORREF text, COLORREF highlight) = 0;
};

struct SMonitorParts {
    QWidget* (*rangesPage)(QWidget* parent) = nullptr;
    QWidget* (*headerStrip)(QWidget* parent) = nullptr;
    ITipLine* (*tipLine)(QWidget* parent) = nullptr;
    IMonitoringView* (*listView)(QWidget* parent) = nullptr;
    IMonitoringView* (*panelView)(QWidget* parent) = nullptr;
    IAlarmMailbox* (*mailbox)(QWidget* parent) = nullptr;
    IRelayPage* (*relayPage)(QWidget* parent) = nullptr;
};

// The one table; tests may swap rows and put them back.
SMonitorParts& MonitorParts();

}  // namespace lt::screensetup
