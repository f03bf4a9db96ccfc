/*
 * Checks how CreateItemPaint picks a renderer by item kind, creates it on the item and hands it
 * out, and how DoMultiPicGen refuses its arguments. The fixture supplies a small device, bare
 * items and a shortened Create. Makers sit in a table that outlasts a test, so a test that
 * replaces one puts the old one back. The test renderers report their calls to CallLog, which is
 * shared as well and is cleared before each test; the failure test reads the clean-up order from
 * it.
 */
#include <gtest/gtest.h>

#include "D3D.h"
#include "TestRender.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CallLog;
using lt::testing::CTestRender;

namespace {

// A renderer whose own part of Create fails after the base succeeded.
class CFailingRender : public CTestRender {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float interval,
                   int32_t start, int32_t r1, const QString& base, int32_t r2) override {
        // The base result is dropped, so whatever the base set up is still there to be closed when
        // E_CREATEFILE is returned.
        CTestRender::Create(item, d3d, recorder, rect, interval, start, r1, base, r2);
        return lt::E_CREATEFILE;
    }
};

class Factory : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 8, 8, 0, 0, 0), S_OK);
        CallLog::Instance().Clear();
    }
    ComPtr<IItem> Item(int kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->SetName(QStringLiteral("it"));
        return item;
    }
    HRESULT Create(IItem* item, ComPtr<IItemPaint>& out) {
        return CreateItemPaint(out.Put(), item, &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(), 0,
                               nullptr);
    }
    CD3D m_d3d;
    lt::testing::TestRenderRows m_rows;
};

TEST_F(Factory, KindsAndTheirRenderers) {
    ComPtr<IItem> text = Item(5);  // multi-line text, not scrolling
    ComPtr<IMultiLineText> mlt;
    ASSERT_EQ(text->QueryInterface(IID_IMultiLineText, mlt.PutVoid()), S_OK);
    mlt->SetIsScroll(0);
    struct {
        const char* name;
        ComPtr<IItem> item;
        HRESULT expected;
    } const cases[] = {
        {"picture", Item(2), S_OK},
        {"video", Item(3), S_OK},
        {"non-scrolling multi-line text", text, lt::E_NOIMPLEMENT},
        {"Word", Item(11), lt::E_NOIMPLEMENT},
        {"clock without a row", Item(9), lt::E_NOIMPLEMENT},
    };
    // A null maker takes the renderer away from kind 9, so the loop meets a kind that exists but
    // cannot be drawn. The old maker is put back after the loop.
    const ItemPaintMaker clockRow = SetItemPaintMaker(9, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IItemPaint> paint;
        EXPECT_EQ(Create(c.item.Get(), paint), c.expected);
        // On failure the out pointer has to stay empty, not hold a half-made renderer.
        EXPECT_EQ(bool(paint), c.expected == S_OK);
        if (paint) {
            ComPtr<IItem> back;
            EXPECT_EQ(paint->GetItem(back.Put()), S_OK);
            EXPECT_EQ(back.Get(), c.item.Get());
            paint->Close();
        }
    }
    SetItemPaintMaker(9, clockRow);
    ComPtr<IItemPaint> paint;
    EXPECT_EQ(
        CreateItemPaint(paint.Put(), nullptr, &m_d3d, nullptr, QRect(), 40.0f, 0, 1, QString(), 0, nullptr),
        lt::E_PARAM);
}

TEST_F(Factory, FailedCreateClosesAndReleasesTheRenderer) {
    const ItemPaintMaker old = SetItemPaintMaker(6, [] { return static_cast<CIRBase*>(new CFailingRender); });
    ComPtr<IItemPaint> paint;
    EXPECT_EQ(Create(Item(6).Get(), paint), lt::E_CREATEFILE);
    EXPECT_FALSE(paint);
    SetItemPaintMaker(6, old);
    std::vector<std::string> ops;
    for (auto& c : CallLog::Instance().Take()) ops.push_back(c.op);
    // Destroy after Close shows that the factory closes the renderer first and then gives up the
    // last reference to it.
    EXPECT_EQ(ops, (std::vector<std::string>{"Create", "Close", "Destroy"}));

    // A null device wrapper fails in the base, with the same clean-up.
    EXPECT_EQ(CreateItemPaint(paint.Put(), Item(2).Get(), nullptr, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                              QString(), 0, nullptr),
              lt::E_PARAM);
    // Take left the log empty, so the second list holds the calls of this attempt alone.
    ops.clear();
    for (auto& c : CallLog::Instance().Take()) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"Create", "Close", "Destroy"}));
}

TEST_F(Factory, PagePicturesNeedAGenerator) {
    ComPtr<IItem> text = Item(5);
    ComPtr<IMultiLineText> mlt;
    text->QueryInterface(IID_IMultiLineText, mlt.PutVoid());
    mlt->SetIsScroll(0);
    EXPECT_EQ(DoMultiPicGen(nullptr, 64, 32, QString(), nullptr), lt::E_PARAM);
    EXPECT_EQ(DoMultiPicGen(Item(2).Get(), 64, 32, QString(), nullptr), lt::E_PARAM);  // no pages
    // Word, Excel and PowerPoint items without their document.
    for (int kind : {11, 12, 13})
        EXPECT_EQ(DoMultiPicGen(Item(kind).Get(), 64, 32, QString(), nullptr), lt::E_FILENOTEXIST) << kind;
}

}  // namespace
