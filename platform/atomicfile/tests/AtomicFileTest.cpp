/*
 * Exercises the atomic save on real files in temporary folders, through both the one-call form and
 * the piecewise writer. The tests save, then read the target back; several also list the folder,
 * because a leftover temporary or a wrongly removed neighbour shows only there. The last test
 * forks a child that saves without end and kills it at varied moments, so that the target is
 * checked after interrupted saves too.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>

#include "ltplatform/atomicfile/atomicfile.h"

namespace {

// A file that cannot be opened reads as empty, so comparing with nonempty content also fails when
// the file is missing.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LUMENTIDE.cfg");
    ASSERT_EQ(lt::WriteFileAtomically(path, "first"), S_OK);
    // These flags make 0640. A new file starts from 0666 less the umask, 0644 under umask 022, so
    // 0640 survives the second save only because the mode is copied from the old file.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_EQ(lt::WriteFileAtomically(path, "second, longer"), S_OK);
    EXPECT_EQ(ReadAll(path), "second, longer");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file stays";
}

TEST(AtomicFile, MissingFolderIsMadeOnlyWhenAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/file.ini");
    EXPECT_EQ(lt::WriteFileAtomically(path, "x"), E_ACCESSDENIED);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(lt::WriteFileAtomically(path, "x", true), S_OK);
    EXPECT_EQ(ReadAll(path), "x");
}

// Only a regular file is replaced; a link is written through to its target.
TEST(AtomicFile, WritesThroughLinksAndNeverReplacesWhatIsNoFile) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo"), folder = dir.filePath("folder"),
                  dangling = dir.filePath("dangling");
    // The save has to judge a pipe by its type without opening it: opening one for writing blocks
    // until a reader comes.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("absent"), dangling));
    for (const QString& path : {fifo, folder, dangling}) {
        SCOPED_TRACE(path.toStdString());
        const QFileInfo before(path);
        EXPECT_EQ(lt::WriteFileAtomically(path, "content"), E_ACCESSDENIED);
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
    }
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("absent")));

    const QString target = dir.filePath("target.cfg"), link = dir.filePath("link.cfg");
    ASSERT_EQ(lt::WriteFileAtomically(target, "old"), S_OK);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(lt::WriteFileAtomically(link, "new"), S_OK);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(target), "new");
    // QDir::System makes the listing include the pipe and the dangling link; the folder is left
    // out because QDir::Dirs is not asked for.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name),
              QStringList({"dangling", "fifo", "link.cfg", "target.cfg"}));
}

// A writer killed before its rename leaves its temporary; the next save of
// the same file removes it, but never a live writer's (it holds a lock), nor
// a file of another name.
TEST(AtomicFile, TheNextSaveRemovesADeadWritersTemporaryOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LUMENTIDE.cfg");
    // Only the first two names have the target's name, the infix and exactly six more characters;
    // "toolong" has seven. Of those two, live01 is spared by its lock, so dead01 alone goes.
    for (const char* name :
         {"LUMENTIDE.cfg.lt-save-dead01", "LUMENTIDE.cfg.lt-save-live01", "LUMENTIDE.cfg.backup",
          "other.cfg.lt-save-dead02", "LUMENTIDE.cfg.lt-save-toolong"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    // An flock lock belongs to the open file, not the process, so this descriptor blocks the
    // save's own attempt to lock the file even within one process.
    const int live =
        open(QFile::encodeName(dir.filePath("LUMENTIDE.cfg.lt-save-live01")).constData(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    ASSERT_EQ(lt::WriteFileAtomically(path, "saved"), S_OK);
    close(live);
    EXPECT_EQ(ReadAll(path), "saved");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"LUMENTIDE.cfg", "LUMENTIDE.cfg.backup", "LUMENTIDE.cfg.lt-save-live01",
                           "LUMENTIDE.cfg.lt-save-toolong", "other.cfg.lt-save-dead02"}));
}

// Content written in pieces replaces the file only at the commit; a writer
// dropped before it leaves the file and no temporary.
TEST(AtomicFile, PiecesReplaceTheFileOnlyWhenCommitted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("show.tdn");
    ASSERT_EQ(lt::WriteFileAtomically(path, "old"), S_OK);
    {
        // The scope ends without a Commit, so the destructor has to drop the temporary.
        lt::CAtomicFile file;
        ASSERT_EQ(file.Open(path), S_OK);
        EXPECT_EQ(file.Open(path), E_FAIL) << "already open";
        EXPECT_TRUE(file.Write("new ", 4));
        EXPECT_TRUE(file.Write("content", 7));
        EXPECT_EQ(ReadAll(path), "old");
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.tdn"});

    // One writer is used throughout: the failed Commit with nothing open must leave it ready for
    // Open.
    lt::CAtomicFile file;
    EXPECT_FALSE(file.Write("x", 1)) << "nothing open";
    EXPECT_EQ(file.Commit(), E_FAIL);
    ASSERT_EQ(file.Open(path), S_OK);
    EXPECT_TRUE(file.Write("new ", 4));
    EXPECT_TRUE(file.Write("content", 7));
    // The two writes put 11 bytes down. This replaces bytes 0 to 2 without moving the position, so
    // the "!" lands at offset 11.
    EXPECT_TRUE(file.WriteAt(0, "NEW", 3)) << "a header filled in at the end";
    EXPECT_TRUE(file.Write("!", 1)) << "appends where the writes stood";
    EXPECT_EQ(file.Commit(), S_OK);
    EXPECT_EQ(ReadAll(path), "NEW content!");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.tdn"});
    EXPECT_EQ(file.Commit(), E_FAIL) << "committed once";
}

// A writer killed at any moment leaves the old file or the whole new one:
// never a short, empty or mixed target.
TEST(AtomicFile, KilledWriterLeavesTheOldFileOrTheWholeNewOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("received.bin");
    // The lengths, 1048576 and 1572864 bytes, and the letters both differ, so a cut or mixed file
    // equals neither.
    const QByteArray contents[2] = {QByteArray(1 << 20, 'a'), QByteArray(3 << 19, 'b')};
    ASSERT_EQ(lt::WriteFileAtomically(path, contents[0]), S_OK);
    for (int round = 0; round < 100; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                lt::CAtomicFile file;
                // _exit skips destructors, so the child does not delete the temporary folder it
                // shares with the parent.
                if (LT_FAILED(file.Open(path))) _exit(2);
                const QByteArray& c = contents[i % 2];
                // In pieces, so a kill can fall between two writes.
                for (qsizetype at = 0; at < c.size(); at += 65536)
                    file.Write(c.constData() + at, size_t(std::min<qsizetype>(65536, c.size() - at)));
                file.Commit();
            }
        }
        // Waits from 1 ms to just under 21 ms, different in each round: 1000, 8919, 16838, then
        // 4757 microseconds.
        usleep(useconds_t(1000 + (round * 7919) % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Once the child is reaped, no rename of its can come between the checks below.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in round " << round;
        const QByteArray now = ReadAll(path);
        ASSERT_TRUE(now == contents[0] || now == contents[1])
            << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace
