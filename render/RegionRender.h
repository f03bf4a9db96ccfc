// CRegionRender: plays one region's enabled items in turn, each through its
// item renderer, with a transition where an item's exit is one, the next
// item built ahead on the interface thread and switched in on the render
// thread at the item's last frame; draws the border and the edit frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "effect/Effect.h"
#include "render/ID3D.h"
#include "render/IRegionRender.h"
#include "showmodel/PrjNode.h"

class CItemUpdater;

class CRegionRender final
    : public lt::CUnknownImpl<CRegionRender, IRegionRender, IInstantNotify, ISeeking, IChangeInfo> {
public:
    // One item instance: its render and its window of the frame counter.
    struct CItemPaintInfo {
        lt::ComPtr<IItemPaint> render;
        int32_t index = 0;
        int32_t startOffset = 0;
        int32_t startFrame = 0;
        int32_t endFrame = 0;
        std::atomic<int32_t> ready{0};
        HRESULT result = S_OK;
        int32_t hasTran = 0;
        lt::ComPtr<ITranEff> tranData;
        lt::ComPtr<IEffRender> tranRender;
        int32_t tranStart = 0;
        int32_t tranEnd = 0;
        HRESULT tranResult = S_OK;
    };

    // Look-ahead: the next item is built this many frames before its start.
    static constexpr int32_t kLookAhead = 125;

    CRegionRender() = default;

    HRESULT Create(IRegion* region, ID3D* d3d, IRenderRecorder* recorder, float frameInterval,
                   int32_t startOffset, int32_t loop, const QString* workPath, int32_t realTime);
    HRESULT Close();

    // IRender
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT RefreshContent() override;
    HRESULT PrepareFrame() override;
    HRESULT Render(uint32_t flags) override;
    HRESULT SkipFrame() override;
    HRESULT SetCallBacker(IRenderCallBacker* callback) override;
    HRESULT GetCallBacker(IRenderCallBacker** callback) override;
    HRESULT GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t reserved) override;
    // IRegionRender
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    int32_t IsContentStatic() override;
    int32_t IsFirstDrawPending() override;
    IRegion* GetRegion() override;
    // IInstantNotify, ISeeking, IChangeInfo
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;
    HRESULT GetHoldFrameCount(int32_t* count) override;

    bool QueryExtra(REFIID iid, void** out);

private:
    friend class lt::CUnknownImpl<CRegionRender, IRegionRender, IInstantNotify, ISeeking, IChangeInfo>;
    friend class CItemUpdater;
    ~CRegionRender() override;

    // The enabled multi-picture items give way to their page items.
    HRESULT ReplaceMultiPics();
    // Render thread, under the region lock: a source's page items give way to
    // the fresh ones (which are taken out of the list given).
    void ReplaceSourcePages(std::vector<lt::ComPtr<IItem>>& pages);
    // Render thread, under the region lock: the updater learns what is shown.
    void MarkSwitch(CItemPaintInfo* outgoing, CItemPaintInfo* incoming);
    lt::ComPtr<IItem> RecordItem(CItemPaintInfo* record);

    static bool Valid(const CItemPaintInfo* r) {
        return r && r->ready.load() && r->render && LT_SUCCEEDED(r->result);
    }
    int32_t Frames(int32_t ms) const;
    void PrepareRecord(CItemPaintInfo* record, int32_t index, CItemPaintInfo* previous, int32_t startFrame,
                       int32_t startOffset);
    int32_t NextItemAfter(int32_t index);
    bool PlaysSequence(CItemPaintInfo* current);
    void SetWaitEvent();
    lt::ComPtr<IItemPaint> CurrentRender();
    QRect DrawRect();
    HRESULT DrawQuads(const QRect* rects, int count, uint32_t colour);
    void DrawBorder(const QRect& r);
    void DrawEditFrame(const QRect& r);

    lt::ComPtr<IRegion> m_region;
    QRect m_rect;
    std::mutex m_rectLock;  // the drawing rectangle, read by the render thread
    ID3D* m_d3d = nullptr;
    IRenderRecorder* m_recorder = nullptr;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    lt::ComPtr<lt::gfx::IGfxVertexBuffer> m_vertexBuffer;
    std::atomic<int32_t> m_frameCounter{0};
    float m_frameInterval = 40.0f;
    int32_t m_loop = 0;
    int32_t m_realTime = 0;
    QString m_workPath;
    std::atomic<int32_t> m_borderWidth{0};
    std::atomic<uint32_t> m_borderColor{0};
    int32_t m_length = 0;
    std::atomic<int32_t> m_firstDrawPending{1};
    std::atomic<CItemPaintInfo*> m_current{nullptr}, m_next{nullptr}, m_third{nullptr};
    std::list<CItemPaintInfo*> m_retired;
    std::atomic<int32_t> m_playState{kRenderPaused};
    // Lock order: m_lock, then m_rectLock; m_waitLock is taken with neither.
    std::mutex m_lock;  // the region lock: the three records, the retire list, the callback
    // The wait event of a non-real-time render thread, set when no
    // preparation will come.
    bool m_hasWaitEvent = false;
    bool m_waitSet = false;
    std::mutex m_waitLock;
    std::condition_variable m_waitCond;
    IRenderCallBacker* m_callback = nullptr;
    std::unique_ptr<CItemUpdater> m_updater;
    // Where each flagged multi-picture source stood in the item list, for
    // pages of a source whose first generation left none.
    std::vector<std::pair<GUID, int32_t>> m_sourceSlots;
};
