// The contract between the render engine and the item renderers: the common
// face of every render node and item renderer, the item renderer's own
// operations, and the side faces reached by QueryInterface.
//
// Play states: 1 playing, 2 paused (after construction), 4 stopped; asking
// for the current state answers 1 and changes nothing.
#pragma once

#include <cstdint>

#include <QtCore/QRect>
#include <QtCore/QString>

#include "effect/IRenderTextureProvider.h"
#include "lt/unknown.h"
#include "ltplatform/gfx/Gfx.h"
#include "render/RenderCallbacks.h"

struct IPrjNode;
struct IItem;

enum : int32_t { kRenderPlaying = 1, kRenderPaused = 2, kRenderStopped = 4 };

LT_DEFINE_GUID(IID_IRender, 0x1C9A7A84, 0x1918, 0x4099, 0x9B, 0x40, 0x90, 0xA6, 0xAA, 0xFC, 0x66, 0x8E);
LT_DEFINE_GUID(IID_IItemPaint, 0xF7BE9102, 0xA651, 0x4192, 0xB0, 0x10, 0x1E, 0x9D, 0x83, 0xC6, 0xD9, 0xAB);
LT_DEFINE_GUID(IID_IAudioItemPaint, 0xBCAE1BAE, 0x4B69, 0x45BB, 0xA5, 0xD9, 0xFD, 0xB4, 0xD5, 0x21, 0xE5,
               0x53);
LT_DEFINE_GUID(IID_IInstantNotify, 0xDC412E77, 0x408A, 0x4151, 0xAB, 0x99, 0xD9, 0x8D, 0x32, 0x95, 0x2E,
               0x8F);
LT_DEFINE_GUID(IID_ISeeking, 0x8ADF2500, 0x33D9, 0x4052, 0xB9, 0xE3, 0x7B, 0xC6, 0x71, 0xE9, 0xA3, 0x89);

// Every node of the render tree and every item renderer; driven once per
// frame on the engine's render thread.
struct IRender : IUnknown {
    LT_INTERFACE_ID(IID_IRender)
    // 1 when already playing, else 0; an item renderer loads on the first call.
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // Re-read changing content, apart from drawing (host's thread tick).
    virtual HRESULT RefreshContent() = 0;
    virtual HRESULT PrepareFrame() = 0;
    // Draw the current frame into the render's own rectangle.
    virtual HRESULT Render(uint32_t flags) = 0;
    // Advance one frame without drawing.
    virtual HRESULT SkipFrame() = 0;
    // Kept, not add-refed; 0.
    virtual HRESULT SetCallBacker(IRenderCallBacker* callback) = 0;
    // 0xE0830002 for a null out pointer.
    virtual HRESULT GetCallBacker(IRenderCallBacker** callback) = 0;
    // A value that exists only while playing, for the node whose GUID is the
    // render's item's: 0 answered, 1 not a name it answers, 0xE0830004 none
    // supported. reserved: the buffer's size in bytes.
    virtual HRESULT GetRuntimeValue(IPrjNode* node, const char16_t* name, void* buffer, int32_t reserved) = 0;
};

// A counted array of pointers to rectangles (x, y, width, height).
struct SRectList {
    int32_t count = 0;
    const QRect* const* rects = nullptr;
};

struct IItemPaint : IRender {
    LT_INTERFACE_ID(IID_IItemPaint)
    // 1 when the texture already holds content.
    virtual HRESULT Load() = 0;
    virtual int32_t HasTexture() = 0;
    // 1 when it exists, 0xE0830003 without device, else the device's status.
    virtual HRESULT CreateTexture() = 0;
    virtual HRESULT ReleaseTexture() = 0;
    // rect null: the renderer's own rectangle; list: one quad per rectangle.
    virtual HRESULT RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) = 0;
    virtual HRESULT ResetFrameCounter() = 0;
    virtual int32_t IsContentStatic() = 0;
    virtual int32_t IsFirstDrawPending() = 0;
    // Releases everything the renderer holds; the object lives until Release.
    virtual HRESULT Close() = 0;
    virtual int32_t IsRecordable() = 0;
    virtual void SetRecordable(int32_t flag) = 0;
    // Add-refed; 0xE0830002 for null, E_FAIL without item.
    virtual HRESULT GetItem(IItem** item) = 0;
};

// A program's background audio.
struct IAudioItemPaint : IRender {
    LT_INTERFACE_ID(IID_IAudioItemPaint)
    // 1 when nothing is loaded.
    virtual HRESULT Restart() = 0;
    virtual HRESULT Close() = 0;
};

// A property of a node changed while playing; names are the project file's
// element names ("Alhpa", "BeGlaring", "MirrorOrHandstand", "Volume" ...;
// "AnyParam" for any or all). 0 handled, 1 nothing the render shows.
struct IInstantNotify : IUnknown {
    LT_INTERFACE_ID(IID_IInstantNotify)
    virtual HRESULT Notify(IPrjNode* node, const char16_t* name) = 0;
};

struct ISeeking : IUnknown {
    LT_INTERFACE_ID(IID_ISeeking)
    virtual HRESULT SetPosition(int32_t frame) = 0;
    virtual HRESULT GetPosition(int32_t* frame) = 0;
};

// The media probe's answer (all zero before filling).
struct SVAInfo {
    int32_t duration = 0;  // milliseconds
    int32_t hasVideo = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

// One sensor reading; the defaults mean "no reading".
struct SEnviInfo {
    int32_t sourceKind = 0;  // 0 multi-function card, 1 receiving card
    int32_t sourceId = 0;
    float temperature = -275.0f;
    float humidity = -1.0f;
    int32_t smoke = 0;
    int32_t reserved = 0;
    QString text;
};

// Commands of the host's sensor function.
enum : int32_t { kEnviSubscribe = 0, kEnviUnsubscribe = 1, kEnviRead = 2 };

// The host's sensor function: data is the renderer (an opaque key) for
// subscribe and unsubscribe, an SEnviInfo for a read. Non-negative on
// success, E_FAIL for another command or a source without a reading.
using EnviInfoFun = HRESULT (*)(int32_t command, uint32_t sourceKind, uint32_t sourceId, void* data);
