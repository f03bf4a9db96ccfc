/*
 * Drives a region render frame by frame on a small off-screen target and checks which item draws,
 * when its renderer is rebuilt and what reaches the pixels. Tests fill a region with items, create
 * the render, then repeat the engine's order: refresh, prepare, draw or skip. The item renderers
 * report to a shared call log, which each step drains, so a check can tie a call to a frame and to
 * one renderer by its serial. The second half adds an updater working on its own thread; there a
 * settable clock decides when a check is due, while real time lets that thread run.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "D3D.h"
#include "TestRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "render/IRegionRender.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

// fontconfig keeps its caches for the life of the process; that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CallLog;
using lt::testing::SRenderCall;

namespace {

// The size of the device target, the default region and the frames read back, so one pair of
// numbers serves for all pixel indexing.
constexpr int W = 32, H = 16;
constexpr uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00, kWhite = 0xFFFFFFFF;

// What the item renderers were asked during one region frame.
struct SFrame {
    // A multiset, because a renderer call can come more than once in a frame: a skipped transition
    // frame logs "Skip" twice for the same item, and the tests check that number.
    std::map<QString, std::multiset<std::string>> ops;  // item name -> ops
    // Two serials for one item in different frames mean that the renderer was replaced, even
    // though the item and its colour stayed the same.
    std::map<QString, std::set<int>> serials;           // item name -> renderers that drew
    bool Drew(const char* item) const {
        auto it = ops.find(QString::fromLatin1(item));
        return it != ops.end() && it->second.count("Render");
    }
    // An item that was not called at all in the frame gives 0, the same as one called only with
    // other operations. Tests that must tell the two apart look in ops itself.
    size_t Count(const char* item, const char* op) const {
        auto it = ops.find(QString::fromLatin1(item));
        return it == ops.end() ? 0 : it->second.count(op);
    }
};

// Fixture for one region and its render. Some tests call SetUp and TearDown themselves to run
// several cases in one body, so both must work when repeated; what they leave alone, m_creates and
// m_frame, a test resets itself when it needs them fresh.
class RegionRender : public lt::test::GlDeviceTest {
protected:
    RegionRender() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Prj_CreateRegion(m_region.Put()), S_OK);
        m_region->SetRect(0, 0, W, H);
        m_region->SetRegionType(1);
        // The log is shared by the whole process; calls left over from an earlier case would
        // otherwise be counted in this case's first frame.
        CallLog::Instance().Clear();
    }
    // The pointer is cleared after the release because the framework calls this once more after a
    // test that has already called it; the second call then finds null and does nothing.
    void TearDown() override {
        if (m_render) m_render->Release();
        m_render = nullptr;
    }

    // Appends the item to the region, so the order of the calls is the playing order. The effects
    // are cleared to keep transitions out of the frame arithmetic; a test that wants one sets it
    // afterwards, before Make.
    ComPtr<IItem> Add(const char* name, int kind, int ms, uint32_t colour, int enabled = 1) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->SetName(QString::fromLatin1(name));
        item->SetDuration(ms);
        item->SetBackColor(colour);
        item->SetEnabled(enabled);
        item->ClearEffects();
        m_region->AddItem(item.Get());
        return item;
    }

    // Creates and starts the render at 40 ms a frame, the figure behind the frame numbers in these
    // tests: 1,000 ms is 25 frames and 4,000 ms is 100. A creation that is expected to fail leaves
    // m_render null, and Play is then not called.
    void Make(int realTime = 1, HRESULT expected = S_OK) {
        ASSERT_EQ(CreateRegionRender(&m_render, m_region.Get(), &m_d3d, nullptr, 40.0f, 0, 1, nullptr,
                                     realTime, nullptr),
                  expected);
        if (m_render) m_render->Play();
    }

    // One engine frame: the interface thread's tick, then the render thread's
    // prepare and draw (or skip).
    SFrame Step(bool skip = false, uint32_t flags = 0) {
        m_render->RefreshContent();
        m_render->PrepareFrame();
        if (skip)
            m_render->SkipFrame();
        else {
            // Cleared before each draw, so a pixel the render leaves untouched reads back as black
            // and not as the previous frame's colour.
            m_d3d.Clear(kBlack);
            m_render->Render(flags);
        }
        SFrame f;
        // Taking the calls empties the log. Calls made since the last step are included, so what
        // Make caused is reported with the first frame.
        for (const SRenderCall& c : CallLog::Instance().Take()) {
            f.ops[c.item].insert(c.op);
            if (c.op == "Render") f.serials[c.item].insert(c.serial);
            // Creations are kept across steps with the frame they were seen in, because building
            // ahead happens well before the item's first draw.
            if (c.op == "Create") m_creates.push_back({c.item, m_frame});
        }
        ++m_frame;
        return f;
    }
    std::vector<SFrame> Run(int n) {
        std::vector<SFrame> frames;
        for (int i = 0; i < n; ++i) frames.push_back(Step());
        return frames;
    }

    std::vector<uint32_t> Frame() { return lt::testing::ReadTarget(m_device.Get(), W, H); }
    // Rows follow each other from the top without padding: (9, 8) is element 8 * 32 + 9 = 265.
    uint32_t Pixel(const std::vector<uint32_t>& px, int x, int y) { return px[y * W + x]; }

    // A 4,000 ms, with an exit transition of 1,000 ms, B 2,000 ms, C disabled.
    void ThreeItems() {
        // In frames: A lasts 100 and its exit takes the last 25 of them, 75 to 99. B's 50 frames
        // start together with that transition and end at 124, so it is alone from 100 to 124. A
        // starts again at 125, which makes one round 125 frames long.
        ComPtr<IItem> a = Add("A", 2, 4000, kRed);
        ComPtr<IEffect> effect;
        a->GetEffect(effect.Put());
        effect->SetOutEffect({20, 1000, 1, 1, 1});
        Add("B", 2, 2000, kBlue);
        Add("C", 2, 2000, kGreen, 0);
    }

    ComPtr<IRegion> m_region;
    // Holds the reference that CreateRegionRender hands out; TearDown releases it by hand.
    IRegionRender* m_render = nullptr;
    lt::testing::TestRenderRows m_rows;
    std::vector<std::pair<QString, int>> m_creates;
    int m_frame = 0;
};

TEST_F(RegionRender, ItemsTakeTurnsWithTheTransitionBetween) {
    ThreeItems();
    Make();
    const auto frames = Run(210);
    for (int f = 0; f < 210; ++f) {
        SCOPED_TRACE(f);
        const SFrame& s = frames[f];
        // The second round is the first moved by 125 frames: A alone from 125 to 199, then the
        // transition from 200. The run stops at 209, inside that transition.
        const bool aAlone = f < 75 || (f >= 125 && f < 200), tran = (f >= 75 && f < 100) || f >= 200;
        EXPECT_EQ(s.Drew("A"), aAlone);
        EXPECT_EQ(s.Drew("B"), f >= 100 && f < 125);
        if (tran) {
            // Drawn by the transition render alone: both items only skip.
            EXPECT_EQ(s.Count("A", "Skip"), 1u);
            EXPECT_EQ(s.Count("B", "Skip"), 1u);
        }
        EXPECT_EQ(s.ops.count(QStringLiteral("C")), 0u);
    }
    // A's second pass is a renderer of its own.
    EXPECT_NE(*frames[0].serials.at(QStringLiteral("A")).begin(),
              *frames[130].serials.at(QStringLiteral("A")).begin());
    // B was built ahead, long before its window.
    bool bBuilt = false;
    // Frame 0 also covers creations made during Make, so this asks that B's renderer exists 75
    // frames before the transition first needs it.
    for (auto& [item, at] : m_creates)
        if (item == u"B" && at == 0) bBuilt = true;
    EXPECT_TRUE(bBuilt);
    // The transition shows both colours at its middle.
    for (int f = 0; f < 12; ++f) Step();  // 210 .. 221: inside the second transition
    const auto px = Frame();
    std::set<uint32_t> colours(px.begin(), px.end());
    EXPECT_TRUE(colours.count(kRed));
    EXPECT_TRUE(colours.count(kBlue));
}

TEST_F(RegionRender, SinglePictureIsPreparedAgainButAVideoPlaysOn) {
    // Both kinds last 25 frames and are alone in the region, so frames 25, 50 and 75 start a new
    // pass. Kind 2 must change its serial exactly there; kind 3 must keep one serial through all
    // 80 frames.
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        SetUp();
        Add("P", kind, 1000, kRed);
        Make();
        const auto frames = Run(80);
        std::vector<int> serials;
        // Using at() makes a frame in which the item did not draw an error, not a silently
        // repeated serial.
        for (const SFrame& f : frames) serials.push_back(*f.serials.at(QStringLiteral("P")).begin());
        for (int f = 1; f < 80; ++f) {
            const bool newPass = kind == 2 && f % 25 == 0;
            EXPECT_EQ(serials[f] != serials[f - 1], newPass) << f;
        }
        TearDown();
        m_creates.clear();
        m_frame = 0;
    }
}

TEST_F(RegionRender, RegionsThatDoNotSequenceKeepTheirFirstItem) {
    for (const int type : {5, 6, 9, 10}) {
        SCOPED_TRACE(type);
        SetUp();
        m_region->SetRegionType(type);
        Add("first", 2, 1000, kRed);
        Add("second", 2, 1000, kBlue);
        Make();
        // Sixty frames are more than two item durations; in a region that sequences, "second"
        // would have come up at frame 25.
        for (const SFrame& f : Run(60)) {
            EXPECT_TRUE(f.Drew("first"));
            EXPECT_EQ(f.ops.count(QStringLiteral("second")), 0u);
        }
        TearDown();
    }
}

TEST_F(RegionRender, SkippedFramesInTheTransitionMoveTheCounterButNotTheTransition) {
    constexpr int kSkipped = 5;
    // Without skipping: the picture of the sixth transition frame.
    ThreeItems();
    Make();
    // Frames 0 to 80 are drawn, which makes 80 the sixth transition frame after 75, 76, 77, 78 and
    // 79.
    Run(81);  // the transition draws at 75 .. 80
    const auto sixthPlain = Frame();
    Run(15);  // counter 95, well into the transition
    const auto laterPlain = Frame();
    TearDown();

    SetUp();
    ThreeItems();
    Make();
    // Stops after frame 79 with five transition frames drawn. The skips then use up counters 80 to
    // 84, so the next draw is at counter 85 but should show the sixth transition picture.
    Run(80);
    for (int k = 0; k < kSkipped; ++k) {
        const SFrame s = Step(true);
        EXPECT_EQ(s.Count("A", "Skip"), 2u);  // advanced twice per skipped frame
    }
    Step();  // counter 85: the transition's sixth drawn frame
    const auto afterSkips = Frame();
    EXPECT_EQ(afterSkips, sixthPlain);
    // Proves that the transition's picture changes as it goes on; without this the equality above
    // would also hold for a transition that stands still.
    EXPECT_NE(afterSkips, laterPlain);
    // The switch keeps its frame: B alone from counter 100.
    for (int f = 86; f < 100; ++f) EXPECT_FALSE(Step().Drew("B")) << f;
    // Fourteen steps have covered counters 86 to 99, so this one is counter 100, where B would
    // also have come without any skipping.
    EXPECT_TRUE(Step().Drew("B"));
}

TEST_F(RegionRender, HoldFrameCountAndSeeking) {
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        SetUp();
        Add("P", kind, 1000, kRed);
        Make();
        Run(15);
        ComPtr<IChangeInfo> info;
        ASSERT_EQ(m_render->QueryInterface(IID_IChangeInfo, info.PutVoid()), S_OK);
        int32_t hold = -1;
        EXPECT_EQ(info->GetHoldFrameCount(&hold), S_OK);
        // The picture's pass has 25 frames and 15 are played, which leaves 10. Kind 3 reports 0 at
        // the same point.
        EXPECT_EQ(hold, kind == 2 ? 10 : 0);
        EXPECT_EQ(info->GetHoldFrameCount(nullptr), lt::E_PARAM);
        // Drops this extra reference before TearDown gives up the fixture's own, so neither
        // outlives the case.
        info = nullptr;
        TearDown();
    }
    SetUp();
    Add("P", 2, 1000, kRed);
    Add("Q", 2, 1000, kBlue);
    Make();
    ComPtr<ISeeking> seeking;
    ASSERT_EQ(m_render->QueryInterface(IID_ISeeking, seeking.PutVoid()), S_OK);
    EXPECT_EQ(seeking->SetPosition(3), lt::E_NOIMPLEMENT);
}

TEST_F(RegionRender, BorderStripsInsideTheRectangle) {
    m_region->SetRect(4, 2, 20, 10);
    m_region->SetBorderWidth(3);
    m_region->SetBorderColor(kGreen);
    Add("P", 2, 1000, kBlue);
    Make();
    Step();
    const auto px = Frame();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The rectangle covers x 4 to 23 and y 2 to 11. Strips of 3 pixels lie within it,
            // leaving the item x 7 to 20 and y 5 to 8; everything outside must keep the clear
            // colour.
            const bool inside = x >= 4 && x < 24 && y >= 2 && y < 12;
            const bool strip = inside && (x < 7 || x >= 21 || y < 5 || y >= 9);
            EXPECT_EQ(Pixel(px, x, y), !inside ? kBlack : strip ? kGreen : kBlue) << x << "," << y;
        }
}

TEST_F(RegionRender, EditFrameOutlineAndHandles) {
    m_region->SetRect(4, 4, 24, 8);
    Add("P", 2, 1000, kBlue);
    Make();
    for (const int locked : {1, 0}) {
        SCOPED_TRACE(locked);
        m_region->SetLocked(locked);
        Step(false, RegionRenderFlags::EditFrame);
        const auto px = Frame();
        if (locked) {
            // Dashes of four pixels round the outline, every other four.
            for (int i = 0; i < 23; ++i) EXPECT_EQ(Pixel(px, 4 + i, 4) == kYellow, i % 8 >= 4) << i;
            // The dash count runs on round the corner: the top row used 0 to 22, so the right
            // column starts at 23. As 23 % 8 is 7, its first pixel still ends a yellow dash, the
            // next four are not yellow, and yellow returns at i = 5.
            for (int i = 0; i < 7; ++i) EXPECT_EQ(Pixel(px, 27, 4 + i) == kYellow, (23 + i) % 8 >= 4) << i;
        }
        // Handles: 8 x 8 white squares centred on the corners and the middles of the sides.
        const std::pair<int, int> handleCentres[] = {{4, 4},  {28, 4}, {4, 12}, {28, 12},
                                                     {16, 4}, {4, 8},  {28, 8}, {16, 12}};
        // The probe lies inside the handle but away from its centre: the one at (4, 4) spans 0 to
        // 7 both ways and is read at (1, 1). A locked region must show no white at these points.
        for (auto [cx, cy] : handleCentres)
            EXPECT_EQ(Pixel(px, cx - 3, cy - 3) == kWhite, !locked) << cx << "," << cy;
        // This point is clear of the handles and the outline, so it has the item's colour in both
        // the locked and the unlocked case.
        EXPECT_EQ(Pixel(px, 9, 8), kBlue);  // the item inside
    }
}

TEST_F(RegionRender, AllItemsDisabledDrawsTheBorderOnly) {
    m_region->SetBorderWidth(2);
    m_region->SetBorderColor(kGreen);
    Add("P", 2, 1000, kBlue, 0);
    Make();
    // Asked for directly because Step drops the result. With no item to play the render is still
    // created and its border still drawn; only this return value and the empty call log show that
    // nothing plays.
    EXPECT_EQ(m_render->RefreshContent(), S_FALSE);
    EXPECT_TRUE(Step().ops.empty());
    const auto px = Frame();
    EXPECT_EQ(Pixel(px, 0, 0), kGreen);
    EXPECT_EQ(Pixel(px, W - 1, H - 1), kGreen);
    EXPECT_EQ(Pixel(px, W / 2, H / 2), kBlack);
}

TEST_F(RegionRender, RegionsThatCannotPlay) {
    m_region->SetRect(0, 0, 0, 10);
    Add("P", 2, 1000, kBlue);
    Make(1, lt::E_EMPTYREGIONRECT);
    EXPECT_EQ(m_render, nullptr);
    // An item without a renderer leaves its window empty; the next item
    // still comes at its frame.
    SetUp();
    // The table of makers outlives the test, so the earlier entry is kept and put back as soon as
    // the frames have run, before the checks.
    const ItemPaintMaker clockRow = SetItemPaintMaker(9, nullptr);
    Add("none", 9, 1000, kRed);  // no renderer for clocks here
    Add("P", 2, 1000, kBlue);
    Make();
    const auto frames = Run(30);
    SetItemPaintMaker(9, clockRow);
    // The item that cannot be drawn still uses up its 1,000 ms, frames 0 to 24, and P starts at 25
    // as if the first had played.
    for (int f = 0; f < 30; ++f) EXPECT_EQ(frames[f].Drew("P"), f >= 25) << f;
}

TEST_F(RegionRender, ItemPaintGetsTheFactoryForSubRegions) {
    // Compared by address: item painting must be given the very function that Make calls.
    EXPECT_EQ(GetRegionRenderFactory(), &CreateRegionRender);
}

TEST_F(RegionRender, StopEndsTheWaitForAPreparationThatNeverComes) {
    Add("P", 2, 1000, kRed);
    // With real time off, PrepareFrame waits for a renderer that is not ready. The loop below
    // leaves out RefreshContent on purpose, since that is the call that would get it built.
    Make(0);
    // Without the interface thread's ticks the item after next is never built.
    for (int f = 0; f < 49; ++f) {
        m_render->PrepareFrame();
        m_render->Render(0);
    }
    // The first 49 calls cover nearly two passes of 25 frames; the fiftieth is the one that
    // blocks, so it runs on another thread while this one calls Stop.
    auto waiting = std::async(std::launch::async, [this] { return m_render->PrepareFrame(); });
    // A timeout is the wanted result here: it shows that the call really is waiting, so that its
    // later return can be put down to Stop.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    m_render->Stop();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), S_OK);
}

}  // namespace

// ---------------------------------------------------------------------------
// The item updater and generated pages.

namespace {

// Milliseconds of the updater's clock. It is atomic because tests set it on their own thread while
// the updater thread may be reading it.
std::atomic<uint32_t> g_now{1000};
uint32_t DrivenTick() {
    return g_now.load();
}

// The file is closed when f goes out of scope, so the new content is fully written before the
// caller moves the clock on and makes a check due.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Adds the updater's surroundings to the region fixture: a settable clock, files in a temporary
// directory and a log of renderer calls over the whole test. Two kinds of time matter here: g_now
// decides whether an item is due, and ticking for real milliseconds gives the updater thread the
// chance to notice.
class RegionUpdates : public RegionRender {
protected:
    void SetUp() override {
        RegionRender::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_HOME", m_dir.filePath("home").toUtf8());
        g_now.store(1000);
        // Installed before a test calls Make, so that the render's updates are timed by g_now from
        // the start.
        SetItemUpdaterTickSource(&DrivenTick);
    }
    void TearDown() override {
        // The render is released first, while the clock and the home directory it was made with
        // are still in place.
        RegionRender::TearDown();
        CallLog::Instance().SetCreateHook(nullptr);
        SetItemUpdaterTickSource(nullptr);
        qunsetenv("LUMENTIDE_HOME");
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A picture read from a file and, unless flagged is 0, checked for changes every 10,000 ms of
    // g_now. These settings come after Add has put the item in the region, so call this before
    // Make.
    ComPtr<IItem> FilePicture(const char* name, const QString& path, int ms, int flagged = 1) {
        ComPtr<IItem> item = Add(name, ITEM_PICTURE, ms, kRed);
        ComPtr<IFileSource> src;
        item.As<IFileItem>()->GetFileSource(src.Put());
        src->SetFilePath(path);
        item->SetNeedUpdate(flagged);
        item->SetUpdateInterval(10000);
        return item;
    }
    // Without a file the text is fixed and the item is not flagged for updates; with one, the text
    // argument is replaced by the file's content and the item is checked every 10,000 ms.
    ComPtr<IItem> Text(const char* name, const QString& text, const QString& file = {}) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_SINGLELINETEXT), S_OK);
        item->SetName(QString::fromLatin1(name));
        item->ClearEffects();
        auto slt = item.As<ISingleLineText>();
        slt->SetIsScroll(0);
        slt->SetText(text);
        LOGFONTW f;
        f.lfHeight = -12;
        const char16_t face[] = u"DejaVu Sans";
        // The end of the array includes the terminating zero, so the face name is terminated
        // without relying on what the structure held before.
        std::copy(std::begin(face), std::end(face), f.lfFaceName);
        slt->SetLogFont(f);
        slt->SetTextColor(0xFFFFFFFFu);
        if (!file.isEmpty()) {
            slt->SetIsFromFile(1);
            ComPtr<IFileSource> src;
            slt->GetFileSource(src.Put());
            src->SetFilePath(file);
            item->SetNeedUpdate(1);
            item->SetUpdateInterval(10000);
        }
        item->SetDuration(1000);
        m_region->AddItem(item.Get());
        return item;
    }

    // One frame, every renderer call kept.
    void Tick() {
        m_render->RefreshContent();
        m_render->PrepareFrame();
        m_d3d.Clear(kBlack);
        m_render->Render(0);
        // Tagged with the current frame before the counter moves on. Calls the updater thread made
        // between two ticks therefore carry the number of the later tick.
        for (SRenderCall& c : CallLog::Instance().Take()) m_log.push_back({std::move(c), m_frame});
        ++m_frame;
    }
    // Frames for a while of real time, so the updater thread has its rounds.
    void TickFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    template <class Pred>
    bool TickUntil(Pred pred, int ms = 10000) {
        // The condition is tested before the first tick, so one that already holds adds no frame.
        // The limit is real time, not g_now, and only a loop that never succeeds uses it up.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Counts over the whole test, not one frame. A negative serial accepts calls from any of the
    // item's renderers.
    int Count(const char* item, const char* op, int serial = -1) const {
        int n = 0;
        for (const auto& [c, frame] : m_log)
            if (c.item == QLatin1String(item) && c.op == op && (serial < 0 || c.serial == serial)) ++n;
        return n;
    }
    // The newest renderer built, which need not be the one on screen: one built ahead counts
    // before it has drawn. Gives -1 when none was created.
    int LastSerial(const char* item) const {
        int s = -1;
        for (const auto& [c, frame] : m_log)
            if (c.item == QLatin1String(item) && c.op == "Create") s = c.serial;
        return s;
    }
    // The renderer that drew the item on the last frame.
    int DrawingSerial(const char* item) const {
        // Walks back only through entries of the last completed frame, m_frame - 1, so an item
        // that did not draw then gives -1 even if it drew earlier. A wait for "a different serial"
        // is therefore also met by -1, which some callers exclude with "> 0".
        for (auto it = m_log.rbegin(); it != m_log.rend() && it->second == m_frame - 1; ++it)
            if (it->first.item == QLatin1String(item) && it->first.op == "Render") return it->first.serial;
        return -1;
    }
    struct SPage {
        // An index and record of -1 mark an item that is not a page.
        int32_t kind, index, record, duration;
        GUID source;
        bool buffer;
    };
    std::vector<SPage> Items() {
        std::vector<SPage> out;
        for (int32_t i = 0; i < m_region->GetItemCount(); ++i) {
            ComPtr<IItem> item;
            m_region->GetItem(item.Put(), i);
            SPage p{item->GetKind(), -1, -1, item->GetDuration(), {}, false};
            if (auto one = item.As<IOneOfMultiPic>()) {
                p.index = one->GetPicIndex();
                p.record = one->GetRecordPlay();
                p.source = one->GetSourceItemId();
                // True only for pixels held in memory at exactly the region's size; a buffer of
                // another size counts as none.
                p.buffer = one->GetBuffer() != nullptr && one->GetPicWidth() == W && one->GetPicHeight() == H;
            }
            out.push_back(p);
        }
        return out;
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<SRenderCall, int>> m_log;
};

TEST_F(RegionUpdates, TextPagesTakeTheSourcesPlace) {
    Add("A", ITEM_PICTURE, 1000, kRed);
    ComPtr<IItem> text = Text("T", QStringLiteral("Hello pages"));
    Add("B", ITEM_PICTURE, 1000, kBlue);
    Make();
    ComPtr<IMultiPic> mp;
    text->GetMultiPic(mp.Put());
    ASSERT_EQ(mp->GetPicCount(), 3);
    const auto items = Items();
    // Two pictures and three pages: the text source itself is no longer in the list.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].kind, ITEM_PICTURE);
    EXPECT_EQ(items[4].kind, ITEM_PICTURE);
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const SPage& p = items[size_t(t + 1)];
        EXPECT_EQ(p.kind, ITEM_ONEOFMULTIPIC);
        EXPECT_EQ(p.index, t);
        EXPECT_EQ(p.record, t == 0 ? 1 : 0);
        EXPECT_EQ(p.duration, mp->GetOnePicDuration());
        EXPECT_TRUE(p.source == text->GetId());
        EXPECT_FALSE(p.buffer);  // read from the cache while it plays
    }
    EXPECT_EQ(m_region->GetPicItemCount(), 0);
    // The pages play: the first one's text is drawn in white.
    Run(3);
    const auto px = Frame();
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](uint32_t p) { return p != kBlack; }));
}

TEST_F(RegionUpdates, SourcesWithoutPagesLeaveNothing) {
    struct SCase {
        const char* what;
        QString text, file;
        bool stored;
    } cases[] = {
        {"empty text", QString(), QString(), false},
        {"missing file", QStringLiteral("x"), QStringLiteral("/nonexistent/lumentide/none.txt"), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Add("A", ITEM_PICTURE, 1000, kRed);
        Text("T", c.text, c.file);
        Make();
        const auto items = Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, ITEM_PICTURE);
        // A flagged source is kept, so that pages it gets later are shown.
        EXPECT_EQ(m_region->GetPicItemCount(), c.stored ? 1 : 0);
        TearDown();
    }
}

TEST_F(RegionUpdates, FlaggedItemIsRebuiltAtItsIntervalAndOnlyOnChange) {
    const QString file = Path("p.png");
    WriteFile(file, "one");
    // 1,000,000 ms is 25,000 frames, far more than the test plays, so no new pass begins and an
    // additional "Create" can only come from an update.
    FilePicture("P", file, 1000000);
    Make();
    Tick();
    const int first = LastSerial("P");
    ASSERT_GT(first, 0);

    WriteFile(file, "two");
    // The clock started at 1,000, so 9,999 ms have passed, one short of the interval. The changed
    // file must not be picked up, although the updater has real time enough to look.
    g_now.store(1000 + 9999);
    TickFor(700);
    EXPECT_EQ(Count("P", "Create"), 1);
    g_now.store(1000 + 10000);
    ASSERT_TRUE(TickUntil([&] { return DrawingSerial("P") != first; }));
    EXPECT_EQ(Count("P", "Create"), 2);
    const int second = LastSerial("P");
    EXPECT_EQ(Count("P", "Close", first), 1);
    // The new renderer starts from its own frame 0.
    for (const auto& [c, frame] : m_log)
        if (c.serial == second && c.op == "Render") {
            EXPECT_LE(c.frame, 1);
            break;
        }

    // Unchanged content builds nothing.
    g_now.store(1000 + 30000);
    TickFor(600);
    EXPECT_EQ(Count("P", "Create"), 2);

    // A missing file is passed over and the last check stays where it was,
    // so the file's return is seen at once.
    ASSERT_TRUE(QFile::remove(file));
    g_now.store(1000 + 40000);
    TickFor(600);
    EXPECT_EQ(Count("P", "Create"), 2);
    EXPECT_EQ(DrawingSerial("P"), second);
    WriteFile(file, "three");
    // The clock is not moved after the file returns. With the last good check at 31,000 and the
    // time at 41,000, the item is still due and no further interval is needed.
    ASSERT_TRUE(TickUntil([&] { return Count("P", "Create") == 3; }));
}

TEST_F(RegionUpdates, OldRenderDrawsWhileTheUpdaterBuildsAndAFailedBuildWaitsForTheNextChange) {
    const QString file = Path("p.png");
    WriteFile(file, "one");
    FilePicture("P", file, 1000000);
    const auto mainThread = std::this_thread::get_id();
    // "entered" tells the test that the updater is inside a build, and "release" lets that build
    // go on, so the state between the two can be examined without relying on timing.
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds{0};
    std::atomic<bool> fail{false};
    CallLog::Instance().SetCreateHook([&](const QString&) -> HRESULT {
        // Builds on the test's own thread pass untouched, so "builds" counts the updater's alone
        // and the blocking wait can never stop the thread that has to release it.
        if (std::this_thread::get_id() == mainThread) return S_OK;
        // Only the first build stops here; a promise can be set just once, and later builds only
        // need the result.
        if (builds.fetch_add(1) == 0) {
            entered.set_value();
            released.wait();
        }
        return fail.load() ? E_FAIL : S_OK;
    });
    Make();
    Tick();
    const int first = LastSerial("P");

    WriteFile(file, "two");
    g_now.store(20000);
    // Taken once outside the loop, as a promise gives out its future a single time. The zero wait
    // below merely polls, which keeps frames going while the updater gets to the build.
    auto in = entered.get_future();
    ASSERT_TRUE(TickUntil([&] { return in.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    for (int i = 0; i < 10; ++i) {
        Tick();
        EXPECT_EQ(DrawingSerial("P"), first);
    }
    release.set_value();
    ASSERT_TRUE(TickUntil([&] { return DrawingSerial("P") != first; }));

    // A build that fails leaves the renderer that plays, and the same
    // content is not tried again.
    fail.store(true);
    const int playing = DrawingSerial("P");
    WriteFile(file, "three");
    g_now.store(40000);
    ASSERT_TRUE(TickUntil([&] { return builds.load() == 2; }));
    // Another interval has passed with the same content on disk. A count that stays at 2 shows
    // that the failed content was remembered, not retried.
    g_now.store(60000);
    TickFor(600);
    EXPECT_EQ(builds.load(), 2);
    EXPECT_EQ(DrawingSerial("P"), playing);
    fail.store(false);
    WriteFile(file, "four");
    g_now.store(80000);
    ASSERT_TRUE(TickUntil([&] { return DrawingSerial("P") != playing && DrawingSerial("P") > 0; }));
}

TEST_F(RegionUpdates, FlaggedItemAfterAnUnflaggedOneIsWatchedWhileItPlays) {
    Add("A", ITEM_PICTURE, 1000, kRed);
    const QString file = Path("f.png");
    WriteFile(file, "one");
    FilePicture("F", file, 4000);
    Make();
    // F is built ahead while A plays, but is not shown: its change waits.
    Tick();
    WriteFile(file, "two");
    g_now.store(50000);
    // Nineteen ticks with 30 ms between them give the updater more than half a second, yet stop
    // short of frame 25, where F is first shown.
    while (m_frame < 20) {
        Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_EQ(Count("F", "Create"), 1);
    const int ahead = LastSerial("F");
    while (m_frame < 26) Tick();
    // The last tick was frame 25, F's first, and it still uses the renderer built ahead from the
    // old content.
    ASSERT_EQ(DrawingSerial("F"), ahead);
    // Shown now: rebuilt and switched within F's own frames (25 .. 125).
    ASSERT_TRUE(TickUntil([&] { return DrawingSerial("F") != ahead; }));
    EXPECT_LT(m_frame, 125);
    // The look-ahead's own builds aside, the renderer that plays is the
    // updater's, and the one it replaced is closed.
    EXPECT_EQ(DrawingSerial("F"), LastSerial("F"));
    EXPECT_EQ(Count("F", "Close", ahead), 1);
}

TEST_F(RegionUpdates, RegeneratedPagesReplaceThePlayingOnes) {
    const QString file = Path("t.txt");
    WriteFile(file, "Hello pages");
    ComPtr<IItem> text = Text("T", QStringLiteral("unused"), file);
    Add("B", ITEM_PICTURE, 1000, kBlue);
    Make();
    auto items = Items();
    ASSERT_EQ(items.size(), 4u);
    // Unlike the pages of a fixed text, those of a flagged source carry their pixels, and the
    // source is kept beside the item list.
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(items[size_t(t)].buffer) << t;  // preloaded at the region's size
    EXPECT_EQ(m_region->GetPicItemCount(), 1);
    const int32_t threePages = m_region->GetDuration();
    Tick();

    WriteFile(file, "Hello pag");
    g_now.store(20000);
    // Two pages and B: the shorter text needs one page fewer, and the list is changed while the
    // region plays.
    ASSERT_TRUE(TickUntil([&] { return m_region->GetItemCount() == 3; }));
    items = Items();
    ComPtr<IMultiPic> mp;
    text->GetMultiPic(mp.Put());
    ASSERT_EQ(mp->GetPicCount(), 2);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(items[size_t(t)].kind, ITEM_ONEOFMULTIPIC);
        EXPECT_EQ(items[size_t(t)].index, t);
        EXPECT_TRUE(items[size_t(t)].buffer);
        EXPECT_TRUE(items[size_t(t)].source == text->GetId());
    }
    EXPECT_EQ(items[2].kind, ITEM_PICTURE);
    EXPECT_LT(m_region->GetDuration(), threePages);
    // The rebuilt page plays on, and the region goes on to B after the pages.
    Tick();
    Tick();
    auto px = Frame();
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](uint32_t p) { return p != kBlack; }));
    ASSERT_TRUE(TickUntil([&] { return DrawingSerial("B") > 0; }, 20000));
}

}  // namespace
