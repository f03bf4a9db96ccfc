// The multi-program engine: programs in their windows, frames read back or
// copied from the screen, previews straight and rotated, under Xvfb.
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "EngineSupport.h"
#include "TestRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using lt::ComPtr;
using lt::test::Pump;
using lt::test::WaitFor;
using lt::testing::CFrameLog;
using lt::testing::MakeWindow;
using lt::testing::ScreenPixels;

namespace {

constexpr uint32_t kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00;

class ProgramsEngine : public ::testing::Test {
protected:
    void SetUp() override { LT_REQUIRE_GL(); }
    void TearDown() override {
        Destroy();
        m_windows.clear();
    }
    void Destroy() {
        m_previews.Reset();
        m_engine.Reset();
    }

    // A program of w x h whose four quadrants show the four colours (top
    // left, top right, bottom left, bottom right); one colour when all are
    // the same.
    static ComPtr<IProgram> MakeProgram(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
        ComPtr<IProgram> program;
        EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(w);
        program->SetHeight(h);
        ComPtr<IPage> page;
        EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetAppointDuration(100000);
        page->SetLoopType(0);
        page->SetVisible(1);
        program->AddPage(page.Get());
        const int hw = w / 2, hh = h / 2;
        const QRect rects[4] = {
            {0, 0, hw, hh}, {hw, 0, w - hw, hh}, {0, hh, hw, h - hh}, {hw, hh, w - hw, h - hh}};
        const uint32_t colours[4] = {tl, tr, bl, br};
        for (int i = 0; i < 4; ++i) {
            ComPtr<IRegion> region;
            EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
            region->SetRect(rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
            region->SetRegionType(1);
            ComPtr<IItem> item;
            EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
            item->SetDuration(100000);
            item->SetBackColor(colours[i]);
            item->ClearEffects();
            region->AddItem(item.Get());
            page->AddRegion(region.Get(), 1);
        }
        return program;
    }
    static ComPtr<IProgram> Solid(int w, int h, uint32_t c) { return MakeProgram(w, h, c, c, c, c); }

    QWindow* Window(int x, int y, int w, int h, bool show = true) {
        m_windows.push_back(MakeWindow(x, y, w, h, show));
        return m_windows.back().get();
    }
    void AddRecord(int32_t index, QWindow* window, IProgram* program) {
        SProgramRenderInfo info;
        info.index = index;
        info.outputWnd = window;
        info.program = program;
        m_records.push_back(info);
    }
    void Make(uint32_t flags = 0, int realTime = 1) {
        ASSERT_EQ(CreateProgramsRenderEngine(m_engine.Put(), int32_t(m_records.size()), m_records.data(),
                                             flags, 40.0f, nullptr, 1, realTime, nullptr, nullptr),
                  S_OK);
        ComPtr<IScrnBufProvider> provider;
        ASSERT_EQ(m_engine->QueryInterface(IID_IScrnBufProvider, reinterpret_cast<void**>(provider.Put())),
                  S_OK);
        EXPECT_EQ(provider->SetReceiver(&m_log), S_OK);
        ASSERT_EQ(m_engine->QueryInterface(IID_IPreviewWnd, reinterpret_cast<void**>(m_previews.Put())),
                  S_OK);
        ASSERT_EQ(m_engine->Play(), S_OK);
    }
    // Waits for `passes` more frames of program index.
    bool Passes(int32_t index, size_t passes) {
        const size_t target = m_log.Count('F', index) + passes;
        return WaitFor([&] { return m_log.Count('F', index) >= target; }, 20000);
    }
    int32_t Position() {
        ComPtr<ISeeking> seek;
        EXPECT_EQ(m_engine->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put())), S_OK);
        int32_t pos = -1;
        seek->GetPosition(&pos);
        return pos;
    }
    // The colour (0xRRGGBB) at (x, y) of a window on the screen.
    static uint32_t Probe(QWindow* w, int x, int y) {
        const auto px = ScreenPixels(w->x() + x, w->y() + y, 1, 1);
        return px.empty() ? 0xDEADBEEF : px[0];
    }
    static bool AllPixels(const std::vector<uint8_t>& frame, uint32_t argb) {
        if (frame.empty()) return false;
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            const uint32_t rgb =
                uint32_t(frame[i]) | uint32_t(frame[i + 1]) << 8 | uint32_t(frame[i + 2]) << 16;
            if (rgb != (argb & 0xFFFFFF)) return false;
        }
        return true;
    }

    lt::testing::TestRenderRows m_rows;
    std::vector<std::unique_ptr<QWindow>> m_windows;
    std::vector<SProgramRenderInfo> m_records;
    CFrameLog m_log;
    ComPtr<IRenderEngine> m_engine;
    ComPtr<IPreviewWnd> m_previews;
};

TEST_F(ProgramsEngine, EachPassGivesEveryProgramOneFrameOfWhatItDrew) {
    QWindow* a = Window(0, 150, 32, 16);
    QWindow* b = Window(100, 150, 48, 24);
    QWindow* c = Window(520, 150, 16, 16);
    auto blue = Solid(32, 16, kBlue), red = Solid(48, 24, kRed);
    AddRecord(7, a, blue.Get());
    AddRecord(3, b, red.Get());
    AddRecord(5, c, nullptr);  // its render cannot be made
    Make();
    ASSERT_TRUE(Passes(3, 5));
    Destroy();  // no pass under way when counting
    const size_t passes = m_log.Count('F', 7);
    EXPECT_EQ(m_log.Count('F', 3), passes);
    EXPECT_EQ(m_log.Count('F', 5), passes);
    for (const auto& e : m_log.Events()) {
        if (e.index == 7) {
            EXPECT_EQ(e.bytes, 32 * 16 * 4);
        }
        if (e.index == 3) {
            EXPECT_EQ(e.bytes, 48 * 24 * 4);
        }
        if (e.index == 5) {
            EXPECT_FALSE(e.pixels);
            EXPECT_EQ(e.bytes, 0);
        }
        EXPECT_EQ(e.timeMs, 0);
        EXPECT_EQ(e.durationMs, 0);
    }
    EXPECT_TRUE(AllPixels(m_log.Last(7), kBlue));
    EXPECT_TRUE(AllPixels(m_log.Last(3), kRed));
    // Read-back frames keep 0xFF in the fourth byte.
    EXPECT_EQ(m_log.Last(3)[3], 0xFF);
}

TEST_F(ProgramsEngine, DesktopCopiesMatchTheScreenAndKeepTheirFirstSize) {
    QWindow* a = Window(0, 200, 32, 16);
    QWindow* b = Window(100, 200, 48, 24);
    auto blue = MakeProgram(32, 16, kBlue, kRed, kGreen, kYellow), red = Solid(48, 24, kRed);
    AddRecord(0, a, blue.Get());
    AddRecord(1, b, red.Get());
    Make(RenderFlags::DesktopCopy);
    ASSERT_TRUE(Passes(1, 5));
    for (int index : {0, 1}) {
        QWindow* w = index ? b : a;
        const auto frame = m_log.Last(index);
        const auto screen = ScreenPixels(w->x(), w->y(), w->width(), w->height());
        ASSERT_EQ(frame.size(), screen.size() * 4);
        for (size_t i = 0; i < screen.size(); ++i) {
            const uint32_t rgb =
                uint32_t(frame[4 * i]) | uint32_t(frame[4 * i + 1]) << 8 | uint32_t(frame[4 * i + 2]) << 16;
            ASSERT_EQ(rgb, screen[i]) << "program " << index << " pixel " << i;
        }
    }
    EXPECT_EQ(Probe(a, 2, 2), kBlue & 0xFFFFFF);  // what was copied is what the program drew
    EXPECT_EQ(Probe(a, 30, 14), kYellow & 0xFFFFFF);

    b->resize(64, 40);
    Pump(100);
    m_log.Clear();
    ASSERT_TRUE(Passes(1, 3));
    for (const auto& e : m_log.Events()) {
        if (e.index == 1) {
            EXPECT_EQ(e.bytes, 48 * 24 * 4);
        }
    }
}

TEST_F(ProgramsEngine, NoOutputFlagStopsPresentingPreviewsAndFramesButNotThePosition) {
    lt::testing::FillScreen(300, 200, 32, 16, 0);
    QWindow* a = Window(300, 200, 32, 16);
    QWindow* preview = Window(350, 200, 40, 40);
    auto blue = Solid(32, 16, kBlue);
    AddRecord(0, a, blue.Get());
    std::atomic<int> messages{0};
    lt::MessageBus::Listen(preview, [&](uint32_t m, uintptr_t, intptr_t) {
        if (m == kMsgPreviewUpdated) ++messages;
        return intptr_t(0);
    });
    Make(RenderFlags::NoOutput);
    ASSERT_EQ(m_previews->AddPreviewWnd(0, preview, kRotateNone), S_OK);
    const int32_t start = Position();
    ASSERT_TRUE(WaitFor([&] { return Position() > start + 5; }, 20000));
    EXPECT_EQ(m_log.Count('F'), 0u);
    EXPECT_EQ(messages.load(), 0);
    EXPECT_EQ(Probe(a, 5, 5), 0u);  // never presented
    ASSERT_EQ(m_engine->SetFlags(0, RenderFlags::NoOutput), S_OK);
    ASSERT_TRUE(Passes(0, 3));
    EXPECT_TRUE(WaitFor([&] { return messages.load() > 0; }, 5000));
}

TEST_F(ProgramsEngine, PreviewsShowTheirSourceStraightOrTurnedOncePerPass) {
    QWindow* a = Window(0, 300, 32, 16);
    QWindow* b = Window(100, 300, 400, 100);
    QWindow* straight = Window(0, 450, 80, 40);
    QWindow* turned = Window(200, 450, 100, 400);
    auto blue = Solid(32, 16, kBlue);
    auto quads = MakeProgram(400, 100, kBlue, kRed, kGreen, kYellow);
    AddRecord(0, a, blue.Get());
    AddRecord(1, b, quads.Get());
    std::atomic<int> straightMessages{0}, turnedMessages{0};
    lt::MessageBus::Listen(straight, [&](uint32_t m, uintptr_t w, intptr_t l) {
        if (m == kMsgPreviewUpdated && w == 0 && l == 0) ++straightMessages;
        return intptr_t(0);
    });
    lt::MessageBus::Listen(turned, [&](uint32_t m, uintptr_t w, intptr_t l) {
        if (m == kMsgPreviewUpdated && w == 0 && l == 0) ++turnedMessages;
        return intptr_t(0);
    });
    Make();
    EXPECT_EQ(m_previews->AddPreviewWnd(1, straight, kRotateNone), S_OK);
    // The second add of a window keeps its mode and takes the new source.
    EXPECT_EQ(m_previews->AddPreviewWnd(0, turned, kRotateQuarterClockwise), S_OK);
    EXPECT_EQ(m_previews->AddPreviewWnd(1, turned, kRotateNone), S_OK);
    EXPECT_EQ(m_previews->AddPreviewWnd(1, nullptr, 0), LtCode(0xE0830002));
    ASSERT_TRUE(Passes(1, 5));
    Pump(100);

    // Straight: program 1 stretched over the preview.
    EXPECT_EQ(Probe(straight, 5, 5), kBlue & 0xFFFFFF);
    EXPECT_EQ(Probe(straight, 75, 5), kRed & 0xFFFFFF);
    EXPECT_EQ(Probe(straight, 5, 35), kGreen & 0xFFFFFF);
    EXPECT_EQ(Probe(straight, 75, 35), kYellow & 0xFFFFFF);
    // A quarter turn clockwise: the program's top-left corner at the top right.
    EXPECT_EQ(Probe(turned, 90, 10), kBlue & 0xFFFFFF);
    EXPECT_EQ(Probe(turned, 90, 390), kRed & 0xFFFFFF);
    EXPECT_EQ(Probe(turned, 10, 10), kGreen & 0xFFFFFF);
    EXPECT_EQ(Probe(turned, 10, 390), kYellow & 0xFFFFFF);
    // The first program stays as it is with previews rotating the pass.
    EXPECT_TRUE(AllPixels(m_log.Last(0), kBlue));

    // Back to straight from the next pass on.
    EXPECT_EQ(m_previews->UpdatePreviewWnd(1, turned, kRotateNone), S_OK);
    ASSERT_TRUE(Passes(1, 3));
    Pump(100);
    EXPECT_EQ(Probe(turned, 10, 10), kBlue & 0xFFFFFF);
    EXPECT_EQ(Probe(turned, 90, 390), kYellow & 0xFFFFFF);

    Destroy();
    Pump(100);  // the queued messages
    const int passes = int(m_log.Count('F', 1));
    EXPECT_EQ(straightMessages.load(), passes);
    EXPECT_EQ(turnedMessages.load(), passes);
}

TEST_F(ProgramsEngine, APreviewWhoseSwapChainFailedShowsTheStraightCopy) {
    QWindow* a = Window(600, 110, 400, 20);
    // Wider than any texture: its swap chain cannot be made.
    QWindow* wide = Window(600, 60, 16400, 40);
    auto quads = MakeProgram(400, 20, kBlue, kRed, kGreen, kYellow);
    AddRecord(0, a, quads.Get());
    std::atomic<int> messages{0};
    lt::MessageBus::Listen(wide, [&](uint32_t m, uintptr_t, intptr_t) {
        if (m == kMsgPreviewUpdated) ++messages;
        return intptr_t(0);
    });
    Make();
    ASSERT_EQ(m_previews->AddPreviewWnd(0, wide, kRotateQuarterAnticlockwise), S_OK);
    ASSERT_TRUE(Passes(0, 5));
    Pump(100);
    // Stretched straight, not turned: the program's left half spans the
    // first 8,200 columns, its top half the first 20 rows.
    EXPECT_EQ(Probe(wide, 10, 5), kBlue & 0xFFFFFF);
    EXPECT_EQ(Probe(wide, 10, 35), kGreen & 0xFFFFFF);
    EXPECT_GT(messages.load(), 0);
}

TEST_F(ProgramsEngine, PreviewListOperations) {
    QWindow* a = Window(0, 0, 32, 16, false);
    QWindow* p = Window(0, 300, 40, 40, false);
    QWindow* q = Window(100, 300, 40, 40, false);
    auto blue = Solid(32, 16, kBlue);
    AddRecord(0, a, blue.Get());
    Make();
    EXPECT_EQ(m_previews->UpdatePreviewWnd(0, p, 1), E_FAIL);
    EXPECT_EQ(m_previews->UpdatePreviewWnd(0, nullptr, 1), LtCode(0xE0830002));
    EXPECT_EQ(m_previews->AddPreviewWnd(0, p, 1), S_OK);
    EXPECT_EQ(m_previews->AddPreviewWnd(0, q, 2), S_OK);
    EXPECT_EQ(m_previews->UpdatePreviewWnd(0, p, 0), S_OK);
    EXPECT_EQ(m_previews->RemovePreviewWnd(p), S_OK);
    EXPECT_EQ(m_previews->RemovePreviewWnd(p), S_FALSE);
    EXPECT_EQ(m_previews->RemoveAllPreviewWnds(), S_OK);
    EXPECT_EQ(m_previews->RemovePreviewWnd(q), S_FALSE);

    ComPtr<ISpecialRegionChange> special;
    ASSERT_EQ(m_engine->QueryInterface(IID_ISpecialRegionChange, reinterpret_cast<void**>(special.Put())),
              S_OK);
    EXPECT_EQ(special->RemoveSpecialRegion(1, 100), LtCode(0xE0830002));
    EXPECT_EQ(special->SetSpecialRegion(0, nullptr), LtCode(0xE0830002));
}

// The process's mappings: how many, and the shared-memory segments among
// them (named /SYSV<key>, told apart by their inode, the segment's id).
struct SMappings {
    size_t regions = 0;
    std::set<std::string> segments;
};
SMappings Mappings() {
    SMappings m;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        ++m.regions;
        if (line.find("/SYSV") == std::string::npos) continue;
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        fields >> range >> perms >> offset >> device >> inode;
        m.segments.insert(inode);
    }
    return m;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's own bookkeeping maps a little more memory now and then.
constexpr size_t kRegionSlack = 16;
#else
constexpr size_t kRegionSlack = 0;
#endif

// A full-HD screen playing: after the first second no shared-memory segment
// is made or dropped and the number of mappings stays as it is (a window
// whose drawable the context left at each frame had a fresh segment made at
// every swap), while every pass still reads its frame back.
TEST_F(ProgramsEngine, AFullHdScreenPlaysWithoutNewSharedMemoryOrMappings) {
    constexpr int w = 1920, h = 1080;
    QWindow* screen = Window(0, 0, w, h);
    auto blue = Solid(w, h, kBlue);
    AddRecord(0, screen, blue.Get());
    Make();
    // Settled a second after the first frame, which a loaded machine delays.
    ASSERT_TRUE(Passes(0, 1));
    Pump(1000);
    const SMappings settled = Mappings();
    ASSERT_FALSE(settled.segments.empty()) << "the window shows nothing through shared memory";
    const size_t framesBefore = m_log.Count('F', 0);
    // A few seconds are enough: the fault made a segment at every frame.
    for (int i = 0; i < 12; ++i) {
        Pump(250);
        const SMappings now = Mappings();
        ASSERT_EQ(now.segments, settled.segments) << "after " << (i + 1) * 250 << " ms";
        ASSERT_LE(now.regions, settled.regions + kRegionSlack) << "after " << (i + 1) * 250 << " ms";
        ASSERT_GE(now.regions + kRegionSlack, settled.regions) << "after " << (i + 1) * 250 << " ms";
    }
    EXPECT_GE(m_log.Count('F', 0), framesBefore + 10);  // still playing (25 a second when not loaded)
    EXPECT_TRUE(AllPixels(m_log.Last(0), kBlue));
    EXPECT_EQ(Probe(screen, w / 2, h / 2), kBlue & 0xFFFFFF);
}

}  // namespace
