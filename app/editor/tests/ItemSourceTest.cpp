// What opening an item's source hands to the desktop: only files whose type
// fits the item, never a program, a script or a desktop entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ltapp/editor/ItemSource.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {
namespace {

using lt::ComPtr;

// Writes small files into a temporary folder, ties them to project items and compares the action
// that ItemSourceOf() returns with the expected one. Write() decides content and permissions,
// WithFile() makes an item that points at a path, and the table tests put each row through both
// the bare file check and the item. Between them the rows show that the name, the content, the
// execute bit and the kind of the item all count.
class ItemSource : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Write(const QString& name, const QByteArray& bytes, bool executable = false) {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // These permissions replace the ones the file was created with, so the owner's execute bit
        // is there only when a test asks for it.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) p |= QFile::ExeOwner;
        f.setPermissions(p);
        return f.fileName();
    }
    static ComPtr<IItem> WithFile(int32_t kind, const QString& path) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        ComPtr<IFileSource> source;
        item.As<IFileItem>()->GetFileSource(source.Put());
        // An item may start without a source. One is then borrowed from a temporary picture item;
        // the reference held in `source` keeps it alive after that item is released.
        if (!source) {
            ComPtr<IItem> other;
            Prj_CreateItem(other.Put(), ITEM_PICTURE);
            other.As<IFileItem>()->GetFileSource(source.Put());
        }
        source->SetFilePath(path);
        item.As<IFileItem>()->SetFileSource(source.Get());
        // As() yields null for an interface the item lacks, so an item gets only the setting it
        // knows. The value 1 makes a single line come from its file, and 0 makes a multi-line text
        // plain; the tests below switch these to the other value.
        if (auto single = item.As<ISingleLineText>()) single->SetIsFromFile(1);
        if (auto multi = item.As<IMultiLineText>()) multi->SetSourceType(0);
        return item;
    }

    QTemporaryDir m_dir;
};

TEST_F(ItemSource, PlainTextOnly) {
    const QString text = Write("notes.txt", "first line\nsecond line\n");
    // Rows differ from the first in one respect each. launch.txt has an accepted ending and is
    // refused for its content, run.txt has accepted content and is refused for its execute bit.
    struct Case {
        const char* what;
        QString path;
        bool opens;
    } cases[] = {
        {"text file", text, true},
        {"executable text", Write("run.txt", "plain words\n", true), false},
        {"script named .txt", Write("script.txt", "#!/bin/sh\necho hi\n"), false},
        {"desktop entry", Write("launch.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n"), false},
        {"desktop entry named .txt", Write("launch.txt", "[Desktop Entry]\nType=Application\nExec=xterm\n"),
         false},
        {"missing", m_dir.filePath("gone.txt"), false},
        {"folder", m_dir.path(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainTextFile(c.path), c.opens) << c.what;
        // Both text kinds must agree with the bare file check, so each path is judged three times.
        for (int32_t kind : {ITEM_SINGLELINETEXT, ITEM_MULTILINETEXT}) {
            const SItemSource s = ItemSourceOf(WithFile(kind, c.path).Get(), {});
            EXPECT_EQ(s.action, c.opens ? SourceAction::OpenFile : SourceAction::None)
                << c.what << " " << kind;
            if (c.opens) {
                EXPECT_EQ(s.path, c.path);
            }
        }
    }
}

TEST_F(ItemSource, RelativePathsAndOtherSources) {
    Write("notes.txt", "words\n");
    // The full path is left empty, so the file can only be found through the relative one. That
    // path uses a backslash and has to be joined to the base folder passed in, which ends in a
    // slash.
    ComPtr<IItem> single = WithFile(ITEM_SINGLELINETEXT, QString());
    ComPtr<IFileSource> source;
    single.As<IFileItem>()->GetFileSource(source.Put());
    source->SetRelativePath(QStringLiteral(".\\notes.txt"));
    single.As<IFileItem>()->SetFileSource(source.Get());
    EXPECT_EQ(ItemSourceOf(single.Get(), m_dir.path() + u'/').action, SourceAction::OpenFile);
    // A text typed into the item opens nothing.
    single.As<ISingleLineText>()->SetIsFromFile(0);
    EXPECT_EQ(ItemSourceOf(single.Get(), m_dir.path() + u'/').action, SourceAction::None);
    // Rich text opens its editor when the file exists.
    ComPtr<IItem> rich = WithFile(ITEM_MULTILINETEXT, Write("doc.rtf", "{\\rtf1 hi}"));
    // WithFile() has set the type to 0. With 1 the text counts as rich, so the result is the
    // editor and not OpenFile.
    rich.As<IMultiLineText>()->SetSourceType(1);
    EXPECT_EQ(ItemSourceOf(rich.Get(), {}).action, SourceAction::EditRichText);
    ComPtr<IItem> richGone = WithFile(ITEM_MULTILINETEXT, m_dir.filePath("gone.rtf"));
    richGone.As<IMultiLineText>()->SetSourceType(1);
    EXPECT_EQ(ItemSourceOf(richGone.Get(), {}).action, SourceAction::None);
    // Pictures, pages and nothing open nothing.
    EXPECT_EQ(ItemSourceOf(WithFile(ITEM_PICTURE, Write("a.txt", "x\n")).Get(), {}).action,
              SourceAction::None);
    // A page is a node but not an item, so it has no source; a null node is accepted too and gives
    // None.
    ComPtr<IPage> page;
    Prj_CreatePage(page.Put());
    EXPECT_EQ(ItemSourceOf(page.Get(), {}).action, SourceAction::None);
    EXPECT_EQ(ItemSourceOf(nullptr, {}).action, SourceAction::None);
}

TEST_F(ItemSource, OfficeDocumentsOfTheirKind) {
    // The XML formats are zip files: the content shows the container.
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0');
    QFile elf(QStringLiteral("/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    // The start of a real program is enough, since the rows test how content is recognised and
    // nothing is run.
    const QByteArray program = elf.read(4096);
    // Rows are initialised in order, so report.docx has been written by the first row when the
    // fourth names it for the wrong kind. The zip content is only a signature and 60 zero bytes,
    // and that already passes for all three formats.
    struct Case {
        const char* what;
        int32_t kind;
        QString path;
        bool opens;
    } cases[] = {
        {"docx", ITEM_WORD, Write("report.docx", zip), true},
        {"xlsx", ITEM_EXCEL, Write("sheet.xlsx", zip), true},
        {"pptx", ITEM_POWERPOINT, Write("slides.pptx", zip), true},
        {"docx as Excel", ITEM_EXCEL, m_dir.filePath("report.docx"), false},
        {"program named .doc", ITEM_WORD, Write("report.doc", program), false},
        {"executable docx", ITEM_WORD, Write("run.docx", zip, true), false},
        {"script named .docx", ITEM_WORD, Write("script.docx", "#!/bin/sh\nrm -rf ~\n"), false},
        {"program", ITEM_WORD, Write("tool", program, true), false},
    };
    for (const Case& c : cases) {
        // The kind is passed along with the path: the same report.docx is accepted for Word and
        // refused for Excel.
        EXPECT_EQ(IsOfficeDocument(c.path, c.kind), c.opens) << c.what;
        EXPECT_EQ(ItemSourceOf(WithFile(c.kind, c.path).Get(), {}).action,
                  c.opens ? SourceAction::OpenFile : SourceAction::None)
            << c.what;
    }
}

}  // namespace
}  // namespace lt::editor
