// The page render: the render-tree node that plays one page, its background
// colour or picture, its background audio and its shown regions back to front.
#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "itempaint/IItemPaint.h"
#include "render_export.h"

class ID3D;
struct IPage;

LT_DEFINE_GUID(IID_IPageRender, 0x78B312EE, 0xDF9D, 0x4B49, 0x9D, 0x35, 0x2B, 0xFB, 0x5D, 0x62, 0x8F, 0xE8);

struct IPageRender : IRender {
    LT_INTERFACE_ID(IID_IPageRender)
    // No reference added.
    virtual IPage* GetPage() = 0;
};

// The caller holds the one reference. workPath may be null. 1 for a page
// without regions (it draws its background only); 0xE0830002 without page or
// device wrapper. The page must outlive the render.
RENDER_EXPORT HRESULT CreatePageRender(IPageRender** out, IPage* page, ID3D* d3d, IRenderRecorder* recorder,
                                       float frameInterval, int32_t startOffset, int32_t loop,
                                       const QString* workPath, int32_t realTime,
                                       IRenderCallBacker* callback);
