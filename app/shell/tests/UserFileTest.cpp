#include <sys/stat.h>

#include "ShellTestEnv.h"
#include "UserFile.h"
#include "lt/endian.h"

namespace lt::shell::test {
namespace {

QByteArray Header(uint32_t a, uint32_t b) {
    QByteArray h(8, '\0');
    lt::WriteLE32(reinterpret_cast<uint8_t*>(h.data()), a);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(h.data()) + 4, b);
    return h;
}

QByteArray PlainRecord(const QString& name, const QString& password, uint8_t kind) {
    user_info u;
    u.SetName(name);
    u.SetPlainPassword(password);
    u.SetKind(kind);
    return QByteArray(reinterpret_cast<const char*>(u.bytes.data()), kUserRecordSize);
}

QByteArray Utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

class UserFile : public ShellTest {};

TEST(UserFileFormat, RecordsToTheEndAShortTailIgnoredAndHeaderDecidesLogin) {
    UserFileContent c;
    EXPECT_EQ(ParseUserFile(QByteArray(7, '\0'), c), lt::E_INVALIDFILE);
    const QByteArray two = Header(1, 2) + PlainRecord(QStringLiteral("Admin"), QStringLiteral("a"), 0) +
                           PlainRecord(QStringLiteral("bob"), QStringLiteral("b"), 1) + QByteArray(50, 'z');
    ASSERT_EQ(ParseUserFile(two, c), S_OK);
    EXPECT_TRUE(c.loginRequired);
    ASSERT_EQ(c.users.size(), 2);
    EXPECT_EQ(c.users[1].Name(), u"bob");
    ASSERT_EQ(ParseUserFile(Header(kNoLoginMarker[0], kNoLoginMarker[1]), c), S_OK);
    EXPECT_FALSE(c.loginRequired);
    EXPECT_TRUE(c.users.isEmpty());
    // Only the exact pair is the no-login marker.
    ASSERT_EQ(ParseUserFile(Header(kNoLoginMarker[0], kNoLoginMarker[1] ^ 1), c), S_OK);
    EXPECT_TRUE(c.loginRequired);
}

TEST(UserFileFormat, NameWithoutItsZeroStopsAtItsField) {
    QByteArray rec(kUserRecordSize, '\0');
    for (int i = 0; i < 64; i += 2) rec[i] = 'A';  // name and the plain password run unterminated
    user_info u;
    std::memcpy(u.bytes.data(), rec.constData(), kUserRecordSize);
    EXPECT_EQ(u.Name(), QString(16, u'A'));
    EXPECT_EQ(u.PlainPassword(), QString(16, u'A'));
    EXPECT_FALSE(u.PasswordMatches(QString(16, u'A'))) << "longer than a password may be";
}

TEST(UserFileFormat, RightsByKindAndOutsideKindsHaveNone) {
    EXPECT_EQ(RightsOfKind(0), 0xFFFFFFFFu);
    EXPECT_EQ(RightsOfKind(1), 0x16u);
    EXPECT_EQ(RightsOfKind(2), 0x04u);
    EXPECT_EQ(RightsOfKind(3), 0u);
    EXPECT_EQ(RightsOfKind(255), 0u);
}

TEST(UserFileFormat, HashedFormMatchesOnlyItsPasswordAndHoldsNoCopy) {
    user_info u;
    u.SetName(QStringLiteral("carol"));
    ASSERT_TRUE(u.SetPassword(QStringLiteral("s3cret")));
    EXPECT_TRUE(u.IsHashed());
    EXPECT_FALSE(u.IsPlain());
    EXPECT_TRUE(u.PasswordMatches(QStringLiteral("s3cret")));
    EXPECT_FALSE(u.PasswordMatches(QStringLiteral("s3creT")));
    EXPECT_FALSE(u.PasswordMatches(QString()));
    const QByteArray bytes(reinterpret_cast<const char*>(u.bytes.data()), kUserRecordSize);
    EXPECT_FALSE(bytes.contains(Utf16(QStringLiteral("s3cret"))));
    EXPECT_FALSE(bytes.contains("s3cret"));
    user_info again = u;
    ASSERT_TRUE(again.SetPassword(QStringLiteral("s3cret")));
    EXPECT_NE(std::memcmp(again.bytes.data() + 32, u.bytes.data() + 32, 16), 0) << "a fresh salt each time";
    user_info empty;
    ASSERT_TRUE(empty.SetPassword(QString()));
    EXPECT_TRUE(empty.PasswordMatches(QString()));
}

TEST_F(UserFile, PlainRecordLogsInAndIsRewrittenHashedKeepingTheRest) {
    const QByteArray tail(30, 't');
    WriteFile(QStringLiteral("data/lang.dat"),
              Header(5, 6) + PlainRecord(QStringLiteral("Admin"), QStringLiteral("adm"), 0) +
                  PlainRecord(QStringLiteral("dave"), QStringLiteral("pw1"), 1) + tail);
    user_info probe;
    probe.SetName(QStringLiteral("dave"));
    probe.SetPlainPassword(QStringLiteral("wrong"));
    EXPECT_FALSE(FindUserByPassword(probe));
    probe.SetPlainPassword(QStringLiteral("pw1"));
    ASSERT_TRUE(FindUserByPassword(probe));
    EXPECT_EQ(probe.Kind(), 1);
    EXPECT_TRUE(RightsOfKind(probe.Kind()) & kRightRemoteLogin);

    const QByteArray after = ReadFile(QStringLiteral("data/lang.dat"));
    ASSERT_EQ(after.size(), 8 + 2 * kUserRecordSize + tail.size());
    EXPECT_FALSE(after.contains(Utf16(QStringLiteral("pw1"))));
    EXPECT_TRUE(after.contains(Utf16(QStringLiteral("adm")))) << "only the record that logged in changes";
    EXPECT_TRUE(after.endsWith(tail));
    EXPECT_EQ(after.left(8), Header(5, 6));
    probe.SetPlainPassword(QStringLiteral("pw1"));
    EXPECT_TRUE(FindUserByPassword(probe)) << "the hashed record still logs in";
    // Names compare exactly.
    user_info upper;
    upper.SetName(QStringLiteral("DAVE"));
    upper.SetPlainPassword(QStringLiteral("pw1"));
    EXPECT_FALSE(FindUserByPassword(upper));
}

TEST_F(UserFile, WrittenFilesAreOwnerOnlyAndAnEmptyListNeedsNoLogin) {
    UserFileContent c;
    c.loginRequired = true;
    ASSERT_EQ(WriteUserFile(c), S_OK);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Home(QStringLiteral("data/lang.dat"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(QStringLiteral("data/lang.dat")), Header(kNoLoginMarker[0], kNoLoginMarker[1]));
    EXPECT_FALSE(IsLoginRequired());
    user_info u;
    u.SetName(QStringLiteral("Admin"));
    ASSERT_TRUE(u.SetPassword(QStringLiteral("x")));
    c.users.append(u);
    ASSERT_EQ(WriteUserFile(c), S_OK);
    EXPECT_TRUE(IsLoginRequired());
    EXPECT_EQ(ReadFile(QStringLiteral("data/lang.dat")).left(8),
              Header(kLoginRequiredMarker[0], kLoginRequiredMarker[1]));
}

}  // namespace
}  // namespace lt::shell::test
