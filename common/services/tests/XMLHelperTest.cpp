/*
 * Exercises CXMLHelper from the outside: building, saving, loading, looking up, changing and
 * refusing. The tests create or load a document through a helper, keep XmlNode handles into it,
 * and compare text, file bytes, status codes and output values with fixed expectations, or with
 * pugixml's own answers where lookups are concerned. Many output variables are seeded before a
 * call, so that a value left alone can be told from one that was written. Line breaks and tabs are
 * text inside the tree, put there by InsertChildNode and EndAddChild, so the expected strings
 * depend on which nodes were ended. The value tests share a fixture that gives them a fresh
 * document with a root r.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "zk4common/XMLHelper.h"

namespace {

// A file that can't be opened gives the same empty array as an empty file, so two missing files
// would compare equal. Callers therefore assert the saves before they compare.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// InsertChildNode puts a line break and one tab per level before the new element, and EndAddChild
// does the same before the parent's end tag. For PlayParam, at level 1, that means FpsSel after
// two tabs and </PlayParam> after one.
TEST(XMLHelper, WritesOneLinePerElementWithTabs) {
    CXMLHelper xml;
    XmlNode root, child;
    // With a null declaration the helper supplies version 1.0 and utf-8 itself; the second half of
    // the test passes its own and gets just that, without an encoding.
    ASSERT_EQ(xml.CreateXmlDom(nullptr, "sysConfig", &root), S_OK);
    ASSERT_EQ(xml.InsertChildNode(root, "Language", nullptr, "Auto"), S_OK);
    ASSERT_EQ(xml.InsertChildNode(root, "PlayParam", nullptr, "", &child), S_OK);
    ASSERT_EQ(xml.InsertChildNode(child, "FpsSel", nullptr, int32_t(-1)), S_OK);
    // Has to come after the last child of PlayParam is in, as the text it adds stands where the
    // end tag follows.
    ASSERT_EQ(xml.EndAddChild(child), S_OK);
    ASSERT_EQ(xml.EndAddChild(root), S_OK);
    QString text;
    ASSERT_EQ(xml.GetXMLString(&text), S_OK);
    EXPECT_EQ(text.toStdString(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sysConfig>\r\n\t<Language>Auto</Language>\r\n"
              "\t<PlayParam>\r\n\t\t<FpsSel>-1</FpsSel>\r\n\t</PlayParam>\r\n</sysConfig>\r\n");

    // Without EndAddChild the end tag follows the last child directly.
    CXMLHelper bare;
    ASSERT_EQ(bare.CreateXmlDom("version=\"1.0\"", "r", &root), S_OK);
    ASSERT_EQ(bare.InsertChildNode(root, "a", nullptr, int32_t(1)), S_OK);
    ASSERT_EQ(bare.GetXMLString(&text), S_OK);
    EXPECT_EQ(text.toStdString(), "<?xml version=\"1.0\"?>\r\n<r>\r\n\t<a>1</a></r>\r\n");
}

TEST(XMLHelper, LoadKeepsIndentationAndSaveIsAtomicAndStable) {
    QTemporaryDir dir;
    const QString first = dir.filePath("a.xml"), second = dir.filePath("b.xml");
    {
        // The writing helper ends with this block, so what is loaded below comes from the file and
        // not from a tree still in memory.
        CXMLHelper xml;
        XmlNode root, sect;
        ASSERT_EQ(xml.CreateXmlDom(nullptr, "Programs", &root), S_OK);
        ASSERT_EQ(xml.InsertChildNode(root, "Program", nullptr, "", &sect), S_OK);
        // Holds characters that must be escaped in XML text as well as letters outside ASCII, so
        // the name compared further down proves both survive the way through the file.
        ASSERT_EQ(xml.InsertChildNode(sect, "Name", nullptr, QString("Grüße <&> \"x\"")), S_OK);
        ASSERT_EQ(xml.EndAddChild(sect), S_OK);
        ASSERT_EQ(xml.EndAddChild(root), S_OK);
        ASSERT_EQ(xml.Save(first), S_OK);
    }
    CXMLHelper xml;
    XmlNode root;
    ASSERT_EQ(xml.Load(first, &root), S_OK);
    EXPECT_STREQ(root.name(), "Programs");
    QString name;
    XmlNode program;
    ASSERT_EQ(xml.GetChildNode(root, "Program", &program), S_OK);
    ASSERT_EQ(xml.GetChildValue(program, "Name", &name), S_OK);
    EXPECT_EQ(name, "Grüße <&> \"x\"");
    ASSERT_EQ(xml.Save(second), S_OK);
    // Equal bytes mean that Load kept the whitespace between elements and that Save added none of
    // its own; otherwise each round would shift the indentation.
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    EXPECT_TRUE(ReadAll(first).contains("\r\n\t\t<Name>"));
    // Counts a.xml and b.xml, so it has to stand before annotated.xml is written into the same
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file may stay behind";

    // Comments and processing instructions are part of the document: a load
    // and a save keep them where they stood.
    const QString annotated = dir.filePath("annotated.xml");
    {
        // The file is closed when this block ends, which puts the buffered bytes on disk before
        // Load reads them.
        QFile f(annotated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- kept -->\r\n<r>\r\n\t<?app hint?>\r\n"
            "\t<a>1<!-- inside -->2</a>\r\n</r>\r\n");
    }
    CXMLHelper commented;
    ASSERT_EQ(commented.Load(annotated, &root), S_OK);
    // The comment splits the text of a into two nodes, "1" and "2". They must be joined before the
    // number is read: taking the first text node alone would give 1.
    int32_t twelve = 0;
    EXPECT_EQ(commented.GetChildValue(root, "a", &twelve), S_OK);
    EXPECT_EQ(twelve, 12) << "a comment is no part of an element's text";
    // Writes over the b.xml of the first half, so this also covers a save onto an existing file.
    ASSERT_EQ(commented.Save(second), S_OK);
    EXPECT_EQ(ReadAll(second).toStdString(), ReadAll(annotated).toStdString());

    // The string form drops whitespace-only text.
    CXMLHelper fromText;
    QString text;
    ASSERT_EQ(fromText.LoadXMLString(QString::fromUtf8(ReadAll(first)), &root), S_OK);
    ASSERT_EQ(fromText.GetXMLString(&text), S_OK);
    // In the file the tabs stand between elements and not in a value, so once whitespace-only text
    // is dropped no tab can be left.
    EXPECT_FALSE(text.contains("\t"));
}

TEST(XMLHelper, SavesInTheDeclaredEncoding) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.xml");
    CXMLHelper xml;
    XmlNode root;
    ASSERT_EQ(xml.CreateXmlDom("version=\"1.0\" encoding=\"UTF-16\"", "r", &root), S_OK);
    // The third argument is the element's namespace; it is stored as an xmlns attribute, which is
    // what the last line of the test reads back.
    ASSERT_EQ(xml.InsertChildNode(root, "n", "urn:lumentide", QString("Größe")), S_OK);
    ASSERT_EQ(xml.Save(path), S_OK);
    // Looks at the raw bytes because a load alone would also succeed if Save and Load agreed on
    // some other encoding. FF FE is the byte order mark of little-endian UTF-16.
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
    CXMLHelper back;
    ASSERT_EQ(back.Load(path, &root), S_OK);
    QString text;
    EXPECT_EQ(back.GetChildValue(root, "n", &text), S_OK);
    EXPECT_EQ(text, "Größe");
    XmlNode n;
    ASSERT_EQ(back.GetChildNode(root, "n", &n), S_OK);
    EXPECT_STREQ(n.attribute("xmlns").value(), "urn:lumentide");
}

// A file in a declared code page reads as text in it and saves back as UTF-8
// that says so; the code pages' names in their usual spellings.
TEST(XMLHelper, ReadsTheDeclaredCodePageAndSavesUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cp.xml");
    // The same path serves each case, so the old content is truncated away. The file closes when
    // the lambda returns, before the caller loads it; a short write counts as failure.
    const auto WriteAll = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Each row has the same text twice, in the named encoding and in UTF-8. Some literals are
    // split before the letter e because e is a hex digit and would otherwise be taken into the
    // escape in front of it.
    const struct {
        const char* encoding;
        QByteArray bytes;
        const char* utf8;
    } cases[] = {{"gb2312", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"GBK", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"Big5", "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
                 {"Shift_JIS", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
                 {"windows-1252",
                  "Gr\xF6\xDF"
                  "e",
                  "Gr\xC3\xB6\xC3\x9F"
                  "e"},
                 {"ISO-8859-5", "\xB4\xD0", "\xD0\x94\xD0\xB0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // The declaration is written in single quotes, while the saved one is expected in double
        // quotes with utf-8: Save writes a new declaration instead of passing the old one through.
        ASSERT_TRUE(WriteAll(path, "<?xml version='1.0' encoding='" + QByteArray(c.encoding) +
                                       "'?>\r\n<r><n>" + c.bytes + "</n></r>"));
        CXMLHelper xml;
        XmlNode root;
        ASSERT_EQ(xml.Load(path, &root), S_OK);
        QString text;
        EXPECT_EQ(xml.GetChildValue(root, "n", &text), S_OK);
        EXPECT_EQ(text, QString::fromUtf8(c.utf8));
        // Overwrites the very file that was loaded, so the declaration and the text have to change
        // together; old bytes under a utf-8 declaration would be unreadable.
        ASSERT_EQ(xml.Save(path), S_OK);
        const QByteArray saved = ReadAll(path);
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("<n>" + QByteArray(c.utf8) + "</n>")) << saved.toStdString();
    }
    ASSERT_TRUE(WriteAll(path, "<?xml version=\"1.0\" encoding=\"x-unknown\"?><r/>"));
    CXMLHelper unknown;
    // Capturing must begin before Load, which reports the name it doesn't know on stderr. The call
    // that fetches the text also ends the capture, so nothing that could leave the test early may
    // come between them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(unknown.Load(path), S_FALSE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("x-unknown"), std::string::npos);
}

TEST(XMLHelper, WholeTextOfDeepAndMixedContent) {
    CXMLHelper xml;
    XmlNode root;
    // Text is gathered in document order through nested elements and CDATA alike: a, b, c, d, e.
    // Asking the root gives the same, as the empty f adds nothing.
    ASSERT_EQ(xml.LoadXMLString("<r><e>a<b>b<c>c</c></b><![CDATA[d]]>e</e><f/></r>", &root), S_OK);
    QString text;
    EXPECT_EQ(xml.GetChildValue(root, "e", &text), S_OK);
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(xml.GetNodeValue(root, &text), S_OK);
    EXPECT_EQ(text, "abcde");

    // Far deeper than any stack would take recursively.
    const int depth = 200000;
    QString deep = "<r><e>";
    for (int i = 0; i < depth; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < depth; ++i) deep += "</a>";
    deep += "</e></r>";
    CXMLHelper big;
    ASSERT_EQ(big.LoadXMLString(deep, &root), S_OK);
    EXPECT_EQ(big.GetChildValue(root, "e", &text), S_OK);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(big.GetXMLString(&text), S_OK);
    EXPECT_EQ(text.size(), deep.size() + 2);  // no declaration; the root line ends in CR LF
}

// Walks one helper through its states: without a document, with an empty one after a failed load,
// and with a loaded one. The order of the calls matters, since each expectation rests on the state
// the previous call left.
TEST(XMLHelper, DocumentStateRules) {
    QTemporaryDir dir;
    CXMLHelper xml;
    XmlNode root;
    EXPECT_EQ(xml.Close(), S_FALSE);
    EXPECT_EQ(xml.GetXMLRoot(&root), E_FAIL);
    EXPECT_EQ(xml.Save(dir.filePath("x.xml")), E_FAIL);
    EXPECT_EQ(xml.CreateXmlDom(nullptr, nullptr, &root), E_POINTER);
    // A refused creation leaves the helper without a document, as the Load that follows is not
    // turned away for holding one.
    EXPECT_EQ(xml.CreateXmlDom(nullptr, "bad name", &root), E_INVALIDARG);

    // A failed load still leaves an empty document behind, so the helper refuses the next Load
    // with E_FAIL until Close has been called. S_FALSE says that the file gave nothing, E_FAIL
    // that the call was not allowed.
    EXPECT_EQ(xml.Load(dir.filePath("missing.xml"), &root), S_FALSE);
    EXPECT_EQ(xml.Load(dir.filePath("missing.xml"), &root), E_FAIL) << "holds an (empty) document now";
    EXPECT_EQ(xml.Close(), S_OK);

    QFile broken(dir.filePath("broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<?xml version=\"1.0\"?><a><b></a>");
    // Must be closed before the load, or the buffered bytes might not be in the file yet.
    broken.close();
    // Emptied so that a node from an earlier call can't be taken for one set by the load that
    // fails.
    root = XmlNode();
    EXPECT_EQ(xml.Load(broken.fileName(), &root), S_FALSE);
    EXPECT_FALSE(root);
    ASSERT_EQ(xml.Close(), S_OK);

    EXPECT_EQ(xml.LoadXMLString("<a><b/></a>", &root), S_OK);
    // A second LoadXMLString on a helper that holds a document answers S_FALSE, where Load answers
    // E_FAIL. It leaves both the document and the caller's root alone, which is why root is still
    // named a.
    EXPECT_EQ(xml.LoadXMLString("<c/>", &root), S_FALSE);
    EXPECT_STREQ(root.name(), "a");
    // An empty path and an empty parent node are reported like null pointers, although the helper
    // does hold a document here.
    EXPECT_EQ(xml.Save(QString()), E_POINTER);
    EXPECT_EQ(xml.GetChildNode(XmlNode(), "b", &root), E_POINTER);
}

TEST(XMLHelper, CopiesShareOneDocument) {
    XmlNode root;
    // On the heap so that it can be destroyed while the copy lives on. The document belongs to the
    // helpers together and must last until the last of them is gone.
    auto* original = new CXMLHelper;
    ASSERT_EQ(original->CreateXmlDom(nullptr, "r", &root), S_OK);
    CXMLHelper copy(*original);
    CXMLHelper& alias = copy;
    copy = alias;  // self-assignment keeps the shared document
    ASSERT_EQ(copy.InsertChildNode(root, "fromCopy", nullptr, int32_t(7)), S_OK);
    int32_t v = 0;
    EXPECT_EQ(original->GetChildValue(root, "fromCopy", &v), S_OK);
    EXPECT_EQ(v, 7);
    // The root handle came from the deleted helper, yet must stay valid because copy still keeps
    // the document alive.
    delete original;
    // Reset so that the 7 has to be read again and can't be left over from the first read.
    v = 0;
    EXPECT_EQ(copy.GetChildValue(root, "fromCopy", &v), S_OK);
    EXPECT_EQ(v, 7);
}

// Six elements of twenty fields each (more than an index is kept for),
// with a repeated field, a processing instruction named like a field and an
// unknown element, and one small element.
std::string ManyFields() {
    // Field f of element e holds e * 100 + f, so a lookup that lands in the wrong element shows at
    // once: f3 of e2 is 203. The second f3 stands behind f11 and must never win over the first.
    std::string xml = "<r>";
    for (int e = 0; e < 6; ++e) {
        xml += "<e" + std::to_string(e) + ">";
        for (int f = 0; f < 20; ++f) {
            if (f == 5) xml += "<?f5 instruction?>";
            if (f == 12) xml += "<f3>repeat</f3><unknown>u</unknown>";
            xml += "<f" + std::to_string(f) + ">" + std::to_string(e * 100 + f) + "</f" + std::to_string(f) +
                   ">";
        }
        xml += "</e" + std::to_string(e) + ">";
    }
    // In b the text is spread over CDATA, plain text and a nested element. The helper reads it as
    // xyz, while pugixml's child_value stops at the first piece, x.
    return xml + "<small><a>1</a><b><![CDATA[x]]>y<i>z</i></b><a>2</a></small></r>";
}

// Whatever order fields are asked for in, the answer is pugixml's own first
// child of that name, also after changes through any helper of the document.
TEST(XMLHelper, ChildLookupsFindTheFirstOfTheirNameInAnyOrder) {
    CXMLHelper xml;
    XmlNode root;
    ASSERT_EQ(xml.LoadXMLString(QString::fromStdString(ManyFields()), &root), S_OK);
    // Names found in small alone, in the large elements alone, or nowhere. With the twenty fields
    // added below this makes 25 names.
    std::vector<std::string> names = {"a", "b", "missing", "unknown", ""};
    for (int f = 0; f < 20; ++f) names.push_back("f" + std::to_string(f));
    std::vector<XmlNode> parents;
    for (XmlNode c = root.first_child(); c; c = c.next_sibling()) parents.push_back(c);

    // Captures names and parents by reference, so a name added later is asked for in the next
    // round. The nodes stay those of xml's document whichever helper is passed as reader. One
    // round with 25 names and 7 parents makes 3 * 25 * 7 = 525 lookups.
    auto expectAsPugixml = [&](const CXMLHelper& reader, const char* when) {
        // In writing order, backwards, and hopping between elements.
        for (int pass = 0; pass < 3; ++pass)
            for (size_t k = 0; k < names.size(); ++k)
                for (size_t p = 0; p < parents.size(); ++p) {
                    // The passes defeat an index that merely guesses the next field. In the third,
                    // k = 1 and p = 2 give name (7 + 2) % 25 = 9, which is f4, and parent (10 + 1)
                    // % 7 = 4, which is e4; the next step moves to another element.
                    const size_t n = pass == 1   ? names.size() - 1 - k
                                     : pass == 2 ? (k * 7 + p) % names.size()
                                                 : k;
                    const char* name = names[n].c_str();
                    const XmlNode parent = parents[pass == 2 ? (p * 5 + k) % parents.size() : p];
                    XmlNode found;
                    const HRESULT hr = reader.GetChildNode(parent, name, &found);
                    const XmlNode want = parent.child(name);
                    EXPECT_EQ(hr, want ? S_OK : S_FALSE) << when << " " << parent.name() << "/" << name;
                    EXPECT_EQ(found, want) << when << " " << parent.name() << "/" << name;
                    QString text;
                    // pugixml's child() goes by name whatever the kind of node, so for f5 it may
                    // find the processing instruction; text is compared for elements alone.
                    if (want && want.type() == pugi::node_element) {
                        EXPECT_EQ(reader.GetChildValue(parent, name, &text), S_OK);
                        EXPECT_EQ(text.toStdString(),
                                  std::string(names[n] == "b" ? "xyz" : want.child_value()))
                            << when << " " << name;
                    }
                }
    };
    expectAsPugixml(xml, "loaded");
    std::vector<XmlNode> list;
    EXPECT_EQ(xml.GetChildNodeList(parents[2], "f3", &list), S_OK);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[1].child_value(), "repeat");

    // By now xml has answered lookups in all these elements. Whatever it remembers of them must
    // give way when the shared document is changed through copy.
    CXMLHelper copy(xml);
    // Takes away the first f3, so the later one, holding "repeat", becomes the answer for e0.
    ASSERT_EQ(copy.RemoveChildNode(parents[0], "f3"), S_OK);
    // Appended behind the f0 already there, so the first f0 of e1 must still be the one found.
    ASSERT_EQ(copy.InsertChildNode(parents[1], "f0", nullptr, "appended"), S_OK);
    ASSERT_EQ(copy.InsertChildNode(parents[1], "late", nullptr, "new"), S_OK);
    ASSERT_EQ(copy.RemoveChildNodeList(parents[2], "f7"), S_OK);
    ASSERT_EQ(copy.SetNodeValue(parents[3], "text only"), S_OK);
    names.push_back("late");
    expectAsPugixml(xml, "changed through a copy");
    QString text;
    EXPECT_EQ(xml.GetChildValue(parents[0], "f3", &text), S_OK);
    EXPECT_EQ(text, "repeat");
    EXPECT_EQ(xml.GetChildValue(parents[1], "late", &text), S_OK);
    EXPECT_EQ(text, "new");

    // A node of another document is read as it stands now.
    CXMLHelper other;
    // Needs a document of its own, since a helper without one refuses to read at all, even from
    // valid nodes.
    ASSERT_EQ(other.LoadXMLString(QString::fromStdString(ManyFields())), S_OK);
    expectAsPugixml(other, "another document's nodes");
    // The change is made through xml, in xml's document, after other has read the same nodes.
    // Nothing changed in other's own document, so other can't take that as a sign that what it
    // remembers still holds.
    ASSERT_EQ(xml.RemoveChildNode(parents[4], "f9"), S_OK);
    expectAsPugixml(other, "another document changed");
}

// Indentation follows a node's depth also after nodes were removed and for
// nodes of another document written through this helper.
TEST(XMLHelper, IndentsByDepthAfterRemovalsAndAcrossDocuments) {
    CXMLHelper xml;
    XmlNode root, a, c, d;
    ASSERT_EQ(xml.CreateXmlDom("version=\"1.0\"", "r", &root), S_OK);
    ASSERT_EQ(xml.InsertChildNode(root, "a", nullptr, "", &a), S_OK);
    ASSERT_EQ(xml.InsertChildNode(a, "b", nullptr, int32_t(0)), S_OK);
    // Removes the element but not the whitespace before it, which is why the expected text has a
    // line with a lone tab above c. The levels of c, d and e must come out as 1, 2 and 3
    // regardless.
    ASSERT_EQ(xml.RemoveChildNode(root, "a"), S_OK);
    ASSERT_EQ(xml.InsertChildNode(root, "c", nullptr, "", &c), S_OK);
    ASSERT_EQ(xml.InsertChildNode(c, "d", nullptr, "", &d), S_OK);
    ASSERT_EQ(xml.InsertChildNode(d, "e", nullptr, int32_t(1)), S_OK);
    ASSERT_EQ(xml.EndAddChild(d), S_OK);
    ASSERT_EQ(xml.EndAddChild(c), S_OK);
    ASSERT_EQ(xml.EndAddChild(root), S_OK);
    QString text;
    ASSERT_EQ(xml.GetXMLString(&text), S_OK);
    EXPECT_EQ(
        text.toStdString(),
        "<?xml version=\"1.0\"?>\r\n<r>\r\n\t\r\n\t<c>\r\n\t\t<d>\r\n\t\t\t<e>1</e>\r\n\t\t</d>\r\n\t</c>\r\n"
        "</r>\r\n");

    CXMLHelper other;
    XmlNode o, p;
    ASSERT_EQ(other.CreateXmlDom("version=\"1.0\"", "o", &o), S_OK);
    ASSERT_EQ(other.InsertChildNode(o, "p", nullptr, "", &p), S_OK);
    // Written through xml into a node of other. The two tabs before q follow from p's place in its
    // own document, not from anything xml inserted before. The node o is never ended, so </o>
    // follows </p> directly.
    ASSERT_EQ(xml.InsertChildNode(p, "q", nullptr, int32_t(2)), S_OK);
    ASSERT_EQ(xml.EndAddChild(p), S_OK);
    ASSERT_EQ(other.GetXMLString(&text), S_OK);
    EXPECT_EQ(text.toStdString(),
              "<?xml version=\"1.0\"?>\r\n<o>\r\n\t<p>\r\n\t\t<q>2</q>\r\n\t</p></o>\r\n");
}

class XMLValues : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on m_root.
    void SetUp() override { ASSERT_EQ(m_xml.CreateXmlDom(nullptr, "r", &m_root), S_OK); }
    // Adds another child even if the name exists already, and returns the new one. Tests thus use
    // the returned node; a lookup by name would find the first.
    XmlNode Child(const char* name, const char* text) {
        XmlNode n;
        m_xml.InsertChildNode(m_root, name, nullptr, text, &n);
        return n;
    }
    CXMLHelper m_xml;
    XmlNode m_root;
};

TEST_F(XMLValues, WordForms) {
    // Octal wants a leading 0 with a digit after it, so "017" is 8 + 7 = 15 while "0" alone fails;
    // hex wants 0x and at least one digit, so 0xFF00 is 255 * 256 = 65280. A value past 32 bits
    // fails instead of wrapping. An unknown form succeeds without touching the output.
    struct Case {
        const char* text;
        int form;
        HRESULT status;
        uint32_t value;  // 12345 = untouched
    } cases[] = {
        {"0x0000FF00", CXMLHelper::kHex, S_OK, 65280},
        {"0x0000FF00", CXMLHelper::kDecimal, S_OK, 0},  // only the leading 0 reads
        {"12", CXMLHelper::kOctal, E_FAIL, 12345},
        {"017", CXMLHelper::kOctal, S_OK, 15},
        {"0", CXMLHelper::kOctal, E_FAIL, 12345},
        {"4294967295", CXMLHelper::kDecimal, S_OK, 4294967295u},
        {"4294967296", CXMLHelper::kDecimal, E_FAIL, 12345},
        {"abc", CXMLHelper::kDecimal, E_FAIL, 12345},
        {"FF", CXMLHelper::kHex, E_FAIL, 12345},
        {"0x", CXMLHelper::kHex, E_FAIL, 12345},
        {"0xabc", 7, S_OK, 12345},  // no form: nothing read
    };
    for (const Case& c : cases) {
        XmlNode n = Child("w", c.text);
        uint32_t v = 12345;
        EXPECT_EQ(m_xml.GetNodeValue(n, &v, c.form), c.status) << c.text << " form " << c.form;
        EXPECT_EQ(v, c.value) << c.text << " form " << c.form;
    }
    // 255 is 3 * 64 + 7 * 8 + 7, hence 0377; the hex form is padded to eight digits. An unknown
    // form still creates the element, with empty text.
    const std::pair<int, const char*> writes[] = {{CXMLHelper::kOctal, "0377"},
                                                  {CXMLHelper::kDecimal, "255"},
                                                  {CXMLHelper::kHex, "0x000000FF"},
                                                  {9, ""}};
    for (auto [form, text] : writes) {
        XmlNode n;
        ASSERT_EQ(m_xml.InsertChildNode(m_root, "o", nullptr, 255u, form, &n), S_OK);
        std::string raw = n.text().get();
        EXPECT_EQ(raw, text);
    }
}

TEST_F(XMLValues, TruthIntegerAndFloatForms) {
    const std::pair<const char*, HRESULT> truths[] = {
        {"true", S_OK}, {"false", S_OK}, {"True", E_FAIL}, {"1", E_FAIL}, {"", E_FAIL}};
    for (auto [text, status] : truths) {
        // Starts as true, so "false" is the one text that may change it; the failing texts leave
        // it alone.
        bool v = true;
        EXPECT_EQ(m_xml.GetNodeValue(Child("b", text), &v), status) << text;
        EXPECT_EQ(v, std::string(text) != "false") << text;
    }
    int32_t i = 99;
    // Leading blanks are skipped and reading stops at the first character that is no digit, so the
    // rest is ignored. Without any digit, or beyond 32 bits, the read fails and i keeps -42.
    EXPECT_EQ(m_xml.GetNodeValue(Child("i", " -42xyz"), &i), S_OK);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(m_xml.GetNodeValue(Child("i", "x1"), &i), E_FAIL);
    EXPECT_EQ(m_xml.GetNodeValue(Child("i", "99999999999"), &i), E_FAIL);
    EXPECT_EQ(i, -42);

    XmlNode d;
    // Floats and doubles are both written with six decimals.
    ASSERT_EQ(m_xml.InsertChildNode(m_root, "d", nullptr, 1.5f, &d), S_OK);
    EXPECT_STREQ(d.text().get(), "1.500000");
    ASSERT_EQ(m_xml.InsertChildNode(m_root, "d", nullptr, -40.0, &d), S_OK);
    EXPECT_STREQ(d.text().get(), "-40.000000");
    double back = 0;
    EXPECT_EQ(m_xml.GetNodeValue(d, &back), S_OK);
    EXPECT_EQ(back, -40.0);
    EXPECT_EQ(m_xml.GetNodeValue(Child("d", "nope"), &back), E_FAIL);

    // A doubled sign is no number, and a float out of range is not squeezed
    // into one: the value stays as it was.
    for (const char* text : {"+-5", "++5"}) {
        double dd = 7.0;
        int64_t l = 7;
        EXPECT_EQ(m_xml.GetNodeValue(Child("n", text), &dd), E_FAIL) << text;
        EXPECT_EQ(m_xml.GetNodeValue(Child("n", text), &l), E_FAIL) << text;
        EXPECT_EQ(dd, 7.0) << text;
        EXPECT_EQ(l, 7) << text;
    }
    // 1e300 fits a double but lies far beyond the largest float, about 3.4e38, so the range has to
    // be checked before narrowing.
    for (const char* text : {"+-5", "1e300", "-1e300"}) {
        float f = 7.0f;
        EXPECT_EQ(m_xml.GetNodeValue(Child("n", text), &f), E_FAIL) << text;
        EXPECT_EQ(f, 7.0f) << text;
    }
    float f = 0;
    EXPECT_EQ(m_xml.GetNodeValue(Child("n", " +3.25"), &f), S_OK);
    // 3.25 has an exact binary form, so an exact comparison is fine.
    EXPECT_EQ(f, 3.25f);
}

TEST_F(XMLValues, SixtyFourBitsThroughElementAttributeAndNodeText) {
    // The magnitude is 2^53 + 1, the first whole number a double can't hold. A detour through
    // floating point anywhere would give ...992 and fail.
    const int64_t big = -9007199254740993LL;
    XmlNode e;
    ASSERT_EQ(m_xml.InsertChildNode(m_root, "e", nullptr, big, &e), S_OK);
    ASSERT_EQ(m_xml.InsertAttribute(e, "a", big), S_OK);
    int64_t viaChild = 0, viaAttr = 0, viaNode = 0;
    EXPECT_EQ(m_xml.GetChildValue(m_root, "e", &viaChild), S_OK);
    EXPECT_EQ(m_xml.GetAttribute(e, "a", &viaAttr), S_OK);
    EXPECT_EQ(m_xml.GetNodeValue(e, &viaNode), S_OK);
    EXPECT_EQ(viaChild, big);
    EXPECT_EQ(viaAttr, big);
    EXPECT_EQ(viaNode, big);
    // Attribute replaced, not duplicated.
    ASSERT_EQ(m_xml.InsertAttribute(e, "a", int32_t(5)), S_OK);
    int32_t small = 0;
    EXPECT_EQ(m_xml.GetAttribute(e, "a", &small), S_OK);
    EXPECT_EQ(small, 5);
    EXPECT_EQ(std::distance(e.attributes_begin(), e.attributes_end()), 1);
}

TEST_F(XMLValues, GuidAndTimeForms) {
    // Written in upper case without braces, the first two of the eight bytes forming the fourth
    // group. Reading takes lower case too.
    const GUID g{0x1234ABCD, 0x00EF, 0xBEEF, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFF}};
    XmlNode n;
    ASSERT_EQ(m_xml.InsertChildNode(m_root, "g", nullptr, g, &n), S_OK);
    EXPECT_STREQ(n.text().get(), "1234ABCD-00EF-BEEF-0102-0304050607FF");
    GUID back{};
    EXPECT_EQ(m_xml.GetNodeValue(Child("g", "1234abcd-00ef-beef-0102-0304050607ff"), &back), S_OK);
    EXPECT_EQ(back, g);
    // A malformed GUID is no error: the read returns S_OK and writes all zeros. Setting back to g
    // beforehand shows that the zeros are really written.
    for (const char* bad : {"not a guid", "{1234ABCD-00EF-BEEF-0102-0304050607FF}", "1234ABCD-00EF-BEEF"}) {
        back = g;
        EXPECT_EQ(m_xml.GetNodeValue(Child("g", bad), &back), S_OK) << bad;
        EXPECT_EQ(back, GUID{}) << bad;
    }

    // The third field is the day of the week, the fourth the day of the month. The text form stops
    // at whole seconds, so the 789 milliseconds are lost and have to be cleared before the
    // expected time is computed.
    SYSTEMTIME st{2024, 2, 0, 29, 23, 59, 58, 789};
    FILETIME ft;
    ASSERT_TRUE(lt::SystemTimeToFileTime(st, ft));
    ASSERT_EQ(m_xml.InsertChildNode(m_root, "t", nullptr, ft, &n), S_OK);
    EXPECT_STREQ(n.text().get(), "2024-02-29 23:59:58");
    FILETIME read{};
    ASSERT_EQ(m_xml.GetNodeValue(n, &read), S_OK);
    st.wMilliseconds = 0;
    FILETIME expected;
    ASSERT_TRUE(lt::SystemTimeToFileTime(st, expected));
    EXPECT_EQ(read, expected);
    // Too short, a day that 2023 doesn't have, and no date at all. Unlike a bad GUID, these fail.
    for (const char* bad : {"2024-02-29 23:59", "2023-02-29 10:00:00", "yesterday"}) {
        read = FILETIME{};
        EXPECT_EQ(m_xml.GetNodeValue(Child("t", bad), &read), E_FAIL) << bad;
        EXPECT_EQ(read, FILETIME{});
    }
}

TEST_F(XMLValues, MissingAndNullCases) {
    int32_t v = 77;
    EXPECT_EQ(m_xml.GetChildValue(m_root, "absent", &v), S_FALSE);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(m_xml.GetAttribute(m_root, "absent", &v), S_FALSE);
    EXPECT_EQ(m_xml.GetChildValue(m_root, nullptr, &v), E_POINTER);
    // There is no x in the root either, so E_POINTER instead of S_FALSE shows that the arguments
    // are checked before the lookup. The cast gives the null pointer a type to choose the overload
    // by.
    EXPECT_EQ(m_xml.GetChildValue(m_root, "x", static_cast<int32_t*>(nullptr)), E_POINTER);
    EXPECT_EQ(m_xml.GetChildValue(XmlNode(), "x", &v), E_POINTER);

    CXMLHelper empty;
    EXPECT_EQ(empty.GetChildValue(m_root, "x", &v), E_FAIL);

    Child("dup", "1");
    Child("dup", "2");
    std::vector<XmlNode> list;
    int32_t count = 0;
    EXPECT_EQ(m_xml.GetChildNodeList(m_root, "dup", &list, &count), S_OK);
    EXPECT_EQ(count, 2);
    // Removes the first of the two, so the value found next is 2. Removing a list succeeds even
    // when nothing is left to remove, while removing a single child then gives S_FALSE.
    EXPECT_EQ(m_xml.RemoveChildNode(m_root, "dup"), S_OK);
    EXPECT_EQ(m_xml.GetChildValue(m_root, "dup", &v), S_OK);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(m_xml.RemoveChildNodeList(m_root, "dup"), S_OK);
    EXPECT_EQ(m_xml.RemoveChildNodeList(m_root, "dup"), S_OK);
    EXPECT_EQ(m_xml.RemoveChildNode(m_root, "dup"), S_FALSE);

    XmlNode n = Child("text", "old");
    ASSERT_EQ(m_xml.SetNodeValue(n, QString("new")), S_OK);
    QString s;
    EXPECT_EQ(m_xml.GetNodeValue(n, &s), S_OK);
    EXPECT_EQ(s, "new");
    // A null text empties the element instead of failing. The read that follows returns S_OK and
    // replaces "new" with an empty string, unlike a read of a missing child.
    ASSERT_EQ(m_xml.SetNodeValue(n, static_cast<const char*>(nullptr)), S_OK);
    EXPECT_EQ(m_xml.GetNodeValue(n, &s), S_OK);
    EXPECT_EQ(s, "");
}

}  // namespace
