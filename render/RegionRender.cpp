/*
 * Plays the items of one screen region in sequence and draws them, with transitions, a border and
 * an edit frame. Create swaps multi-picture items for their pages and prepares a first record;
 * RefreshContent then prepares followers ahead of time and destroys retired records, while
 * PrepareFrame moves to the next record once the frame counter reaches the current one's end.
 * RenderRect draws and advances that counter, so a frame needs PrepareFrame before it. The
 * current, next and third slots are atomics read without a lock on the drawing path, but records
 * change places under m_lock.
 */
#include "RegionRender.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "ItemUpdater.h"
#include "itempaint/ItemPaint.h"
#include "lt/frames.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// Border and edit-frame drawing of every region render fills the device's
// shared vertex buffer under this lock.
std::mutex& RegionDrawLock() {
    // A function-local static is built on first use, so the lock exists whenever the first region
    // draws, whatever the order of static initialisation.
    static std::mutex lock;
    return lock;
}

constexpr uint32_t kEditOutline = 0xFFFFFF00;
constexpr uint32_t kEditHandle = 0xFFFFFFFF;
// Read from the lowest bit up, one bit per outline pixel: four pixels off, then four on,
// repeating.
constexpr uint32_t kDashPattern = 0xF0F0F0F0;
// Side length in pixels of the square handles.
constexpr int kHandle = 8;

// Compared with IRegion::GetRegionType, so the numbers must stay equal to the ones the region
// model returns.
enum : int32_t {
    kRegionClock = 5,
    kRegionTimer = 6,
    kRegionCapture = 7,
    kRegionWeather = 9,
    kRegionExe = 10,
    kRegionEnvironment = 11,
    kRegionDesktop = 12,
    kRegionWebpage = 13,
};

// Half-open window: with first 90 and end 100, frame 90 is inside and frame 100 is not, so two
// windows that meet at 100 never both claim a frame.
bool InWindow(int32_t n, int32_t first, int32_t end) {
    return n >= first && n < end;
}

// Render hands ItemPaint its factory as soon as the library is loaded.
const bool g_factoryHandedOver = (SetRegionRenderFactory(&CreateRegionRender), true);

}  // namespace

// Close may already have run by then; it finds empty slots the second time and has nothing left to
// destroy.
CRegionRender::~CRegionRender() {
    Close();
}

bool CRegionRender::QueryExtra(REFIID iid, void** out) {
    if (iid != IID_IRender) return false;
    *out = static_cast<IRender*>(static_cast<IRegionRender*>(this));
    return true;
}

// Item lengths, transition lengths and the region length are all converted here, so they share one
// rounding rule and one frame interval.
int32_t CRegionRender::Frames(int32_t ms) const {
    return lt::MsToFrames(ms, m_frameInterval);
}

// Returns S_FALSE, a success code, for a region without enabled items: the render then exists with
// no current record, and the other methods have to cope with a null m_current.
HRESULT CRegionRender::Create(IRegion* region, ID3D* d3d, IRenderRecorder* recorder, float frameInterval,
                              int32_t startOffset, int32_t loop, const QString* workPath, int32_t realTime) {
    if (!region || !d3d) return lt::E_PARAM;
    m_region = ComPtr<IRegion>(region);
    const SRegionRect rr = region->GetRect();
    if (rr.Width < 1 || rr.Height < 1) return lt::E_EMPTYREGIONRECT;
    m_rect = QRect(rr.X, rr.Y, rr.Width, rr.Height);
    m_frameInterval = frameInterval;
    m_recorder = recorder;
    m_d3d = d3d;
    m_realTime = realTime;
    m_loop = loop;
    m_frameCounter.store(startOffset);
    if (workPath) m_workPath = *workPath;
    m_borderWidth.store(region->GetBorderWidth());
    m_borderColor.store(region->GetBorderColor());
    // Only a render that is not real-time may block in PrepareFrame for the next item, so only
    // then does the wait event mean anything.
    m_hasWaitEvent = realTime == 0;

    HRESULT hr = d3d->GetDevice(m_device.Put());
    if (LT_FAILED(hr)) return hr;
    hr = d3d->GetVertexBuffer(m_vertexBuffer.Put());
    if (LT_FAILED(hr)) return hr;

    if (region->GetItemCount() == 0 || region->GetEnabledItemCount() == 0) return S_FALSE;
    // Content updates are watched in real-time playback only; elsewhere m_updater stays null and
    // each use of it is guarded.
    if (region->NeedsUpdate() && realTime) {
        m_updater = std::make_unique<CItemUpdater>(this, region);
        m_updater->Begin(1);
    }
    // Must come before LinkTransitions and the length computation, because replacing items by
    // pages changes both the neighbours and the region's duration.
    hr = ReplaceMultiPics();
    if (LT_FAILED(hr)) return hr;
    region->LinkTransitions();
    m_length = Frames(region->GetDuration());
    // Also protects the modulo below from a zero divisor.
    if (m_length < 1) return lt::E_UNKNOWN;

    // Maps any start offset into one round of the region, negative ones included: with a length of
    // 300, -20 becomes 280. The loop then takes off whole items: after an item of 100 frames, 180
    // is left, which falls inside a second item of 200 frames, so playback starts there at its
    // frame 180.
    int32_t offset = startOffset % m_length;
    if (offset < 0) offset += m_length;
    int32_t first = -1;
    for (int32_t i = 0; i < region->GetItemCount(); ++i) {
        ComPtr<IItem> item;
        if (LT_FAILED(region->GetItem(item.Put(), i)) || !item || !item->GetEnabled()) continue;
        const int32_t frames = Frames(item->GetDuration());
        if (offset < frames) {
            first = i;
            break;
        }
        offset -= frames;
    }
    // The items' own frame counts can add up to less than m_length, so an offset near the end may
    // match no item. The render is then created without a current record.
    if (first < 0) {
        RefreshContent();
        return S_OK;
    }

    // The first item shows a linked incoming transition as an ordinary entrance.
    ComPtr<IItem> item;
    region->GetItem(item.Put(), first);
    ComPtr<IEffect> effect;
    SEffectInfo* in = nullptr;
    int32_t wasTran = 0;
    // IsTran is lowered only while the record is built and restored afterwards, because the effect
    // info belongs to the item, and the same item entered later from its predecessor needs the
    // flag again.
    if (item && LT_SUCCEEDED(item->GetEffect(effect.Put())) && effect && (in = effect->GetInEffect())) {
        wasTran = in->IsTran;
        in->IsTran = 0;
    }
    auto* record = new CItemPaintInfo;
    PrepareRecord(record, first, nullptr, 0, offset);
    if (in) in->IsTran = wasTran;
    m_current.store(record);
    if (m_updater) m_updater->SetActive(item.Get(), 1);
    RefreshContent();
    return S_OK;
}

// Fills a record with its paint, its frame window and, if the item leaves through a transition,
// that transition. It takes m_lock briefly to read the callback, so RefreshContent calls it with
// the lock released. A missing item gives zero frames and an error result, so the sequence can
// pass over it.
void CRegionRender::PrepareRecord(CItemPaintInfo* record, int32_t index, CItemPaintInfo* previous,
                                  int32_t startFrame, int32_t startOffset) {
    ComPtr<IItem> item;
    m_region->GetItem(item.Put(), index);
    const int32_t frames = item ? Frames(item->GetDuration()) : 0;
    record->index = index;
    record->startFrame = startFrame;
    record->startOffset = startOffset;
    // A start offset shortens the window, as those frames count as already played. With startFrame
    // 90, no offset and an item of 50 frames, the record ends at 140.
    record->endFrame = frames + startFrame - startOffset;
    IRenderCallBacker* callback = nullptr;
    {
        std::lock_guard lock(m_lock);
        callback = m_callback;
    }
    record->result = item ? CreateItemPaint(record->render.Put(), item.Get(), m_d3d, m_recorder, DrawRect(),
                                            m_frameInterval, startOffset, 1, m_workPath, m_realTime, callback)
                          : lt::E_PARAM;
    ComPtr<IRenderTextureProvider> provider;
    if (record->render) provider = record->render.As<IRenderTextureProvider>();
    // The previous record's transition blends into this item, so it needs this paint's texture as
    // its second source. A null provider is passed on when the paint could not be created.
    if (previous && previous->tranRender) {
        if (auto tran = previous->tranRender.As<ITranEffRender>())
            tran->SetNextTextureProvider(provider.Get());
    }
    ComPtr<IEffect> effect;
    const SEffectInfo* out = nullptr;
    if (item && LT_SUCCEEDED(item->GetEffect(effect.Put())) && effect) out = effect->GetOutEffect();
    if (out && out->Type != 0 && out->IsTran) {
        record->hasTran = 1;
        const int32_t h = Frames(out->Time);
        if (LT_SUCCEEDED(CreateTranEff(record->tranData.Put())) && record->tranData) {
            record->tranData->SetFrameCount(h);
            record->tranData->SetRepeatX(out->repeatX);
            record->tranData->SetRepeatY(out->repeatY);
            record->tranData->SetType(out->Type);
        }
        // The transition occupies the last frames of the item: with endFrame 140 and 10 transition
        // frames it runs from 130 up to, but not including, 140. RefreshContent starts the
        // following record at tranStart, so both items are live during the overlap.
        record->tranStart = record->endFrame - h;
        record->tranEnd = record->endFrame;
        const QRect r = DrawRect();
        record->tranResult =
            record->tranData ? CreateEffRender(record->tranRender.Put(), record->tranData.Get(), m_d3d, &r, 0)
                             : lt::E_NULLPOINT;
        if (record->tranRender) record->tranRender->SetTextureProvider(provider.Get());
    }
    // Set last, because PrepareFrame switches to a record only after seeing this flag and then
    // reads the other fields without a lock.
    record->ready.store(1);
}

// Searches forward with wrap-around and skips disabled items. The step runs up to count inclusive,
// so the search ends at the starting item itself: a lone enabled item at index 0 is its own
// successor and loops. Returns -1 if nothing can play.
int32_t CRegionRender::NextItemAfter(int32_t index) {
    const int32_t count = m_region->GetItemCount();
    if (count < 1 || m_region->GetEnabledItemCount() < 1) return -1;
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t i = (index + step) % count;
        ComPtr<IItem> item;
        if (LT_SUCCEEDED(m_region->GetItem(item.Put(), i)) && item && item->GetEnabled()) return i;
    }
    return -1;
}

// Tells whether a follower should be prepared at all. On false, RefreshContent leaves the next
// slot as it is and sets the wait event, as PrepareFrame would otherwise wait for a record that is
// not coming.
bool CRegionRender::PlaysSequence(CItemPaintInfo* current) {
    if (!m_region->IsSequential()) return false;
    const int32_t type = m_region->GetRegionType();
    const int32_t count = m_region->GetItemCount();
    if ((type == kRegionCapture || type == kRegionEnvironment || type == kRegionDesktop ||
         type == kRegionWebpage) &&
        count <= 1)
        return false;
    // A single video without an outgoing transition stays on its one paint instead of being
    // recreated for each round.
    if (!current->hasTran && count == 1 && m_region->HasItemKind(ITEM_VIDEO)) return false;
    return true;
}

// The flag is changed under m_waitLock so that a waiter either sees it or receives the
// notification. It is not lowered again here, so later waits fall straight through.
void CRegionRender::SetWaitEvent() {
    if (!m_hasWaitEvent) return;
    {
        std::lock_guard lock(m_waitLock);
        m_waitSet = true;
    }
    m_waitCond.notify_all();
}

// Returns a copy under its own small lock, so drawing does not contend with m_lock. Notify takes
// m_lock first and m_rectLock second; keep that order wherever both are held.
QRect CRegionRender::DrawRect() {
    std::lock_guard lock(m_rectLock);
    return m_rect;
}

// Hands back a counted reference taken under m_lock, so the paint object outlives a switch or a
// retirement that happens while the caller is still using it.
ComPtr<IItemPaint> CRegionRender::CurrentRender() {
    std::lock_guard lock(m_lock);
    CItemPaintInfo* cur = m_current.load();
    return cur ? cur->render : nullptr;
}

namespace {
// The paint is closed first, then the transition that refers to its texture provider is released,
// and the paint's own reference goes after that. Accepts null.
void DestroyRecord(CRegionRender::CItemPaintInfo* record) {
    if (!record) return;
    if (record->render) record->render->Close();
    record->tranRender = nullptr;
    record->tranData = nullptr;
    record->render = nullptr;
    delete record;
}
}  // namespace

// Does the slow work away from the drawing path: destroys retired records, refreshes live paints
// and prepares at most one new record per call. It must be called regularly, since without it
// PrepareFrame finds no next record to switch to.
HRESULT CRegionRender::RefreshContent() {
    std::unique_lock lock(m_lock);
    std::list<CItemPaintInfo*> retired;
    // The list is swapped out and destroyed without the lock, because PrepareFrame needs the same
    // lock for its switch and would be held up or turned away for as long as the paints take to
    // close.
    retired.swap(m_retired);
    lock.unlock();
    for (CItemPaintInfo* r : retired) DestroyRecord(r);
    lock.lock();

    CItemPaintInfo* cur = m_current.load();
    if (!cur) return S_FALSE;
    HRESULT kept = S_OK;
    if (Valid(cur)) kept = cur->render->RefreshContent();
    if (!PlaysSequence(cur)) {
        lock.unlock();
        SetWaitEvent();
        return kept;
    }
    CItemPaintInfo* next = m_next.load();
    const int32_t n = m_frameCounter.load();
    // During the overlap the incoming item is visible through the transition, so its content has
    // to be refreshed as well.
    if (cur->hasTran && Valid(next) && InWindow(n, next->startFrame, next->endFrame))
        next->render->RefreshContent();
    // With both follower slots filled there is nothing to prepare.
    if (m_third.load()) return kept;
    CItemPaintInfo* last = next ? next : cur;
    // The frame at which the follower starts: the beginning of the last record's transition, or
    // its end if it has none. An item ending at 140 with a 10-frame transition gives 130, and
    // preparation begins once the counter is within kLookAhead frames of that.
    const int32_t switchPoint = last->hasTran ? last->tranStart : last->endFrame;
    lock.unlock();

    if (switchPoint <= n + kLookAhead) {
        const int32_t index = NextItemAfter(last->index);
        if (index >= 0) {
            auto* record = new CItemPaintInfo;
            PrepareRecord(record, index, last, switchPoint, 0);
            lock.lock();
            // Checked again after relocking, because PrepareFrame may meanwhile have made the old
            // next record current. The new record then belongs in the next slot, not the third.
            if (!m_next.load())
                m_next.store(record);
            else
                m_third.store(record);
        }
    }
    return S_OK;
}

// Switches records when due and brings the visible paints up to date before drawing. The outgoing
// record is only stopped and put on the retired list; destroying it is left to RefreshContent or
// Close.
HRESULT CRegionRender::PrepareFrame() {
    CItemPaintInfo* cur = m_current.load();
    if (!cur) return S_OK;
    const int32_t n = m_frameCounter.load();
    CItemPaintInfo* next = m_next.load();
    if (n >= cur->endFrame && next && next->ready.load()) {
        std::unique_lock lock(m_lock, std::defer_lock);
        // Real-time drawing must not stall, so a busy lock postpones the switch to a later frame.
        // Otherwise every frame counts and waiting is acceptable.
        if (m_realTime)
            lock.try_lock();
        else
            lock.lock();
        if (lock.owns_lock()) {
            if (cur->render) cur->render->Stop();
            m_retired.push_back(cur);
            m_current.store(next);
            // The third record moves up in the same locked step, so RefreshContent sees either the
            // old or the new arrangement of the slots.
            m_next.store(m_third.exchange(nullptr));
            if (m_updater) MarkSwitch(cur, next);
            cur = next;
        }
    } else if (!m_realTime && n >= cur->endFrame - 1) {
        // Wait for the interface thread's preparation; Stop, Close and a
        // region that will not sequence set the event and end the wait.
        std::unique_lock wait(m_waitLock);
        // The wait begins one frame early: with endFrame 140 it starts at frame 139, so the
        // follower is ready when frame 140 asks for the switch.
        while (!m_waitSet) {
            CItemPaintInfo* pending = m_next.load();
            if (pending && pending->ready.load()) break;
            // The short timeout makes this a poll, since PrepareRecord raises the ready flag
            // without notifying the condition.
            m_waitCond.wait_for(wait, std::chrono::milliseconds(1));
        }
    }
    if (Valid(cur)) {
        const bool playing = m_playState.load() == kRenderPlaying;
        if (Valid(cur) && m_updater) {
            // Never waits: a busy lock hands over on a later frame.
            std::unique_lock lock(m_lock, std::try_to_lock);
            if (lock.owns_lock()) m_updater->SwapPending(cur);
        }
        // Repeated on each frame while playing, so a record that became current after Play was
        // called gets started too.
        if (playing) cur->render->Play();
        cur->render->PrepareFrame();
        next = m_next.load();
        // The transition reads the textures of both items, so the incoming one is prepared along
        // with the current one while their windows overlap.
        if (cur->hasTran && Valid(next) &&
            InWindow(m_frameCounter.load(), next->startFrame, next->endFrame)) {
            if (playing) next->render->Play();
            next->render->PrepareFrame();
        }
    }
    return S_OK;
}

HRESULT CRegionRender::Render(uint32_t flags) {
    return RenderRect(nullptr, nullptr, flags);
}

// Draws one frame and moves the region's clock on by one, so it should run once per output frame.
// A null rect means the region's own rectangle.
HRESULT CRegionRender::RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) {
    const QRect r = rect ? *rect : DrawRect();
    const bool playing = m_playState.load() == kRenderPlaying;
    HRESULT result = S_OK;
    CItemPaintInfo* cur = m_current.load();
    if (Valid(cur)) {
        const int32_t n = m_frameCounter.load();
        // Inside the transition window the transition draws in place of the items. Both items get
        // SkipFrame instead, so their own timelines keep moving and the incoming one does not
        // restart when it takes over.
        if (cur->tranRender && InWindow(n, cur->tranStart, cur->tranEnd)) {
            cur->tranRender->Render(&r, playing ? 1 : 0);
            cur->render->SkipFrame();
            CItemPaintInfo* next = m_next.load();
            if (Valid(next)) next->render->SkipFrame();
        } else {
            result = cur->render->RenderRect(&r, list, flags);
        }
    }
    m_firstDrawPending.store(0);
    // While paused or stopped the counter stands still, so repeated calls redraw the same frame.
    if (playing) m_frameCounter.fetch_add(1);
    // Border and edit frame come after the content so that they lie on top of it.
    if (m_borderWidth.load() > 0) DrawBorder(r);
    if (flags & RegionRenderFlags::EditFrame) DrawEditFrame(r);
    return result;
}

HRESULT CRegionRender::SkipFrame() {
    CItemPaintInfo* cur = m_current.load();
    if (Valid(cur)) {
        if (cur->tranRender && InWindow(m_frameCounter.load(), cur->tranStart, cur->tranEnd)) {
            // Transitions refuse to advance: their progress stands still on
            // skipped frames.
            cur->tranRender->Advance();
            cur->render->SkipFrame();
            CItemPaintInfo* next = m_next.load();
            if (Valid(next)) next->render->SkipFrame();
        }
        cur->render->SkipFrame();
    }
    // Skipped frames count towards item ends and transition starts just as drawn ones do, which
    // keeps the region in time.
    if (m_playState.load() == kRenderPlaying) m_frameCounter.fetch_add(1);
    return S_OK;
}

HRESULT CRegionRender::Play() {
    // The exchange sets the state and detects a repeated call in one step; a second Play returns
    // S_FALSE without touching the paint. A prepared follower is left alone, as PrepareFrame
    // starts it when it becomes visible.
    if (m_playState.exchange(kRenderPlaying) == kRenderPlaying) return S_FALSE;
    CItemPaintInfo* cur = m_current.load();
    if (Valid(cur)) cur->render->Play();
    return S_OK;
}

HRESULT CRegionRender::Pause() {
    if (m_playState.exchange(kRenderPaused) == kRenderPaused) return S_FALSE;
    CItemPaintInfo* cur = m_current.load();
    if (Valid(cur)) cur->render->Pause();
    return S_OK;
}

HRESULT CRegionRender::Stop() {
    if (m_playState.load() == kRenderStopped) return S_FALSE;
    // Raised before anything else, so that a PrepareFrame waiting for the next item comes back
    // instead of holding up the stop.
    SetWaitEvent();
    m_playState.store(kRenderStopped);
    CItemPaintInfo* cur = m_current.load();
    if (Valid(cur)) cur->render->Stop();
    CItemPaintInfo* next = m_next.load();
    if (next && next->render) next->render->Stop();
    return S_OK;
}

// Passes the callback on to the records already prepared; those built later pick it up in
// PrepareRecord.
HRESULT CRegionRender::SetCallBacker(IRenderCallBacker* callback) {
    std::lock_guard lock(m_lock);
    m_callback = callback;
    for (CItemPaintInfo* r : {m_current.load(), m_next.load(), m_third.load()})
        if (r && r->render) r->render->SetCallBacker(callback);
    return S_OK;
}

HRESULT CRegionRender::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    std::lock_guard lock(m_lock);
    *callback = m_callback;
    return S_OK;
}

// Answers only for the item now playing. The region's own node and the nodes of other items get
// S_FALSE.
HRESULT CRegionRender::GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t reserved) {
    if (!node || !m_region) return S_FALSE;
    if (node->GetId() == m_region->GetId()) return S_FALSE;
    ComPtr<IItemPaint> render = CurrentRender();
    if (!render) return S_FALSE;
    ComPtr<IItem> item;
    if (LT_FAILED(render->GetItem(item.Put())) || !item) return S_FALSE;
    if (node->GetId() != item->GetId()) return S_FALSE;
    return render->GetRuntimeValue(node, name, buffer, reserved);
}

int32_t CRegionRender::IsContentStatic() {
    CItemPaintInfo* cur = m_current.load();
    return Valid(cur) ? cur->render->IsContentStatic() : 0;
}

// Stays 1 until RenderRect has run once; after that the current paint decides.
int32_t CRegionRender::IsFirstDrawPending() {
    if (m_firstDrawPending.load()) return 1;
    CItemPaintInfo* cur = m_current.load();
    return Valid(cur) ? cur->render->IsFirstDrawPending() : 0;
}

IRegion* CRegionRender::GetRegion() {
    return m_region.Get();
}

// Applies a property edited on another copy of the node to this running region. Region properties
// are copied into the own model and, where drawing needs them, into members; item properties go to
// the playing paint if the node is its item.
HRESULT CRegionRender::Notify(IPrjNode* node, const char16_t* name) {
    if (!node || !name || !m_region) return S_FALSE;
    const QString property = QString::fromUtf16(name);
    if (node->GetType() == PRJ_NODE_REGION) {
        ComPtr<IRegion> changed;
        if (LT_FAILED(Node_GetRegion(node, changed.Put())) || !changed) return S_FALSE;
        ComPtr<IItemPaint> render = CurrentRender();
        auto passOn = [&](const char16_t* what) -> HRESULT {
            if (!render) return S_OK;
            ComPtr<IItem> item;
            render->GetItem(item.Put());
            auto notify = render.As<IInstantNotify>();
            if (!notify || !item) return S_OK;
            return notify->Notify(item.Get(), what);
        };
        // A weather region's item hears of every region property first, and a failure there ends
        // the call before the property is applied here.
        if (m_region->GetRegionType() == kRegionWeather) {
            const HRESULT hr = passOn(name);
            if (LT_FAILED(hr)) return hr;
        }
        if (property == u"Rect") {
            const SRegionRect rr = changed->GetRect();
            {
                std::lock_guard lock(m_lock);
                // The rectangle is read back from the region after setting it, so m_rect holds
                // what the model actually kept. RenderRect asks for it on each frame, so the new
                // place takes effect on the next draw.
                m_region->SetRect(rr.X, rr.Y, rr.Width, rr.Height);
                std::lock_guard rectLock(m_rectLock);
                const SRegionRect now = m_region->GetRect();
                m_rect = QRect(now.X, now.Y, now.Width, now.Height);
            }
            if (m_region->GetRegionType() == kRegionExe) {
                const HRESULT hr = passOn(u"resized");
                if (LT_FAILED(hr)) return hr;
            }
            return S_OK;
        }
        if (property == u"BorderWidth") {
            // Kept twice: in the model, and in an atomic that the drawing code reads without a
            // lock.
            m_region->SetBorderWidth(changed->GetBorderWidth());
            m_borderWidth.store(changed->GetBorderWidth());
            return S_OK;
        }
        if (property == u"BorderColor") {
            m_region->SetBorderColor(changed->GetBorderColor());
            m_borderColor.store(changed->GetBorderColor());
            return S_OK;
        }
        if (property == u"Name") {
            m_region->SetName(changed->GetName());
            return S_OK;
        }
        if (property == u"Locked") {
            m_region->SetLocked(changed->GetLocked());
            return S_OK;
        }
        return S_FALSE;
    }
    if (property == u"UpdateInterval") {
        ComPtr<IItem> changed;
        if (LT_FAILED(Node_GetItem(node, changed.Put())) || !changed) return S_FALSE;
        ComPtr<IItem> own;
        // A multi-picture source is no longer in the item list once its pages have replaced it, so
        // its id is looked up among the kept picture items as a second try.
        const int32_t index = m_region->IndexOfId(changed->GetId());
        if (index >= 0)
            m_region->GetItem(own.Put(), index);
        else if (const int32_t pic = m_region->IndexOfPicItemId(changed->GetId()); pic >= 0)
            m_region->GetPicItem(pic, own.Put());
        if (!own) return S_FALSE;
        own->SetUpdateInterval(changed->GetUpdateInterval());
        return S_OK;
    }
    ComPtr<IItemPaint> render = CurrentRender();
    if (!render) return S_FALSE;
    ComPtr<IItem> item;
    if (LT_FAILED(render->GetItem(item.Put())) || !item) return S_FALSE;
    // The node is not the item now playing. If it is a multi-picture source, its alpha and glaring
    // setting are copied to each page made from it, found by the source id.
    if (node->GetId() != item->GetId()) {
        ComPtr<IItem> changed;
        if (node->GetType() == PRJ_NODE_ITEM &&
            LT_SUCCEEDED(node->QueryInterface(IID_IItem, changed.PutVoid())) && changed &&
            changed->IsMultiPic()) {
            for (int32_t i = 0; i < m_region->GetItemCount(); ++i) {
                ComPtr<IItem> page;
                if (LT_FAILED(m_region->GetItem(page.Put(), i)) || !page) continue;
                auto one = page.As<IOneOfMultiPic>();
                if (!one || one->GetSourceItemId() != changed->GetId()) continue;
                page->SetAlpha(changed->GetAlpha());
                page->SetBeGlaring(changed->GetBeGlaring());
            }
        }
        return S_FALSE;
    }
    auto notify = render.As<IInstantNotify>();
    return notify ? notify->Notify(node, name) : S_FALSE;
}

// Seeks only in regions with a single item, and only if its paint supports seeking. The frame
// wraps at the region's length, so 260 in a region of 250 frames becomes 10.
HRESULT CRegionRender::SetPosition(int32_t frame) {
    if (!m_region) return lt::E_NULLPOINT;
    const int32_t duration = m_region->GetDuration();
    // Refuses regions shorter than two frames: at an interval of 40 ms, anything below 80 ms.
    if (2 * m_frameInterval > float(duration)) return S_FALSE;
    const int32_t frames = Frames(duration);
    if (frames > 0) frame %= frames;
    if (m_region->GetItemCount() > 1) return lt::E_NOIMPLEMENT;
    ComPtr<IItemPaint> render = CurrentRender();
    if (!render) return lt::E_NULLPOINT;
    ComPtr<ISeeking> seeking;
    HRESULT hr = render->QueryInterface(IID_ISeeking, seeking.PutVoid());
    if (LT_FAILED(hr)) return hr;
    hr = seeking->SetPosition(frame);
    if (LT_FAILED(hr)) return hr;
    // Moved only after the paint has accepted the seek, so that a failed call leaves counter and
    // paint in step.
    m_frameCounter.store(frame);
    return S_OK;
}

HRESULT CRegionRender::GetPosition(int32_t* frame) {
    std::lock_guard lock(m_lock);
    CItemPaintInfo* cur = m_current.load();
    if (!cur || !cur->render) return lt::E_NULLPOINT;
    auto seeking = cur->render.As<ISeeking>();
    if (!seeking) return E_NOINTERFACE;
    int32_t position = 0;
    const HRESULT hr = seeking->GetPosition(&position);
    if (LT_FAILED(hr)) return hr;
    // Position within the whole region: an item that starts at 4000 ms, with 40 ms per frame and
    // its paint at frame 25, gives 100 + 25 = 125. A null pointer is accepted and only the result
    // code reported.
    if (frame) *frame = Frames(m_region->GetItemStartTime(cur->index)) + position;
    return S_OK;
}

HRESULT CRegionRender::GetHoldFrameCount(int32_t* count) {
    if (!count) return lt::E_PARAM;
    *count = 0;
    CItemPaintInfo* cur = m_current.load();
    if (!Valid(cur)) return S_OK;
    ComPtr<IItem> item;
    if (LT_FAILED(cur->render->GetItem(item.Put())) || !item) return S_OK;
    // Only a still picture without effects keeps the same image until its end. With endFrame 140
    // and the counter at 100 it holds for 40 more frames; a switch that is overdue gives 0, not a
    // negative count.
    if (!item->HasEffect() && item->GetKind() == ITEM_PICTURE)
        *count = std::max(0, cur->endFrame - m_frameCounter.load());
    return S_OK;
}

// Wakes a waiting PrepareFrame first, then empties the slots under the lock. The records are
// destroyed after the lock is released, as in RefreshContent.
HRESULT CRegionRender::Close() {
    SetWaitEvent();
    std::list<CItemPaintInfo*> retired;
    {
        std::lock_guard lock(m_lock);
        m_updater.reset();
        for (auto* slot : {&m_current, &m_next, &m_third}) {
            CItemPaintInfo* r = slot->exchange(nullptr);
            if (!r) continue;
            if (r->render) r->render->Stop();
            m_retired.push_back(r);
        }
        retired.swap(m_retired);
    }
    for (CItemPaintInfo* r : retired) DestroyRecord(r);
    return S_OK;
}

// Each rectangle one quad of six vertices in the shared buffer, untextured,
// in batches the buffer holds.
HRESULT CRegionRender::DrawQuads(const QRect* rects, int count, uint32_t colour) {
    if (!m_device || !m_vertexBuffer || count < 1) return S_OK;
    // A buffer of 100 vertices takes 16 rectangles per batch, so 40 rectangles are drawn as 16, 16
    // and 8.
    const int perBatch = int(m_d3d->GetVertexCapacity() / 6);
    if (perBatch < 1) return lt::E_NULLPOINT;
    HRESULT hr = S_OK;
    for (int done = 0; done < count;) {
        const int n = std::min(perBatch, count - done);
        void* dst = nullptr;
        hr = m_vertexBuffer->Lock(0, uint32_t(n * 6) * VertexFormat::kStride, &dst, 0);
        if (LT_FAILED(hr)) return hr;
        auto* v = static_cast<SEffVertex*>(dst);
        for (int i = 0; i < n; ++i) {
            const QRect& q = rects[done + i];
            // The half-pixel shift puts the edges between pixel centres that lie on whole
            // coordinates: x 10 with width 4 spans 9.5 to 13.5 and covers pixels 10 to 13.
            const float x0 = float(q.x()) - 0.5f, y0 = float(q.y()) - 0.5f;
            const float x1 = float(q.x() + q.width()) - 0.5f, y1 = float(q.y() + q.height()) - 0.5f;
            auto at = [&](float x, float y) {
                SEffVertex e;
                e.x = x;
                e.y = y;
                e.rhw = 1.0f;
                e.diffuse = colour;
                return e;
            };
            SEffVertex* q6 = v + i * 6;
            q6[0] = at(x0, y0);
            q6[1] = at(x1, y0);
            q6[2] = at(x0, y1);
            q6[3] = q6[2];
            q6[4] = q6[1];
            q6[5] = at(x1, y1);
        }
        m_vertexBuffer->Unlock();
        // Unbound so that a texture left from drawing an item does not colour the quads; the
        // vertex colour alone counts.
        m_device->SetTexture(0, nullptr);
        hr = m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, uint32_t(2 * n));
        if (LT_FAILED(hr)) return hr;
        done += n;
    }
    return hr;
}

void CRegionRender::DrawBorder(const QRect& r) {
    const int b = m_borderWidth.load();
    // A border thicker than the region is cut to its size, so no strip reaches outside: width 20
    // in a region 12 high gives strips 12 high.
    const int tv = std::min(b, r.height()), th = std::min(b, r.width());
    const QRect strips[4] = {
        QRect(r.x(), r.y(), r.width(), tv),
        QRect(r.x() + r.width() - th, r.y(), th, r.height()),
        QRect(r.x(), r.y() + r.height() - tv, r.width(), tv),
        QRect(r.x(), r.y(), th, r.height()),
    };
    std::lock_guard lock(RegionDrawLock());
    DrawQuads(strips, 4, m_borderColor.load());
}

void CRegionRender::DrawEditFrame(const QRect& r) {
    std::vector<QRect> quads;
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The dashed outline stands in for a border and is left out when the region has a real one.
    if (m_borderWidth.load() <= 0 && w > 0 && h > 0) {
        // The outline's pixels walked round the rectangle clockwise from the
        // top-left; the pattern's bits (lowest first) say which are drawn,
        // one pixel per bit, and each drawn run becomes one quad.
        struct Step {
            int x, y, dx, dy, length;
        };
        // Each side stops one pixel short of the next corner, which belongs to the following side,
        // so no corner is visited twice. The minimum of 1 keeps regions one pixel wide or high
        // from losing a side.
        const Step sides[4] = {{x, y, 1, 0, std::max(w - 1, 1)},
                               {x + w - 1, y, 0, 1, std::max(h - 1, 1)},
                               {x + w - 1, y + h - 1, -1, 0, std::max(w - 1, 1)},
                               {x, y + h - 1, 0, -1, std::max(h - 1, 1)}};
        // Runs on across the sides, so the dashes continue round the corners: after a top side of
        // 10 steps the right side starts at bit 10, has two pixels off and then four on.
        int bit = 0;
        for (const Step& s : sides) {
            int runStart = -1;
            auto flush = [&](int end) {
                if (runStart < 0) return;
                const int a = runStart, n = end - runStart;
                const int px = s.x + s.dx * a, py = s.y + s.dy * a;
                const int qx = s.x + s.dx * (a + n - 1), qy = s.y + s.dy * (a + n - 1);
                // QRect built from two points includes both, so a run from step 4 to step 7 is
                // four pixels long. The minimum and maximum are needed because the bottom and left
                // sides are walked backwards.
                quads.emplace_back(QPoint(std::min(px, qx), std::min(py, qy)),
                                   QPoint(std::max(px, qx), std::max(py, qy)));
                runStart = -1;
            };
            for (int i = 0; i < s.length; ++i, ++bit) {
                const bool on = (kDashPattern >> (bit % 32)) & 1;
                if (on && runStart < 0) runStart = i;
                if (!on) flush(i);
            }
            // Closes a run still open at the end of the side; a dash that turns a corner therefore
            // becomes two quads.
            flush(s.length);
        }
    }
    std::lock_guard lock(RegionDrawLock());
    DrawQuads(quads.data(), int(quads.size()), kEditOutline);
    // A locked region shows its outline but no handles.
    if (m_region && m_region->GetLocked()) return;
    // Half a handle is taken off so that each one is centred on its corner or edge middle: a
    // corner at x 100 gets a handle over pixels 96 to 103.
    const int hx = kHandle / 2;
    const QPoint corners[8] = {{x - hx, y - hx},
                               {x + w - hx, y - hx},
                               {x - hx, y + h - hx},
                               {x + w - hx, y + h - hx},
                               {x + w / 2 - hx, y - hx},
                               {x - hx, y + h / 2 - hx},
                               {x + w - hx, y + h / 2 - hx},
                               {x + w / 2 - hx, y + h - hx}};
    QRect handles[8];
    for (int i = 0; i < 8; ++i) handles[i] = QRect(corners[i], QSize(kHandle, kHandle));
    DrawQuads(handles, 8, kEditHandle);
}

// Asks the paint for its item first and falls back on the record's index in the region, which
// covers records whose paint could not be created.
ComPtr<IItem> CRegionRender::RecordItem(CItemPaintInfo* record) {
    ComPtr<IItem> item;
    if (!record) return item;
    if (record->render && LT_SUCCEEDED(record->render->GetItem(item.Put())) && item) return item;
    item = nullptr;
    m_region->GetItem(item.Put(), record->index);
    return item;
}

void CRegionRender::MarkSwitch(CItemPaintInfo* outgoing, CItemPaintInfo* incoming) {
    // Every switch, so that a flagged item after an unflagged one is watched
    // while it plays; unregistered items change nothing.
    if (ComPtr<IItem> out = RecordItem(outgoing)) m_updater->SetActive(out.Get(), 0);
    if (ComPtr<IItem> in = RecordItem(incoming)) m_updater->SetActive(in.Get(), 1);
}

// Replaces each enabled multi-picture item by its pages at the same place. In a list A, M, B where
// M yields three pages, M is removed at 1, the pages go in at 1, 2 and 3, and j ends at 4, on B.
// If generation fails, j stays put and already points at the item after M.
HRESULT CRegionRender::ReplaceMultiPics() {
    const QRect r = DrawRect();
    for (int32_t j = 0; j < m_region->GetItemCount();) {
        ComPtr<IItem> item;
        if (LT_FAILED(m_region->GetItem(item.Put(), j)) || !item || !item->GetEnabled() ||
            !item->IsMultiPic()) {
            ++j;
            continue;
        }
        ComPtr<IItem> removed;
        m_region->RemoveItemAt(removed.Put(), j);
        const bool flagged = item->GetNeedUpdate() != 0;
        // Remembers where an updatable source stood, so that ReplaceSourcePages can find the place
        // even when no page of it is in the list.
        if (flagged) m_sourceSlots.emplace_back(item->GetId(), j);
        if (LT_SUCCEEDED(DoMultiPicGen(item.Get(), r.width(), r.height(), m_workPath, nullptr))) {
            std::vector<ComPtr<IItem>> pages;
            MakeMultiPicPages(item.Get(), r.width(), r.height(), m_workPath, flagged, pages);
            for (auto& page : pages)
                if (LT_SUCCEEDED(m_region->InsertItem(j, page.Get()))) ++j;
        }
        // Keeps an updatable source reachable after it has left the item list; Notify looks there
        // for it when its update interval changes.
        if (flagged) m_region->AddPicItem(item.Get());
    }
    return S_OK;
}

// Swaps the pages of one source for newly generated ones while the region plays. It takes no lock
// itself although it changes m_retired and the slots, so the caller must hold m_lock. An empty
// list changes nothing and the old pages stay.
void CRegionRender::ReplaceSourcePages(std::vector<ComPtr<IItem>>& pages) {
    if (pages.empty()) return;
    auto firstPage = pages.front().As<IOneOfMultiPic>();
    if (!firstPage) return;
    const GUID source = firstPage->GetSourceItemId();
    auto isPageOfSource = [&](IItem* item) {
        if (!item || item->GetKind() != ITEM_ONEOFMULTIPIC) return false;
        auto one = ComPtr<IItem>(item).As<IOneOfMultiPic>();
        return one && one->GetSourceItemId() == source;
    };
    CItemPaintInfo* records[3] = {m_current.load(), m_next.load(), m_third.load()};
    bool emptied[3] = {false, false, false};
    for (int k = 0; k < 3; ++k) {
        CItemPaintInfo* rec = records[k];
        if (!rec || !rec->render) continue;
        ComPtr<IItem> item;
        if (LT_FAILED(rec->render->GetItem(item.Put())) || !isPageOfSource(item.Get())) continue;
        // The transition lets go of its texture sources before the paint behind them is closed, so
        // that it keeps no reference to a closed paint.
        if (rec->tranRender) {
            rec->tranRender->SetTextureProvider(nullptr);
            if (auto tran = rec->tranRender.As<ITranEffRender>()) tran->SetNextTextureProvider(nullptr);
        }
        rec->render->Close();
        rec->render = nullptr;
        emptied[k] = true;
    }

    int32_t first = -1;
    for (int32_t i = 0; i < m_region->GetItemCount();) {
        ComPtr<IItem> item;
        if (LT_SUCCEEDED(m_region->GetItem(item.Put(), i)) && isPageOfSource(item.Get())) {
            // The index of the first old page is where the new ones go in, so they keep the
            // source's place in the sequence.
            if (first < 0) first = i;
            ComPtr<IItem> removed;
            m_region->RemoveItemAt(removed.Put(), i);
            continue;
        }
        ++i;
    }
    if (first < 0) {
        // The first generation left no page: the pages go where the source stood.
        first = m_region->GetItemCount();
        // The remembered slot is limited to the present item count, since the list may have become
        // shorter: slot 3 in a list of two items becomes 2.
        for (const auto& [id, slot] : m_sourceSlots)
            if (id == source) first = std::min(slot, first);
    }
    const int32_t inserted = int32_t(pages.size());
    for (int32_t k = 0; k < inserted; ++k) m_region->InsertItem(first + k, pages[size_t(k)].Get());
    pages.clear();
    // The new pages have changed neighbours and total duration, so links and length are worked out
    // again, as in Create.
    m_region->LinkTransitions();
    m_length = Frames(m_region->GetDuration());

    // Gives an existing record a new paint and index but keeps its frame window and transition, so
    // the region's timing is not disturbed by the swap. The provider it returns is null if the
    // paint could not be created, and must be handed to the transitions that show this record.
    auto rebuild = [&](CItemPaintInfo* rec, int32_t index) -> ComPtr<IRenderTextureProvider> {
        ComPtr<IItem> item;
        m_region->GetItem(item.Put(), index);
        rec->render = nullptr;
        rec->result = item ? CreateItemPaint(rec->render.Put(), item.Get(), m_d3d, m_recorder, DrawRect(),
                                             m_frameInterval, 0, 1, m_workPath, m_realTime, m_callback)
                           : lt::E_PARAM;
        rec->index = index;
        return rec->render ? rec->render.As<IRenderTextureProvider>() : nullptr;
    };
    auto setNext = [](CItemPaintInfo* rec, IRenderTextureProvider* provider) {
        if (!rec || !rec->tranRender) return;
        if (auto tran = rec->tranRender.As<ITranEffRender>()) tran->SetNextTextureProvider(provider);
    };
    auto retire = [&](std::atomic<CItemPaintInfo*>& slot) {
        if (CItemPaintInfo* rec = slot.exchange(nullptr)) m_retired.push_back(rec);
    };
    CItemPaintInfo* cur = records[0];
    // A playing page is replaced by the first new page, whichever page it was.
    if (emptied[0]) {
        ComPtr<IRenderTextureProvider> provider = rebuild(cur, first);
        if (cur->tranRender) cur->tranRender->SetTextureProvider(provider.Get());
    }
    // The next record is kept only if it also showed an old page and a second new page exists to
    // fill it; the third record follows the same rule one page further on. The transitions are
    // wired up again in pairs, each record being the second source of the one before it.
    if (emptied[1] && inserted > 1) {
        CItemPaintInfo* next = records[1];
        ComPtr<IRenderTextureProvider> provider = rebuild(next, first + 1);
        setNext(cur, provider.Get());
        if (next->tranRender) next->tranRender->SetTextureProvider(provider.Get());
        if (emptied[2] && inserted > 2) {
            CItemPaintInfo* third = records[2];
            ComPtr<IRenderTextureProvider> p3 = rebuild(third, first + 2);
            setNext(next, p3.Get());
            if (third->tranRender) third->tranRender->SetTextureProvider(p3.Get());
        } else {
            retire(m_third);
        }
    } else {
        // RefreshContent prepares them again from the new list.
        retire(m_third);
        retire(m_next);
    }
}

// Builds the render and hands out one reference through QueryInterface. On failure the local
// pointer releases the half-built object, and standard exceptions become E_FAIL so that none
// reaches the caller.
HRESULT CreateRegionRender(IRegionRender** out, IRegion* region, ID3D* d3d, IRenderRecorder* recorder,
                           float frameInterval, int32_t startOffset, int32_t loop, const QString* workPath,
                           int32_t realTime, IRenderCallBacker* callback) {
    if (!out) return lt::E_PARAM;
    try {
        auto render = ComPtr<CRegionRender>::Adopt(new CRegionRender);
        // Set before Create, because Create already builds the first paint and passes the callback
        // to it.
        render->SetCallBacker(callback);
        const HRESULT hr =
            render->Create(region, d3d, recorder, frameInterval, startOffset, loop, workPath, realTime);
        if (LT_FAILED(hr)) return hr;
        return render->QueryInterface(IID_IRegionRender, reinterpret_cast<void**>(out));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
