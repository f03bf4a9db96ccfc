#include "PageSearch.h"

#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTreeWidget>

namespace lt::shell {

CPageSearch::CPageSearch(QLineEdit* edit, QTreeWidget* tree, std::function<void(uint64_t)> chosen)
    : QObject(edit), m_edit(edit), m_tree(tree), m_chosen(std::move(chosen)) {
    auto* completer = new QCompleter(new QStringListModel(this), edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    edit->setCompleter(completer);
    // The completion's row is its place among the shown ones; the value is
    // the entry's place in the whole list.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        const qsizetype at = m_entries.indexOf(text);
        if (at >= 0 && m_chosen) m_chosen(uint64_t(at));
    });
    edit->installEventFilter(this);
}

bool CPageSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::FocusIn) Rebuild();
    return QObject::eventFilter(watched, event);
}

void CPageSearch::Rebuild() {
    m_entries.clear();
    m_paths.clear();
    std::vector<int> path;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        path.push_back(i);
        Add(m_tree->topLevelItem(i), QString(), path);
        path.pop_back();
    }
    static_cast<QStringListModel*>(m_edit->completer()->model())->setStringList(m_entries);
}

void CPageSearch::Add(QTreeWidgetItem* item, const QString& prefix, std::vector<int>& path) {
    const QString entry = path.size() == 1 ? item->text(0) : prefix + u'\\' + item->text(0);
    m_entries << entry;
    m_paths.push_back(path);
    for (int i = 0; i < item->childCount(); ++i) {
        path.push_back(i);
        Add(item->child(i), entry, path);
        path.pop_back();
    }
}

QTreeWidgetItem* CPageSearch::ItemAt(const std::vector<int>& path) const {
    QTreeWidgetItem* item = nullptr;
    for (int i : path) {
        item = item ? item->child(i) : m_tree->topLevelItem(i);
        if (!item) return nullptr;
    }
    return item;
}

bool CPageSearch::Select(uint64_t value) {
    if (value >= uint64_t(m_entries.size())) return false;
    QTreeWidgetItem* item = ItemAt(m_paths[size_t(value)]);
    // A tree rebuilt since may hold another item at that place.
    if (!item) return false;
    QStringList texts;
    for (QTreeWidgetItem* i = item; i; i = i->parent()) texts.prepend(i->text(0));
    if (texts.join(u'\\') != m_entries[qsizetype(value)]) return false;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    return true;
}

}  // namespace lt::shell
