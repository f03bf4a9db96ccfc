// The item families whose renderers need big libraries (QtWebEngine, Poppler,
// FFmpeg, unixODBC) live in modules of ItemPaint: shared libraries beside it
// in the program folder, loaded when the first item of their kind is made, so
// a program that never plays one never loads them. A module registers its
// rows when it loads (its objects linked into a test register at start).
#pragma once

#include <cstddef>
#include <cstdint>

#include <QtCore/QString>
#include <QtGui/QImage>

#include "itempaint/ItemPaint.h"
#include "itempaint_export.h"

class CAudioPlayer;
class IProgressWatcher;
namespace lt::media {
class ICaptureSystem;
}

enum class EItemPaintModule : int32_t { Media, Web, Office, Database, kCount };

struct SItemPaintModuleMaker {
    int32_t kind;
    ItemPaintMaker make;
};

// One row per family; a family fills the entries it has.
struct SItemPaintModule {
    EItemPaintModule family = EItemPaintModule::kCount;
    const SItemPaintModuleMaker* makers = nullptr;
    size_t makerCount = 0;

    // Media: background audio, the file probe, TV capture devices.
    CAudioPlayer* (*makeAudioPlayer)() = nullptr;
    HRESULT (*canDecodeVideo)() = nullptr;
    HRESULT (*probeMedia)(SVAInfo* info, const QString& file) = nullptr;
    lt::media::ICaptureSystem* (*setCaptureSystem)(lt::media::ICaptureSystem* system) = nullptr;

    // Office: the page writers of Word, Excel and PowerPoint documents.
    HRESULT(*word2Bmp)
    (IProgressWatcher*, int32_t, int32_t, int32_t, const QString&, const QString&, const QString&, int32_t*,
     uint32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    HRESULT(*excel2Bmp)
    (IProgressWatcher*, int32_t, int32_t*, int32_t*, int32_t, int32_t, uint32_t, int32_t, const QString&,
     const QString&, const QString&, int32_t*) = nullptr;
    HRESULT(*ppt2Bmp)
    (IProgressWatcher*, int32_t, int32_t, const QString&, const QString&, const QString&, int32_t*) = nullptr;
    HRESULT (*excelSize)(int32_t*, int32_t*, const QString&) = nullptr;
    void (*setOfficeProgram)(const QString&) = nullptr;
    // A page of a PDF file at dpi, null when it cannot be rendered.
    QImage (*renderPdfPage)(const QString& pdf, int32_t page, double dpi) = nullptr;
};

// A family's row with its renderer makers; the module fills the rest.
template <size_t N>
SItemPaintModule ItemPaintModuleRow(EItemPaintModule family, const SItemPaintModuleMaker (&makers)[N]) {
    SItemPaintModule m;
    m.family = family;
    m.makers = makers;
    m.makerCount = N;
    return m;
}

// Called by a module as it loads; the row must outlive the process.
ITEMPAINT_EXPORT bool RegisterItemPaintModule(const SItemPaintModule& module);

// The family's row, loading its module the first time; null when the module
// cannot be loaded (the reason logged once, in lt.itempaint).
const SItemPaintModule* ItemPaintModule(EItemPaintModule family);
// The family whose module makes the kind's renderer, or kCount.
EItemPaintModule ItemPaintModuleOfKind(int32_t kind);
// The maker of a kind's renderer when a module makes it, else null; missing
// is set when that module cannot be loaded.
ItemPaintMaker ItemPaintModuleMaker(int32_t kind, bool* missing);
// A PDF page through the Office module (Poppler stays out of ItemPaint).
QImage RenderModulePdfPage(const QString& pdf, int32_t page, double dpi);
// The background-audio player of the media module, or null.
CAudioPlayer* MakeModuleAudioPlayer();
