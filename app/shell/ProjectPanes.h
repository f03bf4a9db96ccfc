// The panes of the open project in the main window: the tree of its nodes
// (control 1001) and the property pane of the selected node (over frame
// 1653). Until the project editor lands they show the nodes' names and
// their basic properties; editing is the editor's.
#pragma once

#include <QTreeWidget>
#include <QWidget>

#include "showmodel/PrjNode.h"

class QFormLayout;
class QLabel;

namespace lt::shell {

class CProjectTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CProjectTree(QWidget* parent = nullptr);
    // Builds the tree from the project: programs, pages, regions, items.
    void RebuildTree(IProject* project);
    // The node of the selected item, or none (no reference added).
    IPrjNode* SelectedNode() const;
    int NodeCount() const;

signals:
    void NodeSelected(IPrjNode* node);
};

class CPropertiesContainer : public QWidget {
public:
    explicit CPropertiesContainer(QWidget* parent = nullptr);
    void ShowNode(IPrjNode* node);

private:
    QLabel* m_name;
    QLabel* m_kind;
    QLabel* m_size;
};

}  // namespace lt::shell
