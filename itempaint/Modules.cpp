/*
 * Finds, loads and calls the module libraries on behalf of the rest of ItemPaint. A request names
 * a family or an item kind; the registry maps it to a library file, the library is opened on first
 * use and its static objects store a row pointer in a shared table. The exported functions at the
 * end take one function pointer from that row and forward to it, or return a fallback when the
 * module or the entry is absent. Table slots are atomic and loading runs once per family, so
 * callers on several threads get the same row.
 */
#include "Modules.h"

#include "ltplatform/officebridge/OfficeProgram.h"

#include <dlfcn.h>

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <array>
#include <atomic>
#include <mutex>

#include "itempaint/AudioPlayer.h"
#include "itempaint/OfficePages.h"
#include "showmodel/ItemKinds.h"

Q_LOGGING_CATEGORY(lcItemPaint, "lt.itempaint", QtWarningMsg)

namespace {

// kCount stands last in the enum, so its value is the number of families and sizes the tables
// below; it also serves as the "no family" answer.
constexpr size_t kFamilies = size_t(EItemPaintModule::kCount);

// The module registry: one row per family, its file beside ItemPaint and
// the item kinds whose renderers it makes (-1 ends the list).
struct SFamilyRow {
    EItemPaintModule family;
    const char* name;
    const char* file;
    std::array<int32_t, 3> kinds;
};
// Rows must stay in enum order, because ItemPaintModule indexes this table by the enum value.
// Office lists no kinds: it makes pages through the exported functions, not renderers. Media uses
// up its three kind slots, so a fourth kind needs a larger array in SFamilyRow.
constexpr std::array<SFamilyRow, kFamilies> kRegistry{{
    {EItemPaintModule::Media, "media", "libItemPaintMedia.so", {ITEM_VIDEO, ITEM_TV, ITEM_CAPTURECARD}},
    {EItemPaintModule::Web, "web", "libItemPaintWeb.so", {ITEM_WEBPAGE, ITEM_FLASH, -1}},
    {EItemPaintModule::Office, "office", "libItemPaintOffice.so", {-1, -1, -1}},
    {EItemPaintModule::Database, "database", "libItemPaintDatabase.so", {ITEM_DATABASE, -1, -1}},
}};

// The table is a function-local static, so it is built on first use. Modules linked into the
// program register during static initialization, possibly before this file's own globals would be
// ready.
std::array<std::atomic<const SItemPaintModule*>, kFamilies>& Registered() {
    static std::array<std::atomic<const SItemPaintModule*>, kFamilies> rows{};
    return rows;
}

std::array<std::once_flag, kFamilies>& LoadOnce() {
    static std::array<std::once_flag, kFamilies> once;
    return once;
}

// Loads the module from ItemPaint's own folder; the reason when it fails.
// Objects of ItemPaint compiled into a program (the tests) load no module:
// the module would bring a second ItemPaint; such a program links the
// modules' objects it needs.
QString Load(const SFamilyRow& row) {
    // The address of a function defined here tells dladdr which binary holds this code, and that
    // path gives the folder, whatever the working directory is.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<const void*>(&RegisterItemPaintModule), &self) || !self.dli_fname)
        return QStringLiteral("the folder of ItemPaint is not known");
    const QFileInfo own(QString::fromLocal8Bit(self.dli_fname));
    if (own.fileName() != QLatin1String("libItemPaint.so"))
        return QStringLiteral("ItemPaint is compiled into %1, which does not link the module")
            .arg(own.fileName());
    const QString path = own.absolutePath() + u'/' + QLatin1String(row.file);
    // RTLD_NOW makes an unresolved symbol fail here with a reason instead of during playback. The
    // handle is not kept and the library is not closed, since the registered row and its function
    // pointers lie inside it.
    if (!dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
        const char* why = dlerror();
        return why ? QString::fromLocal8Bit(why) : QStringLiteral("%1 cannot be loaded").arg(path);
    }
    // Static objects of the library are constructed before dlopen returns, so its row must be
    // present by now; an empty slot means the file opened but did not register this family.
    if (!Registered()[size_t(row.family)].load())
        return QStringLiteral("%1 registers no renderers").arg(path);
    return QString();
}

}  // namespace

// Only the address is stored, not a copy. Registering a family again replaces the earlier row for
// later lookups.
bool RegisterItemPaintModule(const SItemPaintModule& module) {
    const size_t i = size_t(module.family);
    if (i >= kFamilies) return false;
    Registered()[i].store(&module);
    return true;
}

const SItemPaintModule* ItemPaintModule(EItemPaintModule family) {
    const size_t i = size_t(family);
    if (i >= kFamilies) return nullptr;
    // A row that is already there, from a linked module or an earlier load, is returned without
    // touching the disk or the once flag.
    if (const SItemPaintModule* m = Registered()[i].load()) return m;
    // Threads asking for the same family wait here until the first one has finished loading. A
    // failed load also uses up the flag, so it is logged once and not tried again in this process.
    std::call_once(LoadOnce()[i], [&] {
        const QString reason = Load(kRegistry[i]);
        if (!reason.isEmpty())
            qCWarning(lcItemPaint).noquote()
                << QStringLiteral("the %1 module of ItemPaint is not loaded, its items fail to open: %2")
                       .arg(QLatin1String(kRegistry[i].name), reason);
    });
    // Read again instead of taking a result from the lambda, because callers that did not run it
    // need the row too.
    return Registered()[i].load();
}

EItemPaintModule ItemPaintModuleOfKind(int32_t kind) {
    for (const SFamilyRow& row : kRegistry)
        for (int32_t k : row.kinds)
            if (k >= 0 && k == kind) return row.family;
    return EItemPaintModule::kCount;
}

ItemPaintMaker ItemPaintModuleMaker(int32_t kind, bool* missing) {
    *missing = false;
    const EItemPaintModule family = ItemPaintModuleOfKind(kind);
    if (family == EItemPaintModule::kCount) return nullptr;
    const SItemPaintModule* m = ItemPaintModule(family);
    // Null with missing set means the module should serve this kind but is unavailable; null with
    // missing clear means that no module makes it.
    if (!m) {
        *missing = true;
        return nullptr;
    }
    for (size_t i = 0; i < m->makerCount; ++i)
        if (m->makers[i].kind == kind) return m->makers[i].make;
    return nullptr;
}

// The exported entry points of the families, each through its module.
namespace {
// F is deduced from the member pointer, so one template serves every entry signature. The result
// is null both when the module is absent and when its row leaves that entry empty, and callers
// need only one test.
template <typename F>
auto Call(EItemPaintModule family, F SItemPaintModule::*entry) -> F {
    const SItemPaintModule* m = ItemPaintModule(family);
    return m ? m->*entry : nullptr;
}
}  // namespace

CAudioPlayer* MakeModuleAudioPlayer() {
    const auto make = Call(EItemPaintModule::Media, &SItemPaintModule::makeAudioPlayer);
    return make ? make() : nullptr;
}

HRESULT IsSystemSupportVMR9() {
    const auto f = Call(EItemPaintModule::Media, &SItemPaintModule::canDecodeVideo);
    return f ? f() : E_FAIL;
}

HRESULT IRGetVAInfo(SVAInfo* info, const QString& file) {
    // The result is reset before the module is asked, so after a failed probe the caller sees
    // default values and not those of an earlier file.
    if (!info) return lt::E_PARAM;
    *info = SVAInfo{};
    const auto f = Call(EItemPaintModule::Media, &SItemPaintModule::probeMedia);
    return f ? f(info, file) : lt::E_OPENFILE;
}

lt::media::ICaptureSystem* SetTVCaptureSystem(lt::media::ICaptureSystem* system) {
    const auto f = Call(EItemPaintModule::Media, &SItemPaintModule::setCaptureSystem);
    return f ? f(system) : nullptr;
}

HRESULT Word2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height, int32_t invert,
                 const QString& document, const QString& fingerprint, const QString& pageFile,
                 int32_t* pageCount, uint32_t backColor, int32_t fit, int32_t keepMargins, int32_t keepAspect,
                 int32_t way) {
    const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::word2Bmp);
    return f ? f(watcher, width, height, invert, document, fingerprint, pageFile, pageCount, backColor, fit,
                 keepMargins, keepAspect, way)
             : lt::E_OPENFILE;
}

HRESULT Excel2Bmp(IProgressWatcher* watcher, int32_t rowsPerPage, int32_t* columnCount, int32_t* rowCount,
                  int32_t width, int32_t height, uint32_t backColor, int32_t invert, const QString& workbook,
                  const QString& fingerprint, const QString& pageFile, int32_t* pageCount) {
    const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::excel2Bmp);
    return f ? f(watcher, rowsPerPage, columnCount, rowCount, width, height, backColor, invert, workbook,
                 fingerprint, pageFile, pageCount)
             : lt::E_OPENFILE;
}

HRESULT PPT2Bmp(IProgressWatcher* watcher, int32_t width, int32_t height, const QString& presentation,
                const QString& fingerprint, const QString& pageFile, int32_t* pageCount) {
    const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::ppt2Bmp);
    return f ? f(watcher, width, height, presentation, fingerprint, pageFile, pageCount) : lt::E_OPENFILE;
}

HRESULT GetExcelSize(int32_t* rowCount, int32_t* columnCount, const QString& workbook) {
    const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::excelSize);
    return f ? f(rowCount, columnCount, workbook) : lt::E_OPENFILE;
}

void SetOfficeProgram(const QString& program) {
    // ItemPaint's own Excel operation runs the program too.
    lt::office::SetOfficeProgram(program);
    // The module is told separately from the call above. Asking for its entry loads the Office
    // module if it is not loaded yet; without the module only the first setting takes effect.
    if (const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::setOfficeProgram)) f(program);
}

QImage RenderModulePdfPage(const QString& pdf, int32_t page, double dpi) {
    const auto f = Call(EItemPaintModule::Office, &SItemPaintModule::renderPdfPage);
    return f ? f(pdf, page, dpi) : QImage();
}

QImage RenderPdfPage(const QString& pdf, int32_t page, double dpi) {
    return RenderModulePdfPage(pdf, page, dpi);
}
