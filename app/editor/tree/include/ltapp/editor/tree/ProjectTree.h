// The tree of the open project on the left of the main window: programs at
// the root, then pages, regions and items. Each tree item holds its node by a
// counted reference, so an item never points at a freed node. Selecting a
// node sends 1254 to the main window; renaming is label editing; the context
// menus offer the node's commands, which go to the main window and from
// there back to the tree. Interface thread only.
#pragma once

#include <QTreeWidget>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "lt/guid.h"
#include "lt/unknown.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"

class CTrueColorToolBar;
class QMenu;

namespace lt::editor {

struct SDatabaseEditorRun;

class CProjectTree : public QTreeWidget {
    Q_OBJECT
public:
    // What the tree asks of the main window; empty functions answer as
    // noted.
    struct SHost {
        std::function<bool()> mayEdit;             // the context menu is offered (empty: yes)
        std::function<QString()> projectFolder;    // base of relative paths, with "/" (empty: none)
        std::function<bool(const QUrl&)> openUrl;  // the desktop's open verb (empty: QDesktopServices)
        std::function<HRESULT()> videoSupport;     // 0 when video plays (empty: IsSystemSupportVMR9)
    };

    explicit CProjectTree(QWidget* parent = nullptr);
    ~CProjectTree() override;

    void SetHost(SHost host) { m_host = std::move(host); }
    // The project shown; not owned beyond the tree's items' references.
    void SetProject(IProject* project) { m_project = lt::ComPtr<IProject>(project); }
    IProject* Project() const { return m_project.Get(); }

    // All items anew from the project, the first program selected (which
    // sends its 1254); the copied item is cleared.
    void RebuildTree();
    // Enables the tree's tool-bar buttons by the selection: delete, copy,
    // up, down, paste and expand.
    void UpdateToolBar(CTrueColorToolBar* bar) const;
    // Selects the first program with that id without telling the main
    // window; 1 when found, else 0.
    int32_t SelectProgramById(const GUID& id);
    // Selects the first page with that id (the main window is told).
    void SelectPageById(const GUID& id);

    // The rows that add and re-open rich-text and table items through their
    // editors, and those of database items (each a library of its own):
    // whoever makes the tree and links them adds them. The database editor
    // comes from its module in the program folder at the first use, unless a
    // program that links the editor itself hands over its entry.
    void AddEditorCommands();
    void AddDatabaseCommands(int32_t (*linkedEditor)(SDatabaseEditorRun*) = nullptr);

    // Runs the tree's row of a command; false when the id is not the tree's.
    bool OnCommand(int32_t id);
    // Adds or replaces the tree's row of a command id.
    void AddCommand(int32_t id, std::function<void()> run);

    // 1287: opens the item's source; 0 after opening, else -1.
    intptr_t OpenItemSource(IPrjNode* node);
    // Starts label editing of the selected item (1325 from the main window).
    void EditSelectedLabel();
    // The region's name, with " (n)" for more than four items.
    static QString GetRegionLabel(IRegion* region);
    // Where a new region of the type goes on the page: a single-line text
    // region as a strip near the bottom, any other type stepped down by
    // 10 pixels per region already there, half the program's size.
    static SRegionRect CalcNewRegionRect(IPage* page, int32_t regionType);

    // The selected region, else the selected item's region; its tree item
    // through regionItem. Null when the selection lies in neither.
    lt::ComPtr<IRegion> GetSelectedRegion(QTreeWidgetItem** regionItem = nullptr) const;

    // The structure commands, also reachable through OnCommand.
    void AddPage();
    void AddRegion(int32_t regionType, const QString& nameKey);
    void DeleteSelected();
    void MoveSelected(bool up);
    void PasteCopied();
    void MaximizeRegion();
    void ToggleRegionLock();
    void PlayCurrentPage();

    IPrjNode* SelectedNode() const;
    IPrjNode* NodeOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* CopiedItem() const { return m_copiedItem; }
    void SetCopiedItem(QTreeWidgetItem* item) { m_copiedItem = item; }
    int NodeCount() const;

    // The node's context menu, with its entries' texts and states; null
    // when the node opens none. The caller owns it.
    QMenu* BuildContextMenu(IPrjNode* node, QWidget* parent);
    // The menu of the item under the last right click (else the selection)
    // at the cursor; its choice goes to the main window as a command.
    void ShowContextMenu();
    // The menu last shown, while it is open.
    QMenu* OpenMenu() const { return m_menu; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class CLabelDelegate;
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, IPrjNode* node, const QString& label);
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, int at, IPrjNode* node, const QString& label);
    QTreeWidgetItem* SelectedItem() const;
    void AddItemCommands();
    void AddStructureCommands();
    // Appends the new item to the region and its tree item; relabel shows
    // the region's count.
    QTreeWidgetItem* AppendItem(IRegion* region, QTreeWidgetItem* regionItem, IItem* item, bool relabel);
    void CopyChildItems(QTreeWidgetItem* oldParent, QTreeWidgetItem* newParent, IPrjNode* newParentNode);
    // Number added; -1 without a region or when the dialog was cancelled.
    int AddFiles(int32_t kind, const char* filter, bool relabel,
                 const std::function<bool(IItem*, const QString&)>& fill);
    void AddOfficeFiles(int32_t kind, const char* filter, const char* progId, const char* word,
                        const std::function<bool(IItem*, const QString&)>& fill);
    void AddVideoFiles();
    void AddExternalProgram();
    void AddDefaultItem(int32_t kind, const char* nameKey, bool relabel,
                        const std::function<void(IItem*)>& fill);
    void AddRichText();
    void EditRichText();
    void AddTable();
    void EditTable();
    void AddDatabase();
    void EditDatabase();
    void OnSelChanged();
    void OnLabelEdited(QTreeWidgetItem* item, const QString& text);

    SHost m_host;
    int32_t (*m_databaseEditor)(SDatabaseEditorRun*) = nullptr;
    lt::ComPtr<IProject> m_project;
    QTreeWidgetItem* m_copiedItem = nullptr;
    QTreeWidgetItem* m_movedCopy = nullptr;  // the copied item's new tree item during a move
    QTreeWidgetItem* m_currentItem = nullptr;
    bool m_notifyEnabled = true;
    std::unordered_map<int32_t, std::function<void()>> m_commands;
    QMenu* m_menu = nullptr;
};

}  // namespace lt::editor
