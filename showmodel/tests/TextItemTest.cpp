// Text items: duration rules, file gating, and the fingerprint of held text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include "Helpers.h"
#include "ltplatform/iconv/CodePage.h"
#include "zk4common/StdioFileEx.h"

using namespace smtest;

namespace {

TEST(TextItemTest, SingleLineDefaultsAndFileGate) {
    Ptr<IItem> item = MakeItem(ITEM_SINGLELINETEXT);
    Ptr<ISingleLineText> t = As<ISingleLineText>(item);
    EXPECT_EQ(item->IsMultiPic(), 1);
    EXPECT_EQ(item->GetRecordPlay(), 0);
    EXPECT_EQ(MultiPicOf(item)->GetOnePicDuration(), 6000);
    LOGFONTW font;
    EXPECT_EQ(t->GetLogFont(&font), &font);
    EXPECT_EQ(font.lfHeight, 16);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"System");
    EXPECT_EQ(t->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(t->GetSpeed(), 25.0f);
    // Its stored duration shows once it scrolls (not bound to time).
    t->SetIsScroll(1);
    EXPECT_EQ(item->GetDuration(), 300000);
    t->SetIsScroll(0);

    // Not from file: no file for the item's file queries, and no refresh.
    Ptr<IFileSource> src;
    As<IFileItem>(item)->GetFileSource(src.Put());
    src->SetFilePath("/texts/news.txt");
    item->SetNeedUpdate(1);
    EXPECT_EQ(item->GetFileSourceCount(0), 0);
    EXPECT_EQ(item->GetFileSource(src.Put(), 0, 0), lt::E_NOFILEATINDEX);
    EXPECT_EQ(item->GetNeedUpdate(), 0);
    EXPECT_EQ(t->GetNeedUpdate(), 0);
    t->SetIsFromFile(1);
    EXPECT_EQ(item->GetFileSourceCount(0), 1);
    EXPECT_EQ(item->GetFileSource(src.Put(), 0, 0), S_OK);
    EXPECT_EQ(item->GetNeedUpdate(), 1);
}

// The duration follows PlayLenth only for a scroll bound to time; the
// effective time flag is set whenever the item refreshes.
template <class T>
void CheckScrollDurationRule(int32_t kind) {
    Ptr<IItem> item = MakeItem(kind);
    Ptr<T> t = As<T>(item);
    t->SetIsScroll(1);
    EXPECT_EQ(item->IsMultiPic(), 0);
    t->SetIsScrollByTime(1);
    t->SetPlayLenth(60000);
    EXPECT_EQ(item->GetDuration(), 60000);
    t->SetIsScroll(0);
    EXPECT_EQ(item->IsMultiPic(), 1);
    // The stored duration stayed: scrolling again without the time bound
    // plays it.
    t->SetIsScrollByTime(0);
    t->SetIsScroll(1);
    EXPECT_EQ(item->GetDuration(), 60000);

    Ptr<IItem> refreshing = MakeItem(kind);
    Ptr<T> r = As<T>(refreshing);
    r->SetIsScroll(1);
    r->SetPlayLenth(45000);
    EXPECT_EQ(refreshing->GetDuration(), 300000);  // stored time flag 0: unchanged
    refreshing->SetNeedUpdate(1);
    EXPECT_EQ(r->GetIsScrollByTime(), 1);
    EXPECT_EQ(refreshing->GetDuration(), 45000);

    // A copy scrolls the same way and keeps the same rule.
    Ptr<T> copy;
    ASSERT_EQ(refreshing->Clone(T::Iid(), copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->GetIsScroll(), 1);
    EXPECT_EQ(copy->GetPlayLenth(), 45000);
    As<IItem>(copy)->SetNeedUpdate(0);
    EXPECT_EQ(copy->GetIsScrollByTime(), 0);
    t->SetIsScrollByTime(1);
    Ptr<T> timed;
    ASSERT_EQ(item->Clone(T::Iid(), timed.PutVoid()), S_OK);
    EXPECT_EQ(timed->GetIsScrollByTime(), 1);
    timed->SetPlayLenth(7000);
    EXPECT_EQ(As<IItem>(timed)->GetDuration(), 7000);
    EXPECT_EQ(item->GetDuration(), 60000);
}

TEST(TextItemTest, ScrollDurationRule) {
    CheckScrollDurationRule<ISingleLineText>(ITEM_SINGLELINETEXT);
    CheckScrollDurationRule<IMultiLineText>(ITEM_MULTILINETEXT);
}

Ptr<IItem> HeldText(const QString& text) {
    Ptr<IItem> item = MakeItem(ITEM_MULTILINETEXT);
    Ptr<IMultiLineText> t = As<IMultiLineText>(item);
    t->SetSourceType(2);
    t->SetText(text);
    return item;
}

// What the text-mode ANSI file of the text holds, written by the text file
// class itself.
QString FingerprintThroughFile(const QString& text, const QString& folder) {
    const QString path = QDir(folder).filePath("held.txt");
    {
        CStdioFileEx f(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeText);
        EXPECT_TRUE(f.IsOpen());
        f.SeekToEnd();
        f.WriteString(text);
    }
    QString md5;
    EXPECT_TRUE(GetFileMD5(path, md5));
    return md5;
}

TEST(TextItemTest, HeldTextFingerprintIsComputedInMemory) {
    QTemporaryDir dir;
    // A program folder nothing can be written into, root included: a path
    // below a plain file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray oldHome = qgetenv("LUMENTIDE_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("LUMENTIDE_HOME");
    qputenv("LUMENTIDE_HOME", QFile::encodeName(dir.filePath("blocker/home")));
    struct Restore {
        QByteArray value;
        bool set;
        ~Restore() { set ? qputenv("LUMENTIDE_HOME", value) : qunsetenv("LUMENTIDE_HOME"); }
    } restore{oldHome, hadHome};

    const QString text = QString::fromUtf16(u"Line one\nL\u00EFne two \u4E2D\n");
    Ptr<IItem> a = HeldText(text), b = HeldText(text);
    const QString fa = a->GetContentMD5(dir.path());
    EXPECT_FALSE(fa.isEmpty());
    EXPECT_EQ(fa, b->GetContentMD5("/nonexistent"));
    EXPECT_EQ(fa, FingerprintThroughFile(text, dir.path()));
    EXPECT_EQ(fa, GetBytesMD5(QByteArray("Line one\r\nL\xC3\xAFne two \xE4\xB8\xAD\r\n")));

    As<IMultiLineText>(b)->SetText(QString(text).replace(0, 1, "l"));
    EXPECT_NE(b->GetContentMD5(dir.path()), fa);

    // Nothing is written into the program folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo("/proc/self/exe").canonicalPath() + "/weather.tmp"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/weather.tmp"));

    // An empty text is zero bytes, which still have a fingerprint.
    EXPECT_EQ(HeldText("")->GetContentMD5(dir.path()), GetBytesMD5(QByteArray()));
    EXPECT_EQ(GetBytesMD5(QByteArray()), QString("D98C1DD4-008F-04B2-E980-0998ECF8427E"));
}

TEST(TextItemTest, HeldTextFingerprintUsesTheAnsiCodePage) {
    QTemporaryDir dir;
    const uint32_t old = lt::codepage::AnsiCodePage();
    lt::codepage::SetAnsiCodePage(1252);
    const QString text = QString::fromUtf16(u"caf\u00E9 \u2713\n");
    const QString md5 = HeldText(text)->GetContentMD5(dir.path());
    const QString viaFile = FingerprintThroughFile(text, dir.path());
    lt::codepage::SetAnsiCodePage(old);
    EXPECT_EQ(md5, GetBytesMD5(QByteArray("caf\xE9 #\r\n")));
    EXPECT_EQ(md5, viaFile);
}

TEST(TextItemTest, HeldTextFingerprintsDoNotInterfereAcrossThreads) {
    std::vector<QString> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round)
                results[i] = HeldText(QString("text %1").arg(i))->GetContentMD5(QString());
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i], GetBytesMD5(QString("text %1").arg(i).toUtf8())) << i;
}

TEST(TextItemTest, FileTextFingerprintUsesTheFile) {
    QTemporaryDir dir;
    Ptr<IItem> item = MakeItem(ITEM_MULTILINETEXT);
    Ptr<IFileSource> src;
    item->GetFileSource(src.Put(), 0, 0);
    src->SetFilePath(dir.filePath("missing.txt"));
    EXPECT_TRUE(item->GetContentMD5(dir.path()).isEmpty());
}

}  // namespace
