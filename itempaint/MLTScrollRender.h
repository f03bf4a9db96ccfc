// The scrolling multi-line text (kind 5 with IsScroll): the rich text laid out
// at the region's width rises through the region by a fixed step a frame,
// enters below the bottom edge and starts again after one region height of
// background. The text is cut into strips of at most 100 lines, rendered when
// the filler reaches them; a worker fills a ring of tall textures from them
// and the render thread only slides the window and swaps textures.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "IRBase.h"
#include "zk4common/UserThread.h"

struct IMultiLineText;

// Pixels per frame of a multi-line text at a frame interval; 0xE0830002 when
// it is not a finite positive number.
HRESULT ScrollPixelsPerFrame(IMultiLineText* text, float frameInterval, double* pixels);

// The text of an item laid out at a width: the document (96 dpi, no margin)
// and the cycle height E (the top of the line holding the last character,
// plus |LogFont height| unless the text is a rich-text file, plus the region
// height).
struct SMultiLineLayout {
    std::unique_ptr<QTextDocument> document;
    double textHeight = 0;
    int64_t cycle = 0;
    std::vector<int32_t> lineTops;  // pixel top of every line
};
HRESULT LayOutMultiLineText(IMultiLineText* text, int32_t width, int32_t height, const QString& basePath,
                            SMultiLineLayout& layout);

class CMLTScrollRender : public CIRBase, public CUserThread {
public:
    static constexpr int32_t kLinesPerStrip = 100;

    CMLTScrollRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    // 1 when the textures exist; else makes them and lets the worker fill them.
    HRESULT Load() override;
    HRESULT GetItem(IItem** out) override;
    HRESULT PrepareFrame() override;
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;
    HRESULT Stop() override;
    HRESULT Close() override;
    // The text moves only on drawn frames.
    HRESULT SkipFrame() override;
    uint32_t ThreadProc() override;

    double Step() const { return m_step; }
    int64_t Cycle() const { return m_cycle; }
    int32_t StripCount() const { return int32_t(m_strips.size()); }
    int32_t TextureHeight() const { return m_texH; }
    // Rows of the shown texture's window: the source row at its top edge.
    double WindowTop();
    // True when the next window step moves the text: the shown texture has
    // frames left or a filled one waits (a paced frame gives the worker time;
    // an unpaced caller waits for this).
    bool CanStep();
    // Set when the worker ever locked the texture being shown.
    bool WroteShownTexture() const { return m_wroteShown.load(); }

protected:
    ~CMLTScrollRender() override;

private:
    struct SSurfaceInfo {
        int32_t top = 0, height = 0;
        QImage surface;  // rendered rows, or null
    };
    struct SRenderTextureInfo {
        lt::ComPtr<lt::gfx::IGfxTexture> texture;
        int64_t sourceRow = 0;  // of texture row 0; negative while the text is below the region
        double offset = 0;      // of the window's top in the texture
        int32_t framesLeft = 0;
    };
    // The strip holding a row of the cycle, rendered when needed; the two
    // strips used last stay rendered.
    const SSurfaceInfo* StripAt(int64_t row);
    HRESULT RenderStrip(SSurfaceInfo& strip);
    void Fill(SRenderTextureInfo* info);

    lt::ComPtr<IMultiLineText> m_data;
    SMultiLineLayout m_layout;
    double m_step = 1;
    int64_t m_cycle = 0;
    uint32_t m_back = 0;
    bool m_blackBack = false;
    std::vector<SSurfaceInfo> m_strips;
    std::deque<SSurfaceInfo*> m_rendered;
    int32_t m_texW = 0, m_texH = 0;
    std::vector<std::unique_ptr<SRenderTextureInfo>> m_all;
    std::deque<SRenderTextureInfo*> m_free, m_ready;
    SRenderTextureInfo* m_shown = nullptr;
    int64_t m_assigned = 0;  // frames covered by the textures handed out
    std::atomic<bool> m_producing{false};
    std::atomic<bool> m_wroteShown{false};
    int32_t m_lastPrepared = -1;
    std::mutex m_lock;
};
