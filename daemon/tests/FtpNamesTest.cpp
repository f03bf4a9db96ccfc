// Names a hostile FTP server may put in a program's file list or listing.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "FtpNames.h"
#include "FtpTestFiles.h"

namespace {

// Checks, without a server, the functions that turn names from a file list or listing into paths
// and downloads. ProgramRelativePath normalises one listed name or refuses it, and
// ProgramDownloads builds the transfers for a whole list, failing if either name of an entry is
// refused. PlainListedName accepts bare file names, while CommandFilesToFetch picks and orders
// numbered command files against those already in a local folder.
TEST(FtpNames, ListEntriesStayBelowTheProgramFolder) {
    struct Case {
        const char* name;
        const char* relative;  // null: refused
    };
    const Case cases[] = {
        {"\\show.files\\a.jpg", "show.files/a.jpg"},
        {"\\show.tdn", "show.tdn"},
        {"/etc/x", "etc/x"},  // one leading separator is the layout's own
        {"plain.jpg", "plain.jpg"},
        {"..\\..\\x", nullptr},
        {"\\..\\x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..", nullptr},
        {"C:\\x", nullptr},
        {"\\C:\\x", nullptr},
        {"//etc/x", nullptr},
        {"\\\\server\\x", nullptr},
        {"\\", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        QString relative = QStringLiteral("untouched");
        // For "\\show.files\\a.jpg" the one leading separator goes and the other becomes a slash,
        // giving "show.files/a.jpg". A refusal is judged by the return value alone.
        const bool ok = ProgramRelativePath(QString::fromUtf8(c.name), relative);
        EXPECT_EQ(ok, c.relative != nullptr) << c.name;
        if (c.relative) {
            EXPECT_EQ(relative, QString::fromUtf8(c.relative)) << c.name;
        }
    }
}

TEST(FtpNames, ListedStatusFilesArePlainNames) {
    // A leading tilde is part of an ordinary status name; separators of either kind, "." and ".."
    // are not.
    EXPECT_TRUE(PlainListedName(QStringLiteral("~show.tdn.sts")));
    for (const char* bad : {"../a.sts", "a/b.sts", "..\\a.sts", "/a.sts", "..", "."})
        EXPECT_FALSE(PlainListedName(QString::fromUtf8(bad))) << bad;
}

TEST(FtpNames, OneRefusedEntryDownloadsNothing) {
    CUploadFtpProgFileList list;
    // The first name is the one stored on the server and ends up in targetPath; the second is the
    // original and ends up in localPath.
    list.Add(new SUploadFtpProgFile{QStringLiteral("\\show.files\\F429B740.jpg"),
                                    QStringLiteral("\\show.files\\a.jpg"), 12});
    list.Add(new SUploadFtpProgFile{QStringLiteral("\\AB12.tdn"), QStringLiteral("\\show.tdn"), 34});
    std::vector<STranFileInfo> files;
    ASSERT_TRUE(ProgramDownloads(list, QStringLiteral("/data/PrgData"), QStringLiteral("LED1"), files));
    // Must be an ASSERT, as the checks below index files[0] and files[1].
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].localPath, QStringLiteral("/data/PrgData/Program/show.files/a.jpg"));
    EXPECT_EQ(files[0].targetPath, QStringLiteral("LED1/Program/show.files/F429B740.jpg"));
    EXPECT_EQ(files[0].size, 12);
    EXPECT_EQ(files[0].resume, 1u);
    EXPECT_EQ(files[1].localPath, QStringLiteral("/data/PrgData/Program/show.tdn"));

    // Either name may be the hostile one: the stored name or the fetched one.
    for (const auto& [md5, origin] :
         {std::pair{"\\x.jpg", "..\\..\\x"}, std::pair{"\\..\\..\\x", "\\x.jpg"}}) {
        CUploadFtpProgFileList hostile;
        hostile.Add(new SUploadFtpProgFile{QStringLiteral("\\ok.jpg"), QStringLiteral("\\ok.jpg"), 1});
        hostile.Add(new SUploadFtpProgFile{QString::fromUtf8(md5), QString::fromUtf8(origin), 1});
        EXPECT_FALSE(ProgramDownloads(hostile, QStringLiteral("/data/"), QStringLiteral("LED1"), files));
        // The vector still held the two entries of the successful call, and "\\ok.jpg" precedes
        // the refused entry, so empty means that neither old nor partial results survive.
        EXPECT_TRUE(files.empty());
    }
}

TEST(FtpNames, OnlyCommandsNewerThanTheLocalOnesAreFetchedSmallestFirst) {
    QTemporaryDir local;
    WriteFetched(local, "7.cmd", "x");
    WriteFetched(local, "notes.txt", "x");
    // Counted as a command, 99 would exceed every listed number and nothing would be fetched.
    ASSERT_TRUE(QDir(local.path()).mkdir(QStringLiteral("99.cmd")));  // a folder counts for nothing
    // With 7 as the highest local number, 8 and 9 qualify, and 9 is listed first so that the
    // result shows sorting. 12.cmd has 0 in its third field and is left out despite its number;
    // 0.cmd is left out even when the local folder is missing.
    const std::vector<SRemoteItem> listed = {
        {QStringLiteral("9.CMD"), 1, 1, {}, {}},   {QStringLiteral("5.cmd"), 1, 1, {}, {}},
        {QStringLiteral("8.cmd"), 1, 1, {}, {}},   {QStringLiteral("12.cmd"), 1, 0, {}, {}},
        {QStringLiteral("abc.cmd"), 1, 1, {}, {}}, {QStringLiteral("10.txt"), 1, 1, {}, {}},
        {QStringLiteral("0.cmd"), 1, 1, {}, {}},
    };
    const auto names = [&](const QString& folder) {
        QStringList out;
        for (const SRemoteItem& item : CommandFilesToFetch(listed, folder)) out << item.name;
        return out;
    };
    // Fetched by the names the server gave them.
    EXPECT_EQ(names(local.path()), (QStringList{"8.cmd", "9.CMD"}));
    // A local number above every remote one takes nothing.
    WriteFetched(local, "20.Cmd", "x");
    EXPECT_TRUE(names(local.path()).isEmpty());
    // An empty or missing local folder takes every numbered file.
    EXPECT_EQ(names(local.filePath(QStringLiteral("none"))), (QStringList{"5.cmd", "8.cmd", "9.CMD"}));
}

}  // namespace
