/*
 * Runs several programs side by side, each with its own swap chain and program render, and
 * presents every frame to the program's window, to the preview windows and to a frame receiver.
 * Init builds one record per program; a record whose setup failed stays in the list without a
 * render, so code that walks the list checks the render pointer first. Render makes one pass over
 * the records under m_lock, and RenderProgram draws, presents and delivers one of them. Play state
 * and frame position are shared by the programs, and the position moves by one for a rendered or a
 * skipped frame while playing. The callback has to be set before Init, which hands it to the
 * renders it creates.
 */
#include "ProgramsRender.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <QtCore/QMetaObject>

#include "ltplatform/xwin/XWin.h"
#include "showmodel/ShowModel.h"
#include "zk4common/DIBBmpAndDC.h"
#include "zk4common/MessageBus.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

constexpr uint32_t kStraightPreviewFlags = 0x80000000;

// Reads up to the terminating zero or max units, whichever comes first, so a buffer without a
// terminator is not overrun. Null gives an empty string; longer text is cut at max.
QString FromUtf16(const char16_t* text, size_t max) {
    if (!text) return {};
    size_t n = 0;
    while (n < max && text[n]) ++n;
    return QString::fromUtf16(text, qsizetype(n));
}

// Queued to the window's thread: the pass holds the render lock, and the
// window's handler may call back into the engine.
void PostPreviewMessage(QWindow* window) {
    // The window can be destroyed between posting and running, so the lambda holds a QPointer,
    // which turns null then, and tests it on arrival.
    QPointer<QWindow> target(window);
    QMetaObject::invokeMethod(
        window,
        [target] {
            if (target) lt::MessageBus::Send(target.data(), kMsgPreviewUpdated, 0, 0);
        },
        Qt::QueuedConnection);
}

// A null window gives Qt's default size of -1 by -1, which is why the swap chain setup raises both
// sides to at least 1.
QSize ClientSize(QWindow* w) {
    return w ? w->size() : QSize();
}

}  // namespace

CProgramsRender::SProgramRenderInfoEx::~SProgramRenderInfoEx() = default;

CProgramsRender::CProgramsRender() = default;

// ClearPrograms takes m_lock itself, so it runs before the guard is made. The device reference
// goes last, after the swap chains of the programs and previews that were made from it.
CProgramsRender::~CProgramsRender() {
    ClearPrograms();
    std::lock_guard lock(m_lock);
    m_previews.clear();
    m_receiver.Reset();
    m_device.Reset();
}

bool CProgramsRender::QueryExtra(REFIID iid, void** out) {
    if (iid != IID_IRender) return false;
    *out = static_cast<IRender*>(static_cast<IProgramsRender*>(this));
    return true;
}

// Empties the list by swapping it into a local vector under the lock and destroying the records
// after the lock is released. Their teardown therefore never runs with m_lock held.
void CProgramsRender::ClearPrograms() {
    std::vector<std::unique_ptr<SProgramRenderInfoEx>> programs;
    {
        std::lock_guard lock(m_lock);
        programs.swap(m_programs);
    }
    programs.clear();
}

// Fails outright on bad arguments or a missing device. Trouble with a single program is kept in
// that record's result instead, and Init still returns S_OK.
HRESULT CProgramsRender::Init(ID3D* d3d, IRenderRecorder* recorder, int32_t count,
                              const SProgramRenderInfo* programs, float framePeriodMs, int32_t startPosition,
                              int32_t loop, const char16_t* workPath, int32_t realTime) {
    if (count <= 0 || !programs || !d3d) return lt::E_PARAM;
    m_framePeriod = framePeriodMs;
    m_recorder = recorder;
    m_loop = loop;
    m_d3d = d3d;
    m_realTime = realTime;
    m_position = startPosition;
    m_workPath = FromUtf16(workPath, 4096);
    HRESULT hr = d3d->GetDevice(m_device.Put());
    if (LT_FAILED(hr)) return hr;

    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<SProgramRenderInfoEx>();
        p->info = programs[i];
        // Forces a terminator into the last element of both fixed text buffers of the copied info,
        // so later reads end inside them.
        p->info.backPicture[511] = 0;
        p->info.reservedText[31] = 0;
        p->program = ComPtr<IProgram>(programs[i].program);
        SProgramRenderInfoEx& rec = *p;
        {
            // The lock covers just the insertion; swap chain and render are created outside it.
            // Inserting before the setup keeps a failed program's slot, so list positions go on
            // matching the caller's array.
            std::lock_guard lock(m_lock);
            m_programs.push_back(std::move(p));
        }
        if (i == 0) {
            // The first program uses the device's own swap chain 0, so its info.outputWnd has no
            // say here. The others get an additional chain on their own window.
            rec.result = m_device->GetSwapChain(0, rec.swapChain.Put());
        } else {
            PresentParams params;
            d3d->GetPresentParams(&params);
            params.deviceWindow = rec.info.outputWnd;
            // The back buffer has the program's size, not the window's. A missing program or a
            // size of zero or less becomes 1; for example, 0 by 1080 gives 1 by 1080.
            params.backBufferWidth = rec.program ? uint32_t(std::max(1, rec.program->GetWidth())) : 1;
            params.backBufferHeight = rec.program ? uint32_t(std::max(1, rec.program->GetHeight())) : 1;
            rec.result = m_device->CreateAdditionalSwapChain(&params, rec.swapChain.Put());
            if (LT_SUCCEEDED(rec.result)) {
                ComPtr<IGfxSurface> back;
                // The new back buffer has to be made the render target first, because Clear works
                // on the current target.
                if (LT_FAILED(rec.swapChain->GetBackBuffer(0, back.Put())) ||
                    LT_FAILED(m_device->SetRenderTarget(0, back.Get())))
                    return S_OK;  // this and the following programs stay without render
                d3d->Clear(0);
            }
        }
        // Leaves the record without a render; the remaining programs are still set up.
        if (LT_FAILED(rec.result)) continue;
        if (!rec.program) {
            rec.result = lt::E_PARAM;
            continue;
        }
        const QString back = FromUtf16(rec.info.backPicture, 512);
        // The render gets the callback stored at this moment, and later changes reach it through
        // SetCallBacker.
        rec.result =
            CreateProgramRender(rec.render.Put(), rec.program.Get(), rec.info.index, &back, d3d, recorder,
                                framePeriodMs, startPosition, loop, &m_workPath, realTime, m_callback);
        if (LT_FAILED(rec.result)) rec.render.Reset();
    }
    // The first program's back buffer is the target the engine's other
    // drawing expects.
    ComPtr<IGfxSurface> first;
    if (LT_SUCCEEDED(m_device->GetBackBuffer(0, 0, first.Put()))) m_device->SetRenderTarget(0, first.Get());
    return S_OK;
}

// Passes the command to the renders that exist and then records the state. S_FALSE means it was
// already playing and nothing was forwarded; results of the single renders are not reported. Pause
// and Stop work the same way.
HRESULT CProgramsRender::Play() {
    std::lock_guard lock(m_lock);
    if (m_state.load() == kRenderPlaying) return S_FALSE;
    for (auto& p : m_programs)
        if (p->render) p->render->Play();
    m_state = kRenderPlaying;
    return S_OK;
}

HRESULT CProgramsRender::Pause() {
    std::lock_guard lock(m_lock);
    if (m_state.load() == kRenderPaused) return S_FALSE;
    for (auto& p : m_programs)
        if (p->render) p->render->Pause();
    m_state = kRenderPaused;
    return S_OK;
}

HRESULT CProgramsRender::Stop() {
    std::lock_guard lock(m_lock);
    if (m_state.load() == kRenderStopped) return S_FALSE;
    for (auto& p : m_programs)
        if (p->render) p->render->Stop();
    m_state = kRenderStopped;
    return S_OK;
}

HRESULT CProgramsRender::RefreshContent() {
    for (auto& p : m_programs)
        if (p->render) p->render->RefreshContent();
    return S_OK;
}

HRESULT CProgramsRender::PrepareFrame() {
    for (auto& p : m_programs)
        if (p->render) p->render->PrepareFrame();
    return S_OK;
}

// Stands in for Render when a frame is dropped: the renders step on without drawing, and the
// position advances just as a drawn frame would advance it.
HRESULT CProgramsRender::SkipFrame() {
    std::lock_guard lock(m_lock);
    for (auto& p : m_programs)
        if (p->render) p->render->SkipFrame();
    if (m_state.load() == kRenderPlaying) m_position.fetch_add(1);
    DeliverFrames(1);
    return S_OK;
}

// Stores the pointer for renders Init has yet to create and forwards it to those already there.
HRESULT CProgramsRender::SetCallBacker(IRenderCallBacker* callback) {
    std::lock_guard lock(m_lock);
    m_callback = callback;
    for (auto& p : m_programs)
        if (p->render) p->render->SetCallBacker(callback);
    return S_OK;
}

HRESULT CProgramsRender::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    std::lock_guard lock(m_lock);
    *callback = m_callback;
    return S_OK;
}

// Calls the functor for the renders whose program has the same id as the node's program. Ids are
// compared, not pointers, so separate objects of one program match too. The first failure ends the
// walk and is returned; otherwise the last call's result is. S_FALSE also covers a null node, a
// node without a program and no match.
template <class F>
HRESULT CProgramsRender::ForNodeProgram(IPrjNode* node, F call) {
    ComPtr<IProgram> program;
    if (!node || LT_FAILED(Node_GetProgram(node, program.Put())) || !program) return S_FALSE;
    const GUID id = program->GetId();
    HRESULT last = S_FALSE;
    for (auto& p : m_programs) {
        if (!p->render) continue;
        IProgram* mine = p->render->GetProgram();
        if (!mine || !(mine->GetId() == id)) continue;
        last = call(p->render.Get());
        if (LT_FAILED(last)) return last;
    }
    return last;
}

HRESULT CProgramsRender::GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer,
                                         int32_t reserved) {
    return ForNodeProgram(
        node, [&](IProgramRender* r) { return r->GetRuntimeValue(node, name, buffer, reserved); });
}

HRESULT CProgramsRender::Notify(IPrjNode* node, const char16_t* name) {
    return ForNodeProgram(node, [&](IProgramRender* r) {
        ComPtr<IInstantNotify> notify;
        if (LT_FAILED(r->QueryInterface(IID_IInstantNotify, reinterpret_cast<void**>(notify.Put()))))
            return S_FALSE;
        return notify->Notify(node, name);
    });
}

// Seeks the renders in list order and stops at the first failure. Programs before the failing one
// have then already moved, while m_position keeps its old value. Renders without ISeeking are
// passed over.
HRESULT CProgramsRender::SetPosition(int32_t frame) {
    for (auto& p : m_programs) {
        if (!p->render) continue;
        ComPtr<ISeeking> seek;
        if (LT_FAILED(p->render->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put()))))
            continue;
        const HRESULT hr = seek->SetPosition(frame);
        if (LT_FAILED(hr)) return hr;
    }
    m_position = frame;
    return S_OK;
}

// Reports the furthest position among the renders, not m_position: with programs at 118 and 120
// the result is 120. Without a render that answers it is 0, and a null frame pointer is accepted.
HRESULT CProgramsRender::GetPosition(int32_t* frame) {
    int32_t best = 0;
    for (auto& p : m_programs) {
        if (!p->render) continue;
        ComPtr<ISeeking> seek;
        if (LT_FAILED(p->render->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put()))))
            continue;
        int32_t pos = 0;
        if (LT_SUCCEEDED(seek->GetPosition(&pos))) best = std::max(best, pos);
    }
    if (frame) *frame = best;
    return S_OK;
}

// The index is the position in the list, which follows the array given to Init. It is not
// info.index, the number that previews and the receiver go by. Out of range gives null.
CProgramsRender::SProgramRenderInfoEx* CProgramsRender::Program(int32_t index) {
    if (index < 0 || size_t(index) >= m_programs.size()) return nullptr;
    return m_programs[size_t(index)].get();
}

// E_PARAM means a bad index or a null region; E_UNSUPPORT means the program exists but its setup
// left it without a render. The two methods below use the same codes.
HRESULT CProgramsRender::UpdateSpecialRegion(int32_t program, IRegion* region, const char16_t* text) {
    SProgramRenderInfoEx* p = Program(program);
    if (!p || !region) return lt::E_PARAM;
    if (!p->render) return lt::E_UNSUPPORT;
    return p->render->UpdateSpecialRegion(region, text);
}

HRESULT CProgramsRender::SetSpecialRegion(int32_t program, IRegion* region) {
    SProgramRenderInfoEx* p = Program(program);
    if (!p || !region) return lt::E_PARAM;
    if (!p->render) return lt::E_UNSUPPORT;
    return p->render->SetSpecialRegion(region);
}

HRESULT CProgramsRender::RemoveSpecialRegion(int32_t program, int32_t regionKind) {
    SProgramRenderInfoEx* p = Program(program);
    if (!p) return lt::E_PARAM;
    if (!p->render) return lt::E_UNSUPPORT;
    return p->render->RemoveSpecialRegion(regionKind);
}

HRESULT CProgramsRender::EnableBuffer(int32_t) {
    std::lock_guard lock(m_lock);
    return S_OK;
}

HRESULT CProgramsRender::SetReceiver(IScrnBufReciever* receiver) {
    std::lock_guard lock(m_lock);
    if (m_receiver.Get() != receiver) m_receiver = ComPtr<IScrnBufReciever>(receiver);
    return S_OK;
}

HRESULT CProgramsRender::DeliverFrames(int32_t) {
    return S_FALSE;
}

// Each window has one entry, found by its pointer. Adding a window again changes the source alone
// and leaves the mode as it was; UpdatePreviewWnd sets both.
HRESULT CProgramsRender::AddPreviewWnd(int32_t source, QWindow* preview, int32_t mode) {
    if (!preview) return lt::E_PARAM;
    std::lock_guard lock(m_lock);
    for (auto& e : m_previews) {
        if (e.key == preview) {
            e.source = source;
            return S_OK;
        }
    }
    SPreviewWnd e;
    e.source = source;
    e.window = preview;
    e.key = preview;
    e.mode = mode;
    m_previews.push_back(std::move(e));
    return S_OK;
}

// Changes an existing entry and never creates one: an unknown window gives E_FAIL. The swap chain
// is left alone here; RenderProgram makes or drops it in the next pass that presents, according to
// the new mode.
HRESULT CProgramsRender::UpdatePreviewWnd(int32_t source, QWindow* preview, int32_t mode) {
    if (!preview) return lt::E_PARAM;
    std::lock_guard lock(m_lock);
    for (auto& e : m_previews) {
        if (e.key == preview) {
            e.source = source;
            e.mode = mode;
            return S_OK;
        }
    }
    return E_FAIL;
}

// Compares the stored key rather than the tracked window pointer, so the comparison does not
// depend on the window still being alive. S_FALSE means there was no such entry.
HRESULT CProgramsRender::RemovePreviewWnd(QWindow* preview) {
    std::lock_guard lock(m_lock);
    for (auto it = m_previews.begin(); it != m_previews.end(); ++it) {
        if (it->key == preview) {
            m_previews.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CProgramsRender::RemoveAllPreviewWnds() {
    std::lock_guard lock(m_lock);
    m_previews.clear();
    return S_OK;
}

// Draws the whole texture onto four target points, given in the order of the texture's top left,
// top right, bottom left and bottom right corners. Rotation comes purely from which target corner
// each point names. The caller sets the render target and opens the scene beforehand and closes it
// afterwards.
HRESULT CProgramsRender::DrawQuad(IGfxTexture* texture, const float (&xy)[4][2]) {
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    ComPtr<IGfxVertexBuffer> vb;
    HRESULT hr = m_d3d->GetVertexBuffer(vb.Put());
    if (LT_FAILED(hr)) return hr;
    void* data = nullptr;
    hr = vb->Lock(0, 4 * VertexFormat::kStride, &data, 0);
    if (LT_FAILED(hr)) return hr;
    auto* out = static_cast<uint8_t*>(data);
    for (int i = 0; i < 4; ++i) {
        // The position is already in target pixels, with depth 0 and a fourth component of 1. The
        // vertex is packed by hand: 16 bytes of position, 4 of colour at offset 16, 8 of texture
        // coordinates at offset 20, 28 bytes in all, which must agree with VertexFormat.
        const float v[4] = {xy[i][0], xy[i][1], 0.0f, 1.0f};
        const uint32_t diffuse = 0xFFFFFFFF;
        std::memcpy(out, v, 16);
        std::memcpy(out + 16, &diffuse, 4);
        std::memcpy(out + 20, kUv[i], 8);
        out += VertexFormat::kStride;
    }
    vb->Unlock();
    hr = m_device->SetTexture(0, texture);
    if (LT_FAILED(hr)) return hr;
    m_device->SetStreamSource(0, vb.Get(), 0, VertexFormat::kStride);
    hr = m_device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    // Unbinds the texture so that the device does not hold on to it after the quad is drawn.
    m_device->SetTexture(0, nullptr);
    return hr;
}

// Hands one frame to the receiver and returns whether that happened. Most failures just return
// false, which makes RenderProgram send an empty frame; a failing GetDesc also fills failure and
// so ends the pass.
bool CProgramsRender::Deliver(SProgramRenderInfoEx& p, IGfxSurface* backBuffer, uint32_t flags,
                              IScrnBufReciever* receiver, HRESULT* failure) {
    SurfaceDesc desc;
    if (HRESULT hr = backBuffer->GetDesc(&desc); LT_FAILED(hr)) {
        *failure = hr;
        return false;
    }
    if (flags & RenderFlags::DesktopCopy) {
        // The bitmap is created once, at the back buffer's size, and reused for later frames.
        if (!p.bitmap) {
            auto bitmap = std::make_unique<CDIBBmpAndDC>();
            if (!bitmap->Create(nullptr, int32_t(desc.width), int32_t(desc.height))) return false;
            p.bitmap = std::move(bitmap);
        }
        // The flag is set before the attempt, so a grab that cannot be opened is not tried again
        // on every frame; the desktop copy then keeps returning false.
        if (!m_grabOpened) {
            m_grabOpened = true;
            auto grab = std::make_unique<lt::xwin::ScreenGrab>();
            if (LT_SUCCEEDED(grab->Open())) m_grab = std::move(grab);
        }
        QWindow* w = p.info.outputWnd;
        if (!m_grab || !w) return false;
        const QPoint at = w->framePosition();
        const int32_t bw = p.bitmap->GetWidth(), bh = p.bitmap->GetHeight();
        // Under a compositing manager the window's own contents, not the root's.
        if (LT_FAILED(m_grab->Grab(at.x(), at.y(), bw, bh, p.bitmap->GetBmpBits(), p.bitmap->GetStride(),
                                   lt::xwin::WindowId(w->winId()))))
            return false;
        // The length counts 4 bytes per pixel: 1920 by 1080 gives 8294400. The next grab
        // overwrites the same bitmap.
        receiver->OnFrame(p.info.index, p.bitmap->GetBmpBits(), bw * bh * 4, 0, 0);
        return true;
    }
    // The render target can't be read directly, so its pixels go through a system memory surface
    // of the same size, kept in the record for reuse. A failed creation leaves it empty and is
    // tried again next time.
    if (!p.readBack && LT_FAILED(m_device->CreateOffscreenPlainSurface(
                           desc.width, desc.height, Format::X8R8G8B8, Pool::SystemMem, p.readBack.Put()))) {
        p.readBack.Reset();
        return false;
    }
    if (LT_FAILED(m_device->GetRenderTargetData(backBuffer, p.readBack.Get()))) return false;
    LockedRect locked;
    if (LT_FAILED(p.readBack->LockRect(&locked, nullptr, 0))) return false;
    // The pixels belong to the locked surface and are valid until UnlockRect, so the receiver must
    // finish with them inside OnFrame. The length is pitch times height and includes any padding
    // at the row ends.
    receiver->OnFrame(p.info.index, static_cast<const uint8_t*>(locked.bits),
                      locked.pitch * int32_t(desc.height), 0, 0);
    p.readBack->UnlockRect();
    return true;
}

// Draws one program, then serves its previews, its window and the receiver. With rotated set, the
// program is drawn into a texture that can be mapped turned onto a preview; otherwise it goes
// straight to the back buffer. A failure code is returned for errors that should stop the whole
// pass, S_OK for a program that was merely left out.
HRESULT CProgramsRender::RenderProgram(SProgramRenderInfoEx& p, uint32_t flags, bool rotated,
                                       IScrnBufReciever* receiver) {
    HRESULT failure = S_OK;
    bool delivered = false;
    // Steps that leave the program undrawn or unpresented jump to the empty
    // frame at the end; failures of the shared vertex path end the pass.
    [&] {
        if (!p.swapChain || !p.render) return;
        ComPtr<IGfxSurface> back;
        SurfaceDesc desc;
        if (LT_FAILED(p.swapChain->GetBackBuffer(0, back.Put())) || LT_FAILED(back->GetDesc(&desc))) return;
        ComPtr<IGfxTexture> texture;
        ComPtr<IGfxSurface> target = back;
        if (rotated) {
            // The texture matches the back buffer in size and format, so the copy back is one to
            // one. It lives for this call only.
            if (LT_FAILED(m_device->CreateTexture(desc.width, desc.height, 1, Usage::RenderTarget,
                                                  desc.format, Pool::Default, texture.Put())))
                return;
            target.Reset();
            if (LT_FAILED(texture->GetSurfaceLevel(0, target.Put()))) return;
        }
        if (LT_FAILED(m_device->SetRenderTarget(0, target.Get())) || LT_FAILED(m_device->BeginScene()))
            return;
        // The result is not checked, so the scene is closed whatever the render reports.
        p.render->Render(flags);
        m_device->EndScene();
        const float W = float(desc.width), H = float(desc.height);
        // The program is in the texture so far and has to be copied to the back buffer, which the
        // window, the straight previews and the receiver read. The half pixel shift lines texels
        // up with pixels: a width of 1920 spans -0.5 to 1919.5.
        if (texture) {
            if (LT_FAILED(m_device->SetRenderTarget(0, back.Get())) || LT_FAILED(m_device->BeginScene()))
                return;
            const float straight[4][2] = {
                {-0.5f, -0.5f}, {W - 0.5f, -0.5f}, {-0.5f, H - 0.5f}, {W - 0.5f, H - 0.5f}};
            failure = DrawQuad(texture.Get(), straight);
            if (LT_FAILED(failure)) return;
            failure = m_device->EndScene();
            if (LT_FAILED(failure)) return;
        }
        // The back buffer is drawn by now, but nothing is presented, and the receiver gets no
        // frame, not even an empty one.
        if (flags & RenderFlags::NoOutput) return;

        for (auto& e : m_previews) {
            QWindow* w = e.window.data();
            // A preview switched back to the unrotated mode gives up its own swap chain and is
            // served from the program's chain again.
            if (e.mode == kRotateNone && e.swapChain) e.swapChain.Reset();
            // A destroyed window leaves a null pointer here. Its entry stays in the list until it
            // is removed and is skipped meanwhile.
            if (!w) continue;
            // One attempt is made: a failed result is remembered and blocks a retry on every
            // frame. Such a preview has no swap chain and falls to the straight branch below, so
            // it shows the picture unrotated.
            if (e.mode != kRotateNone && !e.swapChain && e.result == S_OK) {
                PresentParams params;
                m_d3d->GetPresentParams(&params);
                params.deviceWindow = w;
                const QSize s = ClientSize(w);
                params.backBufferWidth = uint32_t(std::max(1, s.width()));
                params.backBufferHeight = uint32_t(std::max(1, s.height()));
                e.result = m_device->CreateAdditionalSwapChain(&params, e.swapChain.Put());
                if (LT_FAILED(e.result)) e.swapChain.Reset();
            }
            // The swap chain upkeep above runs for all entries, whichever program is being drawn;
            // from here on only previews of this program count.
            if (e.source != p.info.index) continue;
            if (e.swapChain && texture) {
                ComPtr<IGfxSurface> pb;
                PresentParams pp;
                e.swapChain->GetPresentParameters(&pp);
                if (LT_FAILED(e.swapChain->GetBackBuffer(0, pb.Put())) ||
                    LT_FAILED(m_device->SetRenderTarget(0, pb.Get())) || LT_FAILED(m_device->BeginScene()))
                    break;
                const QSize s = ClientSize(w);
                const float pw = float(s.width()), ph = float(s.height());
                float xy[4][2];
                switch (e.mode) {
                    // The points follow DrawQuad's corner order. Here the picture's top left goes
                    // to the window's bottom left and its top right to the window's top left, a
                    // quarter turn anticlockwise. In the half turn top left lands at bottom right,
                    // in the clockwise case at top right.
                    case kRotateQuarterAnticlockwise: {
                        const float q[4][2] = {
                            {-0.5f, ph - 0.5f}, {-0.5f, -0.5f}, {pw - 0.5f, ph - 0.5f}, {pw - 0.5f, -0.5f}};
                        std::memcpy(xy, q, sizeof xy);
                        break;
                    }
                    case kRotateHalf: {
                        const float q[4][2] = {
                            {pw - 0.5f, ph - 0.5f}, {-0.5f, ph - 0.5f}, {pw - 0.5f, -0.5f}, {-0.5f, -0.5f}};
                        std::memcpy(xy, q, sizeof xy);
                        break;
                    }
                    case kRotateQuarterClockwise: {
                        const float q[4][2] = {
                            {pw - 0.5f, -0.5f}, {pw - 0.5f, ph - 0.5f}, {-0.5f, -0.5f}, {-0.5f, ph - 0.5f}};
                        std::memcpy(xy, q, sizeof xy);
                        break;
                    }
                    default: {
                        const float q[4][2] = {
                            {-0.5f, -0.5f}, {pw - 0.5f, -0.5f}, {-0.5f, ph - 0.5f}, {pw - 0.5f, ph - 0.5f}};
                        std::memcpy(xy, q, sizeof xy);
                        break;
                    }
                }
                failure = DrawQuad(texture.Get(), xy);
                if (LT_FAILED(failure)) return;
                failure = m_device->EndScene();
                if (LT_FAILED(failure)) return;
                failure = e.swapChain->Present(nullptr, nullptr, nullptr, 0);
                if (LT_FAILED(failure)) return;
                // The preview's back buffer was the target; put the program's back before the next
                // entry.
                m_device->SetRenderTarget(0, back.Get());
                PostPreviewMessage(w);
            } else if (!e.swapChain) {
                const RECT src{0, 0, int32_t(desc.width), int32_t(desc.height)};
                const QSize s = ClientSize(w);
                const RECT dst{0, 0, int32_t(s.width()), int32_t(s.height())};
                // Presents the program's own chain into the preview window, stretching the full
                // back buffer to the window's client size, so no extra swap chain is needed.
                p.swapChain->Present(&src, &dst, w, kStraightPreviewFlags);
                PostPreviewMessage(w);
            }
        }
        m_device->SetRenderTarget(0, back.Get());
        p.swapChain->Present(nullptr, nullptr, nullptr, 0);
        if (receiver) delivered = Deliver(p, back.Get(), flags, receiver, &failure);
    }();
    if (LT_FAILED(failure)) return failure;
    // Tells the receiver that this program has no picture in this pass, with null data and length
    // 0, so it still hears once about the program.
    if (!(flags & RenderFlags::NoOutput) && receiver && !delivered)
        receiver->OnFrame(p.info.index, nullptr, 0, 0, 0);
    return S_OK;
}

// Holds m_lock for the whole pass, so programs, previews and receiver can't be changed midway by
// the methods that take it. A failure from one program ends the pass: the programs after it are
// not drawn and the position does not advance.
HRESULT CProgramsRender::Render(uint32_t flags) {
    std::lock_guard lock(m_lock);
    const ComPtr<IScrnBufReciever> receiver = m_receiver;
    bool rotated = false;
    // One rotated preview sends all programs through the texture path in this pass, whichever
    // program that preview shows.
    for (const auto& e : m_previews) rotated |= e.mode != kRotateNone;
    for (auto& p : m_programs) {
        const HRESULT hr = RenderProgram(*p, flags, rotated, receiver.Get());
        if (LT_FAILED(hr)) return hr;
    }
    if (m_state.load() == kRenderPlaying) m_position.fetch_add(1);
    DeliverFrames(0);
    // Leave the first program's back buffer as the target.
    if (!m_programs.empty() && m_programs.front()->swapChain) {
        ComPtr<IGfxSurface> first;
        if (LT_SUCCEEDED(m_programs.front()->swapChain->GetBackBuffer(0, first.Put())))
            m_device->SetRenderTarget(0, first.Get());
    }
    return S_OK;
}

// Creates the object, sets the callback and then runs Init, in that order, so the new renders
// receive the callback. If Init fails, its code is returned and out is left untouched. Standard
// exceptions, such as running out of memory, are turned into E_FAIL and don't reach the caller.
HRESULT CreateProgramsRender(IProgramsRender** out, ID3D* d3d, IRenderRecorder* recorder, int32_t count,
                             const SProgramRenderInfo* programs, float framePeriodMs, int32_t reserved,
                             int32_t loop, const char16_t* workPath, int32_t realTime,
                             IRenderCallBacker* callback) {
    if (!out) return lt::E_PARAM;
    try {
        auto render = ComPtr<CProgramsRender>::Adopt(new CProgramsRender);
        render->SetCallBacker(callback);
        const HRESULT hr =
            render->Init(d3d, recorder, count, programs, framePeriodMs, reserved, loop, workPath, realTime);
        if (LT_FAILED(hr)) return hr;
        return render->QueryInterface(IID_IProgramsRender, reinterpret_cast<void**>(out));
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
