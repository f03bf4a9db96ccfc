// What the media and live-source page suites share: a main window that
// records what the pages send (1255, 1266, 1273, 1278) and answers 1274 and
// 1278 as the running preview would, and the page of an item opened through
// the property container.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "showmodel/ShowModel.h"

namespace lt::editor::test {

class CPreviewMainWindow {
public:
    struct Commit {
        uintptr_t node;
        QString name;
    };
    CPreviewMainWindow() {
        MessageBus::SetMainWindow(&m_window);
        MessageBus::Listen(&m_window, [this](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
            switch (m) {
                case kMsgNodeChanged:
                    commits.push_back({w, NameOfParam(l)});
                    return 0;
                case kMsgProjectChanged:
                    ++projectChanges;
                    return 0;
                case kMsgSeekPreview:
                    seeks.push_back(int32_t(w));
                    return 0;
                case kMsgPreviewPos:
                    // As the main window does: without a preview the value is
                    // left alone and the answer is a failure.
                    if (!position) return lt::E_NULLPOINT;
                    *reinterpret_cast<int32_t*>(w) = *position;
                    return 0;
                case kMsgRuntimeValue: {
                    const auto* q = reinterpret_cast<const SRuntimeQuery*>(l);
                    queries.push_back(
                        {w, q ? QString::fromUtf16(q->name) : QString(), q ? q->bufferBytes : 0});
                    if (q && q->buffer && !handles.empty()) {
                        const size_t n = std::min(handles.size() * 4, size_t(std::max(q->bufferBytes, 0)));
                        std::memcpy(q->buffer, handles.data(), n);
                    }
                    return 0;
                }
                default:
                    return 0;
            }
        });
    }
    ~CPreviewMainWindow() { MessageBus::SetMainWindow(nullptr); }
    CPreviewMainWindow(const CPreviewMainWindow&) = delete;
    CPreviewMainWindow& operator=(const CPreviewMainWindow&) = delete;

    std::vector<QString> Names() const {
        std::vector<QString> out;
        for (const Commit& c : commits) out.push_back(c.name);
        return out;
    }

    struct Query {
        uintptr_t node;
        QString name;
        int32_t bytes;
    };
    std::vector<Commit> commits;
    int projectChanges = 0;
    std::vector<int32_t> seeks;
    std::vector<Query> queries;
    // The preview's position in ms; none: nothing previews.
    std::optional<int32_t> position;
    // What the item's renderer writes for "windowHandles".
    std::vector<uint32_t> handles;

private:
    QObject m_window;
};

inline uintptr_t NodeParam(IItem* item) {
    return reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item));
}

inline lt::ComPtr<IItem> NewItem(int32_t kind) {
    lt::ComPtr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
    return item;
}

// The item's page as the container shows it on selection.
template <class Page>
Page* OpenPage(CPropertiesContainer& pane, IItem* item) {
    MessageBus::Send(&pane, kMsgSelectNode, NodeParam(item), 0);
    auto* page = dynamic_cast<Page*>(pane.CurrentPage());
    EXPECT_NE(page, nullptr);
    return page;
}

}  // namespace lt::editor::test
