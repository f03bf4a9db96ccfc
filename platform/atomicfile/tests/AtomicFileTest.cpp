#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "lt/atomicfile.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, ReplacesContentAndKeepsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LUMENTIDE.cfg");
    ASSERT_EQ(lt::WriteFileAtomically(path, "first"), S_OK);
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

// A writer killed before its rename leaves its temporary; the next save of
// the same file removes it, but never a live writer's (it holds a lock), nor
// a file of another name.
TEST(AtomicFile, TheNextSaveRemovesADeadWritersTemporaryOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LUMENTIDE.cfg");
    for (const char* name : {"LUMENTIDE.cfg.lt-save-dead01", "LUMENTIDE.cfg.lt-save-live01",
                             "LUMENTIDE.cfg.backup", "other.cfg.lt-save-dead02", "LUMENTIDE.cfg.lt-save-toolong"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    const int live = open(QFile::encodeName(dir.filePath("LUMENTIDE.cfg.lt-save-live01")).constData(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    ASSERT_EQ(lt::WriteFileAtomically(path, "saved"), S_OK);
    close(live);
    EXPECT_EQ(ReadAll(path), "saved");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"LUMENTIDE.cfg", "LUMENTIDE.cfg.backup", "LUMENTIDE.cfg.lt-save-live01",
                           "LUMENTIDE.cfg.lt-save-toolong", "other.cfg.lt-save-dead02"}));
}

}  // namespace
