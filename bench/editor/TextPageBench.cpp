// A commit on the multi-line text page of a non-scrolling item of 20 page
// pictures (the page makes the pictures again before it tells the main
// window) against one bare DoMultiPicGen of the same item, in the same run,
// taking turns ("ratio_to_bare"). Each side gets a text of its own every
// turn, so neither can reuse pictures made before. Offscreen unless a
// platform is named.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "itempaint/ItemPaint.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/ui/LangText.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

namespace {

using lt::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 20;
constexpr int kWidth = 200, kHeight = 40;
constexpr int kCentreCheck = 1921;

void CommitNonScrolling(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    ComPtr<IRegion> region;
    Prj_CreateRegion(region.Put());
    region->SetRect(0, 0, kWidth, kHeight);
    ComPtr<IItem> item;
    Prj_CreateItem(item.Put(), ITEM_MULTILINETEXT);
    region->AddItem(item.Get());
    ComPtr<IMultiLineText> text;
    item->QueryInterface(IID_IMultiLineText, text.PutVoid());
    text->SetSourceType(2);
    ComPtr<IMultiPic> pages;
    item->GetMultiPic(pages.Put());
    // As many lines as fill the pages.
    QString lines;
    for (int n = 1; pages->GetPicCount() < kPages && n < 1000; ++n) {
        lines += QStringLiteral("line %1\n").arg(n);
        text->SetText(lines);
        DoMultiPicGen(item.Get(), kWidth, kHeight, QString(), nullptr);
    }
    if (pages->GetPicCount() != kPages) {
        state.SkipWithError("the text does not make 20 pages");
        return;
    }

    lt::editor::CPropertiesContainer pane;
    lt::MessageBus::Send(&pane, lt::editor::kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get())), 0);
    QCheckBox* centre = nullptr;
    if (QWidget* page = pane.CurrentPage())
        for (QCheckBox* box : page->findChildren<QCheckBox*>())
            if (lt::ui::ControlId(box) == kCentreCheck) centre = box;
    if (!centre) {
        state.SkipWithError("the multi-line page has no centring check");
        return;
    }
    pane.show();

    double oursSeconds = 0, bareSeconds = 0;
    int turn = 0;
    for (auto _ : state) {
        // A text never seen before on each side, so neither reuses pictures.
        text->SetText(QString::number(++turn) + lines);
        auto t0 = Clock::now();
        centre->click();
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        text->SetText(QString::number(++turn) + lines);
        t0 = Clock::now();
        DoMultiPicGen(item.Get(), kWidth, kHeight, QString(), nullptr);
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(pages->GetPicCount());
    state.counters["pages"] = pages->GetPicCount();
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    qunsetenv("LUMENTIDE_HOME");
}
BENCHMARK(CommitNonScrolling)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
