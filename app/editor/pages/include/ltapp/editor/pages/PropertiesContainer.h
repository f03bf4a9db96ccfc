// The property pane beside the tree: it owns one property page at a time,
// the page of the node last selected, and swaps it when a node of another
// page number is selected. A hidden video page is kept for reuse. It
// listens on the message bus for 1254 (show the node's page) and passes
// 1257, 1258, 1262 and 1263 to the current page.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "showmodel/PrjNode.h"

class QGroupBox;

namespace lt::editor {

class CPropertiesBase;

// One row of the page table.
struct SPageRow {
    int32_t number;    // 1 to 26
    const char* name;  // the page class
    int32_t dialogId;  // its translation keys' number
};
// The 26 rows, by page number (row i is page i + 1).
const SPageRow* PageTable();

// Makes the page of a number with the container as parent, or null when it
// cannot be made.
using PageMaker = std::function<CPropertiesBase*(QWidget* parent)>;
// Sets the maker of a page number (an empty one clears it) and answers the
// previous one. Each page registers its own row; a number without a maker
// has no page.
PageMaker SetPageMaker(int32_t number, PageMaker maker);

class CPropertiesContainer : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesContainer(QWidget* parent = nullptr);
    ~CPropertiesContainer() override;

    // Shows the node's page: 0, or 0xE0830012 (and an empty pane) when the
    // node has no page or its page cannot be made.
    intptr_t CreatePage(IPrjNode* node);
    CPropertiesBase* CurrentPage() const { return m_current; }
    CPropertiesBase* CachedVideoPage() const { return m_cachedVideo; }
    // Where the project file lies (with its trailing "/"); asked at every
    // page creation.
    void SetProjectFolderSource(std::function<QString()> folder) { m_folder = std::move(folder); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    QRect PagePlace(int32_t pageNumber) const;
    void Dispose(CPropertiesBase* page);

    QGroupBox* m_frame;
    CPropertiesBase* m_current = nullptr;
    CPropertiesBase* m_cachedVideo = nullptr;
    std::function<QString()> m_folder;
};

}  // namespace lt::editor
