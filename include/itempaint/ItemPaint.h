// ItemPaint's exported entry points: the renderer factories the render tree
// calls, the helpers the main program, Render and the storage recorder call,
// and the library's process-wide services (language texts, sensor callback,
// the region-render factory handed over by Render).
#pragma once

#include <cstdint>

#include <QtCore/QRect>
#include <QtCore/QString>

#include "itempaint/IItemPaint.h"
#include "itempaint_export.h"
#include "lt/compat.h"

class ID3D;
struct IAudio;
struct IItem;
struct IMultiLineText;
struct IRegion;
struct IRegionRender;
struct ISingleLineText;
class IProgressWatcher;
class IHostPrompter;

// The renderer of an item. startFrame: frames of the item already elapsed;
// the two integers are kept by the renderer and read by none. 0xE0830004 for
// a kind without a renderer or a text item that does not scroll; 0xE0830008
// when the module of the kind's family cannot be loaded; when the renderer's
// Create fails it is closed and released and its status returned.
ITEMPAINT_EXPORT HRESULT CreateItemPaint(IItemPaint** out, IItem* item, ID3D* d3d, IRenderRecorder* recorder,
                                         const QRect& rect, float frameInterval, int32_t startFrame,
                                         int32_t reserved1, const QString& basePath, int32_t reserved2,
                                         IRenderCallBacker* callback);
// A program's background audio. 0xE0830004 until its renderer is built in;
// 0xE0830008 when the media module cannot be loaded.
ITEMPAINT_EXPORT HRESULT CreateAudioItemPaint(IAudioItemPaint** out, IAudio* audio, float frameInterval,
                                              int32_t reserved1, int32_t reserved2, const QString& basePath,
                                              int32_t reserved3, IRenderCallBacker* callback);

// A row of the renderer table: makes an object of the kind's renderer class
// (a CIRBase) with one reference, or null.
class CIRBase;
using ItemPaintMaker = CIRBase* (*)();
// Sets (maker non-null) or clears the row of a kind, for renderers built
// outside the library; the previous maker is returned.
ITEMPAINT_EXPORT ItemPaintMaker SetItemPaintMaker(int32_t kind, ItemPaintMaker maker);

// The output window that external program items lay their windows over
// when the device has no host window of its own (an X window id; 0: none).
ITEMPAINT_EXPORT void SetExeItemOutputWindow(uintptr_t nativeWindow);

// Page pictures of a text or document item, written into its page-set
// cache. 0xE0830002 for a null item or one without generated pages,
// 0xE0830005 when no generator exists for its kind. The watcher's Progress
// runs from 0 to 10 (page i of n reports i x 10 / n).
ITEMPAINT_EXPORT HRESULT DoMultiPicGen(IItem* item, int32_t width, int32_t height, const QString& basePath,
                                       IProgressWatcher* watcher);

// Frames of one showing of a scrolling single-line text in a region of that
// width: (text width, plus the region width unless head joins tail, at most
// 65536) x RepeatCount / pixels per frame. 0xE0830002 for no item, no out
// pointer, another kind or a speed that is not finite and positive.
ITEMPAINT_EXPORT HRESULT GetScrollSLTFrameCount(ISingleLineText* text, float frameInterval, int32_t width,
                                                int32_t height, int32_t* frames, const QString& workFolder);
// Frames of one full scroll of a multi-line text, RepeatCount times: E x RepeatCount / step,
// truncated. 0xE0830002 for a null item or out pointer, another kind or a
// step that is not finite and positive; the status of reading the text.
ITEMPAINT_EXPORT HRESULT GetScrollMLTFrameCount(IMultiLineText* text, float frameInterval, int32_t width,
                                                int32_t height, int32_t* frames, const QString& basePath);

// The screen's table cloth: the picture tiled at its own size from the
// top-left corner, the text in white at the four corners and the centre;
// width x height 32-bit pixels into dest.
ITEMPAINT_EXPORT HRESULT DrawScrnTableCloth(uint8_t* dest, int32_t width, int32_t height, const QString& text,
                                            const QString* pictureFile);

ITEMPAINT_EXPORT HRESULT GetPicSize(int32_t* width, int32_t* height, const QString& file);
// 0xE0830008 when the file is no readable image.
ITEMPAINT_EXPORT HRESULT GetGifSize(int32_t* width, int32_t* height, const QString& file);
// 0 when video files can be played.
ITEMPAINT_EXPORT HRESULT IsSystemSupportVMR9();
// Duration (ms), whether there is a video stream and its size.
ITEMPAINT_EXPORT HRESULT IRGetVAInfo(SVAInfo* info, const QString& file);
// Play time of an SWF file: frame count x 1000 / frame rate ms, rounded half
// away from zero; the header reader's failure, or E_FAIL for a rate of 0,
// leaves ms untouched.
ITEMPAINT_EXPORT HRESULT GetFlashTime(const QString& path, int32_t* ms);

ITEMPAINT_EXPORT void SetItemPaintLanguagePath(const QString& path);
ITEMPAINT_EXPORT HRESULT IRSetEnviInfoFun(EnviInfoFun fun);
ITEMPAINT_EXPORT EnviInfoFun GetEnviInfoFun();
// The language text of a key in section "String"; "Not found" when absent;
// the two characters "\n" become line breaks.
ITEMPAINT_EXPORT QString GetLangString(const QString& key);

// "h:mm|h:mm": 1 when the clock's local time lies within both bounds
// (included) or the text lacks the bar or a colon, else 0.
ITEMPAINT_EXPORT int32_t IsNowInTimeWindow(const QString& window);
// The item clocks are the process's settable tick and wall clock
// (lt::SetClockSource); these setters replace one of them each.
// The clock IsNowInTimeWindow reads: minutes since midnight, or null for the
// local time. It becomes a wall clock at those minutes of today.
using ItemPaintClock = int32_t (*)();
ITEMPAINT_EXPORT void SetItemPaintClock(ItemPaintClock clock);
// The 32-bit millisecond tick the renderers' intervals run on, and the local
// wall-clock second (0..59) the score board's clock advances on; null sets
// the system's own. The second becomes a wall clock at that second of the
// current minute.
using ItemPaintTick = uint32_t (*)();
using ItemPaintSecond = int32_t (*)();
ITEMPAINT_EXPORT void SetItemPaintTick(ItemPaintTick tick);
ITEMPAINT_EXPORT void SetItemPaintSecond(ItemPaintSecond second);
ITEMPAINT_EXPORT uint32_t GetItemPaintTick();
ITEMPAINT_EXPORT int32_t GetItemPaintSecond();
// The wall clock of the clock and timer items: seconds since 1970-01-01 UTC;
// null sets the system's own.
using ItemPaintTime = int64_t (*)();
ITEMPAINT_EXPORT void SetItemPaintTime(ItemPaintTime time);
ITEMPAINT_EXPORT int64_t GetItemPaintTime();

// The Chinese lunar date of a day (year, month and day of date are used) as
// display texts from the language file: the year by its zodiac animal, the
// month (a leap month through its pattern), the day, and all three joined
// with the separator text. The full text is cut to 40 UTF-16 units, the
// others to 20. Days outside lunar years 1921 to 2099 or a month outside
// 1..12 give four empty texts. Any null out pointer is skipped.
ITEMPAINT_EXPORT void GetLunarDateTexts(QString* year, QString* month, const SYSTEMTIME& date, QString* full,
                                        QString* day);

// The callbacks of the JSON event parser; each answers non-zero to go on.
// A null member only continues.
struct SJsonCallbacks {
    int (*onNull)(void* ctx) = nullptr;
    int (*onBoolean)(void* ctx, int value) = nullptr;
    int (*onInteger)(void* ctx, long long value) = nullptr;
    int (*onDouble)(void* ctx, double value) = nullptr;
    int (*onString)(void* ctx, const unsigned char* text, size_t length) = nullptr;
    int (*onStartMap)(void* ctx) = nullptr;
    int (*onMapKey)(void* ctx, const unsigned char* key, size_t length) = nullptr;
    int (*onEndMap)(void* ctx) = nullptr;
    int (*onStartArray)(void* ctx) = nullptr;
    int (*onEndArray)(void* ctx) = nullptr;
};
// Runs the parser over at most length bytes of text, comments allowed;
// always 0.
ITEMPAINT_EXPORT HRESULT ParseJson(const char* text, size_t length, const SJsonCallbacks* callbacks,
                                   void* context);

// Over 32-bit pixels: black becomes 0, everything else opaque.
ITEMPAINT_EXPORT void MakeBlackTransparent(uint32_t* pixels, int32_t count);
ITEMPAINT_EXPORT void MakeOpaque(uint32_t* pixels, int32_t count);
ITEMPAINT_EXPORT void FillPixels(int32_t count, uint32_t* pixels, uint32_t value);

// The region-render factory, handed over by Render when it is loaded (the
// weather renderer's sub-regions); null until then.
using RegionRenderFactory = HRESULT (*)(IRegionRender** out, IRegion* region, ID3D* d3d,
                                        IRenderRecorder* recorder, float frameInterval, int32_t startOffset,
                                        int32_t loop, const QString* workPath, int32_t realTime,
                                        IRenderCallBacker* callback);
ITEMPAINT_EXPORT void SetRegionRenderFactory(RegionRenderFactory factory);
ITEMPAINT_EXPORT RegionRenderFactory GetRegionRenderFactory();

// Where the weather renderers fetch: a base address (scheme and host) for
// each of the three services, the signed service's application id and its
// signing key (a secret: kept in memory only, never logged or shown), and
// the most bytes an answer may hold. The host hands them over from its
// settings; until then every base address is empty and nothing is fetched.
struct SWeatherSettings {
    QString baseUrl[3];
    QString appId;
    QString key;
    int32_t answerLimit = 1 << 20;
};
ITEMPAINT_EXPORT void SetWeatherSettings(const SWeatherSettings& settings);
ITEMPAINT_EXPORT SWeatherSettings GetWeatherSettings();

// The prompter of ItemPaint's own copy of the table and database sources
// (the host's prompter of Zk4Common is another slot); not owned, null removes
// it.
ITEMPAINT_EXPORT void SetItemPaintHostPrompter(IHostPrompter* prompter);

namespace lt::media {
class ICaptureSystem;
}
// The capture devices TV items open (null: the machine's V4L2 capture
// nodes); not owned. Returns the previous ones.
ITEMPAINT_EXPORT lt::media::ICaptureSystem* SetTVCaptureSystem(lt::media::ICaptureSystem* system);
ITEMPAINT_EXPORT IHostPrompter* GetItemPaintHostPrompter();
