// Content fingerprints, checked against md5sum over the sampled blocks.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <thread>

#include "Helpers.h"

namespace {

QByteArray RandomBytes(qsizetype n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(gen.generate() & 0xFF);
    return b;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// md5sum's hex digest of a file, put into the identifier form: the first
// four bytes and the next two pairs reversed.
QString ExpectedFromMd5sum(const QString& path) {
    QProcess p;
    p.start("md5sum", {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "md5sum failed";
    const QByteArray hex = p.readAllStandardOutput().left(32).toUpper();
    auto pick = [&](std::initializer_list<int> bytes) {
        QByteArray out;
        for (int i : bytes) out += hex.mid(i * 2, 2);
        return QString::fromLatin1(out);
    };
    return pick({3, 2, 1, 0}) + "-" + pick({5, 4}) + "-" + pick({7, 6}) + "-" + pick({8, 9}) + "-" +
           pick({10, 11, 12, 13, 14, 15});
}

// The bytes the fingerprint reads: everything up to 1 MiB, above that the
// 1024-byte blocks at multiples of size / 1024.
QByteArray SampledBlocks(const QByteArray& content) {
    const qsizetype size = content.size();
    if (size <= 1048576) return content;
    QByteArray out;
    for (qsizetype pos = 0; pos < size; pos += size / 1024) out += content.mid(pos, 1024);
    return out;
}

TEST(FingerprintTest, AbcHasTheDocumentedText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("abc.txt");
    ASSERT_TRUE(WriteFile(path, "abc"));
    QString md5;
    ASSERT_TRUE(GetFileMD5(path, md5));
    EXPECT_EQ(md5, QString("98500190-D23C-B04F-D696-3F7D28E17F72"));
    EXPECT_EQ(GetBytesMD5("abc"), md5);
}

TEST(FingerprintTest, LargeFilesAreSampledAsAnIndependentDigestSays) {
    QTemporaryDir dir;
    // Whole, whole at the limit, sampled from one byte more, and a size whose
    // stride skips bytes between blocks.
    for (qsizetype size :
         {qsizetype(0), qsizetype(5000), qsizetype(1048576), qsizetype(1048577), qsizetype(3000000)}) {
        const QByteArray content = RandomBytes(size, quint32(size) + 7);
        const QString path = dir.filePath(QString("content-%1.bin").arg(size));
        const QString sampled = dir.filePath(QString("sampled-%1.bin").arg(size));
        ASSERT_TRUE(WriteFile(path, content));
        ASSERT_TRUE(WriteFile(sampled, SampledBlocks(content)));
        QString md5;
        ASSERT_TRUE(GetFileMD5(path, md5)) << size;
        EXPECT_EQ(md5, ExpectedFromMd5sum(sampled)) << size;
        EXPECT_EQ(GetBytesMD5(content), md5) << size;
        // 1048577 bytes are sampled with a stride of 1024: every byte still counts.
        if (size == 3000000) {
            EXPECT_NE(md5, ExpectedFromMd5sum(path)) << "sampling must skip bytes";
        }
    }
}

TEST(FingerprintTest, StoredBackslashPathsAreOpened) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(WriteFile(dir.filePath("sub/a.bin"), "abc"));
    QString md5;
    ASSERT_TRUE(GetFileMD5(dir.path() + "\\sub\\a.bin", md5));
    EXPECT_EQ(md5, QString("98500190-D23C-B04F-D696-3F7D28E17F72"));
}

TEST(FingerprintTest, UnreadableFileGivesNoFingerprint) {
    QTemporaryDir dir;
    QString md5 = "untouched";
    EXPECT_FALSE(GetFileMD5(dir.filePath("missing"), md5));
    EXPECT_FALSE(GetFileMD5(QString(), md5));
    EXPECT_FALSE(GetFileMD5(dir.path(), md5));
    EXPECT_EQ(md5, QString("untouched"));
}

// A path a project names may be a device that never ends or a pipe whose
// open blocks: no fingerprint, at once. Each runs on a thread of its own so
// that a regression fails here instead of hanging the suite.
TEST(FingerprintTest, DevicesAndPipesGiveNoFingerprint) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QString("/dev/zero"), fifo}) {
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> result = done->get_future();
        std::thread([path, done] {
            QString md5;
            done->set_value(GetFileMD5(path, md5));
        }).detach();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path.toStdString();
        EXPECT_FALSE(result.get()) << path.toStdString();
    }
}

}  // namespace
