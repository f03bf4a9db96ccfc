// The database item against a real SQLite file through the SQLite ODBC
// driver: the item's file written here, the picture read back from the
// texture under Xvfb.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DBRender.h"
#include "DIBFixture.h"
#include "ltplatform/odbc/Odbc.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/DBSource.h"
#include "zk4common/TableFile.h"

using lt::ComPtr;

// fontconfig keeps its configuration for the life of the process once the
// painter has looked up a font; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr COLORREF kCellBack = 0x00800000;   // blue
constexpr COLORREF kTitleBack = 0x00008000;  // green
constexpr COLORREF kWhiteRef = 0x00FFFFFF;

std::string SqliteDriver() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"}) {
        const std::string p = std::string(dir) + "libsqlite3odbc.so";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

class DBRender : public lt::testing::DIBFixture {
protected:
    void SetUp() override {
        DIBFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        const std::string driver = SqliteDriver();
        if (driver.empty()) GTEST_SKIP() << "libsqliteodbc not installed";
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        m_connect = "Driver=" + driver + ";Database=" + m_dir.filePath("data.db").toStdString();
        Exec("create table t (a text, b text, c text)");
    }

    void Exec(const std::string& sql) {
        lt::odbc::Connection c;
        std::string error;
        ASSERT_EQ(c.Open(m_connect, &error), S_OK) << error;
        lt::odbc::RowSet set(c);
        ASSERT_EQ(set.Open(sql, &error), S_OK) << sql << ": " << error;
    }
    void Rows(int n, int from = 0) {
        for (int i = from; i < from + n; ++i)
            Exec("insert into t values ('r" + std::to_string(i) + "', 'x', " + (i == 0 ? "null" : "'y'") +
                 ")");
    }

    // The item's file: the source record, then one table over t with the
    // given column widths and one row height.
    QString WriteItemFile(std::vector<int> widths, int rowHeight, int rows, int titleHeight = -12) {
        CDBSource source;
        source.SetDBType(DB_ODBC_DSN);
        source.SetDSNName("sqlite");
        source.SetAbsolutePath(QString::fromStdString(m_connect));
        uint8_t image[CDBSource::kImageSize] = {};
        EXPECT_EQ(source.WriteImage(image), S_OK);
        _DBTable_Head head;
        LtSetFixedText(head.szName, QStringLiteral("Sales"));
        head.nNameLen = 5;
        LtSetFixedText(head.szSQL, QStringLiteral("select * from t"));
        head.lfTitleFont = Font(titleHeight);
        head.clrTitleBack = kTitleBack;
        head.clrTitleText = kWhiteRef;
        head.nLineWidth = 1;
        head.clrLine = 0x000000FF;  // red
        head.nRows = rows + 1;
        head.nCols = int(widths.size()) + 1;
        TableCellList cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < int(widths.size()); ++c) {
                _Table_Cell cell;
                cell.nRow = r + 1;
                cell.nCol = c + 1;
                cell.nDBRow = r;
                cell.nDBCol = c;
                cell.lfFont = Font(-10);
                cell.clrBack = kCellBack;
                cell.clrText = kWhiteRef;
                cell.nRowHeight = rowHeight;
                cell.nColWidth = widths[size_t(c)];
                cells.append(cell);
            }
        const QString path = m_dir.filePath("item.dbs");
        CTableFileOperation file(DBTable);
        EXPECT_TRUE(file.OpenForWrite(path));
        EXPECT_EQ(file.Write(image, sizeof image), S_OK);
        EXPECT_EQ(file.WriteTableContents(&head, &cells), 1);
        EXPECT_EQ(file.Close(), S_OK);
        return path;
    }

    ComPtr<IItem> DBItem(const QString& path, int showName = 0, int showHead = 0, int pageShow = 5000,
                         int refresh = 60000) {
        ComPtr<IItem> item = Item(ITEM_DATABASE);
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(path);
        auto db = FaceOf<IDatabase>(item.Get());
        db->SetShowTableName(showName);
        db->SetShowHead(showHead);
        db->SetPageShowTime(pageShow);
        db->SetRefreshTime(refresh);
        return item;
    }

    // Pixels of the texture inside a box light in every channel (cell text).
    static int LightIn(const std::vector<uint32_t>& px, int w, QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const uint32_t p = px[size_t(y) * w + x];
                if ((p & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) > 0xA0) ++n;
            }
        return n;
    }

    QTemporaryDir m_dir;
    std::string m_connect;
};

TEST_F(DBRender, FilesThatCannotHoldASourceAreRefused) {
    const QString shortFile = m_dir.filePath("short.dbs");
    QFile f(shortFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1511, '\0'));
    f.close();
    const struct {
        QString path;
        HRESULT expected;
    } cases[] = {{m_dir.filePath("missing.dbs"), HRESULT(0xE0830008)}, {shortFile, HRESULT(0xE083000A)}};
    for (const auto& c : cases) {
        HRESULT hr = S_OK;
        EXPECT_EQ(Make<CDBRender>(DBItem(c.path).Get(), 100, 50, &hr), nullptr);
        EXPECT_EQ(hr, c.expected);
    }
}

TEST_F(DBRender, PagesHoldTheRowsAndColumnsThatFit) {
    Rows(10);
    struct {
        std::vector<int> widths;
        int showName, showHead;
        std::vector<std::array<int, 3>> pages;  // first row, end row, end column
    } const cases[] = {
        // 4 rows of 10 stay below 50; a row reaching it starts the next page.
        {{30, 30, 30}, 0, 0, {{0, 4, 3}, {4, 8, 3}, {8, 10, 3}}},
        // The third column would reach the width: two columns on every page.
        {{40, 40, 40}, 0, 0, {{0, 4, 2}, {4, 8, 2}, {8, 10, 2}}},
        // A first column as wide as the item: no column at all.
        {{100, 10, 10}, 0, 0, {{0, 4, 0}, {4, 8, 0}, {8, 10, 0}}},
        // The head row and a 20-pixel title (-12 x 1.6667) leave 20 pixels.
        {{30, 30, 30},
         1,
         1,
         {{0, 1, 3},
          {1, 2, 3},
          {2, 3, 3},
          {3, 4, 3},
          {4, 5, 3},
          {5, 6, 3},
          {6, 7, 3},
          {7, 8, 3},
          {8, 9, 3},
          {9, 10, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widths[0]);
        auto* r =
            Make<CDBRender>(DBItem(WriteItemFile(c.widths, 10, 10), c.showName, c.showHead).Get(), 100, 50);
        ASSERT_NE(r, nullptr);
        const auto pages = r->Pages();
        ASSERT_EQ(size_t(pages.size()), c.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(pages[qsizetype(i)].firstRow, c.pages[i][0]) << i;
            EXPECT_EQ(pages[qsizetype(i)].endRow, c.pages[i][1]) << i;
            EXPECT_EQ(pages[qsizetype(i)].firstCol, 0);
            EXPECT_EQ(pages[qsizetype(i)].endCol, c.pages[i][2]) << i;
        }
        EXPECT_EQ(r->PageIndex(), 0);
    }
}

TEST_F(DBRender, EachPageStaysItsShowTimeAndALowerTimeShortensItAtOnce) {
    Rows(10);
    ComPtr<IItem> item = DBItem(WriteItemFile({30, 30, 30}, 10, 10), 0, 0, 5000);
    auto* r = Make<CDBRender>(item.Get(), 100, 50);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);
    int frames = 0;
    while (r->PageIndex() == 0 && frames < 1000) r->PrepareFrame(), ++frames;
    EXPECT_EQ(frames, 125);
    EXPECT_EQ(r->PageIndex(), 1);

    for (int i = 0; i < 10; ++i) r->PrepareFrame();
    FaceOf<IDatabase>(item.Get())->SetPageShowTime(200);
    ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"pageShowTime"), S_OK);
    EXPECT_EQ(r->PageTimeLeft(), 200);
    frames = 0;
    while (r->PageIndex() == 1 && frames < 1000) r->PrepareFrame(), ++frames;
    EXPECT_EQ(frames, 5);
    // The last page wraps round to the first.
    for (int i = 0; i < 5; ++i) r->PrepareFrame();
    EXPECT_EQ(r->PageIndex(), 0);
}

TEST_F(DBRender, TitleHeadAndCellsDrawnFromTheDatabase) {
    Rows(2);
    // Title 40 high (-24), head row 10, then rows of 10; columns 30 wide,
    // centred in 100: from x 5 to 94.
    auto* r = Make<CDBRender>(DBItem(WriteItemFile({30, 30, 30}, 10, 2, -24), 1, 1).Get(), 100, 80);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Load(), S_OK);
    const auto px = Texture(r, 100, 80);
    ASSERT_EQ(px.size(), size_t(100 * 80));
    auto at = [&](int x, int y) { return px[size_t(y) * 100 + x] & 0xFFFFFF; };
    // One pixel of line width above everything; the title strip is 40 high.
    EXPECT_EQ(at(0, 1), 0x008000u);
    EXPECT_EQ(at(0, 40), 0x008000u);
    EXPECT_EQ(at(0, 41), 0u);                              // outside the centred block
    EXPECT_EQ(at(5, 41), 0xFF0000u);                       // grid line at the head's top left
    EXPECT_EQ(at(33, 48), 0x000080u);                      // head cell in the first row's style
    EXPECT_EQ(at(94, 55), 0xFF0000u);                      // right line of the last column
    EXPECT_GT(LightIn(px, 100, QRect(6, 42, 28, 9)), 0);   // field name "a"
    EXPECT_GT(LightIn(px, 100, QRect(6, 52, 28, 9)), 0);   // "r0"
    EXPECT_EQ(LightIn(px, 100, QRect(66, 52, 28, 9)), 0);  // null: empty
    EXPECT_GT(LightIn(px, 100, QRect(66, 62, 28, 9)), 0);  // "y"
}

// The countdown runs in 500 ms steps: 1200 ms refreshes at the third step,
// 0 or less at every step. Only lower bounds are timed: a loaded machine can
// make the steps late, never early.
TEST_F(DBRender, RefreshComesOnTheStepsOfItsTime) {
    Rows(2);
    const struct {
        int32_t refresh;
        int32_t refreshes;
        int64_t notBeforeMs;
    } cases[] = {{1200, 1, 1500}, {0, 2, 1000}, {-5, 2, 1000}};
    for (const auto& c : cases) {
        ComPtr<IItem> item = DBItem(WriteItemFile({30, 30, 30}, 10, 2), 0, 0, 60000, c.refresh);
        auto* r = Make<CDBRender>(item.Get(), 100, 50);
        ASSERT_NE(r, nullptr);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(r->Play(), S_OK);
        while (r->RefreshCount() < c.refreshes &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        EXPECT_EQ(r->RefreshCount(), c.refreshes) << c.refresh;
        EXPECT_GE(elapsed, c.notBeforeMs - 20) << c.refresh;  // the wait's own rounding
        r->Close();
    }
}

TEST_F(DBRender, RefreshBringsNewRowsAndAFailedOneKeepsThePage) {
    Rows(2);
    ComPtr<IItem> item = DBItem(WriteItemFile({30, 30, 30}, 10, 2), 0, 0, 60000, 60000);
    auto* r = Make<CDBRender>(item.Get(), 100, 50);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);
    EXPECT_GT(r->RefreshTimeLeft(), 500);
    FaceOf<IDatabase>(item.Get())->SetRefreshTime(500);
    ASSERT_EQ(r->OnPropertyChanged(item.Get(), u"refreshTime"), S_OK);
    EXPECT_LE(r->RefreshTimeLeft(), 500);

    Rows(8, 2);
    auto pagesNow = [&] {
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            r->PrepareFrame();
            if (r->Pages().size() == 3) break;
        }
        return r->Pages().size();
    };
    EXPECT_EQ(pagesNow(), 3);  // 10 rows now: three pages of 4, 4, 2
    EXPECT_EQ(r->PageIndex(), 0);
    ASSERT_TRUE(LT_SUCCEEDED(r->Load()));
    const auto before = Texture(r, 100, 50);
    ASSERT_EQ(before.size(), size_t(100 * 50));

    Exec("drop table t");
    for (int i = 0; i < 100 && !r->Pages().isEmpty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r->PrepareFrame();
    }
    EXPECT_TRUE(r->Pages().isEmpty());
    for (int i = 0; i < 3; ++i) r->PrepareFrame();
    EXPECT_EQ(Texture(r, 100, 50), before);
}

}  // namespace
