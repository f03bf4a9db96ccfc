/*
 * Plays small generated GIFs through CGifRender and checks which frame is shown when, what the
 * texture then holds, and which inputs are refused. Each test writes its GIF into a temporary
 * directory, wraps the path in an item and lets the fixture create the render. Time is driven by
 * hand: PrepareFrame() brings the picture up to date for the current frame counter and SkipFrame()
 * moves the counter on, so no real clock is involved.
 */
#include <QtCore/QTemporaryDir>
#include <map>

#include "DIBFixture.h"
#include "GifRender.h"
#include "GifWriter.h"
#include "ltsupport/NonRegularFiles.h"

using lt::ComPtr;
using lt::testing::SGifFrame;

namespace {

constexpr uint32_t kColours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

class GifRender : public lt::testing::DIBFixture {
protected:
    // A w x h GIF whose frame i is filled with colour entry fill[i].
    QString Gif(const char* name, std::vector<std::pair<uint8_t, uint16_t>> frames, int w = 8, int h = 4) {
        // Every pixel of a frame holds the same colour index, so a single texture pixel tells
        // which frame is showing. Delays are in hundredths of a second, as GIF stores them.
        std::vector<SGifFrame> f;
        for (auto [fill, delay] : frames) f.push_back({std::vector<uint8_t>(size_t(w * h), fill), delay});
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(lt::testing::WriteGif(path, lt::testing::GifBytes(w, h, kColours, f)));
        return path;
    }
    ComPtr<IItem> GifItem(const QString& path) {
        ComPtr<IItem> item = Item(ITEM_GIF);
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(path);
        return item;
    }
    QTemporaryDir m_dir;
};

TEST_F(GifRender, FramesSwitchOnThePlayTimeByTheFilesDelays) {
    CGifRender* r = Make<CGifRender>(GifItem(Gif("a.gif", {{1, 10}, {2, 50}, {3, 0}})).Get(), 16, 8);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->IsRecordable(), 1);
    ASSERT_EQ(r->Play(), S_OK);
    // At 40 ms a counted frame, a delay is rounded up to whole frames and counted from the switch
    // before it. 100 ms takes 3 frames, 500 ms takes 13 (3 + 13 = 16), and the zero delay counts
    // as 100 ms, so frame 0 returns at 19.
    std::map<int, int> switches;  // counted frame -> frame shown from then on
    int shown = -1;
    for (int k = 0; k < 22; ++k) {
        ASSERT_EQ(r->FrameCounter(), k);
        ASSERT_EQ(r->PrepareFrame(), S_OK);
        if (r->ShownFrame() != shown) {
            shown = r->ShownFrame();
            switches[k] = shown;
            // Scaled to the item's size: the whole texture in the frame's colour.
            const auto px = Texture(r, 16, 8);
            ASSERT_EQ(px.size(), 128u);
            // Frame i was filled with entry i + 1, which keeps clear of entry 0, the black that
            // turns transparent.
            EXPECT_EQ(px[0], 0xFF000000u | kColours[shown + 1]) << k;
            EXPECT_EQ(px[127], 0xFF000000u | kColours[shown + 1]) << k;
        }
        r->SkipFrame();
    }
    EXPECT_EQ(switches, (std::map<int, int>{{0, 0}, {3, 1}, {16, 2}, {19, 0}}));

    // Paused, the frame counter and the picture hold.
    ASSERT_EQ(r->Pause(), S_OK);
    // 30 steps are more than the 19 of a full loop, so a render still running would be caught.
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(r->PrepareFrame(), S_FALSE);
        r->SkipFrame();
    }
    EXPECT_EQ(r->ShownFrame(), 0);
    EXPECT_EQ(r->FrameCounter(), 22);
}

TEST_F(GifRender, ShortDelaysShowForATenthOfASecond) {
    const struct {
        uint16_t hundredths;
        int32_t ms;
    } cases[] = {{0, 100}, {4, 100}, {5, 50}, {7, 70}, {200, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hundredths);
        CGifRender* r = Make<CGifRender>(GifItem(Gif("one.gif", {{1, c.hundredths}})).Get());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Play(), S_OK);
        ASSERT_EQ(r->PrepareFrame(), S_OK);
        EXPECT_EQ(r->ShownFrame(), 0);
        EXPECT_EQ(r->DisplayTime(), c.ms);
        // One frame loops on itself.
        const int frames = (c.ms + 39) / 40;
        for (int k = 0; k < frames; ++k) r->SkipFrame(), r->PrepareFrame();
        EXPECT_EQ(r->ShownFrame(), 0);
        EXPECT_EQ(r->DisplayTime(), c.ms);
    }
}

TEST_F(GifRender, BlackIsTransparent) {
    // Left half black, right half red.
    std::vector<uint8_t> px(32);
    for (int i = 0; i < 32; ++i) px[size_t(i)] = (i % 8) < 4 ? 0 : 1;
    const QString path = m_dir.filePath(QStringLiteral("half.gif"));
    ASSERT_TRUE(lt::testing::WriteGif(path, lt::testing::GifBytes(8, 4, kColours, {{px, 10}})));
    CGifRender* r = Make<CGifRender>(GifItem(path).Get(), 8, 4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    const auto tex = Texture(r, 8, 4);
    ASSERT_EQ(tex.size(), 32u);
    // Indices 0 and 7 are the ends of the top row, 24 and 31 those of the bottom row. Black loses
    // its alpha as well, giving 0 and not 0xFF000000.
    EXPECT_EQ(tex[0], 0u);
    EXPECT_EQ(tex[7], 0xFFFF0000u);
    EXPECT_EQ(tex[24], 0u);
    EXPECT_EQ(tex[31], 0xFFFF0000u);
}

TEST_F(GifRender, RefusesOtherKindsAndUnreadableFiles) {
    auto r = ComPtr<CGifRender>::Adopt(new CGifRender);
    EXPECT_EQ(
        r->Create(Item(ITEM_CLOCK).Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(), 0),
        lt::E_PARAM);
    // Close() is called even though Create() failed.
    r->Close();

    QFile bad(m_dir.filePath(QStringLiteral("bad.gif")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The length is given because the data contains a zero byte; the file ends inside the header,
    // after the width.
    bad.write("GIF89a\x08\x00", 8);
    bad.close();
    // A header without a single frame, a file that is no picture, a missing file.
    QByteArray noFrames = lt::testing::GifBytes(8, 4, kColours, {});
    ASSERT_TRUE(lt::testing::WriteGif(m_dir.filePath(QStringLiteral("empty.gif")), noFrames));
    for (const char* name : {"bad.gif", "empty.gif", "missing.gif"}) {
        SCOPED_TRACE(name);
        // Starts as success, so the error checked below must have come from Make().
        HRESULT hr = S_OK;
        EXPECT_EQ(Make<CGifRender>(GifItem(m_dir.filePath(QString::fromUtf8(name))).Get(), 8, 4, &hr),
                  nullptr);
        EXPECT_EQ(hr, lt::E_OPENFILE);
    }
    // Nor a path that names no regular file: refused before it is opened.
    for (const auto& [what, path] : lt::testsupport::NonRegularFiles(m_dir.path())) {
        SCOPED_TRACE(what);
        HRESULT hr = S_OK;
        EXPECT_EQ(Make<CGifRender>(GifItem(path).Get(), 8, 4, &hr), nullptr);
        EXPECT_EQ(hr, lt::E_OPENFILE);
    }
}

}  // namespace
