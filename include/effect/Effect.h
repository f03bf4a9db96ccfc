// Transition effects: the effect data that describe an entrance, exit, stay
// or transition, and the effect renders that draw them frame by frame.
//
// Effect type numbers of the project file: 0 none (no data is made), 1 a
// random choice, 2..50 the vertex calculator of index T - 1. The data keep
// the calculator index (0..49).
#pragma once

#include <cstdint>

#include <QtCore/QRect>

#include "effect_export.h"
#include "lt/unknown.h"
#include "ltplatform/gfx/Gfx.h"

class ID3D;
struct IRenderTextureProvider;

// One pretransformed vertex as the shared vertex buffer holds it (28 bytes).
struct SEffVertex {
    float x = 0, y = 0;  // render-target pixels
    float z = 0;
    float rhw = 0;
    uint32_t diffuse = 0;  // 0xAARRGGBB
    float u = 0, v = 0;
};
static_assert(sizeof(SEffVertex) == 28);

// Effect kinds (IEffData::GetKind).
enum : int32_t { kEffKindNormal = 0, kEffKindStay = 1, kEffKindTran = 2 };

LT_DEFINE_GUID(IID_IEffData, 0xF0F5005B, 0x4B5D, 0x47B6, 0x90, 0xC8, 0xCD, 0x5C, 0xE9, 0x32, 0xE3, 0x90);
LT_DEFINE_GUID(IID_INormalEff, 0x14639882, 0xACF4, 0x4896, 0x96, 0x7A, 0x12, 0x39, 0x0B, 0xD1, 0x63, 0xF4);
LT_DEFINE_GUID(IID_IStayEff, 0xA1CCE1D0, 0xEE21, 0x44DF, 0x85, 0xF7, 0x08, 0xE9, 0x0A, 0x36, 0xCE, 0x50);
LT_DEFINE_GUID(IID_ITranEff, 0x75160FAB, 0x97D0, 0x47A8, 0x92, 0x75, 0x63, 0x0D, 0xF7, 0x6E, 0xB2, 0x37);
LT_DEFINE_GUID(IID_IEffRender, 0x7CBE09FE, 0x77DF, 0x4427, 0x98, 0x4F, 0xD0, 0x8F, 0x63, 0x6D, 0x0C, 0xFC);
LT_DEFINE_GUID(IID_INormalEffRender, 0x7A00B8AF, 0xD9C3, 0x42D4, 0xAA, 0x44, 0xAD, 0x5E, 0x8D, 0xB4, 0x1F,
               0xCA);
LT_DEFINE_GUID(IID_ITranEffRender, 0x4005CE87, 0x0A4D, 0x4536, 0xAF, 0xA5, 0xD4, 0x83, 0x49, 0x0A, 0xDC,
               0xC3);

// The fields common to every effect. Setters store the value as given; the
// creator fills them before the render is made, the render thread reads them
// every frame afterwards.
struct IEffData : IUnknown {
    LT_INTERFACE_ID(IID_IEffData)
    virtual int32_t GetKind() = 0;
    virtual int32_t GetFrameCount() = 0;
    virtual int32_t GetRepeatX() = 0;
    virtual int32_t GetRepeatY() = 0;
    virtual void SetFrameCount(int32_t count) = 0;
    virtual void SetRepeatX(int32_t n) = 0;
    virtual void SetRepeatY(int32_t n) = 0;
};

// Entrance (direction 1) or exit (any other direction).
struct INormalEff : IEffData {
    LT_INTERFACE_ID(IID_INormalEff)
    virtual int32_t GetType() = 0;
    virtual int32_t GetDirection() = 0;
    // T: the project's type number (1 random 1..49, 2..50 index T - 1, above
    // 50 unchanged, 0 or negative a negative index that no render accepts).
    virtual void SetType(int32_t projectType) = 0;
    virtual void SetDirection(int32_t direction) = 0;
};

// Stay: always blinks; its type is 0 whatever is set.
struct IStayEff : IEffData {
    LT_INTERFACE_ID(IID_IStayEff)
    virtual int32_t GetType() = 0;
    virtual void SetType(int32_t projectType) = 0;
};

// Transition: the incoming item's calculator, and for the four straight
// shifts (19..22) the same one for the outgoing item (else 0, drawn whole).
struct ITranEff : IEffData {
    LT_INTERFACE_ID(IID_ITranEff)
    virtual int32_t GetOutgoingType() = 0;
    virtual int32_t GetType() = 0;
    // 1 random 0..49, 2..50 index T - 1, above 50 unchanged.
    virtual void SetType(int32_t projectType) = 0;
};

// Draws one effect per frame into a rectangle of the render target, on the
// engine's render thread. The textures come from texture providers on every
// frame; the render owns none.
struct IEffRender : IUnknown {
    LT_INTERFACE_ID(IID_IEffRender)
    // rect null: the rectangle given at creation. advance: step the frame
    // counter first (it stops at the frame count).
    virtual HRESULT Render(const QRect* rect, int advance) = 0;
    // One frame on without drawing; transitions answer 0xE0830004.
    virtual HRESULT Advance() = 0;
    // The item to draw (a transition's outgoing item); null clears it.
    virtual HRESULT SetTextureProvider(IRenderTextureProvider* provider) = 0;
};

struct INormalEffRender : IEffRender {
    LT_INTERFACE_ID(IID_INormalEffRender)
};

struct ITranEffRender : IEffRender {
    LT_INTERFACE_ID(IID_ITranEffRender)
    // The incoming item.
    virtual HRESULT SetNextTextureProvider(IRenderTextureProvider* provider) = 0;
};

// Each fills *out with the caller's one reference; 0xE0830002 for null.
EFFECT_EXPORT HRESULT CreateNormalEff(INormalEff** out);
EFFECT_EXPORT HRESULT CreateStayEff(IStayEff** out);
EFFECT_EXPORT HRESULT CreateTranEff(ITranEff** out);

// Makes the render of the data's kind on the device wrapper's device and
// shared vertex buffer. 0xE0830004 for an unknown kind or a calculator index
// outside 0..49; 0xE0830002 for a null argument; the wrapper's status when it
// has no device. *out is written only on success.
EFFECT_EXPORT HRESULT CreateEffRender(IEffRender** out, IEffData* data, ID3D* d3d, const QRect* rect,
                                      int32_t startFrame);
