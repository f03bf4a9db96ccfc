// The coefficient maps: their arithmetic worked by hand, and every file form
// against files a script made from the layouts alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lt/endian.h"
#include "zk4common/CoefMaps.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened reads as empty, so a save that wrote nothing shows up as a mismatch
// against its golden file.
Bytes ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

// ASSERT_TRUE returns from this helper only, which is why it must be void; the calling test
// carries on with the failure recorded.
void WriteBytes(const std::string& path, const Bytes& b) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
}

std::string Golden(const char* name) {
    return std::string(ZK4COEF_GOLDEN_DIR) + "/" + name;
}

// GoogleTest builds a new fixture for each test, so the tests never see each other's files, and
// QTemporaryDir removes them when the fixture goes.
class Coef : public ::testing::Test {
protected:
    std::string Path(const char* name) { return (m_dir.path() + "/" + name).toStdString(); }
    QTemporaryDir m_dir;
};

// ---- area data ----

CAreaCoefData OneTwoThree() {
    CAreaCoefData a;
    a.Init(2, 2);
    a.SetValue(0, 0, 1);
    a.SetValue(1, 0, 2);
    a.SetValue(0, 1, 3);  // (1, 1) stays without a value
    return a;
}

// The deviation is the root of (1 + 0 + 1) / 3, taken over the three defined cells, not four. The
// argument of GetAverage caps each value before the mean: 1, 2 and 3 capped at 2 give 5 / 3. A
// grid without values answers with the no-value marker as its average but 0 as its deviation.
TEST_F(Coef, AreaStatisticsSkipUndefinedCells) {
    CAreaCoefData a = OneTwoThree();
    EXPECT_FLOAT_EQ(a.GetAverage(), 2.0f);
    EXPECT_NEAR(a.GetMeanSquare(), std::sqrt(2.0 / 3.0), 1e-6);
    float lo = 0, hi = 0;
    a.GetMinMax(lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 3.0f);
    EXPECT_EQ(a.GetAverage(2.0f), 5.0f / 3.0f);
    CAreaCoefData none;
    none.Init(2, 1);
    EXPECT_EQ(none.GetAverage(), kAreaNoValue);
    EXPECT_EQ(none.GetMeanSquare(), 0.0f);
}

TEST_F(Coef, AreaCoefficientsAndCorrection) {
    CAreaCoefData a = OneTwoThree();
    // The cap lies (3 - 1) / 256 = 0.0078125 above 1. Each coefficient is cap / value, held at 1:
    // 1 stays 1, 2 gives 0.50390625 and 3 gives 0.3359375. A cell without a value gets the neutral
    // 1.
    a.GenCoef(0.5f);
    // Cap 1.0078125 after eight halvings between 1 and 3.
    EXPECT_EQ(a.GetValue(0, 0), 1.0f);
    EXPECT_EQ(a.GetValue(1, 0), 0.50390625f);
    EXPECT_FLOAT_EQ(a.GetValue(0, 1), 1.0078125f / 3.0f);
    EXPECT_NEAR(a.GetValue(0, 1), 0.3359375f, 1e-7);
    EXPECT_EQ(a.GetValue(1, 1), 1.0f);

    CAreaCoefData b = OneTwoThree();
    // Each value moves by the given share towards the mean 2: at 0.5, 1 becomes 1.5 and 3 becomes
    // 2.5. Undefined cells stay undefined.
    b.CorrectData(0.5f);
    EXPECT_EQ(b.GetValue(0, 0), 1.5f);
    EXPECT_EQ(b.GetValue(1, 0), 2.0f);
    EXPECT_EQ(b.GetValue(0, 1), 2.5f);
    EXPECT_EQ(b.GetValue(1, 1), kAreaNoValue);
    // A position outside the grid reads as 1, not as the no-value marker, so the two cases can be
    // told apart.
    EXPECT_EQ(b.GetValue(5, 0), 1.0f);
}

TEST_F(Coef, AreaImportOnlyWhenTheSourceFitsInside) {
    CAreaCoefData src = OneTwoThree();
    src.SetStartPoint(1, 0);
    // The source is 2 x 2 and starts at (1, 0), so with no offset it needs columns 1 and 2. A grid
    // 3 wide just holds it, one 2 wide does not.
    struct Case {
        int w, h, dx, dy;
        bool changes;
    } cases[] = {{3, 2, 0, 0, true},
                 {2, 2, 0, 0, false},
                 {4, 3, 1, 1, true},
                 {4, 3, -2, 0, false},  // would start before the grid
                 {3, 2, 0, -1, false}};
    for (const Case& c : cases) {
        CAreaCoefData dst;
        dst.Init(c.w, c.h);
        dst.ImportData(src, 2.0f, c.dx, c.dy);
        // In the 2 x 2 case this cell lies inside the destination and still must not change: the
        // import is all or nothing, not clipped. For the negative offsets the cell is outside and
        // reads as 1, which also differs from 2.
        const float got = dst.GetValue(1 + c.dx, 0 + c.dy);
        EXPECT_EQ(got == 2.0f, c.changes) << c.w << "x" << c.h << " at " << c.dx << "," << c.dy;
        if (c.changes) {
            EXPECT_EQ(dst.GetValue(2 + c.dx, c.dy), 4.0f);
            EXPECT_EQ(dst.GetValue(2 + c.dx, 1 + c.dy), kAreaNoValue);  // undefined stays unwritten
        }
    }
}

TEST_F(Coef, AreaFileRoundTripAndRefusedSizes) {
    CAreaCoefData a;
    a.LoadFromFile(Golden("area.txt").c_str());
    EXPECT_EQ(a.GetColorType(), 1);
    EXPECT_EQ(a.GetSetStartPointX(), 2);
    EXPECT_EQ(a.GetSetStartPointY(), 3);
    ASSERT_EQ(a.GetWidth(), 4);
    ASSERT_EQ(a.GetHeight(), 2);
    EXPECT_EQ(a.GetLuminateAverage(), 12.5f);
    EXPECT_EQ(a.GetValue(3, 1), 107.75f);
    EXPECT_EQ(a.GetValue(1, 1), kAreaNoValue);
    // Saved again byte for byte, undefined cells left out, in any locale.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The German locale writes decimals with a comma, so a save that followed the locale would
    // break the byte comparison. setlocale returns null where that locale is not installed; the
    // save then runs in the current one.
    a.SaveToFile(Path("area.txt").c_str());
    if (old) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(ReadBytes(Path("area.txt")), ReadBytes(Golden("area.txt")));

    // 65536 x 65536 is 2^32, which wraps to 0 in 32-bit arithmetic, so a check on the product
    // alone could miss it. A refused size must leave the earlier grid and its values in place.
    for (const char* size : {"width=0\r\nheight=5", "width=-3\r\nheight=2", "width=65536\r\nheight=65536"}) {
        std::string text =
            std::string("colorType=0\r\nx=0\r\ny=0\r\n") + size + "\r\nLuminateAverage=1\r\n0,0,9\r\n";
        WriteBytes(Path("bad.txt"), Bytes(text.begin(), text.end()));
        CAreaCoefData kept = a;
        kept.LoadFromFile(Path("bad.txt").c_str());
        EXPECT_EQ(kept.GetWidth(), 4) << size;
        EXPECT_EQ(kept.GetValue(0, 0), 100.0f) << size;
    }
}

// ---- colour map ----

TEST_F(Coef, ColourGoldenFilesReadAndWriteBackByteForByte) {
    // Member pointers let one loop run each reader with its matching writer. The bytes flag marks
    // the form whose pixels hold whole numbers from 0 to 255 instead of fractions.
    struct Form {
        const char* name;
        HRESULT (CHueTuneCoef::*load)(const char*);
        HRESULT (CHueTuneCoef::*save)(const char*) const;
        bool bytes;
    } forms[] = {
        {"colour2.ccc", &CHueTuneCoef::LoadFromFile, &CHueTuneCoef::SaveToFile, false},
        {"lumi.3fCoef", &CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile,
         &CHueTuneCoef::CompressTo3FloatsLumiCoefFile, false},
        {"lumi.3BCoef", &CHueTuneCoef::LoadFromCompressed3byesLumiCoefFile,
         &CHueTuneCoef::CompressTo3byesLumiCoefFile, true},
        {"colour.ccCoef", &CHueTuneCoef::LoadFromTxtFile, &CHueTuneCoef::SaveToTxtFile, false},
    };
    for (const Form& f : forms) {
        CHueTuneCoef map;
        map.ChangeWidthHeight(5, 3);  // the text file does not set the size
        ASSERT_EQ((map.*f.load)(Golden(f.name).c_str()), S_OK) << f.name;
        ASSERT_EQ(map.GetWidth(), 5);
        ASSERT_EQ(map.GetHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const S3FloatCoef p = map.GetParam(x, y);
                if (f.bytes) {
                    EXPECT_EQ(p.red, float(x * 40));
                    EXPECT_EQ(p.green, float(y * 60));
                    EXPECT_EQ(p.blue, float(255 - x));
                } else {
                    // Eighths and quarters are exact in binary, so the floats can be compared for
                    // equality, even after passing through decimal text.
                    EXPECT_EQ(p.red, (x + 1) / 8.0f) << f.name;
                    EXPECT_EQ(p.green, (y + 1) / 4.0f) << f.name;
                    EXPECT_EQ(p.blue, 0.5f) << f.name;
                }
            }
        ASSERT_EQ((map.*f.save)(Path(f.name).c_str()), S_OK);
        // For the compressed forms this fixes the stream itself as well, not just the values it
        // inflates to: a changed compression setting can fail here with the pixels still right.
        EXPECT_EQ(ReadBytes(Path(f.name)), ReadBytes(Golden(f.name))) << f.name;
    }
}

TEST_F(Coef, ColourBinaryVersions) {
    CHueTuneCoef map;
    ASSERT_EQ(map.LoadFromFile(Golden("colour1.ccc").c_str()), S_OK);
    // Bytes blue, green, red, unused: pixel (x, y) = 255 - x, 100 y, 50 x, 0.
    EXPECT_EQ(map.GetBlueParam(1, 2), float(254 / 255.0));
    EXPECT_EQ(map.GetGreenParam(1, 2), float(200 / 255.0));
    EXPECT_EQ(map.GetRedParam(1, 2), float(50 / 255.0));

    Bytes v1 = ReadBytes(Golden("colour1.ccc"));
    // Width and height are 16-bit fields at offsets 20 and 22, and pixel data starts at 24. Both
    // must be cut to 1 to match the single four-byte pixel appended below.
    lt::WriteLE16(v1.data() + 20, 1);
    lt::WriteLE16(v1.data() + 22, 1);
    v1.resize(24);
    v1.insert(v1.end(), {0xFF, 0x80, 0x00, 0x00});
    WriteBytes(Path("one.ccc"), v1);
    ASSERT_EQ(map.LoadFromFile(Path("one.ccc").c_str()), S_OK);
    EXPECT_EQ(map.GetRedParam(0, 0), 0.0f);
    EXPECT_EQ(map.GetGreenParam(0, 0), float(128 / 255.0));
    EXPECT_EQ(map.GetBlueParam(0, 0), 1.0f);

    Bytes unknown = ReadBytes(Golden("colour2.ccc"));
    // The version is the 32-bit field at offset 16. An unknown one still loads: the size is taken
    // from the header, but the pixels stay at 1. The file's own red at (4, 2) would be 5 / 8.
    lt::WriteLE32(unknown.data() + 16, 7);
    WriteBytes(Path("seven.ccc"), unknown);
    ASSERT_EQ(map.LoadFromFile(Path("seven.ccc").c_str()), S_OK);
    EXPECT_EQ(map.GetWidth(), 5);
    EXPECT_EQ(map.GetRedParam(4, 2), 1.0f);
}

TEST_F(Coef, ColourReadersRefuseAndKeepTheMap) {
    Bytes c3f = ReadBytes(Golden("lumi.3fCoef"));
    Bytes v2 = c3f;
    lt::WriteLE32(v2.data() + 16, 2);
    Bytes huge = ReadBytes(Golden("colour2.ccc"));
    // 65535 x 65535 is 4294836225 pixels, which still fits in 32 bits; it is the byte count that
    // goes past them.
    lt::WriteLE16(huge.data() + 20, 0xFFFF);
    lt::WriteLE16(huge.data() + 22, 0xFFFF);
    Bytes hugeUnknown = ReadBytes(Golden("colour2.ccc"));
    hugeUnknown.resize(24);  // an unknown version holds no data, only its size
    lt::WriteLE32(hugeUnknown.data() + 16, 7);
    lt::WriteLE16(hugeUnknown.data() + 20, 0xFFFF);
    // 65535 x 4097 is about 268 million pixels. As this version carries no data to run short of,
    // the size itself has to be refused before the map is allocated.
    lt::WriteLE16(hugeUnknown.data() + 22, 0x1001);
    Bytes shortBinary = ReadBytes(Golden("colour2.ccc"));
    shortBinary.pop_back();
    Bytes shortStream = c3f;
    shortStream.resize(shortStream.size() - 6);  // a stream cut before its end
    Bytes wider = c3f;
    // The header now announces six columns while the stream still inflates to five, so the
    // inflated length has to be checked against the header.
    lt::WriteLE16(wider.data() + 20, 6);  // inflates to fewer bytes than announced
    const std::string t = "[Zk4COEF20] \r\nwidth=1\r\n";
    const Bytes blankTag(t.begin(), t.end());
    const Bytes none;

    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT (CHueTuneCoef::*load)(const char*);
        HRESULT expected;
    } cases[] = {
        {"version 2", v2, &CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile, lt::E_INVALIDFILE},
        {"3 floats as 3 bytes", c3f, &CHueTuneCoef::LoadFromCompressed3byesLumiCoefFile, lt::E_INVALIDFILE},
        {"past 32 bits", huge, &CHueTuneCoef::LoadFromFile, lt::E_INVALIDFILE},
        {"unknown version past 64 Mpixel", hugeUnknown, &CHueTuneCoef::LoadFromFile, lt::E_INVALIDFILE},
        {"binary short", shortBinary, &CHueTuneCoef::LoadFromFile, lt::E_READFILE},
        {"stream cut", shortStream, &CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile, lt::E_READFILE},
        {"stream short", wider, &CHueTuneCoef::LoadFromCompressed3FloatsLumiCoefFile, lt::E_READFILE},
        {"tag and blank", blankTag, &CHueTuneCoef::LoadFromTxtFile, lt::E_READFILE},
        {"empty text", none, &CHueTuneCoef::LoadFromTxtFile, lt::E_READFILE},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("case"), c.bytes);
        CHueTuneCoef map;
        map.ChangeWidthHeight(2, 2);
        // Size 2 x 2 and green 0.5 differ from both the golden size and the default 1, so a reader
        // that resizes or resets before it has accepted the file is caught.
        map.SetParam(1, 1, S3FloatCoef{0.25f, 0.5f, 0.75f});
        EXPECT_EQ((map.*c.load)(Path("case").c_str()), c.expected) << c.what;
        EXPECT_EQ(map.GetWidth(), 2) << c.what;
        EXPECT_EQ(map.GetGreenParam(1, 1), 0.5f) << c.what;
    }
    CHueTuneCoef map;
    // The text and binary readers report a missing file with different codes, so a caller that
    // tests for one code must know which reader it used.
    EXPECT_EQ(map.LoadFromTxtFile(Path("missing").c_str()), lt::E_OPENFILE);
    EXPECT_EQ(map.LoadFromFile(Path("missing").c_str()), lt::E_CREATEFILE);
    // An empty map is refused before the file is created, so no empty file is left behind.
    EXPECT_EQ(map.CompressTo3FloatsLumiCoefFile(Path("empty").c_str()), lt::E_PARAM);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("empty"))));
}

TEST_F(Coef, ColourCardFormRoundsAndSaturates) {
    CHueTuneCoef map;
    EXPECT_EQ(map.Get4BytesCoef(), nullptr);
    // Values are scaled by 255, rounded and held to 0..255: 0.5 gives 127.5 and so 128, while
    // 1.004 gives 256.02 and must stay 255 rather than wrap to 0. NaN needs its own handling,
    // since converting it to an integer is undefined in C++.
    const float values[] = {0.5f, 1.0f, 0.0f, 1.004f, -0.2f, 0.2f, std::nanf("")};
    const uint8_t bytes[] = {128, 255, 0, 255, 0, 51, 0};
    map.ChangeWidthHeight(7, 1);
    for (int i = 0; i < 7; ++i) map.SetParam(i, 0, S3FloatCoef{values[i], 0.0f, values[i]});
    map.SetGreenParam(0, 0, 1.0f);
    const uint8_t* card = map.Get4BytesCoef();
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(card[4 * i], bytes[i]) << values[i];      // blue
        EXPECT_EQ(card[4 * i + 2], bytes[i]) << values[i];  // red
        EXPECT_EQ(card[4 * i + 3], 0xFF);
    }
    EXPECT_EQ(card[1], 255);
}

TEST_F(Coef, ColourThreeByteFormIsUnscaled) {
    CHueTuneCoef map;
    map.ChangeWidthHeight(3, 1);
    map.SetParam(0, 0, S3FloatCoef{0.8f, 0.0f, 1.0f});
    map.SetParam(1, 0, S3FloatCoef{200.0f, 255.0f, 17.9f});
    uint8_t out[9];
    ASSERT_EQ(map.SaveTo3BytesLumiCoef(out, 0, 0, 3, 1), S_OK);
    // Fractions are cut off, not rounded: 0.8 becomes 0 and 17.9 becomes 17. The last pixel was
    // never set and writes its default 1. Unlike the card form nothing is multiplied by 255, so
    // 200 comes back as 200.
    const uint8_t expected[9] = {0, 0, 1, 200, 255, 17, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(out, expected, 9));
    CHueTuneCoef back;
    back.ChangeWidthHeight(3, 1);
    back.LoadForm3BytesLumiCoef(out, 0, 0, 3, 1);
    EXPECT_EQ(back.GetRedParam(1, 0), 200.0f);
    EXPECT_EQ(map.SaveTo3BytesLumiCoef(nullptr, 0, 0, 1, 1), lt::E_PARAM);
}

TEST_F(Coef, ColourLineArrangementTurnsBack) {
    CHueTuneCoef map;
    map.ChangeWidthHeight(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) map.SetRedParam(x, y, float(10 * y + x));
    CHueTuneCoef turned = map;
    // Arrangement 2 is a quarter turn that swaps width and height: new (x, y) takes old (y, H - 1
    // - x). Arrangement 3 undoes it, and 1 is a half turn that undoes itself.
    turned.ProcessForLineArrange(2);
    ASSERT_EQ(turned.GetWidth(), 2);
    ASSERT_EQ(turned.GetHeight(), 3);
    EXPECT_EQ(turned.GetRedParam(0, 0), 10.0f);  // old (0, H - 1)
    EXPECT_EQ(turned.GetRedParam(1, 2), 2.0f);   // old (2, 0)
    turned.ProcessForLineArrange(3);
    CHueTuneCoef half = map;
    half.ProcessForLineArrange(1);
    EXPECT_EQ(half.GetRedParam(0, 0), 12.0f);
    half.ProcessForLineArrange(1);
    for (const CHueTuneCoef* m : {&turned, &half}) {
        ASSERT_EQ(m->GetWidth(), 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(m->GetRedParam(x, y), float(10 * y + x));
    }
}

TEST_F(Coef, ColourTextForms) {
    CHueTuneCoef map;
    map.ChangeWidthHeight(4, 4);
    // Pixels still at the default 1 are left out, so an untouched map saves as its header alone.
    ASSERT_EQ(map.SaveToTxtFile(Path("default.ccCoef").c_str()), S_OK);
    const std::string header = "[Zk4COEF20]\r\nwidth=4\r\nheight=4\r\n";
    EXPECT_EQ(ReadBytes(Path("default.ccCoef")), Bytes(header.begin(), header.end()));

    // "[Zk4COEF10]" has no size lines: line 2 is a pixel; outside pixels are skipped.
    const std::string old = "[Zk4COEF10]\r\n1,2,0.25,0,0,0,0.5,0,0,0,0.75\r\n9,9,0,0,0,0,0,0,0,0,0\r\n";
    // A pixel line holds x, y and nine matrix entries; the colour map takes entries 0, 4 and 8,
    // the diagonal, as red, green and blue.
    WriteBytes(Path("old.ccCoef"), Bytes(old.begin(), old.end()));
    ASSERT_EQ(map.LoadFromTxtFile(Path("old.ccCoef").c_str()), S_OK);
    EXPECT_EQ(map.GetRedParam(1, 2), 0.25f);
    EXPECT_EQ(map.GetGreenParam(1, 2), 0.5f);
    EXPECT_EQ(map.GetBlueParam(1, 2), 0.75f);

    // A region: its own size lines and coordinates from its corner, placed by channel.
    ASSERT_EQ(map.SaveToTxtFileByRegion(Path("region.qs7").c_str(), RECT{2, 3, 4, 4}), S_OK);
    CHueTuneCoef other;
    other.ChangeWidthHeight(3, 3);
    // The rectangle's corner counts from 1: the region was saved from corner (2, 3), pixel (1, 2),
    // and lands at corner (2, 2), pixel (1, 1). The three flags after it choose the channels, so
    // green keeps its 1 although the file holds 0.5.
    ASSERT_EQ(other.LoadFromTxtFileByRegion(Path("region.qs7").c_str(), RECT{2, 2, 4, 3}, 1, 0, 1, 1, 1, 1),
              S_OK);
    EXPECT_EQ(other.GetRedParam(1, 1), 0.25f);
    EXPECT_EQ(other.GetGreenParam(1, 1), 1.0f);
    EXPECT_EQ(other.GetBlueParam(1, 1), 0.75f);
    CHueTuneCoef qs7;
    qs7.ChangeWidthHeight(3, 3);
    qs7.SetRedParam(0, 1, 0.1f);
    ASSERT_EQ(qs7.LoadFromQS7FileByRegion(Path("region.qs7").c_str(), RECT{1, 2, 3, 3}, 1, 1, 1, 1, 1, 1),
              S_OK);
    EXPECT_EQ(qs7.GetRedParam(0, 1), 0.25f);
    EXPECT_EQ(qs7.GetRedParam(1, 1), 1.0f);  // absent from the file: 1.0
}

TEST_F(Coef, ColourRegionsAndAreaImport) {
    CHueTuneCoef map;
    map.ChangeWidthHeight(5, 3);
    ASSERT_EQ(map.LoadFromCompressed3FloatsLumiCoefFile(Golden("lumi.3fCoef").c_str()), S_OK);
    // Corner (3, 2) is pixel (2, 1), so the file's second column and row come from pixel (3, 2),
    // where green is 3 / 4. Only the green flag is set on loading, which leaves red at 1.
    ASSERT_EQ(map.CompressTo3FloatsLumiCoefFileByRegion(Path("r.3fCoef").c_str(), RECT{3, 2, 5, 4}), S_OK);
    CHueTuneCoef into;
    into.ChangeWidthHeight(2, 2);
    ASSERT_EQ(into.LoadFromCompressed3FloatsLumiCoefFileByRegion(Path("r.3fCoef").c_str(), RECT{1, 1, 3, 3},
                                                                 0, 1, 0, 1, 1, 1),
              S_OK);
    EXPECT_EQ(into.GetGreenParam(1, 1), map.GetGreenParam(3, 2));
    EXPECT_EQ(into.GetRedParam(1, 1), 1.0f);

    // Of the nine floats only the diagonal is kept: green is entry 4, which gives the 5 / 16
    // below. Unlike the load by region, this one takes its size from the file.
    ASSERT_EQ(into.LoadFromCompressed9FloatsTo3FloatsLumiCoefFile(Golden("chroma.9fCoef").c_str()), S_OK);
    EXPECT_EQ(into.GetWidth(), 5);
    EXPECT_EQ(into.GetGreenParam(2, 1), 5 / 16.0f + 2 / 64.0f + 1 / 128.0f);

    CAreaCoefData area = OneTwoThree();
    area.SetColorType(2);
    CHueTuneCoef lit;
    lit.ChangeWidthHeight(3, 2);
    // Only the channel named by the colour type, here 2 for blue, is written. Pixels for which the
    // area has no value end up at 1.
    lit.ImportAreaCoefData(area);
    EXPECT_EQ(lit.GetBlueParam(1, 0), 2.0f);
    EXPECT_EQ(lit.GetBlueParam(1, 1), 1.0f);  // no value
    EXPECT_EQ(lit.GetBlueParam(2, 0), 1.0f);  // outside the grid
    EXPECT_EQ(lit.GetRedParam(1, 0), 1.0f);
}

// ---- chroma map ----

TEST_F(Coef, ChromaBoundedSet) {
    // Setting entry 4 is limited to what entries 1 and 7 leave of 1. With 0.5 and 0.4 only about
    // 0.1 remains, so 0.7 is cut and the call returns 1; with 0.6 and 0.6 nothing remains and 0 is
    // stored. The expected value repeats the subtraction because 0.1f would differ in its last
    // bits.
    struct Case {
        float e1, e7, value, stored;
        int result;
    } cases[] = {
        {0, 0, 0.7f, 0.7f, 0}, {0.5f, 0.4f, 0.7f, 1.0f - (0.5f + 0.4f), 1}, {0.6f, 0.6f, 0.7f, 0, 1}};
    for (const Case& c : cases) {
        CChromaCorrectCoef map;
        map.ChangeWidthHeight(2, 2);
        map.SetParamComponent(1, 1, 1, c.e1);
        map.SetParamComponent(7, 1, 1, c.e7);
        EXPECT_EQ(map.SetParamComponentEx(4, 1, 1, c.value), c.result) << c.e1 << "+" << c.e7;
        EXPECT_EQ(map.GetParamComponent(4, 1, 1), c.stored);
        EXPECT_EQ(map.GetParamComponent(0, 1, 1), 1.0f);
    }
    CChromaCorrectCoef map;
    map.ChangeWidthHeight(1, 1);
    // A pixel or entry out of range is ignored and also returns 0, so 0 does not prove that the
    // value was stored.
    EXPECT_EQ(map.SetParamComponentEx(4, 3, 0, 0.7f), 0);
    EXPECT_EQ(map.SetParamComponentEx(9, 0, 0, 0.7f), 0);
    EXPECT_EQ(map.GetParamComponent(4, 3, 0), 1.0f);
}

TEST_F(Coef, ChromaGoldenFilesReadAndWriteBack) {
    struct Form {
        const char* name;
        HRESULT (CChromaCorrectCoef::*load)(const char*);
        HRESULT (CChromaCorrectCoef::*save)(const char*) const;
        // The text reader scales down triples that sum to more than 1, so its golden file holds
        // quarter values. At (4, 2) the last triple would sum to about 1.73; a quarter of that,
        // 0.43, passes unchanged.
        float scale;
    } forms[] = {
        {"chroma.chcc", &CChromaCorrectCoef::LoadFromFile, &CChromaCorrectCoef::SaveToFile, 1},
        {"chroma.9fCoef", &CChromaCorrectCoef::LoadFromCompressed9FloatsLumiCoefFile,
         &CChromaCorrectCoef::CompressTo9FloatsLumiCoefFile, 1},
        {"chroma.ccCoef", &CChromaCorrectCoef::LoadFromTxtFile, &CChromaCorrectCoef::SaveToTxtFile, 0.25f},
    };
    for (const Form& f : forms) {
        CChromaCorrectCoef map;
        map.ChangeWidthHeight(5, 3);
        ASSERT_EQ((map.*f.load)(Golden(f.name).c_str()), S_OK) << f.name;
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(map.GetParamComponent(k, 4, 2), ((k + 1) / 16.0 + 4 / 64.0 + 2 / 128.0) * f.scale,
                        5e-6)
                << f.name << " entry " << k;
        ASSERT_EQ((map.*f.save)(Path(f.name).c_str()), S_OK);
        EXPECT_EQ(ReadBytes(Path(f.name)), ReadBytes(Golden(f.name))) << f.name;
    }
    CChromaCorrectCoef map;
    EXPECT_EQ(map.LoadFromFile(Golden("colour2.ccc").c_str()), lt::E_INVALIDFILE);
    EXPECT_EQ(map.CompressTo9FloatsLumiCoefFile(Path("empty").c_str()), lt::E_PARAM);
    // The three floats become the diagonal and the other entries 0. At (1, 0) red is 2 / 8, green
    // 1 / 4 and blue 1 / 2.
    ASSERT_EQ(map.LoadFromCompressed3FloatsTo9FloatsLumiCoefFile(Golden("lumi.3fCoef").c_str()), S_OK);
    EXPECT_EQ(map.GetParamComponent(0, 1, 0), 0.25f);
    EXPECT_EQ(map.GetParamComponent(4, 1, 0), 0.25f);
    EXPECT_EQ(map.GetParamComponent(8, 1, 0), 0.5f);
    EXPECT_EQ(map.GetParamComponent(1, 1, 0), 0.0f);
}

TEST_F(Coef, ChromaTextNormalisesTriples) {
    // The first triple sums to 1.2 and is divided by it, so 0.6 becomes 0.5. The second exceeds 1
    // by only 0.000005, which is tolerated. Triples run over entries 0, 1, 2 and so on, not over
    // the 1, 4, 7 group that SetParamComponentEx limits.
    const std::string text =
        "[Zk4COEF20]\r\nwidth=3\r\nheight=3\r\n"
        "0,0,0.6,0.6,0.0,0.2,0.3,0.500005,1,0,0\r\n";
    WriteBytes(Path("t.ccCoef"), Bytes(text.begin(), text.end()));
    CChromaCorrectCoef map;
    map.ChangeWidthHeight(3, 3);
    ASSERT_EQ(map.LoadFromTxtFile(Path("t.ccCoef").c_str()), S_OK);
    EXPECT_EQ(map.GetParamComponent(0, 0, 0), 0.5f);
    EXPECT_EQ(map.GetParamComponent(1, 0, 0), 0.5f);
    EXPECT_EQ(map.GetParamComponent(2, 0, 0), 0.0f);
    EXPECT_EQ(map.GetParamComponent(5, 0, 0), 0.500005f);  // 1.000005 is kept

    // Header-less: row 2, column 3 lands at x 2, y 1.
    const std::string rows = "2,3,0.1,0.2,0.3,0,1,0,0,0,1\r\n";
    // This form counts from 1 and puts the row first, while the tagged form above counts from 0
    // and puts x first.
    WriteBytes(Path("t.txt"), Bytes(rows.begin(), rows.end()));
    ASSERT_EQ(map.LoadFromTxt(Path("t.txt").c_str()), S_OK);
    EXPECT_EQ(map.GetParamComponent(2, 2, 1), 0.3f);
    EXPECT_EQ(map.GetParamComponent(0, 0, 0), 1.0f);  // reset first

    // By region: flags and gains per entry; the file's rectangle reset first.
    map.SetParamComponent(3, 2, 2, 0.9f);
    // Only entry 0 is taken from the file, doubled. The 0.9 set above shows that the reset runs
    // before the flags are applied: an entry with flag 0 keeps the identity's value, not the one
    // the map held before the call.
    const int flags[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    const float gains[9] = {2, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(map.LoadFromTxtFileByRegion(Path("t.ccCoef").c_str(), RECT{3, 3, 5, 5}, flags, gains), S_OK);
    EXPECT_EQ(map.GetParamComponent(0, 2, 2), 1.0f);  // 0.5 times its gain
    EXPECT_EQ(map.GetParamComponent(1, 2, 2), 0.0f);  // flag 0: kept
    EXPECT_EQ(map.GetParamComponent(3, 2, 2), 0.0f);  // identity after the reset
    EXPECT_EQ(map.GetParamComponent(2, 2, 1), 0.3f);  // outside the rectangle
}

TEST_F(Coef, ChromaRegionFile) {
    CChromaCorrectCoef map;
    map.ChangeWidthHeight(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) map.SetParamComponent(1, x, y, float(x + 10 * y));
    // Right and bottom are exclusive and the corner counts from 1, so this covers columns 4 to 6
    // and rows 6 to 7 counted from 0: 3 x 2 pixels. Entry 1 holds x + 10 y, so 64 names its
    // source.
    ASSERT_EQ(map.CompressTo9FloatsLumiCoefFileByRegion(Path("r.9fCoef").c_str(), RECT{5, 7, 8, 9}), S_OK);
    const Bytes file = ReadBytes(Path("r.9fCoef"));
    // Guards the two reads below, which need the full 24-byte header.
    ASSERT_GE(file.size(), 24u);
    EXPECT_EQ(lt::ReadLE16(&file[20]), 3);
    EXPECT_EQ(lt::ReadLE16(&file[22]), 2);
    CChromaCorrectCoef into;
    into.ChangeWidthHeight(4, 4);
    // Null flags and gains load the entries as stored. The rectangle is 4 wide but the file only
    // 3, so column 3 shows the identity's 0.
    ASSERT_EQ(into.LoadFromCompressed9FloatsLumiCoefFileByRegion(Path("r.9fCoef").c_str(), RECT{1, 1, 5, 5},
                                                                 nullptr, nullptr),
              S_OK);
    EXPECT_EQ(into.GetParamComponent(1, 0, 0), 64.0f);  // column 4, row 6
    EXPECT_EQ(into.GetParamComponent(1, 2, 1), 76.0f);  // column 6, row 7
    EXPECT_EQ(into.GetParamComponent(1, 3, 0), 0.0f);

    std::vector<float> raw(3 * 2 * 9);
    // These bounds count from 0, unlike the rectangles above, but cover the same 3 x 2 pixels.
    // Rows follow each other without gaps, nine floats a pixel, so pixel (2, 1) is number 5.
    ASSERT_EQ(map.SaveTo9FloatsLumiCoef(raw.data(), 4, 6, 7, 8), S_OK);
    EXPECT_EQ(raw[1], 64.0f);
    EXPECT_EQ(raw[5 * 9 + 1], 76.0f);
}

}  // namespace
