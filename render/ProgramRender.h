// CProgramRender: plays one program's visible pages in turn, the next page
// built ahead on the interface thread and switched in on the render thread
// at its planned frame; the table cloth for a program without visible
// pages; the notice and score regions above.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <vector>

#include "render/ID3D.h"
#include "render/IPageRender.h"
#include "render/IProgramRender.h"
#include "render/IRegionRender.h"
#include "showmodel/PrjNode.h"

class CProgramRender final
    : public lt::CUnknownImpl<CProgramRender, IProgramRender, IInstantNotify, ISeeking> {
public:
    // One page instance and its window of the frame counter.
    struct CRenderInfo {
        lt::ComPtr<IPageRender> render;
        int32_t index = -1;
        int32_t startOffset = 0;
        int32_t startFrame = 0;
        int32_t endFrame = 0;
        std::atomic<int32_t> ready{0};
        HRESULT result = S_OK;
    };

    CProgramRender();

    HRESULT Create(IProgram* program, int32_t programIndex, const QString* backPicture, ID3D* d3d,
                   IRenderRecorder* recorder, float frameInterval, int32_t startOffset, int32_t loop,
                   const QString* workPath, int32_t realTime);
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
    // IProgramRender
    IProgram* GetProgram() override;
    HRESULT UpdateSpecialRegion(IRegion* region, const char16_t* name) override;
    HRESULT SetSpecialRegion(IRegion* region) override;
    HRESULT RemoveSpecialRegion(int32_t regionType) override;
    // IInstantNotify, ISeeking
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;

    bool QueryExtra(REFIID iid, void** out);

private:
    friend class lt::CUnknownImpl<CProgramRender, IProgramRender, IInstantNotify, ISeeking>;
    ~CProgramRender() override;

    static bool Valid(const CRenderInfo* r) {
        return r && r->ready.load() && r->render && LT_SUCCEEDED(r->result);
    }
    int32_t Frames(int32_t ms) const;
    void BuildPage(CRenderInfo* record, IPage* page);
    // The table cloth of the program's size with the text, as the
    // placeholder item's pixels and a render for it.
    HRESULT MakePlaceholder(const QString& text, lt::ComPtr<IItemPaint>* out);
    lt::ComPtr<IRegionRender>* SpecialSlot(int32_t type);
    void ReleaseRetired();
    // The current page render when it plays the node's page; the caller
    // holds the program lock.
    IPageRender* CurrentRenderOf(IPrjNode* node);

    // What the render thread draws besides the pages: copied out under the
    // short slot lock, so the render thread never waits while the interface
    // thread holds the program lock to build a page.
    struct SDrawn {
        lt::ComPtr<IItemPaint> placeholder;
        lt::ComPtr<IRegionRender> notice, score;
    };
    SDrawn Drawn();

    lt::ComPtr<IProgram> m_program;
    lt::ComPtr<IItem> m_placeholderItem;
    lt::ComPtr<IItemPaint> m_placeholder;
    std::atomic<int32_t> m_playState{kRenderPaused};
    ID3D* m_d3d = nullptr;
    IRenderRecorder* m_recorder = nullptr;
    std::atomic<int32_t> m_frameCounter{0};
    float m_frameInterval = 40.0f;
    int32_t m_realTime = 1;
    int32_t m_loop = 0;
    QString m_workPath;
    QString m_backPicture;
    bool m_hasBackPicture = false;
    int32_t m_lookAhead = 250;
    int32_t m_length = 0;
    std::atomic<CRenderInfo*> m_current{nullptr}, m_next{nullptr};
    std::list<CRenderInfo*> m_retired;
    std::vector<lt::ComPtr<IRegion>> m_specialCopies;
    lt::ComPtr<IRegionRender> m_notice, m_score;
    IRenderCallBacker* m_callback = nullptr;
    // Lock order: m_lock, then m_slotLock.
    std::mutex m_lock;      // the program lock: records, retire list, special copies, callback
    std::mutex m_slotLock;  // the placeholder, notice and score render pointers
};
