// The effect renders: entrance and exit, the blinking stay, and transitions.
// Each draws through its vertex calculator into the process-wide scratch
// array, which is copied into the device's shared vertex buffer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "VertexCalculator.h"
#include "effect/Effect.h"
#include "effect/IRenderTextureProvider.h"
#include "render/ID3D.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

// One lock and one scratch array for every effect render of the process:
// they serialise the calculators' writes and the copy into the shared buffer.
// Recursive: a transition holds it across its two items' texture requests,
// which run the items' own code (an item may draw an effect of its own).
std::recursive_mutex& EffectLock() {
    static std::recursive_mutex lock;
    return lock;
}
// Access only while holding EffectLock. Calculate clamps its vertex count to kEffVertexCapacity,
// which keeps the loops and the copy below inside the array.
SEffVertex g_scratch[kEffVertexCapacity];

constexpr int kBlinkPeriod = 15;

// Red fades out and blue in from left to right, green in from top to bottom.
void Glare(const QRect& r, int count) {
    // The divisions by width and height below need both to be positive.
    if (r.width() <= 0 || r.height() <= 0) return;
    // The same half-pixel shift that Calculate applies to its left and top edges, so m and kk run
    // from 0 to 1 across the rectangle.
    const float x0 = float(r.x()) - 0.5f, y0 = float(r.y()) - 0.5f;
    const float w = float(r.width()), h = float(r.height());
    for (int k = 0; k < count; ++k) {
        SEffVertex& v = g_scratch[k];
        const float m = (v.x - x0) / w, kk = (v.y - y0) / h;
        const uint32_t c = v.diffuse;
        const float R = float((c >> 16) & 0xFF), G = float((c >> 8) & 0xFF), B = float(c & 0xFF);
        // Hidden mosaic tiles leave their vertices at (0, 0), which may lie outside the rectangle;
        // m is then below 0 or above 1, and the clamp keeps red and blue within a byte.
        const int red = std::clamp(int(R * (1 - m)), 0, 255);
        // Green wraps instead of clamping: with G = 255, kk = 0.25 gives 255, kk = 0.5 gives 510 %
        // 256 = 254. Adding 256 before the second remainder lifts the negative result of a
        // negative kk back into 0..255.
        const int green = ((int(4 * G * kk) % 256) + 256) % 256;
        const int blue = std::clamp(int(B * m), 0, 255);
        v.diffuse = (c & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    }
}

// The uncounted half of a render: frame counter, device objects and the drawing of one item. Init
// must succeed before Render, since Step reads m_data and DrawItem uses the device and buffer. The
// counter, frame count and repeats are read at every frame, but the effect type is read only in
// Init, where it picks the calculator.
class CEffRender {
public:
    virtual ~CEffRender() = default;
    virtual HRESULT Init(IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame) {
        m_data = ComPtr<IEffData>(data);
        m_counter = startFrame;
        m_rect = rect;
        HRESULT hr = d3d->GetDevice(m_device.Put());
        if (LT_FAILED(hr)) return hr;
        return d3d->GetVertexBuffer(m_vertexBuffer.Put());
    }

protected:
    // The common part, then the data's own interface of the render's kind.
    template <class Kind>
    HRESULT InitAs(IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame, ComPtr<Kind>& kind) {
        // The qualified name is essential: a plain Init call would dispatch to the derived
        // override, which calls InitAs again without end.
        HRESULT hr = CEffRender::Init(data, d3d, rect, startFrame);
        if (LT_FAILED(hr)) return hr;
        return data->QueryInterface(Kind::Iid(), kind.PutVoid());
    }

    // Steps and clamps the counter; the progress of this frame.
    float Step(int advance) {
        // Stepping comes before the division, so a render started at 0 with 10 frames shows 0.1 on
        // its first advancing call, reaches 1.0 on the tenth and stays there. With advance 0 the
        // same frame is drawn again. A negative counter gives a negative progress, which Calculate
        // turns into 0.
        if (advance) ++m_counter;
        const int32_t n = m_data->GetFrameCount();
        if (m_counter > n) m_counter = n;
        if (n <= 0) return 1.0f;
        return float(m_counter) / float(n);
    }

    // Under the effect lock: one calculated shape of one item drawn.
    HRESULT DrawItem(CVertexCalculator& calc, IGfxTexture* texture, float cu, float cv, int32_t mirror,
                     int32_t glare, uint8_t alpha, int direction, int repeatX, int repeatY, float p,
                     const QRect& r) {
        // Calculate leaves the vertex count untouched for a primitive type it does not list, so it
        // has to start at 0.
        int type = 0, count = 0, vertices = 0;
        calc.Calculate(cu, cv, mirror, alpha, direction, repeatX, repeatY, p, r.x(), r.y(), r.width(),
                       r.height(), &type, &count, &vertices, g_scratch);
        // Must sit between Calculate, which overwrites every vertex colour, and the copy into the
        // buffer.
        if (glare) Glare(r, vertices);
        // A repeat count of 0 yields no cells and hence no vertices to copy.
        if (vertices > 0) {
            void* dst = nullptr;
            HRESULT hr = m_vertexBuffer->Lock(0, uint32_t(vertices) * sizeof(SEffVertex), &dst, 0);
            if (LT_FAILED(hr)) return hr;
            std::copy(g_scratch, g_scratch + vertices, static_cast<SEffVertex*>(dst));
            m_vertexBuffer->Unlock();
        }
        m_device->SetTexture(0, texture);
        return m_device->DrawPrimitive(PrimitiveType(type), 0, uint32_t(count));
    }

    HRESULT ReplaceProvider(ComPtr<IRenderTextureProvider>& slot, IRenderTextureProvider* provider) {
        // A null provider is accepted and empties the slot; Render then answers E_NORENDERTEXTURE.
        if (slot.Get() != provider) slot = ComPtr<IRenderTextureProvider>(provider);
        return S_OK;
    }

    QRect m_rect;
    // May exceed the frame count after Advance; the next Step pulls it back.
    int32_t m_counter = 0;
    ComPtr<IGfxDevice> m_device;
    ComPtr<IGfxVertexBuffer> m_vertexBuffer;
    ComPtr<IEffData> m_data;
    ComPtr<IRenderTextureProvider> m_provider;
};

// The counted face of a render: its own interface, IEffRender through it, and
// the provider of the item it draws.
template <class Derived, class Interface>
class CEffRenderFace : public lt::CUnknownImpl<Derived, Interface>, public CEffRender {
public:
    HRESULT SetTextureProvider(IRenderTextureProvider* provider) override {
        return ReplaceProvider(m_provider, provider);
    }
    bool QueryExtra(REFIID iid, void** out) {
        if (iid != IID_IEffRender) return false;
        *out = static_cast<IEffRender*>(this);
        return true;
    }
};

// Entrance or exit (kind 0) and the blinking stay (kind 1).
class CNormalEffRender : public CEffRenderFace<CNormalEffRender, INormalEffRender> {
public:
    HRESULT Init(IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame) override {
        HRESULT hr = InitAs(data, d3d, rect, startFrame, m_normal);
        if (LT_FAILED(hr)) return hr;
        // Indices outside the calculator table give null: SetType(0), for example, stores -1, and
        // creation fails here with E_NOIMPLEMENT.
        m_calc = CreateVertexCalculator(m_normal->GetType());
        return m_calc ? S_OK : lt::E_NOIMPLEMENT;
    }

    HRESULT Render(const QRect* rect, int advance) override {
        const QRect r = rect ? *rect : m_rect;
        // Runs before the provider check, so the counter moves on even in frames that have no
        // texture to show.
        const float p = Step(advance);
        if (!m_provider) return lt::E_NORENDERTEXTURE;
        ComPtr<IGfxTexture> texture;
        float cu = 0.5f, cv = 0.5f;
        int32_t mirror = 0, glare = 0;
        uint8_t alpha = 0xFF;
        HRESULT hr = m_provider->GetRenderTexture(texture.Put(), &cu, &cv, &mirror, &glare, &alpha);
        if (LT_FAILED(hr)) return hr;
        // Taken only after the texture request, which touches neither the scratch array nor the
        // shared buffer.
        std::lock_guard lock(EffectLock());
        return Draw(texture.Get(), cu, cv, mirror, glare, alpha, p, r);
    }
    HRESULT Advance() override {
        ++m_counter;
        return S_OK;
    }

protected:
    // Called with the effect lock held. The blinking render replaces this step and inherits the
    // rest of Render.
    virtual HRESULT Draw(IGfxTexture* texture, float cu, float cv, int32_t mirror, int32_t glare,
                         uint8_t alpha, float p, const QRect& r) {
        return DrawItem(*m_calc, texture, cu, cv, mirror, glare, alpha, m_normal->GetDirection(),
                        m_data->GetRepeatX(), m_data->GetRepeatY(), p, r);
    }

    // Owned by one render, not shared: a mosaic calculator remembers its visible tiles from frame
    // to frame.
    std::unique_ptr<CVertexCalculator> m_calc;

private:
    ComPtr<INormalEff> m_normal;
};

class CFlashEffRender final : public CNormalEffRender {
public:
    // Goes round CNormalEffRender::Init, so m_normal stays null here and the base Draw must not be
    // called.
    HRESULT Init(IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame) override {
        HRESULT hr = InitAs(data, d3d, rect, startFrame, m_stay);
        if (LT_FAILED(hr)) return hr;
        m_calc = CreateVertexCalculator(0);
        return S_OK;
    }

private:
    // Visible for 15 frames, invisible for the next 15.
    HRESULT Draw(IGfxTexture* texture, float cu, float cv, int32_t mirror, int32_t glare, uint8_t alpha,
                 float p, const QRect& r) override {
        // Counters 0..14 divide to 0 and show the picture, 15..29 divide to 1 and hide it, 30
        // shows it again. Step clamps the counter, so the phase freezes at the last frame.
        if ((m_counter / kBlinkPeriod) % 2 != 0) alpha = 0;
        return DrawItem(*m_calc, texture, cu, cv, mirror, glare, alpha, 1, 1, 1, p, r);
    }

    ComPtr<IStayEff> m_stay;
};

class CTranEffRender final : public CEffRenderFace<CTranEffRender, ITranEffRender> {
public:
    HRESULT Init(IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame) override {
        HRESULT hr = InitAs(data, d3d, rect, startFrame, m_tran);
        if (LT_FAILED(hr)) return hr;
        // Index 0, the whole picture, except for the straight shifts 19..22, where both
        // calculators get the same index and the two pictures move together.
        m_outgoing = CreateVertexCalculator(m_tran->GetOutgoingType());
        if (!m_outgoing) return lt::E_NOIMPLEMENT;
        m_incoming = CreateVertexCalculator(m_tran->GetType());
        return m_incoming ? S_OK : lt::E_NOIMPLEMENT;
    }

    HRESULT Render(const QRect* rect, int advance) override {
        const QRect r = rect ? *rect : m_rect;
        const float p = Step(advance);
        if (!m_provider || !m_next) return lt::E_NORENDERTEXTURE;
        // Held across the texture requests too, so both items are drawn from
        // one consistent pair.
        std::lock_guard lock(EffectLock());
        const int repeatX = m_data->GetRepeatX(), repeatY = m_data->GetRepeatY();
        float cu = 0.5f, cv = 0.5f;
        int32_t mirror = 0, glare = 0;
        uint8_t alpha = 0xFF;

        ComPtr<IGfxTexture> out;
        // The result is ignored on purpose of the check below: without an outgoing texture only
        // the incoming item is drawn.
        m_provider->GetRenderTexture(out.Put(), &cu, &cv, &mirror, &glare, &alpha);
        if (out) {
            HRESULT hr =
                DrawItem(*m_outgoing, out.Get(), cu, cv, mirror, glare, alpha, 0, repeatX, repeatY, p, r);
            if (LT_FAILED(hr)) return hr;
        }
        ComPtr<IGfxTexture> in;
        // Reset, because the first provider may have changed these values and the second need not
        // set them.
        cu = cv = 0.5f;
        mirror = glare = 0;
        alpha = 0xFF;
        HRESULT hr = m_next->GetRenderTexture(in.Put(), &cu, &cv, &mirror, &glare, &alpha);
        // Unlike the outgoing texture this one is required; a request that succeeds without
        // delivering one still counts as a failure.
        if (!in) return LT_FAILED(hr) ? hr : lt::E_NORENDERTEXTURE;
        return DrawItem(*m_incoming, in.Get(), cu, cv, mirror, glare, alpha, 1, repeatX, repeatY, p, r);
    }
    // A transition's counter moves only through Render with a non-zero advance.
    HRESULT Advance() override { return lt::E_NOIMPLEMENT; }
    HRESULT SetNextTextureProvider(IRenderTextureProvider* provider) override {
        return ReplaceProvider(m_next, provider);
    }

private:
    ComPtr<ITranEff> m_tran;
    std::unique_ptr<CVertexCalculator> m_outgoing;
    std::unique_ptr<CVertexCalculator> m_incoming;
    ComPtr<IRenderTextureProvider> m_next;
};

template <class C>
HRESULT Make(IEffRender** out, IEffData* data, ID3D* d3d, const QRect& rect, int32_t startFrame) {
    // Adopt takes over the construction's reference, so a failed Init releases the object on
    // return; Detach later passes that reference to the caller. The out pointer is written only on
    // success.
    auto render = ComPtr<C>::Adopt(new (std::nothrow) C);
    if (!render) return E_OUTOFMEMORY;
    HRESULT hr = render->Init(data, d3d, rect, startFrame);
    if (LT_FAILED(hr)) return hr;
    *out = static_cast<IEffRender*>(render.Detach());
    return S_OK;
}

}  // namespace

HRESULT CreateEffRender(IEffRender** out, IEffData* data, ID3D* d3d, const QRect* rect, int32_t startFrame) {
    if (!out || !data || !d3d || !rect) return lt::E_PARAM;
    // Creating a calculator allocates and may throw; the exception becomes an error code instead
    // of reaching the caller.
    try {
        switch (data->GetKind()) {
            case kEffKindNormal:
                return Make<CNormalEffRender>(out, data, d3d, *rect, startFrame);
            case kEffKindStay:
                return Make<CFlashEffRender>(out, data, d3d, *rect, startFrame);
            case kEffKindTran:
                return Make<CTranEffRender>(out, data, d3d, *rect, startFrame);
        }
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return lt::E_NOIMPLEMENT;
}
