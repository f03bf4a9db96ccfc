// CPageRender: one page instance. Fills the program's area with the page's
// background colour or picture, plays its background audio and draws its
// shown regions from the back layer to the front.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "render/ID3D.h"
#include "render/IPageRender.h"
#include "render/IRegionRender.h"
#include "showmodel/PrjNode.h"

class CPageRender final : public lt::CUnknownImpl<CPageRender, IPageRender, IInstantNotify, ISeeking> {
public:
    CPageRender();

    HRESULT Create(IPage* page, ID3D* d3d, IRenderRecorder* recorder, float frameInterval,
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
    // IPageRender
    IPage* GetPage() override;
    // IInstantNotify, ISeeking
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;

    bool QueryExtra(REFIID iid, void** out);

private:
    friend class lt::CUnknownImpl<CPageRender, IPageRender, IInstantNotify, ISeeking>;
    ~CPageRender() override;

    using RegionList = std::vector<lt::ComPtr<IRegionRender>>;
    // The region renders as the render thread walks them: a copy taken under
    // the page lock, so a re-sort on the interface thread never moves the
    // list under a region's PrepareFrame (which may wait for that thread).
    RegionList Regions();
    lt::ComPtr<IAudioItemPaint> Audio();
    HRESULT Switch(int32_t state, HRESULT (IRender::*op)());
    static void SortByLayer(RegionList& list);
    HRESULT MakeBackgroundRender(lt::ComPtr<IItemPaint>* out);
    QRect ProgramRect();

    IPage* m_page = nullptr;  // not add-refed: the program render keeps the program
    std::atomic<int32_t> m_frameCounter{0};
    int32_t m_loop = 0;
    QString m_workPath;
    float m_frameInterval = 40.0f;
    int32_t m_realTime = 1;
    std::atomic<int32_t> m_playState{kRenderPaused};
    ID3D* m_d3d = nullptr;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    IRenderRecorder* m_recorder = nullptr;
    std::atomic<uint32_t> m_bgColor{0};
    lt::ComPtr<IItem> m_bgItem;
    lt::ComPtr<IItemPaint> m_bgRender;
    lt::ComPtr<IAudioItemPaint> m_audioRender;
    IRenderCallBacker* m_callback = nullptr;
    std::mutex m_lock;  // the page lock: background and audio renders, callback, region order
    RegionList m_regions;
};
