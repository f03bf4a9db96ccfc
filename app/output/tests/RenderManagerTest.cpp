// The render manager against a recording engine factory: what each node type
// puts into the records, the flags it gives the engine, and where the frames go.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/RenderManager.h"
#include "ltsupport/StalledFile.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"

using namespace lt::output;
using lt::ComPtr;

namespace {

// The arguments of one factory call. The records are copied out of the pointer and count, so they
// can be examined after the call; the callback and recorder are kept only to compare their
// addresses.
struct SCreation {
    std::vector<SProgramRenderInfo> records;
    uint32_t flags;
    float periodMs;
    int32_t loop, realTime;
    IRenderCallBacker* callback;
    IRenderRecorder* recorder;
};

// Stands in for the engine, the screen buffer provider and the preview window host in one
// reference-counted object. Calls that a test checks leave a trace in the public fields; the rest
// just answer S_OK, apart from GetRender, which refuses.
class CRecordingEngine final
    : public lt::CUnknownImpl<CRecordingEngine, IRenderEngine, IScrnBufProvider, IPreviewWnd> {
public:
    std::vector<std::pair<uint32_t, uint32_t>> setFlags;
    // enabled starts at -1 so that a test can tell EnableBuffer not being called from a call with
    // 0 or 1.
    int plays = 0, enabled = -1, removedPreviews = 0;
    IScrnBufReciever* receiver = nullptr;
    IRenderCallBacker* callback = nullptr;
    // Points at a flag outside the object, since a destroyed engine can no longer be asked. The
    // flag has to outlive the engine.
    bool* destroyed = nullptr;
    ~CRecordingEngine() override {
        if (destroyed) *destroyed = true;
    }

    // The comma operator records the call first and then yields S_OK; the setters below use the
    // same form.
    HRESULT Play() override { return ++plays, S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT GetState(int32_t* s) override { return *s = kEnginePlaying, S_OK; }
    HRESULT GetRender(IRender**) override { return lt::E_UNKNOWN; }
    // Keeps the pairs in call order, the bits to set first and the bits to clear second.
    HRESULT SetFlags(uint32_t set, uint32_t clear) override { return setFlags.push_back({set, clear}), S_OK; }
    HRESULT SetCallBacker(IRenderCallBacker* c) override { return callback = c, S_OK; }
    HRESULT GetCallBacker(IRenderCallBacker** c) override { return *c = callback, S_OK; }
    HRESULT NotifyChange(IPrjNode*, const char16_t*, void*, int32_t) override { return S_OK; }
    HRESULT NeedDrop(int32_t) override { return S_OK; }
    HRESULT EnableBuffer(int32_t e) override { return enabled = e, S_OK; }
    HRESULT SetReceiver(IScrnBufReciever* r) override { return receiver = r, S_OK; }
    HRESULT AddPreviewWnd(int32_t, QWindow*, int32_t) override { return S_OK; }
    HRESULT UpdatePreviewWnd(int32_t, QWindow*, int32_t) override { return S_OK; }
    HRESULT RemovePreviewWnd(QWindow*) override { return S_OK; }
    HRESULT RemoveAllPreviewWnds() override { return ++removedPreviews, S_OK; }
};

// Does nothing with events; the tests only check that its address reaches the factory and the
// engine.
class CallBacker final : public IRenderCallBacker {
public:
    HRESULT OnRenderEvent(int32_t, const char16_t*, int32_t) override { return S_OK; }
};

// Builds a 40 by 20 region at the given x with that many text items. Each item pointer ends with
// its loop turn, so the region's own hold is what keeps the item alive.
ComPtr<IRegion> MakeRegion(const QString& name, int x, int items) {
    ComPtr<IRegion> r;
    Prj_CreateRegion(r.Put());
    r->SetName(name);
    r->SetRect(x, 0, 40, 20);
    for (int i = 0; i < items; ++i) {
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), ITEM_SINGLELINETEXT);
        r->AddItem(item.Get());
    }
    return r;
}

// Two programs of two pages each; page 0 of each holds regions "A" and "B".
ComPtr<IProject> MakeProject() {
    ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    for (int p = 0; p < 2; ++p) {
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetName(QStringLiteral("LED%1").arg(p + 1));
        // The widths are 128 and 192, so the two programs differ in size as well as in name.
        program->SetWidth(128 + 64 * p);
        program->SetHeight(64);
        for (int g = 0; g < 2; ++g) {
            ComPtr<IPage> page;
            Prj_CreatePage(page.Put());
            // This duration and the loop type 1 below differ from what a preview page must carry
            // (0x7FFFFFFF and 0), so a preview that merely copied the page would be noticed.
            page->SetAppointDuration(5000);
            page->SetLoopType(1);
            page->AddRegion(MakeRegion("A", 0, 2).Get(), 1);
            page->AddRegion(MakeRegion("B", 50, 1).Get(), 1);
            program->AddPage(page.Get());
        }
        project->AddProgram(program.Get());
    }
    return project;
}

// Walks down the tree as far as the indices are given and returns the deepest node reached as a T;
// -1 stops the walk. An index needs the ones before it: a region is fetched from the page and an
// item from the region, so neither can be given alone. For example (1, 0, 0, 1) is the second item
// of region "A" on the first page of the second program.
template <class T>
ComPtr<T> At(IProject* project, int program, int page = -1, int region = -1, int item = -1) {
    ComPtr<IProgram> p;
    project->GetProgram(p.Put(), program);
    ComPtr<IPrjNode> node = p.template As<IPrjNode>();
    ComPtr<IPage> g;
    if (page >= 0) p->GetPage(g.Put(), page), node = g.template As<IPrjNode>();
    ComPtr<IRegion> r;
    if (region >= 0) g->GetRegion(r.Put(), region), node = r.template As<IPrjNode>();
    ComPtr<IItem> i;
    if (item >= 0) r->GetItem(i.Put(), item), node = i.template As<IPrjNode>();
    return node.template As<T>();
}

// Gives every test a manager with the two-program project loaded and a factory that hands out
// recording engines instead of real ones. Prepare runs a node through the manager; m_creations,
// m_engine and m_destroyed then tell what became of it.
class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_config.Init(m_dir.filePath("LUMENTIDE.cfg"));
        // Without a sending card the frames go to m_receiver; the last part of the failure test
        // switches this on to see the other case.
        m_config.SetIsUseSendCard(0);
        m_manager.SetEngineFactory([this](IRenderEngine** out, int32_t count,
                                          const SProgramRenderInfo* records, uint32_t flags, float period,
                                          const char16_t*, int32_t loop, int32_t realTime,
                                          IRenderCallBacker* cb, IRenderRecorder* rec) {
            // Fails before anything is recorded, so m_creations and m_engine still describe the
            // previous creation.
            if (m_fail) return HRESULT(0xE0830099);
            m_creations.push_back({{records, records + count}, flags, period, loop, realTime, cb, rec});
            // The object's first reference goes to the manager through out. m_engine is a plain
            // pointer without a reference of its own, so it may only be followed while the
            // manager, or an AddRef by the test, keeps the engine alive.
            m_engine = new CRecordingEngine;
            m_engine->destroyed = &m_destroyed;
            // Cleared for each new engine, so a later true means that an engine went after this
            // point.
            m_destroyed = false;
            *out = m_engine;
            return S_OK;
        });
        m_manager.SetCallBacker(&m_callback);
        m_project = MakeProject();
        // One window entry for each program: the list must be as long as the project's program
        // count, even when the entries are null.
        ASSERT_EQ(m_manager.SetProject(m_project.Get(), {nullptr, nullptr}), S_OK);
    }
    HRESULT Prepare(IPrjNode* node) { return m_manager.PrepareNode(node, &m_receiver); }
    IProgram* Record(int i) { return m_manager.RecordProgram(i); }

    QTemporaryDir m_dir;
    // Declared ahead of m_manager, whose constructor takes it; members are built in the order they
    // are declared.
    CZk4Config m_config;
    CRenderManager m_manager{m_config, nullptr};
    CFrameReceiver m_receiver;
    CallBacker m_callback;
    ComPtr<IProject> m_project;
    std::vector<SCreation> m_creations;
    CRecordingEngine* m_engine = nullptr;
    bool m_destroyed = false;
    bool m_fail = false;
};

TEST_F(RenderManagerTest, APagePreviewShowsOneNameItemPerRegionOnItsOwnScreen) {
    m_config.SetIsPagePreviewFillBlue(1);
    // The second page of the second program, so the content belongs in record 1 while record 0 has
    // to stay empty.
    ASSERT_EQ(Prepare(At<IPrjNode>(m_project.Get(), 1, 1).Get()), S_OK);
    EXPECT_EQ(m_manager.CurrentNodeType(), PRJ_NODE_PAGE);
    EXPECT_EQ(Record(0)->GetPageCount(), 0);
    ASSERT_EQ(Record(1)->GetPageCount(), 1);
    ComPtr<IPage> page;
    Record(1)->GetPage(page.Put(), 0);
    EXPECT_EQ(page->GetLoopType(), 0);
    // The largest signed 32-bit value replaces the 5000 of the source page, and loop type 0
    // replaces its 1.
    EXPECT_EQ(page->GetAppointDuration(), 0x7FFFFFFF);
    ASSERT_EQ(page->GetRegionCount(), 2);
    const char* names[] = {"A", "B"};
    for (int k = 0; k < 2; ++k) {
        ComPtr<IRegion> region;
        page->GetRegion(region.Put(), k);
        EXPECT_EQ(region->GetName(), names[k]);
        EXPECT_EQ(region->GetRect().X, 50 * k);
        // Region "A" has two items in the project; the single one here shows that the name item
        // replaces the content and is not added to it.
        ASSERT_EQ(region->GetItemCount(), 1);
        ComPtr<IItem> item;
        region->GetItem(item.Put(), 0);
        EXPECT_EQ(item->GetKind(), ITEM_SINGLELINETEXT);
        EXPECT_EQ(item.As<ISingleLineText>()->GetText(), names[k]);
        // Text items play page pictures: the duration is one page's.
        ComPtr<IMultiPic> pages;
        item->GetMultiPic(pages.Put());
        EXPECT_EQ(item->IsMultiPic() ? pages->GetOnePicDuration() : item->GetDuration(), 100000);
        // Opaque blue as ARGB; the see-through effect comes from the separate alpha of 0.5 checked
        // next.
        EXPECT_EQ(item->GetBackColor(), 0xFF0000FFu);
        EXPECT_FLOAT_EQ(item->GetAlpha(), 0.5f);
        EXPECT_EQ(item->HasEffect(), 0);
    }
    // The engine got both records, the frame period, looping in real time.
    ASSERT_EQ(m_creations.size(), 1u);
    ASSERT_EQ(m_creations[0].records.size(), 2u);
    EXPECT_EQ(m_creations[0].records[1].index, 1);
    // The same pointer, not an equal copy: the engine plays the very program that the manager
    // keeps in its record.
    EXPECT_EQ(m_creations[0].records[1].program, Record(1));
    // Compared with the shared playback value and not with a number, so the check holds whatever
    // frame rate is set.
    EXPECT_FLOAT_EQ(m_creations[0].periodMs, PlaybackValues().framePeriodMs.load());
    EXPECT_EQ(m_creations[0].loop, 1);
    EXPECT_EQ(m_creations[0].realTime, 1);
    EXPECT_EQ(m_creations[0].callback, &m_callback);
    EXPECT_EQ(m_creations[0].recorder, &CRenderRecorder::Instance());
    // PrepareNode starts the playback itself; the test has not called Play.
    EXPECT_EQ(m_engine->plays, 1);
    EXPECT_EQ(m_engine->callback, &m_callback);
    EXPECT_EQ(m_engine->receiver, &m_receiver);
    EXPECT_EQ(m_engine->enabled, 1);

    // Without fill-blue the names keep the item's own colour.
    m_config.SetIsPagePreviewFillBlue(0);
    ASSERT_EQ(Prepare(At<IPrjNode>(m_project.Get(), 1, 0).Get()), S_OK);
    ComPtr<IItem> item;
    Record(1)->GetPage(page.Put(), 0);
    ComPtr<IRegion> region;
    page->GetRegion(region.Put(), 0);
    region->GetItem(item.Put(), 0);
    EXPECT_NE(item->GetBackColor(), 0xFF0000FFu);

    // Playing the page itself plays a clone of it, forever.
    m_manager.SetPagePlay(true);
    // The previous preview had filled record 1. Moving to the first program has to empty that
    // record as well as fill record 0.
    ASSERT_EQ(Prepare(At<IPrjNode>(m_project.Get(), 0, 1).Get()), S_OK);
    ASSERT_EQ(Record(0)->GetPageCount(), 1);
    EXPECT_EQ(Record(1)->GetPageCount(), 0);
    Record(0)->GetPage(page.Put(), 0);
    // The clone keeps the id of its source, which is how the played page is recognised here.
    EXPECT_EQ(page->GetId(), At<IPage>(m_project.Get(), 0, 1)->GetId());
    page->GetRegion(region.Put(), 0);
    // Both items of "A" are present, where the layout preview had put a single name text.
    EXPECT_EQ(region->GetItemCount(), 2);
    EXPECT_EQ(page->GetAppointDuration(), 0x7FFFFFFF);
}

TEST_F(RenderManagerTest, RegionAndItemPreviewsPlayOneRegion) {
    // Region "B" of the first program's second page. Its neighbour "A" must not come along, and
    // its item is replaced by a text with the region's name.
    ASSERT_EQ(Prepare(At<IPrjNode>(m_project.Get(), 0, 1, 1).Get()), S_OK);
    ASSERT_EQ(Record(0)->GetPageCount(), 1);
    ComPtr<IPage> page;
    Record(0)->GetPage(page.Put(), 0);
    ASSERT_EQ(page->GetRegionCount(), 1);
    ComPtr<IRegion> region;
    page->GetRegion(region.Put(), 0);
    EXPECT_EQ(region->GetName(), "B");
    ASSERT_EQ(region->GetItemCount(), 1);
    ComPtr<IItem> item;
    region->GetItem(item.Put(), 0);
    EXPECT_EQ(item.As<ISingleLineText>()->GetText(), "B");
    EXPECT_EQ(page->GetAppointDuration(), 0x7FFFFFFF);

    // An item: a clone of it alone in a copy of its region, at layer 1.
    const ComPtr<IItem> source = At<IItem>(m_project.Get(), 1, 0, 0, 1);
    ASSERT_EQ(Prepare(source.As<IPrjNode>().Get()), S_OK);
    EXPECT_EQ(m_manager.CurrentNodeType(), PRJ_NODE_ITEM);
    EXPECT_EQ(Record(0)->GetPageCount(), 0);
    Record(1)->GetPage(page.Put(), 0);
    ASSERT_EQ(page->GetRegionCount(), 1);
    page->GetRegion(region.Put(), 0);
    EXPECT_EQ(region->GetName(), "A");
    EXPECT_EQ(region->GetLayer(), 1);
    ASSERT_EQ(region->GetItemCount(), 1);
    region->GetItem(item.Put(), 0);
    EXPECT_EQ(item->GetId(), source->GetId());
    // The same id on a different object: the preview works on a clone, and the source item stays
    // where it is in the project.
    EXPECT_NE(item.Get(), source.Get());

    // A program shows without pages; the project plays full copies.
    ASSERT_EQ(Prepare(At<IPrjNode>(m_project.Get(), 0).Get()), S_OK);
    EXPECT_EQ(Record(0)->GetPageCount(), 0);
    EXPECT_EQ(Record(1)->GetPageCount(), 0);
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    EXPECT_EQ(Record(0)->GetPageCount(), 2);
    EXPECT_EQ(Record(1)->GetPageCount(), 2);
    EXPECT_NE(Record(0), At<IProgram>(m_project.Get(), 0).Get());
    // The project's own tree stays as it was.
    EXPECT_EQ(At<IProgram>(m_project.Get(), 1)->GetPageCount(), 2);
}

TEST_F(RenderManagerTest, FlagsFollowTheNodeTypeAndTheSettings) {
    struct Case {
        const char* what;
        int program, page, region;  // -1: none; program -1: the project
        bool sizingFrame, playLog, tableCloth;
        int playMode;
        // The values are sums of bits: 0x01 for the sizing frame, 0x04 for the table cloth, 0x10
        // for the play log and 0x40 in play mode 3. The sizing frame counts only for pages and
        // regions, and the play log only for the project: "project, play log" has all three
        // settings on and gives 0x10 + 0x04 = 0x14, while the page with the same settings gives
        // 0x01 + 0x04 = 0x05.
        uint32_t expected;
    } cases[] = {
        {"project, play log", -1, -1, -1, true, true, true, 1, 0x14},
        {"project, no play log", -1, -1, -1, true, false, true, 1, 0x04},
        {"page layout, sizing frame", 0, 0, -1, true, true, true, 1, 0x05},
        {"page layout, no sizing frame", 0, 0, -1, false, true, false, 1, 0x00},
        {"region, sizing frame", 0, 0, 1, true, true, false, 1, 0x01},
        {"program", 1, -1, -1, true, true, true, 1, 0x04},
        {"project in play mode 3", -1, -1, -1, false, false, true, 3, 0x44},
    };
    for (const auto& c : cases) {
        // The settings go in before SetProject, which picks up the table cloth setting among its
        // work.
        m_config.SetIsShowSizingFrame(c.sizingFrame);
        m_config.SetIsRecordPlayLog(c.playLog);
        m_config.SetIsShowTableCloth(c.tableCloth);
        m_config.SetPlayMode(c.playMode);
        ASSERT_EQ(m_manager.SetProject(m_project.Get(), {nullptr, nullptr}), S_OK);
        // Start from play-log on, so that previews are seen to clear it.
        m_manager.SetFlags(0x10, 0);
        if (!c.playLog) m_manager.SetFlags(0, 0x10);
        // The unused indices are -1 and pass straight through At, which then stops at the program
        // or the page.
        ComPtr<IPrjNode> node = c.program < 0 ? m_project.As<IPrjNode>()
                                              : At<IPrjNode>(m_project.Get(), c.program, c.page, c.region);
        // Emptied for each case so that a size of 1 proves one engine per preparation and index 0
        // is the current one.
        m_creations.clear();
        ASSERT_EQ(Prepare(node.Get()), S_OK) << c.what;
        ASSERT_EQ(m_creations.size(), 1u) << c.what;
        EXPECT_EQ(m_creations[0].flags, c.expected) << c.what;
    }
}

TEST_F(RenderManagerTest, TableClothAndFlagChangesReachARunningEngine) {
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    // Forgets whatever the preparation itself sent, leaving only the changes made from here on.
    m_engine->setFlags.clear();
    m_config.SetIsShowTableCloth(0);
    ASSERT_EQ(m_manager.SetProject(m_project.Get(), {nullptr, nullptr}), S_OK);
    m_config.SetIsShowTableCloth(1);
    ASSERT_EQ(m_manager.SetProject(m_project.Get(), {nullptr, nullptr}), S_OK);
    m_manager.SetFlags(8, 0);
    // SetProject sends bit 4 to the engine already running, first to clear and then to set, and
    // SetFlags passes its own pair on. Comparing the whole list also shows that nothing else was
    // sent in between.
    EXPECT_EQ(m_engine->setFlags, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}, {4, 0}, {8, 0}}));
    EXPECT_TRUE(m_manager.Flags() & 8);
}

TEST_F(RenderManagerTest, FailuresAndWhatIsLeftAlone) {
    // A window count that differs keeps the old records.
    EXPECT_EQ(m_manager.SetProject(m_project.Get(), {nullptr}), lt::E_PARAM);
    EXPECT_EQ(m_manager.RecordCount(), 2);

    // Each preparation makes a new engine; stopping releases it.
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    CRecordingEngine* first = m_engine;
    // A reference held by the test keeps the first engine readable after the manager has let go of
    // it.
    first->AddRef();
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    EXPECT_EQ(first->enabled, 0);
    EXPECT_EQ(first->removedPreviews, 1);
    // A count of 0 shows that the test held the last reference, so the manager had given up its
    // own when it made the second engine.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(m_manager.Stop(), S_OK);
    EXPECT_TRUE(m_destroyed);
    EXPECT_EQ(m_manager.Engine(), nullptr);

    // A failing creation is answered as it came; the node type stays 0.
    m_fail = true;
    EXPECT_EQ(Prepare(m_project.As<IPrjNode>().Get()), HRESULT(0xE0830099));
    EXPECT_EQ(m_manager.CurrentNodeType(), 0);
    m_fail = false;

    // A null node stops and answers 0; without records nothing is touched.
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    // The engine made just above is destroyed, so a null node amounts to a stop.
    EXPECT_EQ(Prepare(nullptr), S_OK);
    EXPECT_TRUE(m_destroyed);
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    m_destroyed = false;
    CRenderManager empty(m_config, nullptr);
    // This manager has had no SetProject and so has no records; it answers S_FALSE and makes no
    // engine.
    EXPECT_EQ(empty.PrepareNode(m_project.As<IPrjNode>().Get(), &m_receiver), S_FALSE);
    EXPECT_EQ(empty.Engine(), nullptr);

    // A node of no known type.
    ComPtr<IPrjNode> odd = At<IPrjNode>(m_project.Get(), 0);
    // This changes a node of m_project itself, which is prepared again further down, so the type
    // has to be put back afterwards.
    odd->SetType(9);
    EXPECT_EQ(Prepare(odd.Get()), lt::E_UNKNOWN);
    // The unknown type is refused, yet the engine that was running before the call is gone: the
    // old playback is not kept on this failure.
    EXPECT_TRUE(m_destroyed);
    odd->SetType(PRJ_NODE_PROGRAM);

    // With a sending card the frames go nowhere.
    m_config.SetIsUseSendCard(1);
    ASSERT_EQ(Prepare(m_project.As<IPrjNode>().Get()), S_OK);
    EXPECT_EQ(m_engine->receiver, nullptr);
    // Still at its starting value, so EnableBuffer was not called on this engine at all.
    EXPECT_EQ(m_engine->enabled, -1);
}

// The project's media, opened by a worker: a page's relative background joins
// the work folder, a file two items name is opened once, and the call back
// waits for a stalled open without holding this thread; a context that went
// meanwhile is not called.
TEST_F(RenderManagerTest, MediaOpenOnAWorkerBeforeTheCallBack) {
    // QCoreApplication keeps a reference to argc for as long as it lives, and the application is
    // left in place after the test, so a plain local would not last.
    static int argc = 0;
    if (!QCoreApplication::instance()) new QCoreApplication(argc, nullptr);
    lt::testsupport::StalledFile stalled(m_dir.filePath("slow.bmp"), "BM");
    auto page = At<IPage>(m_project.Get(), 0, 0);
    ComPtr<IFileSource> background;
    ASSERT_EQ(page->GetBgFile(background.Put()), S_OK);
    // A relative path with a Windows separator; the expected list has it joined to the work folder
    // with a forward slash.
    background->SetRelativePath(QStringLiteral(".\\back.bmp"));
    // The number picks the region: the second program's last page gets a picture in "A" and one in
    // "B", both naming the same file.
    for (int item : {0, 1}) {
        ComPtr<IItem> picture;
        ASSERT_EQ(Prj_CreateItem(picture.Put(), ITEM_PICTURE), S_OK);
        ComPtr<IFileSource> source;
        picture.As<IFileItem>()->GetFileSource(source.Put());
        source->SetFilePath(stalled.Path());
        At<IRegion>(m_project.Get(), 1, 1, item)->AddItem(picture.Get());
    }
    m_manager.SetWorkPath(m_dir.path());
    // The background comes first because its page is in the first program. The slow file appears
    // once although two items name it, and the text items add nothing.
    EXPECT_EQ(m_manager.MediaPaths(), (QStringList{m_dir.filePath("back.bmp"), stalled.Path()}));
    // The path check above needs no stalled open, so it runs even where the rest is skipped.
    if (!stalled.Stalls()) GTEST_SKIP() << "needs CAP_SYS_ADMIN for a fanotify permission mark";

    QObject context;
    auto gone = std::make_unique<QObject>();
    int called = 0, calledGone = 0;
    m_manager.OpenMediaThen(&context, [&] { ++called; });
    m_manager.OpenMediaThen(gone.get(), [&] { ++calledGone; });
    bool turned = false;
    // Queued, so the lambda runs only once this thread gets back to its event loop, and at that
    // time the slow open is still held.
    QMetaObject::invokeMethod(
        &context, [&] { turned = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(lt::test::WaitFor([&] { return turned; }, 2000)) << "this thread serves its events";
    // Keeps serving events a while longer, so that a call back sent too early would be delivered
    // and counted.
    lt::test::Pump(300);
    EXPECT_EQ(called, 0) << "no call back while an open waits";
    // The second context goes while its call back is still pending, before the open is let
    // through; the other order could deliver the call first.
    gone.reset();
    stalled.Release();
    EXPECT_TRUE(lt::test::WaitFor([&] { return called == 1; }, 5000));
    // The first call back has arrived; this gives a wrong call for the destroyed context time to
    // show itself.
    lt::test::Pump(200);
    EXPECT_EQ(calledGone, 0);
}

// Both methods answer E_FAIL even for valid pointers, so a caller has to take that result as
// normal for this recorder.
TEST(RenderRecorder, RecordsNothing) {
    SYSTEMTIME t{};
    GUID id{};
    EXPECT_EQ(CRenderRecorder::Instance().RecordPlayStart(&id, &t, &t, 0, u"x", 0, 0, u"a\\x"), E_FAIL);
    EXPECT_EQ(CRenderRecorder::Instance().RecordPlayStop(&id, &t), E_FAIL);
}

}  // namespace
