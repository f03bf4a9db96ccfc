#include "PageSearch.h"

#include <QEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "ltplatform/controlkit/ACEdit.h"

namespace lt::shell {

CPageSearch::CPageSearch(QLineEdit* edit, QTreeWidget* tree, std::function<void(uint64_t)> chosen)
    : QObject(edit), m_edit(edit), m_tree(tree), m_chosen(std::move(chosen)) {
    // Entries match anywhere in their text; a chosen one comes back as its
    // value, its place in the whole list.
    m_ac = new CACEdit(edit);
    m_ac->Init([this](uint32_t message, uintptr_t high, intptr_t low) {
        if (message != lt::ac::kMsgChosen || !m_chosen) return;
        m_chosen(uint64_t(high) * 1000000000u + uint64_t(low));
    });
    m_ac->SetMode(lt::ac::kModeWholeText | lt::ac::kModeAnywhere);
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
    m_ac->RemoveAll();
    for (qsizetype i = 0; i < m_entries.size(); ++i) m_ac->AddSearchString(m_entries[i], uint32_t(i));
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
