// Irregular screen regions: their files, the conversion into sender regions
// and the packing of frames with them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "zk4common/Allotype.h"

namespace {

// Gives each test a temporary folder of its own and points LUMENTIDE_HOME at it, which is where
// CAllotypeData::GetPath then leads. The variable belongs to the whole process, so TearDown puts
// the old value back.
class AllotypeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("LUMENTIDE_HOME");
        qputenv("LUMENTIDE_HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override {
        // A null array means the variable was not set at all; an empty one means it was set to
        // nothing. Testing isNull keeps the two apart when restoring.
        if (m_oldHome.isNull())
            qunsetenv("LUMENTIDE_HOME");
        else
            qputenv("LUMENTIDE_HOME", m_oldHome);
    }
    QString Path(const char* name) const { return m_home.filePath(QString::fromLatin1(name)); }
    // The file is closed on return, so the text is on disk before a Load that follows. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void Write(const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

RECT Rect(int l, int t, int r, int b) {
    return RECT{l, t, r, b};
}

// Copies the rectangles in list order, so a comparison with the result checks their order as well
// as their values.
std::vector<RECT> RectsOf(const CAllotypeRegion& region) {
    std::vector<RECT> out;
    for (int i = 0; i < region.GetSubRectCount(); ++i) out.push_back(*region.GetSubRect(i));
    return out;
}

}  // namespace

TEST_F(AllotypeFiles, ARectReadsAsEdgesAndIsWrittenBackAsPositionAndSize) {
    CAllotypeData data;
    EXPECT_EQ(data.GetPath(), Path("Allotype.cfg"));
    Write(data.GetPath(),
          "<Regions><Region><IsRectValid>1</IsRectValid><Rects>"
          "<Rect><X>10</X><Y>20</Y><width>30</width><height>40</height></Rect>"
          "</Rects></Region></Regions>");
    ASSERT_EQ(data.Load(), S_OK);
    ASSERT_EQ(data.GetRegionCount(), 1);
    EXPECT_EQ(data.GetRegion(0)->GetRectsValid(), 1);
    // The file holds position and size, memory holds edges: 10 + 30 = 40 is the right edge and 20
    // + 40 = 60 the bottom.
    EXPECT_EQ(RectsOf(*data.GetRegion(0)), std::vector<RECT>{Rect(10, 20, 40, 60)});

    ASSERT_EQ(data.Save(), S_OK);
    QFile f(data.GetPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Whitespace is stripped so that the check does not depend on how the writer indents.
    const QString text = QString::fromUtf8(f.readAll()).remove(QRegularExpression("\\s"));
    EXPECT_TRUE(text.contains("<Rect><X>10</X><Y>20</Y><width>30</width><height>40</height></Rect>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<Regions><Region><IsRectValid>1</IsRectValid><Rects>")) << text.toStdString();
}

TEST_F(AllotypeFiles, LoadSkipsARegionWithoutRectsAndAppendsTheRest) {
    CAllotypeData data;
    // Makes one region before loading. The file adds one more behind it, so the loaded region is
    // found at index 1 and the count is 2.
    data.ChangeScrnCount(1);
    Write(data.GetPath(),
          "<Regions><Region><IsRectValid>1</IsRectValid></Region>"
          "<Region><IsRectValid>0</IsRectValid><Rects>"
          "<Rect><X>1</X><Y>2</Y><width>3</width><height>4</height></Rect>"
          "<Rect><X>5</X><Y>6</Y><width>7</width></Rect>"
          "<Rect><X>5</X><Y>6</Y><width>7</width><height>x</height></Rect>"
          "</Rects></Region></Regions>");
    ASSERT_EQ(data.Load(), S_OK);
    ASSERT_EQ(data.GetRegionCount(), 2);
    // A Rect without a readable height is not kept.
    EXPECT_EQ(RectsOf(*data.GetRegion(1)), std::vector<RECT>{Rect(1, 2, 4, 6)});
}

TEST_F(AllotypeFiles, AFolderOrAMissingFileFailsAndChangesNothing) {
    CAllotypeData data;
    data.ChangeScrnCount(2);
    ASSERT_EQ(data.Load(), E_FAIL);  // no file yet
    ASSERT_TRUE(QDir(m_home.path()).mkdir("Allotype.cfg"));
    EXPECT_EQ(data.Load(), E_FAIL);
    EXPECT_EQ(data.GetRegionCount(), 2);
    CAllotypeRegion region;
    region.AddSubRect(new RECT{1, 1, 2, 2});
    // Here the path is the folder itself. The rectangle added above must survive, so a failed load
    // may not clear the region first.
    EXPECT_EQ(data.LoadRegionFile(m_home.path(), &region), E_FAIL);
    EXPECT_EQ(region.GetSubRectCount(), 1);
}

TEST_F(AllotypeFiles, ChangeScrnCountCutsOrAppendsEmptyRegions) {
    CAllotypeData data;
    for (int i = 0; i < 4; ++i) {
        auto* r = new CAllotypeRegion;
        r->SetRectsValid(1);
        // Region i gets a rectangle whose left edge is i, which shows later which regions were
        // kept. The tests hand over the new objects and never delete them.
        r->AddSubRect(new RECT{i, 0, i + 1, 1});
        data.Add(r);
    }
    ASSERT_EQ(data.ChangeScrnCount(2), S_OK);
    ASSERT_EQ(data.GetRegionCount(), 2);
    EXPECT_EQ(RectsOf(*data.GetRegion(1)), std::vector<RECT>{Rect(1, 0, 2, 1)});
    // Growing again does not bring the cut regions back: 2 and 3 had a flag of 1 and a rectangle
    // each, and now have neither.
    ASSERT_EQ(data.ChangeScrnCount(4), S_OK);
    ASSERT_EQ(data.GetRegionCount(), 4);
    for (int i : {2, 3}) {
        EXPECT_EQ(data.GetRegion(i)->GetRectsValid(), 0);
        EXPECT_EQ(data.GetRegion(i)->GetSubRectCount(), 0);
    }
    // S_FALSE counts as success for the SUCCEEDED macro, so a caller that wants to notice an
    // ignored request has to compare with S_OK.
    EXPECT_EQ(data.ChangeScrnCount(-1), S_FALSE);
    EXPECT_EQ(data.GetRegionCount(), 4);
    EXPECT_EQ(data.GetRegion(4), nullptr);
    EXPECT_EQ(data.GetRegion(-1), nullptr);
}

TEST_F(AllotypeFiles, SaveAndLoadKeepTheRectanglesOrderAndTheFlag) {
    // Deliberately unsorted and with a negative left edge, so sorting or clipping on the way to
    // the file would show. The flag 7 likewise shows that the number is kept and not reduced to 0
    // or 1.
    const std::vector<RECT> rects = {Rect(50, 0, 60, 5), Rect(-3, 2, 4, 9), Rect(0, 0, 1, 1)};
    CAllotypeRegion region;
    region.SetRectsValid(7);
    for (const RECT& r : rects) region.AddSubRect(new RECT(r));
    {
        CAllotypeData data;
        data.Add(new CAllotypeRegion(region));
        data.Add(new CAllotypeRegion);  // an empty region keeps its place
        data.Add(new CAllotypeRegion(region));
        ASSERT_EQ(data.Save(), S_OK);
        ASSERT_EQ(data.SaveRegionFile(Path("one.Allotype"), &region), S_OK);
    }
    CAllotypeData again;
    ASSERT_EQ(again.Load(), S_OK);
    ASSERT_EQ(again.GetRegionCount(), 3);
    EXPECT_EQ(RectsOf(*again.GetRegion(0)), rects);
    EXPECT_EQ(again.GetRegion(0)->GetRectsValid(), 7);
    // Saved empty regions come back, unlike the hand-written one without a Rects element, which
    // Load skips. Without this the regions after it would move to other indexes.
    EXPECT_EQ(again.GetRegion(1)->GetSubRectCount(), 0);
    EXPECT_EQ(RectsOf(*again.GetRegion(2)), rects);

    CAllotypeRegion loaded;
    // This rectangle must be gone afterwards: LoadRegionFile replaces the contents of a region,
    // whereas Load appends regions to the list.
    loaded.AddSubRect(new RECT{9, 9, 10, 10});
    ASSERT_EQ(again.LoadRegionFile(Path("one.Allotype"), &loaded), S_OK);
    EXPECT_EQ(RectsOf(loaded), rects);
    EXPECT_EQ(loaded.GetRectsValid(), 7);
    EXPECT_EQ(again.LoadRegionFile(Path("one.Allotype"), nullptr), lt::E_PARAM);
    EXPECT_EQ(again.SaveRegion(nullptr, XmlNode()), lt::E_PARAM);
}

TEST(AllotypeRegion, SubRectangleIndexesOutsideTheListDoNothing) {
    CAllotypeRegion region;
    region.AddSubRect(new RECT{0, 0, 1, 1});
    region.AddSubRect(new RECT{1, 1, 2, 2});
    EXPECT_EQ(region.GetSubRect(2), nullptr);
    EXPECT_EQ(region.DelSubRect(2), S_FALSE);
    EXPECT_EQ(region.DelSubRect(-1), S_FALSE);
    ASSERT_EQ(region.DelSubRect(0), S_OK);
    EXPECT_EQ(RectsOf(region), std::vector<RECT>{Rect(1, 1, 2, 2)});
    CAllotypeRegion copy = region;
    copy.GetSubRect(0)->left = 5;  // deep
    EXPECT_EQ(region.GetSubRect(0)->left, 1);
}

// ---- conversion into sender regions -----------------------------------------

namespace {

// One conversion with its expected bands. With valid at 1 the rectangles are the lit area; at 0
// they are holes in a lit screen. Type 0 leaves them as they are, 1 mirrors them, 2 and 3 turn
// them.
struct SCalCase {
    const char* name;
    int type, width, height, valid;
    std::vector<RECT> rects;
    std::vector<SLine> lines;
};

// Pass keep to look at the rectangles after the conversion, which changes them in the region
// itself. The case's rectangles are added to those keep already holds, so it should come in empty.
std::vector<SLine> Calc(const SCalCase& c, CAllotypeRegion* keep = nullptr) {
    CAllotypeRegion local;
    CAllotypeRegion& region = keep ? *keep : local;
    region.SetRectsValid(c.valid);
    for (const RECT& r : c.rects) region.AddSubRect(new RECT(r));
    CAllotypeSenderRegion out;
    region.CalSenderRegion(c.type, c.width, c.height, &out);
    return out.Lines();
}

// Comparing text makes a failure readable: a band from row 20, 20 rows high, with runs at 0 and 30
// shows as "(20,20: 0+10 30+70) ".
std::string Show(const std::vector<SLine>& lines) {
    std::string s;
    for (const SLine& l : lines) {
        s += "(" + std::to_string(l.y) + "," + std::to_string(l.height) + ":";
        for (const SPoint& p : l.points) s += " " + std::to_string(p.x) + "+" + std::to_string(p.width);
        s += ") ";
    }
    return s;
}

}  // namespace

// Top and bottom edges cut the screen into bands. The hole over rows 20 to 40 of 50 gives bands of
// 20, 20 and 10 rows; in the middle one, columns 10 to 30 are dark, leaving runs 0+10 and 30+70.
// Edges outside the screen are clipped: rows -4 to 3 count as 0 to 3.
TEST(AllotypeSenderRegion, CalSenderRegionGivesBandsOfLitRuns) {
    const std::vector<SCalCase> cases = {
        {"hole",
         0,
         100,
         50,
         0,
         {Rect(10, 20, 30, 40)},
         {{0, 20, {{0, 100}}}, {20, 20, {{0, 10}, {30, 70}}}, {40, 10, {{0, 100}}}}},
        {"lit", 0, 100, 50, 1, {Rect(10, 20, 30, 40)}, {{0, 20, {}}, {20, 20, {{10, 20}}}, {40, 10, {}}}},
        {"overlapping",
         0,
         20,
         10,
         1,
         {Rect(0, 0, 10, 10), Rect(5, 0, 10, 10), Rect(8, 0, 12, 10)},
         {{0, 10, {{0, 12}}}}},
        {"touching", 0, 20, 10, 1, {Rect(4, 0, 6, 10), Rect(0, 0, 4, 10)}, {{0, 10, {{0, 6}}}}},
        {"left of the screen", 0, 20, 10, 1, {Rect(-5, 0, 10, 10)}, {{0, 10, {{0, 10}}}}},
        {"whole hole", 0, 20, 10, 0, {Rect(0, 0, 20, 10)}, {{0, 10, {}}}},
        {"above and below",
         0,
         20,
         10,
         1,
         {Rect(2, -4, 5, 3), Rect(6, 8, 9, 14)},
         {{0, 3, {{2, 3}}}, {3, 5, {}}, {8, 2, {{6, 3}}}}},
        {"empty rectangle cuts rows only",
         0,
         20,
         10,
         1,
         {Rect(5, 4, 5, 6)},
         {{0, 4, {}}, {4, 2, {}}, {6, 4, {}}}},
        {"mirrored", 1, 20, 10, 1, {Rect(0, 0, 3, 10), Rect(10, 0, 12, 10)}, {{0, 10, {{8, 2}, {17, 3}}}}},
    };
    // Runs come out sorted and merged: 0 to 10, 5 to 10 and 8 to 12 give 0+12. Mirroring in a
    // width of 20 sends columns 0 to 3 to 17 to 20 and 10 to 12 to 8 to 10, so the second
    // rectangle's run comes first.
    for (const auto& c : cases) EXPECT_EQ(Show(Calc(c)), Show(c.lines)) << c.name;
}

TEST(AllotypeSenderRegion, TheTransformsChangeEachRectangleOnce) {
    CAllotypeRegion region;
    // Type 2 takes x from the height minus y, and y from x. With height 10, rows 2 to 6 become
    // columns 10 - 6 = 4 to 10 - 2 = 8, and columns 1 to 4 become rows 1 to 4.
    Calc({"turned", 2, 20, 10, 1, {Rect(1, 2, 4, 6), Rect(5, 0, 7, 1)}, {}}, &region);
    EXPECT_EQ(RectsOf(region), (std::vector<RECT>{Rect(4, 1, 8, 4), Rect(9, 5, 10, 7)}));
    CAllotypeRegion other;
    // Type 3 turns the other way: rows 2 to 6 become columns 2 to 6, and with width 20, columns 1
    // to 4 become rows 20 - 4 = 16 to 20 - 1 = 19.
    Calc({"turned back", 3, 20, 10, 1, {Rect(1, 2, 4, 6)}, {}}, &other);
    EXPECT_EQ(RectsOf(other), std::vector<RECT>{Rect(2, 16, 6, 19)});
}

TEST(AllotypeSenderRegion, LineOperationsAndFindLine) {
    CAllotypeSenderRegion region;
    region.Add({0, 20, {}});
    region.Add({20, 20, {{1, 2}}});
    region.Add({40, 10, {}});
    // A line covers the rows from y up to, but not including, y + height. Row 49 is the last of
    // the line at 40 with height 10; row 50 belongs to none.
    EXPECT_EQ(region.FindLine(25), 1);
    EXPECT_EQ(region.FindLine(49), 2);
    EXPECT_EQ(region.FindLine(50), -1);
    EXPECT_EQ(region.GetLine(3), nullptr);
    EXPECT_EQ(region.SetLine(3, {}), S_FALSE);
    EXPECT_EQ(region.RemoveLine(-1), S_FALSE);
    EXPECT_EQ(region.InsertLine(-1, {}), S_FALSE);
    // Inserting beyond the end fills the gap: the list has 3 lines, so indexes 3 and 4 get blank
    // lines of height 0 and the new one lands at 5.
    ASSERT_EQ(region.InsertLine(5, {60, 1, {}}), S_OK);
    ASSERT_EQ(region.GetLineCount(), 6);
    EXPECT_EQ(region.GetLine(5)->y, 60);
    EXPECT_EQ(region.GetLine(4)->height, 0);
    CAllotypeSenderRegion copy = region;
    copy.GetLine(1)->points[0].x = 9;
    EXPECT_EQ(region.GetLine(1)->points[0].x, 1);

    CAllotypeSenderData all;
    all.Add(new CAllotypeSenderRegion(region));
    EXPECT_EQ(all.GetRegionCount(), 1);
    EXPECT_EQ(all.GetRegion(1), nullptr);
    all.DelAllRegions();
    EXPECT_EQ(all.GetRegionCount(), 0);
}

// ---- packing ------------------------------------------------------------------

namespace {

// One row to pack: the runs to keep, the row expected afterwards and the number of pixels kept.
struct SPackCase {
    const char* name;
    int toRight;
    int width;
    std::vector<SPoint> points;
    std::vector<uint32_t> row;
    uint16_t count;
};

}  // namespace

// Kept pixels close up in their order and the rest of the row becomes 0. Runs 1+2 and 6+3 keep 5
// pixels, which to the right start at 10 - 5 = 5. A run 8+5 in a row of 10 is cut to columns 8 and
// 9. Overlapping runs cannot count more than the row's width: two runs of 4 in a row of 4 give 4.
TEST(AllotypeSenderRegion, PackingMovesTheRunsOfEachRowTogether) {
    // Pixel k of the row holds 100 + k.
    const std::vector<SPackCase> cases = {
        {"left", 0, 4, {{1, 2}}, {101, 102, 0, 0}, 2},
        {"right", 1, 4, {{1, 2}}, {0, 0, 101, 102}, 2},
        {"two runs left", 0, 10, {{1, 2}, {6, 3}}, {101, 102, 106, 107, 108, 0, 0, 0, 0, 0}, 5},
        {"two runs right", 1, 10, {{1, 2}, {6, 3}}, {0, 0, 0, 0, 0, 101, 102, 106, 107, 108}, 5},
        {"run past the end", 1, 10, {{8, 5}}, {0, 0, 0, 0, 0, 0, 0, 0, 108, 109}, 2},
        // A run from the last column on is passed over; the runs before it still count.
        {"run beyond the row", 0, 10, {{1, 2}, {10, 3}}, {101, 102, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        {"run beyond the row, right", 1, 10, {{1, 2}, {10, 3}}, {0, 0, 0, 0, 0, 0, 0, 0, 101, 102}, 2},
        {"overlapping runs keep inside the row", 1, 4, {{0, 4}, {0, 4}}, {100, 101, 102, 103}, 4},
    };
    for (const auto& c : cases) {
        CAllotypeSenderRegion region;
        region.Add({0, 1, c.points});
        region.Add({1, 1, {}});  // untouched, count 0
        std::vector<uint32_t> frame(size_t(c.width) * 2);
        for (int k = 0; k < c.width; ++k) frame[size_t(k)] = frame[size_t(c.width + k)] = uint32_t(100 + k);
        // Taken before the call, because a line without runs keeps its pixels instead of being
        // cleared; only its count of 0 tells that nothing is lit.
        const std::vector<uint32_t> second(frame.begin() + c.width, frame.end());
        // The 77 makes sure that a 0 found later was written by the call.
        std::vector<uint16_t> counts(2, 77);
        // The frame's size is given in bytes, the size of the counts in elements.
        ASSERT_EQ(region.DoMoveBufferToLeftOrRight(c.toRight, frame.data(), frame.size() * 4, c.width, 2,
                                                   counts.data(), counts.size()),
                  S_OK)
            << c.name;
        EXPECT_EQ(std::vector<uint32_t>(frame.begin(), frame.begin() + c.width), c.row) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(frame.begin() + c.width, frame.end()), second) << c.name;
        EXPECT_EQ(counts, (std::vector<uint16_t>{c.count, 0})) << c.name;
    }
}

TEST(AllotypeSenderRegion, PackingChecksTheFrameAndStopsAtTheFirstLineBelowIt) {
    CAllotypeSenderRegion region;
    region.Add({2, 1, {{0, 1}}});  // from the frame's height on: ends the walk
    region.Add({0, 1, {{1, 1}}});
    std::vector<uint32_t> frame = {1, 2, 3, 4};
    std::vector<uint16_t> counts(2, 9);
    // Two by two pixels of 4 bytes need 16 bytes, one more than is given.
    EXPECT_EQ(region.DoMoveBufferToLeftOrRight(0, frame.data(), 15, 2, 2, nullptr, 0), lt::E_PARAM);
    // The frame is large enough here, but two rows need two counts.
    EXPECT_EQ(region.DoMoveBufferToLeftOrRight(0, frame.data(), 16, 2, 2, counts.data(), 1), lt::E_PARAM);
    EXPECT_EQ(region.DoMoveBufferToLeftOrRight(0, nullptr, 16, 2, 2, nullptr, 0), lt::E_PARAM);
    // The walk ends at the first line, whose y of 2 equals the height, so the line for row 0 is
    // never reached and its pixel stays in column 1. Lines therefore have to be in ascending
    // order. The counts are still cleared from 9 to 0.
    ASSERT_EQ(region.DoMoveBufferToLeftOrRight(0, frame.data(), 16, 2, 2, counts.data(), 2), S_OK);
    EXPECT_EQ(frame, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(counts, (std::vector<uint16_t>{0, 0}));

    // A count beyond 16 bits stays at its largest value instead of wrapping.
    CAllotypeSenderRegion wide;
    wide.Add({0, 1, {{0, 70000}}});
    std::vector<uint32_t> row(70000, 5);
    uint16_t count = 0;
    // Wrapping would give 70000 - 65536 = 4464, which would pass for a real count.
    ASSERT_EQ(wide.DoMoveBufferToLeftOrRight(1, row.data(), row.size() * 4, 70000, 1, &count, 1), S_OK);
    EXPECT_EQ(count, 0xFFFF);
}
