// Settings saves against pugixml writing the same documents with the same
// flushes to disk, in turn in every round; "ratio" is the median of the
// rounds' ratios. "of_200ms_timer" keeps the limit beside it: a save on the
// main window's thread must fit well inside its 200 ms monitoring timer.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "Rounds.h"
#include "XmlPeer.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr double kTimerPeriodSeconds = 0.200;

// A settings file in a folder of its own, with its own machine key.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("LUMENTIDE.cfg");
    std::string peerPath = QFile::encodeName(dir.filePath("peer.cfg")).toStdString();
    CZk4Config config;
    Fixture() {
        qputenv("LUMENTIDE_KEY_FILE", dir.filePath("machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        qputenv("XDG_CONFIG_HOME", dir.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", dir.filePath("xdg").toLocal8Bit());
        config.Init(path);
    }
    // The file as the last save left it.
    std::unique_ptr<pugi::xml_document> Saved() const {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_file(QFile::encodeName(path).constData(), lt::bench::HelperParseFlags());
        return doc;
    }
};

using lt::bench::Seconds;

using lt::bench::Median;

void Report(benchmark::State& st, double ours, double peer, const std::vector<double>& ratios) {
    const double rounds = double(st.iterations());
    st.counters["ours_ms"] = ours / rounds * 1e3;
    st.counters["pugixml_write_ms"] = peer / rounds * 1e3;
    st.counters["ratio"] = Median(ratios);
    st.counters["of_200ms_timer"] = ours / rounds / kTimerPeriodSeconds;
}

void BM_SaveLargeFile(benchmark::State& st) {
    Fixture f;
    f.config.SetScreenCount(64);
    while (f.config.GetRemoteCount() < 64) {
        auto* player = new CRemoteConfig;
        player->SetPassword(QStringLiteral("player-password"));
        f.config.AddRemoteConfig(player);
    }
    if (LT_FAILED(f.config.Save())) {
        st.SkipWithError("save failed");
        return;
    }
    const auto doc = f.Saved();
    double ours = 0, peer = 0;
    std::vector<double> ratios;
    for (auto _ : st) {
        HRESULT hr = S_OK;
        const double a = Seconds([&] { hr = f.config.Save(); });
        const double b = Seconds([&] {
            if (!lt::bench::WriteXmlDurably(*doc, f.peerPath)) hr = E_FAIL;
        });
        if (LT_FAILED(hr)) {
            st.SkipWithError("save failed");
            return;
        }
        ours += a;
        peer += b;
        ratios.push_back(a / b);
    }
    Report(st, ours, peer, ratios);
}
BENCHMARK(BM_SaveLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

// One screen to 64: each new screen saves the file, then once more at the
// end. The peer writes the same 64 documents.
void BM_SetScreenCount64(benchmark::State& st) {
    Fixture f;
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    f.config.SetScreenCount(1);
    for (int n = 2; n <= 64; ++n) {
        f.config.SetScreenCount(n);
        docs.push_back(f.Saved());
    }
    docs.push_back(f.Saved());
    auto reset = [&] {
        f.config.DeleteAllScrnConfig();
        f.config.AddScrnConfig(new CScrnConfig);
    };
    reset();
    double ours = 0, peer = 0;
    std::vector<double> ratios;
    for (auto _ : st) {
        const double a = Seconds([&] { f.config.SetScreenCount(64); });
        bool written = true;
        const double b = Seconds([&] {
            for (const auto& doc : docs) written = lt::bench::WriteXmlDurably(*doc, f.peerPath) && written;
        });
        if (f.config.GetScreenCount() != 64 || !written) {
            st.SkipWithError("screen count not reached");
            return;
        }
        reset();
        ours += a;
        peer += b;
        ratios.push_back(a / b);
    }
    Report(st, ours, peer, ratios);
}
BENCHMARK(BM_SetScreenCount64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
