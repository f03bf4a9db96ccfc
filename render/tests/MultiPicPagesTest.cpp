// The page items made from a page-picture source's cache, with the updater's
// sources compiled in (the function is internal to Render).
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "ItemUpdater.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using lt::ComPtr;

namespace {

TEST(MultiPicPages, PreloadedPagesNeedTheCacheAtTheRegionsSize) {
    LT_REQUIRE_GL();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("LUMENTIDE_HOME", dir.filePath("home").toUtf8());
    ComPtr<IItem> text;
    ASSERT_EQ(Prj_CreateItem(text.Put(), ITEM_SINGLELINETEXT), S_OK);
    auto slt = text.As<ISingleLineText>();
    slt->SetIsScroll(0);
    slt->SetText(QStringLiteral("Hello pages"));
    LOGFONTW f;
    f.lfHeight = -12;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    slt->SetLogFont(f);
    slt->SetTextColor(0xFFFFFFFFu);
    text->SetNeedUpdate(1);
    ASSERT_EQ(DoMultiPicGen(text.Get(), 32, 16, dir.path(), nullptr), S_OK);
    ComPtr<IMultiPic> mp;
    text->GetMultiPic(mp.Put());
    ASSERT_EQ(mp->GetPicCount(), 3);

    const struct {
        int w, h;
        bool preload;
        size_t pages;
        bool buffers;
    } cases[] = {
        {32, 16, true, 3, true},    // the cache's size: pages with their pixels
        {48, 16, true, 0, false},   // another width: no page item
        {32, 24, true, 0, false},   // another height
        {48, 16, false, 3, false},  // read from the cache while they play
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.preload ? " preloaded" : ""));
        std::vector<ComPtr<IItem>> pages;
        MakeMultiPicPages(text.Get(), c.w, c.h, dir.path(), c.preload, pages);
        ASSERT_EQ(pages.size(), c.pages);
        for (size_t t = 0; t < pages.size(); ++t) {
            auto one = pages[t].As<IOneOfMultiPic>();
            ASSERT_TRUE(one);
            EXPECT_EQ(one->GetPicIndex(), int32_t(t));
            EXPECT_EQ(one->GetBuffer() != nullptr, c.buffers);
        }
    }
    qunsetenv("LUMENTIDE_HOME");
}

}  // namespace
