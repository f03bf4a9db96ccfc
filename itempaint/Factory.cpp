// The renderer factories: one table keyed by item kind. Each renderer class
// adds its row; the kinds of ItemPaint's modules come from the module when
// no row is set; a kind without either has no renderer.
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "BufItemPaint.h"
#include "DesktopAreaRender.h"
#include "DrawLock.h"
#include "ExeItemPaint.h"
#include "GifRender.h"
#include "IRBase.h"
#include "MLTScrollRender.h"
#include "Modules.h"
#include "MultiPicGen.h"
#include "NoiseRender.h"
#include "SLTScrollRender.h"
#include "ScoreRender.h"
#include "SensorRender.h"
#include "WallTimeRender.h"
#include "WeatherRender.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"
#include "zk4common/ProgressWatcher.h"

using lt::ComPtr;

CIRBase* MakePictureRender();
CIRBase* MakeOneOfMultiPicRender();

namespace {

constexpr int32_t kKindCount = 128;

std::array<std::atomic<ItemPaintMaker>, kKindCount>& MakerTable() {
    static std::array<std::atomic<ItemPaintMaker>, kKindCount> table{};
    static const bool filled = [] {
        table[ITEM_BUFFER] = [] { return static_cast<CIRBase*>(new CBufItemPaint); };
        table[ITEM_PICTURE] = MakePictureRender;
        table[ITEM_ONEOFMULTIPIC] = MakeOneOfMultiPicRender;
        table[ITEM_SINGLELINETEXT] = [] { return static_cast<CIRBase*>(new CSLTScrollRender); };
        table[ITEM_MULTILINETEXT] = [] { return static_cast<CIRBase*>(new CMLTScrollRender); };
        table[ITEM_GIF] = [] { return static_cast<CIRBase*>(new CGifRender); };
        table[ITEM_CLOCK] = [] { return static_cast<CIRBase*>(new CClockRender); };
        table[ITEM_CALCTIME] = [] { return static_cast<CIRBase*>(new CCalcTimeRender); };
        table[ITEM_DESKTOPAREA] = [] { return static_cast<CIRBase*>(new CDesktopAreaRender); };
        table[ITEM_EXE] = [] { return static_cast<CIRBase*>(new CExeItemPaint); };
        table[ITEM_HUMIDITY] = [] { return static_cast<CIRBase*>(new CHumidityRender); };
        table[ITEM_TEMPERATURE] = [] { return static_cast<CIRBase*>(new CTemperatureRender); };
        table[ITEM_AIRPOLLUTION] = [] { return static_cast<CIRBase*>(new CAirPollutionRender); };
        table[ITEM_SMOKE] = [] { return static_cast<CIRBase*>(new CSmokeRender); };
        table[ITEM_NOISE] = [] { return static_cast<CIRBase*>(new CNoiseRender); };
        table[ITEM_SCORE] = [] { return static_cast<CIRBase*>(new CScoreRender); };
        table[ITEM_WEATHER] = [] { return static_cast<CIRBase*>(new CWeatherRender); };
        return true;
    }();
    (void)filled;
    return table;
}

ItemPaintMaker MakerOf(int32_t kind) {
    if (kind < 0 || kind >= kKindCount) return nullptr;
    return MakerTable()[size_t(kind)].load();
}

// Text items are drawn by a renderer only when they scroll; otherwise they
// play as generated pages.
bool Scrolls(IItem* item) {
    const int32_t kind = item->GetKind();
    if (kind == ITEM_SINGLELINETEXT) {
        ComPtr<ISingleLineText> text;
        return LT_SUCCEEDED(item->QueryInterface(IID_ISingleLineText, text.PutVoid())) && text &&
               text->GetIsScroll();
    }
    if (kind == ITEM_MULTILINETEXT) {
        ComPtr<IMultiLineText> text;
        return LT_SUCCEEDED(item->QueryInterface(IID_IMultiLineText, text.PutVoid())) && text &&
               text->GetIsScroll();
    }
    return true;
}

std::atomic<bool> g_mediaPlayers{false};

}  // namespace

std::mutex& ItemPaintDrawLock() {
    // Plain: nothing under it draws or takes it again (the quad, the item's
    // attributes, the play record).
    static std::mutex lock;
    return lock;
}

int EnableMediaPlayers() {
    return g_mediaPlayers.exchange(true) ? 1 : 0;
}

bool MediaPlayersEnabled() {
    return g_mediaPlayers.load();
}

ItemPaintMaker SetItemPaintMaker(int32_t kind, ItemPaintMaker maker) {
    if (kind < 0 || kind >= kKindCount) return nullptr;
    return MakerTable()[size_t(kind)].exchange(maker);
}

HRESULT CreateItemPaint(IItemPaint** out, IItem* item, ID3D* d3d, IRenderRecorder* recorder,
                        const QRect& rect, float frameInterval, int32_t startFrame, int32_t reserved1,
                        const QString& basePath, int32_t reserved2, IRenderCallBacker* callback) {
    if (!out || !item) return lt::E_PARAM;
    try {
        ItemPaintMaker maker = MakerOf(item->GetKind());
        if (!maker) {
            // A set row stands before the module's, so tests can replace it.
            bool missing = false;
            maker = ItemPaintModuleMaker(item->GetKind(), &missing);
            if (missing) return lt::E_OPENFILE;
        }
        if (!maker || !Scrolls(item)) return lt::E_NOIMPLEMENT;
        CIRBase* made = maker();
        if (!made) return lt::E_NOIMPLEMENT;
        auto paint = ComPtr<IItemPaint>::Adopt(made);
        paint->SetCallBacker(callback);
        const HRESULT hr = made->Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1,
                                        basePath, reserved2);
        if (LT_FAILED(hr)) {
            paint->Close();
            return hr;
        }
        *out = paint.Detach();
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT DoMultiPicGen(IItem* item, int32_t width, int32_t height, const QString& basePath,
                      IProgressWatcher* watcher) {
    if (!item || !item->IsMultiPic()) return lt::E_PARAM;
    try {
        std::unique_ptr<CMultiPicGen> gen(MakeMultiPicGen(item->GetKind()));
        if (!gen) return lt::E_UNSUPPORT;
        HRESULT hr = gen->Init(item, width, height, basePath, watcher);
        if (LT_SUCCEEDED(hr)) hr = gen->Run();
        if (watcher) watcher->End(hr);
        return hr;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
