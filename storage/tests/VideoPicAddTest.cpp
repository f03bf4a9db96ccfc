// Adding videos to the picture and video dialog without a display: files
// without a video stream are refused by name, the others still added.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "LibraryState.h"
#include "RecordVideoPic.h"
#include "TestCallbacker.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/TestMedia.h"
#include "showmodel/ItemKinds.h"
#include "zk4common/Language.h"
#include "zk4common/RcvCardsInfo.h"

// LeakSanitizer looks this hook up by name, so the symbol has to stay exported and must not be
// dropped as unused.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace lt::storage;

TEST(PicVideoAdd, FilesWithoutVideoAreRefusedByPath) {
    // QApplication keeps a reference to argc and the argv pointer, so both are static like the
    // application itself.
    static int argc = 1;
    static char name[] = "Zk4Storage_picvideo_add_tests";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QTemporaryDir dir;
    QFile lang(dir.filePath("lang.ini"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[String]\nZK4STORAGE_VideoPic_Error_VideoFormat=No video:\n");
    lang.close();
    Language().SetFile(lang.fileName());

    const QString a = ltsupport::MakeMedia("a.mkv", "-f lavfi -i testsrc2=s=32x20:r=25:d=2.5 -c:v mpeg4");
    const QString b = ltsupport::MakeMedia("b.mkv", "-f lavfi -i testsrc2=s=48x30:r=25:d=1.2 -c:v mpeg4");
    const QString audio = ltsupport::AudioOnly();
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || audio.isEmpty());

    CScrnInfo screen;
    screen.SetWidth(32);
    screen.SetHeight(20);
    test::CTestCallbacker callback;
    callback.screen = &screen;
    lt::test::CScriptedPrompter prompter;
    {
        // The inner scope destroys the dialog before the record mode calls are counted below.
        CRecordVideoPic dialog(&callback, &screen);
        prompter.ScriptFiles({a, b, audio});
        dialog.OnAddVideos();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().back(), "No video:" + audio);
        ASSERT_EQ(dialog.List().Count(), 2);
        // Durations come out in whole seconds, rounded down: the 2.5 s clip gives 2000 ms and the
        // 1.2 s clip 1000 ms.
        EXPECT_EQ(dialog.List().At(0)->GetDuration(), 2000);
        EXPECT_EQ(dialog.List().At(1)->GetDuration(), 1000);
        QTreeWidgetItem* root = dialog.Tree()->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->child(1)->text(0), "b.mkv");
        // The last one added is selected and its page shown.
        EXPECT_EQ(dialog.Tree()->currentItem(), root->child(1));
        // The test never shows the dialog, so isVisible would be false for any page; isHidden
        // tells whether the page itself was hidden.
        for (QWidget* page : dialog.findChildren<QWidget*>()) {
            if (page->property("controlId").toInt() == 5007 && page->parentWidget() == &dialog) {
                EXPECT_FALSE(page->isHidden());
            }
        }
        // Closing a changed list asks a question, so the answer is queued before reject.
        prompter.ScriptAsk(kPromptNo);
        dialog.reject();
    }
    EXPECT_EQ(callback.Calls("EnterRecordMode"), 1);
    EXPECT_EQ(callback.Calls("LeaveRecordMode"), 1);
    // Language() outlives the test, so it lets go of the file before the temporary directory is
    // removed.
    Language().SetFile(QString());
}

}  // namespace
