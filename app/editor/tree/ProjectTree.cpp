/*
 * Shows a project as rows of programs, pages, regions and items, and turns what the user does
 * there into model changes and messages to the main window. Each row is a CNodeItem that holds its
 * model node, so a row leads straight to the object it stands for. Commands sit in a table from id
 * to function, filled in the constructor and run by OnCommand. Selection changes pass through
 * OnSelChanged, which m_notifyEnabled silences while rows are cleared or replaced. m_copiedItem
 * and m_currentItem are bare row pointers that the rows themselves reset when they are destroyed.
 */
#include "ltapp/editor/tree/ProjectTree.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/ItemSource.h"
#include "ltapp/editor/NodeMenu.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {

namespace {

constexpr uint32_t kMsgCommand = 0x0111;
constexpr int32_t kCmdRename = 33326;
constexpr int32_t kCmdContextMenu = 32783;
constexpr int32_t kCmdEditRichText = 32921;

// The message carries a bare pointer with no reference of its own, so it is good only while
// something else, such as the row, keeps the node alive.
uintptr_t NodeParam(IPrjNode* node) {
    return reinterpret_cast<uintptr_t>(node);
}

}  // namespace

// A tree item holding its node. Going, it clears the tree's handles of it,
// so a deleted item (or one below a deleted ancestor) is never the source
// of a paste.
class CNodeItem final : public QTreeWidgetItem {
public:
    // Takes the addresses of the tree's two handles, not their values, so the destructor sees what
    // they point to at that later moment. The tree's fields must outlive the item.
    CNodeItem(IPrjNode* node, QTreeWidgetItem** copied, QTreeWidgetItem** current)
        : m_node(node), m_copied(copied), m_current(current) {}
    ~CNodeItem() override {
        // Compared first, because deleting an unrelated row must leave a pending copy usable.
        if (*m_copied == this) *m_copied = nullptr;
        if (*m_current == this) *m_current = nullptr;
    }
    IPrjNode* Node() const { return m_node.Get(); }

private:
    lt::ComPtr<IPrjNode> m_node;
    QTreeWidgetItem** m_copied;
    QTreeWidgetItem** m_current;
};

// The edit box starts with the node's bare name (a region's label has its
// count); an accepted non-empty text renames the node.
class CProjectTree::CLabelDelegate final : public QStyledItemDelegate {
public:
    explicit CLabelDelegate(CProjectTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        IPrjNode* node = m_tree->NodeOf(m_tree->itemFromIndex(index));
        // A region "News" with seven items shows as "News (7)" but is edited as "News"; otherwise
        // accepting the box unchanged would write the count into the name.
        if (line && node)
            line->setText(node->GetName());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The base version is not called: the row's text changes only in OnLabelEdited, so an
        // empty text leaves the old label standing.
        if (line) m_tree->OnLabelEdited(m_tree->itemFromIndex(index), line->text());
    }

private:
    CProjectTree* m_tree;
};

CProjectTree::CProjectTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("projectTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens the edit box by itself; editing starts through EditSelectedLabel.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CLabelDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CProjectTree::OnSelChanged);
    // Only asks for a rename; the edit box opens when kMsgStartRename reaches the listener below.
    m_commands[kCmdRename] = [] { SendToMainWindow(kMsgStartRename, 0, 0); };
    m_commands[kCmdContextMenu] = [this] { ShowContextMenu(); };
    AddItemCommands();
    AddStructureCommands();
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t) -> intptr_t {
        // Answers 0 when the source was handled and -1 for a null node or a failure; the other
        // messages get 0.
        if (m == kMsgOpenSource) return w ? OpenItemSource(reinterpret_cast<IPrjNode*>(w)) : -1;
        if (m == kMsgStartRename) EditSelectedLabel();
        return 0;
    });
}

CProjectTree::~CProjectTree() {
    // The items go with the view after this body: their handles first.
    lt::MessageBus::Forget(this);
    // The owner may be half destroyed already: no selection signals now.
    blockSignals(true);
    m_notifyEnabled = false;
    // Each row's destructor reads and writes m_copiedItem and m_currentItem, so the rows must go
    // while these fields still exist, not later in the base class.
    clear();
}

QTreeWidgetItem* CProjectTree::AddNode(QTreeWidgetItem* parent, IPrjNode* node, const QString& label) {
    return InsertNode(parent, parent ? parent->childCount() : topLevelItemCount(), node, label);
}

// A null parent makes a top-level row. Once inserted, the row belongs to the tree, and deleting
// its parent deletes it too.
QTreeWidgetItem* CProjectTree::InsertNode(QTreeWidgetItem* parent, int at, IPrjNode* node,
                                          const QString& label) {
    auto* item = new CNodeItem(node, &m_copiedItem, &m_currentItem);
    item->setText(0, label);
    // QTreeWidgetItem is not editable by default, and editItem would open no box without this
    // flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->insertChild(at, item);
    else
        insertTopLevelItem(at, item);
    return item;
}

QString CProjectTree::GetRegionLabel(IRegion* region) {
    if (!region) return {};
    const int32_t count = region->GetItemCount();
    // Four items give "News", five give "News (5)". The arg call applies to the suffix alone, so a
    // "%1" within the region's own name stays untouched.
    return count > 4 ? region->GetName() + QStringLiteral(" (%1)").arg(count) : region->GetName();
}

void CProjectTree::RebuildTree() {
    {
        // Silent only for the clearing: the block ends before loading, so that selecting the first
        // program below is reported.
        const QScopedValueRollback<bool> quiet(m_notifyEnabled, false);
        clear();
    }
    m_copiedItem = nullptr;
    m_currentItem = nullptr;
    if (!m_project) return;
    for (int32_t p = 0; p < m_project->GetProgramCount(); ++p) {
        lt::ComPtr<IProgram> program;
        // A child that can't be fetched is skipped together with all that lies below it.
        if (LT_FAILED(m_project->GetProgram(program.Put(), p)) || !program) continue;
        QTreeWidgetItem* programItem = AddNode(nullptr, program.Get(), program->GetName());
        for (int32_t g = 0; g < program->GetPageCount(); ++g) {
            lt::ComPtr<IPage> page;
            if (LT_FAILED(program->GetPage(page.Put(), g)) || !page) continue;
            QTreeWidgetItem* pageItem = AddNode(programItem, page.Get(), page->GetName());
            for (int32_t r = 0; r < page->GetRegionCount(); ++r) {
                lt::ComPtr<IRegion> region;
                if (LT_FAILED(page->GetRegion(region.Put(), r)) || !region) continue;
                QTreeWidgetItem* regionItem = AddNode(pageItem, region.Get(), GetRegionLabel(region.Get()));
                for (int32_t i = 0; i < region->GetItemCount(); ++i) {
                    lt::ComPtr<IItem> item;
                    if (LT_SUCCEEDED(region->GetItem(item.Put(), i)) && item)
                        AddNode(regionItem, item.Get(), item->GetName());
                }
                regionItem->setExpanded(true);
            }
            pageItem->setExpanded(true);
        }
        programItem->setExpanded(true);
        // True only right after the first program row is added, so the first program is selected,
        // with its pages, regions and items already in place.
        if (topLevelItemCount() == 1) setCurrentItem(programItem);
    }
}

IPrjNode* CProjectTree::NodeOf(QTreeWidgetItem* item) const {
    // dynamic_cast turns a null item into null, so callers may pass the result of a failed lookup.
    // The pointer returned is borrowed from the row.
    auto* node = dynamic_cast<CNodeItem*>(item);
    return node ? node->Node() : nullptr;
}

IPrjNode* CProjectTree::SelectedNode() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : NodeOf(items.front());
}

int CProjectTree::NodeCount() const {
    int n = 0;
    // The iterator visits rows of all levels, expanded or not; it takes a non-const tree, hence
    // the cast, though nothing is changed.
    for (QTreeWidgetItemIterator it(const_cast<CProjectTree*>(this)); *it; ++it) ++n;
    return n;
}

void CProjectTree::OnSelChanged() {
    if (!m_notifyEnabled) return;
    const QList<QTreeWidgetItem*> items = selectedItems();
    // Set before the message goes out, so that a handler that calls back into the tree finds the
    // new row. An emptied selection clears the handle and sends nothing.
    m_currentItem = items.isEmpty() ? nullptr : items.front();
    if (IPrjNode* node = NodeOf(m_currentItem)) SendToMainWindow(kMsgSelectNode, NodeParam(node), 0);
}

int32_t CProjectTree::SelectProgramById(const GUID& id) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        IPrjNode* node = NodeOf(item);
        if (!node || node->GetId() != id) continue;
        // OnSelChanged returns at once while this lives, so the main window gets no kMsgSelectNode
        // for a selection made here. SelectPageById, by contrast, does report its selection.
        const QScopedValueRollback<bool> quiet(m_notifyEnabled, false);
        setCurrentItem(item);
        return 1;
    }
    return 0;
}

void CProjectTree::SelectPageById(const GUID& id) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* program = topLevelItem(i);
        for (int g = 0; g < program->childCount(); ++g) {
            QTreeWidgetItem* page = program->child(g);
            IPrjNode* node = NodeOf(page);
            if (!node || node->GetId() != id) continue;
            setCurrentItem(page);
            return;
        }
    }
}

void CProjectTree::UpdateToolBar(CTrueColorToolBar* bar) const {
    if (!bar) return;
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty()) return;
    QTreeWidgetItem* item = items.front();
    IPrjNode* node = NodeOf(item);
    // A row without a node is treated like a program: delete, copy and both moves are off.
    const bool program = !node || node->GetType() == PRJ_NODE_PROGRAM;
    QTreeWidgetItem* parent = item->parent();
    // The position decides the moves: of three siblings, position 0 can only go down (0 + 1 < 3)
    // and position 2 only up (2 + 1 < 3 fails).
    const int at = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    const int siblings = parent ? parent->childCount() : topLevelItemCount();
    auto set = [bar](int32_t command, bool enabled) {
        QAction* button = bar->ButtonOfCommand(command);
        if (button && button->isEnabled() != enabled) button->setEnabled(enabled);
    };
    set(32863, !program);
    set(33213, !program);
    set(32864, !program && at > 0);
    set(32865, !program && at + 1 < siblings);
    set(33214, m_copiedItem != nullptr);
    set(33217, item->childCount() > 0);
}

bool CProjectTree::OnCommand(int32_t id) {
    const auto row = m_commands.find(id);
    // False tells the caller that the id is not one of the tree's commands.
    if (row == m_commands.end()) return false;
    row->second();
    return true;
}

void CProjectTree::AddCommand(int32_t id, std::function<void()> run) {
    // Adding an id a second time replaces its earlier function.
    m_commands[id] = std::move(run);
}

void CProjectTree::EditSelectedLabel() {
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty() || !NodeOf(items.front())) return;
    editItem(items.front(), 0);
}

void CProjectTree::OnLabelEdited(QTreeWidgetItem* item, const QString& text) {
    IPrjNode* node = NodeOf(item);
    if (!node || text.isEmpty()) return;
    // The name must be set before the label is built, since GetRegionLabel reads it back from the
    // region.
    node->SetName(text);
    lt::ComPtr<IRegion> region;
    if (node->GetType() == PRJ_NODE_REGION &&
        LT_SUCCEEDED(node->QueryInterface(IID_IRegion, region.PutVoid())))
        item->setText(0, GetRegionLabel(region.Get()));
    else
        item->setText(0, text);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    const QString name = QStringLiteral("Name");
    SendToMainWindow(kMsgNodeChanged, NodeParam(node), NameParam(name));
}

intptr_t CProjectTree::OpenItemSource(IPrjNode* node) {
    // Both host callbacks are optional: without projectFolder the folder is empty, and without
    // openUrl the desktop's default program opens the file.
    const SItemSource source = ItemSourceOf(node, m_host.projectFolder ? m_host.projectFolder() : QString());
    switch (source.action) {
        case SourceAction::OpenFile: {
            const QUrl url = QUrl::fromLocalFile(source.path);
            const bool opened = m_host.openUrl ? m_host.openUrl(url) : QDesktopServices::openUrl(url);
            return opened ? 0 : -1;
        }
        case SourceAction::EditRichText:
            OnCommand(kCmdEditRichText);
            return 0;
        case SourceAction::None:
            break;
    }
    return -1;
}

QMenu* CProjectTree::BuildContextMenu(IPrjNode* node, QWidget* parent) {
    const std::vector<SMenuEntry> entries = NodeMenuEntries(node);
    // No entries means no menu, so callers have to check for null.
    if (entries.empty()) return nullptr;
    auto* menu = new QMenu(parent);
    for (const SMenuEntry& e : entries) {
        if (e.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(lt::ui::LoadLangString(e.key));
        // The id travels in the action's data, where the triggered handler of ShowContextMenu
        // picks it up.
        action->setData(e.id);
        action->setEnabled(!e.greyed);
        action->setCheckable(e.checkable);
        action->setChecked(e.checked);
    }
    return menu;
}

void CProjectTree::ShowContextMenu() {
    QTreeWidgetItem* item = m_currentItem;
    if (!item) {
        const QList<QTreeWidgetItem*> items = selectedItems();
        if (!items.isEmpty()) item = items.front();
    }
    QMenu* menu = BuildContextMenu(NodeOf(item), this);
    if (!menu) return;
    // popup returns while the menu is still open, so the menu can't be freed here and deletes
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    connect(menu, &QMenu::triggered, this, [](QAction* a) {
        if (const int id = a->data().toInt()) SendToMainWindow(kMsgCommand, uintptr_t(id), 0);
    });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        // A newer menu may have taken over m_menu by now; its handle must survive the hiding of
        // this one.
        if (m_menu == menu) m_menu = nullptr;
        m_currentItem = nullptr;
    });
    menu->popup(QCursor::pos());
}

void CProjectTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // Accepted and dropped, so these keys neither move the selection nor reach a parent
        // widget.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CProjectTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    event->accept();
    if (!item) return;
    setCurrentItem(item);
    // Needed besides setCurrentItem: if the row was already selected, no selection signal comes,
    // and the handle may still be null from the last menu's closing.
    m_currentItem = item;
    // Without the callback editing counts as allowed. When it is refused the row stays selected
    // but no menu opens.
    if (m_host.mayEdit && !m_host.mayEdit()) {
        m_currentItem = nullptr;
        return;
    }
    ShowContextMenu();
}

}  // namespace lt::editor
