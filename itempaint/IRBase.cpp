#include "IRBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DrawLock.h"
#include "lt/quuid.h"
#include "showmodel/PrjNode.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

constexpr uint32_t kQuadBytes = 4 * VertexFormat::kStride;
constexpr int kRectVertices = 6;

// Red fades out and blue in from left to right, green in from top to bottom.
void Glare(SEffVertex& v, float x0, float y0, float w, float h) {
    if (w <= 0 || h <= 0) return;
    const float m = (v.x - x0) / w, n = (v.y - y0) / h;
    const uint32_t c = v.diffuse;
    const float R = float((c >> 16) & 0xFF), G = float((c >> 8) & 0xFF), B = float(c & 0xFF);
    const int red = std::clamp(int(R * (1 - m)), 0, 255);
    const int green = ((int(4 * G * n) % 256) + 256) % 256;
    const int blue = std::clamp(int(B * m), 0, 255);
    v.diffuse = (c & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

}  // namespace

CIRBase::CEffRenderInfoNormal::CEffRenderInfoNormal() {
    if (LT_SUCCEEDED(CreateNormalEff(normal.Put()))) data = ComPtr<IEffData>(normal.Get());
}

CIRBase::CEffRenderInfoStay::CEffRenderInfoStay() {
    if (LT_SUCCEEDED(CreateStayEff(stay.Put()))) data = ComPtr<IEffData>(stay.Get());
}

CIRBase::CIRBase() : m_id(lt::NewRandomGuid()) {}

CIRBase::~CIRBase() = default;

bool CIRBase::QueryExtra(REFIID iid, void** out) {
    if (iid != IID_IRender) return false;
    *out = static_cast<IRender*>(static_cast<IItemPaint*>(this));
    return true;
}

uint32_t CIRBase::SwapRedBlue(uint32_t c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

std::unique_ptr<CIRBase::CEffRenderInfo> CIRBase::MakeEffect(bool stay, int32_t direction, int32_t frames,
                                                             const SEffectInfo* info, int32_t first,
                                                             int32_t end, int32_t renderStart) {
    std::unique_ptr<CEffRenderInfo> state;
    if (stay) {
        state = std::make_unique<CEffRenderInfoStay>();
    } else {
        auto normal = std::make_unique<CEffRenderInfoNormal>();
        if (normal->normal) {
            normal->normal->SetDirection(direction);
            normal->normal->SetType(info->Type);
        }
        state = std::move(normal);
    }
    if (!state->data) return nullptr;
    state->data->SetFrameCount(frames);
    if (info) {
        state->data->SetRepeatX(info->repeatX);
        state->data->SetRepeatY(info->repeatY);
    }
    state->first = first;
    state->end = end;
    if (LT_FAILED(CreateEffRender(state->render.Put(), state->data.Get(), m_d3d, &m_rect, renderStart)) ||
        !state->render)
        return nullptr;
    state->render->SetTextureProvider(static_cast<IRenderTextureProvider*>(this));
    return state;
}

HRESULT CIRBase::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                        float frameInterval, int32_t startFrame, int32_t reserved1, const QString& basePath,
                        int32_t reserved2) {
    if (!item || !d3d) return lt::E_PARAM;
    m_basePath = basePath;
    m_recorder = recorder;
    m_d3d = d3d;
    m_rect = rect;
    m_frameInterval = frameInterval;
    m_reserved1 = reserved1;
    m_reserved2 = reserved2;
    m_playTime = item->GetDuration();

    HRESULT hr = d3d->GetDevice(m_device.Put());
    if (LT_FAILED(hr)) return hr;
    hr = d3d->GetVertexBuffer(m_vertexBuffer.Put());
    if (LT_FAILED(hr)) return hr;

    const int32_t total = lt::MsToFrames(m_playTime, frameInterval);
    const int32_t s = startFrame;
    ComPtr<IEffect> effect;
    if (LT_FAILED(item->GetEffect(effect.Put())) || !effect) return S_OK;
    const SEffectInfo* in = effect->GetInEffect();
    const SEffectInfo* out = effect->GetOutEffect();
    bool failed = false;

    if (in && in->Type != 0 && !in->IsTran) {
        const int32_t e = lt::MsToFrames(in->Time, frameInterval);
        if (s < e) {
            m_entrance = MakeEffect(false, 1, e, in, s, e, s);
            failed |= !m_entrance;
        }
    }
    if (out && out->Type != 0 && !out->IsTran && s < total) {
        const int32_t x = lt::MsToFrames(out->Time, frameInterval);
        const int32_t begin = total - x;
        m_exit = MakeEffect(false, 0, x, out, std::max(s, begin), total, s - begin >= 1 ? s - begin : 0);
        failed |= !m_exit;
    }
    if (effect->GetStayType() != 0) {
        const int32_t a = std::max(m_entrance ? m_entrance->end : 0, s);
        const int32_t b = m_exit ? m_exit->first : total;
        if (b - a > 4) {
            m_stay = MakeEffect(true, 0, b - a, nullptr, a, b, 0);
            failed |= !m_stay;
        }
    }
    if (failed) return S_FALSE;
    EnableMediaPlayers();
    return S_OK;
}

HRESULT CIRBase::Play() {
    std::lock_guard lock(m_renderLock);
    if (!m_loaded) {
        const HRESULT hr = Load();
        if (LT_FAILED(hr)) return hr;
        m_loaded = 1;
    }
    if (m_playState == kRenderPlaying) return S_FALSE;
    OnPlayStart();
    m_playState = kRenderPlaying;
    return S_OK;
}

HRESULT CIRBase::Pause() {
    std::lock_guard lock(m_renderLock);
    if (m_playState == kRenderPaused) return S_FALSE;
    m_playState = kRenderPaused;
    return S_OK;
}

HRESULT CIRBase::Stop() {
    std::lock_guard lock(m_renderLock);
    if (m_playState == kRenderStopped) return S_FALSE;
    if (m_recorder && IsRecordable()) {
        const SYSTEMTIME now = lt::GetLocalTime();
        m_recorder->RecordPlayStop(&m_id, &now);
    }
    m_playState = kRenderStopped;
    return S_OK;
}

HRESULT CIRBase::RefreshContent() {
    return S_OK;
}

HRESULT CIRBase::PrepareFrame() {
    const int32_t n = m_frameCounter.load();
    CEffRenderInfo* current = nullptr;
    for (CEffRenderInfo* state : {m_entrance.get(), m_stay.get(), m_exit.get()})
        if (state && state->first <= n && state->end > n) current = state;
    m_current = current;
    return S_OK;
}

HRESULT CIRBase::Render(uint32_t flags) {
    return RenderRect(nullptr, nullptr, flags);
}

void CIRBase::CountFrame() {
    if (Playing()) m_frameCounter.fetch_add(1);
}

HRESULT CIRBase::SkipFrame() {
    if (Playing()) {
        m_frameCounter.fetch_add(1);
        if (m_current && m_current->render) m_current->render->Advance();
    }
    return S_OK;
}

HRESULT CIRBase::SetCallBacker(IRenderCallBacker* callback) {
    std::lock_guard lock(m_renderLock);
    m_callback = callback;
    return S_OK;
}

HRESULT CIRBase::GetCallBacker(IRenderCallBacker** callback) {
    if (!callback) return lt::E_PARAM;
    std::lock_guard lock(m_renderLock);
    *callback = m_callback;
    return S_OK;
}

HRESULT CIRBase::GetRuntimeValue(IPrjNode*, const char16_t*, void*, int32_t) {
    return lt::E_NOIMPLEMENT;
}

int32_t CIRBase::HasTexture() {
    return m_texture ? 1 : 0;
}

HRESULT CIRBase::CreateTexture() {
    if (m_texture) return S_FALSE;
    if (LT_FAILED(m_textureStatus)) return m_textureStatus;
    if (!m_device) return lt::E_NULLPOINT;
    m_textureStatus =
        m_device->CreateTexture(uint32_t(std::max(m_textureWidth, 0)), uint32_t(std::max(m_textureHeight, 0)),
                                1, m_textureUsage, m_textureFormat, m_texturePool, m_texture.Put());
    return m_textureStatus;
}

HRESULT CIRBase::ReleaseTexture() {
    m_texture = nullptr;
    return S_OK;
}

HRESULT CIRBase::ResetFrameCounter() {
    m_frameCounter.store(0);
    return S_OK;
}

int32_t CIRBase::IsContentStatic() {
    return m_contentStatic;
}

int32_t CIRBase::IsFirstDrawPending() {
    return m_firstDrawPending.load();
}

int32_t CIRBase::IsRecordable() {
    if (!m_recordable) return 0;
    ComPtr<IItem> item;
    if (LT_FAILED(GetItem(item.Put())) || !item) return 0;
    return item->GetRecordPlay() ? 1 : 0;
}

void CIRBase::SetRecordable(int32_t flag) {
    m_recordable = flag;
}

HRESULT CIRBase::Close() {
    // The effect renders hold this renderer as their texture provider.
    m_current = nullptr;
    m_entrance.reset();
    m_stay.reset();
    m_exit.reset();
    m_texture = nullptr;
    m_vertexBuffer = nullptr;
    m_device = nullptr;
    return S_OK;
}

void CIRBase::GetTexCoords(float* u0, float* v0, float* u1, float* v1, float* u2, float* v2, float* u3,
                           float* v3) {
    if (!u0 || !v0 || !u1 || !v1 || !u2 || !v2 || !u3 || !v3) return;
    struct UV {
        float u, v;
    };
    UV tl{m_u0, m_v0}, tr{m_u1, m_v0}, bl{m_u0, m_v1}, br{m_u1, m_v1};
    int32_t mode = 0;
    ComPtr<IItem> item;
    if (LT_SUCCEEDED(GetItem(item.Put())) && item) mode = item->GetMirrorOrHandstand();
    switch (mode) {
        case 1:
            std::swap(tl, bl);
            std::swap(tr, br);
            break;
        case 2:
            std::swap(tl, br);
            std::swap(tr, bl);
            break;
        case 3: {
            const UV t = tl;
            tl = tr;
            tr = br;
            br = bl;
            bl = t;
            break;
        }
        case 4: {
            const UV t = tl;
            tl = bl;
            bl = br;
            br = tr;
            tr = t;
            break;
        }
        default:
            break;
    }
    *u0 = tl.u, *v0 = tl.v, *u1 = tr.u, *v1 = tr.v, *u2 = bl.u, *v2 = bl.v, *u3 = br.u, *v3 = br.v;
}

HRESULT CIRBase::RenderRect(const QRect* rect, const SRectList* list, uint32_t) {
    const QRect r = rect ? *rect : m_rect;
    if (!m_texture) return SkipFrame();
    if (m_current && m_current->render) {
        const HRESULT hr = m_current->render->Render(&r, Playing() ? 1 : 0);
        CountFrame();
        return hr;
    }

    std::lock_guard lock(ItemPaintDrawLock());
    const HRESULT hr = DrawQuad(r, list);
    if (LT_FAILED(hr) || hr == S_FALSE) return LT_FAILED(hr) ? hr : S_OK;
    if (Playing()) {
        const int32_t n = m_frameCounter.fetch_add(1) + 1;
        const int32_t mark = int32_t(std::floor(1000.0 / m_frameInterval + 1 + 0.5));
        if (m_recorder && mark > 0 && n % mark == 0 && IsRecordable()) {
            const SYSTEMTIME now = lt::GetLocalTime();
            m_recorder->RecordPlayStop(&m_id, &now);
        }
    }
    m_firstDrawPending.store(0);
    return hr;
}

// Under the draw lock. S_FALSE: an empty list, nothing drawn (frame counted).
HRESULT CIRBase::DrawQuad(const QRect& r, const SRectList* list) {
    ComPtr<IItem> item;
    GetItem(item.Put());
    const uint32_t alpha = item ? uint32_t(item->GetAlphaByte()) & 0xFF : 0xFF;
    const bool glare = item && item->GetBeGlaring();
    const uint32_t diffuse = alpha << 24 | 0xFFFFFF;

    const float x0 = float(r.x()) - 0.5f, y0 = float(r.y()) - 0.5f;
    const float x1 = float(r.x() + r.width()) - 0.5f, y1 = float(r.y() + r.height()) - 0.5f;
    const float w = x1 - x0, h = y1 - y0;
    float uv[8];
    GetTexCoords(&uv[0], &uv[1], &uv[2], &uv[3], &uv[4], &uv[5], &uv[6], &uv[7]);

    // A point of the item rectangle through the mirrored corners: for the
    // unmirrored corners this is the plain linear mapping.
    auto vertex = [&](float x, float y) {
        const float s = w != 0 ? (x - x0) / w : 0, t = h != 0 ? (y - y0) / h : 0;
        SEffVertex v;
        v.x = x;
        v.y = y;
        v.rhw = 1.0f;
        v.diffuse = diffuse;
        const float topU = uv[0] + s * (uv[2] - uv[0]), topV = uv[1] + s * (uv[3] - uv[1]);
        const float botU = uv[4] + s * (uv[6] - uv[4]), botV = uv[5] + s * (uv[7] - uv[5]);
        v.u = topU + t * (botU - topU);
        v.v = topV + t * (botV - topV);
        if (glare) Glare(v, x0, y0, w, h);
        return v;
    };

    if (!list) {
        const SEffVertex quad[4] = {vertex(x0, y0), vertex(x1, y0), vertex(x0, y1), vertex(x1, y1)};
        void* dst = nullptr;
        HRESULT hr = m_vertexBuffer->Lock(0, kQuadBytes, &dst, 0);
        if (LT_FAILED(hr)) return hr;
        std::memcpy(dst, quad, kQuadBytes);
        m_vertexBuffer->Unlock();
        m_device->SetTexture(0, m_texture.Get());
        return m_device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    }

    if (list->count < 1 || !list->rects) {
        CountFrame();
        return S_FALSE;
    }
    // The shared buffer holds a whole number of rectangles; longer lists are
    // drawn in batches of that many.
    const uint32_t capacity = m_d3d ? m_d3d->GetVertexCapacity() : 0;
    const int32_t perBatch = int32_t(capacity / kRectVertices);
    if (perBatch < 1) return lt::E_NULLPOINT;
    HRESULT hr = S_OK;
    for (int32_t done = 0; done < list->count;) {
        const int32_t n = std::min(perBatch, list->count - done);
        void* dst = nullptr;
        hr = m_vertexBuffer->Lock(0, uint32_t(n * kRectVertices) * VertexFormat::kStride, &dst, 0);
        if (LT_FAILED(hr)) return hr;
        auto* out = static_cast<SEffVertex*>(dst);
        int32_t drawn = 0;
        for (int32_t i = 0; i < n; ++i) {
            const QRect* q = list->rects[done + i];
            if (!q) continue;
            const float rx0 = float(q->x()) - 0.5f, ry0 = float(q->y()) - 0.5f;
            const float rx1 = float(q->x() + q->width()) - 0.5f, ry1 = float(q->y() + q->height()) - 0.5f;
            SEffVertex* v = out + drawn * kRectVertices;
            v[0] = vertex(rx0, ry0);
            v[1] = vertex(rx1, ry0);
            v[2] = vertex(rx0, ry1);
            v[3] = v[2];
            v[4] = v[1];
            v[5] = vertex(rx1, ry1);
            ++drawn;
        }
        m_vertexBuffer->Unlock();
        if (drawn > 0) {
            m_device->SetTexture(0, m_texture.Get());
            hr = m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, uint32_t(2 * drawn));
            if (LT_FAILED(hr)) return hr;
        }
        done += n;
    }
    return hr;
}

HRESULT CIRBase::GetRenderTexture(IGfxTexture** texture, float* centreU, float* centreV, int32_t* mirrorMode,
                                  int32_t* glare, uint8_t* alpha) {
    if (!m_texture) return lt::E_NORENDERTEXTURE;
    if (texture) m_texture.CopyTo(texture);
    if (centreU) *centreU = (m_u0 + m_u1) / 2;
    if (centreV) *centreV = (m_v0 + m_v1) / 2;
    ComPtr<IItem> item;
    GetItem(item.Put());
    if (mirrorMode) *mirrorMode = item ? item->GetMirrorOrHandstand() : 0;
    if (glare) *glare = item ? item->GetBeGlaring() : 0;
    if (alpha) *alpha = item ? uint8_t(item->GetAlphaByte()) : 0xFF;
    return S_OK;
}

HRESULT CIRBase::OnPropertyChanged(IItem* changed, const char16_t* name) {
    if (!changed || !name) return S_FALSE;
    ComPtr<IItem> item;
    if (LT_FAILED(GetItem(item.Put())) || !item) return S_FALSE;
    const QString n = QString::fromUtf16(name);
    if (n == u"Alhpa")
        item->SetAlpha(changed->GetAlpha());
    else if (n == u"BeGlaring")
        item->SetBeGlaring(changed->GetBeGlaring());
    else if (n == u"MirrorOrHandstand")
        item->SetMirrorOrHandstand(changed->GetMirrorOrHandstand());
    else
        return S_FALSE;
    return S_OK;
}

HRESULT CIRBase::OnPlayStart() {
    if (!m_recorder || !IsRecordable()) return S_OK;
    ComPtr<IItem> item;
    GetItem(item.Put());
    const SYSTEMTIME now = lt::GetLocalTime();
    const QString name = item ? item->GetName() : QString();
    const QString full = item ? item->GetFullName() : QString();
    m_recorder->RecordPlayStart(&m_id, &now, &now, 0, reinterpret_cast<const char16_t*>(name.utf16()), 0, 0,
                                reinterpret_cast<const char16_t*>(full.utf16()));
    return S_OK;
}

HRESULT CIRBase::Notify(IPrjNode* node, const char16_t* name) {
    if (!node) return S_FALSE;
    ComPtr<IItem> changed;
    if (LT_FAILED(node->QueryInterface(IID_IItem, changed.PutVoid())) || !changed) return S_FALSE;
    return OnPropertyChanged(changed.Get(), name);
}

HRESULT CIRBase::SetPosition(int32_t) {
    return lt::E_NOIMPLEMENT;
}

HRESULT CIRBase::GetPosition(int32_t* frame) {
    if (!frame) return lt::E_PARAM;
    *frame = m_frameCounter.load();
    return S_OK;
}

void CIRBase::SetTextureSize() {
    m_textureWidth = m_contentWidth;
    m_textureHeight = m_contentHeight;
    if (m_d3d) m_d3d->AdjustTextureSize(&m_textureWidth, &m_textureHeight);
}

void CIRBase::SetContentSize(int32_t width, int32_t height) {
    m_contentWidth = width;
    m_contentHeight = height;
    SetTextureSize();
    m_u0 = m_v0 = 0;
    m_u1 = m_textureWidth > 0 ? float(width) / float(m_textureWidth) : 1.0f;
    m_v1 = m_textureHeight > 0 ? float(height) / float(m_textureHeight) : 1.0f;
}

HRESULT CIRBase::LoadContentTexture(int32_t width, int32_t height) {
    if (m_texture && width == m_contentWidth && height == m_contentHeight) return S_FALSE;
    ReleaseTexture();
    SetContentSize(width, height);
    if (width < 1 || height < 1) return S_FALSE;
    return CreateTexture();
}

HRESULT CIRBase::PrepareContentTexture(int32_t width, int32_t height) {
    if (!m_texture || width != m_contentWidth || height != m_contentHeight) {
        ReleaseTexture();
        SetContentSize(width, height);
    }
    if (width < 1 || height < 1) return S_FALSE;
    if (!m_texture) {
        const HRESULT hr = CreateTexture();
        if (LT_FAILED(hr)) return hr;
    }
    return m_texture ? S_OK : S_FALSE;
}

HRESULT CIRBase::ItemOfFace(IUnknown* face, IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    if (!face) return E_FAIL;
    return face->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CIRBase::CopySurfaceToTexture(IGfxSurface* source, const RECT* sourceRect, const POINT* destPoint,
                                      IGfxTexture* texture) {
    IGfxTexture* target = texture ? texture : m_texture.Get();
    if (!source || !target || !m_device) return lt::E_NULLPOINT;
    ComPtr<IGfxSurface> level;
    HRESULT hr = target->GetSurfaceLevel(0, level.Put());
    if (LT_FAILED(hr)) return hr;
    return m_device->UpdateSurface(source, sourceRect, level.Get(), destPoint);
}

HRESULT CIRBase::ClearTexture() {
    if (!m_texture) return lt::E_NULLPOINT;
    SurfaceDesc desc;
    HRESULT hr = m_texture->GetLevelDesc(0, &desc);
    if (LT_FAILED(hr)) return hr;
    LockedRect lr;
    hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    for (uint32_t y = 0; y < desc.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
        std::fill(row, row + desc.width, 0xFF000000u);
    }
    return m_texture->UnlockRect(0);
}
