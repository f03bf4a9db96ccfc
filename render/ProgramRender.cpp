/*
 * Plays a program by running its visible pages one after another, or shows a drawn placeholder
 * picture when it has none. Create builds the page at the start offset, RefreshContent builds the
 * following page ahead of time, and PrepareFrame or SkipFrame switches to it when the frame
 * counter reaches the end of the current one. Replaced pages wait in m_retired until
 * ReleaseRetired destroys them outside the frame path. m_lock guards the page records, and
 * m_slotLock the placeholder, notice and score; where both are held, m_lock is taken first.
 */
#include "ProgramRender.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "itempaint/ItemPaint.h"
#include "lt/frames.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;

namespace {

void DestroyRecord(CProgramRender::CRenderInfo* record) {
    delete record;  // the page render's last reference closes it
}

}  // namespace

CProgramRender::CProgramRender() {
    Prj_CreateItem(m_placeholderItem.Put(), ITEM_BUFFER);
}

CProgramRender::~CProgramRender() {
    Close();
}

bool CProgramRender::QueryExtra(REFIID iid, void** out) {
    if (iid != IID_IRender) return false;
    *out = static_cast<IRender*>(static_cast<IProgramRender*>(this));
    return true;
}

int32_t CProgramRender::Frames(int32_t ms) const {
    return lt::MsToFrames(ms, m_frameInterval);
}

// Copies the three pointers under the slot lock. The copies hold references, so a render taken out
// of its slot during a frame lives until that frame is done with it.
CProgramRender::SDrawn CProgramRender::Drawn() {
    std::lock_guard lock(m_slotLock);
    return {m_placeholder, m_notice, m_score};
}

// Fills the record and marks it ready last, since PrepareFrame takes ready to mean the build is
// over. A failed build is marked too, so the program still moves on to that page's time span. Both
// callers hold m_lock, which covers the read of m_callback.
void CProgramRender::BuildPage(CRenderInfo* record, IPage* page) {
    IRenderCallBacker* callback = m_callback;
    record->result = CreatePageRender(record->render.Put(), page, m_d3d, m_recorder, m_frameInterval,
                                      record->startOffset, 1, &m_workPath, m_realTime, callback);
    record->ready.store(1);
}

HRESULT CProgramRender::MakePlaceholder(const QString& text, ComPtr<IItemPaint>* out) {
    if (!m_placeholderItem || !m_program) return lt::E_NULLPOINT;
    // Held in 64 bits so that the byte count below cannot overflow: 40000 by 40000 at 4 bytes is
    // 6,400,000,000.
    const int64_t width = m_program->GetWidth(), height = m_program->GetHeight();
    if (width < 1 || height < 1) return lt::E_PARAM;
    // The picture becomes one texture: a program larger than the device's
    // largest texture, or than memory can hold, gets no table cloth.
    const lt::gfx::DeviceCaps* caps = m_d3d ? m_d3d->GetCaps() : nullptr;
    // A device that reports no largest width is taken as setting no limit, for the height as well.
    if (caps && caps->maxTextureWidth && (width > caps->maxTextureWidth || height > caps->maxTextureHeight))
        return lt::E_PARAM;
    const int64_t bytes = width * height * 4;
    // 1920 by 1080 needs 8,294,400 bytes and passes; 32768 by 16384 needs 2,147,483,648, one more
    // than INT32_MAX, and is refused.
    if (bytes > INT32_MAX) return lt::E_OUTOFMEMORY;
    auto buffer = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
    if (!buffer) return lt::E_OUTOFMEMORY;
    DrawScrnTableCloth(buffer, int32_t(width), int32_t(height), text,
                       m_hasBackPicture ? &m_backPicture : nullptr);
    ComPtr<IBufItem> buf;
    if (LT_FAILED(m_placeholderItem->QueryInterface(IID_IBufItem, buf.PutVoid())) || !buf) {
        // Until AttachBuffer is called the buffer belongs to this method and must be freed here.
        std::free(buffer);
        return lt::E_NULLPOINT;
    }
    buf->AttachBuffer(buffer, int32_t(width), int32_t(height));
    return CreateItemPaint(out->Put(), m_placeholderItem.Get(), m_d3d, m_recorder,
                           QRect(0, 0, int(width), int(height)), m_frameInterval, 0, 1, QString(), m_realTime,
                           m_callback);
}

// Sets up the first picture: the page that lies at startOffset, or the placeholder when no page is
// visible. The second parameter is not used. A page or placeholder that cannot be built does not
// make Create fail.
HRESULT CProgramRender::Create(IProgram* program, int32_t, const QString* backPicture, ID3D* d3d,
                               IRenderRecorder* recorder, float frameInterval, int32_t startOffset,
                               int32_t loop, const QString* workPath, int32_t realTime) {
    if (!program) return lt::E_PARAM;
    if (m_program.Get() != program) m_program = ComPtr<IProgram>(program);
    m_frameInterval = frameInterval;
    m_loop = loop;
    m_realTime = realTime;
    m_d3d = d3d;
    m_recorder = recorder;
    m_hasBackPicture = backPicture != nullptr;
    if (backPicture) m_backPicture = *backPicture;
    if (workPath) m_workPath = *workPath;
    // The look-ahead is 10 seconds counted in frames: at 40 ms a frame, 10000 / 40 = 250. An
    // interval of 0 or less gets the same 250 and avoids the division.
    m_lookAhead = frameInterval > 0 ? int32_t(10000.0f / frameInterval) : 250;

    if (program->GetVisiblePageCount() > 0) {
        m_length = Frames(program->GetDuration());
        // The offset is wrapped into one run of the program. With a length of 500 frames, 1200
        // becomes 200, and -100 stays -100 after the remainder and becomes 400 in the next step. A
        // length below 1 would make the remainder undefined, so it gives 0.
        int32_t offset = m_length < 1 ? 0 : startOffset % m_length;
        if (offset < 0) offset += m_length;
        for (int32_t i = 0; i < program->GetPageCount(); ++i) {
            ComPtr<IPage> page;
            if (LT_FAILED(program->GetPage(page.Put(), i)) || !page || !page->GetVisible()) continue;
            const int32_t frames = Frames(page->GetDuration());
            // The offset is used up page by page. With pages of 250 and 500 frames and an offset
            // of 300, the first page is passed with 50 left, and the second starts at its frame
            // 50.
            if (offset >= frames) {
                offset -= frames;
                continue;
            }
            auto* record = new CRenderInfo;
            record->index = i;
            record->startOffset = offset;
            record->startFrame = 0;
            // The frame counter starts at 0 however far into the page play begins, so the page
            // ends after what is left of it: 500 - 50 = 450 in the example above.
            record->endFrame = frames - offset;
            // BuildPage expects m_lock to be held.
            std::lock_guard lock(m_lock);
            BuildPage(record, page.Get());
            m_current.store(record);
            return S_OK;
        }
        return S_OK;  // the offset falls on no visible page: black
    }

    ComPtr<IItemPaint> placeholder;
    if (LT_SUCCEEDED(MakePlaceholder(program->GetName(), &placeholder))) {
        std::lock_guard lock(m_slotLock);
        m_placeholder = placeholder;
    }
    return S_OK;
}

// Takes the whole list under the lock and destroys the records after releasing it, so closing a
// page does not block a thread that wants m_lock. It must be called without m_lock held.
void CProgramRender::ReleaseRetired() {
    std::list<CRenderInfo*> retired;
    {
        std::lock_guard lock(m_lock);
        retired.swap(m_retired);
    }
    for (CRenderInfo* r : retired) DestroyRecord(r);
}

HRESULT CProgramRender::Close() {
    // Declared outside the locked block so that the region copies and the notice and score renders
    // are released after both locks are free.
    std::vector<ComPtr<IRegion>> copies;
    SDrawn drawn;
    {
        std::lock_guard lock(m_lock);
        // The records join the retired list, so there is one place where pages are destroyed.
        // Exchanging with null leaves nothing for a second Close to find.
        for (auto* slot : {&m_current, &m_next})
            if (CRenderInfo* r = slot->exchange(nullptr)) m_retired.push_back(r);
        copies.swap(m_specialCopies);
        std::lock_guard slotLock(m_slotLock);
        drawn.notice = std::move(m_notice);
        drawn.score = std::move(m_score);
        drawn.placeholder = std::move(m_placeholder);
    }
    ReleaseRetired();
    if (drawn.placeholder) drawn.placeholder->Close();
    return S_OK;
}

// Prepares what Render will draw and makes the page switch when it is due. While a placeholder
// exists the pages are neither prepared nor switched.
HRESULT CProgramRender::PrepareFrame() {
    const SDrawn drawn = Drawn();
    if (drawn.notice) drawn.notice->PrepareFrame();
    if (drawn.score) drawn.score->PrepareFrame();
    if (drawn.placeholder) {
        drawn.placeholder->Play();
        return drawn.placeholder->PrepareFrame();
    }
    CRenderInfo* cur = m_current.load();
    if (!cur) return S_OK;
    CRenderInfo* next = m_next.load();
    // All conditions must hold: if the next page is not there yet, the current one simply goes on
    // past its end frame.
    if (m_frameCounter.load() >= cur->endFrame && next && next->ready.load()) {
        // Real time only tries, and switches on a later frame; a frame-file
        // conversion waits, so its pages keep their planned lengths.
        std::unique_lock lock(m_lock, std::defer_lock);
        if (m_realTime)
            lock.try_lock();
        else
            lock.lock();
        if (lock.owns_lock()) {
            if (cur->render) cur->render->Stop();
            // The old page is only set aside here. Destroying it could cost more than a frame, so
            // that is left to ReleaseRetired.
            m_retired.push_back(cur);
            m_current.store(next);
            m_next.store(nullptr);
            // The new page is then prepared below within this same frame, so Render finds it ready
            // to draw.
            cur = next;
        }
    }
    if (Valid(cur)) {
        // Repeated on each frame, which starts a page that has just been switched in; the
        // program's own Play reaches only the page that was current at the time.
        if (m_playState.load() == kRenderPlaying) cur->render->Play();
        cur->render->PrepareFrame();
    }
    return S_OK;
}

// Draws the placeholder or the page first and the notice and score after it, so these lie on top.
// The result is that of the placeholder or page, and S_FALSE if neither was drawn.
HRESULT CProgramRender::Render(uint32_t flags) {
    const SDrawn drawn = Drawn();
    HRESULT result = S_FALSE;
    CRenderInfo* cur = m_current.load();
    // The placeholder is drawn only when bit 0x4 is set in flags, and is itself given flags of 0.
    if (drawn.placeholder && (flags & 0x4)) {
        result = drawn.placeholder->Render(0);
    } else if (cur) {
        if (Valid(cur)) result = cur->render->Render(flags);
    } else {
        if (m_d3d) m_d3d->Clear(0xFF000000);
    }
    if (drawn.notice) drawn.notice->Render(flags);
    // The score region never gets the EditFrame flag, whatever the caller asked for.
    if (drawn.score) drawn.score->Render(flags & ~RegionRenderFlags::EditFrame);
    if (m_playState.load() == kRenderPlaying) m_frameCounter.fetch_add(1);
    return result;
}

HRESULT CProgramRender::SkipFrame() {
    HRESULT result = S_FALSE;
    CRenderInfo* cur = m_current.load();
    if (Valid(cur)) result = cur->render->SkipFrame();
    CRenderInfo* next = m_next.load();
    // The switch comes one frame sooner than in PrepareFrame because the counter moves on at the
    // end of this same call. With an end frame of 250, a skip at 249 still belongs to the old
    // page, and the new one is current when the counter reaches 250.
    if (cur && m_frameCounter.load() >= cur->endFrame - 1 && Valid(next)) {
        // Only a try in every mode; if the lock is busy, the switch is left to a later frame.
        std::unique_lock lock(m_lock, std::try_to_lock);
        if (lock.owns_lock()) {
            m_retired.push_back(cur);
            m_current.store(next);
            m_next.store(nullptr);
        }
    }
    const SDrawn drawn = Drawn();
    if (drawn.notice) drawn.notice->SkipFrame();
    if (drawn.score) drawn.score->SkipFrame();
    if (m_playState.load() == kRenderPlaying) m_frameCounter.fetch_add(1);
    return result;
}

// Does the slow work between frames: destroys retired pages, refreshes the current one and builds
// the next when its time comes near.
HRESULT CProgramRender::RefreshContent() {
    // Called before the lock below because it takes m_lock itself.
    ReleaseRetired();
    std::lock_guard lock(m_lock);
    if (!m_program || m_program->GetPageCount() == 0) return S_OK;
    CRenderInfo* cur = m_current.load();
    if (Valid(cur)) cur->render->RefreshContent();
    // With one visible page no successor is built, so that page stays current and is not created
    // anew.
    if (m_program->GetVisiblePageCount() <= 1) return S_OK;
    // At most one page is built ahead. With an end frame of 1000 and a look-ahead of 250, building
    // starts once the counter reaches 750.
    if (m_next.load() || !cur || cur->endFrame > m_frameCounter.load() + m_lookAhead) return S_OK;
    const int32_t count = m_program->GetPageCount();
    for (int32_t step = 1; step <= count; ++step) {
        // Wraps past the last page: from index 2 of 3 the order is 0, 1, 2. Hidden pages are
        // passed over, and the last step comes back to the current page itself.
        const int32_t i = (cur->index + step) % count;
        ComPtr<IPage> page;
        if (LT_FAILED(m_program->GetPage(page.Put(), i)) || !page || !page->GetVisible()) continue;
        auto* record = new CRenderInfo;
        record->index = i;
        record->startOffset = 0;
        record->startFrame = cur->endFrame;
        // Frame numbers run on across pages: after a page ending at 450, one of 250 frames covers
        // 450 to 700.
        record->endFrame = cur->endFrame + Frames(page->GetDuration());
        BuildPage(record, page.Get());
        // Published only after the build, so the frame path does not meet a half-filled record.
        // The build runs with m_lock held, which is why real-time frames only try that lock.
        m_next.store(record);
        break;
    }
    return S_OK;
}

HRESULT CProgramRender::Play() {
    // The state is stored even if there is no usable page yet; PrepareFrame reads it later and
    // starts the page then. Pause and Stop keep the same rule that a repeated call returns
    // S_FALSE.
    if (m_playState.exchange(kRenderPlaying) == kRenderPlaying) return S_FALSE;
    CRenderInfo* cur = m_current.load();
    return Valid(cur) ? cur->render->Play() : S_FALSE;
}

HRESULT CProgramRender::Pause() {
    if (m_playState.exchange(kRenderPaused) == kRenderPaused) return S_FALSE;
    CRenderInfo* cur = m_current.load();
    return Valid(cur) ? cur->render->Pause() : S_FALSE;
}

HRESULT CProgramRender::Stop() {
    if (m_playState.exchange(kRenderStopped) == kRenderStopped) return S_FALSE;
    CRenderInfo* cur = m_current.load();
    return Valid(cur) ? cur->render->Stop() : S_FALSE;
}

HRESULT CProgramRender::SetCallBacker(IRenderCallBacker* callback) {
    std::lock_guard lock(m_lock);
    m_callback = callback;
    {
        std::lock_guard slotLock(m_slotLock);
        if (m_placeholder) m_placeholder->SetCallBacker(callback);
    }
    // The page built ahead is included, otherwise it would come on with the old callback.
    for (CRenderInfo* r : {m_current.load(), m_next.load()})
        if (r && r->render) r->render->SetCallBacker(callback);
    return S_OK;
}

HRESULT CProgramRender::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    std::lock_guard lock(m_lock);
    *callback = m_callback;
    return S_OK;
}

HRESULT CProgramRender::GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer,
                                        int32_t reserved) {
    if (!node || !m_program) return S_FALSE;
    if (node->GetId() == m_program->GetId()) return S_FALSE;
    // Held through the call below, so the page cannot be retired and destroyed while it answers.
    std::lock_guard lock(m_lock);
    IPageRender* render = CurrentRenderOf(node);
    return render ? render->GetRuntimeValue(node, name, buffer, reserved) : S_FALSE;
}

// Gives the current page render if node lies in that page, compared by id because the node may
// belong to another copy of the program. The page built ahead is not considered. The pointer
// carries no reference and is good only while the caller holds m_lock.
IPageRender* CProgramRender::CurrentRenderOf(IPrjNode* node) {
    ComPtr<IPage> page;
    if (LT_FAILED(Node_GetPage(node, page.Put())) || !page) return nullptr;
    CRenderInfo* cur = m_current.load();
    if (!cur || !cur->render || !cur->render->GetPage()) return nullptr;
    return cur->render->GetPage()->GetId() == page->GetId() ? cur->render.Get() : nullptr;
}

IProgram* CProgramRender::GetProgram() {
    return m_program.Get();
}

// Handles a changed program name itself and passes other changes to the current page. A node in a
// page that is not current gives S_FALSE.
HRESULT CProgramRender::Notify(IPrjNode* node, const char16_t* name) {
    if (!node || !name || !m_program) return S_FALSE;
    if (node->GetType() == PRJ_NODE_PROGRAM && QString::fromUtf16(name) == u"Name") {
        ComPtr<IProgram> changed;
        if (LT_FAILED(Node_GetProgram(node, changed.Put())) || !changed) return S_FALSE;
        m_program->SetName(changed->GetName());
        // Only a shown table cloth carries the name: a placeholder render
        // would take over from the pages, so none is made for a program that
        // plays pages.
        if (!Drawn().placeholder) return S_OK;
        ComPtr<IItemPaint> render;
        // The new picture is drawn before the locks are taken. If that fails, the old one stays
        // and the call still succeeds, since the name itself has been stored.
        if (LT_FAILED(MakePlaceholder(changed->GetName(), &render)) || !render) return S_OK;
        std::lock_guard lock(m_lock);
        std::lock_guard slotLock(m_slotLock);
        std::swap(render, m_placeholder);
        if (render) render->Close();
        return S_OK;
    }
    std::lock_guard lock(m_lock);
    ComPtr<IInstantNotify> notify;
    if (IPageRender* render = CurrentRenderOf(node))
        render->QueryInterface(IID_IInstantNotify, notify.PutVoid());
    return notify ? notify->Notify(node, name) : S_FALSE;
}

// Seeks within a program of exactly one page; hidden pages count too, so a second page of any kind
// gives E_NOIMPLEMENT.
HRESULT CProgramRender::SetPosition(int32_t frame) {
    if (!m_program) return lt::E_NULLPOINT;
    // A program shorter than two frames is not worth seeking in: at 40 ms a frame, anything under
    // 80 ms gives S_FALSE.
    if (2 * m_frameInterval > float(m_program->GetDuration())) return S_FALSE;
    // Frames past the end wrap round: 620 in a program of 500 becomes 120.
    if (m_length > 0) frame %= m_length;
    if (m_program->GetPageCount() > 1) return lt::E_NOIMPLEMENT;
    std::lock_guard lock(m_lock);
    CRenderInfo* cur = m_current.load();
    if (!cur || !cur->render) return lt::E_NULLPOINT;
    ComPtr<ISeeking> seeking;
    HRESULT hr = cur->render->QueryInterface(IID_ISeeking, seeking.PutVoid());
    if (LT_FAILED(hr)) return hr;
    hr = seeking->SetPosition(frame);
    if (LT_FAILED(hr)) return hr;
    // Stored only after the page accepted the position, so a failed seek leaves the counter as it
    // was.
    m_frameCounter.store(frame);
    return S_OK;
}

// Adds the lengths of the pages listed before the current one to the position inside it: one
// earlier page of 250 frames and a position of 30 give 280.
HRESULT CProgramRender::GetPosition(int32_t* frame) {
    std::lock_guard lock(m_lock);
    CRenderInfo* cur = m_current.load();
    if (!cur || !cur->render || !m_program) return lt::E_NULLPOINT;
    int32_t sum = 0;
    for (int32_t i = 0; i < cur->index; ++i) {
        ComPtr<IPage> page;
        if (LT_SUCCEEDED(m_program->GetPage(page.Put(), i)) && page) sum += Frames(page->GetDuration());
    }
    ComPtr<ISeeking> seeking;
    HRESULT hr = cur->render->QueryInterface(IID_ISeeking, seeking.PutVoid());
    if (LT_FAILED(hr)) return hr;
    int32_t position = 0;
    hr = seeking->GetPosition(&position);
    if (LT_FAILED(hr)) return hr;
    if (frame) *frame = sum + position;
    return S_OK;
}

// Maps a region type to the member that holds its render, or null for a type that has none. The
// pointer itself needs no lock, but reading or writing through it needs m_slotLock.
ComPtr<IRegionRender>* CProgramRender::SpecialSlot(int32_t type) {
    if (type == kSpecialRegionNotice) return &m_notice;
    if (type == kSpecialRegionScore) return &m_score;
    return nullptr;
}

// Tells the running notice or score render about a change in the region's first item. It creates
// nothing: the type must already have been set through SetSpecialRegion.
HRESULT CProgramRender::UpdateSpecialRegion(IRegion* region, const char16_t* name) {
    if (!region) return lt::E_PARAM;
    ComPtr<IItem> item;
    ComPtr<IRegionRender> render;
    {
        std::lock_guard lock(m_lock);
        const int32_t type = region->GetRegionType();
        bool stored = false;
        for (const auto& copy : m_specialCopies) stored = stored || copy->GetRegionType() == type;
        if (!stored || region->GetItemCount() < 1) return lt::E_UNKNOWN;
        ComPtr<IRegionRender>* slot = SpecialSlot(type);
        if (!slot) return lt::E_NOIMPLEMENT;
        std::lock_guard slotLock(m_slotLock);
        // The reference is taken under the locks and used after they are released, so the
        // notification does not hold up a frame.
        render = *slot;
    }
    if (!render) return lt::E_UNKNOWN;
    if (LT_FAILED(region->GetItem(item.Put(), 0)) || !item) return lt::E_UNKNOWN;
    auto notify = render.As<IInstantNotify>();
    return notify ? notify->Notify(item.Get(), name) : lt::E_UNKNOWN;
}

// Puts a notice or score render into its slot, replacing one that is there. The slot is emptied
// first, so if the build fails nothing of the old render remains on screen.
HRESULT CProgramRender::SetSpecialRegion(IRegion* region) {
    if (!region) return lt::E_PARAM;
    const int32_t type = region->GetRegionType();
    std::lock_guard lock(m_lock);
    ComPtr<IRegionRender>* slot = SpecialSlot(type);
    if (!slot) return lt::E_NOIMPLEMENT;
    {
        std::lock_guard slotLock(m_slotLock);
        *slot = nullptr;
    }
    ComPtr<IRegion> copy;
    for (const auto& kept : m_specialCopies)
        if (kept->GetRegionType() == type) copy = kept;
    // The region is cloned once for each type, and the render works on that copy, not on the
    // caller's object. RemoveSpecialRegion drops the copy, after which the next call clones again.
    if (!copy) {
        HRESULT hr = region->Clone(IID_IRegion, copy.PutVoid());
        if (LT_FAILED(hr) || !copy) return LT_FAILED(hr) ? hr : lt::E_NULLPOINT;
        m_specialCopies.push_back(copy);
    }
    ComPtr<IRegionRender> render;
    const HRESULT hr = CreateRegionRender(render.Put(), copy.Get(), m_d3d, nullptr, m_frameInterval, 0, 1,
                                          nullptr, 1, m_callback);
    if (render) {
        // Started before it goes into the slot, so the first frame that sees it finds it playing.
        render->Play();
        std::lock_guard slotLock(m_slotLock);
        *slot = render;
    }
    return hr;
}

// A frame already under way keeps its own reference from Drawn and finishes normally. Dropping the
// copy as well makes UpdateSpecialRegion refuse this type until it is set again. Removing a type
// that was not set succeeds.
HRESULT CProgramRender::RemoveSpecialRegion(int32_t regionType) {
    std::lock_guard lock(m_lock);
    ComPtr<IRegionRender>* slot = SpecialSlot(regionType);
    if (!slot) return lt::E_NOIMPLEMENT;
    {
        std::lock_guard slotLock(m_slotLock);
        *slot = nullptr;
    }
    std::erase_if(m_specialCopies,
                  [&](const ComPtr<IRegion>& r) { return r->GetRegionType() == regionType; });
    return S_OK;
}

HRESULT CreateProgramRender(IProgramRender** out, IProgram* program, int32_t programIndex,
                            const QString* backPicture, ID3D* d3d, IRenderRecorder* recorder,
                            float frameInterval, int32_t startOffset, int32_t loop, const QString* workPath,
                            int32_t realTime, IRenderCallBacker* callback) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    try {
        auto render = ComPtr<CProgramRender>::Adopt(new CProgramRender);
        // Must come before Create, since both the first page and the placeholder are given the
        // callback while being built.
        render->SetCallBacker(callback);
        const HRESULT hr = render->Create(program, programIndex, backPicture, d3d, recorder, frameInterval,
                                          startOffset, loop, workPath, realTime);
        // The local pointer drops the only reference here, and the destructor closes whatever
        // Create had made; out stays null.
        if (LT_FAILED(hr)) return hr;
        return render->QueryInterface(IID_IProgramRender, reinterpret_cast<void**>(out));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
