// The Flash item (kind 7): the movie plays in its container (Ruffle in a
// hidden web view); whenever the view has a new picture the container asks
// this renderer to draw, which lays the picture over the movie's background
// in the bitmap and copies it into the surface and, while playing, the
// texture.
#pragma once

#include <memory>
#include <mutex>

#include "DIBRender.h"
#include "FlashPlayer.h"

struct IFlash;

class CFlashRender : public CDIBRender, public IFlashDrawer {
public:
    CFlashRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Load() override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT SetPosition(int32_t frame) override;

    QString GetMoviePath() override;
    QRect GetDrawRect() override;
    int32_t GetScaleMode() override;
    HRESULT Draw(const QRect* dirty, CFlashAXContainer* control) override;

    uint32_t BackgroundColor() const { return m_background; }
    int32_t HeaderFrameCount() const { return m_frameCount; }
    double HeaderFrameRate() const { return m_frameRate; }
    CFlashPlayer* Player() const { return m_player.get(); }
    int32_t Draws() const { return m_draws; }

protected:
    ~CFlashRender() override;

private:
    // The picture's rectangle into the surface, alpha as it is.
    HRESULT CopyToSurface(const QRect& r);

    lt::ComPtr<IFlash> m_flash;
    std::unique_ptr<CFlashPlayer> m_player;
    // Recursive: Play and Load may turn the event loop (the player waits for
    // its page), where the player's Draw comes on the same thread.
    std::recursive_mutex m_drawLock;
    uint32_t m_background = 0xFF000000u;
    int32_t m_frameCount = 0;
    double m_frameRate = 0;
    bool m_transparent = false;
    int32_t m_draws = 0;
};
