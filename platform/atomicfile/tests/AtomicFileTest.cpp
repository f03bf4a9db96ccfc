#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
