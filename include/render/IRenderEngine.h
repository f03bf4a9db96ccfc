// What hosts see of playback: the engines, the pacing face they are driven
// through, frame hand-off to receivers, previews, special regions, and the
// record that describes one program of a multi-program engine. The render
// tree below an engine stays inside Render.
#pragma once

#include <cstdint>

#include "itempaint/IItemPaint.h"
#include "lt/unknown.h"
#include "render/IRenderInnerCall.h"
#include "render/RenderCallbacks.h"
#include "render_export.h"

class QWindow;
struct IProgram;
struct IRegion;

// Engine flags (SetFlags; every value is also passed to the root's Render).
namespace RenderFlags {
constexpr uint32_t Pass1 = 0x1;        // handed to the render tree unchanged
constexpr uint32_t Placeholder = 0x4;  // the program render draws its placeholder picture
constexpr uint32_t NoOutput = 0x8;     // drawn, but not presented, previewed or delivered
constexpr uint32_t Pass16 = 0x10;      // handed to the render tree unchanged
constexpr uint32_t Reserved = 0x20;
constexpr uint32_t DesktopCopy = 0x40;  // multi-program: frames copied from the desktop
}  // namespace RenderFlags

// Engine states (GetState).
enum : int32_t { kEnginePlaying = 1, kEngineStopped = 2, kEngineClosing = 4 };

// Preview rotations.
enum : int32_t {
    kRotateNone = 0,
    kRotateQuarterAnticlockwise = 1,
    kRotateHalf = 2,
    kRotateQuarterClockwise = 3
};

LT_DEFINE_GUID(IID_IRenderEngine, 0x83EC9CA6, 0x7A8C, 0x40D4, 0x9B, 0x11, 0x62, 0x40, 0x7E, 0x55, 0x48, 0x15);
LT_DEFINE_GUID(IID_IScrnBufProvider, 0x93203700, 0x790F, 0x403C, 0xA3, 0x90, 0xC7, 0x4F, 0x87, 0x61, 0x22,
               0x5B);
LT_DEFINE_GUID(IID_IPreviewWnd, 0xD99F63EE, 0x5E58, 0x4737, 0xB4, 0x07, 0x70, 0x5A, 0xB6, 0xCE, 0xD8, 0xE3);
LT_DEFINE_GUID(IID_ISpecialRegionChange, 0xBFA7CE80, 0x0991, 0x4CA7, 0xB6, 0xFB, 0xAA, 0xF8, 0x4D, 0x31, 0x7C,
               0xF3);
LT_DEFINE_GUID(IID_IProgramsRender, 0xADDE08B2, 0x6E97, 0x4EAC, 0xAD, 0xF1, 0x71, 0x99, 0xE6, 0x4A, 0xD4,
               0xFF);

// One program of a multi-program engine. The engine copies the record and
// takes a reference of its own on the program.
struct SProgramRenderInfo {
    int32_t index = 0;             // handed to the program render; the frames' program index
    QWindow* outputWnd = nullptr;  // the first record's window hosts the device
    IProgram* program = nullptr;
    char16_t backPicture[512] = {};  // placeholder picture path, NUL-terminated
    char16_t reservedText[32] = {};
    int32_t reserved = 0;
};

// The host's frame receiver. No GUID of its own: engines only AddRef,
// Release and call it; a receiver may answer QueryInterface with 0xE0830004
// and 0 from AddRef and Release, leaving its lifetime to its owner. Results
// are ignored.
struct IScrnBufReciever : IUnknown {
    // The first frame of a one-pass run is about to be drawn.
    virtual HRESULT OnBegin() = 0;
    // Pixels: 32-bit blue, green, red, fourth byte (0xFF for read-back frames),
    // rows top-down, byteCount = pitch x height; valid only during the call.
    // Null and 0 when drawing or read-back failed.
    virtual HRESULT OnFrame(int32_t programIndex, const uint8_t* pixels, int32_t byteCount, int32_t timeMs,
                            int32_t durationMs) = 0;
    // A one-pass run is complete, or its engine is destroyed during it.
    virtual HRESULT OnEnd() = 0;
};

struct IRenderEngine : IUnknown {
    LT_INTERFACE_ID(IID_IRenderEngine)
    // 0, also when already playing; 0xE083000E without pacing thread.
    virtual HRESULT Play() = 0;
    // The tree is paused, not reset. 0xE0830004 for an engine without
    // real-time pacing.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(int32_t* state) = 0;
    // The root render add-refed; 0xE0830001 without render tree.
    virtual HRESULT GetRender(IRender** render) = 0;
    // flags = (flags | set) & ~clear, from the next drawn frame.
    virtual HRESULT SetFlags(uint32_t set, uint32_t clear) = 0;
    virtual HRESULT SetCallBacker(IRenderCallBacker* callback) = 0;
    virtual HRESULT GetCallBacker(IRenderCallBacker** callback) = 0;
    // Passed to the root's GetRuntimeValue; 0 whatever it answered.
    virtual HRESULT NotifyChange(IPrjNode* node, const char16_t* name, void* buffer, int32_t bufferBytes) = 0;
    // Non-zero asks the pacing thread to drop frames.
    virtual HRESULT NeedDrop(int32_t drop) = 0;
};

struct IScrnBufProvider : IUnknown {
    LT_INTERFACE_ID(IID_IScrnBufProvider)
    virtual HRESULT EnableBuffer(int32_t enable) = 0;
    // Null removes it; the new receiver is add-refed, the old released.
    virtual HRESULT SetReceiver(IScrnBufReciever* receiver) = 0;
};

struct IPreviewWnd : IUnknown {
    LT_INTERFACE_ID(IID_IPreviewWnd)
    virtual HRESULT AddPreviewWnd(int32_t sourceProgram, QWindow* preview, int32_t rotation) = 0;
    virtual HRESULT UpdatePreviewWnd(int32_t sourceProgram, QWindow* preview, int32_t rotation) = 0;
    virtual HRESULT RemovePreviewWnd(QWindow* preview) = 0;
    virtual HRESULT RemoveAllPreviewWnds() = 0;
};

// The notice and score regions (kinds 100 and 101) above a program's pages.
struct ISpecialRegionChange : IUnknown {
    LT_INTERFACE_ID(IID_ISpecialRegionChange)
    virtual HRESULT UpdateSpecialRegion(int32_t program, IRegion* region, const char16_t* text) = 0;
    virtual HRESULT SetSpecialRegion(int32_t program, IRegion* region) = 0;
    virtual HRESULT RemoveSpecialRegion(int32_t program, int32_t regionKind) = 0;
};

struct IProgramsRender : IRender {
    LT_INTERFACE_ID(IID_IProgramsRender)
    // Reserved: 1 without effect.
    virtual HRESULT DeliverFrames(int32_t skipped) = 0;
    virtual HRESULT AddPreviewWnd(int32_t sourceProgram, QWindow* preview, int32_t rotation) = 0;
    virtual HRESULT UpdatePreviewWnd(int32_t sourceProgram, QWindow* preview, int32_t rotation) = 0;
    virtual HRESULT RemovePreviewWnd(QWindow* preview) = 0;
    virtual HRESULT RemoveAllPreviewWnds() = 0;
};

// Posted to a preview window (through the message bus, both parameters 0)
// after each copy of a program into it.
constexpr uint32_t kMsgPreviewUpdated = 0x08B0;  // WM_USER + 1200

class ID3D;

// The engines. Each fills *out with the one reference and returns 0; on
// failure *out is left as it was and the half-built engine is destroyed.
//
// Threads: create the engine on a thread that runs a Qt event loop and keep
// it running while the engine lives: the engine's message timer ticks the
// render tree there (UiTick), which builds the coming pages and items. The
// frame-file converter and the storage recorder run one as well. Frames are
// drawn and handed to the receiver on the engine's pacing thread.
//
// loop 0 plays the content once (OnBegin, frames, OnEnd); realTime 0 draws
// frame after frame as fast as they draw and refuses Stop. At loop 0 a
// program or region that cannot be built fails the factory with its status;
// a looping engine plays black frames instead.
//
// The device is never lost on this platform: render event type 1 is not
// raised. Setting LT_RENDER_SEED fixes the seed of the C library's random
// generator that creation sets (the random transition choice), for tests.
//
// backPicture and workPath may be null. The host window must be an OpenGL
// surface (QSurface::OpenGLSurface) for frames to be presented into it.
RENDER_EXPORT HRESULT CreateProgramRenderEngine(IRenderEngine** out, IProgram* program, int32_t programIndex,
                                                const char16_t* backPicture, QWindow* hostWnd, uint32_t flags,
                                                float framePeriodMs, const char16_t* workPath, int32_t loop,
                                                int32_t realTime, IRenderCallBacker* callback,
                                                IRenderRecorder* recorder);
// count programs, each in its record's window; the first record's window
// hosts the device. The records are copied.
RENDER_EXPORT HRESULT CreateProgramsRenderEngine(IRenderEngine** out, int32_t count,
                                                 const SProgramRenderInfo* programs, uint32_t flags,
                                                 float framePeriodMs, const char16_t* workPath, int32_t loop,
                                                 int32_t realTime, IRenderCallBacker* callback,
                                                 IRenderRecorder* recorder);
RENDER_EXPORT HRESULT CreateRegionRenderEngine(IRenderEngine** out, IRegion* region, QWindow* hostWnd,
                                               uint32_t flags, float framePeriodMs, const char16_t* workPath,
                                               int32_t loop, int32_t realTime, IRenderCallBacker* callback,
                                               IRenderRecorder* recorder);
// The multi-program render on an engine's device. reserved is the start
// frame position (engines pass 0).
RENDER_EXPORT HRESULT CreateProgramsRender(IProgramsRender** out, ID3D* d3d, IRenderRecorder* recorder,
                                           int32_t count, const SProgramRenderInfo* programs,
                                           float framePeriodMs, int32_t reserved, int32_t loop,
                                           const char16_t* workPath, int32_t realTime,
                                           IRenderCallBacker* callback);
