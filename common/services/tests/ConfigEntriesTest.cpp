/*
 * Checks the configuration entry classes in memory, with no file involved. Freshly built objects
 * must carry fixed default values, copies of a player entry must keep its identifier, and the test
 * pattern container must hand out and replace blocks by their type number. Each test builds its
 * own objects, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include "zk4common/Zk4ConfigEntries.h"

namespace {

TEST(ConfigEntries, Defaults) {
    CScrnConfig screen;
    EXPECT_EQ(screen.GetScreenRect(), (RECT{0, 0, 256, 256}));
    EXPECT_EQ(screen.GetScreenLineDir(), 0);
    EXPECT_TRUE(screen.GetScreenConfigFile().isEmpty());
    EXPECT_EQ(screen.IsEnableHollow(), 0);

    CRemoteConfig player;
    EXPECT_EQ(player.GetLedName(), "ledname");
    EXPECT_EQ(player.GetIP(), "127.0.0.1");
    EXPECT_EQ(player.GetUserNameW(), "Admin");
    EXPECT_EQ(player.GetPassword(), "");
    EXPECT_EQ(player.GetPort(), 6000);
    EXPECT_EQ(player.GetScreenSize(), "256*256");
    EXPECT_FALSE(player.GetId().IsNull());

    CHueTuneConfig camera;
    EXPECT_EQ(camera.GetCaptureGridWidth(), 64);
    EXPECT_EQ(camera.GetPercentAfterCorrectG(), 85);
    EXPECT_EQ(camera.IsNoBlack(), 1);
    EXPECT_EQ(camera.IsIsLinkCompose(), 0);
}

TEST(ConfigEntries, PlayerCopiesKeepTheIdentifier) {
    CRemoteConfig a, b;
    // Two default-built entries get different identifiers, which gives the equality checks on the
    // copies below their meaning.
    EXPECT_NE(a.GetId(), b.GetId());
    a.SetVncQuality(3);
    a.SetPassword("pw");
    const CRemoteConfig byRef(a);
    const CRemoteConfig byPtr(&a);
    for (const CRemoteConfig* copy : {&byRef, &byPtr}) {
        EXPECT_EQ(copy->GetId(), a.GetId());
        EXPECT_EQ(copy->GetVncQuality(), 3);
        EXPECT_EQ(copy->GetPassword(), "pw");
    }
    // Assignment replaces the identifier b was built with, so afterwards both objects stand for
    // the same player.
    b = a;
    EXPECT_EQ(b.GetId(), a.GetId());
    // Copying from a null pointer acts like default construction and still yields an identifier.
    const CRemoteConfig fromNull(static_cast<const CRemoteConfig*>(nullptr));
    EXPECT_FALSE(fromNull.GetId().IsNull());
}

TEST(ConfigEntries, TestPatternBlocks) {
    CTestConfig tests;
    EXPECT_EQ(tests.GetCurTestConfigType(), 6);
    // Types 2 to 9 have a block; their neighbours 1 and 10 return null.
    EXPECT_EQ(tests.GetTestConfig(1), nullptr);
    EXPECT_EQ(tests.GetTestConfig(10), nullptr);
    for (int type = 2; type <= 9; ++type) {
        ASSERT_NE(tests.GetTestConfig(type), nullptr);
        EXPECT_EQ(tests.GetTestConfig(type)->nType, type);
    }
    // The cast relies on type 3 being the grid block, as the base type carries only the number.
    auto* grid = static_cast<STestConfigGrid*>(tests.GetTestConfig(3));
    EXPECT_EQ(grid->colors[0], 0x0000FFu);
    EXPECT_EQ(grid->fields[9], 16);
    EXPECT_EQ(tests.GetTestConfigGray()->nGray, 255u);
    EXPECT_EQ(tests.GetTestConfigBlank()->nValue, 1);

    // A band block replaces exactly the band block.
    STestConfigBand band;
    for (int& f : band.fields) f = 42;
    const STestConfigGrid gridBefore = *tests.GetTestConfigGrid();
    // SetTestConfig gets no separate type argument, so the block's own nType has to select the
    // target.
    tests.SetTestConfig(&band);
    for (int f : tests.GetTestConfigBand()->fields) EXPECT_EQ(f, 42);
    EXPECT_EQ(std::memcmp(&gridBefore, tests.GetTestConfigGrid(), sizeof gridBefore), 0);

    // A type without a block, here 12, and a null pointer are both ignored and leave the stored
    // band as it was.
    STestConfigBase unknown{12};
    tests.SetTestConfig(&unknown);
    tests.SetTestConfig(nullptr);
    EXPECT_EQ(tests.GetTestConfigBand()->fields[0], 42);
}

}  // namespace
