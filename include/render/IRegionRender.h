// The region render: the render-tree node that plays one region's items in
// turn, with transitions, border and edit frame.
#pragma once

#include <cstdint>

#include <QtCore/QRect>
#include <QtCore/QString>

#include "itempaint/IItemPaint.h"
#include "render_export.h"

class ID3D;
struct IRegion;

LT_DEFINE_GUID(IID_IRegionRender, 0xCA298320, 0xA054, 0x4051, 0xBA, 0xE1, 0xE1, 0xB1, 0x03, 0x08, 0x55, 0xBB);
LT_DEFINE_GUID(IID_IChangeInfo, 0x27678B7D, 0xD83E, 0x47A4, 0x88, 0xF5, 0xDD, 0x2C, 0xDB, 0xDE, 0x30, 0x2F);

// Render flags the region render reads itself.
namespace RegionRenderFlags {
constexpr uint32_t EditFrame = 0x1;  // outline and grab handles around the region
}

struct IRegionRender : IRender {
    LT_INTERFACE_ID(IID_IRegionRender)
    // rect null: the region's own rectangle.
    virtual HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) = 0;
    virtual int32_t IsContentStatic() = 0;
    virtual int32_t IsFirstDrawPending() = 0;
    // No reference added.
    virtual IRegion* GetRegion() = 0;
};

// How many coming frames the region's still picture stays unchanged.
struct IChangeInfo : IUnknown {
    LT_INTERFACE_ID(IID_IChangeInfo)
    virtual HRESULT GetHoldFrameCount(int32_t* count) = 0;
};

// The caller holds the one reference. workPath may be null. A region without
// playable items still yields a render (it draws its border only).
RENDER_EXPORT HRESULT CreateRegionRender(IRegionRender** out, IRegion* region, ID3D* d3d,
                                         IRenderRecorder* recorder, float frameInterval, int32_t startOffset,
                                         int32_t loop, const QString* workPath, int32_t realTime,
                                         IRenderCallBacker* callback);

// The 32-bit millisecond tick the item updaters of region renders compare
// update intervals with; null restores the monotonic clock. For hosts that
// drive time themselves. It sets the process's one tick (lt::SetClockSource),
// which the item renderers read too.
RENDER_EXPORT void SetItemUpdaterTickSource(uint32_t (*tick)());
