/*
 * Builds and drives the playback engines for one program, one region or several programs. A
 * factory creates the engine, sets its callback, opens the device, builds the render tree and only
 * then starts the message timer and the pacing thread, because both call into that tree. The timer
 * feeds RefreshContent, while DrawFrame and SkipFrame prepare the tree and advance it by a frame.
 * The single engines also count frames against the content's length, announce the start and end of
 * a run and hand finished pictures to a receiver; the several-programs engine passes such work on
 * to its tree. Closing joins the pacing thread before any part of the tree is dropped.
 */
#include "RenderEngine.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QThread>

#include "D3D.h"
#include "showmodel/PrjNode.h"
#include "zk4common/UserThread.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// Frame total for a looping engine whose tree could not be built. CountFrame returns before
// comparing totals when looping, so the value only has to be one that no run reaches.
constexpr int32_t kNoTotal = 2147483647;
constexpr Color kOpaqueBlack = 0xFF000000;

// A null pointer becomes a null QString. The BuildTree methods still test the raw pointer
// themselves, so that "not given" reaches the tree as nullptr and not as an empty string.
QString FromUtf16(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

// The random transition choice draws from the C library's generator.
void SeedRandom() {
    // A decimal number in LT_RENDER_SEED makes the sequence of random choices repeatable. An
    // unset, empty or non-numeric value leaves fixed false, and the clock supplies the seed.
    bool fixed = false;
    const uint seed = qEnvironmentVariable("LT_RENDER_SEED").toUInt(&fixed);
    if (fixed) {
        std::srand(seed);
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::srand(unsigned(ms.count()));
}

// Last step of each factory. The query takes the caller's own reference, so the engine outlives
// the factory's local ComPtr; on failure *out stays untouched and that ComPtr drops the half-built
// engine.
template <class E>
HRESULT Finish(ComPtr<E>& engine, HRESULT hr, IRenderEngine** out) {
    if (LT_FAILED(hr)) return hr;
    IRenderEngine* face = nullptr;
    hr = engine->QueryInterface(IID_IRenderEngine, reinterpret_cast<void**>(&face));
    if (LT_FAILED(hr)) return hr;
    *out = face;
    return S_OK;
}

}  // namespace

// ---- message timer ----

CRenderMsgWnd::CRenderMsgWnd(IRenderInnerCall* engine, int32_t realTime, float framePeriodMs)
    : m_engine(engine) {
    m_timer.setTimerType(Qt::PreciseTimer);
    // In real time one tick comes per frame: 40.0 gives 40 ms, while 0.5 truncates to 0 and is
    // raised to 1. Otherwise frames are not tied to the clock, so ticks come every millisecond to
    // keep preparation up with drawing.
    m_timer.setInterval(realTime ? std::max(1, int(framePeriodMs)) : 1);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer.start();
}

CRenderMsgWnd::~CRenderMsgWnd() {
    Detach();
}

// Takes the same lock that Tick holds during UiTick, so it waits for a running tick, and once it
// returns no later tick reaches the engine. A tick must therefore not lead back here on its own
// thread.
void CRenderMsgWnd::Detach() {
    std::lock_guard lock(m_lock);
    m_engine = nullptr;
}

void CRenderMsgWnd::Tick() {
    std::lock_guard lock(m_lock);
    if (m_engine) m_engine->UiTick();
}

// ---- common base ----

CRenderEngine::CRenderEngine() = default;

CRenderEngine::~CRenderEngine() {
    // The pacing thread goes first because it holds a raw pointer to this engine and draws through
    // the tree and device released below.
    m_thread.reset();
    if (m_msgWnd) {
        // Detaching comes before deletion because deleteLater only queues the work: the timer may
        // still fire on its own thread after this engine is gone. A QObject with a live timer must
        // be destroyed on the thread it belongs to, hence the two ways.
        m_msgWnd->Detach();
        CRenderMsgWnd* w = m_msgWnd.release();
        if (w->thread() == QThread::currentThread())
            delete w;
        else
            w->deleteLater();
    }
    // The tree was built with a raw ID3D pointer, so m_d3d has to be the last to go.
    m_root.Reset();
    m_device.Reset();
    m_d3d.reset();
}

ID3D* CRenderEngine::D3D() const {
    return m_d3d.get();
}

// Ends the pacing thread without starving it. Outside real time the render thread may be waiting
// for an item that only RefreshContent prepares, and the timer cannot fire while this call
// occupies its thread. End therefore runs on a helper thread while this one keeps refreshing the
// tree every millisecond. In real time, or with no tree, there is no such wait and a plain reset
// is enough.
void CRenderEngine::JoinPacing() {
    if (!m_thread) return;
    if (m_realTime || !m_root) {
        m_thread.reset();
        return;
    }
    std::atomic<bool> ended{false};
    std::thread joiner([&] {
        m_thread->End();
        ended = true;
    });
    while (!ended.load()) {
        m_root->RefreshContent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The helper uses m_thread and the local flag by reference, so it must be joined before either
    // disappears.
    joiner.join();
    m_thread.reset();
}

void CRenderEngine::CloseStep() {
    JoinPacing();
}

// Must succeed before BuildTree, which passes m_d3d and the values stored here on to the tree. An
// early return leaves whatever was created to the destructor.
HRESULT CRenderEngine::CommonInit(QWindow* host, uint32_t flags, float framePeriodMs, int32_t loop,
                                  int32_t realTime, IRenderRecorder* recorder) {
    m_flags = flags;
    m_loop = loop;
    m_host = host;
    m_framePeriod = framePeriodMs;
    m_realTime = realTime;
    m_recorder = recorder;
    m_d3d = std::make_unique<CD3D>();
    HRESULT hr = m_d3d->Init(host, 0, SwapEffect::Copy, 0, Format::Unknown, 0, 0, 0, 0, 0);
    if (LT_FAILED(hr)) return hr;
    hr = m_d3d->GetDevice(m_device.Put());
    if (LT_FAILED(hr)) return hr;
    return PrepareDeviceForPlayback(*m_d3d);
}

HRESULT CRenderEngine::Start() {
    // The message timer is a QTimer and needs Qt's event handling, so without an application
    // object the start is refused before anything is created.
    if (!QCoreApplication::instance()) return lt::E_CREATEWND;
    try {
        m_msgWnd =
            std::make_unique<CRenderMsgWnd>(static_cast<IRenderInnerCall*>(this), m_realTime, m_framePeriod);
        m_thread = std::make_unique<CThrdRender>(static_cast<IRenderInnerCall*>(this));
    } catch (const std::exception&) {
        return lt::E_CREATEWND;
    }
    const HRESULT hr = m_thread->Init(m_framePeriod, m_realTime);
    if (LT_FAILED(hr)) return hr;
    // Begin comes last, when the period and mode are set and the tree is built. Drawing in the
    // single engines still waits for Play, since their DrawFrame returns S_FALSE in any state but
    // playing.
    m_thread->Begin(1);
    return S_OK;
}

// Repeated calls succeed without touching the tree. The state changes only after the tree has
// agreed to play, so a failed call can be tried again. An engine without a tree also plays and
// shows black.
HRESULT CRenderEngine::Play() {
    if (m_state.load() == kEnginePlaying) return S_OK;
    if (!m_thread) return lt::E_NOTINIT;
    if (m_root) {
        const HRESULT hr = m_root->Play();
        if (LT_FAILED(hr)) return hr;
    }
    m_state = kEnginePlaying;
    return S_OK;
}

// Only real-time engines can be stopped this way. The state becomes stopped even if the tree's
// Pause fails, and that failure is returned.
HRESULT CRenderEngine::Stop() {
    if (!m_realTime) return lt::E_NOIMPLEMENT;
    if (m_state.load() == kEngineStopped) return S_OK;
    const HRESULT hr = m_root ? m_root->Pause() : S_OK;
    m_state = kEngineStopped;
    return hr;
}

HRESULT CRenderEngine::GetState(int32_t* state) {
    if (!state) return lt::E_PARAM;
    *state = m_state.load();
    return S_OK;
}

HRESULT CRenderEngine::GetRender(IRender** render) {
    if (!render) return lt::E_PARAM;
    if (!m_root) return lt::E_UNKNOWN;
    return m_root.CopyTo(render);
}

HRESULT CRenderEngine::SetFlags(uint32_t set, uint32_t clear) {
    uint32_t f = m_flags.load();
    // Retries until no other thread has changed the flags in between; a failed exchange reloads f.
    // A bit named in both masks ends up cleared: flags 1 with set 6 and clear 2 give 7 & ~2 = 5.
    while (!m_flags.compare_exchange_weak(f, (f | set) & ~clear)) {
    }
    return S_OK;
}

// Factories call this before BuildTree, which hands the stored callback to the new tree. Once a
// tree exists, the change is passed on to it directly.
HRESULT CRenderEngine::SetCallBacker(IRenderCallBacker* callback) {
    m_callback = callback;
    if (m_root) m_root->SetCallBacker(callback);
    return S_OK;
}

HRESULT CRenderEngine::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    *callback = m_callback.load();
    return S_OK;
}

// Always reports S_OK: the result of the tree's query is dropped, and with no tree the buffer is
// left as the caller filled it.
HRESULT CRenderEngine::NotifyChange(IPrjNode* node, const char16_t* name, void* buffer, int32_t bufferBytes) {
    if (m_root) m_root->GetRuntimeValue(node, name, buffer, bufferBytes);
    return S_OK;
}

HRESULT CRenderEngine::NeedDrop(int32_t drop) {
    if (m_thread) m_thread->NeedDrop(drop);
    return S_OK;
}

HRESULT CRenderEngine::UiTick() {
    return m_root ? m_root->RefreshContent() : S_FALSE;
}

// E_NOTINIT means there is no tree, while S_FALSE means the tree does not offer the needed
// interface. The two position methods below follow the same rule.
HRESULT CRenderEngine::Notify(IPrjNode* node, const char16_t* name) {
    if (!m_root) return lt::E_NOTINIT;
    ComPtr<IInstantNotify> notify;
    if (LT_FAILED(m_root->QueryInterface(IID_IInstantNotify, reinterpret_cast<void**>(notify.Put()))))
        return S_FALSE;
    return notify->Notify(node, name);
}

HRESULT CRenderEngine::SetPosition(int32_t frame) {
    if (!m_root) return lt::E_NOTINIT;
    ComPtr<ISeeking> seek;
    if (LT_FAILED(m_root->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put())))) return S_FALSE;
    return seek->SetPosition(frame);
}

HRESULT CRenderEngine::GetPosition(int32_t* frame) {
    if (!m_root) return lt::E_NOTINIT;
    ComPtr<ISeeking> seek;
    if (LT_FAILED(m_root->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put())))) return S_FALSE;
    return seek->GetPosition(frame);
}

// ---- one program, one region ----

bool CRenderEngineSingle::QueryFace(REFIID iid, void** out) {
    if (iid != IID_IScrnBufProvider) return false;
    *out = static_cast<IScrnBufProvider*>(this);
    return true;
}

void CRenderEngineSingle::SetLength(int32_t ms) {
    // Rounds to the nearest whole frame, halves upwards: 10000 ms at 40 ms per frame is 250
    // frames, and 100 ms is 2.5, which becomes 3.
    m_frameTotal = int32_t(std::lround(double(ms) / double(m_framePeriod)));
}

// Returns a counted copy, so callers can use the receiver without holding the lock while
// SetReceiver swaps it on another thread.
ComPtr<IScrnBufReciever> CRenderEngineSingle::Receiver() {
    std::lock_guard lock(m_receiverLock);
    return m_receiver;
}

HRESULT CRenderEngineSingle::SetReceiver(IScrnBufReciever* receiver) {
    // Declared outside the locked block because the last release may run the receiver's
    // destructor, which must not happen while Receiver() is blocked.
    ComPtr<IScrnBufReciever> old;
    {
        std::lock_guard lock(m_receiverLock);
        if (m_receiver.Get() == receiver) return S_FALSE;
        old = std::move(m_receiver);
        m_receiver = ComPtr<IScrnBufReciever>(receiver);
    }
    return S_FALSE;  // the old one goes with `old`, outside the lock
}

HRESULT CRenderEngineSingle::EnableBuffer(int32_t enable) {
    IUnknown* node = Node();
    if (!node) return S_FALSE;
    ComPtr<IScrnBufProvider> provider;
    const HRESULT hr = node->QueryInterface(IID_IScrnBufProvider, reinterpret_cast<void**>(provider.Put()));
    if (LT_FAILED(hr)) return hr;
    return provider->EnableBuffer(enable);
}

// Counts drawn and skipped frames alike, and S_OK means the frame is to be played. With a total of
// 250, count 1 sends OnBegin, counts up to 250 pass, 251 sends OnEnd and pauses the tree, and
// later ones just return S_FALSE. A looping run is counted but has no begin or end.
HRESULT CRenderEngineSingle::CountFrame(int32_t* counter) {
    const int32_t c = m_frameCounter.fetch_add(1) + 1;
    *counter = c;
    if (m_loop) return S_OK;
    if (c == 1) {
        if (auto r = Receiver()) r->OnBegin();
        m_runBegun = 1;
        return S_OK;
    }
    if (c <= m_frameTotal) return S_OK;
    if (c == m_frameTotal + 1) {
        if (auto r = Receiver()) r->OnEnd();
        m_runBegun = 0;
        if (m_root) m_root->Pause();
    }
    return S_FALSE;
}

// Copies the render target into a system-memory surface that is kept for later frames. Only a
// failure to get or describe the target is reported through failure. If the copy or lock fails,
// the receiver still gets a call with no data, so its timeline has no gap.
void CRenderEngineSingle::ReadBack(IScrnBufReciever* receiver, int32_t timeMs, int32_t durationMs,
                                   HRESULT* failure) {
    ComPtr<IGfxSurface> target;
    SurfaceDesc desc;
    HRESULT hr = m_device->GetRenderTarget(0, target.Put());
    if (LT_SUCCEEDED(hr)) hr = target->GetDesc(&desc);
    if (LT_FAILED(hr)) {
        *failure = hr;
        return;
    }
    bool delivered = false;
    if (!m_readBack && LT_FAILED(m_device->CreateOffscreenPlainSurface(
                           desc.width, desc.height, Format::X8R8G8B8, Pool::SystemMem, m_readBack.Put())))
        m_readBack.Reset();
    if (m_readBack && LT_SUCCEEDED(m_device->GetRenderTargetData(target.Get(), m_readBack.Get()))) {
        LockedRect locked;
        if (LT_SUCCEEDED(m_readBack->LockRect(&locked, nullptr, 0))) {
            // The size uses the pitch, which may be larger than width times 4 bytes. The pointer
            // is good only during this call, because the surface is unlocked right after it.
            receiver->OnFrame(0, static_cast<const uint8_t*>(locked.bits),
                              locked.pitch * int32_t(desc.height), timeMs, durationMs);
            delivered = true;
        }
        m_readBack->UnlockRect();
    }
    if (!delivered) receiver->OnFrame(0, nullptr, 0, timeMs, durationMs);
}

HRESULT CRenderEngineSingle::DrawFrame() {
    if (m_state.load() != kEnginePlaying) return S_FALSE;
    int32_t c = 0;
    // Counting comes before any device work, so a frame past the end is neither cleared nor
    // presented and the last picture stays.
    if (HRESULT r = CountFrame(&c); r != S_OK) return r;
    // One reference is held for the whole frame, so a receiver replaced meanwhile stays alive
    // until its OnFrame has returned.
    const ComPtr<IScrnBufReciever> receiver = Receiver();
    HRESULT hr = m_device->BeginScene();
    if (LT_FAILED(hr)) return hr;
    const uint32_t flags = m_flags.load();
    bool drawn = false;
    if (m_root) {
        m_root->PrepareFrame();
        drawn = LT_SUCCEEDED(m_root->Render(flags));
    }
    if (!drawn) m_d3d->Clear(kOpaqueBlack);
    // Asked after Render, so the answer belongs to the picture just drawn.
    const int32_t hold = HoldCount();
    m_device->EndScene();

    HRESULT failure = S_OK;
    if (!(m_flags.load() & RenderFlags::NoOutput)) {
        m_device->Present(nullptr, nullptr, nullptr, 0);
        if (receiver) {
            // Counts start at 1, so the first frame has time 0. With a 40 ms period and a hold of
            // 24, frame 1 is delivered as time 0 lasting 25 * 40 = 1000 ms.
            const int32_t timeMs = int32_t(float(c - 1) * m_framePeriod);
            const int32_t durationMs = int32_t(float(hold + 1) * m_framePeriod);
            ReadBack(receiver.Get(), timeMs, durationMs, &failure);
        }
    }
    // Moves the count and the tree over the frames that the held picture already covers. After a
    // hold of 24 on frame 1 the next drawn frame is number 26, at 1000 ms, exactly where the
    // delivered duration ended.
    for (int32_t k = 0; k < hold; ++k) SkipFrame();
    return LT_FAILED(failure) ? failure : S_FALSE;
}

// Advances the run without drawing. PrepareFrame still has to come first, as in DrawFrame, and a
// skipped frame can be the one that ends the run.
HRESULT CRenderEngineSingle::SkipFrame() {
    if (m_state.load() != kEnginePlaying) return S_FALSE;
    int32_t c = 0;
    if (HRESULT r = CountFrame(&c); r != S_OK) return r;
    if (!m_root) return S_FALSE;
    m_root->PrepareFrame();
    return m_root->SkipFrame();
}

void CRenderEngineSingle::CloseStep() {
    // Set before the join so that frames still requested meanwhile return at once and are no
    // longer counted.
    m_state = kEngineClosing;
    JoinPacing();
    // Covers a run closed midway. A run that reached its end has already cleared m_runBegun, so
    // OnEnd is not sent twice. With the pacing thread joined, no frame can follow it.
    if (auto r = Receiver(); r && m_runBegun.load()) r->OnEnd();
    m_runBegun = 0;
    if (m_root) m_root->Stop();
}

HRESULT CRenderEngineProgram::BuildTree(IProgram* program, int32_t programIndex, const char16_t* backPicture,
                                        const char16_t* workPath) {
    const QString back = FromUtf16(backPicture), work = FromUtf16(workPath);
    const HRESULT hr = CreateProgramRender(
        m_program.Put(), program, programIndex, backPicture ? &back : nullptr, m_d3d.get(), m_recorder,
        m_framePeriod, 0, m_loop, workPath ? &work : nullptr, m_realTime, m_callback.load());
    // A looping engine goes on without a tree: m_root stays null and DrawFrame clears each frame
    // to black.
    if (LT_FAILED(hr)) {
        m_program.Reset();
        // A one-pass run of black frames would never end.
        if (!m_loop) return hr;
        m_frameTotal = kNoTotal;
        return S_OK;
    }
    const HRESULT q = m_program->QueryInterface(IID_IRender, reinterpret_cast<void**>(m_root.Put()));
    if (LT_FAILED(q)) return q;
    SetLength(program->GetDuration());
    return S_OK;
}

void CRenderEngineProgram::CloseStep() {
    // The base step still uses the tree for the join and for Stop, so the typed pointer is
    // released only afterwards.
    CRenderEngineSingle::CloseStep();
    m_program.Reset();
}

HRESULT CRenderEngineRegion::BuildTree(IRegion* region, const char16_t* workPath) {
    const QString work = FromUtf16(workPath);
    HRESULT hr = CreateRegionRender(m_region.Put(), region, m_d3d.get(), m_recorder, m_framePeriod, 0, m_loop,
                                    workPath ? &work : nullptr, m_realTime, m_callback.load());
    if (LT_FAILED(hr)) {
        m_region.Reset();
        if (!m_loop) return hr;
        m_frameTotal = kNoTotal;
        return S_OK;
    }
    hr = m_region->QueryInterface(IID_IRender, reinterpret_cast<void**>(m_root.Put()));
    if (LT_FAILED(hr)) return hr;
    hr = m_region->QueryInterface(IID_IChangeInfo, reinterpret_cast<void**>(m_changeInfo.Put()));
    if (LT_FAILED(hr)) return hr;
    SetLength(region->GetDuration());
    return S_OK;
}

// Number of further frames that would show the same picture. In real time it is always 0, so every
// frame is drawn at its own moment; a failed query or a negative count also means no hold.
int32_t CRenderEngineRegion::HoldCount() {
    if (m_realTime || !m_changeInfo) return 0;
    int32_t k = 0;
    if (LT_FAILED(m_changeInfo->GetHoldFrameCount(&k)) || k < 0) return 0;
    return k;
}

void CRenderEngineRegion::CloseStep() {
    CRenderEngineSingle::CloseStep();
    m_changeInfo.Reset();
    m_region.Reset();
}

// ---- several programs ----

bool CRenderEnginePrograms::QueryFace(REFIID iid, void** out) {
    // Each interface needs its own cast: the bases of this class sit at different addresses, and a
    // void pointer carries no adjustment.
    if (iid == IID_IScrnBufProvider)
        *out = static_cast<IScrnBufProvider*>(this);
    else if (iid == IID_ISpecialRegionChange)
        *out = static_cast<ISpecialRegionChange*>(this);
    else if (iid == IID_IPreviewWnd)
        *out = static_cast<IPreviewWnd*>(this);
    else
        return false;
    return true;
}

// Unlike the single engines, a failure here is returned even when looping; there is no black
// fallback.
HRESULT CRenderEnginePrograms::BuildTree(int32_t count, const SProgramRenderInfo* programs,
                                         const char16_t* workPath) {
    HRESULT hr = CreateProgramsRender(m_programs.Put(), m_d3d.get(), m_recorder, count, programs,
                                      m_framePeriod, 0, m_loop, workPath, m_realTime, m_callback.load());
    if (LT_FAILED(hr)) return hr;
    return m_programs->QueryInterface(IID_IRender, reinterpret_cast<void**>(m_root.Put()));
}

// Has no play-state check, frame count or scene handling of its own, unlike the single engines:
// the tree's result goes straight back to the caller.
HRESULT CRenderEnginePrograms::DrawFrame() {
    if (!m_programs) return S_FALSE;
    m_programs->PrepareFrame();
    return m_programs->Render(m_flags.load());
}

HRESULT CRenderEnginePrograms::SkipFrame() {
    if (!m_programs) return S_FALSE;
    m_programs->PrepareFrame();
    return m_programs->SkipFrame();
}

// Fetches one interface of the tree for the length of a single call. Without a tree the result is
// E_FAIL, and if the tree lacks the interface, the query's own error is returned.
template <class I, class F>
static HRESULT Forward(IProgramsRender* programs, REFIID iid, F call) {
    if (!programs) return E_FAIL;
    ComPtr<I> face;
    const HRESULT hr = programs->QueryInterface(iid, reinterpret_cast<void**>(face.Put()));
    if (LT_FAILED(hr)) return hr;
    return call(face.Get());
}

HRESULT CRenderEnginePrograms::SetReceiver(IScrnBufReciever* receiver) {
    return Forward<IScrnBufProvider>(m_programs.Get(), IID_IScrnBufProvider,
                                     [&](IScrnBufProvider* p) { return p->SetReceiver(receiver); });
}

HRESULT CRenderEnginePrograms::EnableBuffer(int32_t enable) {
    return Forward<IScrnBufProvider>(m_programs.Get(), IID_IScrnBufProvider,
                                     [&](IScrnBufProvider* p) { return p->EnableBuffer(enable); });
}

HRESULT CRenderEnginePrograms::UpdateSpecialRegion(int32_t program, IRegion* region, const char16_t* text) {
    return Forward<ISpecialRegionChange>(
        m_programs.Get(), IID_ISpecialRegionChange,
        [&](ISpecialRegionChange* s) { return s->UpdateSpecialRegion(program, region, text); });
}

HRESULT CRenderEnginePrograms::SetSpecialRegion(int32_t program, IRegion* region) {
    return Forward<ISpecialRegionChange>(
        m_programs.Get(), IID_ISpecialRegionChange,
        [&](ISpecialRegionChange* s) { return s->SetSpecialRegion(program, region); });
}

HRESULT CRenderEnginePrograms::RemoveSpecialRegion(int32_t program, int32_t regionKind) {
    return Forward<ISpecialRegionChange>(
        m_programs.Get(), IID_ISpecialRegionChange,
        [&](ISpecialRegionChange* s) { return s->RemoveSpecialRegion(program, regionKind); });
}

HRESULT CRenderEnginePrograms::AddPreviewWnd(int32_t source, QWindow* preview, int32_t mode) {
    return m_programs ? m_programs->AddPreviewWnd(source, preview, mode) : E_FAIL;
}

HRESULT CRenderEnginePrograms::UpdatePreviewWnd(int32_t source, QWindow* preview, int32_t mode) {
    return m_programs ? m_programs->UpdatePreviewWnd(source, preview, mode) : E_FAIL;
}

HRESULT CRenderEnginePrograms::RemovePreviewWnd(QWindow* preview) {
    return m_programs ? m_programs->RemovePreviewWnd(preview) : E_FAIL;
}

HRESULT CRenderEnginePrograms::RemoveAllPreviewWnds() {
    return m_programs ? m_programs->RemoveAllPreviewWnds() : E_FAIL;
}

// The join needs the tree alive to keep refreshing it, so m_programs is released second.
void CRenderEnginePrograms::CloseStep() {
    JoinPacing();
    m_programs.Reset();
}

// ---- factories ----

HRESULT CreateProgramRenderEngine(IRenderEngine** out, IProgram* program, int32_t programIndex,
                                  const char16_t* backPicture, QWindow* hostWnd, uint32_t flags,
                                  float framePeriodMs, const char16_t* workPath, int32_t loop,
                                  int32_t realTime, IRenderCallBacker* callback, IRenderRecorder* recorder) {
    if (!out) return lt::E_PARAM;
    try {
        auto engine = ComPtr<CRenderEngineProgram>::Adopt(new CRenderEngineProgram);
        // Has to precede BuildTree, which reads the stored callback when it creates the tree.
        engine->SetCallBacker(callback);
        SeedRandom();
        HRESULT hr = engine->CommonInit(hostWnd, flags, framePeriodMs, loop, realTime, recorder);
        // Each step runs only if the one before succeeded, and Finish passes on the first failure.
        // An exception from any of them becomes E_FAIL, with the local ComPtr releasing the
        // engine.
        if (LT_SUCCEEDED(hr)) hr = engine->BuildTree(program, programIndex, backPicture, workPath);
        if (LT_SUCCEEDED(hr)) hr = engine->Start();
        return Finish(engine, hr, out);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT CreateRegionRenderEngine(IRenderEngine** out, IRegion* region, QWindow* hostWnd, uint32_t flags,
                                 float framePeriodMs, const char16_t* workPath, int32_t loop,
                                 int32_t realTime, IRenderCallBacker* callback, IRenderRecorder* recorder) {
    if (!out) return lt::E_PARAM;
    try {
        auto engine = ComPtr<CRenderEngineRegion>::Adopt(new CRenderEngineRegion);
        engine->SetCallBacker(callback);
        SeedRandom();
        HRESULT hr = engine->CommonInit(hostWnd, flags, framePeriodMs, loop, realTime, recorder);
        if (LT_SUCCEEDED(hr)) hr = engine->BuildTree(region, workPath);
        if (LT_SUCCEEDED(hr)) hr = engine->Start();
        return Finish(engine, hr, out);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT CreateProgramsRenderEngine(IRenderEngine** out, int32_t count, const SProgramRenderInfo* programs,
                                   uint32_t flags, float framePeriodMs, const char16_t* workPath,
                                   int32_t loop, int32_t realTime, IRenderCallBacker* callback,
                                   IRenderRecorder* recorder) {
    if (!out) return lt::E_PARAM;
    // Checked before programs[0] is read below: the first program's output window serves as the
    // host window for the device.
    if (count <= 0 || !programs) return lt::E_PARAM;
    try {
        auto engine = ComPtr<CRenderEnginePrograms>::Adopt(new CRenderEnginePrograms);
        engine->SetCallBacker(callback);
        SeedRandom();
        HRESULT hr =
            engine->CommonInit(programs[0].outputWnd, flags, framePeriodMs, loop, realTime, recorder);
        if (LT_SUCCEEDED(hr)) hr = engine->BuildTree(count, programs, workPath);
        if (LT_SUCCEEDED(hr)) hr = engine->Start();
        return Finish(engine, hr, out);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
