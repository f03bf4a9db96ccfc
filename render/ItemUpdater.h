// CItemUpdater: the worker thread of a real-time region render that watches
// the items flagged for refreshing and builds their fresh renders or page
// items in the background; the render thread takes them over without waiting.
#pragma once

#include <QtCore/QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "RegionRender.h"
#include "zk4common/UserThread.h"

// The page items of a multi-picture source whose pages DoMultiPicGen has just
// made; with preload each page's pixels are read from the cache, and a page
// the cache does not hold at the region's size is dropped.
void MakeMultiPicPages(IItem* source, int32_t width, int32_t height, const QString& workPath, bool preload,
                       std::vector<lt::ComPtr<IItem>>& pages);

// The tick the updater compares update intervals with.
uint32_t UpdaterTick();

struct SUpdateItem {
    lt::ComPtr<IItem> item;
    std::mutex lock;
    std::atomic<int32_t> active{0};
    QString content;
    uint32_t lastCheck = 0;
    int32_t multiPic = 0;
    lt::ComPtr<IItemPaint> pending;
    std::vector<lt::ComPtr<IItem>> pendingPages;
};

class CItemUpdater final : public CUserThread {
public:
    static constexpr uint32_t kRoundMs = 200;

    // Registers the region's flagged items and stored picture sources.
    CItemUpdater(CRegionRender* owner, IRegion* region);
    ~CItemUpdater() override;

    uint32_t ThreadProc() override;
    // One round over the records, as the thread makes it every kRoundMs.
    void RunRound();
    void SetActive(IItem* item, int32_t flag);
    // Render thread, under the region lock.
    void SwapPending(CRegionRender::CItemPaintInfo* record);
    size_t Count() const { return m_records.size(); }

private:
    SUpdateItem* Find(const GUID& id);
    void Check(SUpdateItem& r);

    CRegionRender* m_owner;
    std::vector<std::unique_ptr<SUpdateItem>> m_records;
};
