// Command files fetched from the FTP server on their way into the queue.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CmdTransceiver.h"
#include "FtpTestFiles.h"
#include "ltapp/remote/TdnCommand.h"

namespace {

TEST(FtpCommandFile, AFileThatLoadsIsQueuedAsItsOwnTextForTheFirstPlayer) {
    QTemporaryDir dir;
    CCmdTransceiver queue;
    const QString path = WriteFetched(
        dir, "8.cmd", "<?xml version=\"1.0\"?>\n<TdnCommand><Type>TideCmd_Play</Type></TdnCommand>");
    ASSERT_EQ(QueueFtpCommandFile(queue, path), S_OK);
    ASSERT_EQ(QueueFtpCommandFile(queue, path), S_OK);
    std::unique_ptr<STdnCmdData> first = queue.PopIncoming(), second = queue.PopIncoming();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->sender, kFtpSenderId);
    EXPECT_TRUE(first->playerName.isEmpty());
    EXPECT_FALSE(first->command == GUID{});
    EXPECT_FALSE(first->command == second->command);
    // UTF-16 with its terminating zero, a document that parses back.
    ASSERT_GE(first->data.size(), 4u);
    ASSERT_EQ(first->data.size() % 2, 0u);
    EXPECT_EQ(first->data[first->data.size() - 1], 0);
    EXPECT_EQ(first->data[first->data.size() - 2], 0);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(first->data.data()),
                                            qsizetype(first->data.size() / 2 - 1));
    CTdnCommand back;
    ASSERT_EQ(back.LoadXmlString(text), S_OK) << text.toStdString();
    EXPECT_EQ(back.GetType(), QStringLiteral("TideCmd_Play"));
}

TEST(FtpCommandFile, AFileThatDoesNotLoadQueuesNothing) {
    QTemporaryDir dir;
    CCmdTransceiver queue;
    const QString files[] = {
        WriteFetched(dir, "1.cmd", "<TdnCommand><Type>TideCmd_Play</Type>"),
        WriteFetched(dir, "2.cmd", "<Other><Type>TideCmd_Play</Type></Other>"),
        WriteFetched(dir, "3.cmd", ""),
        dir.filePath(QStringLiteral("missing.cmd")),
    };
    for (const QString& f : files) EXPECT_LT(QueueFtpCommandFile(queue, f), 0) << f.toStdString();
    EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
