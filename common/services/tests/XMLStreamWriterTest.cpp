// The stream writer against the document the XML helper builds from the same
// calls: the same bytes, and the old file kept whenever a save fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <vector>

#include "ltsupport/FileSizeLimit.h"
#include "zk4common/XMLHelper.h"
#include "zk4common/XMLStreamWriter.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every call goes to a document through the helper and to the stream.
class Both {
public:
    // googletest's ASSERT macros return from the function and can't be used in a constructor,
    // hence EXPECT. The root goes on the stack as the first parent; the stream keeps track of its
    // position by itself.
    Both(const QString& docPath, const QString& streamPath, const char* root) : m_docPath(docPath) {
        XmlNode r;
        EXPECT_EQ(m_doc.CreateXmlDom(nullptr, root, &r), S_OK);
        m_nodes.push_back(r);
        EXPECT_EQ(m_stream.Begin(streamPath, root), S_OK);
    }
    // Compares the two status codes with each other, not with S_OK, so a value that both sides
    // refuse passes as well.
    template <class V>
    void Value(const char* name, const V& v) {
        EXPECT_EQ(m_doc.InsertChildNode(m_nodes.back(), name, nullptr, v), m_stream.InsertChildNode(name, v))
            << name;
    }
    void Word(const char* name, uint32_t v, int form) {
        EXPECT_EQ(m_doc.InsertChildNode(m_nodes.back(), name, nullptr, v, form),
                  m_stream.InsertChildNode(name, v, form));
    }
    void Open(const char* name) {
        XmlNode child;
        ASSERT_EQ(m_doc.InsertChildNode(m_nodes.back(), name, nullptr, "", &child), S_OK);
        m_nodes.push_back(child);
        ASSERT_EQ(m_stream.OpenChildNode(name), S_OK);
    }
    // Adds the indentation before the end tag but leaves the element open, so it belongs after the
    // last child and before Close. After Close the top of the stack would already be the parent.
    void End() {
        ASSERT_EQ(m_doc.EndAddChild(m_nodes.back()), S_OK);
        ASSERT_EQ(m_stream.EndAddChild(), S_OK);
    }
    // The document needs no closing; the stream does.
    void Close() {
        m_nodes.pop_back();
        ASSERT_EQ(m_stream.CloseChildNode(), S_OK);
    }
    // The Close here is for the root, so the test must have closed everything it opened; Commit
    // refuses a stream with an open element.
    void Finish() {
        Close();
        ASSERT_EQ(m_doc.Save(m_docPath), S_OK);
        ASSERT_EQ(m_stream.Commit(), S_OK);
    }

private:
    QString m_docPath;
    CXMLHelper m_doc;
    CXMLStreamWriter m_stream;
    // The open elements from the root to the innermost, whose back is the parent for the next
    // call. It is empty after Finish, so nothing may be added then.
    std::vector<XmlNode> m_nodes;
};

class XMLStream : public ::testing::Test {
protected:
    // Must be declared before the two paths, because members are initialised in order of
    // declaration and both paths are built from it.
    QTemporaryDir dir;
    QString docPath = dir.filePath("document.xml");
    QString streamPath = dir.filePath("stream.xml");

    void ExpectSameBytes() {
        const QByteArray doc = ReadAll(docPath);
        // ReadAll returns an empty array for a file it can't open, so without this check two
        // missing files would count as equal.
        ASSERT_FALSE(doc.isEmpty());
        EXPECT_EQ(ReadAll(streamPath).toStdString(), doc.toStdString());
    }
};

TEST_F(XMLStream, TextsAreEscapedAsTheDocumentWritesThem) {
    Both both(docPath, streamPath, "Texts");
    std::string everyByte;
    // Starts at 1 because a zero byte would end the string. From 0x80 up, a single byte after the
    // x is not valid UTF-8, so the treatment of broken input is compared too.
    for (int c = 1; c < 256; ++c) {
        const char one[3] = {'x', char(c), 0};
        both.Value("Byte", one);
        everyByte += char(c);
    }
    both.Value("All", everyByte.c_str());
    both.Value("Markup", "]]> <a href=\"x\">&amp;</a> 'q'");
    both.Value("Empty", "");
    both.Value("Null", static_cast<const char*>(nullptr));
    const QString texts[] = {
        QString::fromUtf8("Grüße 中文字幕 Ωμέγα 😀"),
        QString(QChar(0xD800)) + "lone",  // no valid UTF-16
        QString::fromUtf16(u"a\0b", 3),   // the text ends at the NUL
        QString(),
        QString("  \t\r\n  "),
    };
    for (const QString& t : texts) both.Value("Text", t);
    both.Finish();
    ExpectSameBytes();
}

TEST_F(XMLStream, ValueFormsAreTheHelpers) {
    Both both(docPath, streamPath, "Values");
    for (int32_t v : {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
        both.Value("Int", v);
    // The 7 is no known form; both sides must deal with it alike. Each form gets both ends of the
    // 32-bit range.
    for (int form : {int(CXMLHelper::kOctal), int(CXMLHelper::kDecimal), int(CXMLHelper::kHex), 7}) {
        both.Word("Word", 0u, form);
        both.Word("Word", 0xFFFFFFFFu, form);
    }
    both.Value("Bool", true);
    both.Value("Bool", false);
    // In fixed notation 1e300 has 301 digits before the point and -1e-9 rounds to a negative zero,
    // so these test the room for digits and the sign as well as the spelling of the special
    // values.
    for (double v : {1.5, -0.0, 1e300, -1e-9, std::nan(""), std::numeric_limits<double>::infinity()})
        both.Value("Double", v);
    for (float v : {40.0f, 0.1f, std::numeric_limits<float>::max()}) both.Value("Float", v);
    both.Value("Wide", std::numeric_limits<int64_t>::min());
    GUID g{};
    ASSERT_TRUE(lt::GuidFromString("6817A7D4-F601-449C-A8DD-6C970FA3329A", g));
    both.Value("Id", g);
    both.Value("Id", GUID{});
    FILETIME date{};
    date.dwLowDateTime = 0x5A6B7C8D;
    date.dwHighDateTime = 0x01D00000;
    both.Value("Time", date);
    FILETIME noDate{};
    noDate.dwHighDateTime = 0xFFFFFFFF;  // no calendar date: neither writes an element
    // Both sides must return the same status here. The stream must not treat this as a lasting
    // failure either, or Commit in Finish would fail.
    both.Value("Time", noDate);
    both.Finish();
    ExpectSameBytes();
}

// Elements with and without children, with and without their closing
// indentation, and deeper than the indentations kept ready.
TEST_F(XMLStream, NestingAndClosingIndentation) {
    Both both(docPath, streamPath, "Tree");
    both.Open("NoChildren");
    both.Close();
    both.Open("OnlyEnd");
    both.End();
    both.Close();
    both.Open("NoEnd");
    both.Value("a", int32_t(1));
    both.Close();
    // The first Level stands two deep and the last one 41 deep, so its line begins with 41 tabs.
    for (int depth = 0; depth < 40; ++depth) {
        both.Open("Deep");
        both.Value("Level", int32_t(depth));
    }
    // Unwinds from the inside out, each round ending and closing the innermost element that is
    // still open.
    for (int depth = 0; depth < 40; ++depth) {
        both.End();
        both.Close();
    }
    both.End();
    both.Finish();
    ExpectSameBytes();

    // A root without children is one empty element.
    const QString empty = dir.filePath("empty.xml");
    CXMLStreamWriter bare;
    ASSERT_EQ(bare.Begin(empty, "Programs"), S_OK);
    EXPECT_FALSE(bare.HasChildren());
    ASSERT_EQ(bare.CloseChildNode(), S_OK);
    ASSERT_EQ(bare.Commit(), S_OK);
    EXPECT_EQ(ReadAll(empty).toStdString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Programs/>\r\n");
}

TEST_F(XMLStream, AFailedSaveLeavesTheOldFile) {
    const QString path = dir.filePath("kept.xml");
    const QByteArray old = "<?xml version=\"1.0\"?>\r\n<Old/>\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    // Compares the whole listing, hidden files included, so that a temporary file left under any
    // name shows. It is called after the blocks, when their writers have been destroyed and have
    // had the chance to clean up.
    const auto onlyTheOldFile = [&] {
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.xml"});
    };

    // A write refused in the middle of the stream.
    {
        CXMLStreamWriter w;
        ASSERT_EQ(w.Begin(path, "Big"), S_OK);
        // The limit is 1572864 bytes. One Line element takes 1016 with its line break, tab and
        // tags, so the limit is reached after some 1550 lines, well before the 4000 of the loop,
        // even if buffering delays the error somewhat.
        lt::test::CFileSizeLimit limit(1536 * 1024);
        ASSERT_TRUE(limit.Set());
        const std::string text(1000, 'x');
        HRESULT hr = S_OK;
        int written = 0;
        for (; written < 4000 && LT_SUCCEEDED(hr); ++written) hr = w.InsertChildNode("Line", text.c_str());
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_LT(written, 4000) << "the failure shows while the stream is written";
        EXPECT_EQ(w.CloseChildNode(), E_FAIL) << "a failure sticks";
        EXPECT_EQ(w.Commit(), E_FAIL);
    }
    onlyTheOldFile();

    // A name that is no XML name.
    {
        CXMLStreamWriter w;
        ASSERT_EQ(w.Begin(path, "Doc"), S_OK);
        EXPECT_EQ(w.InsertChildNode("bad name", int32_t(1)), E_INVALIDARG);
        // The name is fine, but the writer repeats its first error, down to the same code from
        // Commit. A caller may thus check Commit alone.
        EXPECT_EQ(w.InsertChildNode("Good", int32_t(1)), E_INVALIDARG);
        w.CloseChildNode();
        EXPECT_EQ(w.Commit(), E_INVALIDARG);
    }
    onlyTheOldFile();

    // An element left open, and a writer dropped before its commit.
    {
        CXMLStreamWriter w;
        ASSERT_EQ(w.Begin(path, "Doc"), S_OK);
        ASSERT_EQ(w.OpenChildNode("Open"), S_OK);
        ASSERT_EQ(w.CloseChildNode(), S_OK);
        EXPECT_EQ(w.Commit(), E_FAIL) << "the root is still open";
        // Its root is closed, so the commit is the one step lacking. The target must not be
        // touched before that step.
        CXMLStreamWriter dropped;
        ASSERT_EQ(dropped.Begin(path, "Doc"), S_OK);
        ASSERT_EQ(dropped.CloseChildNode(), S_OK);
    }
    onlyTheOldFile();

    CXMLStreamWriter w;
    EXPECT_EQ(w.Begin(QString(), "Doc"), E_POINTER);
    // An XML name can't begin with a digit.
    EXPECT_EQ(w.Begin(path, "1st"), E_INVALIDARG);
    EXPECT_EQ(w.Begin(dir.path(), "Doc"), E_ACCESSDENIED) << "a folder is no file to replace";
    // The plain E_FAIL, and not a code from one of the refused calls above, shows that a failed
    // Begin starts nothing and leaves no error to repeat.
    EXPECT_EQ(w.InsertChildNode("a", int32_t(1)), E_FAIL) << "nothing begun";
    EXPECT_EQ(w.Commit(), E_FAIL);
    onlyTheOldFile();
}

}  // namespace
