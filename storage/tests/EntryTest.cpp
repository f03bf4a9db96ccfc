/*
 * Checks the library's entry functions through a scripted callbacker: SetLanguagePara, which takes
 * over the language file and the configuration, and the three recording entries, which copy the
 * frame interval and run a dialog. The language, interval and dialog runners outlive a single
 * test, so the order of the tests matters and each case sets the state it relies on.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "LibraryState.h"
#include "TestCallbacker.h"
#include "zk4common/Language.h"
#include "zk4common/Zk4Config.h"
#include "zk4storage/Zk4Storage.h"

namespace {

using lt::storage::RecordDialog;
using lt::storage::test::CTestCallbacker;

// What the dialog runners saw: the callback and the frame interval then.
struct SRun {
    IZk4StorageCallbacker* callback = nullptr;
    float interval = 0;
    int runs = 0;
};
SRun g_run;

// Reads the interval while the entry is still running, which shows that it was copied before the
// dialog started.
void Runner(IZk4StorageCallbacker* callback) {
    g_run.callback = callback;
    g_run.interval = lt::storage::FrameInterval();
    ++g_run.runs;
}

// Declared first: it needs the process before any language file was set.
TEST(Entries, TextsReadNotFoundUntilTheLanguageIsSetAndThenComeFromItsFile) {
    EXPECT_EQ(lt::storage::Language().GetString("ZK4STORAGE_COMMEN_SendOver"), "Not found");
    EXPECT_EQ(lt::storage::SpeedIndex().load(), 4);
    EXPECT_FLOAT_EQ(lt::storage::FrameInterval(), 40.0f);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("English.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds a backslash and an n as two characters; the lookup below expects them back as
    // one line break.
    file.write("[String]\nZK4STORAGE_COMMEN_SendOver=Written\\nto the cards\n");
    file.close();

    CTestCallbacker callback;
    CZk4Config config;
    callback.languagePath = path;
    callback.config = &config;
    EXPECT_EQ(SetLanguagePara(&callback), 0);
    EXPECT_EQ(callback.Calls("GetLanguagePath"), 1);
    EXPECT_EQ(callback.Calls("GetConfig"), 1);
    EXPECT_EQ(lt::storage::Language().GetString("ZK4STORAGE_COMMEN_SendOver"), "Written\nto the cards");
    // A key the file lacks still reads as not found, even with a language set.
    EXPECT_EQ(lt::storage::Language().GetString("ZK4STORAGE_COMMEN_NOCONTENT"), "Not found");
    EXPECT_EQ(lt::storage::Config(), &config);
    EXPECT_EQ(SetLanguagePara(nullptr), E_POINTER);
}

TEST(Entries, EachRecordingCopiesTheFrameIntervalAndRunsItsDialogOnce) {
    struct SCase {
        const char* name;
        long (*entry)(IZk4StorageCallbacker*);
        RecordDialog dialog;
    };
    const SCase cases[] = {
        {"DoRecordGvxFile", &DoRecordGvxFile, RecordDialog::kGvxFile},
        {"DoRecordProgram", &DoRecordProgram, RecordDialog::kProgram},
        {"DoRecordPicVideo", &DoRecordPicVideo, RecordDialog::kPicVideo},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestCallbacker callback;
        callback.frameInterval = 25.0f;
        // Without a dialog the entry answers at once, the interval still copied.
        lt::storage::SetDialogRunner(c.dialog, nullptr);
        // Differs from the callback's 25, so the value checked below can only have come from the
        // callback.
        lt::storage::SetFrameInterval(40.0f);
        g_run = {};
        EXPECT_EQ(c.entry(&callback), 0);
        EXPECT_EQ(g_run.runs, 0);
        EXPECT_FLOAT_EQ(lt::storage::FrameInterval(), 25.0f);

        // A second value tells this call's copy from the one before it.
        callback.frameInterval = 33.5f;
        lt::storage::SetDialogRunner(c.dialog, &Runner);
        EXPECT_EQ(c.entry(&callback), 0);
        EXPECT_EQ(g_run.runs, 1);
        EXPECT_EQ(g_run.callback, &callback);
        EXPECT_FLOAT_EQ(g_run.interval, 33.5f);
        // One call for each entry so far, the one without a dialog included.
        EXPECT_EQ(callback.Calls("GetFrameInterval"), 2);
        // The other rows stay unused.
        lt::storage::SetDialogRunner(c.dialog, nullptr);
        // With a callback the same state, no dialog set, answered 0; a null one is refused.
        EXPECT_EQ(c.entry(nullptr), E_POINTER);
    }
}

}  // namespace
