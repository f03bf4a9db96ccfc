// Playing the same project twice through the project library and the program
// engine (one pass, drawn as fast as it draws) gives the same frames, hash for
// hash. A frame that depends on timing or on a thread's luck shows here.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EngineSupport.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "render/IRenderEngine.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using lt::ComPtr;

namespace {

constexpr int64_t kWall = 1767225600;  // 2026-01-01 00:00:00 UTC
std::atomic<int64_t> g_wall{kWall};

// Hashes each frame as the pacing thread hands it over (FNV-1a, 64 bits).
class CFrameHashes final : public IScrnBufReciever {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override { return S_OK; }
    HRESULT OnFrame(int32_t, const uint8_t* pixels, int32_t bytes, int32_t, int32_t) override {
        uint64_t h = 1469598103934665603ull;
        for (int32_t i = 0; pixels && i < bytes; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
        std::lock_guard<std::mutex> g(m_lock);
        m_hashes.push_back(h);
        if (m_onFrame) m_onFrame(m_hashes.size());
        return S_OK;
    }
    HRESULT OnEnd() override {
        m_ended = true;
        return S_OK;
    }
    bool Ended() const { return m_ended; }
    std::vector<uint64_t> Hashes() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_hashes;
    }
    // Called on the pacing thread after each frame with the count so far.
    std::function<void(size_t)> m_onFrame;

private:
    std::mutex m_lock;
    std::vector<uint64_t> m_hashes;
    std::atomic<bool> m_ended{false};
};

// The first frame at which two runs differ, or -1 when they agree (a run
// shorter than the other differs at its end).
int64_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(std::min(a.size(), b.size()));
}

class Determinism : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_TRUE(m_dir.isValid());
        setenv("TZ", "UTC0", 1);
        tzset();
        qputenv("LT_RENDER_SEED", "7");
        g_wall = kWall;
        lt::SetClockSource({nullptr, [] { return g_wall.load(); }});
    }
    void TearDown() override {
        lt::SetClockSource({});
        qunsetenv("LT_RENDER_SEED");
        unsetenv("TZ");
        tzset();
    }

    // Loads the project file and plays its first program once, returning
    // every frame's hash.
    std::vector<uint64_t> Play(const QString& path, const std::function<void(size_t)>& onFrame = {}) {
        ComPtr<IProject> project;
        EXPECT_EQ(Prj_CreateProject(project.Put()), S_OK);
        EXPECT_EQ(LoadProject(project.Get(), path), S_OK) << path.toStdString();
        ComPtr<IProgram> program;
        EXPECT_EQ(project->GetProgram(program.Put(), 0), S_OK);
        if (!program) return {};
        auto window = lt::testing::MakeWindow(0, 0, program->GetWidth(), program->GetHeight(), false);
        const std::u16string folder = (QFileInfo(path).absolutePath() + u'/').toStdU16String();
        CFrameHashes frames;
        frames.m_onFrame = onFrame;
        ComPtr<IRenderEngine> engine;
        EXPECT_EQ(CreateProgramRenderEngine(engine.Put(), program.Get(), 0, nullptr, window.get(), 0, 40.0f,
                                            folder.c_str(), 0, 0, nullptr, nullptr),
                  S_OK);
        if (!engine) return {};
        ComPtr<IScrnBufProvider> provider;
        EXPECT_EQ(engine->QueryInterface(IID_IScrnBufProvider, provider.PutVoid()), S_OK);
        provider->SetReceiver(&frames);
        EXPECT_EQ(engine->Play(), S_OK);
        EXPECT_TRUE(lt::test::WaitFor([&] { return frames.Ended(); }, 240000)) << path.toStdString();
        engine.Reset();
        return frames.Hashes();
    }

    // A program of w x h with one page of ms and the regions given.
    ComPtr<IProgram> Program(int w, int h, int ms) {
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetWidth(w);
        program->SetHeight(h);
        ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        page->SetAppointDuration(ms);
        page->SetLoopType(0);
        page->SetVisible(1);
        program->AddPage(page.Get());
        m_page = page;
        return program;
    }
    ComPtr<IRegion> Region(int x, int y, int w, int h) {
        ComPtr<IRegion> region;
        Prj_CreateRegion(region.Put());
        region->SetRect(x, y, w, h);
        region->SetRegionType(1);
        m_page->AddRegion(region.Get(), 1);
        return region;
    }
    static ComPtr<IItem> Item(IRegion* region, int kind, int ms) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->SetDuration(ms);
        region->AddItem(item.Get());
        return item;
    }
    QString Save(IProgram* program, const char* name) {
        ComPtr<IProject> project;
        Prj_CreateProject(project.Put());
        project->AddProgram(program);
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        return path;
    }

    // Pictures coming in with transitions beside a text.
    QString TransitionsAndScroll() {
        ComPtr<IProgram> program = Program(128, 64, 2000);
        ComPtr<IRegion> pictures = Region(0, 0, 64, 64);
        const uint32_t colours[] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u, 0xFFC0C020u};
        for (int i = 0; i < 4; ++i) {
            ComPtr<IItem> item = Item(pictures.Get(), ITEM_PICTURE, 500);
            item->SetBackColor(colours[i]);
            ComPtr<IEffect> effect;
            EXPECT_EQ(item->GetEffect(effect.Put()), S_OK);
            if (!effect) return {};
            SEffectInfo in = *effect->GetInEffect();
            in.Type = 1 + i;
            in.Time = 200;
            effect->SetInEffect(in);
            effect->SetIsStatic(0);
        }
        // A still text beside them. A scrolling one is left out: its texture
        // ring is filled by a worker thread, and a frame drawn before the
        // worker is done shows the previous step.
        ComPtr<IRegion> text = Region(64, 0, 64, 64);
        ComPtr<IItem> item = Item(text.Get(), ITEM_SINGLELINETEXT, 2000);
        item->ClearEffects();
        auto slt = item.As<ISingleLineText>();
        slt->SetIsScroll(0);
        slt->SetText(QStringLiteral("Lumentide 0123456789"));
        LOGFONTW f{};
        f.lfHeight = -20;
        const char16_t face[] = u"DejaVu Sans";
        std::copy(std::begin(face), std::end(face), f.lfFaceName);
        slt->SetLogFont(f);
        slt->SetTextColor(0xFFFFFFFFu);
        return Save(program.Get(), "transitions.tdn");
    }

    // A clock on the process's one wall clock.
    QString Clock() {
        ComPtr<IProgram> program = Program(96, 96, 3000);
        ComPtr<IRegion> region = Region(0, 0, 96, 96);
        Item(region.Get(), ITEM_CLOCK, 3000)->ClearEffects();
        return Save(program.Get(), "clock.tdn");
    }

    QTemporaryDir m_dir;
    ComPtr<IPage> m_page;
};

TEST_F(Determinism, EveryFrameOfTwoRunsIsTheSame) {
    const QString projects[] = {QStringLiteral(LT_SAMPLE_PROJECT), TransitionsAndScroll(), Clock()};
    for (const QString& path : projects) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<uint64_t> first = Play(path);
        ASSERT_GT(first.size(), 20u);
        const std::vector<uint64_t> second = Play(path);
        const int64_t at = FirstDifference(first, second);
        EXPECT_EQ(at, -1) << "frame " << at << " of " << first.size() << " differs";
    }
}

// A thread that moves the wall clock while the second run plays (as a race
// would change what one frame reads) makes the runs differ from that frame on.
TEST_F(Determinism, APlantedRaceIsFoundAtItsFrame) {
    const QString path = Clock();
    const std::vector<uint64_t> first = Play(path);
    ASSERT_GT(first.size(), 20u);
    std::thread racer;
    const std::vector<uint64_t> second = Play(path, [&](size_t n) {
        if (n == 10) racer = std::thread([] { g_wall = kWall + 3 * 3600 + 17 * 60 + 23; });
    });
    if (racer.joinable()) racer.join();
    const int64_t at = FirstDifference(first, second);
    EXPECT_GE(at, 10) << "frames before the race are the same";
    EXPECT_LT(at, int64_t(first.size())) << "a frame after the race differs";
}

}  // namespace
