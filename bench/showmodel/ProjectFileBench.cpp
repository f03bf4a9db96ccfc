// Project load and save against pugixml doing the XML part alone on the
// same file, measured in turn in every round; each ratio is the median of
// the rounds' ratios.
//   load: against the parse plus one QString per non-blank text (the floor
//         any reader of the file pays); goal at most 1.3
//   one region of 10,000 items against 100 regions of 100: goal at most 1.2
//   save: against a pugixml write of the same document with the same
//         flushes to disk; goal at most 1.2
// Allocations per item are counted process-wide, for ours and the floor.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "AllocCounter.h"
#include "Rounds.h"
#include "XmlPeer.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

namespace {

constexpr int kItems = 10000;

// Pictures, texts, clocks and videos in turn, each with a file reference.
lt::ComPtr<IProject> Project(int pages, int regionsPerPage, int itemsPerRegion) {
    lt::ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    lt::ComPtr<IProgram> program;
    Prj_CreateProgram(program.Put());
    const int32_t kinds[] = {ITEM_PICTURE, ITEM_SINGLELINETEXT, ITEM_CLOCK, ITEM_VIDEO};
    int n = 0;
    for (int p = 0; p < pages; ++p) {
        lt::ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        for (int r = 0; r < regionsPerPage; ++r) {
            lt::ComPtr<IRegion> region;
            Prj_CreateRegion(region.Put());
            for (int i = 0; i < itemsPerRegion; ++i, ++n) {
                lt::ComPtr<IItem> item;
                Prj_CreateItem(item.Put(), kinds[n % 4]);
                item->SetName(QString("item %1").arg(n));
                if (auto f = item.As<IFileItem>()) {
                    lt::ComPtr<IFileSource> src;
                    f->GetFileSource(src.Put());
                    src->SetRelativePath(QString(".\\show.files\\media%1.jpg").arg(n));
                }
                region->AddItem(item.Get());
            }
            page->AddRegion(region.Get(), 1);
        }
        program->AddPage(page.Get());
    }
    project->AddProgram(program.Get());
    return project;
}

using lt::bench::Seconds;

using lt::bench::Median;

struct Fixture {
    QTemporaryDir dir;
    QString spread = dir.filePath("spread.tdn");    // 10 pages of 10 regions of 100 items
    QString hundred = dir.filePath("hundred.tdn");  // one page of 100 regions of 100 items
    QString single = dir.filePath("single.tdn");    // one region of 10,000 items
    lt::ComPtr<IProject> project = Project(10, 10, 100);
    Fixture() {
        SaveProject(project.Get(), spread, 0);
        SaveProject(Project(1, 100, 100).Get(), hundred, 0);
        SaveProject(Project(1, 1, kItems).Get(), single, 0);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

bool Load(const QString& path) {
    lt::ComPtr<IProject> p;
    Prj_CreateProject(p.Put());
    const bool ok = LT_SUCCEEDED(LoadProject(p.Get(), path)) && p->GetProgramCount() == 1;
    benchmark::DoNotOptimize(p.Get());
    return ok;
}

// Every text node that is not only blanks becomes one QString.
void ParseAndText(const QByteArray& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.constData(), lt::bench::HelperParseFlags())) return;
    pugi::xml_node cur = doc.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) {
            const char* v = cur.value();
            if (v[std::strspn(v, " \t\r\n")]) {
                QString text = QString::fromUtf8(v);
                benchmark::DoNotOptimize(text.constData());
            }
        }
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && !cur.next_sibling()) cur = cur.parent();
        if (cur) cur = cur.next_sibling();
    }
}

// The rounds of ours against a peer: the times summed, each round's ratio.
struct SPairTimes {
    double ours = 0, peer = 0;
    std::vector<double> ratios;

    void Add(double a, double b) {
        ours += a;
        peer += b;
        ratios.push_back(a / b);
    }
};

// The mean times in ms under their names, the median ratio and its goal.
void Report(benchmark::State& st, const SPairTimes& times, const char* oursName, const char* peerName,
            double goal) {
    const double rounds = double(st.iterations());
    st.counters[oursName] = times.ours / rounds * 1e3;
    st.counters[peerName] = times.peer / rounds * 1e3;
    st.counters["ratio"] = Median(times.ratios);
    st.counters["goal"] = goal;
}

void BM_LoadVsParseAndText(benchmark::State& st) {
    Fixture& f = Shared();
    const QByteArray name = QFile::encodeName(f.spread);
    SPairTimes times;
    uint64_t ourAllocs = 0, peerAllocs = 0;
    for (auto _ : st) {
        uint64_t before = lt::bench::AllocCount();
        const double a = Seconds([&] {
            if (!Load(f.spread)) st.SkipWithError("load failed");
        });
        ourAllocs += lt::bench::AllocCount() - before;
        before = lt::bench::AllocCount();
        const double b = Seconds([&] { ParseAndText(name); });
        peerAllocs += lt::bench::AllocCount() - before;
        times.Add(a, b);
    }
    Report(st, times, "ours_ms", "parse_and_text_ms", 1.3);
    const double rounds = double(st.iterations());
    st.counters["allocs_per_item"] = double(ourAllocs) / rounds / kItems;
    st.counters["peer_allocs_per_item"] = double(peerAllocs) / rounds / kItems;
}
BENCHMARK(BM_LoadVsParseAndText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_OneRegionVsHundredRegions(benchmark::State& st) {
    Fixture& f = Shared();
    SPairTimes times;
    for (auto _ : st) {
        const double a = Seconds([&] {
            if (!Load(f.single)) st.SkipWithError("load failed");
        });
        const double b = Seconds([&] {
            if (!Load(f.hundred)) st.SkipWithError("load failed");
        });
        times.Add(a, b);
    }
    Report(st, times, "one_region_ms", "hundred_regions_ms", 1.2);
}
BENCHMARK(BM_OneRegionVsHundredRegions)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_SaveVsPugixmlWrite(benchmark::State& st) {
    Fixture& f = Shared();
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(f.spread).constData(), lt::bench::HelperParseFlags());
    const QString ourPath = f.dir.filePath("ours.tdn");
    const std::string peerPath = QFile::encodeName(f.dir.filePath("peer.tdn")).toStdString();
    SPairTimes times;
    for (auto _ : st) {
        const double a = Seconds([&] {
            if (LT_FAILED(SaveProject(f.project.Get(), ourPath, 0))) st.SkipWithError("save failed");
        });
        const double b = Seconds([&] {
            if (!lt::bench::WriteXmlDurably(doc, peerPath)) st.SkipWithError("peer write failed");
        });
        times.Add(a, b);
    }
    Report(st, times, "ours_ms", "pugixml_write_ms", 1.2);
}
BENCHMARK(BM_SaveVsPugixmlWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
