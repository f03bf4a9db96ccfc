// The scrolling single-line text (kind 4 with IsScroll): the text drawn once
// into a strip that a window of the region's width slides across, right to
// left; a producer thread fills textures ahead of the render thread.
#pragma once

#include <QtGui/QImage>
#include <deque>
#include <mutex>
#include <vector>

#include "IRBase.h"
#include "zk4common/UserThread.h"

struct ISingleLineText;

// Pixels per frame of a single-line text at a frame interval: SpeedByFrame, or
// Speed x interval / 1000 rounded to whole pixels above 1. 0xE0830002 when it
// is not a finite positive number.
HRESULT ScrollPixelsPerFrame(ISingleLineText* text, float frameInterval, double* pixels);
// The same rule for any scrolling text: SpeedByFrame when byFrame is set, else
// speed (pixels a second) x interval / 1000, rounded above 1.
HRESULT ScrollStep(bool byFrame, float speedByFrame, float speed, float frameInterval, double* pixels);

// Where the producer stands: records made so far (64 bits) and the start of
// the next window in the strip, kept below region width + strip width so it
// never grows with the playing time.
struct SScrollCursor {
    int64_t produced = 0;
    double position = 0;
};
struct SScrollRecord {
    int32_t xOffset = 0;  // strip column at the texture's left edge; negative: blank first
    float fraction = 0;   // start of the visible window in the texture
    int32_t framesLeft = 0;
};
// The next texture's record; advances the cursor by its frames.
SScrollRecord NextScrollRecord(SScrollCursor& cursor, double pixelsPerFrame, int32_t regionWidth,
                               int32_t textureWidth, int32_t stripWidth, bool exactWidth);

class CSLTScrollRender : public CIRBase, public CUserThread {
public:
    static constexpr int32_t kMaxStripWidth = 65536;

    CSLTScrollRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Load() override;
    HRESULT GetItem(IItem** out) override;
    HRESULT PrepareFrame() override;
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    HRESULT Stop() override;
    HRESULT Close() override;
    HRESULT SkipFrame() override;
    HRESULT RefreshContent() override;
    uint32_t ThreadProc() override;

    int32_t StripWidth() const { return m_strip.width(); }
    const QImage& Strip() const { return m_strip; }
    double PixelsPerFrame() const { return m_ppf; }
    int32_t TextureWidth() const { return m_texW; }

protected:
    ~CSLTScrollRender() override;

private:
    struct SRenderTextureInfo {
        lt::ComPtr<lt::gfx::IGfxTexture> texture;
        SScrollRecord record;
    };
    void Fill(SRenderTextureInfo* info);

    lt::ComPtr<ISingleLineText> m_data;
    QString m_text;
    double m_ppf = 0;
    QImage m_strip;
    uint32_t m_blank = 0;  // the background column of a window before the text enters
    int32_t m_texW = 0, m_texH = 0;
    bool m_exact = false;
    std::vector<std::unique_ptr<SRenderTextureInfo>> m_all;
    std::deque<SRenderTextureInfo*> m_free, m_ready;
    SRenderTextureInfo* m_current = nullptr;
    SScrollCursor m_cursor;
    std::atomic<bool> m_texturesMade{false};
    int32_t m_lastPrepared = -1;
    std::mutex m_lock;
};
