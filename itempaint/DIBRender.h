// CDIBRender: the base of the renderers that paint their content. The picture
// is a 32-bit top-down image of the item's size; UploadPicture copies it into
// the system-memory surface, turning the colour key transparent on the way,
// and from there into level 0 of the texture.
#pragma once

#include <mutex>

#include <QtGui/QFont>
#include <QtGui/QImage>

#include "IRBase.h"
#include "itempaint_export.h"
#include "lt/compat.h"

class ITEMPAINT_EXPORT CDIBRender : public CIRBase {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    // 1 when the texture exists; else makes it and uploads the picture.
    HRESULT Load() override;
    HRESULT Close() override;
    // Draws under the picture lock, so a redraw from another thread never
    // overlaps the use of the texture.
    HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) override;

    // A text's size in a font on one line; an italic font widens it by 0.3 x
    // the absolute height.
    static QSize TextExtent(const QFont& font, const LOGFONTW& logFont, const QString& text);

    // ARGB colour that reads back transparent black; 0 turns keying off.
    uint32_t ColorKey() const { return m_colorKey; }
    const QImage& Picture() const { return m_picture; }

protected:
    ~CDIBRender() override = default;

    // The picture into the surface (keyed), the surface into the texture.
    // Callers hold m_pictureLock.
    HRESULT UploadPicture();
    // The surface into level 0 of the texture; 1 without texture.
    HRESULT UploadSurface();

    // Guards the picture, the surface and the texture's content. Recursive:
    // subclasses take it in their own drawing steps, which also run from
    // Load and RenderRect while it is held.
    std::recursive_mutex m_pictureLock;
    QImage m_picture;
    uint32_t m_colorKey = 0xFF000000u;
    lt::ComPtr<lt::gfx::IGfxSurface> m_surface;
};
