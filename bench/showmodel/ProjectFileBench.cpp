#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <pugixml.hpp>

#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

namespace {

constexpr int kPages = 10;
constexpr int kRegionsPerPage = 10;
constexpr int kItemsPerRegion = 100;  // 10,000 items in all

// Pictures, texts, clocks and videos in turn, each with a file reference.
lt::ComPtr<IProject> BigProject() {
    lt::ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    lt::ComPtr<IProgram> program;
    Prj_CreateProgram(program.Put());
    const int32_t kinds[] = {ITEM_PICTURE, ITEM_SINGLELINETEXT, ITEM_CLOCK, ITEM_VIDEO};
    int n = 0;
    for (int p = 0; p < kPages; ++p) {
        lt::ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        for (int r = 0; r < kRegionsPerPage; ++r) {
            lt::ComPtr<IRegion> region;
            Prj_CreateRegion(region.Put());
            for (int i = 0; i < kItemsPerRegion; ++i, ++n) {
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

double Seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("big.tdn");
    lt::ComPtr<IProject> project = BigProject();
    Fixture() { SaveProject(project.Get(), path, 0); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// LoadProject of the file against pugixml parsing it alone (with the same
// whitespace-keeping options); the ratio is the model's share on top.
void BM_LoadVsPugixmlParse(benchmark::State& st) {
    Fixture& f = Shared();
    const QByteArray name = QFile::encodeName(f.path);
    double ours = 0, peer = 0;
    for (auto _ : st) {
        ours += Seconds([&] {
            lt::ComPtr<IProject> p;
            Prj_CreateProject(p.Put());
            if (LT_FAILED(LoadProject(p.Get(), f.path))) st.SkipWithError("load failed");
            benchmark::DoNotOptimize(p->GetProgramCount());
        });
        peer += Seconds([&] {
            pugi::xml_document doc;
            const unsigned flags =
                (pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
            benchmark::DoNotOptimize(doc.load_file(name.constData(), flags));
        });
    }
    st.counters["ratio_to_pugixml_parse"] = peer > 0 ? ours / peer : 0;
    st.counters["items"] = kPages * kRegionsPerPage * kItemsPerRegion;
}
BENCHMARK(BM_LoadVsPugixmlParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// SaveProject against pugixml writing the parsed document of the same file.
void BM_SaveVsPugixmlWrite(benchmark::State& st) {
    Fixture& f = Shared();
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(f.path).constData(),
                  (pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata) & ~pugi::parse_eol);
    const QString ourPath = f.dir.filePath("ours.tdn");
    const QByteArray peerPath = QFile::encodeName(f.dir.filePath("peer.tdn"));
    double ours = 0, peer = 0;
    for (auto _ : st) {
        ours += Seconds([&] {
            if (LT_FAILED(SaveProject(f.project.Get(), ourPath, 0))) st.SkipWithError("save failed");
        });
        peer += Seconds(
            [&] { benchmark::DoNotOptimize(doc.save_file(peerPath.constData(), "", pugi::format_raw)); });
    }
    st.counters["ratio_to_pugixml_write"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_SaveVsPugixmlWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
