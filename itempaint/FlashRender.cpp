/*
 * Keeps a bitmap of the movie that is repainted whenever the player's container calls Draw. Create
 * sizes and fills the bitmap, then starts the player with this object as its drawer; Load makes
 * the texture from whatever the bitmap holds by then. Play, Pause and Stop tell the player first
 * and change the base class's state afterwards. The picture lock guards the bitmap, the draw lock
 * keeps the play state still during a draw, and where both are needed the draw lock is taken
 * first.
 */
#include "FlashRender.h"

#include <cstring>

#include <QtGui/QPainter>

#include "SwfHeader.h"
#include "showmodel/ItemKinds.h"

using lt::ComPtr;
using namespace lt::gfx;

CFlashRender::CFlashRender() {
    m_colorKey = 0;
    m_recordable = 1;
}

CFlashRender::~CFlashRender() = default;

HRESULT CFlashRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                             float frameInterval, int32_t startFrame, int32_t reserved1,
                             const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_FLASH) return lt::E_PARAM;
    HRESULT hr = item->QueryInterface(IID_IFlash, m_flash.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!m_flash) return E_NOINTERFACE;
    m_transparent = m_flash->GetTransparent() != 0;
    m_textureFormat = m_transparent ? Format::A8R8G8B8 : Format::X8R8G8B8;
    hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                            reserved2);
    if (LT_FAILED(hr)) return hr;

    // Without a readable header the movie shows on opaque black and is never
    // sent to a frame.
    SSwfHeader header;
    if (ReadSwfHeader(GetMoviePath(), &header) == S_OK) {
        // Packed as 0xAARRGGBB: red 0x12, green 0x34, blue 0x56 give 0xFF123456.
        m_background = 0xFF000000u | uint32_t(header.red) << 16 | uint32_t(header.green) << 8 | header.blue;
        m_frameCount = header.frameCount;
        m_frameRate = header.FramesPerSecond();
    }
    // Replaces the header's colour, so a transparent item has clear pixels behind the movie.
    if (m_transparent) m_background = 0;
    {
        std::lock_guard lock(m_pictureLock);
        // Opaque items draw the view's picture onto opaque pixels, the
        // cheaper blend; a transparent one keeps alpha.
        m_picture = QImage(m_contentWidth, m_contentHeight,
                           m_transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (m_picture.isNull()) return E_FAIL;
        // Gives Load something to upload even if no picture has come from the view.
        m_picture.fill(m_background);
    }
    // Last, because the player calls back into GetMoviePath, GetDrawRect and Draw: the item, the
    // size and the bitmap must be ready, and the picture lock free.
    m_player.reset(MakeFlashPlayer());
    // A movie that cannot be started plays as its background.
    if (m_player) (void)m_player->Load(this);
    return S_OK;
}

HRESULT CFlashRender::Load() {
    std::lock_guard lock(m_pictureLock);
    if (m_texture) return S_FALSE;
    const HRESULT hr = CreateTexture();
    if (LT_FAILED(hr)) return hr;
    // Copies the whole bitmap, because draws that came before the surface existed went no further
    // than the bitmap.
    const HRESULT copied = CopyToSurface(QRect(0, 0, m_contentWidth, m_contentHeight));
    return LT_FAILED(copied) ? copied : UploadSurface();
}

// Both callers hold the picture lock. The rectangle must lie inside the bitmap; nothing is clipped
// here.
HRESULT CFlashRender::CopyToSurface(const QRect& r) {
    if (!m_surface || m_picture.isNull()) return lt::E_NULLPOINT;
    // RECT ends one past the last pixel, while QRect::right() is the last pixel itself: left 10
    // and width 5 give 10 to 15, not 14.
    const RECT area{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    LockedRect lr;
    const HRESULT hr = m_surface->LockRect(&lr, &area, 0);
    if (LT_FAILED(hr)) return hr;
    const size_t stride = size_t(m_picture.width()) * 4;
    const auto* bits = m_picture.constBits();
    // The locked bits begin at the rectangle's corner, so target rows count from 0 while source
    // rows count from r.top().
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch),
                    bits + size_t(r.top() + y) * stride + size_t(r.left()) * 4, size_t(r.width()) * 4);
    return m_surface->UnlockRect();
}

HRESULT CFlashRender::Draw(const QRect* dirty, CFlashAXContainer* control) {
    std::lock_guard draw(m_drawLock);
    std::lock_guard picture(m_pictureLock);
    if (m_picture.isNull() || !control) return lt::E_NULLPOINT;
    QRect r = m_picture.rect();
    // Null means the whole picture; an invalid rectangle becomes an empty one, which succeeds
    // without drawing.
    if (dirty) r = dirty->isValid() ? *dirty & r : QRect();
    if (r.isEmpty()) return S_OK;
    ++m_draws;
    HRESULT hr = S_OK;
    {
        QPainter p(&m_picture);
        // The background as it is, alpha included.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Overwrites instead of blending: blending a background of 0 would leave the previous
        // picture showing through.
        p.fillRect(r, QColor::fromRgba(m_background));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        hr = control->DrawInto(&p, r);
    }
    if (LT_FAILED(hr)) return hr;
    if (!m_surface) return S_OK;
    hr = CopyToSurface(r);
    // While not playing, the surface still follows the movie but the texture keeps its last
    // picture.
    if (LT_FAILED(hr) || !m_texture || !Playing()) return hr;
    const RECT source{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    const POINT at{r.left(), r.top()};
    return CopySurfaceToTexture(m_surface.Get(), &source, &at, m_texture.Get());
}

HRESULT CFlashRender::Play() {
    if (m_playState == kRenderPlaying) return S_FALSE;
    if (!m_player) return E_FAIL;
    (void)m_player->Play();
    // Taken only after the player's call has returned, so a draw on the view's thread does not
    // wait for the player. The player's own failure does not stop the state change.
    std::lock_guard draw(m_drawLock);
    return CDIBRender::Play();
}

HRESULT CFlashRender::Pause() {
    if (m_playState == kRenderPaused) return S_FALSE;
    if (!m_player) return E_FAIL;
    (void)m_player->Stop();
    // A draw reads the play state under the draw lock.
    std::lock_guard draw(m_drawLock);
    return CDIBRender::Pause();
}

HRESULT CFlashRender::Stop() {
    if (m_playState == kRenderStopped) return S_FALSE;
    if (!m_player) return E_FAIL;
    (void)m_player->Stop();
    std::lock_guard draw(m_drawLock);
    return CDIBRender::Stop();
}

HRESULT CFlashRender::SetPosition(int32_t frame) {
    if (!m_surface) return lt::E_NULLPOINT;
    m_frameCounter.store(frame);
    // The player reports 0 frames until the movie has loaded; until then only the counter is set.
    if (m_player && m_player->GetTotalFrames() > 1 && m_frameCount > 1 && m_frameRate >= 0.01) {
        // The interval is in milliseconds: 12.5 frames a second, 40 ms and frame 100 give movie
        // frame 50. The limit is tested before the conversion, so a huge position cannot overflow
        // the integer.
        const double at = m_frameRate * double(m_frameInterval) * double(frame) / 1000.0;
        const int32_t target = at >= double(m_frameCount) ? m_frameCount : int32_t(at);
        m_player->GotoFrame(target);
    }
    return S_OK;
}

HRESULT CFlashRender::Close() {
    // Destroyed outside the draw lock: a draw on the view's thread may be
    // waiting for it.
    std::unique_ptr<CFlashPlayer> player;
    {
        std::lock_guard draw(m_drawLock);
        player = std::move(m_player);
    }
    player.reset();
    (void)CDIBRender::Close();
    m_flash = nullptr;
    return S_OK;
}

HRESULT CFlashRender::GetItem(IItem** item) {
    return ItemOfFace(m_flash.Get(), item);
}

QString CFlashRender::GetMoviePath() {
    if (!m_flash) return QString();
    ComPtr<IFileSource> source;
    if (LT_FAILED(m_flash->GetFileSource(source.Put())) || !source) return QString();
    return source->GetFullPath(m_basePath);
}

QRect CFlashRender::GetDrawRect() {
    return QRect(0, 0, m_contentWidth, m_contentHeight);
}

int32_t CFlashRender::GetScaleMode() {
    return m_flash ? m_flash->GetSacleMode() : 0;
}
