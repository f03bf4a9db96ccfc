/*
 * Tests scrolling multi-line text: its step per frame, its cycle length and the rows it puts on
 * the screen. The fixture writes RTF to a temporary file, makes a scrolling item from it and
 * creates the render, which it keeps until TearDown. A worker fills the textures while the test
 * steps and draws, so the helpers wait until the render can step before calling PrepareFrame.
 * Expected positions come from a separate Qt layout of the same RTF and from one formula for the
 * source row behind each screen row.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "D3D.h"
#include "MLTScrollRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltplatform/rtf/Rtf.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using lt::ComPtr;
using namespace lt::gfx;

namespace {

constexpr int W = 160, H = 120;
constexpr uint32_t kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u;

// Lines of blanks on a red highlight, so every row of the text reads red at
// the left edge and every row below it reads background.
QByteArray HighlightedLines(int lines, int halfPoints, const char* text = "    ") {
    // RTF gives font sizes in half-points, so 24 means 12 points. Highlight 1 picks the first
    // colour of the table, the red one.
    QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs" +
        QByteArray::number(halfPoints) + "\\highlight1 ";
    // No paragraph mark follows the last line: it would add an empty block, and QtLayout would
    // measure that one as the last.
    for (int i = 0; i < lines; ++i) rtf += QByteArray(text) + (i + 1 < lines ? "\\par " : "");
    return rtf + "}";
}

// The top of the last line and the height of the text as Qt lays it out on a
// 96-dpi page.
std::pair<double, double> QtLayout(const QByteArray& rtf, int width) {
    // The image only supplies the resolution: 3780 dots a metre x 0.0254 is about 96 dpi. Without
    // it the layout would depend on the machine's screen.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    // Qt's default margin would push all lines down and narrow the wrapping width.
    doc.setDocumentMargin(0);
    EXPECT_EQ(lt::rtf::Read(rtf, doc), S_OK);
    doc.setTextWidth(width);
    const QTextBlock last = doc.lastBlock();
    const QTextLayout* l = last.layout();
    // A line's y is relative to its block, so the block's top is added. The last block may wrap,
    // hence its last line.
    const double top =
        doc.documentLayout()->blockBoundingRect(last).top() + l->lineAt(l->lineCount() - 1).y();
    return {top, doc.size().height()};
}

class MLTScroll : public lt::test::GlDeviceTest {
protected:
    MLTScroll() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        for (auto& r : m_renders) r->Close();
    }
    ComPtr<IItem> Text(const QByteArray& rtf, uint32_t back = kBlue) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_MULTILINETEXT), S_OK);
        item->ClearEffects();
        item->SetBackColor(back);
        // A new name for each item, so that a later item in the same test doesn't overwrite the
        // file of an earlier one.
        const QString path = m_dir.filePath(QStringLiteral("t%1.rtf").arg(m_files++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rtf);
        f.close();
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(path);
        auto t = Face(item.Get());
        // Type 1 reads the text from the file set above; type 2, used further down, takes it from
        // SetText.
        t->SetSourceType(1);
        t->SetIsScroll(1);
        t->SetIfSpeedByFrame(1);
        t->SetSpeedByFrame(4);
        t->SetRepeatCount(1);
        return item;
    }
    static ComPtr<IMultiLineText> Face(IItem* item) {
        ComPtr<IMultiLineText> t;
        EXPECT_EQ(item->QueryInterface(IID_IMultiLineText, t.PutVoid()), S_OK);
        return t;
    }
    CMLTScrollRender* Make(IItem* item, int w, int h, HRESULT* status = nullptr) {
        IItemPaint* paint = nullptr;
        const HRESULT hr = CreateItemPaint(&paint, item, &m_d3d, nullptr, QRect(0, 0, w, h), 40.0f, 0, 1,
                                           QString(), 0, nullptr);
        if (status) *status = hr;
        if (LT_FAILED(hr) || !paint) return nullptr;
        // The cast down to CMLTScrollRender holds only for scrolling text items, which Text makes.
        // The reference from CreateItemPaint moves into m_renders, and the returned raw pointer is
        // good as long as that entry stays.
        auto* base = static_cast<CIRBase*>(paint);
        m_renders.push_back(ComPtr<CIRBase>::Adopt(base));
        return static_cast<CMLTScrollRender*>(base);
    }
    // The window step, once the worker has a texture for it: the test runs
    // unpaced, faster than the worker on a loaded machine (up to 5 s).
    static HRESULT Step(CMLTScrollRender* r) {
        // After the last try PrepareFrame is called all the same, so a stuck worker ends in a
        // failed check instead of a hang.
        for (int tries = 0; tries < 2500 && !r->CanStep(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return r->PrepareFrame();
    }
    // One frame: the window step (waiting for the worker's first texture),
    // the draw, and the left-hand column of the region read back.
    std::vector<uint32_t> Frame(CMLTScrollRender* r, int h) {
        EXPECT_EQ(Step(r), S_OK);
        // Green is neither text nor background, so a row that the draw leaves out fails the
        // comparison. The region height h must not exceed H, or the loop below would read past the
        // target.
        m_d3d.Clear(0xFF00FF00u);
        EXPECT_EQ(r->RenderRect(nullptr, nullptr, 0), S_OK);
        const auto px = lt::testing::ReadTarget(m_device.Get(), W, H);
        std::vector<uint32_t> column(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) column[size_t(y)] = px[size_t(y * W + 1)] | 0xFF000000u;
        return column;
    }
    // Frames 0 to frames - 1: row y of frame k shows source row
    // k x step - h + y of the cycle: red inside the text, blue elsewhere.
    void ExpectScroll(CMLTScrollRender* r, int h, double step, double textHeight, int frames) {
        const int64_t e = r->Cycle();
        for (int k = 0; k < frames; ++k) {
            const auto column = Frame(r, h);
            for (int y = 0; y < h; ++y) {
                // With h = 40 and step 4, frame 1 shows source row 4 - 40 + 39 = 3 in its bottom
                // row, already text, and -1 in row 35, still background.
                const double s = k * step - h + y;
                // Rows before the first entrance get -1, which counts as background and isn't
                // skipped as an edge. Later rows wrap at the cycle length, so the text enters
                // again.
                const double m = s < 0 ? -1 : std::fmod(s, double(e));
                // Rows within a pixel of an edge may be blended.
                if (std::abs(m) < 1.0 || std::abs(m - textHeight) < 1.0 || std::abs(m - e) < 1.0) continue;
                const bool text = m >= 0 && m < textHeight;
                ASSERT_EQ(column[size_t(y)], text ? kRed : kBlue)
                    << "frame " << k << " row " << y << " source " << m;
            }
        }
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    std::vector<ComPtr<CIRBase>> m_renders;
};

TEST_F(MLTScroll, StepAndLength) {
    // Without the by-frame flag the step is speed x 40 / 1000, as 40.0f is the frame time in
    // milliseconds: 10 gives 0.4. With it, speedByFrame is the step itself. Only the chosen value
    // is checked, so a speed of 0 is accepted in the by-frame row with 3, while a chosen 0 or NaN
    // is refused.
    const struct {
        int byFrame;
        float speed, speedByFrame;
        HRESULT status;
        double step;
    } steps[] = {
        {0, 25, 0, S_OK, 1.0},        {0, 100, 0, S_OK, 4.0},    {0, 10, 0, S_OK, 0.4},
        {1, 0, 3, S_OK, 3.0},         {0, 0, 3, lt::E_PARAM, 0}, {1, 25, 0, lt::E_PARAM, 0},
        {1, 25, NAN, lt::E_PARAM, 0},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(testing::Message() << c.byFrame << " " << c.speed << " " << c.speedByFrame);
        ComPtr<IItem> item = Text(HighlightedLines(3, 24));
        auto t = Face(item.Get());
        t->SetIfSpeedByFrame(c.byFrame);
        t->SetSpeed(c.speed);
        t->SetSpeedByFrame(c.speedByFrame);
        double step = 0;
        EXPECT_EQ(ScrollPixelsPerFrame(t.Get(), 40.0f, &step), c.status);
        if (c.status == S_OK) {
            EXPECT_NEAR(step, c.step, 1e-6);
        }
        int32_t frames = -1;
        // The frame count and the creation of the render must refuse the same settings as the step
        // does.
        EXPECT_EQ(GetScrollMLTFrameCount(t.Get(), 40.0f, 64, 40, &frames, QString()), c.status);
        HRESULT hr = S_OK;
        CMLTScrollRender* r = Make(item.Get(), 64, 40, &hr);
        EXPECT_EQ(hr, c.status);
        if (r) {
            EXPECT_NEAR(r->Step(), c.step, 1e-6);
        }
    }

    // A text whose last character lies 300 pixels down: Qt's own layout
    // picks the font size and line count that put it there.
    QByteArray rtf;
    // Line heights depend on the installed font, so the pair of size and count is searched for.
    // The break leaves the inner loop, and the isEmpty test ends the outer one.
    for (int fs = 16; fs <= 60 && rtf.isEmpty(); ++fs)
        for (int n = 2; n <= 40; ++n)
            if (std::floor(QtLayout(HighlightedLines(n, fs, "x"), 200).first) == 300) {
                rtf = HighlightedLines(n, fs, "x");
                break;
            }
    ASSERT_FALSE(rtf.isEmpty());
    ComPtr<IItem> item = Text(rtf);
    auto t = Face(item.Get());
    t->SetRepeatCount(2);
    int32_t frames = 0;
    ASSERT_EQ(GetScrollMLTFrameCount(t.Get(), 40.0f, 200, 100, &frames, QString()), S_OK);
    EXPECT_EQ(frames, 200);  // E = 300 + 100, twice, 4 pixels a frame
    SMultiLineLayout layout;
    ASSERT_EQ(LayOutMultiLineText(t.Get(), 200, 100, QString(), layout), S_OK);
    // The cycle is one pass, without the repeat count. It uses the top of the last line, not the
    // bottom of the text.
    EXPECT_EQ(layout.cycle, 400);
    // A plain text counts its last line's font height.
    t->SetSourceType(2);
    t->SetText(QStringLiteral("one line"));
    LOGFONTW lf;
    lf.lfHeight = -20;
    // The height counts without its sign: 20 + 100 = 120. The top of a single line is 0, so the
    // rich text rule would give 100.
    t->SetLogFont(lf);
    ASSERT_EQ(LayOutMultiLineText(t.Get(), 200, 100, QString(), layout), S_OK);
    EXPECT_EQ(layout.cycle, 120);

    // Errors.
    EXPECT_EQ(GetScrollMLTFrameCount(nullptr, 40.0f, 200, 100, &frames, QString()), lt::E_PARAM);
    EXPECT_EQ(GetScrollMLTFrameCount(t.Get(), 40.0f, 200, 100, nullptr, QString()), lt::E_PARAM);
    t->SetIsScroll(0);
    auto r = ComPtr<CMLTScrollRender>::Adopt(new CMLTScrollRender);
    // Turning scrolling off makes this render refuse the item, as does another item kind below.
    // Close must also work on a render whose Create calls all failed.
    EXPECT_EQ(r->Create(item.Get(), &m_d3d, nullptr, QRect(0, 0, 64, 40), 40.0f, 0, 1, QString(), 0),
              lt::E_PARAM);
    ComPtr<IItem> clock;
    ASSERT_EQ(Prj_CreateItem(clock.Put(), ITEM_CLOCK), S_OK);
    EXPECT_EQ(r->Create(clock.Get(), &m_d3d, nullptr, QRect(0, 0, 64, 40), 40.0f, 0, 1, QString(), 0),
              lt::E_PARAM);
    r->Close();
}

TEST_F(MLTScroll, OneStripEntersFromBelowAndComesBackAfterOneRegionHeight) {
    const int w = 64, h = 40;
    const QByteArray rtf = HighlightedLines(3, 24);
    ComPtr<IItem> item = Text(rtf);
    CMLTScrollRender* r = Make(item.Get(), w, h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->StripCount(), 1);
    const auto [lastTop, height] = QtLayout(rtf, w);
    // The next copy starts one region height below the top of the last line, so the gap between
    // copies is h less the height of that line.
    EXPECT_EQ(r->Cycle(), int64_t(std::floor(lastTop)) + h);
    ASSERT_EQ(r->Play(), S_OK);
    // Frame 0 is all background; from frame 1 the text rises from the bottom
    // edge, and after the cycle it enters again.
    ExpectScroll(r, h, 4.0, height, int(3 * r->Cycle() / 4));
}

TEST_F(MLTScroll, ALongTextCyclesThroughItsStripsWithoutGapOrStall) {
    const int w = 64, h = 40;
    const QByteArray rtf = HighlightedLines(250, 24);
    ComPtr<IItem> item = Text(rtf);
    // A step of 40 equals the region height, so successive frames show adjoining windows and no
    // source row is passed over unseen.
    Face(item.Get())->SetSpeedByFrame(40);
    CMLTScrollRender* r = Make(item.Get(), w, h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->StripCount(), 3);
    ASSERT_EQ(r->Play(), S_OK);
    const double height = QtLayout(rtf, w).second;
    // Three full cycles and two frames more, which takes the check across the wrap and through
    // each strip several times.
    ExpectScroll(r, h, 40.0, height, int(3 * r->Cycle() / 40) + 2);
}

TEST_F(MLTScroll, BlackTurnsTransparentOnlyOnABlackBackground) {
    for (uint32_t back : {0xFF000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(back);
        ComPtr<IItem> item = Text(HighlightedLines(2, 40, "MMMM"), back);
        Face(item.Get())->SetSpeedByFrame(20);
        CMLTScrollRender* r = Make(item.Get(), 64, 40);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Play(), S_OK);
        Frame(r, 40);
        r->Render(0);
        Frame(r, 40);  // the window now shows the first 40 rows of the text
        ComPtr<IGfxTexture> tex;
        ASSERT_EQ(r->GetRenderTexture(tex.Put(), nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
        // WindowTop starts at -40, one region height above the text, and row 0 of the first
        // texture stands for that position; the 40 added below turns a source row into a texture
        // row.
        const int top = int(r->WindowTop()) + 0;  // source row of the window's top, in this first texture
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
        int transparent = 0, opaqueBlack = 0, opaqueRed = 0, darkOpaque = 0;
        for (int y = 0; y < 40; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) +
                                                                size_t(y + top + 40) * lr.pitch);
            for (int x = 0; x < 64; ++x) {
                const uint32_t p = row[x];
                // A transparent pixel must be 0 in all four channels, not just in alpha.
                transparent += p == 0;
                opaqueBlack += p == 0xFF000000u;
                opaqueRed += p == kRed;
                // Dark means red and green both below 64, so smoothed glyph edges and near-black
                // text still count.
                darkOpaque += (p >> 24) == 0xFF && (p & 0xFF0000) < 0x400000 && (p & 0xFF00) < 0x4000;
            }
        }
        tex->UnlockRect(0);
        EXPECT_GT(opaqueRed, 0);
        // On black, each fully black pixel has to become transparent, with none left opaque. On
        // white the glyphs must stay opaque, while the red highlight has to survive in both cases.
        if (back == 0xFF000000u) {
            EXPECT_GT(transparent, 0);
            EXPECT_EQ(opaqueBlack, 0);
        } else {
            EXPECT_EQ(transparent, 0);
            EXPECT_GT(darkOpaque, 0);
        }
    }
}

TEST_F(MLTScroll, TenThousandFramesWithTheWorkerRunning) {
    ComPtr<IItem> item = Text(HighlightedLines(120, 24));
    auto t = Face(item.Get());
    t->SetIfSpeedByFrame(0);
    // The step isn't a whole number, so 10,000 frames move the text 4000 pixels and would expose a
    // rounding error that builds up.
    t->SetSpeed(10);  // 0.4 pixels a frame
    CMLTScrollRender* r = Make(item.Get(), 64, 40);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Play(), S_OK);
    const double e = double(r->Cycle());
    for (int k = 0; k < 10000; ++k) {
        ASSERT_EQ(Step(r), S_OK) << k;
        // The window's top moves by exactly the step, modulo the cycle.
        const double expected = std::fmod(k * 0.4, e) - 40;
        const double top = r->WindowTop();
        // Near the end of a cycle, rounding can put one value just before the wrap and the other
        // just after it. They then differ by a whole cycle but mean the same place, so e is
        // allowed either way.
        ASSERT_TRUE(std::abs(top - expected) < 0.01 || std::abs(top - expected + e) < 0.01 ||
                    std::abs(top - expected - e) < 0.01)
            << k << ": " << top << " for " << expected;
        ASSERT_EQ(r->RenderRect(nullptr, nullptr, 0), S_OK);
    }
    // Checked after the whole run, so a single write to a texture on show at any of the steps
    // would fail the test.
    EXPECT_FALSE(r->WroteShownTexture());
    ASSERT_EQ(r->Stop(), S_OK);
}

}  // namespace
