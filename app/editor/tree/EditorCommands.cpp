// The tree's commands that add and re-open items through their editors:
// multi-line rich text and tables.

#include "NodeFace.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/RichEditDlg.h"
#include "ltapp/editor/tables/TableEdit.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ShowModel.h"
#include "zk4common/ListTables.h"

namespace lt::editor {

namespace {

using lt::ComPtr;

// The selected item when it is of the kind, else null.
ComPtr<IItem> SelectedOfKind(IPrjNode* node, int32_t kind) {
    // A missing item face and a different kind both come back as null, so callers need a single
    // test.
    ComPtr<IItem> item = Face<IItem>(node);
    return item && item->GetKind() == kind ? item : ComPtr<IItem>();
}

// The region an item lies in, as the page rectangle of its editor.
QRect PageOf(IItem* item) {
    ComPtr<IRegion> region;
    // Without an item or a parent region the result is a null rectangle of zero width and height.
    if (!item || LT_FAILED(item->GetParent(IID_IRegion, region.PutVoid())) || !region) return {};
    const SRegionRect r = region->GetRect();
    // Only the size is kept: a region at (100, 50) measuring 320 by 64 gives the page (0, 0, 320,
    // 64).
    return QRect(0, 0, r.Width, r.Height);
}

}  // namespace

// The two add commands run their editor first and create an item only if it left a path. The two
// edit commands start from the selected item, load its state into the editor and write the results
// back to the same item.
void CProjectTree::AddEditorCommands() {
    AddCommand(32797, [this] { AddRichText(); });
    AddCommand(32921, [this] { EditRichText(); });
    AddCommand(32952, [this] { AddTable(); });
    AddCommand(33098, [this] { EditTable(); });
}

void CProjectTree::AddRichText() {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    const SRegionRect r = region->GetRect();
    CRichEditDlg editor(this);
    editor.SetPageRect(QRect(0, 0, r.Width, r.Height));
    if (editor.exec() != QDialog::Accepted) return;
    // Confirmed without a saved file there is nothing for an item to show.
    const QString path = editor.FilePath();
    if (path.isEmpty()) return;
    ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_MULTILINETEXT)) || !item) return;
    // Source type 1 marks rich text, as for imported RTF files; plain text files are given 0.
    if (auto text = Face<IMultiLineText>(item.Get())) text->SetSourceType(1);
    SetDefaultFont(item.Get());
    item->SetName(FileNameOf(path));
    SetItemPath(item.Get(), path);
    // The last argument asks for the region's row to be relabelled after the item is in; tables
    // pass false.
    if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), true))
        setCurrentItem(shown);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::EditRichText() {
    QTreeWidgetItem* selected = SelectedItem();
    ComPtr<IItem> item = SelectedOfKind(SelectedNode(), ITEM_MULTILINETEXT);
    if (!item || !selected) return;
    ComPtr<IFileSource> source = SourceOf(item.Get());
    const QString folder = m_host.projectFolder ? m_host.projectFolder() : QString();
    // Kept as a full path, so that it can be compared with what the editor holds afterwards.
    const QString old = source ? source->GetFullPath(folder) : QString();
    CRichEditDlg editor(this);
    editor.SetPageRect(PageOf(item.Get()));
    editor.SetFilePath(old);
    const uint32_t back = item->GetBackColor();
    // The item's colour has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the top
    // byte is dropped: 0xFF112233 becomes LtRgb(0x11, 0x22, 0x33).
    editor.SetBackColor(LtRgb(uint8_t(back >> 16), uint8_t(back >> 8), uint8_t(back)));
    if (editor.exec() != QDialog::Accepted) return;
    // Saving to the same path changes neither name nor source, but the messages below still go out
    // because the file's content may differ.
    if (editor.FilePath() != old && source) {
        source->SetFilePath(editor.FilePath());
        item->SetName(FileNameOf(editor.FilePath()));
        selected->setText(0, item->GetName());
        setCurrentItem(selected);
    }
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    SendToMainWindow(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())), 0);
}

void CProjectTree::AddTable() {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    CListTables tables;
    CTableEdit editor(this);
    // The editor only borrows the list, which is declared before it and so outlives it.
    editor.tableList = &tables;
    editor.exec();
    // A save counts whatever the dialog ended with.
    if (editor.path.isEmpty()) return;
    ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_TABLE)) || !item) return;
    item->SetName(FileNameOf(editor.path));
    if (auto table = Face<ITable>(item.Get())) {
        table->SetIsShowTableName(editor.showName);
        table->SetIsShowHead(editor.showHeader);
    }
    SetItemPath(item.Get(), editor.path);
    if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), false))
        setCurrentItem(shown);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::EditTable() {
    QTreeWidgetItem* selected = SelectedItem();
    ComPtr<IItem> item = SelectedOfKind(SelectedNode(), ITEM_TABLE);
    // Only the table is tested below, so this relies on Face giving null for a null item.
    ComPtr<ITable> table = Face<ITable>(item.Get());
    if (!table || !selected) return;
    ComPtr<IFileSource> source = SourceOf(item.Get());
    CTableEdit editor(this);
    editor.path =
        source ? source->GetFullPath(m_host.projectFolder ? m_host.projectFolder() : QString()) : QString();
    editor.showName = table->GetIsShowTableName();
    editor.showHeader = table->GetIsShowHead();
    const int answer = editor.exec();
    // The path was loaded from the item, so closing the dialog with a path in place still goes on
    // and writes the editor's current values back. Only a dialog that was not accepted and holds
    // no path leaves without a message.
    if (answer != QDialog::Accepted && editor.path.isEmpty()) return;
    if (!editor.path.isEmpty()) {
        item->SetName(FileNameOf(editor.path));
        selected->setText(0, item->GetName());
        table->SetIsShowTableName(editor.showName);
        table->SetIsShowHead(editor.showHeader);
        if (source) source->SetFilePath(editor.path);
    }
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    // The message carries the address of the IPrjNode base, so the cast to that type must stay
    // ahead of the conversion to an integer.
    SendToMainWindow(kMsgNodeChanged, reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())), 0);
}

}  // namespace lt::editor
