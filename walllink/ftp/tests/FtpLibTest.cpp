// ftplib against a scripted server (what real servers do not say) and
// against pyftpdlib and vsftpd (round trips checked byte for byte).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <string>

#include "ltsupport/FtpServer.h"
#include "walllink/ftplib.h"

using lt::testing::FtpServer;

namespace {

// The log is searched for this text, so it must be a word that no other logged line would contain.
const char* const kPassword = "s3cret-word";

// Take is static because ftplib calls a plain function; the object comes back through arg, which
// SetCallbackArg was given. Each text is copied into a string, so the lines do not depend on
// ftplib's buffer afterwards.
struct LogLines {
    std::vector<std::string> lines;
    static void Take(char* text, void* arg, bool) { static_cast<LogLines*>(arg)->lines.emplace_back(text); }
    bool Has(const std::string& s) const {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
};

// The values run 3, 10, 17 and so on, and wrap at 251: index 36 gives 255 % 251 = 4. The sequence
// repeats every 251 bytes, so a block of 256 or 1024 bytes that is lost or doubled shows up. A
// shorter pattern is the beginning of a longer one, which the tests with an offset rely on. The
// scripted server's f.bin has the same contents.
QByteArray Pattern(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + 3) % 251);
    return b;
}

// A file that cannot be opened gives a marker and not an empty array, otherwise a missing file
// would pass as a correct transfer of 0 bytes.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Old contents are dropped, and a short write counts as failure. The file is closed on return, so
// a server or ftplib can read it straight away.
bool WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The server is declared after dir and so is destroyed before the folder that holds its log.
struct Scripted {
    QTemporaryDir dir;
    FtpServer server{FtpServer::Scripted};
    QString logPath;
    bool Start(QStringList args) {
        logPath = dir.path() + QStringLiteral("/commands.log");
        args << QStringLiteral("--log") << logPath;
        return server.StartScript(QStringLiteral(LT_SCRIPTED_FTP), args);
    }
    // The command lines the server received, in order.
    QStringList Commands() const {
        // The file is read anew on each call, so a list taken earlier can be compared with a later
        // one. A log that cannot be opened looks like one without commands. Besides commands it
        // holds the server's own notes, such as "STORED up.bin 377".
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// run receives an ftplib that is not yet connected, so a case can test the login itself.
// serverArgs have to be fixed beforehand because the server is started before run is called.
struct Case {
    const char* name;
    QStringList serverArgs;
    std::function<void(ftplib&, Scripted&, QTemporaryDir&)> run;
};

// A failed ASSERT leaves only this function, and the calling case goes on with the failure
// recorded. The macro also requires the return type to be void.
void LogIn(ftplib& ftp, Scripted& s) {
    ASSERT_EQ(ftp.Connect(QStringLiteral("127.0.0.1:%1").arg(s.server.Port()).toLatin1().constData()), 1);
    ASSERT_EQ(ftp.Login("tester", kPassword), 1) << ftp.GetResp();
}

// Only a whole line matches, and -1 means that it was not found.
int IndexOf(const QStringList& list, const QString& line) {
    return static_cast<int>(list.indexOf(line));
}

}  // namespace

TEST(FtpLib, ScriptedServerTable) {
    // These two lengths sit on either side of the limit: a user of 57 characters is sent, one of
    // 58 is refused.
    const std::string user57(57, 'u');
    const std::string user58(58, 'u');
    const std::vector<Case> cases = {
        {"multi-line reply ends at the code and a blank",
         {QStringLiteral("--multiline")},
         [](ftplib& ftp, Scripted& s, QTemporaryDir&) {
             LogIn(ftp, s);
             // Had reading stopped at an earlier line of the reply, GetResp would hold that line
             // instead of the final one.
             EXPECT_STREQ(ftp.GetResp(), "230 Logged in");
         }},
        {"57-character user is sent",
         {},
         [&](ftplib& ftp, Scripted& s, QTemporaryDir&) {
             ASSERT_EQ(
                 ftp.Connect(QStringLiteral("127.0.0.1:%1").arg(s.server.Port()).toLatin1().constData()), 1);
             EXPECT_EQ(ftp.Login(user57.c_str(), kPassword), 1);
             EXPECT_GE(IndexOf(s.Commands(), QString::fromStdString("USER " + user57)), 0);
         }},
        {"over-long or injecting arguments send nothing",
         {},
         [&](ftplib& ftp, Scripted& s, QTemporaryDir&) {
             ASSERT_EQ(
                 ftp.Connect(QStringLiteral("127.0.0.1:%1").arg(s.server.Port()).toLatin1().constData()), 1);
             // The refusal happens before anything is written to the connection, so the server's
             // log is still empty and the same connection can log in afterwards.
             EXPECT_EQ(ftp.Login(user58.c_str(), kPassword), 0);
             EXPECT_TRUE(s.Commands().isEmpty()) << s.Commands().join('|').toStdString();
             ASSERT_EQ(ftp.Login("tester", kPassword), 1);
             const QStringList before = s.Commands();
             EXPECT_EQ(ftp.Mkdir(std::string(251, 'm').c_str()), 0);
             // Sent as it stands, the text after the line break would reach the server as a second
             // command, DELE b. A bare line feed is refused in the same way, and Raw checks its
             // argument too.
             EXPECT_EQ(ftp.Mkdir("a\r\nDELE b"), 0);
             EXPECT_EQ(ftp.Delete("x\nDELE y"), 0);
             EXPECT_EQ(ftp.Raw("NOOP\r\nDELE z"), 0);
             EXPECT_EQ(s.Commands(), before);
             // This is the longest name accepted, one character below the refused 251. It comes
             // after the comparison of the logs because it does send a command.
             EXPECT_EQ(ftp.Mkdir(std::string(250, 'm').c_str()), 1);
         }},
        {"PASV naming another host is corrected to the control peer",
         {QStringLiteral("--refuse-epsv"), QStringLiteral("--pasv-host"), QStringLiteral("10,1,2,3"),
          QStringLiteral("--file"), QStringLiteral("f.bin=3000")},
         [](ftplib& ftp, Scripted& s, QTemporaryDir& tmp) {
             // The PASV reply names a host where this server is not listening. With the correction
             // on, only the port is taken from it and the data connection goes to the host of the
             // control connection. EPSV is refused because its reply carries no host, so PASV
             // would not be needed otherwise.
             ftp.SetCorrectPasv(true);
             LogIn(ftp, s);
             const QString out = tmp.path() + QStringLiteral("/f.bin");
             EXPECT_EQ(ftp.Get(out.toLocal8Bit().constData(), "f.bin", ftplib::image), 1) << ftp.GetResp();
             EXPECT_EQ(ReadAll(out), Pattern(3000));
             const QStringList c = s.Commands();
             EXPECT_LT(IndexOf(c, QStringLiteral("EPSV")), IndexOf(c, QStringLiteral("PASV")));
         }},
        {"offset 0 sends no REST, 123 sends REST 123 before RETR",
         {QStringLiteral("--file"), QStringLiteral("f.bin=1000")},
         [](ftplib& ftp, Scripted& s, QTemporaryDir& tmp) {
             LogIn(ftp, s);
             const QString out = tmp.path() + QStringLiteral("/whole");
             ASSERT_EQ(ftp.Get(out.toLocal8Bit().constData(), "f.bin", ftplib::image, 0), 1) << ftp.GetResp();
             EXPECT_EQ(ReadAll(out), Pattern(1000));
             EXPECT_FALSE(s.Commands().join('\n').contains(QStringLiteral("REST 1")));
             const QString part = tmp.path() + QStringLiteral("/part");
             // The local file already holds bytes 0 to 122. The Get at offset 123 must add the
             // remaining 877 after them and not truncate the file, so that the result equals the
             // full pattern.
             ASSERT_TRUE(WriteAll(part, Pattern(123)));
             ASSERT_EQ(ftp.Get(part.toLocal8Bit().constData(), "f.bin", ftplib::image, 123), 1)
                 << ftp.GetResp();
             EXPECT_EQ(ReadAll(part), Pattern(1000));
             const QStringList c = s.Commands();
             const int rest = IndexOf(c, QStringLiteral("REST 123"));
             ASSERT_GE(rest, 0);
             // The first Get logged the same RETR line, so the last one is looked up. It must
             // follow REST directly, since the offset applies to the command that comes next.
             EXPECT_EQ(c.lastIndexOf(QStringLiteral("RETR f.bin")), rest + 1);
         }},
        {"Put at an offset appends without REST",
         {},
         [](ftplib& ftp, Scripted& s, QTemporaryDir& tmp) {
             LogIn(ftp, s);
             const QString in = tmp.path() + QStringLiteral("/in");
             ASSERT_TRUE(WriteAll(in, Pattern(500)));
             // The offset is where reading the local file begins: of 500 bytes the first 123 are
             // passed over and 377 are sent.
             ASSERT_EQ(ftp.Put(in.toLocal8Bit().constData(), "up.bin", ftplib::image, 123), 1)
                 << ftp.GetResp();
             const QStringList c = s.Commands();
             EXPECT_GE(IndexOf(c, QStringLiteral("APPE up.bin")), 0);
             EXPECT_GE(IndexOf(c, QStringLiteral("STORED up.bin 377")), 0);
             for (const QString& line : c) {
                 EXPECT_FALSE(line.startsWith(QStringLiteral("REST"))) << line.toStdString();
             }
         }},
        {"SIZE above 4 GiB is read in full",
         {QStringLiteral("--file"), QStringLiteral("big=0:5368709120")},
         [](ftplib& ftp, Scripted& s, QTemporaryDir&) {
             LogIn(ftp, s);
             int64_t size = 0;
             ASSERT_EQ(ftp.Size("big", &size, ftplib::image), 1) << ftp.GetResp();
             // This is 5 GiB. Kept in 32 bits it would come out as 1073741824.
             EXPECT_EQ(size, 5368709120LL);
             EXPECT_EQ(ftp.Size("missing", &size, ftplib::image), 0);
         }},
        {"ReadCmdLine gives 0 after about four seconds of silence",
         {},
         [](ftplib& ftp, Scripted& s, QTemporaryDir&) {
             LogIn(ftp, s);
             char buf[64];
             QElapsedTimer t;
             t.start();
             // LogIn has already read its replies, so nothing is waiting. The lower bound shows
             // that the call really waits, the upper one that it gives up.
             EXPECT_EQ(ftp.ReadCmdLine(buf, sizeof buf), 0);
             EXPECT_GE(t.elapsed(), 3800);
             EXPECT_LT(t.elapsed(), 6000);
         }},
        {"a refused completion fails the upload",
         {QStringLiteral("--store-reply"), QStringLiteral("552 Quota exceeded")},
         [](ftplib& ftp, Scripted& s, QTemporaryDir& tmp) {
             LogIn(ftp, s);
             const QString in = tmp.path() + QStringLiteral("/in");
             ASSERT_TRUE(WriteAll(in, Pattern(2000)));
             // The server's verdict comes only in the reply after the data, so Put must wait for
             // that reply and not judge by the bytes sent.
             EXPECT_EQ(ftp.Put(in.toLocal8Bit().constData(), "q.bin", ftplib::image), 0);
             EXPECT_STREQ(ftp.GetResp(), "552 Quota exceeded");
         }},
    };
    // Each case gets its own server, folder, log and connection, so no case sees the commands or
    // files of another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s;
        ASSERT_TRUE(s.Start(c.serverArgs));
        QTemporaryDir tmp;
        LogLines log;
        {
            // The inner block ends the connection and destroys ftp before the log is examined, so
            // lines logged during Quit are covered as well. The log is declared outside because
            // the callback may write to it for as long as ftp exists.
            ftplib ftp;
            ftp.SetCallbackArg(&log);
            ftp.SetCallbackLogFunction(&LogLines::Take);
            c.run(ftp, s, tmp);
            ftp.Quit();
        }
        EXPECT_FALSE(log.Has(kPassword));
        // The password is masked only in what the log callback gets; the server must still receive
        // the real one.
        if (s.Commands().join('\n').contains(QStringLiteral("PASS "))) {
            EXPECT_TRUE(log.Has("PASS ****"));
            EXPECT_TRUE(s.Commands().contains(QStringLiteral("PASS ") + kPassword));
        }
    }
}

class FtpLibServers : public ::testing::TestWithParam<FtpServer::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == FtpServer::Vsftpd && !FtpServer::VsftpdUsable())
            GTEST_SKIP() << "vsftpd needs root";
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(ftp.Connect(QStringLiteral("127.0.0.1:%1").arg(server.Port()).toLatin1().constData()), 1);
        ASSERT_EQ(ftp.Login(server.User().toUtf8().constData(), server.Password().toUtf8().constData()), 1)
            << ftp.GetResp();
    }
    // Site is put directly before the name, with no separator added. Disk in the tests takes the
    // bare name and gives the place where that remote file lies.
    std::string Remote(const char* name) const { return (server.Site() + QLatin1String(name)).toStdString(); }
    std::string Local(const char* name) const {
        return (tmp.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }

    // ftp comes last so that it is destroyed first, before the server and the local files.
    FtpServer server{GetParam()};
    QTemporaryDir tmp;
    ftplib ftp;
};

TEST_P(FtpLibServers, RoundTripsArriveIdentical) {
    // The fixed seed makes the data the same on every run, so a failure can be repeated.
    std::mt19937 rng(45);
    // The sizes cover an empty file, a single byte and 5 MiB, which does not fit into one buffer
    // or packet.
    for (int size : {0, 1, 5 * 1024 * 1024}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        for (auto& ch : data) ch = static_cast<char>(rng());
        const std::string name = "rt" + std::to_string(size) + ".bin";
        ASSERT_TRUE(WriteAll(QString::fromStdString(Local(name.c_str())), data));
        ASSERT_EQ(ftp.Put(Local(name.c_str()).c_str(), Remote(name.c_str()).c_str(), ftplib::image), 1)
            << ftp.GetResp();
        // The upload is checked on the server's disk before the file is fetched back, since a
        // change made on the way out and undone on the way in would otherwise go unnoticed.
        EXPECT_EQ(ReadAll(server.Disk(QString::fromStdString(name))), data);
        const std::string back = Local(("back-" + name).c_str());
        ASSERT_EQ(ftp.Get(back.c_str(), Remote(name.c_str()).c_str(), ftplib::image), 1) << ftp.GetResp();
        // Comparing digests keeps a failure message short where the data itself would print 5 MiB.
        EXPECT_EQ(QCryptographicHash::hash(ReadAll(QString::fromStdString(back)), QCryptographicHash::Md5),
                  QCryptographicHash::hash(data, QCryptographicHash::Md5));
        int64_t remote = -1;
        ASSERT_EQ(ftp.Size(Remote(name.c_str()).c_str(), &remote, ftplib::image), 1) << ftp.GetResp();
        EXPECT_EQ(remote, size);
    }
}

TEST_P(FtpLibServers, GetAtAnOffsetAppendsTheRest) {
    const QByteArray data = Pattern(70000);
    ASSERT_TRUE(WriteAll(server.Disk(QStringLiteral("o.bin")), data));
    // The local file starts with the first 12345 bytes, and the server has to supply the other
    // 57655.
    ASSERT_TRUE(WriteAll(QString::fromStdString(Local("o.bin")), data.left(12345)));
    ASSERT_EQ(ftp.Get(Local("o.bin").c_str(), Remote("o.bin").c_str(), ftplib::image, 12345), 1)
        << ftp.GetResp();
    EXPECT_EQ(ReadAll(QString::fromStdString(Local("o.bin"))), data);
}

TEST_P(FtpLibServers, SizeOfAMissingFileFails) {
    // The 7 is a marker: a failed Size must leave the caller's variable as it was.
    int64_t size = 7;
    EXPECT_EQ(ftp.Size(Remote("none.bin").c_str(), &size, ftplib::image), 0);
    EXPECT_EQ(size, 7);
    // A reply starting with 5 is a permanent refusal in FTP, so the failure came from the server
    // and not from the connection.
    EXPECT_EQ(ftp.GetResp()[0], '5');
}

TEST_P(FtpLibServers, DirWithoutFileWritesToStandardOutput) {
    ASSERT_TRUE(WriteAll(server.Disk(QStringLiteral("listed-name.txt")), "x"));
    testing::internal::CaptureStdout();
    const int ok = ftp.Dir(nullptr, server.Site().toStdString().c_str());
    // The capture ends before ok is checked, because gtest prints its failure messages to standard
    // output as well.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 1) << ftp.GetResp();
    EXPECT_NE(out.find("listed-name.txt"), std::string::npos) << out;
}

TEST_P(FtpLibServers, CommandsAndRenameOnARealServer) {
    char pwd[256];
    ASSERT_EQ(ftp.Pwd(pwd, sizeof pwd), 1);
    EXPECT_STREQ(pwd, "/");
    ASSERT_EQ(ftp.Mkdir(Remote("sub").c_str()), 1) << ftp.GetResp();
    ASSERT_EQ(ftp.Chdir(Remote("sub").c_str()), 1);
    ASSERT_EQ(ftp.Pwd(pwd, sizeof pwd), 1);
    // Pwd gives the absolute path, whereas Remote is relative to the login folder, hence the added
    // slash.
    EXPECT_STREQ(pwd, ("/" + Remote("sub")).c_str());
    ASSERT_TRUE(WriteAll(QString::fromStdString(Local("r")), "renamed"));
    // Relative to the folder the connection is in.
    ASSERT_EQ(ftp.Put(Local("r").c_str(), "a.part", ftplib::image), 1) << ftp.GetResp();
    ASSERT_EQ(ftp.Rename("a.part", "a.txt"), 1) << ftp.GetResp();
    EXPECT_EQ(ReadAll(server.Disk(QStringLiteral("sub/a.txt"))), "renamed");
    EXPECT_EQ(ftp.Rename("nothing", "b.txt"), 0);
    ASSERT_EQ(ftp.Delete("a.txt"), 1) << ftp.GetResp();
    EXPECT_FALSE(QFile::exists(server.Disk(QStringLiteral("sub/a.txt"))));
    EXPECT_EQ(ftp.Quit(), 1);
    // The first Quit ended the session, so the second finds no connection and fails. The text
    // below is compared letter by letter, newline included, so the library's message must stay
    // exactly as it is.
    EXPECT_EQ(ftp.Quit(), 0);
    EXPECT_STREQ(ftp.GetResp(), "error: no anwser from server\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpLibServers, ::testing::Values(FtpServer::PyFtpd, FtpServer::Vsftpd),
                         [](const auto& info) { return std::string(FtpServer::Name(info.param)); });

TEST(FtpLib, FxpCopiesBetweenTwoServers) {
    FtpServer a(FtpServer::PyFtpd);
    FtpServer b(FtpServer::PyFtpd);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    const QByteArray data = Pattern(300000);
    ASSERT_TRUE(WriteAll(a.Disk(QStringLiteral("src.bin")), data));
    ftplib src;
    ftplib dst;
    // The pairs hold pointers, so the loop logs in src and dst themselves and not copies.
    for (auto [ftp, s] : {std::pair{&src, &a}, std::pair{&dst, &b}}) {
        ASSERT_EQ(ftp->Connect(QStringLiteral("127.0.0.1:%1").arg(s->Port()).toLatin1().constData()), 1);
        ASSERT_EQ(ftp->Login(s->User().toUtf8().constData(), s->Password().toUtf8().constData()), 1);
    }
    // Fxp has one server send the file straight to the other, steered over the two control
    // connections, so both must be logged in first. src.bin is read from a and dst.bin appears on
    // b.
    ASSERT_EQ(ftplib::Fxp(&src, &dst, "src.bin", "dst.bin", ftplib::image, ftplib::defaultfxp), 1)
        << dst.GetResp();
    EXPECT_EQ(ReadAll(b.Disk(QStringLiteral("dst.bin"))), data);
    EXPECT_EQ(ftplib::Fxp(&src, &dst, "none.bin", "x.bin", ftplib::image, ftplib::defaultfxp), 0);
    // The connections stay usable by libcurl's own requests afterwards.
    QTemporaryDir tmp;
    const std::string back = (tmp.path() + QStringLiteral("/back")).toStdString();
    // This follows a failed Fxp on purpose: a reply left unread by it would be taken as the answer
    // to the next command.
    ASSERT_EQ(dst.Get(back.c_str(), "dst.bin", ftplib::image), 1) << dst.GetResp();
    EXPECT_EQ(ReadAll(QString::fromStdString(back)), data);
}
