/*
 * Checks how a data source becomes connection and query text, how often a reconnect is allowed,
 * and how the source is stored as a fixed-size image. Text set on a CDBSource is cut to its byte
 * field in the ANSI code page; WriteImage then seals the passwords with a key found through an
 * environment variable, and ReadImage reverses that. The code page and the variable are state of
 * the whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "ltplatform/iconv/CodePage.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/DBSource.h"

namespace {

// Gives each test its own key file path in a temporary directory. The variable is set before any
// image is written and removed afterwards, so later tests do not look for a key in a directory
// that is gone.
class KeyDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
    }
    void TearDown() override { qunsetenv("LUMENTIDE_KEY_FILE"); }
    QTemporaryDir m_dir;
};

// The address is set without a port; the connection texts below show 1433 added to it.
CDBSource SqlServer(const QString& password) {
    CDBSource s;
    s.SetDBType(DB_SQL_SERVER);
    s.SetDBName("db");
    s.SetIpAddress("10.0.0.5");
    s.SetUserName("sa");
    s.SetPsw(password);
    return s;
}

TEST(DBSourceText, ConnectTextsOfEachKind) {
    CDBSource access;
    access.SetDBType(DB_ACCESS);
    access.SetRelativePath("data\\shop.mdb");
    CDBSource absolute = access;
    absolute.SetAbsolutePath("/srv/shop.mdb");
    CDBSource spaced = access;
    spaced.SetAbsolutePath("/srv/a;b.mdb");
    CDBSource deep = access;
    deep.SetRelativePath(QString(300, u'd') + "/shop.mdb");
    // The DSN text is taken from the absolute path, and the secret is appended to it when the
    // connect text is built.
    CDBSource dsn;
    dsn.SetDBType(DB_ODBC_DSN);
    dsn.SetAbsolutePath("DSN=pg;UID=u;");
    dsn.SetDSNName("pg");
    dsn.SetConnectSecret("PWD=s3");
    // Values holding a semicolon or closing brace are wrapped in braces, with the closing brace
    // doubled: p}w becomes {p}}w}. A relative path is joined to the given directory with its
    // backslash turned round, an absolute path wins over it, and a directory name of 300
    // characters is not cut.
    const struct {
        CDBSource source;
        std::string text;
    } cases[] = {
        {SqlServer(""), "Driver={SQL Server};Database=db;Server=10.0.0.5,1433;DSN=db;UID=sa; PWD="},
        {SqlServer("a;b"), "Driver={SQL Server};Database=db;Server=10.0.0.5,1433;DSN=db;UID=sa; PWD={a;b}"},
        {SqlServer("p}w"), "Driver={SQL Server};Database=db;Server=10.0.0.5,1433;DSN=db;UID=sa; PWD={p}}w}"},
        {access, "ODBC;DRIVER=MICROSOFT ACCESS DRIVER (*.mdb);DSN='';DBQ=/work/p/data/shop.mdb"},
        {absolute, "ODBC;DRIVER=MICROSOFT ACCESS DRIVER (*.mdb);DSN='';DBQ=/srv/shop.mdb"},
        {spaced, "ODBC;DRIVER=MICROSOFT ACCESS DRIVER (*.mdb);DSN='';DBQ={/srv/a;b.mdb}"},
        {dsn, "DSN=pg;UID=u;PWD=s3"},
        {deep, "ODBC;DRIVER=MICROSOFT ACCESS DRIVER (*.mdb);DSN='';DBQ=/work/p/" + std::string(300, 'd') +
                   "/shop.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDatabaseExtend::GetConnectText(c.source, "/work/p").toStdString(), c.text);
}

TEST(DBSourceText, SelectAllBracketsPlainNamesOnly) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {{"t", "select * from [t]"},
                 {"[o].[t]", "select * from [o].[t]"},
                 {"a]b", "select * from [a]]b]"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(CDatabaseExtend::GetTableSelectAllSQL(c.name).toStdString(), c.sql);
}

class TickedDatabase : public CDatabaseExtend {
public:
    uint32_t tick = 0;

protected:
    uint32_t CurrentTick() const override { return tick; }
};

TEST(DBSourceText, ReconnectIsThrottledToOnceIn20Seconds) {
    // The clock is replaced by a settable value, so the test needs no waiting.
    TickedDatabase db;
    const struct {
        uint32_t tick;
        int need;
    } steps[] = {{0, 0},     {15000, 0}, {20000, 0},       {20001, 1},
                 {30000, 0}, {40002, 1}, {0xFFFFFFF0u, 1}, {5000, 0}};
    for (const auto& s : steps) {
        db.tick = s.tick;
        EXPECT_EQ(db.NeedReConnectDB(), s.need) << s.tick;
    }
}

TEST(DBSourceText, FieldsKeepTheirFirstBytesInTheAnsiCodePage) {
    const uint32_t old = lt::codepage::AnsiCodePage();
    // Code page 936 stores each of these Chinese characters in two bytes. Only EXPECT checks
    // follow, so a failed one still reaches the line that restores the old page.
    lt::codepage::SetAnsiCodePage(936);
    CDBSource s;
    s.SetDBName(QString(70, QChar(0x4E2D)));
    // 70 characters need 140 bytes, but the 128-byte field keeps 127 and a terminator, which cuts
    // the 64th character in half.
    EXPECT_EQ(strnlen(s.FieldBytes(808), 128), 127u);
    s.SetIpAddress(QString("192.168.100.200:1433-and-more-text"));
    EXPECT_EQ(s.GetIpAddress(), "192.168.100.200:1433-and-more-t");
    s.SetUserName(QString::fromUtf8("用户"));
    EXPECT_EQ(s.GetUserNameW(), QString::fromUtf8("用户"));
    EXPECT_EQ(strnlen(s.FieldBytes(1064), 128), 4u);
    lt::codepage::SetAnsiCodePage(old);
}

TEST_F(KeyDir, ImageSealsBothPasswordsAndReadsThemBack) {
    CDBSource s = SqlServer("Secret-Pass_42");
    s.SetConnectSecret("PWD=Other-Secret_7");
    uint8_t image[CDBSource::kImageSize];
    ASSERT_EQ(s.WriteImage(image), S_OK);
    const std::string bytes(reinterpret_cast<const char*>(image), sizeof image);
    EXPECT_EQ(bytes.find("Secret-Pass_42"), std::string::npos);
    EXPECT_EQ(bytes.find("Other-Secret"), std::string::npos);
    // The plain password field at 1192 is written as zeros, while the database name at 808 stays
    // readable.
    EXPECT_EQ(bytes.substr(1192, 64), std::string(64, '\0'));
    EXPECT_EQ(bytes.substr(808, 3), std::string("db\0", 3));

    CDBSource back;
    ASSERT_EQ(back.ReadImage(image, sizeof image), S_OK);
    EXPECT_EQ(back.GetPsw(), "Secret-Pass_42");
    EXPECT_EQ(back.GetConnectSecret(), "PWD=Other-Secret_7");
    EXPECT_TRUE(back == s);
    // An image one byte short is refused.
    EXPECT_EQ(back.ReadImage(image, sizeof image - 1), E_INVALIDARG);
}

TEST_F(KeyDir, PlainPasswordOfAnOlderImageReadsAsItStands) {
    uint8_t image[CDBSource::kImageSize] = {};
    image[0] = DB_SQL_SERVER;
    std::memcpy(image + 1192, "old-plain", 9);
    // Unterminated fields from a damaged file end inside their field.
    std::memset(image + 776, 'x', 32);
    CDBSource s;
    ASSERT_EQ(s.ReadImage(image, sizeof image), S_OK);
    EXPECT_EQ(s.GetPsw(), "old-plain");
    EXPECT_EQ(s.GetIpAddress(), QString(31, u'x'));
    EXPECT_EQ(s.GetDBType(), DB_SQL_SERVER);
}

TEST(DBSourceImage, NoKeyMeansNoImageRatherThanAPlainPassword) {
    // No file can be created under this path, so no key can be had.
    qputenv("LUMENTIDE_KEY_FILE", "/proc/none/machine.key");
    uint8_t image[CDBSource::kImageSize];
    std::memset(image, 0xAB, sizeof image);
    EXPECT_LT(SqlServer("pw").WriteImage(image), 0);
    // The fill byte is still there: a failed write leaves the caller's buffer alone.
    EXPECT_EQ(image[0], 0xAB);
    // Without a password nothing needs the key.
    EXPECT_EQ(SqlServer("").WriteImage(image), S_OK);
    qunsetenv("LUMENTIDE_KEY_FILE");
}

}  // namespace
