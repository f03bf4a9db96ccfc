/*
 * Shows an open project as a tree of nodes and the basic properties of one node beside it.
 * RebuildTree walks the project's levels and stores each node's pointer in its tree item; a change
 * of selection reads that pointer back and emits it with NodeSelected. ShowNode takes such a node,
 * or null for none, and fills the labels.
 */
#include "ProjectPanes.h"

#include <QFormLayout>
#include <QLabel>

#include "lt/unknown.h"
#include "ltapp/ui/LangText.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

// The item keeps a bare pointer and no reference, so the tree must be rebuilt or cleared before
// its nodes die. The pointer goes into void* as an IPrjNode* and has to be cast back to exactly
// that type, as SelectedNode does.
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, IPrjNode* node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node->GetName());
    item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
    return item;
}

}  // namespace

CProjectTree::CProjectTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setObjectName(QStringLiteral("projectTree"));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { emit NodeSelected(SelectedNode()); });
}

void CProjectTree::RebuildTree(IProject* project) {
    clear();
    if (!project) return;
    QTreeWidgetItem* root = AddNode(nullptr, this, project);
    for (int p = 0; p < project->GetProgramCount(); ++p) {
        lt::ComPtr<IProgram> program;
        // A node that cannot be had is left out with all below it, so an item's place among its
        // siblings may be lower than its index in the project.
        if (LT_FAILED(project->GetProgram(program.Put(), p))) continue;
        QTreeWidgetItem* pi = AddNode(root, this, program.Get());
        for (int g = 0; g < program->GetPageCount(); ++g) {
            lt::ComPtr<IPage> page;
            if (LT_FAILED(program->GetPage(page.Put(), g))) continue;
            QTreeWidgetItem* gi = AddNode(pi, this, page.Get());
            for (int r = 0; r < page->GetRegionCount(); ++r) {
                lt::ComPtr<IRegion> region;
                if (LT_FAILED(page->GetRegion(region.Put(), r))) continue;
                QTreeWidgetItem* ri = AddNode(gi, this, region.Get());
                for (int i = 0; i < region->GetItemCount(); ++i) {
                    lt::ComPtr<IItem> item;
                    if (LT_SUCCEEDED(region->GetItem(item.Put(), i))) AddNode(ri, this, item.Get());
                }
            }
        }
    }
    expandAll();
}

IPrjNode* CProjectTree::SelectedNode() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr
                           : static_cast<IPrjNode*>(items.front()->data(0, kNodeRole).value<void*>());
}

int CProjectTree::NodeCount() const {
    int n = 0;
    // The project's own root item counts too: one program with one page, one region and two items
    // gives 6.
    for (QTreeWidgetItemIterator it(const_cast<CProjectTree*>(this)); *it; ++it) ++n;
    return n;
}

CPropertiesContainer::CPropertiesContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("propertyPane"));
    auto* form = new QFormLayout(this);
    m_name = new QLabel(this);
    m_kind = new QLabel(this);
    m_size = new QLabel(this);
    form->addRow(LoadLangString(QStringLiteral("IDD321_Name")), m_name);
    form->addRow(LoadLangString(QStringLiteral("IDD321_Type")), m_kind);
    form->addRow(LoadLangString(QStringLiteral("IDD321_Size")), m_size);
}

void CPropertiesContainer::ShowNode(IPrjNode* node) {
    m_name->setText(node ? node->GetName() : QString());
    m_kind->setText(node ? QString::number(node->GetType()) : QString());
    // Cleared first, because a node that is neither a program nor a region sets no size below.
    m_size->clear();
    if (!node) return;
    lt::ComPtr<IProgram> program;
    lt::ComPtr<IRegion> region;
    if (LT_SUCCEEDED(node->QueryInterface(IID_IProgram, program.PutVoid())) && program)
        m_size->setText(QStringLiteral("%1 x %2").arg(program->GetWidth()).arg(program->GetHeight()));
    else if (LT_SUCCEEDED(node->QueryInterface(IID_IRegion, region.PutVoid())) && region)
        m_size->setText(QStringLiteral("%1 x %2").arg(region->GetRect().Width).arg(region->GetRect().Height));
}

}  // namespace lt::shell
