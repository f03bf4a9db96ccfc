// The base of every property page: how a page gets its node and how it
// reports changes to the main window (1255 with the node and a property
// name, 1266 for bookkeeping, 1287 to open the item's source). Pages live on
// the interface thread, inside the property container.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

namespace lt::editor {

class CPropertiesBase : public QWidget {
    Q_OBJECT
public:
    // pageNumber 1 to 26; dialogId the translation keys' number.
    CPropertiesBase(int32_t pageNumber, int32_t dialogId, QWidget* parent = nullptr);
    ~CPropertiesBase() override;

    int32_t PageNumber() const { return m_pageNumber; }
    int32_t DialogId() const { return m_dialogId; }
    IPrjNode* Node() const { return m_node.Get(); }

    // 1255 (node, name) to the main window, whose answer it returns; 0
    // without a main window. A null name: the whole node changed.
    virtual HRESULT CommitChange(const QString& name);
    HRESULT Commit() { return CommitChange(QString()); }
    // 1266: the project is modified, nothing is re-rendered.
    virtual HRESULT NotifyProjectChanged();
    // 1287 (node): the tree opens the item's source file or editor.
    virtual HRESULT OpenContentEditor();
    // Called right after creation and for every further node of this page
    // number; pages take their interfaces and fill their controls here.
    virtual void SetNode(IPrjNode* node);
    // The item's page pictures, under the conversion progress window; the
    // result of DoMultiPicGen. cachePath: the folder of the page-set cache
    // (empty: the item's own place).
    virtual HRESULT GenerateMultiPictures(IItem* item, int32_t width, int32_t height,
                                          const QString& cachePath);

    // 1257, 1258, 1262 and 1263 as the container passes them on. The base
    // commits an item other than video, TV input or capture card on 1257,
    // so it is rendered again at its region's new size.
    virtual intptr_t OnContainerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The folder of the project file (with its trailing "/"), the base of
    // the items' relative paths (IFileSource::GetFullPath).
    void SetProjectFolder(const QString& folder) { m_projectFolder = folder; }
    const QString& ProjectFolder() const { return m_projectFolder; }

protected:
    // Enter and Escape do nothing in a page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int32_t m_pageNumber;
    int32_t m_dialogId;
    lt::ComPtr<IPrjNode> m_node;
    QString m_projectFolder;
};

}  // namespace lt::editor
