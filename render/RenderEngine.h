// The render engines: one program, one region or several programs played
// into windows, paced by the frame-pacing thread, with a message timer that
// ticks the render tree on the creating thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include "render/ID3D.h"
#include "render/IProgramRender.h"
#include "render/IRegionRender.h"
#include "render/IRenderEngine.h"

class CD3D;
class CThrdRender;

// The engine's hidden timer on the thread that created it.
class CRenderMsgWnd : public QObject {
public:
    CRenderMsgWnd(IRenderInnerCall* engine, int32_t realTime, float framePeriodMs);
    ~CRenderMsgWnd() override;
    // Forgets the engine: no tick reaches it afterwards, also from a tick
    // that was already queued.
    void Detach();
    int IntervalMs() const { return m_timer.interval(); }

private:
    void Tick();

    QTimer m_timer;
    std::mutex m_lock;
    IRenderInnerCall* m_engine;
};

class CRenderEngine
    : public lt::CUnknownImpl<CRenderEngine, IRenderEngine, IRenderInnerCall, IInstantNotify, ISeeking> {
public:
    // The faces of the kind of engine (QueryFace), for QueryInterface.
    bool QueryExtra(REFIID iid, void** out) { return QueryFace(iid, out); }

    // IRenderEngine
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT GetState(int32_t* state) override;
    HRESULT GetRender(IRender** render) override;
    HRESULT SetFlags(uint32_t set, uint32_t clear) override;
    HRESULT SetCallBacker(IRenderCallBacker* callback) override;
    HRESULT GetCallBacker(IRenderCallBacker** callback) override;
    HRESULT NotifyChange(IPrjNode* node, const char16_t* name, void* buffer, int32_t bufferBytes) override;
    HRESULT NeedDrop(int32_t drop) override;
    // IRenderInnerCall
    HRESULT UiTick() override;
    // IInstantNotify, ISeeking
    HRESULT Notify(IPrjNode* node, const char16_t* name) override;
    HRESULT SetPosition(int32_t frame) override;
    HRESULT GetPosition(int32_t* frame) override;

    // Device, render state and vertex stream on the host window.
    HRESULT CommonInit(QWindow* host, uint32_t flags, float framePeriodMs, int32_t loop, int32_t realTime,
                       IRenderRecorder* recorder);
    // The message timer, then the pacing thread.
    HRESULT Start();

    ID3D* D3D() const;
    CThrdRender* Pacing() const { return m_thread.get(); }
    CRenderMsgWnd* MsgWnd() const { return m_msgWnd.get(); }

    // Public for the reference count's delete; the final engines end first.
    ~CRenderEngine() override;

protected:
    CRenderEngine();
    virtual bool QueryFace(REFIID, void**) { return false; }
    // Before the members go: stops the pacing thread and lets the tree go.
    // The destructor of each final engine calls it, while the whole engine
    // still stands.
    virtual void CloseStep();
    // Ends the pacing thread. At real-time 0 a frame may be waiting for a
    // record that the tree's refresh builds on the owner's thread, which is
    // this one: keep refreshing until the thread has ended.
    void JoinPacing();

    std::unique_ptr<CD3D> m_d3d;
    IRenderRecorder* m_recorder = nullptr;
    QWindow* m_host = nullptr;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    float m_framePeriod = 40.0f;
    int32_t m_loop = 1;
    int32_t m_realTime = 1;
    std::unique_ptr<CThrdRender> m_thread;
    std::unique_ptr<CRenderMsgWnd> m_msgWnd;
    std::atomic<IRenderCallBacker*> m_callback{nullptr};
    lt::ComPtr<IRender> m_root;
    std::atomic<int32_t> m_state{kEngineStopped};
    std::atomic<uint32_t> m_flags{0};
};

// What the one-program and one-region engines share: drawing, presenting
// and reading back the frame themselves, and the one-pass run.
class CRenderEngineSingle : public CRenderEngine, public IScrnBufProvider {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return CRenderEngine::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return CRenderEngine::AddRef(); }
    uint32_t Release() override { return CRenderEngine::Release(); }

    HRESULT DrawFrame() override;
    HRESULT SkipFrame() override;
    HRESULT SetReceiver(IScrnBufReciever* receiver) override;
    HRESULT EnableBuffer(int32_t enable) override;

    // The frame total from the content's length in milliseconds.
    void SetLength(int32_t ms);

protected:
    bool QueryFace(REFIID iid, void** out) override;
    void CloseStep() override;
    // The frames after the drawn one that show the same picture (region
    // engine at real-time 0).
    virtual int32_t HoldCount() { return 0; }
    virtual IUnknown* Node() const = 0;
    lt::ComPtr<IScrnBufReciever> Receiver();
    // Counts the frame and applies the one-pass rule; non-zero: the frame
    // does not proceed.
    HRESULT CountFrame(int32_t* counter);
    void ReadBack(IScrnBufReciever* receiver, int32_t timeMs, int32_t durationMs, HRESULT* failure);

    lt::ComPtr<lt::gfx::IGfxSurface> m_readBack;
    std::mutex m_receiverLock;
    lt::ComPtr<IScrnBufReciever> m_receiver;
    std::atomic<int32_t> m_frameCounter{0};
    int32_t m_frameTotal = 2147483647;
    std::atomic<int32_t> m_runBegun{0};
};

class CRenderEngineProgram final : public CRenderEngineSingle {
public:
    ~CRenderEngineProgram() override { CloseStep(); }
    HRESULT BuildTree(IProgram* program, int32_t programIndex, const char16_t* backPicture,
                      const char16_t* workPath);

protected:
    IUnknown* Node() const override { return m_program.Get(); }
    void CloseStep() override;

private:
    lt::ComPtr<IProgramRender> m_program;
};

class CRenderEngineRegion final : public CRenderEngineSingle {
public:
    ~CRenderEngineRegion() override { CloseStep(); }
    HRESULT BuildTree(IRegion* region, const char16_t* workPath);

protected:
    IUnknown* Node() const override { return m_region.Get(); }
    int32_t HoldCount() override;
    void CloseStep() override;

private:
    lt::ComPtr<IRegionRender> m_region;
    lt::ComPtr<IChangeInfo> m_changeInfo;
};

class CRenderEnginePrograms final : public CRenderEngine,
                                    public IScrnBufProvider,
                                    public ISpecialRegionChange,
                                    public IPreviewWnd {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return CRenderEngine::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return CRenderEngine::AddRef(); }
    uint32_t Release() override { return CRenderEngine::Release(); }
    ~CRenderEnginePrograms() override { CloseStep(); }

    HRESULT BuildTree(int32_t count, const SProgramRenderInfo* programs, const char16_t* workPath);

    HRESULT DrawFrame() override;
    HRESULT SkipFrame() override;
    HRESULT SetReceiver(IScrnBufReciever* receiver) override;
    HRESULT EnableBuffer(int32_t enable) override;
    HRESULT UpdateSpecialRegion(int32_t program, IRegion* region, const char16_t* text) override;
    HRESULT SetSpecialRegion(int32_t program, IRegion* region) override;
    HRESULT RemoveSpecialRegion(int32_t program, int32_t regionKind) override;
    HRESULT AddPreviewWnd(int32_t source, QWindow* preview, int32_t mode) override;
    HRESULT UpdatePreviewWnd(int32_t source, QWindow* preview, int32_t mode) override;
    HRESULT RemovePreviewWnd(QWindow* preview) override;
    HRESULT RemoveAllPreviewWnds() override;

protected:
    bool QueryFace(REFIID iid, void** out) override;
    void CloseStep() override;

private:
    lt::ComPtr<IProgramsRender> m_programs;
};
