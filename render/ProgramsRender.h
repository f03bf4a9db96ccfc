// CProgramsRender: the root of the multi-program engine. Several programs on
// the engine's one device, each into its own window (the first record's
// through the device's own swap chain, every further one through an
// additional swap chain), with straight and rotated previews and one frame
// per program per pass for the host's receiver.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QWindow>

#include "render/ID3D.h"
#include "render/IProgramRender.h"
#include "render/IRenderEngine.h"

class CDIBBmpAndDC;
namespace lt::xwin {
class ScreenGrab;
}

class CProgramsRender final : public lt::CUnknownImpl<CProgramsRender, IProgramsRender, IScrnBufProvider,
                                                      IInstantNotify, ISeeking, ISpecialRegionChange> {
public:
    struct SProgramRenderInfoEx {
        SProgramRenderInfo info;
        lt::ComPtr<IProgram> program;  // the record's reference
        HRESULT result = S_OK;
        lt::ComPtr<IProgramRender> render;
        lt::ComPtr<lt::gfx::IGfxSwapChain> swapChain;
        lt::ComPtr<lt::gfx::IGfxSurface> readBack;
        std::unique_ptr<CDIBBmpAndDC> bitmap;
        ~SProgramRenderInfoEx();
    };
    struct SPreviewWnd {
        int32_t source = 0;
        QPointer<QWindow> window;
        QWindow* key = nullptr;  // the window as given, for lookups after it is gone
        lt::ComPtr<lt::gfx::IGfxSwapChain> swapChain;
        HRESULT result = S_OK;
        int32_t mode = kRotateNone;
    };

    CProgramsRender();

    HRESULT Init(ID3D* d3d, IRenderRecorder* recorder, int32_t count, const SProgramRenderInfo* programs,
                 float framePeriodMs, int32_t startPosition, int32_t loop, const char16_t* workPath,
                 int32_t realTime);
    void ClearPrograms();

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
    // IProgramsRender
    HRESULT DeliverFrames(int32_t skipped) override;
    HRESULT AddPreviewWnd(int32_t source, QWindow* preview, int32_t mode) override;
    HRESULT UpdatePreviewWnd(int32_t source, QWindow* preview, int32_t mode) override;
    HRESULT RemovePreviewWnd(QWindow* preview) override;
    HRESULT RemoveAllPreviewWnds() override;
    // IScrnBufProvider
    HRESULT EnableBuffer(int32_t enable) override;
    HRESULT SetReceiver(IScrnBufReciever* receiver) override;
    // IInstantNotify, ISeeking
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;
    // ISpecialRegionChange
    HRESULT UpdateSpecialRegion(int32_t program, IRegion* region, const char16_t* text) override;
    HRESULT SetSpecialRegion(int32_t program, IRegion* region) override;
    HRESULT RemoveSpecialRegion(int32_t program, int32_t regionKind) override;

    bool QueryExtra(REFIID iid, void** out);
    int32_t Position() const { return m_position.load(); }

private:
    friend class lt::CUnknownImpl<CProgramsRender, IProgramsRender, IScrnBufProvider, IInstantNotify,
                                  ISeeking, ISpecialRegionChange>;
    ~CProgramsRender() override;

    // One program's part of the pass; a failure that ends the pass.
    HRESULT RenderProgram(SProgramRenderInfoEx& p, uint32_t flags, bool rotated, IScrnBufReciever* receiver);
    HRESULT DrawQuad(lt::gfx::IGfxTexture* texture, const float (&xy)[4][2]);
    bool Deliver(SProgramRenderInfoEx& p, lt::gfx::IGfxSurface* backBuffer, uint32_t flags,
                 IScrnBufReciever* receiver, HRESULT* failure);
    SProgramRenderInfoEx* Program(int32_t index);
    // Program renders whose program is the node's program; 1 when none.
    template <class F>
    HRESULT ForNodeProgram(IPrjNode* node, F call);

    std::atomic<int32_t> m_position{0};
    int32_t m_loop = 1;
    float m_framePeriod = 40.0f;
    int32_t m_realTime = 1;
    ID3D* m_d3d = nullptr;
    IRenderRecorder* m_recorder = nullptr;
    QString m_workPath;
    std::atomic<int32_t> m_state{kRenderPaused};
    IRenderCallBacker* m_callback = nullptr;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    lt::ComPtr<IScrnBufReciever> m_receiver;
    std::vector<std::unique_ptr<SProgramRenderInfoEx>> m_programs;
    std::vector<SPreviewWnd> m_previews;
    std::unique_ptr<lt::xwin::ScreenGrab> m_grab;
    bool m_grabOpened = false;
    // Recursive: the program renders run under it and report through the
    // callback, whose host may call the multi-program render again.
    std::recursive_mutex m_lock;
};
