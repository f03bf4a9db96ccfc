// The page and program renders over the test item renderers, read back
// under Xvfb.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "D3D.h"
#include "TestRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "render/IPageRender.h"
#include "render/IProgramRender.h"
#include "render/IRegionRender.h"
#include "showmodel/ShowModel.h"

// fontconfig keeps its configuration for the life of the process once the
// table cloth's text has looked up its font; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // The pattern is matched against the names in a leak's stack, and each entry ends with a
    // newline.
    return "leak:libfontconfig.so\n";
}

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CallLog;
using lt::testing::CFakeAudioPlayer;
using lt::testing::SRenderCall;

namespace {

constexpr int W = 32, H = 16;
// All opaque, as 0xAARRGGBB; comparisons drop the alpha with Rgb.
constexpr uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000FF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// The item renderers' calls of one frame.
struct SFrame {
    std::vector<SRenderCall> calls;
    // Keeps the order of the calls, which is the drawing order from back to front. Calls other
    // than "Render" are left out.
    std::vector<QString> Drawn() const {
        std::vector<QString> out;
        for (const auto& c : calls)
            if (c.op == "Render") out.push_back(c.item);
        return out;
    }
    bool Drew(const char* item) const {
        for (const auto& c : calls)
            if (c.op == "Render" && c.item == QLatin1String(item)) return true;
        return false;
    }
    // Counts one operation over all items; "Create" tells how many item renderers were built.
    int Count(const char* op) const {
        int n = 0;
        for (const auto& c : calls) n += c.op == op;
        return n;
    }
};

// Sets up a GL device of W x H and an empty program. A test adds pages and regions, builds a page
// or program render over them, advances it with Step and then checks the logged item calls or the
// pixels from Frame.
class RenderTree : public lt::test::GlDeviceTest {
protected:
    RenderTree() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone, so this one has
        // to stop by itself before it goes on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Prj_CreateProgram(m_program.Put()), S_OK);
        m_program->SetWidth(W);
        m_program->SetHeight(H);
        m_program->SetName(QStringLiteral("Show"));
        ASSERT_TRUE(m_dir.isValid());
        // The call log is one object for the whole process and may still hold calls of the test
        // before.
        CallLog::Instance().Clear();
    }

    // The page joins m_program at once. The black background makes any place that no region covers
    // read as 0.
    ComPtr<IPage> AddPage(const char* name, int ms, int visible = 1) {
        ComPtr<IPage> page;
        EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetName(QString::fromLatin1(name));
        page->SetAppointDuration(ms);
        page->SetLoopType(0);
        page->SetVisible(visible);
        page->SetBgColor(kBlack);
        m_program->AddPage(page.Get());
        return page;
    }
    // A region over rect with one picture item of that colour and length.
    ComPtr<IRegion> AddRegion(IPage* page, const char* item, uint32_t colour, int ms = 40000,
                              QRect rect = QRect(0, 0, W, H)) {
        ComPtr<IRegion> region;
        EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
        region->SetRect(rect.x(), rect.y(), rect.width(), rect.height());
        region->SetRegionType(1);
        region->SetName(QString::fromLatin1(item));
        AddItem(region.Get(), item, colour, ms);
        // Without a page the region stays on its own, as the notice and score regions need it.
        if (page) page->AddRegion(region.Get(), 1);
        return region;
    }
    // Items of a region play one after the other in the order they were added.
    void AddItem(IRegion* region, const char* name, uint32_t colour, int ms) {
        ComPtr<IItem> item;
        ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
        item->SetName(QString::fromLatin1(name));
        item->SetDuration(ms);
        item->SetBackColor(colour);
        // No effects, so the item shows its plain colour from its first frame on.
        item->ClearEffects();
        region->AddItem(item.Get());
    }
    // The content is a single "x" by default: enough where a file just has to exist. The QFile
    // closes on return, so the bytes are written before the path is used.
    QString File(const char* name, const QByteArray& bytes = "x") {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The page hands out its file source object; setting the path on that changes the page.
    void SetBgFile(IPage* page, const QString& path) {
        ComPtr<IFileSource> src;
        ASSERT_EQ(page->GetBgFile(src.Put()), S_OK);
        src->SetFilePath(path);
    }

    // One engine frame of a render node: tick, prepare, draw.
    SFrame Step(IRender* render, uint32_t flags = 0) {
        render->RefreshContent();
        render->PrepareFrame();
        // A colour that no test expects. If the render painted nothing, this would be read back
        // and not pass for black or a page colour.
        m_d3d.Clear(0xFF123456);
        render->Render(flags);
        // Take empties the log, so each SFrame holds the calls since the Step before. The first
        // one also holds those made while the render was created.
        return {CallLog::Instance().Take()};
    }
    // Row by row from index 0: pixel (x, y) is at y * W + x.
    std::vector<uint32_t> Frame() { return lt::testing::ReadTarget(m_device.Get(), W, H); }
    static uint32_t Rgb(uint32_t c) { return c & 0xFFFFFF; }

    // The offset counts frames, not ms. EXPECT is used because ASSERT cannot leave a function that
    // returns a value; hence the null check before Play.
    ComPtr<IPageRender> MakePage(IPage* page, int realTime = 1, int offset = 0) {
        ComPtr<IPageRender> render;
        EXPECT_EQ(CreatePageRender(render.Put(), page, &m_d3d, nullptr, 40.0f, offset, 1, nullptr, realTime,
                                   nullptr),
                  S_OK);
        if (render) render->Play();
        return render;
    }
    // The picture is the tile of the table cloth, which shows when no page is visible.
    ComPtr<IProgramRender> MakeProgram(int offset = 0, const QString* picture = nullptr) {
        ComPtr<IProgramRender> render;
        EXPECT_EQ(CreateProgramRender(render.Put(), m_program.Get(), 0, picture, &m_d3d, nullptr, 40.0f,
                                      offset, 1, nullptr, 1, nullptr),
                  S_OK);
        if (render) render->Play();
        return render;
    }

    // The renders are locals of the tests, so they are gone before these members are destroyed.
    ComPtr<IProgram> m_program;
    QTemporaryDir m_dir;
    lt::testing::TestRenderRows m_rows;
    lt::testing::FakeAudioPlayers m_players;
};

// ---------------------------------------------------------------------------
// Page render

TEST_F(RenderTree, PageDrawsItsShownRegionsFromTheBackLayerToTheFront) {
    ComPtr<IPage> page = AddPage("P", 4000);
    ComPtr<IRegion> a = AddRegion(page.Get(), "layer3", kRed);
    ComPtr<IRegion> b = AddRegion(page.Get(), "layer1", kGreen);
    ComPtr<IRegion> c = AddRegion(page.Get(), "layer2", kBlue);
    // Layers 3, 1 and 2 are added in that order, so the expected 3, 2, 1 can come neither from the
    // order of adding nor from its reverse.
    ComPtr<IRegion> hidden = AddRegion(page.Get(), "hidden", kRed);
    a->SetLayer(3);
    b->SetLayer(1);
    c->SetLayer(2);
    // Layer 0 would put this region in front of all the others if it were drawn.
    hidden->SetLayer(0);
    hidden->SetShow(0);
    ComPtr<IPageRender> render = MakePage(page.Get());
    const SFrame f = Step(render.Get());
    EXPECT_EQ(f.Drawn(), (std::vector<QString>{"layer3", "layer2", "layer1"}));
    // Looks at every kind of call, not just "Render": a hidden region does not even get an item
    // renderer.
    for (const auto& call : f.calls) EXPECT_NE(call.item, u"hidden") << call.op;
    // Layer 1 is drawn last and covers the others.
    EXPECT_EQ(Rgb(Frame()[0]), Rgb(kGreen));
    // Showing the hidden region while playing adds no render for it.
    hidden->SetShow(1);
    render.As<IInstantNotify>()->Notify(hidden.Get(), u"Show");
    for (const auto& call : Step(render.Get()).calls) EXPECT_NE(call.item, u"hidden");
}

TEST_F(RenderTree, ALayerChangeSortsByTheNodesNewLayer) {
    ComPtr<IPage> page = AddPage("P", 4000);
    ComPtr<IRegion> front = AddRegion(page.Get(), "front", kRed);
    ComPtr<IRegion> back = AddRegion(page.Get(), "back", kGreen);
    front->SetLayer(1);
    back->SetLayer(2);
    ComPtr<IPageRender> render = MakePage(page.Get());
    EXPECT_EQ(Step(render.Get()).Drawn(), (std::vector<QString>{"back", "front"}));
    // The editor's node is another copy of the region with the same id: the
    // render must take the layer from it, not from its own region.
    ComPtr<IRegion> edited;
    ASSERT_EQ(front->Clone(IID_IRegion, edited.PutVoid()), S_OK);
    // Changes the copy alone; the render's own region stays at layer 1. Sorting by that one would
    // leave the order as it was, while 5 against 2 moves "front" to the back.
    edited->SetLayer(5);

    auto notify = render.As<IInstantNotify>();
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->Notify(edited.Get(), u"Layer"), S_OK);
    EXPECT_EQ(Step(render.Get()).Drawn(), (std::vector<QString>{"front", "back"}));
    EXPECT_EQ(Rgb(Frame()[0]), Rgb(kGreen));
}

TEST_F(RenderTree, APageWithoutBackgroundOrRegionsClearsToItsColour) {
    ComPtr<IPage> page = AddPage("P", 4000);
    page->SetBgColor(0xFF204080);
    ComPtr<IPageRender> render = MakePage(page.Get());
    ASSERT_TRUE(render);
    // More than one frame, because a clear done just once would let Step's own colour through from
    // the second frame on.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Step(render.Get()).calls.empty());
        for (uint32_t px : Frame()) ASSERT_EQ(Rgb(px), 0x204080u);
    }
    // A colour change while playing is drawn at once.
    ComPtr<IPage> edited;
    ASSERT_EQ(page->Clone(IID_IPage, edited.PutVoid()), S_OK);
    // The page itself keeps 0xFF204080, so green can come from the notified copy alone.
    edited->SetBgColor(0xFF00FF00);
    EXPECT_EQ(render.As<IInstantNotify>()->Notify(edited.Get(), u"BgColor"), S_OK);
    Step(render.Get());
    EXPECT_EQ(Rgb(Frame()[5]), 0x00FF00u);
}

TEST_F(RenderTree, ABackgroundPictureNeedsAFileThatIsNoFolder) {
    struct {
        const char* name;
        QString path;
        bool picture;
    } const cases[] = {
        {"file", File("bg.png"), true},
        {"folder", m_dir.path(), false},
        {"missing", m_dir.filePath(QStringLiteral("none.png")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops calls left from the case before, such as those of its render going away.
        CallLog::Instance().Clear();
        // The background picture is logged as an item named after the page: "Pg\Back Ground".
        ComPtr<IPage> page = AddPage("Pg", 4000);
        page->SetBgColor(0xFF336699);
        SetBgFile(page.Get(), c.path);
        ComPtr<IPageRender> render = MakePage(page.Get());
        const SFrame f = Step(render.Get());
        EXPECT_EQ(f.Drew("Pg\\Back Ground"), c.picture);
        // Without a picture the page falls back to its colour. With one the colour is not checked,
        // since the picture is drawn over it.
        if (!c.picture) {
            EXPECT_EQ(Rgb(Frame()[0]), 0x336699u);
        }
    }
}

TEST_F(RenderTree, BackgroundAudioOnlyInRealTime) {
    ComPtr<IPage> page = AddPage("P", 4000);
    AddRegion(page.Get(), "r", kRed);
    ComPtr<IAudio> audio;
    ASSERT_EQ(page->GetBgAudio(audio.Put()), S_OK);
    ComPtr<IFileSource> src;
    ASSERT_EQ(audio->GetFileSource(src.Put()), S_OK);
    src->SetFilePath(File("a.mp3"));
    audio->SetPlayLength(10000);

    // A first renderer enables the media players.
    MakePage(page.Get(), 1);
    // The render made just above is released at once. Its player calls are cleared here, so the
    // counts below belong to the renders that follow.
    CFakeAudioPlayer::Counts() = {};
    ComPtr<IPageRender> offline = MakePage(page.Get(), 0);
    EXPECT_EQ(CFakeAudioPlayer::Counts().made, 0);
    // Without real time there is no player to take the volume, so the change is answered with
    // S_FALSE.
    EXPECT_EQ(offline.As<IInstantNotify>()->Notify(page.Get(), u"BgAudio\\Volume"), S_FALSE);

    ComPtr<IPageRender> live = MakePage(page.Get(), 1);
    // The offline render added nothing, so this one open and one start are the live render's.
    EXPECT_EQ(CFakeAudioPlayer::Counts().opens, 1);
    EXPECT_EQ(CFakeAudioPlayer::Counts().starts, 1);
    audio->SetVolume(0.25f);
    EXPECT_EQ(live.As<IInstantNotify>()->Notify(page.Get(), u"BgAudio\\Volume"), S_OK);
    EXPECT_FLOAT_EQ(CFakeAudioPlayer::Counts().volume, 0.25f);
    // The volume on its own can change while playing; a change of the whole audio is not taken up.
    EXPECT_EQ(live.As<IInstantNotify>()->Notify(page.Get(), u"BgAudio"), S_FALSE);
}

TEST_F(RenderTree, PagePositionIsItsFurthestRegion) {
    ComPtr<IPage> page = AddPage("P", 40000);
    AddRegion(page.Get(), "single", kRed, 1200);                        // 30 frames
    ComPtr<IRegion> two = AddRegion(page.Get(), "first", kGreen, 720);  // 18 frames
    AddItem(two.Get(), "second", kBlue, 1200);
    // An offset of 18 frames is just the length of "first" (720 / 40), so the second region starts
    // with its second item, while "single" starts inside its only one.
    ComPtr<IPageRender> render = MakePage(page.Get(), 1, 18);
    for (int i = 0; i < 12; ++i) Step(render.Get());
    int32_t position = -1;
    ASSERT_EQ(render.As<ISeeking>()->GetPosition(&position), S_OK);
    // The page reports the larger of 12 and 30, not the position of the region added first.
    EXPECT_EQ(position, 30);  // 12 into "single", 18 + 12 into the second region
}

TEST_F(RenderTree, PageFactoryRefusesMissingArguments) {
    ComPtr<IPage> page = AddPage("P", 4000);
    ComPtr<IPageRender> render;
    // A missing page and a missing device are each refused, and the out pointer stays empty.
    EXPECT_EQ(CreatePageRender(render.Put(), nullptr, &m_d3d, nullptr, 40.0f, 0, 1, nullptr, 1, nullptr),
              lt::E_PARAM);
    EXPECT_EQ(CreatePageRender(render.Put(), page.Get(), nullptr, nullptr, 40.0f, 0, 1, nullptr, 1, nullptr),
              lt::E_PARAM);
    EXPECT_FALSE(render);
}

// ---------------------------------------------------------------------------
// Program render

TEST_F(RenderTree, VisiblePagesPlayInTurnAtTheirPlannedFrames) {
    // At 40 ms a frame, 400 ms are 10 frames and 600 ms are 15. P1 takes no time, so one round is
    // 25 frames.
    AddRegion(AddPage("P0", 400).Get(), "p0", kRed);       // 10 frames
    AddRegion(AddPage("P1", 400, 0).Get(), "p1", kGreen);  // hidden
    AddRegion(AddPage("P2", 600).Get(), "p2", kBlue);      // 15 frames
    ComPtr<IProgramRender> render = MakeProgram();
    std::vector<QString> shown;
    for (int f = 0; f < 45; ++f) {
        const auto drawn = Step(render.Get()).Drawn();
        // Exactly one item a frame: at a page change there is neither a gap nor a frame with both
        // pages.
        ASSERT_EQ(drawn.size(), 1u) << f;
        shown.push_back(drawn[0]);
    }
    for (int f = 0; f < 45; ++f) {
        // Frames 0 to 9 show P0 and 10 to 24 P2; the second round has P0 from 25 to 34 and P2 from
        // 35 on.
        const char* expected = f < 10 ? "p0" : f < 25 ? "p2" : f < 35 ? "p0" : "p2";
        EXPECT_EQ(shown[f], QLatin1String(expected)) << f;
    }
    // The last frame, 44, lies in P2, whose region is blue.
    EXPECT_EQ(Rgb(Frame()[0]), Rgb(kBlue));
}

TEST_F(RenderTree, OneVisiblePageIsNeverBuiltAgain) {
    // The item outlasts the test, so its region builds no second pass of it.
    AddRegion(AddPage("P0", 400).Get(), "p0", kRed, 40000);
    AddRegion(AddPage("P1", 400, 0).Get(), "p1", kGreen);
    ComPtr<IProgramRender> render = MakeProgram();
    int creates = 0;
    // 60 frames are six times the page's 10, so five page ends are passed on the way.
    for (int f = 0; f < 60; ++f) {
        const SFrame s = Step(render.Get());
        creates += s.Count("Create");
        EXPECT_TRUE(s.Drew("p0")) << f;
    }
    // The one creation belongs to the first build and turns up in the first Step's calls; a page
    // built anew at its end would add more.
    EXPECT_EQ(creates, 1);
}

TEST_F(RenderTree, AStartOffsetOnNoVisiblePageDrawsBlack) {
    AddRegion(AddPage("P0", 400).Get(), "p0", kRed);
    AddRegion(AddPage("P1", 400, 0).Get(), "p1", kGreen);
    ComPtr<IProgramRender> render = MakeProgram(15);  // past the 10 visible frames, inside the 20
    for (int f = 0; f < 5; ++f) {
        // The offset is not wrapped to the visible length: 15 - 10 = 5 would lie inside P0 and
        // draw "p0".
        EXPECT_TRUE(Step(render.Get()).Drawn().empty());
        for (uint32_t px : Frame()) ASSERT_EQ(Rgb(px), 0u);
    }
}

TEST_F(RenderTree, WithoutVisiblePagesTheTableClothOnlyWithItsFlag) {
    AddRegion(AddPage("P0", 400, 0).Get(), "p0", kRed);
    // The 32 x 16 target has room for 8 x 4 of these tiles.
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(QColor(255, 0, 0));
    const QString picture = m_dir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(tile.save(picture));
    ComPtr<IProgramRender> render = MakeProgram(0, &picture);
    // 0x4 is the flag that asks for the table cloth.
    Step(render.Get(), 0x4u);
    int red = 0;
    for (uint32_t px : Frame()) red += Rgb(px) == 0xFF0000u;
    // 512 pixels / 8 = 64, so more than 64 must still show the tile.
    EXPECT_GT(red, W * H / 8);  // the name's text covers much of so small a cloth
    // The same render without the flag gives plain black, so the flag counts anew for each frame.
    Step(render.Get(), 0);
    for (uint32_t px : Frame()) ASSERT_EQ(Rgb(px), 0u);
}

TEST_F(RenderTree, AProgramLargerThanATextureGetsNoTableCloth) {
    // 65536 x 65536 x 4 bytes wraps a 32-bit product to 0.
    m_program->SetWidth(65536);
    m_program->SetHeight(65536);
    AddRegion(AddPage("P0", 400, 0).Get(), "p0", kRed);
    ComPtr<IProgramRender> render = MakeProgram();
    // The flag does ask for the cloth here, so black shows that the size kept it from being made.
    Step(render.Get(), 0x4u);
    for (uint32_t px : Frame()) ASSERT_EQ(Rgb(px), 0u);
}

TEST_F(RenderTree, TheScoreRegionNeverGetsTheEditFrame) {
    // Page, notice and score are all black, so any lit pixel must come from an edit frame.
    AddRegion(AddPage("P0", 4000).Get(), "p0", kBlack);
    ComPtr<IProgramRender> render = MakeProgram();
    // Notice takes the left half and score the right, so a pixel's column tells whose frame it
    // belongs to.
    ComPtr<IRegion> notice = AddRegion(nullptr, "notice", kBlack, 4000, QRect(0, 0, W / 2, H));
    ComPtr<IRegion> score = AddRegion(nullptr, "score", kBlack, 4000, QRect(W / 2, 0, W / 2, H));
    notice->SetRegionType(kSpecialRegionNotice);
    score->SetRegionType(kSpecialRegionScore);
    ASSERT_EQ(render->SetSpecialRegion(notice.Get()), S_OK);
    ASSERT_EQ(render->SetSpecialRegion(score.Get()), S_OK);
    const SFrame f = Step(render.Get(), RegionRenderFlags::EditFrame);
    EXPECT_TRUE(f.Drew("notice"));
    EXPECT_TRUE(f.Drew("score"));
    const auto px = Frame();
    int noticeLit = 0, scoreLit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool lit = Rgb(px[y * W + x]) != 0;
            (x < W / 2 ? noticeLit : scoreLit) += lit;
        }
    EXPECT_GT(noticeLit, 0);
    EXPECT_EQ(scoreLit, 0);
    EXPECT_EQ(render->RemoveSpecialRegion(kSpecialRegionScore), S_OK);
    EXPECT_FALSE(Step(render.Get()).Drew("score"));
    // AddRegion gives type 1, which is neither notice nor score, and such a region is refused.
    EXPECT_EQ(render->SetSpecialRegion(m_program.Get() ? AddRegion(nullptr, "other", kRed).Get() : nullptr),
              lt::E_NOIMPLEMENT);
}

TEST_F(RenderTree, ASecondNoticeRegionPlaysTheFirstAgain) {
    AddRegion(AddPage("P0", 4000).Get(), "p0", kBlack);
    ComPtr<IProgramRender> render = MakeProgram();
    ComPtr<IRegion> first = AddRegion(nullptr, "first notice", kRed);
    ComPtr<IRegion> second = AddRegion(nullptr, "second notice", kGreen);
    first->SetRegionType(kSpecialRegionNotice);
    second->SetRegionType(kSpecialRegionNotice);
    ASSERT_EQ(render->SetSpecialRegion(first.Get()), S_OK);
    // The call succeeds although the new region is not taken: the first notice is the one drawn
    // afterwards.
    ASSERT_EQ(render->SetSpecialRegion(second.Get()), S_OK);
    const SFrame f = Step(render.Get());
    EXPECT_TRUE(f.Drew("first notice"));
    EXPECT_FALSE(f.Drew("second notice"));
    // Without a stored notice there is nothing to update.
    EXPECT_EQ(render->RemoveSpecialRegion(kSpecialRegionNotice), S_OK);
    // The removal above took the stored notice away, so even the region that was set before is no
    // longer known.
    EXPECT_EQ(render->UpdateSpecialRegion(first.Get(), u"Text"), lt::E_UNKNOWN);
}

TEST_F(RenderTree, SeekingOnlyASinglePageProgram) {
    AddRegion(AddPage("P0", 400).Get(), "p0", kRed);
    AddRegion(AddPage("P1", 400).Get(), "p1", kRed);
    ComPtr<IProgramRender> two = MakeProgram();
    // With two pages a seek is refused, but the position can still be read: 1 after one Step.
    EXPECT_EQ(two.As<ISeeking>()->SetPosition(3), lt::E_NOIMPLEMENT);
    Step(two.Get());
    int32_t position = -1;
    EXPECT_EQ(two.As<ISeeking>()->GetPosition(&position), S_OK);
    EXPECT_EQ(position, 1);

    // Empties the program for the second half, so that the next render finds a single page.
    m_program->RemoveAllPages();
    AddRegion(AddPage("short", 40).Get(), "s", kRed);
    ComPtr<IProgramRender> tiny = MakeProgram();
    // 40 ms are one frame, so there is nowhere to seek to; the answer is S_FALSE rather than an
    // error.
    EXPECT_EQ(tiny.As<ISeeking>()->SetPosition(0), S_FALSE);
}

TEST_F(RenderTree, RenamingAProgramKeepsItsPagesSwitching) {
    AddRegion(AddPage("P0", 400).Get(), "p0", kRed);
    AddRegion(AddPage("P1", 400).Get(), "p1", kGreen);
    ComPtr<IProgramRender> render = MakeProgram();
    // Five frames put the rename in the middle of P0's ten.
    for (int f = 0; f < 5; ++f) Step(render.Get());
    ComPtr<IProgram> edited;
    ASSERT_EQ(m_program->Clone(IID_IProgram, edited.PutVoid()), S_OK);
    edited->SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(render.As<IInstantNotify>()->Notify(edited.Get(), u"Name"), S_OK);
    // The new name is copied from the notified node into the program the render was made from.
    EXPECT_EQ(m_program->GetName(), u"Renamed");
    // The count goes on from the five frames already drawn: P0 up to 9, P1 from 10 to 19, then P0
    // again. A restart by the rename would shift these changes.
    for (int f = 5; f < 30; ++f) {
        // The table cloth flag is set too; with visible pages it must not keep them from being
        // drawn.
        const SFrame s = Step(render.Get(), 0x4u);
        EXPECT_TRUE(s.Drew(f < 10 || f >= 20 ? "p0" : "p1")) << f;
    }
}

TEST_F(RenderTree, ChangesReachTheCurrentPageOnly) {
    ComPtr<IPage> shown = AddPage("P0", 400);  // no regions: the page is its colour
    ComPtr<IPage> later = AddPage("P1", 400);
    shown->SetBgColor(0xFF102030);
    ComPtr<IProgramRender> render = MakeProgram();
    Step(render.Get());
    EXPECT_EQ(Rgb(Frame()[0]), 0x102030u);
    ComPtr<IPage> edited, other;
    ASSERT_EQ(shown->Clone(IID_IPage, edited.PutVoid()), S_OK);
    ASSERT_EQ(later->Clone(IID_IPage, other.PutVoid()), S_OK);
    // Changes the copy alone, so the new colour can reach the screen through Notify and no other
    // way.
    edited->SetBgColor(0xFF405060);
    auto notify = render.As<IInstantNotify>();
    // P1 is not the page being shown, so its change is answered with S_FALSE; the same change for
    // P0 is taken.
    EXPECT_EQ(notify->Notify(other.Get(), u"BgColor"), S_FALSE);
    EXPECT_EQ(notify->Notify(edited.Get(), u"BgColor"), S_OK);
    Step(render.Get());
    EXPECT_EQ(Rgb(Frame()[0]), 0x405060u);
}

TEST_F(RenderTree, ProgramFactoryRefusesAMissingProgram) {
    ComPtr<IProgramRender> render;
    // First the program is missing, then the place for the result; both are refused with the same
    // code.
    EXPECT_EQ(CreateProgramRender(render.Put(), nullptr, 0, nullptr, &m_d3d, nullptr, 40.0f, 0, 1, nullptr, 1,
                                  nullptr),
              lt::E_PARAM);
    EXPECT_EQ(CreateProgramRender(nullptr, m_program.Get(), 0, nullptr, &m_d3d, nullptr, 40.0f, 0, 1, nullptr,
                                  1, nullptr),
              lt::E_PARAM);
}

}  // namespace
