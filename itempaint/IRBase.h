// CIRBase: what every item renderer shares. The texture and its drawing
// attributes, the frame counter and play state, play logging to the host's
// recorder, and the entrance, stay and exit effects built from the item's
// effect set. A subclass loads its content into the texture (Load) and names
// its item (GetItem).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <QtCore/QRect>
#include <QtCore/QString>

#include "effect/Effect.h"
#include "itempaint/IItemPaint.h"
#include "itempaint_export.h"
#include "lt/frames.h"
#include "render/ID3D.h"

class ITEMPAINT_EXPORT CIRBase
    : public lt::CUnknownImpl<CIRBase, IItemPaint, IRenderTextureProvider, IInstantNotify, ISeeking> {
public:
    // One effect of the item: drawn by its render on the frames [first, end).
    struct CEffRenderInfo {
        virtual ~CEffRenderInfo() = default;
        lt::ComPtr<IEffRender> render;
        int32_t first = 0;
        int32_t end = 0;
        lt::ComPtr<IEffData> data;
    };
    struct CEffRenderInfoNormal : CEffRenderInfo {
        CEffRenderInfoNormal();
        lt::ComPtr<INormalEff> normal;
    };
    struct CEffRenderInfoStay : CEffRenderInfo {
        CEffRenderInfoStay();
        lt::ComPtr<IStayEff> stay;
    };

    // Construction leaves one reference, owned by the creator.
    CIRBase();
    CIRBase(const CIRBase&) = delete;
    CIRBase& operator=(const CIRBase&) = delete;

    // IRender, the base of IItemPaint, for QueryInterface.
    bool QueryExtra(REFIID iid, void** out);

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

    // IItemPaint (Load and GetItem are the subclass's)
    int32_t HasTexture() override;
    HRESULT CreateTexture() override;
    HRESULT ReleaseTexture() override;
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    HRESULT ResetFrameCounter() override;
    int32_t IsContentStatic() override;
    int32_t IsFirstDrawPending() override;
    HRESULT Close() override;
    int32_t IsRecordable() override;
    void SetRecordable(int32_t flag) override;

    // IRenderTextureProvider, IInstantNotify, ISeeking
    HRESULT GetRenderTexture(lt::gfx::IGfxTexture** texture, float* centreU, float* centreV,
                             int32_t* mirrorMode, int32_t* glare, uint8_t* alpha) override;
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;

    // Prepares one play of the item. 0xE0830002 for a null item or device
    // wrapper; the wrapper's status without device or vertex buffer; 1 when an
    // effect render could not be made (the item plays without it).
    virtual HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                           float frameInterval, int32_t startFrame, int32_t reserved1,
                           const QString& basePath, int32_t reserved2);
    // Copies one drawing attribute from the changed item; 1 for a name the
    // base does not handle.
    virtual HRESULT OnPropertyChanged(IItem* changed, const char16_t* name);
    virtual HRESULT OnPlayStart();
    // u and v of the corners top-left, top-right, bottom-left, bottom-right,
    // under the item's mirror mode.
    virtual void GetTexCoords(float* u0, float* v0, float* u1, float* v1, float* u2, float* v2, float* u3,
                              float* v3);

    static uint32_t SwapRedBlue(uint32_t colour);

    // The effect states, for inspection.
    const CEffRenderInfo* EntranceEffect() const { return m_entrance.get(); }
    const CEffRenderInfo* StayEffect() const { return m_stay.get(); }
    const CEffRenderInfo* ExitEffect() const { return m_exit.get(); }
    const CEffRenderInfo* CurrentEffect() const { return m_current; }
    int32_t FrameCounter() const { return m_frameCounter.load(); }
    int32_t PlayState() const { return m_playState; }
    const GUID& Id() const { return m_id; }

    // Public for the reference count's delete; subclasses end first.
    ~CIRBase() override;

protected:
    void SetTextureSize();
    // Live pictures (desktop, web page): the content size, the texture size
    // by the device's rule and the coordinates that show only the content.
    void SetContentSize(int32_t width, int32_t height);
    // Load of a live picture: 1 when a texture of that content size exists;
    // no texture for a side below 1.
    HRESULT LoadContentTexture(int32_t width, int32_t height);
    // Before a capture: a texture of that content size, made anew when the
    // size changed. S_FALSE (no texture) for a side below 1.
    HRESULT PrepareContentTexture(int32_t width, int32_t height);
    // The item behind a renderer's data face; 0xE0830002 for a null out
    // pointer, E_FAIL without a face.
    static HRESULT ItemOfFace(IUnknown* face, IItem** item);
    // A system-memory surface into level 0 of the texture (null: the own one).
    HRESULT CopySurfaceToTexture(lt::gfx::IGfxSurface* source, const RECT* sourceRect, const POINT* destPoint,
                                 lt::gfx::IGfxTexture* texture);
    // Opaque black over level 0.
    HRESULT ClearTexture();
    bool Playing() const { return m_playState == kRenderPlaying; }
    void CountFrame();

    std::atomic<int32_t> m_frameCounter{0};
    int32_t m_contentStatic = 0;
    std::atomic<int32_t> m_firstDrawPending{1};
    float m_frameInterval = 40.0f;
    QRect m_rect;
    QString m_basePath;
    ID3D* m_d3d = nullptr;
    IRenderRecorder* m_recorder = nullptr;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    lt::ComPtr<lt::gfx::IGfxVertexBuffer> m_vertexBuffer;
    lt::ComPtr<lt::gfx::IGfxTexture> m_texture;
    uint32_t m_textureUsage = 0;
    lt::gfx::Format m_textureFormat = lt::gfx::Format::A8R8G8B8;
    lt::gfx::Pool m_texturePool = lt::gfx::Pool::Default;
    HRESULT m_textureStatus = S_OK;
    int32_t m_contentWidth = 0, m_contentHeight = 0;
    int32_t m_textureWidth = 0, m_textureHeight = 0;
    float m_u0 = 0, m_u1 = 1.0f, m_v0 = 0, m_v1 = 1.0f;
    int32_t m_playState = kRenderPaused;
    int32_t m_loaded = 0;
    int32_t m_recordable = 0;
    int32_t m_playTime = 0;
    // Recursive: Play runs the subclass's Load and OnPlayStart under it, and
    // subclasses call Play, Pause and Stop of this base from their own.
    std::recursive_mutex m_renderLock;
    int32_t m_reserved1 = 1, m_reserved2 = 1;
    IRenderCallBacker* m_callback = nullptr;

private:
    std::unique_ptr<CEffRenderInfo> MakeEffect(bool stay, int32_t direction, int32_t frames,
                                               const struct SEffectInfo* info, int32_t first, int32_t end,
                                               int32_t renderStart);
    HRESULT DrawQuad(const QRect& r, const SRectList* list);

    GUID m_id;
    CEffRenderInfo* m_current = nullptr;  // the render thread's (PrepareFrame)
    std::unique_ptr<CEffRenderInfo> m_entrance, m_stay, m_exit;
};
