// The background-audio renderer over the counting fake player, and the frame
// buffer renderer read back under Xvfb.
#include <cstring>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "D3D.h"
#include "TestRender.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CFakeAudioPlayer;

namespace {

// Gives each test a page's background audio with an in offset of 500, volume 0.5 and an existing
// file. Tests choose the play length through Make.
class AudioRender : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_TRUE(m_dir.isValid());
        // The first renderer made enables the media players.
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 8, 8, 0, 0, 0), S_OK);
        ComPtr<IItem> picture;
        ASSERT_EQ(Prj_CreateItem(picture.Put(), ITEM_PICTURE), S_OK);
        ComPtr<IItemPaint> first;
        ASSERT_EQ(CreateItemPaint(first.Put(), picture.Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                                  QString(), 1, nullptr),
                  S_OK);
        first->Close();
        ComPtr<IPage> page;
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        ASSERT_EQ(page->GetBgAudio(m_audio.Put()), S_OK);
        const QString path = m_dir.filePath(QStringLiteral("a.mp3"));
        QFile f(path);
        // Opening for writing creates an empty file, which is enough for the fake player.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ComPtr<IFileSource> src;
        ASSERT_EQ(m_audio->GetFileSource(src.Put()), S_OK);
        src->SetFilePath(path);
        m_audio->SetInOffset(500);
        m_audio->SetVolume(0.5f);
        // The counts are static and outlive a test, so they are cleared once the setup is done.
        CFakeAudioPlayer::Counts() = {};
    }
    // Makes a renderer at 40 ms a frame. A failure is recorded without ending the test, so the
    // pointer returned may be null.
    ComPtr<IAudioItemPaint> Make(int playLength) {
        m_audio->SetPlayLength(playLength);
        ComPtr<IAudioItemPaint> render;
        EXPECT_EQ(CreateAudioItemPaint(render.Put(), m_audio.Get(), 40.0f, 0, 1, QString(), 1, nullptr),
                  S_OK);
        return render;
    }
    // Frames counted and ticks until the audio restarts.
    int FramesUntilRestart(IAudioItemPaint* render, int limit) {
        const int before = CFakeAudioPlayer::Counts().restarts;
        for (int f = 1; f <= limit; ++f) {
            render->Render(0);
            render->RefreshContent();
            if (CFakeAudioPlayer::Counts().restarts != before) return f;
        }
        return -1;
    }

    QTemporaryDir m_dir;
    CD3D m_d3d;
    ComPtr<IAudio> m_audio;
    lt::testing::TestRenderRows m_rows;
    lt::testing::FakeAudioPlayers m_players;
};

TEST_F(AudioRender, OpensWithTheAudiosSettingsAndLoopsAfterItsPlayLength) {
    ComPtr<IAudioItemPaint> render = Make(10000);
    ASSERT_TRUE(render);
    const auto& counts = CFakeAudioPlayer::Counts();
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.opened.inOffset, 500);
    EXPECT_EQ(counts.opened.playLength, 10000);
    EXPECT_FLOAT_EQ(counts.opened.volume, 0.5f);
    // Paused frames are not counted.
    for (int f = 0; f < 300; ++f) render->Render(0);
    render->RefreshContent();
    EXPECT_EQ(counts.restarts, 0);
    EXPECT_EQ(render->Play(), S_OK);
    EXPECT_EQ(counts.starts, 1);
    // 10000 ms at 40 ms a frame is 250 frames. The 300 frames rendered before Play would have
    // passed that already had they counted.
    EXPECT_EQ(FramesUntilRestart(render.Get(), 400), 250);
    EXPECT_EQ(FramesUntilRestart(render.Get(), 400), 250);  // and again from the start
    // Skipped frames count as well.
    for (int f = 0; f < 249; ++f) render->SkipFrame();
    // The restart before this set the count back to 0, so 249 skipped frames and one rendered
    // frame make 250.
    EXPECT_EQ(FramesUntilRestart(render.Get(), 5), 1);
}

// With no length to fill, the end is reached with zero frames counted, so RefreshContent restarts
// the audio without a single Render.
TEST_F(AudioRender, APlayLengthOfZeroRestartsAtEveryTick) {
    ComPtr<IAudioItemPaint> render = Make(0);
    render->Play();
    for (int i = 1; i <= 3; ++i) {
        render->RefreshContent();
        EXPECT_EQ(CFakeAudioPlayer::Counts().restarts, i);
    }
}

TEST_F(AudioRender, VolumeAndStates) {
    ComPtr<IAudioItemPaint> render = Make(10000);
    // A renderer starts out paused, so pausing it changes nothing and the player is not called.
    // The second Play below gives S_FALSE for the same reason, and starts stays at 1.
    EXPECT_EQ(render->Pause(), S_FALSE);
    EXPECT_EQ(CFakeAudioPlayer::Counts().pauses, 0);
    EXPECT_EQ(render->Play(), S_OK);
    EXPECT_EQ(render->Play(), S_FALSE);
    EXPECT_EQ(render->Stop(), S_OK);
    EXPECT_EQ(CFakeAudioPlayer::Counts().starts, 1);
    EXPECT_EQ(CFakeAudioPlayer::Counts().stops, 1);
    auto notify = render.As<IInstantNotify>();
    ASSERT_TRUE(notify);
    m_audio->SetVolume(0.75f);
    // The notification carries only the property's name; the renderer takes the new value from the
    // audio itself.
    EXPECT_EQ(notify->Notify(nullptr, u"Volume"), S_OK);
    EXPECT_FLOAT_EQ(CFakeAudioPlayer::Counts().volume, 0.75f);
    // A property the renderer does not act on gives S_FALSE and leaves the player alone, so
    // volumes stays at 1.
    EXPECT_EQ(notify->Notify(nullptr, u"Loop"), S_FALSE);
    EXPECT_EQ(CFakeAudioPlayer::Counts().volumes, 1);
    EXPECT_EQ(render->SetCallBacker(nullptr), lt::E_NOIMPLEMENT);
    EXPECT_EQ(render->Close(), S_OK);
    // A closed renderer answers further calls with S_FALSE instead of failing.
    EXPECT_EQ(render->Restart(), S_FALSE);
    EXPECT_EQ(notify->Notify(nullptr, u"Volume"), S_FALSE);
}

// Creation opens the file at once, so a missing file shows up there and not at Play, and the
// output pointer stays null.
TEST_F(AudioRender, AFileThePlayerCannotOpenGivesNoRenderer) {
    ComPtr<IFileSource> src;
    ASSERT_EQ(m_audio->GetFileSource(src.Put()), S_OK);
    src->SetFilePath(m_dir.filePath(QStringLiteral("gone.mp3")));
    ComPtr<IAudioItemPaint> render;
    EXPECT_EQ(CreateAudioItemPaint(render.Put(), m_audio.Get(), 40.0f, 0, 1, QString(), 1, nullptr), E_FAIL);
    EXPECT_FALSE(render);
    // Without a player there is no renderer either.
    const AudioPlayerFactory old = SetAudioPlayerFactory(nullptr);
    EXPECT_EQ(CreateAudioItemPaint(render.Put(), m_audio.Get(), 40.0f, 0, 1, QString(), 1, nullptr),
              lt::E_NOIMPLEMENT);
    // The factory is global to the process, so the old one is put back for the tests that follow.
    SetAudioPlayerFactory(old);
}

// ---------------------------------------------------------------------------

class BufRender : public lt::test::GlDeviceTest {
protected:
    static constexpr int W = 320, H = 240;
    BufRender() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Prj_CreateItem(m_item.Put(), ITEM_BUFFER), S_OK);
        ASSERT_EQ(m_item->QueryInterface(IID_IBufItem, m_buf.PutVoid()), S_OK);
    }
    HRESULT Make(ComPtr<IItemPaint>& out) {
        return CreateItemPaint(out.Put(), m_item.Get(), &m_d3d, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1,
                               QString(), 1, nullptr);
    }
    ComPtr<IItem> m_item;
    ComPtr<IBufItem> m_buf;
};

TEST_F(BufRender, ThePictureIsUploadedOnceAndDrawnAsItWas) {
    ASSERT_EQ(m_buf->AllocBuffer(W, H), S_OK);
    // Each pixel holds its own position: y in blue and the low byte of x in green. (17, 200)
    // becomes 0xFF0011C8, and (319, 0) becomes 0xFF003F00 because 319 & 255 is 63. A shifted,
    // flipped or scaled picture would therefore show.
    auto* px = reinterpret_cast<uint32_t*>(m_buf->GetBuffer());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) px[y * W + x] = 0xFF000000u | uint32_t(x & 0xFF) << 8 | uint32_t(y);
    ComPtr<IItemPaint> render;
    ASSERT_EQ(Make(render), S_OK);
    ASSERT_EQ(render->Play(), S_OK);
    // Changed pixels after the upload are never read again.
    std::memset(px, 0, size_t(W) * H * 4);
    // The second pass draws after another PrepareFrame, which would show the zeroed pixels if the
    // buffer were uploaded again.
    for (int pass = 0; pass < 2; ++pass) {
        m_d3d.Clear(0xFF000000);
        render->PrepareFrame();
        ASSERT_EQ(render->Render(0), S_OK);
        // Alpha is masked out of the comparison; only the colour must match exactly.
        const auto frame = lt::testing::ReadTarget(m_device.Get(), W, H);
        for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {17, 200}, {255, 239}})
            EXPECT_EQ(frame[y * W + x] & 0xFFFFFF, uint32_t(x & 0xFF) << 8 | uint32_t(y)) << x << "," << y;
    }
    // The texture was already filled during creation or drawing, so a further Load has nothing to
    // do and says so with S_FALSE.
    EXPECT_EQ(render->Load(), S_FALSE);
}

TEST_F(BufRender, ABufferSmallerThanTheRectangleOrNoneIsRefused) {
    ComPtr<IItemPaint> render;
    EXPECT_EQ(Make(render), lt::E_PARAM);  // no pixels
    // One row short, 239 against 240, is enough for a refusal.
    ASSERT_EQ(m_buf->AllocBuffer(W, H - 1), S_OK);
    EXPECT_EQ(Make(render), lt::E_PARAM);
    EXPECT_FALSE(render);
}

}  // namespace
