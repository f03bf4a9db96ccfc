// A window's commands and messages as tables: one row per command id (what
// runs, whether it is enabled, whether it is checked) and one per message
// number. Each module adds its rows in one registration function, one line a
// row; the window dispatches its menus', tool bars' and messages' ids through
// them and takes its menus' and tool bars' states from them.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;

namespace lt::ui {

// Where a command's state is shown: a row may differ between the two.
enum class Surface { Menu, ToolBar };

class CommandTable {
public:
    // What a row runs: a callable taking nothing or the command id.
    class Run {
    public:
        Run() = default;
        Run(std::nullptr_t) {}
        template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Run> &&
                                                          !std::is_null_pointer_v<std::decay_t<F>>>>
        Run(F f) {
            if constexpr (std::is_invocable_v<F&, int32_t>)
                m_f = std::move(f);
            else
                m_f = [f = std::move(f)](int32_t) mutable { f(); };
        }
        explicit operator bool() const { return bool(m_f); }
        void operator()(int32_t id) const { m_f(id); }

    private:
        std::function<void(int32_t)> m_f;
    };

    // An enabled or checked state: a callable taking nothing, the command id,
    // the surface, or both.
    class State {
    public:
        State() = default;
        State(std::nullptr_t) {}
        template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, State> &&
                                                          !std::is_null_pointer_v<std::decay_t<F>>>>
        State(F f) {
            if constexpr (std::is_invocable_r_v<bool, F&, int32_t, Surface>)
                m_f = std::move(f);
            else if constexpr (std::is_invocable_r_v<bool, F&, Surface>)
                m_f = [f = std::move(f)](int32_t, Surface s) mutable { return f(s); };
            else if constexpr (std::is_invocable_r_v<bool, F&, int32_t>)
                m_f = [f = std::move(f)](int32_t id, Surface) mutable { return f(id); };
            else
                m_f = [f = std::move(f)](int32_t, Surface) mutable { return f(); };
        }
        explicit operator bool() const { return bool(m_f); }
        bool operator()(int32_t id, Surface s) const { return m_f(id, s); }

    private:
        std::function<bool(int32_t, Surface)> m_f;
    };

    enum class Outcome {
        Done,     // the row ran (an empty run: the id is known and nothing acts on it yet)
        Owner,    // the window's owner acts on it
        Unknown,  // no row
    };

    // The window's name, for the log.
    explicit CommandTable(QString window);

    // A later row for an id replaces the earlier one.
    void Add(int32_t id, Run run, State enabled = {}, State checked = {});
    // One row for ids first..last; the functions get the id.
    void AddRange(int32_t first, int32_t last, Run run, State enabled = {}, State checked = {});
    // Ids the window shows but its owner handles (sent on as commands).
    void AddOwner(int32_t id, State enabled = {}, State checked = {});
    void AddOwner(std::initializer_list<int32_t> ids);
    // Gives id's own row this run, keeping its states; a new row when it has
    // none.
    void SetRun(int32_t id, Run run);

    bool Has(int32_t id) const { return Find(id) != nullptr; }
    bool IsOwners(int32_t id) const {
        const Row* row = Find(id);
        return row && row->owner;
    }
    // An unknown id does nothing and is logged once.
    Outcome Dispatch(int32_t id);
    // Without a row or an enabled function: enabled.
    bool IsEnabled(int32_t id, Surface where) const;
    // Rows without a check function leave the check alone.
    bool HasCheck(int32_t id) const;
    bool IsChecked(int32_t id, Surface where) const;

    // Every action (and those of its submenus) whose data is a row's id takes
    // the row's states; others stay as they are. Checks go to checkable ones.
    void UpdateStates(const QList<QAction*>& actions, Surface where) const;
    void UpdateStates(QMenu* menu) const;

private:
    struct Row {
        int32_t first = 0, last = 0;
        bool owner = false;
        Run run;
        State enabled, checked;
    };
    const Row* Find(int32_t id) const;
    void Put(Row row);

    QString m_window;
    std::unordered_map<int32_t, Row> m_single;
    std::vector<Row> m_ranges;
    std::set<int32_t> m_logged;
};

class MessageTable {
public:
    using Handler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;

    explicit MessageTable(QString window);
    ~MessageTable();
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;

    // A later row for a number replaces the earlier one.
    void Add(uint32_t message, Handler handler);
    bool Has(uint32_t message) const { return m_rows.count(message) != 0; }
    // The row's answer; 0 for a number without a row, which is logged once.
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Makes the table the receiver's handler on the message bus until the
    // table goes.
    void Listen(QObject* receiver);
    // Runs after each message the bus brings (a window's idle update); not
    // after Dispatch called directly.
    void SetAfterEach(std::function<void()> after) { m_after = std::move(after); }

private:
    QString m_window;
    std::unordered_map<uint32_t, Handler> m_rows;
    std::set<uint32_t> m_logged;
    QPointer<QObject> m_receiver;
    std::function<void()> m_after;
};

// A window's two tables: what a module's registration function fills.
struct WindowTables {
    explicit WindowTables(const QString& window) : commands(window), messages(window) {}
    CommandTable commands;
    MessageTable messages;
};

}  // namespace lt::ui
