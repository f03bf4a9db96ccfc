#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "zk4common/UploadTask.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QRegularExpression kIdForm(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

TEST(UploadTask, TaskDocumentLayoutAndRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("task.sts");
    CUploadProgramTask task;
    EXPECT_EQ(task.IsPlayAfterDownload(), 0);
    ASSERT_EQ(task.CreateNew(), S_OK);
    EXPECT_TRUE(kIdForm.match(task.GetId()).hasMatch()) << task.GetId().toStdString();
    task.SetPlayAfterDownload(1);
    ASSERT_EQ(task.Save(path), S_OK);
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<UploadProgramTask>\r\n\t<ID>" +
        task.GetId().toLatin1() +
        "</ID>\r\n\t<PlayAfterDownload>1</PlayAfterDownload></UploadProgramTask>\r\n";
    EXPECT_EQ(ReadAll(path), expected);

    CUploadProgramTask back;
    EXPECT_EQ(back.Load(path), S_OK);
    EXPECT_EQ(back.GetId(), task.GetId());
    EXPECT_EQ(back.IsPlayAfterDownload(), 1);

    // Copies carry both fields; a second id differs.
    CUploadProgramTask copy(back);
    EXPECT_EQ(copy.GetId(), task.GetId());
    ASSERT_EQ(copy.CreateNew(), S_OK);
    EXPECT_NE(copy.GetId(), task.GetId());
}

TEST(UploadTask, TableIdRoundTripAndMissingFiles) {
    QTemporaryDir dir;
    CTimingCmdTableId id;
    ASSERT_EQ(id.CreateNew(), S_OK);
    EXPECT_TRUE(kIdForm.match(id.GetId()).hasMatch());
    ASSERT_EQ(id.Save(dir.filePath("t.id")), S_OK);
    EXPECT_TRUE(ReadAll(dir.filePath("t.id")).contains("<TimingCmdTableID>\r\n\t<ID>"));
    CTimingCmdTableId back;
    EXPECT_EQ(back.Load(dir.filePath("t.id")), S_OK);
    EXPECT_EQ(back.GetId(), id.GetId());

    // Missing or broken files change nothing and fail with the helper's
    // status for a document without root.
    WriteAll(dir.filePath("broken.sts"), "<UploadProgramTask><ID>x</I");
    for (const QString& name : {QStringLiteral("absent.sts"), QStringLiteral("broken.sts")}) {
        CUploadProgramTask task;
        task.SetPlayAfterDownload(7);
        EXPECT_EQ(task.Load(dir.filePath(name)), E_POINTER);
        EXPECT_EQ(task.IsPlayAfterDownload(), 7);
        EXPECT_EQ(back.Load(dir.filePath(name)), E_POINTER);
        EXPECT_EQ(back.GetId(), id.GetId());
    }
    // A missing switch is status 1, the id read.
    WriteAll(dir.filePath("noswitch.sts"), "<UploadProgramTask><ID>abc</ID></UploadProgramTask>");
    CUploadProgramTask task;
    EXPECT_EQ(task.Load(dir.filePath("noswitch.sts")), S_FALSE);
    EXPECT_EQ(task.GetId(), "abc");
    EXPECT_EQ(task.IsPlayAfterDownload(), 0);
}

TEST(UploadTask, FileListTotalsAndOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("files.lst");
    CUploadFtpProgFileList list;
    list.Add(new SUploadFtpProgFile{QStringLiteral("AAAA"), QStringLiteral("first.tdn"), 10});
    list.Add(new SUploadFtpProgFile{QStringLiteral("BBBB"), QStringLiteral("second.mp4"), 20});
    EXPECT_EQ(list.GetTotalSize(), 30);
    ASSERT_EQ(list.Save(path), S_OK);
    const QByteArray text = ReadAll(path);
    EXPECT_TRUE(
        text.contains("\t<TotalSize>30</TotalSize>\r\n\t<File>\r\n\t\t<MD5Name>AAAA</MD5Name>\r\n"
                      "\t\t<OriginName>first.tdn</OriginName>\r\n\t\t<Size>10</Size>\r\n\t</File>"))
        << text.toStdString();

    CUploadFtpProgFileList back;
    EXPECT_EQ(back.Load(path), S_OK);
    EXPECT_EQ(back.GetTotalSize(), 30);
    ASSERT_EQ(back.GetFileCount(), 2);
    EXPECT_EQ(back.GetFile(0)->md5Name, "AAAA");
    EXPECT_EQ(back.GetFile(0)->originName, "first.tdn");
    EXPECT_EQ(back.GetFile(0)->size, 10);
    EXPECT_EQ(back.GetFile(1)->md5Name, "BBBB");
    EXPECT_EQ(back.GetFile(1)->size, 20);
    EXPECT_EQ(back.GetFile(2), nullptr);
    EXPECT_EQ(back.GetFile(-1), nullptr);

    // The 32-bit total is the low word of the 64-bit one.
    CUploadFtpProgFileList big;
    big.Add(new SUploadFtpProgFile{QStringLiteral("C"), QStringLiteral("c"), 4294967296LL + 5});
    EXPECT_EQ(big.GetTotalSize(), 5);
    ASSERT_EQ(big.Save(path), S_OK);
    EXPECT_TRUE(ReadAll(path).contains("<TotalSize>4294967301</TotalSize>"));

    // No files: empty, status 0. A file without its size: its status, the record dropped.
    WriteAll(path, "<?xml version=\"1.0\"?><ProgFileList><TotalSize>0</TotalSize></ProgFileList>");
    CUploadFtpProgFileList empty;
    EXPECT_EQ(empty.Load(path), S_OK);
    EXPECT_EQ(empty.GetFileCount(), 0);
    WriteAll(path,
             "<ProgFileList><TotalSize>9</TotalSize><File><MD5Name>a</MD5Name><OriginName>b</OriginName>"
             "<Size>x</Size></File></ProgFileList>");
    CUploadFtpProgFileList bad;
    EXPECT_LT(bad.Load(path), 0);
    EXPECT_EQ(bad.GetFileCount(), 0);
}

}  // namespace
