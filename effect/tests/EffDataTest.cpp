/*
 * Checks the effect data objects from the three factories: their starting values, their interface
 * identity, and how SetType turns a project's effect number into a calculator index. A normal or
 * transition effect stores the number less one, while number 1 yields a varying choice, so it is
 * tested by range. A transition also derives a second index for the outgoing item. The SetType
 * tables reuse one object, so a row can depend on the row before it.
 */
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "effect/Effect.h"

using lt::ComPtr;

namespace {

TEST(EffData, FactoriesGiveFreshObjectsWithOneReference) {
    ComPtr<INormalEff> normal;
    ASSERT_EQ(CreateNormalEff(normal.Put()), S_OK);
    EXPECT_EQ(normal->GetKind(), kEffKindNormal);
    EXPECT_EQ(normal->GetDirection(), 1);
    EXPECT_EQ(normal->GetType(), 0);
    EXPECT_EQ(normal->GetFrameCount(), 0);
    EXPECT_EQ(normal->GetRepeatX(), 0);
    EXPECT_EQ(normal->GetRepeatY(), 0);
    // The count going to 2 shows that the factory handed over exactly one reference; the Release
    // restores it so that the ComPtr still owns the last one.
    EXPECT_EQ(normal->AddRef(), 2u);
    EXPECT_EQ(normal->Release(), 1u);

    ComPtr<IStayEff> stay;
    ASSERT_EQ(CreateStayEff(stay.Put()), S_OK);
    EXPECT_EQ(stay->GetKind(), kEffKindStay);
    // A stay effect ignores SetType, so 7 leaves the type at 0.
    stay->SetType(7);
    EXPECT_EQ(stay->GetType(), 0);

    ComPtr<ITranEff> tran;
    ASSERT_EQ(CreateTranEff(tran.Put()), S_OK);
    EXPECT_EQ(tran->GetKind(), kEffKindTran);
    EXPECT_EQ(tran->GetType(), 0);
    EXPECT_EQ(tran->GetOutgoingType(), 0);

    EXPECT_EQ(CreateNormalEff(nullptr), lt::E_PARAM);
}

TEST(EffData, QueryInterfaceAnswersItsOwnFacesOnly) {
    ComPtr<INormalEff> normal;
    ASSERT_EQ(CreateNormalEff(normal.Put()), S_OK);
    // The non-null start value proves that a refused query writes null to the out pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(normal->QueryInterface(IID_IStayEff, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    auto data = normal.As<IEffData>();
    ASSERT_TRUE(data);
    EXPECT_EQ(static_cast<void*>(data.Get()), static_cast<void*>(normal.Get()));
    data->SetFrameCount(25);
    data->SetRepeatX(3);
    EXPECT_EQ(normal->GetFrameCount(), 25);
    EXPECT_EQ(normal->GetRepeatX(), 3);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(normal->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(normal.Get()));
    EXPECT_FALSE(normal.As<ITranEff>());
}

TEST(EffData, NormalSetTypeMapsProjectNumbers) {
    ComPtr<INormalEff> e;
    ASSERT_EQ(CreateNormalEff(e.Put()), S_OK);
    struct Case {
        int t, expected;
    } cases[] = {{2, 1}, {50, 49}, {51, 49}, {31, 30}, {0, -1}, {-4, -5}, {99, -5}, {INT32_MIN, INT32_MIN}};
    // Row order matters: 99 is out of range and keeps the -5 stored by the row before. INT32_MIN
    // is stored unchanged, since subtracting one would overflow.
    for (const Case& c : cases) {
        e->SetType(c.t);
        EXPECT_EQ(e->GetType(), c.expected) << c.t;
    }
    std::srand(7);
    for (int k = 0; k < 500; ++k) {
        e->SetType(1);
        EXPECT_GE(e->GetType(), 1);
        EXPECT_LE(e->GetType(), 49);
    }
}

TEST(EffData, TransitionSetTypeChoosesTheOutgoingCalculator) {
    ComPtr<ITranEff> e;
    ASSERT_EQ(CreateTranEff(e.Put()), S_OK);
    struct Case {
        int t, type, outgoing;
    } cases[] = {{20, 19, 19}, {21, 20, 20}, {22, 21, 21}, {23, 22, 22}, {24, 23, 0},
                 {19, 18, 0},  {2, 1, 0},    {51, 1, 0},   {50, 49, 0},  {INT32_MIN, INT32_MIN, 0}};
    // As above, 51 keeps the 1 stored by the row for 2.
    for (const Case& c : cases) {
        e->SetType(c.t);
        EXPECT_EQ(e->GetType(), c.type) << c.t;
        EXPECT_EQ(e->GetOutgoingType(), c.outgoing) << c.t;
    }
    std::srand(11);
    bool sawCut = false;
    for (int k = 0; k < 2000; ++k) {
        e->SetType(1);
        const int t = e->GetType();
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 49);
        sawCut |= t == 0;
        // Indexes 19 to 22 move the outgoing item with the same calculator; any other index pairs
        // with 0, the plain cut.
        EXPECT_EQ(e->GetOutgoingType(), t >= 19 && t <= 22 ? t : 0);
    }
    EXPECT_TRUE(sawCut);
}

}  // namespace
