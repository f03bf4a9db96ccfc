/*
 * Rebuilds the changed items of a playing region in the background and hands the results to the
 * render thread. The constructor makes a record for each item to watch; the worker then runs a
 * round about every 200 ms, and an active record whose content hash has changed gets a new render
 * or a new set of page items. SwapPending takes these over at the render thread's pace. The
 * record's lock is held for a whole check and build, so the render thread only tries it and keeps
 * the old picture when it is busy.
 */
#include "ItemUpdater.h"

#include <algorithm>
#include <cstdlib>

#include "itempaint/ItemPaint.h"
#include "itempaint/MultiPicture.h"
#include "lt/guid.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/sync/Sync.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;

// The updaters run on the process's settable tick; this is its exported name.
void SetItemUpdaterTickSource(uint32_t (*tick)()) {
    // The current source is read first and written back with only its tick replaced, so its other
    // settings survive.
    lt::SClockSource source = lt::GetClockSource();
    source.tick = tick;
    lt::SetClockSource(source);
}

uint32_t UpdaterTick() {
    return lt::Tick();
}

// Appends to pages without clearing it. A page that cannot be made is left out and the loop goes
// on, so the result may hold fewer than GetPicCount items.
void MakeMultiPicPages(IItem* source, int32_t width, int32_t height, const QString& workPath, bool preload,
                       std::vector<ComPtr<IItem>>& pages) {
    ComPtr<IMultiPic> mp;
    if (!source || LT_FAILED(source->GetMultiPic(mp.Put())) || !mp) return;
    const QString file = mp->GetFullPath(workPath);
    const int32_t count = mp->GetPicCount();
    CMultiPicture cache;
    bool cacheFits = false;
    if (preload && LT_SUCCEEDED(cache.OpenForRead(file)) && LT_SUCCEEDED(cache.ReadHeader())) {
        const SMultiPicHeader& h = cache.Header();
        // Cached pixels are usable only at exactly the requested size, since they are read
        // straight into a buffer of width by height with no scaling.
        cacheFits = h.width == width && h.height == height;
    }
    for (int32_t t = 0; t < count; ++t) {
        ComPtr<IItem> page;
        if (LT_FAILED(Prj_CreateItem(page.Put(), ITEM_ONEOFMULTIPIC)) || !page) continue;
        // The whole source is copied first, so that the kind, ids and page settings that follow
        // are laid over the copy.
        page->AssignFrom(source);
        page->NewIds(0);
        page->SetKind(ITEM_ONEOFMULTIPIC);
        auto one = page.As<IOneOfMultiPic>();
        if (!one) continue;
        one->SetPicFile(file);
        one->SetPicIndex(t);
        // Only page 0 carries the play record, so one run through the pages is not recorded once
        // per page.
        one->SetRecordPlay(t == 0 ? 1 : 0);
        one->SetSourceDuration(source->GetDuration());
        one->SetSourceItemId(source->GetId());
        page->SetDuration(mp->GetOnePicDuration());
        if (preload) {
            // With preload a page without pixels is useless, so it is dropped before any memory is
            // taken for it.
            if (!cacheFits || t >= cache.Header().count) continue;
            // The page item frees its buffer with free().
            auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 4));
            if (!pixels) continue;
            // The row stride is width times 4 bytes: a 1920 by 1080 page has rows of 7680 bytes in
            // a buffer of 8,294,400.
            if (LT_FAILED(cache.ReadPageInto(t, pixels, int64_t(width) * 4))) {
                // Nothing has been attached yet, so the buffer still belongs to this loop.
                std::free(pixels);
                continue;
            }
            one->AttachBuffer(pixels);
            one->SetPicWidth(width);
            one->SetPicHeight(height);
        }
        pages.push_back(page);
    }
}

CItemUpdater::CItemUpdater(CRegionRender* owner, IRegion* region) : m_owner(owner) {
    const uint32_t now = UpdaterTick();
    for (int32_t i = 0; i < region->GetItemCount(); ++i) {
        ComPtr<IItem> item;
        if (LT_FAILED(region->GetItem(item.Put(), i)) || !item) continue;
        // Single pages are not watched themselves; they are refreshed through the record of their
        // source.
        if (!item->GetNeedUpdate() || !item->GetEnabled() || item->GetKind() == ITEM_ONEOFMULTIPIC) continue;
        auto r = std::make_unique<SUpdateItem>();
        r->item = item;
        // Storing the present hash means the first check rebuilds only if the content changes
        // after this point.
        r->content = item->GetContentMD5(owner->m_workPath);
        r->lastCheck = now;
        r->multiPic = item->IsMultiPic();
        m_records.push_back(std::move(r));
    }
    // Sources stored by an earlier play of this region: the empty content
    // makes the first check regenerate their pages.
    for (int32_t i = 0; i < region->GetPicItemCount(); ++i) {
        ComPtr<IItem> item;
        if (LT_FAILED(region->GetPicItem(i, item.Put())) || !item) continue;
        auto r = std::make_unique<SUpdateItem>();
        r->item = item;
        r->lastCheck = now;
        r->multiPic = item->IsMultiPic();
        m_records.push_back(std::move(r));
    }
}

// End is called before the records are emptied, because ThreadProc walks the same records.
CItemUpdater::~CItemUpdater() {
    End();
    for (auto& r : m_records) {
        r->pendingPages.clear();
        r->pending = nullptr;
        r->item = nullptr;
    }
}

SUpdateItem* CItemUpdater::Find(const GUID& id) {
    for (auto& r : m_records)
        if (r->item->GetId() == id) return r.get();
    return nullptr;
}

uint32_t CItemUpdater::ThreadProc() {
    lt::CEvent* stop = StopEvent();
    for (;;) {
        // The wait on the stop event doubles as the pause between rounds, so a stop request cuts
        // the pause short. Without an event the thread returns at once.
        if (!stop || stop->Wait(kRoundMs)) return 0;
        RunRound();
    }
}

void CItemUpdater::RunRound() {
    for (auto& r : m_records) Check(*r);
}

void CItemUpdater::Check(SUpdateItem& r) {
    std::lock_guard lock(r.lock);
    // An inactive item is not hashed or rebuilt, and a render built for it but not yet taken over
    // is released.
    if (!r.active.load()) {
        r.pending = nullptr;
        return;
    }
    const uint32_t now = UpdaterTick();
    const int32_t interval = r.item->GetUpdateInterval();
    // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 gives 32. A
    // negative interval counts as 0, which means a check in every round.
    if (now - r.lastCheck < uint32_t(std::max(interval, 0))) return;
    const QString md5 = r.item->GetContentMD5(m_owner->m_workPath);
    // lastCheck is left alone here, so the file is looked for again in the next round and not
    // after a full interval.
    if (md5.isEmpty()) return;  // the file is missing: keep what plays
    r.lastCheck = now;
    if (md5.compare(r.content, Qt::CaseInsensitive) == 0) return;
    const QRect rect = m_owner->DrawRect();
    if (r.multiPic) {
        r.pendingPages.clear();
        // When generation fails the old hash stays, so it is tried again after the next interval.
        if (LT_FAILED(DoMultiPicGen(r.item.Get(), rect.width(), rect.height(), m_owner->m_workPath, nullptr)))
            return;
        std::vector<ComPtr<IItem>> pages;
        MakeMultiPicPages(r.item.Get(), rect.width(), rect.height(), m_owner->m_workPath, true, pages);
        for (auto& p : pages) {
            r.pendingPages.push_back(p);
            // The new hash is taken only once at least one page exists; an empty result leaves the
            // content marked as changed.
            r.content = md5;
        }
        return;
    }
    IRenderCallBacker* callback = nullptr;
    m_owner->GetCallBacker(&callback);
    r.pending = nullptr;
    CreateItemPaint(r.pending.Put(), r.item.Get(), m_owner->m_d3d, m_owner->m_recorder, rect,
                    m_owner->m_frameInterval, 0, 1, m_owner->m_workPath, m_owner->m_realTime, callback);
    // A failed build is not retried until the content changes again.
    r.content = md5;
}

// Switches checking on or off for the record of an item. A single page has no record, so the flag
// is passed on to its source, found in the parent region by the source id.
void CItemUpdater::SetActive(IItem* item, int32_t flag) {
    if (!item) return;
    if (SUpdateItem* r = Find(item->GetId())) {
        r->active.store(flag);
        return;
    }
    if (item->GetKind() != ITEM_ONEOFMULTIPIC) return;
    auto one = ComPtr<IItem>(item).As<IOneOfMultiPic>();
    ComPtr<IRegion> region;
    if (!one || LT_FAILED(item->GetParent(IID_IRegion, region.PutVoid())) || !region) return;
    const int32_t index = region->IndexOfPicItemId(one->GetSourceItemId());
    ComPtr<IItem> source;
    if (index < 0 || LT_FAILED(region->GetPicItem(index, source.Put())) || !source) return;
    // The second call finds the source by its own id. A source not flagged for updating is
    // switched off whatever the flag says.
    SetActive(source.Get(), source->GetNeedUpdate() ? flag : 0);
}

void CItemUpdater::SwapPending(CRegionRender::CItemPaintInfo* record) {
    if (!record || !record->render) return;
    ComPtr<IItem> item;
    if (LT_FAILED(record->render->GetItem(item.Put())) || !item) return;
    if (SUpdateItem* r = Find(item->GetId())) {
        // Only a try, so a build in progress never holds up a frame; the swap is attempted at a
        // later call.
        std::unique_lock lock(r->lock, std::try_to_lock);
        if (!lock.owns_lock() || !r->pending) return;
        record->render->Close();
        record->render = std::move(r->pending);
        record->result = S_OK;
        // The transition took its texture from the render just closed, so it must be pointed at
        // the new one.
        if (record->tranRender)
            record->tranRender->SetTextureProvider(record->render.As<IRenderTextureProvider>().Get());
        return;
    }
    if (item->GetKind() != ITEM_ONEOFMULTIPIC) return;
    auto one = item.As<IOneOfMultiPic>();
    SUpdateItem* source = one ? Find(one->GetSourceItemId()) : nullptr;
    if (!source || source->pendingPages.empty()) return;
    std::unique_lock lock(source->lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    m_owner->ReplaceSourcePages(source->pendingPages);
}
