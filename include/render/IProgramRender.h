// The program render: the render-tree node that plays one program's visible
// pages in turn (or its table cloth when it has none) with the notice and
// score regions above them.
#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "itempaint/IItemPaint.h"
#include "render_export.h"

class ID3D;
struct IProgram;
struct IRegion;

LT_DEFINE_GUID(IID_IProgramRender, 0x4C175ECF, 0xECFD, 0x436B, 0xBF, 0x2D, 0xC3, 0x03, 0x35, 0xC6, 0x2E,
               0xDE);

// Region types of the special regions.
enum : int32_t { kSpecialRegionNotice = 100, kSpecialRegionScore = 101 };

struct IProgramRender : IRender {
    LT_INTERFACE_ID(IID_IProgramRender)
    // No reference added.
    virtual IProgram* GetProgram() = 0;
    // Passes a property change to item 0 of the shown special region of the
    // region's type. 0xE0830001 when none is shown or the region has no item.
    virtual HRESULT UpdateSpecialRegion(IRegion* region, const char16_t* name) = 0;
    // Shows the region above the pages (a copy is kept per type; a kept copy
    // is reused). 0xE0830004 for a type other than 100 and 101.
    virtual HRESULT SetSpecialRegion(IRegion* region) = 0;
    virtual HRESULT RemoveSpecialRegion(int32_t regionType) = 0;
};

// The caller holds the one reference. programIndex is not used by the node;
// backPicture (may be null) is the table cloth's tile picture, workPath may be
// null. 0xE0830002 without program.
RENDER_EXPORT HRESULT CreateProgramRender(IProgramRender** out, IProgram* program, int32_t programIndex,
                                          const QString* backPicture, ID3D* d3d, IRenderRecorder* recorder,
                                          float frameInterval, int32_t startOffset, int32_t loop,
                                          const QString* workPath, int32_t realTime,
                                          IRenderCallBacker* callback);
