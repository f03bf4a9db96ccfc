// Every helper that reads a file by its path refuses one that names no
// regular file before opening it: a pipe would block it for good.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <vector>

#include "itempaint/ItemPaint.h"
#include "ltsupport/NonRegularFiles.h"

namespace {

TEST(HelperPaths, PathsThatNameNoRegularFileAreNotOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<uint32_t> px(16 * 16);
    int32_t w = 0, h = 0;
    SVAInfo info;
    for (const auto& [what, path] : lt::testsupport::NonRegularFiles(dir.path())) {
        SCOPED_TRACE(what);
        EXPECT_EQ(DrawScrnTableCloth(reinterpret_cast<uint8_t*>(px.data()), 16, 16, QString(), &path),
                  lt::E_OPENFILE);
        EXPECT_EQ(GetPicSize(&w, &h, path), lt::E_OPENFILE);
        EXPECT_EQ(GetGifSize(&w, &h, path), lt::E_OPENFILE);
        EXPECT_EQ(IRGetVAInfo(&info, path), lt::E_OPENFILE);
    }
}

}  // namespace
