// The text file class: marks, encodings, line ends and code pages.
#include <QFile>
#include <QTemporaryDir>

#include "Helpers.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltsupport/NonRegularFiles.h"
#include "zk4common/StdioFileEx.h"

namespace {

using F = CStdioFileEx;

// Writes the low byte first and adds no mark, so "ab" becomes 61 00 62 00. Callers put FF FE in
// front themselves.
QByteArray Utf16Bytes(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// Restores the process-wide ANSI code page after a test changed it.
class AnsiCodePage {
public:
    // The old page is saved in the initialiser, before the body replaces it.
    explicit AnsiCodePage(uint32_t cp) : m_old(lt::codepage::AnsiCodePage()) {
        lt::codepage::SetAnsiCodePage(cp);
    }
    // Runs on a fatal assertion as well, so later tests do not inherit the changed page.
    ~AnsiCodePage() { lt::codepage::SetAnsiCodePage(m_old); }

private:
    uint32_t m_old;
};

class StdioFileExTest : public testing::Test {
protected:
    // The file closes when f goes out of scope, so the bytes are on disk when the caller opens the
    // path. A fatal assertion is not possible in a function that returns a value.
    QString Write(const char* name, const QByteArray& bytes) {
        QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opened without text mode, so line ends and marks show up exactly as stored.
    QByteArray Read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Collects lines until ReadString reports the end. An empty line counts as a line and does not
    // stop the loop.
    QStringList Lines(CStdioFileEx& f) {
        QStringList lines;
        QString line;
        while (f.ReadString(line)) lines << line;
        return lines;
    }
    QTemporaryDir m_dir;
};

TEST_F(StdioFileExTest, ReadsByTheMark) {
    struct Case {
        const char* name;
        QByteArray bytes;
        uint32_t flags;
        int32_t encoding;
        // Whether the class ends up in binary mode. The UTF-16 file does, although it is opened
        // with typeText.
        bool binary;
        QStringList lines;
    };
    const QString umlaut = QString::fromUtf8("w\xC3\xB6rld");
    const Case cases[] = {
        {"utf16le",
         QByteArray("\xFF\xFE") + Utf16Bytes("ab\r\n" + umlaut),
         F::modeRead | F::typeText,
         F::kUtf16,
         true,
         {"ab", umlaut}},
        {"utf8_mark",
         "\xEF\xBB\xBF"
         "ab\r\n\r\nw\xC3\xB6rld\r\n",
         F::modeRead | F::typeText,
         F::kUtf8,
         false,
         {"ab", "", umlaut}},
        {"utf8_flag_no_mark",
         "ab\nw\xC3\xB6rld",
         F::modeRead | F::typeText | F::modeUTF8,
         F::kUtf8,
         false,
         {"ab", umlaut}},
        // A big-endian mark is not recognised: the file is ANSI text (UTF-8
        // by default here), its first bytes replaced as invalid.
        {"utf16be",
         QByteArray("\xFE\xFF\0a\0b", 6),
         F::modeRead | F::typeText,
         F::kAnsi,
         false,
         {QString::fromUtf16(u"\uFFFD\uFFFD")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.bytes);
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(path, c.flags));
        // The mark in the file decides over the flags; modeUTF8 matters for the file that has no
        // mark.
        EXPECT_EQ(f.GetEncoding(), c.encoding);
        EXPECT_EQ(f.IsTextMode(), !c.binary);
        // For utf16be just the two mark bytes appear, each as U+FFFD; the zero byte after them and
        // what follows do not reach the line.
        EXPECT_EQ(Lines(f), c.lines);
        QString line = "kept";
        EXPECT_FALSE(f.ReadString(line));
    }
}

TEST_F(StdioFileExTest, WritesOneMarkInTheChosenEncoding) {
    const QString u16 = m_dir.filePath("out16.txt");
    {
        // The inner scope closes the file before its bytes are read back.
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(u16, F::modeCreate | F::modeWrite | F::typeBinary | F::modeUnicode));
        EXPECT_TRUE(f.WriteString("a"));
        EXPECT_TRUE(f.WriteString("b"));
    }
    // Two writes, one mark: FF FE, then 61 00 and 62 00. The length 6 is given because the text
    // contains zero bytes, and the literal is split so that the letter a is not taken as part of
    // the hex escape.
    EXPECT_EQ(Read(u16), QByteArray("\xFF\xFE"
                                    "a\0b\0",
                                    6));

    const QString u8 = m_dir.filePath("out8.txt");
    {
        CStdioFileEx f(u8, F::modeCreate | F::modeWrite | F::typeText | F::modeUTF8);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.WriteString(QString::fromUtf8("\xC3\xA4\n")));
        EXPECT_TRUE(f.WriteString("z"));
    }
    // In text mode the line feed is written as CR LF, and the mark stands once at the start
    // although there were two writes.
    EXPECT_EQ(Read(u8), QByteArray("\xEF\xBB\xBF\xC3\xA4\r\nz"));

    // Read back through the class: the mark is found and dropped.
    CStdioFileEx back(u8, F::modeRead | F::typeText);
    QString line;
    ASSERT_TRUE(back.ReadString(line));
    EXPECT_EQ(line, QString::fromUtf8("\xC3\xA4"));
}

TEST_F(StdioFileExTest, AnsiWritesDefaultCharacterForWhatTheCodePageLacks) {
    const QString path = m_dir.filePath("ansi.txt");
    {
        CStdioFileEx f(path, F::modeCreate | F::modeWrite | F::typeText);
        // Set before the first write, as it governs how the text is converted.
        f.SetCodePage(1252);
        EXPECT_TRUE(f.WriteString(QString::fromUtf16(u"a\u20AC\u2713\U0001F600z")));
    }
    // The euro sign is 0x80 in 1252; the check mark and the emoji are not there.
    EXPECT_EQ(Read(path), QByteArray("a\x80##z"));
}

TEST_F(StdioFileExTest, Cp936FileReadsWithTheAnsiCodePageSetTo936) {
    // Has to be in place before the files are used, since neither of them is given a code page of
    // its own.
    AnsiCodePage cp(936);
    const QString path = Write("gbk.txt", "\xD6\xD0\xCE\xC4\r\nabc\r\n");
    CStdioFileEx f(path, F::modeRead | F::typeText);
    EXPECT_EQ(Lines(f), (QStringList{QString::fromUtf16(u"\u4E2D\u6587"), "abc"}));

    // And writes back the same bytes.
    const QString out = m_dir.filePath("gbk-out.txt");
    {
        CStdioFileEx w(out, F::modeCreate | F::modeWrite | F::typeText);
        w.WriteString(QString::fromUtf16(u"\u4E2D\u6587\nabc\n"));
    }
    // The text was written with bare line feeds, and text mode restores the CR LF of the source.
    EXPECT_EQ(Read(out), Read(path));
}

TEST_F(StdioFileExTest, LongAnsiLinesComeBackInPieces) {
    const QString path = Write("long.txt", QByteArray(5000, 'x') + "\n");
    CStdioFileEx f(path, F::modeRead | F::typeText);
    QString a, b;
    ASSERT_TRUE(f.ReadString(a));
    ASSERT_TRUE(f.ReadString(b));
    // One call returns at most 4095 characters of a long line; the next goes on where it stopped
    // and gives the other 905, without the line end.
    EXPECT_EQ(a.size(), 4095);
    EXPECT_EQ(b.size(), 5000 - 4095);
}

TEST_F(StdioFileExTest, OpenFailureAndStaticConversions) {
    CStdioFileEx f;
    int err = 0;
    EXPECT_EQ(f.Open(m_dir.filePath("none/missing.txt"), F::modeRead | F::typeText, &err), 0);
    // The reason for the failure arrives as an errno value.
    EXPECT_EQ(err, ENOENT);
    QString line;
    // After a failed open, reading and writing report failure as well.
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_FALSE(f.WriteString("x"));
    // Only a regular file opens: a pipe (read or written) would block for good.
    for (const auto& [what, path] : lt::testsupport::NonRegularFiles(m_dir.path())) {
        SCOPED_TRACE(what);
        for (uint32_t mode : {uint32_t(F::modeRead), uint32_t(F::modeWrite)}) {
            // A new object for each attempt, so its state comes from this open alone.
            CStdioFileEx special;
            EXPECT_EQ(special.Open(path, mode | F::typeText, &err), 0);
            EXPECT_FALSE(special.IsOpen());
        }
    }

    // Three bytes of text and one for the terminating zero.
    EXPECT_EQ(F::GetRequiredMultiByteLengthForUnicodeString(u"abc", 65001), 4);
    char buf[8];
    // The returned length leaves out the terminating zero: two characters, one byte each in 1252.
    EXPECT_EQ(F::GetMultiByteStringFromUnicodeString(u"\u00E4b", buf, sizeof buf, 1252), 2);
    EXPECT_EQ(QByteArray(buf), QByteArray("\xE4"
                                          "b"));
    // Ten characters do not fit into eight bytes, and the answer is 0, not the length of a
    // shortened text.
    EXPECT_EQ(F::GetMultiByteStringFromUnicodeString(u"abcdefghij", buf, sizeof buf, 65001), 0);
    EXPECT_EQ(F::GetMultiByteStringFromUnicodeString(nullptr, buf, sizeof buf, 65001), 0);
    char16_t wide[8];
    EXPECT_EQ(F::GetUnicodeStringFromMultiByteString("\xE4"
                                                     "b",
                                                     wide, 8, 1252),
              2);
    EXPECT_EQ(wide[0], u'\u00E4');
    EXPECT_EQ(wide[2], u'\0');
    // Three characters need four places with the terminating zero, so a buffer of three is
    // refused.
    EXPECT_EQ(F::GetUnicodeStringFromMultiByteString("abc", wide, 3, 65001), 0);
}

}  // namespace

namespace {

TEST(CodePageTest, InvalidInputAndUnknownCodePages) {
    std::u16string wide;
    // A stray continuation byte and a truncated sequence become U+FFFD.
    ASSERT_TRUE(
        lt::codepage::ToUtf16("a\x80"
                              "b\xE4\xB8",
                              5, 65001, wide));
    // The five input bytes give four characters: the stray 80 becomes one U+FFFD, and the
    // unfinished pair E4 B8 together becomes one more.
    EXPECT_EQ(wide, u"a\uFFFDb\uFFFD");
    std::string bytes;
    bool usedDefault = false;
    // D800 is half of a surrogate pair with no partner, so it is written as U+FFFD in UTF-8 and
    // reported as a replacement.
    ASSERT_TRUE(lt::codepage::FromUtf16(u"x\xD800y", 3, 65001, bytes, &usedDefault));
    EXPECT_EQ(bytes, "x\xEF\xBF\xBDy");
    EXPECT_TRUE(usedDefault);
    ASSERT_TRUE(lt::codepage::FromUtf16(u"\U0001F600", 2, 936, bytes, &usedDefault));
    EXPECT_EQ(bytes, "#");  // one character, one default character
    EXPECT_FALSE(lt::codepage::ToUtf16("a", 1, 12345, wide));
    // The text from the earlier conversion is cleared, so a failed call leaves no old result
    // behind.
    EXPECT_TRUE(wide.empty());
    EXPECT_FALSE(lt::codepage::IsSupported(12345));
    EXPECT_TRUE(lt::codepage::IsSupported(936));
    // This value stands for the current ANSI code page and resolves to whatever that is set to.
    EXPECT_EQ(lt::codepage::Resolve(0xFFFFFFFF), lt::codepage::AnsiCodePage());
}

}  // namespace
