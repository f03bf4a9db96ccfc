// The table and database item pages on real table and database files in a
// region of a program's page, shown through the property container, with a
// main window that records each commit (with the page count the table page
// showed at that moment) and each project change.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include "PageTestKit.h"
#include "RegionPageKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltsupport/KeyGroup.h"
#include "pages/DBProperty.h"
#include "pages/EffectDlg.h"
#include "pages/TabProperty.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/DBSource.h"
#include "zk4common/TableFile.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Checks that table and database pages write their edits into the item and tell the main window at
// the right moment. The fixture writes a real file, hangs it on an item through its file source
// and selects the item; the tests then change controls and read the item, the sub-pages and the
// recorded commits. Table pictures depend on the height of the region, so the tests resize the
// region to see them made again. Each commit record holds the picture count and the count shown at
// that instant, which exposes a wrong order of steps.
class TableItemPages : public test::RegionPages {
protected:
    TableItemPages() : RegionPages(400, 50) {}
    void TearDown() override {
        RegionPages::TearDown();
        // Runs after every test, including those that did not set the variable, so no key file
        // path leaks into the next one.
        qunsetenv("LUMENTIDE_KEY_FILE");
    }

    // Ten rows of 20 pixels, two columns of 40, as the table editor writes it.
    QString TableFile() {
        _Table_Head head;
        // The counts include row 0 and column 0, for which no cell is written: the loops fill rows
        // 1 to 10 and columns 1 to 2.
        head.nRows = 11;
        head.nCols = 3;
        head.nLineWidth = 1;
        head.clrLine = 0x00FFFFFF;
        TableCellList cells;
        for (int r = 1; r < 11; ++r)
            for (int c = 1; c < 3; ++c) {
                _Table_Cell cell;
                cell.nRow = r;
                cell.nCol = c;
                LtSetFixedText(cell.szText, QStringLiteral("%1.%2").arg(r).arg(c));
                cell.lfFont.lfHeight = -12;
                cell.clrText = 0x00FFFFFF;
                cell.nRowHeight = 20;
                cell.nColWidth = 40;
                // A cell that is not merged spans just itself, so its merge range is its own row
                // and column and its merged size is its own size.
                cell.nMergeMinRow = cell.nMergeMaxRow = r;
                cell.nMergeMinCol = cell.nMergeMaxCol = c;
                cell.nMergeHeight = 20;
                cell.nMergeWidth = 40;
                cells << cell;
            }
        // Ten rows of 20 make 200 and two columns of 40 make 80. The tests use the 200 to tell how
        // many pages a region needs.
        head.nTotalHeight = 200;
        head.nTotalWidth = 80;
        const QString path = m_dir.filePath("ten.tbs");
        CTableFileOperation out(GeneralTable);
        EXPECT_TRUE(out.OpenForWrite(path));
        EXPECT_GE(out.WriteTableContents(&head, &cells), 0);
        EXPECT_EQ(out.Close(), S_OK);
        return path;
    }
    // The path is set on the item's file source and the source is then handed back to the item. No
    // pictures are made here; that is left to the page.
    ComPtr<IItem> Table(float alpha) {
        ComPtr<IItem> item = Add(ITEM_TABLE);
        auto table = item.As<ITable>();
        ComPtr<IFileSource> source;
        table->GetFileSource(source.Put());
        source->SetFilePath(TableFile());
        table->SetFileSource(source.Get());
        item->SetAlpha(alpha);
        return item;
    }
    // A database item over a set file holding the source alone.
    ComPtr<IItem> Database(const CDBSource& source, const char* name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        // Zeroed first, so any byte WriteImage leaves alone has a fixed value in the file.
        uint8_t image[CDBSource::kImageSize] = {};
        EXPECT_EQ(source.WriteImage(image), S_OK);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(image), sizeof image);
        // Closed before the item is given the path, so the bytes are on disk when a page reads
        // them.
        out.close();
        ComPtr<IItem> item = Add(ITEM_DATABASE);
        auto database = item.As<IDatabase>();
        ComPtr<IFileSource> file;
        database->GetFileSource(file.Put());
        file->SetFilePath(path);
        database->SetFileSource(file.Get());
        return item;
    }
    using RegionPages::Open;
    // This overload would hide the base class's Open template, which the using line keeps in
    // reach. It also points m_watched at the page count field, which is read as each commit is
    // recorded.
    CTabProperty* Open(IItem* item) {
        auto* page = Open<CTabProperty>(item);
        if (page) m_watched = Control<QLineEdit>(page, CTabProperty::kPageCount);
        return page;
    }
    // Gives -1 when the item has no pictures object, which keeps that case apart from an object
    // holding no pictures.
    static int32_t PicCount(IItem* item) {
        ComPtr<IMultiPic> pages;
        return LT_SUCCEEDED(item->GetMultiPic(pages.Put())) && pages ? pages->GetPicCount() : -1;
    }
};

TEST_F(TableItemPages, PicturesAreMadeBeforeTheCountShowsAndAgainOnEveryCommit) {
    ComPtr<IItem> item = Table(0.5f);
    ComPtr<IMultiPic> pages;
    ASSERT_EQ(item->GetMultiPic(pages.Put()), S_OK);
    // No picture file exists before the page is shown, so the one found below was made by the
    // selection.
    ASSERT_TRUE(pages->GetFilePath().isEmpty());

    CTabProperty* page = Open(item.Get());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(pages->GetFilePath().isEmpty()) << "generated at selection";
    const int32_t small = PicCount(item.Get());
    // The table is 200 pixels high against 50 for the region, so one picture cannot hold it.
    EXPECT_GT(small, 1) << "ten rows do not fit 50 pixels";
    EXPECT_EQ(m_watched->text(), QString::number(small));
    EXPECT_TRUE(Control<QLineEdit>(page, CTabProperty::kPath)->text().endsWith("ten.tbs"));
    EXPECT_EQ(Control<QLabel>(page, CTabProperty::kAlphaText)->text(), "50%");
    auto* slider = Control<QSlider>(page, CTabProperty::kAlpha);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_TRUE(commits.empty());

    // A taller region: the slider's commit carries the new count.
    m_region->SetRect(0, 0, 160, 400);
    slider->setValue(73);
    EXPECT_FLOAT_EQ(item->GetAlpha(), 0.73f);
    EXPECT_EQ(Control<QLabel>(page, CTabProperty::kAlphaText)->text(), "73%");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].name, "Alhpa");
    // Both values were taken while the commit was being delivered, so the pictures and the field
    // were already up to date by then.
    EXPECT_EQ(commits[0].picCount, 1);
    EXPECT_EQ(commits[0].countShown, "1");

    // The effects block's commit regenerates too.
    m_region->SetRect(0, 0, 160, 50);
    test::Choose(Control<QComboBox>(page->Effects(), CEffectDlg::kRepeatX), 1);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].picCount, small);
    EXPECT_EQ(commits[1].countShown, QString::number(small));
}

// A time set in the edit, then its change notice to the page, as after the
// user's last keystroke.
void SetSeconds(CTimeEdit* edit, int seconds) {
    // Setting the total and telling the page are separate steps, so the notice is sent by hand.
    edit->SetTotalInS(seconds);
    edit->TellParentChanged();
}

TEST_F(TableItemPages, DatabaseTimesKeepInsideTheTotal) {
    CDBSource source;
    source.SetDBType(DB_ODBC_DSN);
    source.SetDSNName("shows");
    ComPtr<IItem> item = Database(source, "odbc.dbs");
    item->SetDuration(60000);
    // 0.29f lies slightly below 0.29: cutting 28.9999992 to a whole number would show 28%, so the
    // label has to be rounded to 29%.
    item->SetAlpha(0.29f);
    auto database = item.As<IDatabase>();
    auto* page = Open<CDBProperty>(item.Get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Control<QLabel>(page, CDBProperty::kAlphaText)->text(), "29%");
    auto* total = Control<CTimeEdit>(page, CDBProperty::kTotalTime);
    auto* pageTime = Control<CTimeEdit>(page, CDBProperty::kPageTime);
    auto* refresh = Control<CTimeEdit>(page, CDBProperty::kRefreshTime);
    EXPECT_EQ(total->GetTotalInS(), 60);
    EXPECT_EQ(pageTime->GetTotalInS(), 10);
    EXPECT_EQ(refresh->GetTotalInS(), 30);

    // Page time and refresh time must stay below the total of 60 s: 60 is refused and 59 is taken.
    // The refused rows come first, so they expect the starting values of 10 and 30 s.
    const struct {
        CTimeEdit* edit;
        int seconds;
        int32_t stored;      // ms after the change
        const char* commit;  // null: refused
    } cases[] = {{pageTime, 60, 10000, nullptr},
                 {pageTime, 59, 59000, "pageShowTime"},
                 {refresh, 60, 30000, nullptr},
                 {refresh, 59, 59000, "refreshTime"}};
    for (const auto& c : cases) {
        commits.clear();
        SetSeconds(c.edit, c.seconds);
        const int32_t stored = c.edit == pageTime ? database->GetPageShowTime() : database->GetRefreshTime();
        EXPECT_EQ(stored, c.stored) << c.seconds;
        if (c.commit) {
            ASSERT_EQ(commits.size(), 1u) << c.seconds;
            EXPECT_EQ(commits[0].name, c.commit);
        } else {
            EXPECT_TRUE(commits.empty()) << c.seconds;
            // After a refusal the edit goes back to the stored time, for example from 60 to 10.
            EXPECT_EQ(c.edit->GetTotalInS(), c.stored / 1000) << "the stored value is shown again";
        }
    }
    // A total below the page time is taken as it stands, and marks the project.
    commits.clear();
    // The rule works one way: a total of 30 s is accepted although the page time is 59 s, and the
    // page time is not pulled down. The change reaches the main window as a project change and not
    // as a commit.
    SetSeconds(total, 30);
    EXPECT_EQ(item->GetDuration(), 30000);
    EXPECT_EQ(projectChanges, 1);
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(database->GetPageShowTime(), 59000);
    ASSERT_NE(page->OdbcPage(), nullptr);
    EXPECT_TRUE(page->OdbcPage()->isVisible());
    EXPECT_EQ(Control<QLineEdit>(page->OdbcPage(), 1700)->text(), "shows");
}

TEST_F(TableItemPages, DatabaseSourceShowsOneSubPageAndNoPassword) {
    // Set before the sources are built, so any key they need is kept in the test's own folder.
    qputenv("LUMENTIDE_KEY_FILE", QFile::encodeName(m_dir.filePath("machine.key")));
    lt::testsupport::UseOwnGroupForKeys();
    CDBSource access;
    access.SetDBType(DB_ACCESS);
    access.SetAbsolutePath("/data/shows.mdb");
    CDBSource server;
    server.SetDBType(DB_SQL_SERVER);
    server.SetIpAddress("10.0.0.5");
    server.SetDBName("shows");
    server.SetUserName("sa");
    server.SetPsw("Pw-Secret-98");
    ComPtr<IItem> accessItem = Database(access, "access.dbs");
    ComPtr<IItem> serverItem = Database(server, "server.dbs");

    auto* page = Open<CDBProperty>(accessItem.Get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->AccessPage(), nullptr);
    EXPECT_TRUE(page->AccessPage()->isVisible());
    EXPECT_EQ(Control<QLineEdit>(page->AccessPage(), 1655)->text(), "/data/shows.mdb");
    EXPECT_EQ(Control<QLineEdit>(page->AccessPage(), 1698)->text(), "Access");

    page = Open<CDBProperty>(serverItem.Get());
    ASSERT_NE(page, nullptr);
    // Selecting a source of another kind removes the earlier sub-page altogether; it is not merely
    // hidden.
    EXPECT_EQ(page->AccessPage(), nullptr);
    ASSERT_NE(page->SqlPage(), nullptr);
    EXPECT_TRUE(page->SqlPage()->isVisible());
    EXPECT_EQ(Control<QLineEdit>(page->SqlPage(), 1701)->text(), "10.0.0.5");
    EXPECT_EQ(Control<QLineEdit>(page->SqlPage(), 1703)->text(), "shows");
    EXPECT_EQ(Control<QLineEdit>(page->SqlPage(), 1705)->text(), "sa");
    auto* password = Control<QLineEdit>(page->SqlPage(), 1707);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->text().isEmpty()) << "a stored password shows as a mask";
    // Looks through every line edit on the page for a fragment of the password, so even part of it
    // in an unexpected field fails the test.
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) EXPECT_FALSE(e->text().contains("Secret"));

    // A missing file shows no source.
    QFile::remove(m_dir.filePath("server.dbs"));
    page = Open<CDBProperty>(serverItem.Get());
    ASSERT_NE(page, nullptr);
    // A sub-page may be absent or merely hidden; both count as showing no source.
    for (QWidget* sub : std::initializer_list<QWidget*>{page->AccessPage(), page->OdbcPage(),
                                                        static_cast<QWidget*>(page->SqlPage())})
        EXPECT_TRUE(!sub || !sub->isVisible());
}

}  // namespace
}  // namespace lt::editor
