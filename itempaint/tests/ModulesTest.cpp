// ItemPaint as the main program loads it: the shared library, whose modules
// come from its own folder when the first item of their family is made.
#include <link.h>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "D3D.h"
#include "WebEngineTestApp.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/LogCapture.h"
#include "ltsupport/SwfWriter.h"
#include "ltsupport/TestMedia.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;

namespace {

// The names are compared whole with the file names of the mapped libraries, so they must match the
// built files exactly. A stale name would let the checks for a module that is not loaded pass
// without testing anything.
const char* const kModules[] = {"libItemPaintMedia.so", "libItemPaintWeb.so", "libItemPaintOffice.so",
                                "libItemPaintDatabase.so"};

// Walks the objects the dynamic loader has mapped into this process and compares only the last
// part of each path, so a library counts whichever folder it came from.
bool Mapped(const char* file) {
    struct Find {
        QString file;
        bool found = false;
    } find{QString::fromLatin1(file)};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<Find*>(data);
            // The main program is reported with an empty name, which gives an empty file name and
            // matches no module.
            if (info->dlpi_name && QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName() == f->file)
                f->found = true;
            // Zero tells dl_iterate_phdr to go on. The walk runs to the end of the list even after
            // a hit.
            return 0;
        },
        &find);
    return find.found;
}

class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 64, 64, 0, 0, 0), S_OK);
        ASSERT_EQ(PrepareDeviceForPlayback(m_d3d), S_OK);
    }
    void TearDown() override {
        for (auto& r : m_renders) r->Close();
    }
    // An empty file name leaves the item without a source path, as for the clock and for web
    // pages, which get a URL instead.
    ComPtr<IItem> Item(int kind, const QString& file = QString()) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        if (!file.isEmpty()) {
            ComPtr<IFileSource> src;
            item->GetFileSource(src.Put(), 0);
            if (src) src->SetFilePath(file);
        }
        return item;
    }
    ComPtr<IItem> Page(const QString& url) {
        ComPtr<IItem> item = Item(ITEM_WEBPAGE);
        ComPtr<IWebpage> web;
        item->QueryInterface(IID_IWebpage, web.PutVoid());
        web->SetUrl(url);
        return item;
    }
    // A paint handed out together with an error code is kept as well, so that TearDown closes it.
    // The code itself goes back to the test, since several tests expect a certain failure.
    HRESULT Make(IItem* item) {
        ComPtr<IItemPaint> paint;
        const HRESULT hr = CreateItemPaint(paint.Put(), item, &m_d3d, nullptr, QRect(0, 0, 64, 64), 40.0f, 0,
                                           1, QString(), 0, nullptr);
        if (paint) m_renders.push_back(paint);
        return hr;
    }
    QString Video() {
        // One second of 64x36 red at 25 frames a second, so 25 frames.
        return ltsupport::MakeMedia("red.nut", "-f lavfi -i color=red:s=64x36:r=25:d=1 -c:v ffv1");
    }
    // Gives the page's address as a file URL, not as a path, because Page passes it to SetUrl. The
    // file is closed and flushed when f goes out of scope, before the caller can load it.
    QString HtmlFile() {
        const QString path = m_dir.filePath(QStringLiteral("page.html"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='background:#00f'></body></html>");
        return QUrl::fromLocalFile(path).toString();
    }

    QTemporaryDir m_dir;
    CD3D m_d3d;
    // Declared after m_d3d and so destroyed before it: the last references to the paints go while
    // the device still exists.
    std::vector<ComPtr<IItemPaint>> m_renders;
};

// A project's item of each family is made by the family's module, which is
// loaded only then; nothing is logged.
TEST_F(Modules, EachFamilyLoadsWithItsFirstItemAndItsItemsPlay) {
    lt::test::CLogCapture log("lt.itempaint");
    // This holds only while nothing earlier in the same process has loaded a module and left it
    // mapped.
    for (const char* m : kModules) EXPECT_FALSE(Mapped(m)) << m << " loaded before its first item";

    ComPtr<IItem> clock = Item(ITEM_CLOCK);
    EXPECT_EQ(Make(clock.Get()), S_OK);
    for (const char* m : kModules) EXPECT_FALSE(Mapped(m)) << m << " loaded for a clock";

    EXPECT_EQ(Make(Item(ITEM_VIDEO, Video()).Get()), S_OK);
    EXPECT_TRUE(Mapped("libItemPaintMedia.so"));
    EXPECT_EQ(Make(Page(HtmlFile()).Get()), S_OK);
    EXPECT_TRUE(Mapped("libItemPaintWeb.so"));
    const QString swf = m_dir.filePath(QStringLiteral("movie.swf"));
    ASSERT_TRUE(ltsupport::WriteBytes(swf, ltsupport::SwfPlain(ltsupport::SwfMovie{})));
    // Only the answer for a missing implementation is ruled out. What opening a movie without
    // content gives is left open.
    EXPECT_NE(Make(Item(ITEM_FLASH, swf).Get()), lt::E_NOIMPLEMENT);
    // A database item without its file fails in its own renderer's open.
    EXPECT_EQ(Make(Item(ITEM_DATABASE, m_dir.filePath(QStringLiteral("none.dbs"))).Get()), lt::E_OPENFILE);
    EXPECT_TRUE(Mapped("libItemPaintDatabase.so"));
    int32_t rows = 0, columns = 0;
    // The file does not exist and the result is not looked at. The call is there to bring in the
    // office module.
    GetExcelSize(&rows, &columns, m_dir.filePath(QStringLiteral("none.xls")));
    EXPECT_TRUE(Mapped("libItemPaintOffice.so"));
    EXPECT_EQ(log.Warnings(), QStringList());
}

// Run by the next test in a program folder without the web module.
TEST_F(Modules, DISABLED_WithoutTheWebModule) {
    lt::test::CLogCapture log("lt.itempaint");
    EXPECT_EQ(Make(Page(HtmlFile()).Get()), lt::E_OPENFILE);
    EXPECT_EQ(Make(Item(ITEM_FLASH, m_dir.filePath(QStringLiteral("none.swf"))).Get()), lt::E_OPENFILE);
    // Shows that the child did not find the module in some other folder, which would make the
    // failures above mean something else.
    EXPECT_FALSE(Mapped("libItemPaintWeb.so"));
    EXPECT_EQ(Make(Item(ITEM_VIDEO, Video()).Get()), S_OK);
    EXPECT_EQ(Make(Item(ITEM_CLOCK).Get()), S_OK);
    // A page and a flash item both failed on the same module, yet one warning is expected: the
    // loss is reported once, not for each item.
    const QStringList warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("web module"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("libItemPaintWeb.so"))) << warnings[0].toStdString();
}

TEST(ModulesMissing, AModuleGoneFromTheProgramFolderFailsOnlyItsItems) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY)";
    // The libraries of the program folder from a copy of it without the web
    // module: ItemPaint looks for its modules beside itself.
    const QDir program(QCoreApplication::applicationDirPath());
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    for (const QFileInfo& f : program.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.fileName() == QLatin1String("libItemPaintWeb.so")) continue;
        // The links point to absolute paths, since a relative target would be resolved from the
        // temporary folder.
        ASSERT_TRUE(QFile::link(f.absoluteFilePath(), copy.filePath(f.fileName())))
            << f.fileName().toStdString();
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The loader reads this variable when a process starts, so the changed folder can only be
    // tried in a child process. An inherited value is replaced in the child alone.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), copy.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test program is started from its own folder; its libraries are to come from the
    // copy.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=Modules.DISABLED_WithoutTheWebModule")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is also 0 when the filter matches no test or the test is skipped. Only the
    // count in this line shows that it ran.
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Made after InitGoogleTest, which takes its own options out of argv, and alive until the
    // tests have run. applicationDirPath, used above, needs an application object.
    lt::testing::WebEngineTestApp run(argc, argv, "lt_modules_test");
    return RUN_ALL_TESTS();
}
