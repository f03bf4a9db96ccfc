// A stay-time edit in the effects block of one picture in a region of 1,000
// pictures that share their effects (the block copies the effect set, gives
// every picture the stay time and re-links the region), against one bare
// IRegion::ApplyEffect plus LinkTransitions over the same region, in the same
// run, taking turns ("ratio_to_bare"). The block is reached as the user
// reaches it: through the property container's picture page. Offscreen
// unless a platform is named.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QTest>
#include <chrono>

#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/ui/LangText.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

namespace {

using lt::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 1000;
constexpr int kStayTimeEdit = 1671;

void StayTimeInSharedRegion(benchmark::State& state) {
    ComPtr<IRegion> region;
    Prj_CreateRegion(region.Put());
    for (int i = 0; i < kItems; ++i) {
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), ITEM_PICTURE);
        ComPtr<IEffect> e;
        item->GetEffect(e.Put());
        *e->GetOutEffect() = {3, 1000, 1, 1, 1};
        region->AddItem(item.Get());
    }
    ComPtr<IItem> first;
    region->GetItem(first.Put(), 0);
    ComPtr<IEffect> effect;
    first->GetEffect(effect.Put());

    lt::editor::CPropertiesContainer pane;
    lt::MessageBus::Send(&pane, lt::editor::kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(first.Get())), 0);
    QLineEdit* stay = nullptr;
    if (QWidget* page = pane.CurrentPage())
        for (QLineEdit* edit : page->findChildren<QLineEdit*>())
            if (lt::ui::ControlId(edit) == kStayTimeEdit) stay = edit;
    if (!stay) {
        state.SkipWithError("the picture page has no stay-time edit");
        return;
    }

    double oursSeconds = 0, bareSeconds = 0;
    int tenths = 1;
    for (auto _ : state) {
        tenths = tenths == 1 ? 2 : 1;  // a real change every turn
        stay->selectAll();
        auto t0 = Clock::now();
        QTest::keyClick(stay, char('0' + tenths));
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        t0 = Clock::now();
        region->ApplyEffect(effect.Get());
        region->LinkTransitions();
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    ComPtr<IItem> last;
    region->GetItem(last.Put(), kItems - 1);
    benchmark::DoNotOptimize(last->GetStayTime());
    state.counters["items"] = kItems;
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(StayTimeInSharedRegion)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
