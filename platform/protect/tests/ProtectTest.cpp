/*
 * Exercises sealing and opening with a key file inside a temporary folder, never the system's own.
 * The fixture steers the code through environment variables, which are read again on each call, so
 * a test can switch key file or group halfway. Besides the round trip, the tests check the key
 * file's mode, size and group, and that a failed call leaves its output argument as it was.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ltplatform/protect/protect.h"
#include "ltsupport/KeyGroup.h"

namespace {

class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The "keys" folder does not exist yet, so the first Protect has to create it along with
        // the key.
        m_keyFile = m_dir.filePath("keys/machine.key");
        qputenv("LUMENTIDE_KEY_FILE", m_keyFile.toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
    }
    void TearDown() override {
        // The environment belongs to the whole process and would otherwise carry over into the
        // next test.
        qunsetenv("LUMENTIDE_KEY_FILE");
        qunsetenv("LUMENTIDE_GROUP");
    }
    QTemporaryDir m_dir;
    QString m_keyFile;
};

TEST_F(ProtectTest, RoundTripCreatesGroupReadableKey) {
    QByteArray sealed, plain;
    ASSERT_EQ(lt::protect::Protect("s3cret", sealed), S_OK);
    EXPECT_FALSE(sealed.contains("s3cret"));
    ASSERT_EQ(lt::protect::Unprotect(sealed, plain), S_OK);
    EXPECT_EQ(plain, "s3cret");

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(m_keyFile).constData(), &st), 0);
    // The exact mode can be expected under any umask because the code sets it with fchmod.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 32);

    // Each seal takes a fresh nonce; the empty value seals too.
    QByteArray again;
    ASSERT_EQ(lt::protect::Protect("s3cret", again), S_OK);
    EXPECT_NE(again, sealed);
    ASSERT_EQ(lt::protect::Protect({}, again), S_OK);
    ASSERT_EQ(lt::protect::Unprotect(again, plain), S_OK);
    EXPECT_TRUE(plain.isEmpty());
}

TEST_F(ProtectTest, RefusesWhatItDidNotSeal) {
    QByteArray sealed, plain = "untouched";
    ASSERT_EQ(lt::protect::Protect("password", sealed), S_OK);

    QByteArray tampered = sealed;
    tampered[tampered.size() - 1] = char(tampered.back() ^ 1);
    // The first three are under the 44-byte minimum, the third with the right magic. The last has
    // the right form and fails only on its authentication tag.
    for (const QByteArray& bad : {QByteArray("kov"), QByteArray(), sealed.left(20), tampered}) {
        EXPECT_EQ(lt::protect::Unprotect(bad, plain), S_FALSE);
        EXPECT_EQ(plain, "untouched");
    }

    // Another machine's key opens nothing.
    qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("other.key").toLocal8Bit());
    // No file lies at the new path, so this call stops at loading the key.
    EXPECT_EQ(lt::protect::Unprotect(sealed, plain), S_FALSE);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("other.key"))) << "opening must not create a key";
}

TEST_F(ProtectTest, KeyThatCannotBeCreatedIsAnError) {
    // Nobody, root included, can make a folder under /proc.
    qputenv("LUMENTIDE_KEY_FILE", "/proc/lumentide/machine.key");
    QByteArray sealed = "kept";
    EXPECT_EQ(lt::protect::Protect("x", sealed), E_ACCESSDENIED);
    EXPECT_EQ(sealed, "kept");
}

TEST_F(ProtectTest, NewKeyGetsTheSystemGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "changing a file's group to another group needs root";
    // g points into getgrnam's static storage. Protect looks groups up with getgrnam_r and its own
    // buffer, so g still holds at the end.
    group* g = getgrnam("daemon");
    if (!g) GTEST_SKIP() << "no group 'daemon' on this machine";
    qputenv("LUMENTIDE_GROUP", "daemon");
    QByteArray sealed;
    ASSERT_EQ(lt::protect::Protect("x", sealed), S_OK);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(m_keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, g->gr_gid);
}

TEST_F(ProtectTest, WithoutTheGroupNoKeyIsMade) {
    qputenv("LUMENTIDE_GROUP", "lt-no-such-group");
    QByteArray sealed = "kept";
    EXPECT_EQ(lt::protect::Protect("x", sealed), E_ACCESSDENIED);
    EXPECT_EQ(sealed, "kept");
    // CreateKey looks for the group before it makes the folder, so not even an empty one is left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_keyFile).absolutePath())) << "neither the key nor its folder";
}

}  // namespace
