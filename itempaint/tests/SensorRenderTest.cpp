/*
 * Tests the sensor renderers for temperature, humidity, smoke and air quality against a recorder
 * installed through IRSetEnviInfoFun. The recorder logs calls in g_calls and answers reads from
 * g_reading and g_answer, so a test fills those in before it makes a renderer, which reads once on
 * creation. Later reads depend on g_tick, which the tests move by hand before calling
 * RefreshContent. Results are checked as text, as pixels and as the logged host calls. SetUp
 * resets the recorder's globals for each test.
 */
#include <string>
#include <vector>

#include "DIBFixture.h"
#include "SensorRender.h"
#include "itempaint/GdiText.h"

using lt::ComPtr;
using lt::testing::g_tick;

// fontconfig keeps its configuration for the life of the process once the
// painter has looked up a font; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its name, hence the C linkage and default visibility. A
    // leak with a matching module in its stack is left out of the report.
    return "leak:libfontconfig.so\n";
}

namespace {

// The host's sensor function as a recorder: every call logged, reads answered
// from the fields below.
struct SHostCall {
    int32_t command;
    uint32_t kind, index;
    void* key;
};
std::vector<SHostCall> g_calls;
HRESULT g_answer = S_OK;
SEnviInfo g_reading;

// The call is logged before the answer is chosen, so failed reads are counted as well.
HRESULT RecordingHost(int32_t command, uint32_t kind, uint32_t index, void* data) {
    g_calls.push_back({command, kind, index, data});
    // Subscribing and unsubscribing succeed whatever g_answer holds; a test can therefore fail the
    // reads alone.
    if (command != kEnviRead) return S_OK;
    // data points to an SEnviInfo for a read, while for a subscription it is the subscriber's key
    // and must not be written to. A failing answer leaves the caller's struct untouched.
    if (LT_SUCCEEDED(g_answer)) *static_cast<SEnviInfo*>(data) = g_reading;
    return g_answer;
}

int Count(int32_t command) {
    int n = 0;
    for (const SHostCall& c : g_calls) n += c.command == command;
    return n;
}

class SensorPages : public lt::testing::DIBFixture {
protected:
    void SetUp() override {
        DIBFixture::SetUp();
        g_calls.clear();
        g_answer = S_OK;
        g_reading = SEnviInfo{};
        // Has to be in place before a test makes a renderer, because subscription and first read
        // happen during creation.
        IRSetEnviInfoFun(&RecordingHost);
    }
    void TearDown() override {
        DIBFixture::TearDown();
        // Removed after the base's TearDown, so calls made while the base tears down still reach
        // the recorder.
        IRSetEnviInfoFun(nullptr);
    }
    // Face must be an interface that items of this kind offer, since the result of FaceOf is used
    // at once. The text is white so that it stands out from the backgrounds the pixel tests use.
    template <class Face>
    ComPtr<IItem> Sensor(int32_t kind, const char* prevfix = "", const char* suffix = "") {
        ComPtr<IItem> item = Item(kind);
        auto face = FaceOf<Face>(item.Get());
        face->SetFont(Font(-20));
        face->SetTextColor(0xFFFFFFFF);
        face->SetPrevfix(QString::fromUtf8(prevfix));
        face->SetSuffix(QString::fromUtf8(suffix));
        return item;
    }
};

TEST_F(SensorPages, TemperatureAndHumidityTexts) {
    // Halves round away from zero: 23.5 shows 24 and -2.5 shows -3. In Fahrenheit 23.5 × 1.8 + 32
    // = 74.3 shows 74. A value below absolute zero shows a dash in either unit, and 1e30 stops at
    // the largest 32-bit integer instead of overflowing.
    struct {
        float temperature;
        int fahrenheit;
        const char* shown;
    } const temperatures[] = {
        {23.5f, 0, "t=24C"},  {23.5f, 1, "t=74C"},  {-2.5f, 0, "t=-3C"},
        {-275.0f, 0, "t=-C"}, {-275.0f, 1, "t=-C"}, {1e30f, 0, "t=2147483647C"},
    };
    for (const auto& c : temperatures) {
        SCOPED_TRACE(c.shown);
        ComPtr<IItem> item = Sensor<ITemperature>(ITEM_TEMPERATURE, "t=", "C");
        FaceOf<ITemperature>(item.Get())->SetBShowAsFahrenheit(c.fahrenheit);
        // Set before Make, whose read at creation supplies the text checked below.
        g_reading.temperature = c.temperature;
        auto* r = Make<CTemperatureRender>(item.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ShownText().toStdString(), c.shown);
    }
    // Humidity is cut, not rounded: 37.9 shows 37 and 0.5 shows 0. The renderer adds its own
    // percent sign after a number, so the suffix makes a second one; after the dash of a negative
    // reading only the suffix's sign remains.
    struct {
        float humidity;
        const char* shown;
    } const humidities[] = {{37.9f, "h37%%"}, {-1.0f, "h-%"}, {0.5f, "h0%%"}};
    for (const auto& c : humidities) {
        SCOPED_TRACE(c.shown);
        ComPtr<IItem> item = Sensor<IHumidity>(ITEM_HUMIDITY, "h", "%");
        g_reading.humidity = c.humidity;
        auto* r = Make<CHumidityRender>(item.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ShownText().toStdString(), c.shown);
    }
}

TEST_F(SensorPages, SmokeAndAirQualityTexts) {
    // For smoke the two affixes are alternatives, not surroundings: the prefix is the text with
    // smoke and the suffix the text without it.
    ComPtr<IItem> smoke = Sensor<ISmoke>(ITEM_SMOKE, "smoke!", "clear");
    g_reading.smoke = 1;
    EXPECT_EQ(Make<CSmokeRender>(smoke.Get())->ShownText(), QStringLiteral("smoke!"));
    g_reading.smoke = 0;
    // A second renderer is made here because the first would not read again until its interval had
    // passed.
    EXPECT_EQ(Make<CSmokeRender>(smoke.Get())->ShownText(), QStringLiteral("clear"));

    ComPtr<IItem> air = Sensor<IAirPollution>(ITEM_AIRPOLLUTION, "AQ ", "");
    auto* r = Make<CAirPollutionRender>(air.Get());
    EXPECT_EQ(r->ShownText(), QStringLiteral("AQ -"));  // a read without a text is no reading
    g_reading.text = QStringLiteral("良");
    // Exactly 10000 ticks after the read is still too early, so the new text stays unseen; the
    // extra tick further down lets the read through.
    g_tick += 10000;
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("AQ -"));
    g_tick += 1;
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("AQ 良"));
}

TEST_F(SensorPages, WithoutTheHostFunctionTheInitialValuesShowAndNothingIsRead) {
    // Takes out the recorder that SetUp installed. What shows then are the built-in values: 20
    // degrees, no smoke, 50 percent and a dash for air quality.
    IRSetEnviInfoFun(nullptr);
    EXPECT_EQ(Make<CTemperatureRender>(Sensor<ITemperature>(ITEM_TEMPERATURE).Get())->ShownText(),
              QStringLiteral("20"));
    EXPECT_EQ(Make<CSmokeRender>(Sensor<ISmoke>(ITEM_SMOKE, "yes", "no").Get())->ShownText(),
              QStringLiteral("no"));
    auto* h = Make<CHumidityRender>(Sensor<IHumidity>(ITEM_HUMIDITY).Get());
    EXPECT_EQ(h->ShownText(), QStringLiteral("50%"));
    EXPECT_EQ(Make<CAirPollutionRender>(Sensor<IAirPollution>(ITEM_AIRPOLLUTION).Get())->ShownText(),
              QStringLiteral("-"));
    // Far beyond either read interval, so a missing read cannot be put down to the time. Close
    // must not try to unsubscribe either.
    g_tick += 100000;
    h->RefreshContent();
    h->Close();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SensorPages, ReadsOnlyAfterTheIntervalOrATickWrap) {
    for (const auto& [kind, interval] :
         {std::pair{ITEM_HUMIDITY, 3000u}, std::pair{ITEM_AIRPOLLUTION, 10000u}}) {
        SCOPED_TRACE(kind);
        g_calls.clear();
        // 65536 ticks below the 32-bit wrap. The steps below add at most 10011, so the tick does
        // not wrap before it is set to 5 on purpose.
        g_tick = 0xFFFF0000u;
        ComPtr<IItem> item = Item(kind);
        auto* r = Make<CSensorRender>(item.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Count(kEnviRead), 1);
        g_tick += interval;
        r->RefreshContent();
        EXPECT_EQ(Count(kEnviRead), 1);
        g_tick += 1;
        r->RefreshContent();
        EXPECT_EQ(Count(kEnviRead), 2);
        // Ten ticks after the second read nothing happens, which shows that the interval restarts
        // at each read.
        g_tick += 10;
        r->RefreshContent();
        EXPECT_EQ(Count(kEnviRead), 2);
        g_tick = 5;  // below the last read: the tick wrapped
        r->RefreshContent();
        EXPECT_EQ(Count(kEnviRead), 3);
    }
}

TEST_F(SensorPages, AFailedReadKeepsValueAndPicture) {
    ComPtr<IItem> item = Sensor<IHumidity>(ITEM_HUMIDITY);
    g_reading.humidity = 42.0f;
    auto* r = Make<CHumidityRender>(item.Get());
    ASSERT_EQ(r->Load(), S_OK);
    const auto before = Texture(r, 64, 32);
    // From here the recorder refuses reads and does not hand out the 99, so 42 has to come from
    // the value the renderer kept.
    g_answer = E_FAIL;
    g_reading.humidity = 99.0f;
    g_tick += 3001;
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("42%"));
    EXPECT_EQ(Texture(r, 64, 32), before);
    // One read at creation and the failed one, which shows that the refresh did try.
    EXPECT_EQ(Count(kEnviRead), 2);
    // The next try waits another interval.
    g_answer = S_OK;
    // The failed try restarts the interval like a good one: 3000 ticks after it is too early, 3001
    // is enough.
    g_tick += 3000;
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("42%"));
    g_tick += 1;
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("99%"));
    EXPECT_NE(Texture(r, 64, 32), before);
}

TEST_F(SensorPages, OneSubscribeAtCreationAndOneUnsubscribeOverCloseAndDestruction) {
    ComPtr<IItem> temperature = Sensor<ITemperature>(ITEM_TEMPERATURE);
    // The source type arrives at the host as kind and the source index as index. The other three
    // items are expected to pass 0 for both.
    FaceOf<ITemperature>(temperature.Get())->SetSourceType(1);
    FaceOf<ITemperature>(temperature.Get())->SetSourceIndex(7);
    for (const auto& [item, kind, index] :
         {std::tuple{temperature, 1u, 7u}, std::tuple{Item(ITEM_HUMIDITY), 0u, 0u},
          std::tuple{Item(ITEM_SMOKE), 0u, 0u}, std::tuple{Item(ITEM_AIRPOLLUTION), 0u, 0u}}) {
        // Closing twice and then releasing must give one unsubscribe, and so must releasing
        // without a Close.
        for (bool close : {true, false}) {
            SCOPED_TRACE(testing::Message() << item->GetKind() << (close ? " closed" : " released"));
            g_calls.clear();
            IItemPaint* paint = nullptr;
            // Created directly instead of through Make, so that the test decides when the renderer
            // is closed and released.
            ASSERT_EQ(CreateItemPaint(&paint, item.Get(), &m_d3d, nullptr, QRect(0, 0, 32, 16), 40.0f, 0, 1,
                                      QString(), 0, nullptr),
                      S_OK);
            ASSERT_EQ(Count(kEnviSubscribe), 1);
            EXPECT_EQ(g_calls[0].kind, kind);
            EXPECT_EQ(g_calls[0].index, index);
            // Holds only if subscribing comes before the first read, since a read logs its data
            // buffer here. The cast matters because the key is the address of the CIRBase part,
            // which may differ from that of the interface.
            EXPECT_EQ(g_calls[0].key, static_cast<CIRBase*>(paint));
            if (close) {
                paint->Close();
                paint->Close();
            }
            paint->Release();
            ASSERT_EQ(Count(kEnviUnsubscribe), 1);
            // Goes over the reads too: they must name the same source as the subscription.
            for (const SHostCall& c : g_calls) {
                EXPECT_EQ(c.kind, kind);
                EXPECT_EQ(c.index, index);
            }
        }
    }
}

TEST_F(SensorPages, WrongKindIsRefused) {
    ComPtr<IItem> clock = Item(ITEM_CLOCK);
    HRESULT hr = S_OK;
    // The clock's row is pointed at the humidity renderer so that creation reaches it with an item
    // of the wrong kind. The previous maker is returned and kept.
    const ItemPaintMaker clockRow =
        SetItemPaintMaker(ITEM_CLOCK, [] { return static_cast<CIRBase*>(new CHumidityRender); });
    EXPECT_EQ(Make<CHumidityRender>(clock.Get(), 32, 16, &hr), nullptr);
    // Put back before the checks, as the table outlives this test.
    SetItemPaintMaker(ITEM_CLOCK, clockRow);
    EXPECT_EQ(hr, lt::E_PARAM);
    // The kind is refused before subscribing, so there is nothing to undo at the host.
    EXPECT_EQ(Count(kEnviSubscribe), 0);
}

TEST_F(SensorPages, TransparentBackgroundKeysExactlyTheBackgroundColour) {
    // Black is the delicate case: keyed pixels become 0, which differs from opaque black in the
    // alpha alone.
    for (uint32_t back : {0xFF204060u, 0xFF000000u}) {
        for (int transparent : {1, 0}) {
            SCOPED_TRACE(testing::Message() << std::hex << back << " transparent " << transparent);
            ComPtr<IItem> item = Sensor<IHumidity>(ITEM_HUMIDITY);
            item->SetBackColor(back);
            FaceOf<IHumidity>(item.Get())->SetBTransparent(transparent);
            g_reading.humidity = 88.0f;
            auto* r = Make<CHumidityRender>(item.Get());
            ASSERT_EQ(r->Load(), S_OK);
            const auto px = Texture(r, 64, 32);
            const QImage& picture = r->Picture();
            int keyed = 0, text = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Alpha is forced to opaque so that the comparison with the background is one
                    // of colour.
                    const uint32_t drawn = picture.pixel(x, y) | 0xFF000000u;
                    const uint32_t got = px[size_t(y) * 64 + x];
                    if (transparent && drawn == back) {
                        EXPECT_EQ(got, 0u);
                        ++keyed;
                    } else {
                        EXPECT_EQ(got, drawn);
                        text += drawn != back;
                    }
                }
            // Without enough text and keyed pixels the loop could pass on an empty or unkeyed
            // picture.
            EXPECT_GT(text, 20);
            if (transparent) {
                EXPECT_GT(keyed, 64 * 32 / 2);
            }
        }
    }
}

TEST_F(SensorPages, AlignmentPlacesTheText) {
    // Leftmost and rightmost lit column of the drawn line per alignment.
    auto span = [&](int alignment) {
        ComPtr<IItem> item = Sensor<IAirPollution>(ITEM_AIRPOLLUTION, "ab");
        FaceOf<IAirPollution>(item.Get())->SetAlignment(alignment);
        const QImage& p = Make<CAirPollutionRender>(item.Get(), 200, 32)->Picture();
        // An empty picture leaves 200 and -1, which fails both the left and the right check below.
        int left = 200, right = -1;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 200; ++x)
                if ((p.pixel(x, y) & 0xFFFFFF) != 0x000080)
                    left = std::min(left, x), right = std::max(right, x);
        return std::pair{left, right};
    };
    EXPECT_LT(span(-1).first, 5);
    EXPECT_GT(span(1).second, 194);
    const auto centred = span(0);
    // 199 minus the last lit column is the right margin. A line from column 90 to 109 has 90 free
    // on both sides; three pixels of difference are allowed.
    EXPECT_NEAR(centred.first, 199 - centred.second, 3);
    // An alignment outside -1 to 1 is placed like 0.
    EXPECT_EQ(span(2), centred);
}

}  // namespace

namespace {

TEST_F(SensorPages, APropertyChangeRedrawsFromTheChangedItem) {
    ComPtr<IItem> item = Sensor<IHumidity>(ITEM_HUMIDITY, "old ");
    g_reading.humidity = 40.0f;
    auto* r = Make<CHumidityRender>(item.Get());
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"Alhpa"), S_OK);  // the base's own
    FaceOf<IHumidity>(item.Get())->SetPrevfix(QStringLiteral("new "));
    EXPECT_EQ(r->ShownText(), QStringLiteral("old 40%"));
    EXPECT_EQ(r->OnPropertyChanged(item.Get(), u"prevfix"), S_OK);
    EXPECT_EQ(r->ShownText(), QStringLiteral("new 40%"));
    // The page took a copy: later edits wait for the next change notice.
    FaceOf<IHumidity>(item.Get())->SetPrevfix(QStringLiteral("newer "));
    r->RefreshContent();
    EXPECT_EQ(r->ShownText(), QStringLiteral("new 40%"));
    // The test gives up its own reference here, so GetItem has to answer from what the renderer
    // holds.
    item = nullptr;  // the renderer keeps what it shows alive
    ComPtr<IItem> shown;
    ASSERT_EQ(r->GetItem(shown.Put()), S_OK);
    EXPECT_EQ(shown->GetKind(), ITEM_HUMIDITY);
}

// The italic widening counts the font's height whatever its sign.
TEST_F(SensorPages, ItalicWideningIsOfTheAbsoluteHeight) {
    for (int height : {-20, 20}) {
        LOGFONTW lf = lt::testing::DIBFixture::Font(height, true);
        const QFont font = LogFontToQFont(lf);
        const QString text = QStringLiteral("72.4dB");
        // Both signs must add 6 pixels; a signed calculation would narrow the text for one of
        // them.
        EXPECT_EQ(CDIBRender::TextExtent(font, lf, text).width(), GdiTextExtent(font, text, 0).width() + 6)
            << height;
        // Only the flag in lf is cleared and the QFont stays italic, so the widening is shown to
        // depend on the flag and not on the font.
        lf.lfItalic = 0;
        EXPECT_EQ(CDIBRender::TextExtent(font, lf, text).width(), GdiTextExtent(font, text, 0).width())
            << height;
    }
}

}  // namespace
