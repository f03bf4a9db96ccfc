// The page search over the project tree: when its edit takes the focus,
// every tree item, depth first, becomes an entry of its ancestors' texts and
// its own joined by "\", offered by the edit's auto-complete list. An entry's value
// is its place in the list; choosing one selects its item (message 2225).
#pragma once

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class CACEdit;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace lt::shell {

constexpr uint32_t kMsgPageSearchChosen = 2225;  // wParam value / 10^9, lParam value % 10^9

class CPageSearch : public QObject {
public:
    // chosen: the value of an entry the user took from the completions.
    CPageSearch(QLineEdit* edit, QTreeWidget* tree, std::function<void(uint64_t value)> chosen);

    void Rebuild();
    const QStringList& Entries() const { return m_entries; }
    CACEdit* AutoComplete() const { return m_ac; }
    // Selects the item of the entry with this value; false (nothing
    // selected) for a value that is no entry or whose item has gone.
    bool Select(uint64_t value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Add(QTreeWidgetItem* item, const QString& prefix, std::vector<int>& path);
    QTreeWidgetItem* ItemAt(const std::vector<int>& path) const;

    QLineEdit* m_edit;
    CACEdit* m_ac = nullptr;  // a child of the edit
    QTreeWidget* m_tree;
    std::function<void(uint64_t)> m_chosen;
    QStringList m_entries;
    // Each entry's item by its child indexes from the top: the tree may be
    // rebuilt under the list.
    std::vector<std::vector<int>> m_paths;
};

}  // namespace lt::shell
