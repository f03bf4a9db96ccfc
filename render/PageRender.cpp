/*
 * Draws one page as a background with its regions on top, and keeps the page's audio in step.
 * Create builds the child renders from the page; after that each frame goes through PrepareFrame
 * and Render, or through SkipFrame when it is not drawn. Notify applies edits to the running page
 * by changing the page's data and then replacing or informing the render concerned. m_lock guards
 * the child renders and the callback; region calls in the frame path work on a copy of the list,
 * while the background is prepared and drawn with the lock held.
 */
#include "PageRender.h"

#include <algorithm>
#include <exception>

#include <QtCore/QFileInfo>

#include "itempaint/ItemPaint.h"
#include "lt/guid.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;

namespace {

// The largest int32_t value, so the background does not run out before its page does.
constexpr int32_t kBackgroundDuration = 0x7FFFFFFF;

bool IsPlainFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

uint32_t LayerOf(IRegionRender* render) {
    // A missing render or region counts as layer 0, so sorting needs no null checks.
    IRegion* region = render ? render->GetRegion() : nullptr;
    return region ? uint32_t(region->GetLayer()) : 0;
}

}  // namespace

CPageRender::CPageRender() {
    Prj_CreateItem(m_bgItem.Put(), ITEM_PICTURE);
}

CPageRender::~CPageRender() {
    Close();
}

// IRender is not in the class's own interface list; it is reached as the base of IPageRender,
// which settles which base the pointer comes from.
bool CPageRender::QueryExtra(REFIID iid, void** out) {
    if (iid != IID_IRender) return false;
    *out = static_cast<IRender*>(static_cast<IPageRender*>(this));
    return true;
}

ComPtr<IAudioItemPaint> CPageRender::Audio() {
    std::lock_guard lock(m_lock);
    return m_audioRender;
}

CPageRender::RegionList CPageRender::Regions() {
    std::lock_guard lock(m_lock);
    return m_regions;
}

// Layers 1, 3, 2 become 3, 2, 1. The sort is stable, so regions on the same layer keep their order
// in the page and do not change places when another region's layer is edited.
void CPageRender::SortByLayer(RegionList& list) {
    // The largest layer is furthest back and drawn first.
    std::stable_sort(list.begin(), list.end(),
                     [](const ComPtr<IRegionRender>& a, const ComPtr<IRegionRender>& b) {
                         return LayerOf(a.Get()) > LayerOf(b.Get());
                     });
}

// The background covers the whole program and not just the regions. A page without a program gives
// an empty rectangle.
QRect CPageRender::ProgramRect() {
    ComPtr<IProgram> program;
    if (!m_page || LT_FAILED(m_page->GetParent(IID_IProgram, program.PutVoid())) || !program) return QRect();
    return QRect(0, 0, program->GetWidth(), program->GetHeight());
}

HRESULT CPageRender::MakeBackgroundRender(ComPtr<IItemPaint>* out) {
    IRenderCallBacker* callback = nullptr;
    {
        // The callback is copied and the lock let go before the build: m_lock is not recursive,
        // and building can take long enough to hold up a frame.
        std::lock_guard lock(m_lock);
        callback = m_callback;
    }
    return CreateItemPaint(out->Put(), m_bgItem.Get(), m_d3d, m_recorder, ProgramRect(), m_frameInterval, 0,
                           1, m_workPath, m_realTime, callback);
}

namespace {
// Points the picture item at path through a copy of the page's own source.
void SetItemFile(IItem* item, IPage* page, const QString& path) {
    ComPtr<IFileSource> source, copy;
    ComPtr<IFileItem> file;
    if (!item || LT_FAILED(item->QueryInterface(IID_IFileItem, file.PutVoid())) || !file) return;
    if (LT_FAILED(page->GetBgFile(source.Put())) || !source) return;
    // The path is set on a clone, so the page's own source is not altered through the item. Any
    // failure on the way leaves the item with the source it had.
    if (LT_FAILED(source->Clone(IID_IFileSource, copy.PutVoid())) || !copy) return;
    copy->SetFilePath(path);
    file->SetFileSource(copy.Get());
}
}  // namespace

// Only page and d3d are required. Background, audio and single regions may fail without failing
// the page; an unavailable device does fail it.
HRESULT CPageRender::Create(IPage* page, ID3D* d3d, IRenderRecorder* recorder, float frameInterval,
                            int32_t startOffset, int32_t loop, const QString* workPath, int32_t realTime) {
    if (!d3d || !page) return lt::E_PARAM;
    m_page = page;
    m_frameInterval = frameInterval;
    m_loop = loop;
    m_realTime = realTime;
    m_d3d = d3d;
    m_recorder = recorder;
    if (workPath) m_workPath = *workPath;
    m_bgColor.store(page->GetBgColor());

    ComPtr<IFileSource> bgFile;
    const QString bgPath =
        LT_SUCCEEDED(page->GetBgFile(bgFile.Put())) && bgFile ? bgFile->GetFullPath(m_workPath) : QString();
    // A missing file or a folder gives no background render, and Render then fills the area with
    // the background colour.
    if (m_bgItem && IsPlainFile(bgPath)) {
        SetItemFile(m_bgItem.Get(), page, bgPath);
        // A page named P1 gives an item named "P1\Back Ground".
        m_bgItem->SetName(page->GetName() + QStringLiteral("\\Back Ground"));
        m_bgItem->SetDuration(kBackgroundDuration);
        ComPtr<IEffect> effect;
        if (LT_SUCCEEDED(m_bgItem->GetEffect(effect.Put())) && effect) {
            // Either effect record may be absent, so each is tested before its type is reset.
            if (SEffectInfo* in = effect->GetInEffect()) in->Type = 0;
            if (SEffectInfo* out = effect->GetOutEffect()) out->Type = 0;
        }
        ComPtr<IItemPaint> render;
        if (LT_SUCCEEDED(MakeBackgroundRender(&render))) {
            std::lock_guard lock(m_lock);
            m_bgRender = render;
        }
    }

    // Audio is built for real-time play only; otherwise m_audioRender stays null and the other
    // methods skip it.
    if (realTime) {
        ComPtr<IAudio> audio;
        ComPtr<IFileSource> audioFile;
        if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio &&
            LT_SUCCEEDED(audio->GetFileSource(audioFile.Put())) && audioFile &&
            IsPlainFile(audioFile->GetFullPath(m_workPath))) {
            IRenderCallBacker* callback = nullptr;
            {
                std::lock_guard lock(m_lock);
                callback = m_callback;
            }
            ComPtr<IAudioItemPaint> audioRender;
            if (LT_SUCCEEDED(CreateAudioItemPaint(audioRender.Put(), audio.Get(), frameInterval, startOffset,
                                                  1, m_workPath, realTime, callback)) &&
                audioRender) {
                audioRender->SetCallBacker(callback);
                // The lock is taken only for the assignment, after the audio render is complete
                // and has its callback.
                std::lock_guard lock(m_lock);
                m_audioRender = audioRender;
            }
        }
    }

    const HRESULT hr = d3d->GetDevice(m_device.Put());
    if (LT_FAILED(hr)) return hr;
    // S_FALSE is still a success code, so CreatePageRender hands out a page that has a background
    // but no regions.
    if (page->GetRegionCount() == 0) return S_FALSE;

    // The list is filled and sorted locally and then moved in under the lock, so another thread
    // sees either no regions or all of them in order.
    RegionList made;
    for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
        ComPtr<IRegion> region;
        // Hidden regions get no render at all, and a region whose render cannot be made is left
        // out while the rest of the page plays.
        if (LT_FAILED(page->GetRegion(region.Put(), i)) || !region || !region->GetShow()) continue;
        IRenderCallBacker* callback = nullptr;
        {
            std::lock_guard lock(m_lock);
            callback = m_callback;
        }
        ComPtr<IRegionRender> render;
        if (LT_FAILED(CreateRegionRender(render.Put(), region.Get(), d3d, recorder, frameInterval,
                                         startOffset, 1, &m_workPath, realTime, callback)) ||
            !render)
            continue;
        render->SetCallBacker(callback);
        made.push_back(render);
    }
    SortByLayer(made);
    std::lock_guard lock(m_lock);
    m_regions = std::move(made);
    return S_OK;
}

// Empties the members under the lock and closes the renders after releasing it. A second call
// finds nothing left, so the destructor can call it again without effect. The region renders are
// released when the local list goes out of scope.
HRESULT CPageRender::Close() {
    ComPtr<IItemPaint> bg;
    ComPtr<IAudioItemPaint> audio;
    RegionList regions;
    {
        std::lock_guard lock(m_lock);
        bg = std::move(m_bgRender);
        audio = std::move(m_audioRender);
        regions.swap(m_regions);
    }
    if (bg) bg->Close();
    if (audio) audio->Close();
    return S_OK;
}

HRESULT CPageRender::PrepareFrame() {
    const bool playing = m_playState.load() == kRenderPlaying;
    const ComPtr<IAudioItemPaint> audio = Audio();
    if (audio) {
        // Play is repeated on each frame while the page plays. That is how a background swapped in
        // by Notify gets started, since Switch does not reach the background.
        if (playing) audio->Play();
        audio->PrepareFrame();
    }
    {
        // Notify swaps the background under this lock and closes the old one afterwards, so
        // holding it here keeps the render open until the call is done.
        std::lock_guard lock(m_lock);
        if (m_bgRender) {
            if (playing) m_bgRender->Play();
            m_bgRender->PrepareFrame();
        }
    }
    for (const auto& region : Regions()) {
        if (playing) region->Play();
        region->PrepareFrame();
    }
    return S_OK;
}

// Draws from back to front: the background or the plain colour first, then the regions in list
// order.
HRESULT CPageRender::Render(uint32_t flags) {
    {
        std::lock_guard lock(m_lock);
        if (m_audioRender) m_audioRender->Render(flags);
        if (m_bgRender) {
            // Prepared again because Notify may have put in a new background since PrepareFrame
            // ran for this frame.
            m_bgRender->PrepareFrame();
            m_bgRender->Render(0);
        } else if (m_d3d) {
            m_d3d->Clear(m_bgColor.load());
        }
    }
    for (const auto& region : Regions()) region->RenderRect(nullptr, nullptr, flags);
    // Only playing frames count, so redrawing a paused page does not move the counter.
    if (m_playState.load() == kRenderPlaying) m_frameCounter.fetch_add(1);
    return S_OK;
}

// Moves audio, regions and counter on by a frame without drawing. The background is not touched.
HRESULT CPageRender::SkipFrame() {
    const ComPtr<IAudioItemPaint> audio = Audio();
    if (audio) audio->SkipFrame();
    for (const auto& region : Regions()) region->SkipFrame();
    if (m_playState.load() == kRenderPlaying) m_frameCounter.fetch_add(1);
    return S_OK;
}

HRESULT CPageRender::RefreshContent() {
    const ComPtr<IAudioItemPaint> audio = Audio();
    if (audio) audio->RefreshContent();
    for (const auto& region : Regions()) region->RefreshContent();
    return S_OK;
}

// The audio render and every region render follow the page's state.
HRESULT CPageRender::Switch(int32_t state, HRESULT (IRender::*op)()) {
    // Exchanging the state first makes a repeated call end with S_FALSE before any child is
    // reached. A new page starts as paused, so Pause on it returns S_FALSE. The children's own
    // results are not passed back.
    if (m_playState.exchange(state) == state) return S_FALSE;
    const ComPtr<IAudioItemPaint> audio = Audio();
    if (audio) (audio.Get()->*op)();
    for (const auto& region : Regions()) (region.Get()->*op)();
    return S_OK;
}

HRESULT CPageRender::Play() {
    return Switch(kRenderPlaying, &IRender::Play);
}

HRESULT CPageRender::Pause() {
    return Switch(kRenderPaused, &IRender::Pause);
}

HRESULT CPageRender::Stop() {
    return Switch(kRenderStopped, &IRender::Stop);
}

// Renders that exist get the callback now; later ones get it from m_callback when they are built.
HRESULT CPageRender::SetCallBacker(IRenderCallBacker* callback) {
    std::lock_guard lock(m_lock);
    m_callback = callback;
    if (m_audioRender) m_audioRender->SetCallBacker(callback);
    if (m_bgRender) m_bgRender->SetCallBacker(callback);
    for (const auto& region : m_regions) region->SetCallBacker(callback);
    return S_OK;
}

HRESULT CPageRender::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    // The caller gets the bare pointer, with no reference added.
    std::lock_guard lock(m_lock);
    *callback = m_callback;
    return S_OK;
}

// Answers only for nodes inside a region of this page; the page itself and nodes without a region
// give S_FALSE. The node may come from another copy of the page, so regions are matched by id and
// not by pointer.
HRESULT CPageRender::GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t reserved) {
    if (!node || !m_page) return S_FALSE;
    if (node->GetId() == m_page->GetId()) return S_FALSE;
    ComPtr<IRegion> region;
    if (LT_FAILED(Node_GetRegion(node, region.Put())) || !region) return S_FALSE;
    HRESULT result = S_FALSE;
    for (const auto& render : Regions()) {
        IRegion* own = render->GetRegion();
        if (!own || own->GetId() != region->GetId()) continue;
        result = render->GetRuntimeValue(node, name, buffer, reserved);
        if (LT_FAILED(result)) return result;
    }
    return result;
}

IPage* CPageRender::GetPage() {
    return m_page;
}

// Applies one edited property. The page's own properties are handled here; anything below it goes
// to the render of the region it lies in, except the layer. S_FALSE means that nothing here took
// the change.
HRESULT CPageRender::Notify(IPrjNode* node, const char16_t* name) {
    if (!node || !name || !m_page) return S_FALSE;
    const QString property = QString::fromUtf16(name);
    if (node->GetType() == PRJ_NODE_PAGE) {
        ComPtr<IPage> changed;
        if (LT_FAILED(node->QueryInterface(IID_IPage, changed.PutVoid())) || !changed) return S_FALSE;
        if (property == u"BgColor") {
            m_page->SetBgColor(changed->GetBgColor());
            // Render reads this atomic copy and not the page, so a new colour shows at the next
            // frame without a rebuild.
            m_bgColor.store(changed->GetBgColor());
            return S_OK;
        }
        if (property == u"BgFile") {
            ComPtr<IFileSource> from, own;
            const QString path = LT_SUCCEEDED(changed->GetBgFile(from.Put())) && from
                                     ? from->GetFullPath(m_workPath)
                                     : QString();
            // The page's own source must be changed first, because SetItemFile clones that source
            // for the background item.
            if (LT_SUCCEEDED(m_page->GetBgFile(own.Put())) && own) own->SetFilePath(path);
            if (path.isEmpty()) {
                ComPtr<IItemPaint> old;
                {
                    std::lock_guard lock(m_lock);
                    // With the render gone, Render falls back to clearing with the background
                    // colour.
                    old = std::move(m_bgRender);
                }
                if (old) old->Close();
                return S_OK;
            }
            if (!m_bgItem) return lt::E_NULLPOINT;
            SetItemFile(m_bgItem.Get(), m_page, path);
            m_bgItem->ClearEffects();
            ComPtr<IItemPaint> render;
            const HRESULT hr = MakeBackgroundRender(&render);
            // A failed build leaves the present background playing.
            if (LT_FAILED(hr)) return hr;
            {
                std::lock_guard lock(m_lock);
                // After the swap the local pointer holds the old render, or null if there was
                // none. It is closed below, once the lock has been released.
                std::swap(render, m_bgRender);
            }
            if (render) render->Close();
            return S_OK;
        }
        if (property == u"BgAudio\\Volume") {
            ComPtr<IAudioItemPaint> audio;
            {
                std::lock_guard lock(m_lock);
                audio = m_audioRender;
            }
            if (!audio) return S_FALSE;
            ComPtr<IAudio> from, own;
            if (LT_SUCCEEDED(changed->GetBgAudio(from.Put())) && from &&
                LT_SUCCEEDED(m_page->GetBgAudio(own.Put())) && own)
                own->SetVolume(from->GetVolume());
            auto notify = audio.As<IInstantNotify>();
            // The audio render knows the property as plain "Volume", without the page's prefix.
            return notify ? notify->Notify(node, u"Volume") : S_FALSE;
        }
        return S_FALSE;
    }
    ComPtr<IRegion> region;
    if (LT_FAILED(Node_GetRegion(node, region.Put())) || !region) return S_FALSE;
    HRESULT result = S_FALSE;
    for (const auto& render : Regions()) {
        IRegion* own = render->GetRegion();
        if (!own || own->GetId() != region->GetId()) continue;
        // Drawing order belongs to the page, so a layer change is handled here and not passed to
        // the region render.
        if (property == u"Layer") {
            // The render holds its own copy of the region: take the new layer
            // from the node before ordering by it.
            own->SetLayer(region->GetLayer());
            // Regions() copies the list under the same lock, so a frame sees the order from before
            // or after the sort, never a half-sorted one.
            std::lock_guard lock(m_lock);
            SortByLayer(m_regions);
            return S_OK;
        }
        auto notify = render.As<IInstantNotify>();
        // A region render that does not offer IInstantNotify is passed over, and the result stays
        // as it was.
        if (!notify) continue;
        result = notify->Notify(node, name);
        if (LT_FAILED(result)) return result;
    }
    return result;
}

// Passes the frame to each region that can seek. The first failure is returned at once, and the
// counter is stored only after the loop has got through the regions.
HRESULT CPageRender::SetPosition(int32_t frame) {
    for (const auto& render : Regions()) {
        auto seeking = render.As<ISeeking>();
        if (!seeking) continue;
        const HRESULT hr = seeking->SetPosition(frame);
        if (LT_FAILED(hr)) return hr;
    }
    m_frameCounter.store(frame);
    return S_OK;
}

// Reports the region that is furthest on: positions 40 and 25 give 40. Regions that cannot seek or
// fail to answer are ignored, so a page without seekable regions reports 0.
HRESULT CPageRender::GetPosition(int32_t* frame) {
    int32_t best = 0;
    for (const auto& render : Regions()) {
        auto seeking = render.As<ISeeking>();
        int32_t position = 0;
        if (!seeking || LT_FAILED(seeking->GetPosition(&position))) continue;
        best = std::max(best, position);
    }
    if (frame) *frame = best;
    return S_OK;
}

HRESULT CreatePageRender(IPageRender** out, IPage* page, ID3D* d3d, IRenderRecorder* recorder,
                         float frameInterval, int32_t startOffset, int32_t loop, const QString* workPath,
                         int32_t realTime, IRenderCallBacker* callback) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    try {
        auto render = ComPtr<CPageRender>::Adopt(new CPageRender);
        // Set before Create, which reads the callback for each child it builds.
        render->SetCallBacker(callback);
        const HRESULT hr =
            render->Create(page, d3d, recorder, frameInterval, startOffset, loop, workPath, realTime);
        if (LT_FAILED(hr)) return hr;
        // This query takes the caller's reference; the local one ends with the function. On the
        // failure path above, the local reference is the last and the half-built page is
        // destroyed.
        return render->QueryInterface(IID_IPageRender, reinterpret_cast<void**>(out));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
