#include "ltapp/ui/CommandTable.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>

#include "zk4common/MessageBus.h"

Q_LOGGING_CATEGORY(lcUi, "lt.ui", QtWarningMsg)

namespace lt::ui {

CommandTable::CommandTable(QString window) : m_window(std::move(window)) {}

void CommandTable::Put(Row row) {
    if (row.first == row.last) {
        m_single[row.first] = std::move(row);
        return;
    }
    // A later range wins over an earlier one it overlaps.
    m_ranges.insert(m_ranges.begin(), std::move(row));
}

void CommandTable::Add(int32_t id, Run run, State enabled, State checked) {
    Put({id, id, false, std::move(run), std::move(enabled), std::move(checked)});
}

void CommandTable::AddRange(int32_t first, int32_t last, Run run, State enabled, State checked) {
    if (last < first) std::swap(first, last);
    Put({first, last, false, std::move(run), std::move(enabled), std::move(checked)});
}

void CommandTable::AddOwner(int32_t id, State enabled, State checked) {
    Put({id, id, true, {}, std::move(enabled), std::move(checked)});
}

void CommandTable::AddOwner(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) AddOwner(id);
}

void CommandTable::SetRun(int32_t id, Run run) {
    if (auto it = m_single.find(id); it != m_single.end() && !it->second.owner) {
        it->second.run = std::move(run);
        return;
    }
    Add(id, std::move(run));
}

// A single id's row comes before a range holding it.
const CommandTable::Row* CommandTable::Find(int32_t id) const {
    if (auto it = m_single.find(id); it != m_single.end()) return &it->second;
    for (const Row& r : m_ranges)
        if (id >= r.first && id <= r.last) return &r;
    return nullptr;
}

CommandTable::Outcome CommandTable::Dispatch(int32_t id) {
    const Row* row = Find(id);
    if (!row) {
        if (m_logged.insert(id).second)
            qCWarning(lcUi).noquote() << QStringLiteral("%1: no command %2").arg(m_window).arg(id);
        return Outcome::Unknown;
    }
    if (row->owner) return Outcome::Owner;
    // A copy: the run may replace its own row.
    const Run run = row->run;
    if (run) run(id);
    return Outcome::Done;
}

bool CommandTable::IsEnabled(int32_t id, Surface where) const {
    const Row* row = Find(id);
    return !row || !row->enabled || row->enabled(id, where);
}

bool CommandTable::HasCheck(int32_t id) const {
    const Row* row = Find(id);
    return row && row->checked;
}

bool CommandTable::IsChecked(int32_t id, Surface where) const {
    const Row* row = Find(id);
    return row && row->checked && row->checked(id, where);
}

void CommandTable::UpdateStates(const QList<QAction*>& actions, Surface where) const {
    for (QAction* a : actions) {
        if (!a || a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            UpdateStates(sub->actions(), where);
            continue;
        }
        bool ok = false;
        const int32_t id = a->data().toInt(&ok);
        const Row* row = ok ? Find(id) : nullptr;
        if (!row) continue;
        if (row->enabled) {
            const bool on = row->enabled(id, where);
            if (a->isEnabled() != on) a->setEnabled(on);
        }
        if (row->checked && a->isCheckable()) {
            const bool on = row->checked(id, where);
            if (a->isChecked() != on) a->setChecked(on);
        }
    }
}

void CommandTable::UpdateStates(QMenu* menu) const {
    if (menu) UpdateStates(menu->actions(), Surface::Menu);
}

MessageTable::MessageTable(QString window) : m_window(std::move(window)) {}

MessageTable::~MessageTable() {
    // The bus would otherwise call into a table that is gone while the
    // receiver's QObject part still lives.
    if (m_receiver) MessageBus::Forget(m_receiver);
}

void MessageTable::Add(uint32_t message, Handler handler) {
    m_rows[message] = std::move(handler);
}

intptr_t MessageTable::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto it = m_rows.find(message);
    if (it == m_rows.end() || !it->second) {
        // Windows are sent notices they need not act on: not a fault.
        if (m_logged.insert(message).second)
            qCDebug(lcUi).noquote() << QStringLiteral("%1: no message %2").arg(m_window).arg(message);
        return 0;
    }
    const Handler handler = it->second;
    return handler(wParam, lParam);
}

void MessageTable::Listen(QObject* receiver) {
    if (m_receiver && m_receiver != receiver) MessageBus::Forget(m_receiver);
    m_receiver = receiver;
    MessageBus::Listen(receiver, [this](uint32_t message, uintptr_t w, intptr_t l) {
        const intptr_t answer = Dispatch(message, w, l);
        if (m_after) m_after();
        return answer;
    });
}

}  // namespace lt::ui
