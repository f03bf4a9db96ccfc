// The tree's commands that change the project's structure. Each changes the
// model first and then only the tree items concerned, so the tree's child
// order stays the model's.
#include <QScopedValueRollback>

#include "NodeFace.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {

namespace {

using lt::ComPtr;
using lt::ui::LoadLangString;

uintptr_t NodeParam(IPrjNode* node) {
    return reinterpret_cast<uintptr_t>(node);
}

void SendPropertyChanged(IPrjNode* node, const char* property) {
    // The property names used here are plain Latin-1 literals such as "Rect"; the main window gets
    // the node together with the name of what changed.
    const QString name = QString::fromLatin1(property);
    SendToMainWindow(kMsgNodeChanged, NodeParam(node), NameParam(name));
}

// The k-th child of a node in the model's order; an item is its own.
ComPtr<IPrjNode> ChildNodeAt(IPrjNode* parent, int k) {
    ComPtr<IPrjNode> child;
    // A null parent falls through to the default and gives a null child, as does an index the
    // model refuses. CopyChildItems skips such a child.
    switch (parent ? parent->GetType() : 0) {
        case PRJ_NODE_PROGRAM:
            if (auto program = Face<IProgram>(parent)) {
                ComPtr<IPage> page;
                if (LT_SUCCEEDED(program->GetPage(page.Put(), k))) child = Face<IPrjNode>(page.Get());
            }
            break;
        case PRJ_NODE_PAGE:
            if (auto page = Face<IPage>(parent)) {
                ComPtr<IRegion> region;
                if (LT_SUCCEEDED(page->GetRegion(region.Put(), k))) child = Face<IPrjNode>(region.Get());
            }
            break;
        case PRJ_NODE_REGION:
            if (auto region = Face<IRegion>(parent)) {
                ComPtr<IItem> item;
                if (LT_SUCCEEDED(region->GetItem(item.Put(), k))) child = Face<IPrjNode>(item.Get());
            }
            break;
        case PRJ_NODE_ITEM:
            child = ComPtr<IPrjNode>(parent);
            break;
        default:
            break;
    }
    return child;
}

// Region types that hold one item at most: clock, timer, external video,
// weather, external program.
bool HoldsOneItem(int32_t regionType) {
    // PasteCopied asks this before it adds an item, so a region of these types that already has
    // one turns the paste down.
    return regionType == 5 || regionType == 6 || regionType == 7 || regionType == 9 || regionType == 10;
}

}  // namespace

QTreeWidgetItem* CProjectTree::SelectedItem() const {
    // This is the view's own selection. m_currentItem can differ from it, since it is cleared when
    // a context menu closes or editing is refused.
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

SRegionRect CProjectTree::CalcNewRegionRect(IPage* page, int32_t regionType) {
    int32_t w = 0, h = 0;
    ComPtr<IProgram> program;
    // Without a page or a program the size stays 0 by 0, and the formulas below still give a
    // valid, empty-sized or fixed-height result.
    if (page && LT_SUCCEEDED(page->GetParent(IID_IProgram, program.PutVoid())) && program) {
        w = program->GetWidth();
        h = program->GetHeight();
    }
    if (regionType == 3) {
        // Type 3 gets a strip 32 high near the lower edge: a 1920 by 1080 program gives top 1038
        // and the rect 20, 1038, 1880, 32, which leaves 10 below it. A program lower than 42 puts
        // the strip at 0, and one narrower than 50 drops the side margins so that the width can't
        // turn negative.
        const int32_t top = std::max(h - 42, 0);
        if (w >= 50) return {20, top, w - 40, 32};
        return {0, top, w, 32};
    }
    // Each new region is shifted by 10 so that it does not cover the last one exactly. With two
    // regions on a 1920 by 1080 page, d is 10 * 3 = 30 and the rect 30, 30, 960, 540.
    const int32_t d = 10 * ((page ? page->GetRegionCount() : 0) + 1);
    return {d, d, w / 2, h / 2};
}

void CProjectTree::AddPage() {
    QTreeWidgetItem* target = SelectedItem();
    // A row with a parent is no program, so with such a selection, or none, the page goes to the
    // first program. In an empty tree the target is null, Face gives null and nothing happens.
    if (!target || target->parent()) target = topLevelItem(0);
    ComPtr<IProgram> program = Face<IProgram>(NodeOf(target));
    if (!program || program->GetType() != PRJ_NODE_PROGRAM) return;
    ComPtr<IPage> page;
    if (LT_FAILED(Prj_CreatePage(page.Put())) || !page) return;
    const QString base = LoadLangString(QStringLiteral("IDS_PAGE_NORMAL"));
    const int32_t count = program->GetPageCount();
    // The default if all names fit their places: pages "Page 1" and "Page 2" lead to 3.
    int32_t n = count + 1;
    for (int32_t i = 1; i <= count; ++i) {
        ComPtr<IPage> existing;
        const QString name = LT_SUCCEEDED(program->GetPage(existing.Put(), i - 1)) && existing
                                 ? existing->GetName()
                                 : QString();
        // Names are compared by position, ignoring case: page i is expected to be called base and
        // i. For "Page 1", "Page 3" the second place does not match, so the new page becomes "Page
        // 2". A page that can't be read counts as an empty name and so as a mismatch.
        if (name.compare(QStringLiteral("%1 %2").arg(base).arg(i), Qt::CaseInsensitive) != 0) {
            n = i;
            break;
        }
    }
    const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
    page->SetName(name);
    // A negative result is the model's refusal. The row is added only after this, so the tree
    // never shows a page the program did not take.
    if (program->AddPage(page.Get()) < 0) return;
    QTreeWidgetItem* added = AddNode(target, page.Get(), name);
    target->setExpanded(true);
    setCurrentItem(added);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::AddRegion(int32_t regionType, const QString& nameKey) {
    QTreeWidgetItem* pageItem = SelectedItem();
    if (!pageItem) return;
    IPrjNode* node = NodeOf(pageItem);
    ComPtr<IPage> page = node && node->GetType() == PRJ_NODE_PAGE ? Face<IPage>(node) : ComPtr<IPage>();
    // A selected row that is not a page brings up a message, while no selection at all was dropped
    // silently above.
    if (!page) {
        lt::ui::MessageByKey(QStringLiteral("IDS_ADDWINDOW_AFTERPAGE"));
        return;
    }
    ComPtr<IRegion> region;
    if (LT_FAILED(Prj_CreateRegion(region.Put())) || !region) return;
    // Must be computed before the region is added: the offset depends on how many regions the page
    // has so far.
    const SRegionRect rect = CalcNewRegionRect(page.Get(), regionType);
    region->SetRect(rect.X, rect.Y, rect.Width, rect.Height);
    region->SetRegionType(regionType);
    region->SetName(LoadLangString(nameKey));
    if (page->AddRegion(region.Get(), 1) < 0) return;
    QTreeWidgetItem* added = AddNode(pageItem, region.Get(), region->GetName());
    pageItem->setExpanded(true);
    // The new region becomes the selection, which is what a follow-up command from
    // AddStructureCommands works on. No kMsgProjectChanged is sent here, as the calling command
    // sends one after the follow-up.
    setCurrentItem(added);
}

void CProjectTree::DeleteSelected() {
    QTreeWidgetItem* selected = SelectedItem();
    IPrjNode* node = NodeOf(selected);
    if (!node) return;
    // Id and parent row are taken now, while the row and its node are still in place; both are
    // used after the model has changed.
    const GUID id = node->GetId();
    QTreeWidgetItem* parentItem = selected->parent();
    // Filled only when an item is deleted. It then marks the region whose label has to be built
    // again.
    ComPtr<IRegion> relabel;
    bool removed = false;
    switch (node->GetType()) {
        case PRJ_NODE_PAGE: {
            ComPtr<IProgram> program;
            ComPtr<IPage> gone;
            if (LT_SUCCEEDED(node->GetParent(IID_IProgram, program.PutVoid())) && program)
                removed = LT_SUCCEEDED(program->RemovePageById(gone.Put(), id)) && gone;
            break;
        }
        case PRJ_NODE_REGION: {
            ComPtr<IPage> page;
            ComPtr<IRegion> gone;
            if (LT_SUCCEEDED(node->GetParent(IID_IPage, page.PutVoid())) && page)
                removed = LT_SUCCEEDED(page->RemoveRegionById(gone.Put(), id)) && gone;
            break;
        }
        case PRJ_NODE_ITEM: {
            ComPtr<IItem> gone;
            if (LT_SUCCEEDED(node->GetParent(IID_IRegion, relabel.PutVoid())) && relabel)
                removed = LT_SUCCEEDED(relabel->RemoveItemById(gone.Put(), id)) && gone;
            break;
        }
        default:  // programs stay
            return;
    }
    // A removal the model refused leaves the tree as it is.
    if (!removed) return;
    // The count has already dropped in the model, so a region going from five items to four loses
    // its number here.
    if (relabel && parentItem) parentItem->setText(0, GetRegionLabel(relabel.Get()));
    QTreeWidgetItem* next = nullptr;
    if (parentItem) {
        // The row to select next is chosen while the deleted one still has its index: the
        // following sibling, else the previous one, else the parent. Of three rows, deleting index
        // 1 selects the old index 2, deleting index 2 selects index 1.
        const int at = parentItem->indexOfChild(selected);
        next = parentItem->child(at + 1);
        if (!next && at > 0) next = parentItem->child(at - 1);
        if (!next) next = parentItem;
    }
    {
        // The view must not pick a selection of its own while the item goes.
        const QScopedValueRollback<bool> quiet(m_notifyEnabled, false);
        clearSelection();
        setCurrentItem(nullptr);
        delete selected;  // clears the copied item when it lay in this subtree
    }
    // Outside the silent block on purpose, so that the main window hears about the new selection.
    if (next) setCurrentItem(next);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::CopyChildItems(QTreeWidgetItem* oldParent, QTreeWidgetItem* newParent,
                                  IPrjNode* newParentNode) {
    // Rebuilds the rows below oldParent under newParent, pairing the k-th old row with the k-th
    // child of newParentNode. In a move that node is the same one; in a paste it is the clone,
    // whose children are new objects. The row order must therefore match the model's.
    for (int k = 0; k < oldParent->childCount(); ++k) {
        QTreeWidgetItem* oldChild = oldParent->child(k);
        ComPtr<IPrjNode> node = ChildNodeAt(newParentNode, k);
        IPrjNode* oldNode = NodeOf(oldChild);
        if (!node || !oldNode) continue;
        QTreeWidgetItem* newChild = AddNode(newParent, node.Get(), oldNode->GetName());
        // Remembers the new counterpart of the copied row. MoveSelected needs it, because deleting
        // the old rows resets m_copiedItem.
        if (oldChild == m_copiedItem) m_movedCopy = newChild;
        CopyChildItems(oldChild, newChild, node.Get());
        newChild->setExpanded(oldChild->isExpanded());
    }
}

// Swaps the selected row S with its neighbour O, but rebuilds only O on the other side of S. S is
// never taken out, so it keeps its selection and its expanded rows.
void CProjectTree::MoveSelected(bool up) {
    QTreeWidgetItem* s = SelectedItem();
    QTreeWidgetItem* parent = s ? s->parent() : nullptr;
    QTreeWidgetItem* o = nullptr;
    int at = 0;
    if (parent) {
        at = parent->indexOfChild(s);
        // child gives null for an index out of range, so the first row going up and the last going
        // down have no partner, and the swap is skipped. A program has no parent row and is not
        // moved either.
        o = parent->child(up ? at - 1 : at + 1);
    }
    IPrjNode* parentNode = NodeOf(parent);
    IPrjNode* sNode = NodeOf(s);
    IPrjNode* oNode = NodeOf(o);
    if (parentNode && sNode && oNode && parentNode->SwapChildren(sNode->GetId(), oNode->GetId()) == 1) {
        // Up: O goes after S. Down: O takes S's place, after S's previous sibling.
        const int insertAt = up ? at + 1 : at;
        // The new row must exist before the old one is deleted, because oNode is only borrowed
        // from that old row.
        QTreeWidgetItem* moved = InsertNode(parent, insertAt, oNode, oNode->GetName());
        m_movedCopy = o == m_copiedItem ? moved : nullptr;
        CopyChildItems(o, moved, oNode);
        moved->setExpanded(o->isExpanded());
        QTreeWidgetItem* copied = m_movedCopy;
        m_movedCopy = nullptr;
        {
            const QScopedValueRollback<bool> quiet(m_notifyEnabled, false);
            delete o;
        }
        // Comes after the delete, whose row destructors would otherwise reset the handle again. If
        // the copied row lay outside O, copied is null and m_copiedItem was never touched.
        if (copied) m_copiedItem = copied;
    }
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

// Clones the copied row's node into the model near the selection, then builds the matching rows.
// The source is read at this moment, so changes made to it since the copy command are pasted too.
void CProjectTree::PasteCopied() {
    QTreeWidgetItem* selected = SelectedItem();
    if (!m_copiedItem || !selected) return;
    IPrjNode* source = NodeOf(m_copiedItem);
    IPrjNode* target = NodeOf(selected);
    ComPtr<IProgram> sourceProgram;
    if (!source || !target || LT_FAILED(Node_GetProgram(source, sourceProgram.Put())) || !sourceProgram)
        return;
    const int32_t type = source->GetType();
    // Looks from the selection upwards for a row one level above the copied type; the node type
    // values are consecutive, so that is type - 1. A region pasted on a page goes into that page,
    // and pasted on a region it becomes its sibling. If no such row exists, the copied row's own
    // parent is used.
    QTreeWidgetItem* dest = selected;
    while (dest && !(NodeOf(dest) && NodeOf(dest)->GetType() == type - 1)) dest = dest->parent();
    if (!dest) dest = m_copiedItem->parent();
    if (!dest) return;

    ComPtr<IPrjNode> copy;
    switch (type) {
        case PRJ_NODE_PAGE: {
            ComPtr<IProgram> program;
            ComPtr<IPage> page;
            if (LT_FAILED(Node_GetProgram(target, program.Put())) || !program) return;
            if (LT_FAILED(source->Clone(IID_IPage, page.PutVoid())) || !page) return;
            // Ids are renewed before the clone joins the program, because removal, swapping and
            // selection find nodes by id.
            page->NewIds(1);
            if (program->AddPage(page.Get()) < 0) return;
            copy = Face<IPrjNode>(page.Get());
            break;
        }
        case PRJ_NODE_REGION: {
            ComPtr<IPage> page;
            ComPtr<IRegion> region;
            // The same fallback as for dest: with no page around the target, the source's page
            // takes the copy, so row and model node end up under the same parent.
            if (LT_FAILED(Node_GetPage(target, page.Put())) || !page) Node_GetPage(source, page.Put());
            if (!page || LT_FAILED(source->Clone(IID_IRegion, region.PutVoid())) || !region) return;
            region->NewIds(1);
            if (page->AddRegion(region.Get(), 1) < 0) return;
            copy = Face<IPrjNode>(region.Get());
            break;
        }
        case PRJ_NODE_ITEM: {
            ComPtr<IRegion> region;
            ComPtr<IRegion> sourceRegion;
            ComPtr<IItem> item;
            if (LT_FAILED(Node_GetRegion(target, region.Put())) || !region)
                Node_GetRegion(source, region.Put());
            Node_GetRegion(source, sourceRegion.Put());
            // Items move only between regions of equal type.
            if (!region || !sourceRegion || region->GetRegionType() != sourceRegion->GetRegionType()) return;
            if (HoldsOneItem(region->GetRegionType()) && region->GetItemCount() > 0) return;
            if (LT_FAILED(source->Clone(IID_IItem, item.PutVoid())) || !item) return;
            item->NewIds(0);
            if (region->AddItem(item.Get()) < 0) return;
            copy = Face<IPrjNode>(item.Get());
            break;
        }
        default:  // a program is not pasted
            return;
    }
    QTreeWidgetItem* added = AddNode(dest, copy.Get(), copy->GetName());
    // The copied row serves as the pattern for names and expanded state, while the nodes come from
    // the clone.
    CopyChildItems(m_copiedItem, added, copy.Get());
    m_movedCopy = nullptr;
    added->setExpanded(true);
    dest->setExpanded(true);
    setCurrentItem(added);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::MaximizeRegion() {
    IPrjNode* node = NodeOf(SelectedItem());
    // An item is accepted as well and stands for the region it lies in.
    if (!node || (node->GetType() != PRJ_NODE_REGION && node->GetType() != PRJ_NODE_ITEM)) return;
    ComPtr<IRegion> region;
    ComPtr<IProgram> program;
    if (LT_FAILED(Node_GetRegion(node, region.Put())) || !region) return;
    if (LT_FAILED(Node_GetProgram(node, program.Put())) || !program) return;
    region->SetRect(0, 0, program->GetWidth(), program->GetHeight());
    SendPropertyChanged(region.Get(), "Rect");
    SendToMainWindow(kMsgRegionResized, 0, 0);
}

void CProjectTree::ToggleRegionLock() {
    // The row a context menu was opened for comes first, then the selection.
    IPrjNode* node = NodeOf(m_currentItem ? m_currentItem : SelectedItem());
    ComPtr<IRegion> region;
    if (!node || LT_FAILED(Node_GetRegion(node, region.Put())) || !region) return;
    region->SetLocked(region->GetLocked() ? 0 : 1);
    SendPropertyChanged(region.Get(), "Locked");
}

void CProjectTree::PlayCurrentPage() {
    IPrjNode* node = NodeOf(SelectedItem());
    if (!node || node->GetType() != PRJ_NODE_PAGE) return;
    ComPtr<IPage> page;
    ComPtr<IProgram> program;
    ComPtr<IProject> project;
    if (LT_FAILED(Node_GetPage(node, page.Put())) || LT_FAILED(Node_GetProgram(node, program.Put())) ||
        LT_FAILED(Node_GetProject(node, project.Put())) || !page || !program || !project)
        return;
    // Sends two positions instead of pointers: the program's index in the project and the page's
    // index in the program.
    SendToMainWindow(kMsgPlayPage, uintptr_t(project->IndexOfId(program->GetId())),
                     intptr_t(program->IndexOfId(page->GetId())));
}

void CProjectTree::AddStructureCommands() {
    AddCommand(32872, [this] { AddPage(); });
    // One row for each add-region command: its id, the region type, the language key of the
    // default name, and a follow-up command or 0 for none.
    struct SRegionRow {
        int32_t id;
        int32_t type;
        const char* key;
        int32_t followUp;  // the command that adds the region's first item
    };
    static constexpr SRegionRow kRegions[] = {
        {32925, 1, "IDS_ALLFILE", 0},
        {32876, 2, "IDS_MultiTxt", 0},
        {32940, 3, "IDS_SINGLETXT", 32942},
        {32949, 4, "IDS_ADDTABLE", 0},
        {32912, 5, "IDS_showtimer", 32944},
        {33023, 6, "IDS_ShowTimeWnd", 33025},
        {32930, 7, "IDS_CAPTURE", 0},
        {33164, 8, "IDS_DataBaseWnd", 0},
        {33227, 9, "IDS_WeatherWnd", 33232},
        {33250, 10, "VezodedOr4_ProjectTree_ExeWnd", 0},
        {33288, 11, "IDS_EnvironmentInfoWnd", 0},
        {33345, 12, "IDS_DeskareaRegion", 33349},
        {33346, 13, "IDS_WebpageRegion", 33344},
    };
    for (const SRegionRow& row : kRegions) {
        // The row is copied into the function, which runs long after this loop. For example, 32940
        // adds a region of type 3, placed as the lower strip, and then runs 32942.
        AddCommand(row.id, [this, row] {
            AddRegion(row.type, QString::fromLatin1(row.key));
            // Refused, the follow-up finds no region and adds nothing.
            if (row.followUp) OnCommand(row.followUp);
            SendToMainWindow(kMsgProjectChanged, 0, 0);
        });
    }
    AddCommand(32860, [this] { DeleteSelected(); });
    AddCommand(32863, [this] { DeleteSelected(); });
    AddCommand(32864, [this] { MoveSelected(true); });
    AddCommand(32865, [this] { MoveSelected(false); });
    // Keeps the row itself, not a clone. Without a selection the handle becomes null, and then
    // pasting does nothing.
    AddCommand(33213, [this] { m_copiedItem = SelectedItem(); });
    AddCommand(33214, [this] { PasteCopied(); });
    AddCommand(33217, [this] {
        if (QTreeWidgetItem* item = SelectedItem()) item->setExpanded(!item->isExpanded());
    });
    AddCommand(32990, [this] { MaximizeRegion(); });
    AddCommand(33394, [this] { ToggleRegionLock(); });
    AddCommand(33324, [this] { PlayCurrentPage(); });
}

}  // namespace lt::editor
