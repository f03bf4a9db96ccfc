// Flash files added through the tree once playback has made a renderer, as
// in the running program: their play time is read from the movie's header.
#include <QApplication>
#include <QTemporaryDir>

#include "itempaint/ItemPaint.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltsupport/GlDeviceTest.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/SwfWriter.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

class TreeFlash : public lt::test::GlDeviceTest {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || QCoreApplication::instance()) return;
        // The tree needs widgets; the device test takes this application.
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "TreeFlashGlTest";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    QString Movie(const QString& name, uint16_t rate, uint16_t frames) {
        ltsupport::SwfMovie m;
        m.rate = rate;
        m.frames = frames;
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(ltsupport::WriteBytes(path, ltsupport::SwfPlain(m)));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(TreeFlash, APlayTimeOverOneSecondIsKept) {
    ComPtr<IItem> clock;
    ASSERT_EQ(Prj_CreateItem(clock.Put(), ITEM_CLOCK), S_OK);
    ComPtr<IItemPaint> paint;
    ASSERT_EQ(CreateItemPaint(paint.Put(), clock.Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                              QString(), 0, nullptr),
              S_OK);

    ComPtr<IProject> project;
    ComPtr<IProgram> program;
    ComPtr<IPage> page;
    ComPtr<IRegion> region;
    ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
    Prj_CreateProgram(program.Put());
    Prj_CreatePage(page.Put());
    Prj_CreateRegion(region.Put());
    page->AddRegion(region.Get(), 1);
    program->AddPage(page.Get());
    project->AddProgram(program.Get());
    CProjectTree tree;
    tree.SetProject(project.Get());
    tree.RebuildTree();
    tree.setCurrentItem(tree.topLevelItem(0)->child(0)->child(0));

    // 1 frame at 1 fps is 1000 ms; 3 frames at 767/256 fps round to 1001 ms.
    lt::test::CScriptedPrompter prompter;
    prompter.ScriptFiles(
        {Movie("second.swf", 0x0100, 1), Movie("longer.swf", 767, 3), Movie("minute.swf", 0x0100, 60)});
    ASSERT_TRUE(tree.OnCommand(33143));
    ASSERT_EQ(region->GetItemCount(), 3);
    const int32_t expected[] = {300000, 1001, 60000};
    for (int i = 0; i < 3; ++i) {
        ComPtr<IItem> item;
        region->GetItem(item.Put(), i);
        EXPECT_EQ(item->GetDuration(), expected[i]) << i;
    }
}

}  // namespace
}  // namespace lt::editor
