// The FTP engine: listing lines, and its operations on pyftpdlib and vsftpd.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "FtpTestSupport.h"

using namespace ftptest;

// Every row is parsed with a fixed date passed as today, so the expected years do not depend on
// the clock. A count of 0 marks a line that yields no item and still lets the listing succeed with
// S_OK. In the rows that yield an item, kind 0 is a folder and 1 a file.
TEST(FtpListing, LinesTable) {
    struct Row {
        const char* line;
        QDate today;
        int count;
        const char* name;
        int64_t size;
        int kind;
        const char* date;
        const char* attributes;
    };
    // A line that gives a time has no year, so the year comes from today: "Mar 5" read on
    // 2024-03-04 still lies ahead and becomes 2023-03-05, while on 2024-03-06 it is 2024-03-05. A
    // line with its own year keeps it, as 2019 does. Dates in the form 03-05-21 pass through as
    // text, two-digit year included, and those lines carry no attributes.
    const Row rows[] = {
        {"-rw-r--r-- 1 ftp ftp 1234 Mar 5 10:15 my file.cmd", QDate(2024, 3, 4), 1, "my file.cmd", 1234, 1,
         "2023-03-05", "-rw-r--r--"},
        {"-rw-r--r-- 1 ftp ftp 1234 Mar 5 10:15 my file.cmd", QDate(2024, 3, 6), 1, "my file.cmd", 1234, 1,
         "2024-03-05", "-rw-r--r--"},
        {"drwxr-xr-x   2 ftp ftp 4096 Dec 31  2019 Program", QDate(2024, 3, 6), 1, "Program", 4096, 0,
         "2019-12-31", "drwxr-xr-x"},
        {"-rw-r--r-- 1 ftp ftp 5368709120 Jan 1 00:00 big.bin", QDate(2024, 3, 6), 1, "big.bin", 5368709120LL,
         1, "2024-01-01", "-rw-r--r--"},
        {"03-05-21 10:15AM <DIR> Command", QDate(2024, 3, 6), 1, "Command", 0, 0, "03-05-21", ""},
        {"03-05-2021  10:15AM   77 a b.dat", QDate(2024, 3, 6), 1, "a b.dat", 77, 1, "03-05-2021", ""},
        {"total 8", QDate(2024, 3, 6), 0, nullptr, 0, 0, nullptr, nullptr},
        {"lrwxrwxrwx 1 ftp ftp 7 Mar 5 10:15 link -> target", QDate(2024, 3, 6), 0, nullptr, 0, 0, nullptr,
         nullptr},
        {"", QDate(2024, 3, 6), 0, nullptr, 0, 0, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        std::vector<SRemoteItem> items;
        ASSERT_EQ(lt::ftp::ParseListing(QByteArray(r.line) + "\n", items, r.today), S_OK);
        ASSERT_EQ(int(items.size()), r.count);
        // Rows without an item hold null for name, date and attributes and leave items empty, so
        // the comparisons below must not be reached for them.
        if (!r.count) continue;
        EXPECT_EQ(items[0].name, QString::fromUtf8(r.name));
        EXPECT_EQ(items[0].size, r.size);
        EXPECT_EQ(items[0].kind, r.kind);
        EXPECT_EQ(items[0].date, QLatin1String(r.date));
        EXPECT_EQ(items[0].attributes, QLatin1String(r.attributes));
    }
    std::vector<SRemoteItem> items;
    // The bytes ff fe are not valid UTF-8. Unlike a line that is merely skipped, such a name fails
    // the whole listing.
    EXPECT_EQ(
        lt::ftp::ParseListing("-rw-r--r-- 1 ftp ftp 3 Mar 5 10:15 \xff\xfe.cmd\n", items, QDate(2024, 3, 6)),
        E_FAIL);
}

// User, password and path contain the characters that delimit or escape parts of a URL (@ : % #)
// and spaces, so a missing escape on building or a missing decode on cracking would cut a part
// short or shift it. The backslash in the path comes back as a slash.
TEST(FtpUrl, CredentialsAndPathsTravelIntact) {
    const QString site = lt::ftp::BuildSiteUrl(QStringLiteral("127.0.0.1"), 2121, QStringLiteral("us er"),
                                               QStringLiteral("p@:%#w"));
    const QString url = lt::ftp::CombineUrl(site, QStringLiteral("Led 1\\Program/~a%b#c.lst"));
    lt::ftp::SCrackedUrl c;
    ASSERT_TRUE(lt::ftp::CrackUrl(url, c)) << url.toStdString() << " from " << site.toStdString();
    EXPECT_EQ(c.user, QStringLiteral("us er"));
    EXPECT_EQ(c.password, QStringLiteral("p@:%#w"));
    EXPECT_EQ(c.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.port, 2121u);
    EXPECT_EQ(c.path, QStringLiteral("/Led 1/Program/~a%b#c.lst"));
    // Credentials without ':' are none.
    ASSERT_TRUE(lt::ftp::CrackUrl(QStringLiteral("ftp://someone@127.0.0.1:21/x"), c));
    // c still holds "us er" from the first URL, so an empty user also shows that CrackUrl does not
    // leave old values behind.
    EXPECT_TRUE(c.user.isEmpty());
    EXPECT_FALSE(lt::ftp::CrackUrl(QStringLiteral("http://127.0.0.1/x"), c));
}

namespace {

// The sink is declared before the engine because Open is handed its address. It is also destroyed
// only after the destructor body has run, so it still exists while Close is working.
struct Engine {
    EngineSink sink;
    IFtpxLib* engine = lt::ftp::CreateFtpxLib();
    explicit Engine(uint32_t encoding = 1) { engine->Open(SFtpxOpen{7, 0, 1, encoding}, &sink); }
    ~Engine() {
        // A test that closes the engine itself sets the pointer to null, which keeps this from
        // closing it a second time.
        if (engine) engine->Close();
    }
    // Connect does not return the outcome; it arrives through the sink. The number of results is
    // read before the call, so a quick answer is not missed and an older one is not taken for the
    // new one. E_UNEXPECTED means that no result came within the wait.
    HRESULT ConnectAndWait(const FtpServer& s, const QString& password) {
        const size_t before = sink.Connects();
        engine->Connect(QStringLiteral("127.0.0.1"), uint32_t(s.Port()), s.User(), password);
        if (!lt::test::WaitFor([&] { return sink.Connects() > before; }, 30000)) return E_UNEXPECTED;
        std::lock_guard<std::mutex> g(sink.lock);
        return sink.connects.back();
    }
};

}  // namespace

class FtpEngineServers : public ::testing::TestWithParam<FtpServer::Kind> {
protected:
    // A skip or a failed ASSERT here keeps gtest from running the test body, so the bodies can
    // count on a started server and a logged-in engine.
    void SetUp() override {
        if (GetParam() == FtpServer::Vsftpd && !FtpServer::VsftpdUsable())
            GTEST_SKIP() << "vsftpd needs root";
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(e.ConnectAndWait(server, server.Password()), S_OK);
    }
    QString Site(const QString& rest) const { return server.Site() + rest; }
    // Members are destroyed in reverse order, so the engine closes its connection before the
    // server object goes away.
    FtpServer server{GetParam()};
    Engine e;
    QTemporaryDir tmp;
};

// Only the parts that end in a separator are made. "a\b\c\" gives three folders, while "x\y\z"
// gives x and x/y, leaves z out and returns E_FAIL.
TEST_P(FtpEngineServers, MakePathNeedsItsTrailingSeparator) {
    // First on the fresh connection: prefixes are relative to the folder it is in.
    EXPECT_EQ(e.engine->MakePath(Site(QStringLiteral("a\\b\\c\\"))), S_OK);
    EXPECT_TRUE(QDir(server.Disk(QStringLiteral("a/b/c"))).exists());
    // Without this listing the relative x would be made below the folder the first call ended in,
    // and the check for x/y under the server's root would not find it.
    std::vector<SRemoteItem> items;
    ASSERT_EQ(e.engine->List(QString(), items), S_OK);  // back at "/"
    EXPECT_EQ(e.engine->MakePath(Site(QStringLiteral("x\\y\\z"))), E_FAIL);
    EXPECT_TRUE(QDir(server.Disk(QStringLiteral("x/y"))).exists());
    EXPECT_FALSE(QDir(server.Disk(QStringLiteral("x/y/z"))).exists());
}

// The steps build on each other: the file uploaded first is listed, measured, fetched, moved and
// deleted in turn.
TEST_P(FtpEngineServers, FilesAndListings) {
    const QString local = tmp.path() + QStringLiteral("/up.bin");
    ASSERT_TRUE(WriteAll(local, Pattern(100000)));
    // Nobody has made d or d/e before this call, so PutFile has to create the remote folders
    // itself.
    ASSERT_EQ(e.engine->PutFile(local, Site(QStringLiteral("d\\e\\x.bin"))), S_OK);
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("d/e/x.bin"))), Pattern(100000));

    std::vector<SRemoteItem> items;
    ASSERT_EQ(e.engine->List(Site(QStringLiteral("d\\e")), items), S_OK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, QStringLiteral("x.bin"));
    EXPECT_EQ(items[0].size, 100000);
    EXPECT_EQ(items[0].kind, 1);
    items.clear();
    ASSERT_TRUE(QDir().mkpath(server.Disk(QStringLiteral("empty"))));
    // An empty folder is a success with no items, not an error.
    EXPECT_EQ(e.engine->List(Site(QStringLiteral("empty")), items), S_OK);
    EXPECT_TRUE(items.empty());

    int64_t size = 0;
    EXPECT_EQ(e.engine->GetSize(Site(QStringLiteral("d/e/x.bin")), &size), S_OK);
    EXPECT_EQ(size, 100000);
    EXPECT_EQ(e.engine->GetSize(Site(QStringLiteral("d/e/none.bin")), &size), E_FAIL);

    // The folders new and new/folder do not exist locally, so GetFile has to make them.
    const QString back = tmp.path() + QStringLiteral("/new/folder/back.bin");
    ASSERT_EQ(e.engine->GetFile(back, Site(QStringLiteral("d/e/x.bin"))), S_OK);
    EXPECT_EQ(ReadAll(back), Pattern(100000));
    // The new name lies in another folder, so this is a move from d/e to d and not just a change
    // of name.
    EXPECT_EQ(e.engine->RenameFile(Site(QStringLiteral("d/e/x.bin")), Site(QStringLiteral("d/y.bin"))), S_OK);
    EXPECT_EQ(e.engine->DeleteFile(Site(QStringLiteral("d/y.bin"))), S_OK);
    EXPECT_FALSE(QFile::exists(server.Disk(QStringLiteral("d/y.bin"))));
    EXPECT_EQ(e.engine->DeleteFile(Site(QStringLiteral("d/y.bin"))), E_FAIL);
    EXPECT_EQ(e.engine->PostStop(), S_OK);
    EXPECT_EQ(e.engine->GetSize(Site(QStringLiteral("d/e")), &size), E_FAIL);
}

// The first List shows that the connection works, and stopping the server then ends it. The test
// does not call Connect again, so the engine has to get a working connection by itself.
TEST_P(FtpEngineServers, ARestartedServerIsReachedAgain) {
    std::vector<SRemoteItem> items;
    ASSERT_EQ(e.engine->List(server.Site(), items), S_OK);
    server.Stop();
    ASSERT_TRUE(server.Start());
    items.clear();
    EXPECT_EQ(e.engine->List(server.Site(), items), S_OK);
}

// The generator puts the server's name into the test name in place of an index. gtest accepts only
// unique names made of letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Servers, FtpEngineServers, ::testing::Values(FtpServer::PyFtpd, FtpServer::Vsftpd),
                         [](const auto& info) { return std::string(FtpServer::Name(info.param)); });

TEST(FtpEngine, RefusedLoginAndClosedPort) {
    FtpServer server(FtpServer::PyFtpd);
    ASSERT_TRUE(server.Start());
    Engine e;
    EXPECT_EQ(e.ConnectAndWait(server, QStringLiteral("wrong")), lt::E_FTPLOGIN);
    std::vector<SRemoteItem> items;
    // The operation reports the reason the login failed, not a general E_FAIL.
    EXPECT_EQ(e.engine->List(QString(), items), lt::E_FTPLOGIN);
    // The port is kept from before the stop, so the next Connect goes to a port where this server
    // no longer listens.
    const int port = server.Port();
    server.Stop();
    e.engine->Connect(QStringLiteral("127.0.0.1"), uint32_t(port), server.User(), server.Password());
    // Two results are expected, the refused login and this attempt, so the List in between must
    // not have added one of its own.
    ASSERT_TRUE(lt::test::WaitFor([&] { return e.sink.Connects() == 2; }, 30000));
    EXPECT_EQ(e.sink.connects.back(), lt::E_FTPCONNECT);
}

TEST(FtpEngine, ListingsTheServerSendsRaw) {
    QTemporaryDir tmp;
    const QString listing = tmp.path() + QStringLiteral("/listing");
    ASSERT_TRUE(WriteAll(listing, "total 2\r\n-rw-r--r-- 1 ftp ftp 3 Mar 5 10:15 \xff\xfe.cmd\r\n"));
    FtpServer server(FtpServer::Scripted);
    ASSERT_TRUE(server.StartScript(QStringLiteral(LT_SCRIPTED_FTP),
                                   {QStringLiteral("--log"), tmp.path() + QStringLiteral("/log"),
                                    QStringLiteral("--listing"), listing}));
    Engine e;
    ASSERT_EQ(e.ConnectAndWait(server, server.Password()), S_OK);
    std::vector<SRemoteItem> items;
    EXPECT_EQ(e.engine->List(QStringLiteral("Command"), items), E_FAIL);
    // The file is rewritten while the server runs, and the next List gets the new contents over
    // the same connection. One listing may mix both line styles.
    ASSERT_TRUE(
        WriteAll(listing, "-rw-r--r-- 1 ftp ftp 3 Mar 5 10:15 1.cmd\r\n03-05-21 10:15AM <DIR> Command\r\n"));
    EXPECT_EQ(e.engine->List(QStringLiteral("Command"), items), S_OK);
    // items was not cleared after the failed call, so exactly 2 also shows that nothing from the
    // bad listing stayed in it.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, QStringLiteral("1.cmd"));
    EXPECT_EQ(items[1].name, QStringLiteral("Command"));
    // Sizes of more digits than 64 bits hold stop at the largest there is.
    ASSERT_TRUE(WriteAll(listing,
                         "-rw-r--r-- 1 ftp ftp 99999999999999999999 Mar 5 10:15 2.cmd\r\n"
                         "03-05-21 10:15AM 123456789012345678901234567890 huge.bin\r\n"
                         "-rw-r--r-- 1 ftp ftp 9223372036854775807 Mar 5 10:15 3.cmd\r\n"));
    items.clear();
    EXPECT_EQ(e.engine->List(QStringLiteral("Command"), items), S_OK);
    ASSERT_EQ(items.size(), 3u);
    // The first two sizes, of 20 and 30 digits, are cut to INT64_MAX. The third is INT64_MAX
    // itself and must be read exactly, without wrapping.
    for (const SRemoteItem& item : items) EXPECT_EQ(item.size, INT64_MAX) << item.name.toStdString();
}

TEST(FtpEngine, CloseDuringAConnectToASilentServer) {
    QTemporaryDir tmp;
    FtpServer server(FtpServer::Scripted);
    ASSERT_TRUE(server.StartScript(
        QStringLiteral(LT_SCRIPTED_FTP),
        {QStringLiteral("--log"), tmp.path() + QStringLiteral("/log"), QStringLiteral("--silent")}));
    Engine e;
    e.engine->Connect(QStringLiteral("127.0.0.1"), uint32_t(server.Port()), QStringLiteral("u"),
                      QStringLiteral("p"));
    lt::test::Pump(300);  // the control thread waits for the greeting
    QElapsedTimer t;
    t.start();
    e.engine->Close();  // joins the control thread
    e.engine = nullptr;
    // Close has to break off the wait for the greeting instead of sitting it out.
    EXPECT_LT(t.elapsed(), 1000);
    // An attempt that is given up by Close reports no result to the sink.
    EXPECT_EQ(e.sink.Connects(), 0u);
}
