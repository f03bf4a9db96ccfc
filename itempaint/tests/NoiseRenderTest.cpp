/*
 * Checks how CNoiseRender turns the text of a noise meter into a coloured reading or a lit dial.
 * Most tests pass text straight to OnSerialData through Feed, on the test's own thread and with
 * the tick g_tick moved by hand, because readings that follow too closely are dropped. The
 * pictures are then checked by counting colours or by probing single pixels. NoiseOnAPort runs the
 * whole path instead: a simulated meter, the port shared through CNoiseDevice, and readings that
 * arrive on its reader thread.
 */
#include <unistd.h>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>

#include "DIBFixture.h"
#include "NoiseDevice.h"
#include "NoiseMeterSimulator.h"
#include "NoiseRender.h"
#include "SocatPtyPair.h"

using lt::ComPtr;
using lt::testing::g_tick;
using namespace std::chrono;

namespace {

// Opaque black. Pixels are compared after their alpha byte is forced to 0xFF, so expected colours
// are written with it.
constexpr uint32_t kBack = 0xFF000000;

class NoiseRenderTest : public lt::testing::DIBFixture {
protected:
    // With an empty port the item has no meter, and its readings come from Feed alone.
    ComPtr<IItem> Noise(const QString& port = QString(), int showPic = 0, int showText = 1) {
        ComPtr<IItem> item = Item(ITEM_NOISE, kBack);
        auto face = FaceOf<INoise>(item.Get());
        face->SetFont(Font(-12));
        face->SetTextColor(0xFFFFFFFF);
        face->SetComNumt(port);
        face->SetBShowPic(showPic);
        face->SetBShowText(showText);
        face->SetTextX(0);
        face->SetTextY(0);
        return item;
    }
    // A reading handed over as the reader thread would, after the redraw
    // interval has passed.
    static int32_t Feed(CNoiseRender* r, const char* text, uint32_t after = 251) {
        // The tick moves before the text is handed over. The default of 251 ms is enough for the
        // reading to be drawn.
        g_tick += after;
        return CNoiseRender::OnSerialData(r, nullptr, QString::fromLatin1(text), int32_t(strlen(text)));
    }
    static int CountColour(const QImage& p, QRgb colour) {
        int n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) n += (p.pixel(x, y) | 0xFF000000u) == colour;
        return n;
    }
};

TEST_F(NoiseRenderTest, ReadingsAreParsedFromTheMetersText) {
    auto* r = Make<CNoiseRender>(Noise().Get(), 128, 32);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ReadingText(), QString());
    // Green is drawn even before the first reading, while the reading text is still empty.
    EXPECT_GT(CountColour(r->Picture(), 0xFF00FF00), 10);

    EXPECT_EQ(Feed(r, "AWAA 72.4dB more text"), 0);
    EXPECT_EQ(r->ReadingText(), QStringLiteral("72.4dB"));
    // The text keeps the decimals, the level does not: 72.4 is shown and 72 is stored.
    EXPECT_EQ(r->Level(), 72.0f);
    EXPECT_GT(CountColour(r->Picture(), 0xFFFF0000), 10);  // 70 and above in red
    EXPECT_EQ(CountColour(r->Picture(), 0xFF00FF00), 0);

    const QImage shown = r->Picture().copy();
    // In turn: another tag, no "dB", a letter directly after the tag, no blank after "dB", the tag
    // behind the value, and no text. Feed moves the tick on each time, so the text alone is the
    // reason for the refusal.
    for (const char* bad : {"AWAB 61.0dB ", "AWAA 61.0 x", "AWAAX 61dB ", "AWAA 61dB", "61dB AWAA", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Feed(r, bad), -1);
        EXPECT_EQ(r->ReadingText(), QStringLiteral("72.4dB"));
        EXPECT_EQ(r->Picture(), shown);
    }
    // The tag may stand anywhere in the text, and what comes before it is skipped.
    EXPECT_EQ(Feed(r, "noise AWAA 55dB x"), 0);
    EXPECT_EQ(r->Level(), 55.0f);
    EXPECT_GT(CountColour(r->Picture(), 0xFF00FF00), 10);
    // "dB" alone shows as no reading.
    EXPECT_EQ(Feed(r, "AWAA dB "), 0);
    EXPECT_EQ(r->Level(), 0.0f);
}

TEST_F(NoiseRenderTest, AReadingWithinTheRedrawIntervalIsDropped) {
    auto* r = Make<CNoiseRender>(Noise().Get());
    // A dropped reading still answers 0; only text that cannot be parsed gives -1.
    EXPECT_EQ(Feed(r, "AWAA 50dB ", 100), 0);  // 100 ms after the first drawing
    EXPECT_EQ(r->ReadingText(), QString());
    // Added to the 100 ms above this makes 251 ms since the first drawing, so the reading is
    // taken.
    EXPECT_EQ(Feed(r, "AWAA 60dB ", 151), 0);
    EXPECT_EQ(r->ReadingText(), QStringLiteral("60dB"));
    EXPECT_EQ(Feed(r, "AWAA 61dB ", 100), 0);
    EXPECT_EQ(r->ReadingText(), QStringLiteral("60dB"));
    // The tick now lies below that of the last drawing, and the next reading must still get
    // through.
    g_tick = 3;  // the tick wrapped
    EXPECT_EQ(Feed(r, "AWAA 62dB ", 0), 0);
    EXPECT_EQ(r->ReadingText(), QStringLiteral("62dB"));
}

// The colour inside the dial segment of angle u: its radial points lie on the
// circle around (c, c), the slice is seen from the dial box's centre h lower.
QRgb Segment(const QImage& p, int side, int h, int u) {
    const double c = side / 2, radius = c * 0.9;
    // Repeats the dial's geometry with its cut to whole pixels. For side 300 and h 12, 30 degrees
    // gives the point (279, 75), which is seen from (150, 162) at about 34 degrees.
    auto angle = [&](double degrees) {
        const double a = degrees * 3.1415926 / 180.0;
        const int x = int((std::cos(a) + 1) * c), y = int((1 - std::sin(a)) * c);
        return std::atan2(h + c - y, x - c);
    };
    // A segment is 1.5 degrees wide and the next starts 2 degrees on, so the probe aims at the
    // middle of the slice, clear of the gap.
    const double mid = (angle(u) + angle(u + 1.5)) / 2;
    return p.pixel(int(c + radius * std::cos(mid)), int(h + c - radius * std::sin(mid))) | 0xFF000000u;
}

TEST_F(NoiseRenderTest, TheDialLightsTheSegmentsAboveTheNeedle) {
    struct {
        const char* reading;
        // The ends of the scale hold the level: 20 gives 30 and 95 gives 90, while 72.4 only loses
        // its decimals.
        float level;
        // The cases fit a needle at 210 - 2 * level degrees, with the next segment as the first
        // lit one: level 72 gives 66 and so 68, level 90 gives 30 and so 32. Level 30 gives 150,
        // past the last segment at 148.
        int firstLit;  // 150: none
    } const cases[] = {{"AWAA 72.4dB ", 72, 68}, {"AWAA 20dB ", 30, 150}, {"AWAA 95dB ", 90, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        auto* r = Make<CNoiseRender>(Noise(QString(), 1, 0).Get(), 300, 300);
        ASSERT_EQ(Feed(r, c.reading), 0);
        EXPECT_EQ(r->Level(), c.level);
        for (int u = 30; u <= 148; u += 2) {
            // By the same rule 70 degrees stands for level 70, the level from which the text is
            // drawn in red too. Unlit segments keep a darker shade of their colour.
            const bool lit = u >= c.firstLit, red = u <= 70;
            const QRgb want = red ? (lit ? 0xFFFF0000 : 0xFF800000) : (lit ? 0xFF00FF00 : 0xFF006600);
            EXPECT_EQ(Segment(r->Picture(), 300, 12, u), want) << "u = " << u;
        }
        // Behind the inner half disc lies the background.
        EXPECT_EQ(r->Picture().pixel(150, 12 + 150 - 60) | 0xFF000000u, kBack);
    }
}

TEST_F(NoiseRenderTest, ASmallItemGetsADialOfSide128) {
    EXPECT_EQ(CNoiseRender::DialSide(64, 64), 128);
    EXPECT_EQ(CNoiseRender::DialSide(200, 64), 200);
    auto* r = Make<CNoiseRender>(Noise(QString(), 1, 0).Get(), 64, 64);
    // Segment 120 of a 128 dial lies inside this item's top-left corner; a
    // dial of the item's own size would put the background there.
    EXPECT_EQ(Segment(r->Picture(), 128, 12, 120), 0xFF006600u);
}

TEST_F(NoiseRenderTest, TransparentBackgroundKeysTheBackground) {
    ComPtr<IItem> item = Noise();
    item->SetBackColor(0x00123456);  // the alpha byte does not count
    FaceOf<INoise>(item.Get())->SetBTransparent(1);
    auto* r = Make<CNoiseRender>(item.Get(), 64, 16);
    ASSERT_EQ(r->Load(), S_OK);
    const auto px = Texture(r, 64, 16);
    int keyed = 0;
    // Both pictures are walked in the same order: index i is column i % 64 of row i / 64. Where
    // the picture shows the background colour the texture must be 0, elsewhere the drawn pixel.
    for (int i = 0; i < 64 * 16; ++i) {
        const uint32_t drawn = r->Picture().pixel(i % 64, i / 64) | 0xFF000000u;
        EXPECT_EQ(px[size_t(i)], drawn == 0xFF123456u ? 0u : drawn);
        keyed += drawn == 0xFF123456u;
    }
    // More than 512 of the 1024 pixels must be background, so that the keying was really put to
    // the test.
    EXPECT_GT(keyed, 64 * 8);
}

// Noise items on a meter behind a socat pair, COM3 linked to its host side.
class NoiseOnAPort : public NoiseRenderTest {
protected:
    void SetUp() override {
        NoiseRenderTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before going on.
        if (IsSkipped()) return;
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(symlink(m_pair.HostPath().c_str(), (m_dir.path() + "/tty2").toLocal8Bit().constData()), 0);
        setenv("LUMENTIDE_COM_DEVICE", (m_dir.path() + "/tty%d").toLocal8Bit().constData(), 1);
        ASSERT_TRUE(m_meter.Start(m_pair.CardPath()));
        m_meter.SetReading("72.4");
        // Readings from the reader thread are drawn as they come.
        lt::testing::g_tick = 0;
        // Each call moves the tick by 300, more than the 251 that let a reading through, so two
        // readings in a row are both drawn.
        SetItemPaintTick([] { return lt::testing::g_tick += 300; });
    }
    void TearDown() override {
        NoiseRenderTest::TearDown();
        m_meter.Stop();
        unsetenv("LUMENTIDE_COM_DEVICE");
    }
    // Looks every 10 ms for up to 3 seconds, because the reading is set from the reader thread at
    // a time the test does not control.
    static bool WaitForReading(CNoiseRender* r, const QString& want) {
        const auto end = steady_clock::now() + seconds(3);
        while (steady_clock::now() < end) {
            if (r->ReadingText() == want) return true;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CNoiseMeterSimulator m_meter;
    QTemporaryDir m_dir;
};

TEST_F(NoiseOnAPort, TwoItemsOnOnePortBothShowTheReading) {
    auto* a = Make<CNoiseRender>(Noise(QStringLiteral("COM3")).Get());
    auto* b = Make<CNoiseRender>(Noise(QStringLiteral("COM3")).Get());
    // The name in lower case is another entry whose open fails. The item is created all the same
    // and stays without a reading.
    auto* other = Make<CNoiseRender>(Noise(QStringLiteral("com3")).Get());
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(CNoiseDevice::Instance().SubscriberCount(QStringLiteral("COM3")), 2);
    EXPECT_TRUE(WaitForReading(a, QStringLiteral("72.4dB")));
    EXPECT_TRUE(WaitForReading(b, QStringLiteral("72.4dB")));
    ASSERT_EQ(a->Load(), S_OK);
    ASSERT_EQ(a->Play(), S_OK);
    // Frames are drawn here while the reader thread goes on delivering readings to the same item.
    for (int i = 0; i < 20; ++i) {
        a->PrepareFrame();
        a->RenderRect(nullptr, nullptr, 0);
    }
    // Closing an item ends its subscription. The port stays open for b, which must get the next
    // value.
    a->Close();
    EXPECT_EQ(CNoiseDevice::Instance().SubscriberCount(QStringLiteral("COM3")), 1);
    m_meter.SetReading("55.5");
    EXPECT_TRUE(WaitForReading(b, QStringLiteral("55.5dB")));
    EXPECT_EQ(other->ReadingText(), QString());
    EXPECT_EQ(m_meter.Commands(), std::vector<std::string>{"AWAA"});
    b->Close();
    other->Close();
    EXPECT_EQ(CNoiseDevice::Instance().OpenPortCount(), 0);
    // The stop command goes out with the last item on the port and may take a moment to reach the
    // meter.
    ASSERT_TRUE(m_meter.WaitForCommands(2, milliseconds(2000)));
    EXPECT_EQ(m_meter.Commands().back(), "AWAa");
}

}  // namespace
