// Transition links of regions filled by loading and by appending, against
// the links a region gets when it relinks its whole list after every append.
#include "FileHelpers.h"

using namespace smtest;

namespace {

// Exits: a transition, a cut (a type without transition), none, and the
// default exit (type 0 still marked as a transition).
enum Exit { T, C, N, D };

struct SItemSpec {
    Exit exit;
    bool disabled = false;
};

SEffectInfo ExitRecord(Exit exit, int i) {
    switch (exit) {
        case T:
            return {3 + i % 7, 200 + i, 2, 1, 1};
        case C:
            return {5, 300 + i, 1, 2, 0};
        case N:
            return {0, 400 + i, 1, 1, 0};
        case D:
            return {0, 500, 1, 1, 1};
    }
    return {};
}
// Each item enters in a way of its own, so that a link that is not made, or
// made from the wrong item, shows.
SEffectInfo EntryRecord(int i) {
    return {20 + i % 9, 600 + i, 1 + i % 3, 1, i % 2};
}

std::string Record(const char* name, const SEffectInfo& e) {
    return std::string("<") + name + "><Type>" + std::to_string(e.Type) + "</Type><Time>" +
           std::to_string(e.Time) + "</Time><repeatX>" + std::to_string(e.repeatX) + "</repeatX><repeatY>" +
           std::to_string(e.repeatY) + "</repeatY><IsTran>" + std::to_string(e.IsTran) + "</IsTran></" +
           name + ">";
}

// The items of a region file, numbered from first on.
std::string RegionFile(const std::vector<SItemSpec>& items, int first) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Region><Id>" +
                      Text(GUID{0x5EC7, 1, 1, {}}) + "</Id><type>0</type><Items>";
    for (size_t k = 0; k < items.size(); ++k) {
        const int i = first + int(k);
        GUID id{uint32_t(0x1000 + i), 2, 3, {}};
        xml += "<Item><Id>" + Text(id) + "</Id><Type>2</Type>" + Record("inEffect", EntryRecord(i)) +
               Record("outEffect", ExitRecord(items[k].exit, i)) + "</Item>";
    }
    return xml + "</Items></Region>";
}

Ptr<IItem> Item(const SItemSpec& spec, int i) {
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    item->SetId(GUID{uint32_t(0x1000 + i), 2, 3, {}});
    EffectOf(item)->SetInEffect(EntryRecord(i));
    EffectOf(item)->SetOutEffect(ExitRecord(spec.exit, i));
    if (spec.disabled) item->SetEnabled(0);
    return item;
}

// Items the region holds before the load: added, then their entrances
// edited in place without a relink.
void AddHeld(const Ptr<IRegion>& region, const std::vector<SItemSpec>& held, bool relinkEach) {
    for (size_t k = 0; k < held.size(); ++k) {
        region->AddItem(Item(held[k], int(k)).Get());
        if (relinkEach) region->LinkTransitions();
    }
    for (int32_t k = 0; k < region->GetItemCount(); ++k) {
        Ptr<IItem> item;
        region->GetItem(item.Put(), k);
        *EffectOf(item)->GetInEffect() = SEffectInfo{90 + k, 900, 1, 1, 1};
    }
}

// What every append did when it relinked the whole list. A file does not
// hold the enabled flag: loaded items are all enabled.
Ptr<IRegion> RelinkedAfterEachAppend(const std::vector<SItemSpec>& held, const std::vector<SItemSpec>& items,
                                     bool asLoaded) {
    Ptr<IRegion> region = MakeRegion();
    AddHeld(region, held, true);
    for (size_t k = 0; k < items.size(); ++k) {
        const SItemSpec spec{items[k].exit, items[k].disabled && !asLoaded};
        region->AddItem(Item(spec, int(held.size() + k)).Get());
        region->LinkTransitions();
    }
    return region;
}

void ExpectSameLinks(const Ptr<IRegion>& got, const Ptr<IRegion>& want, const std::string& how) {
    ASSERT_EQ(got->GetItemCount(), want->GetItemCount()) << how;
    for (int32_t k = 0; k < got->GetItemCount(); ++k) {
        Ptr<IItem> a, b;
        got->GetItem(a.Put(), k);
        want->GetItem(b.Put(), k);
        EXPECT_EQ(a->GetId(), b->GetId()) << how << " item " << k;
        EXPECT_EQ(a->GetEnabled(), b->GetEnabled()) << how << " item " << k;
        EXPECT_EQ(*EffectOf(a)->GetInEffect(), *EffectOf(b)->GetInEffect()) << how << " item " << k;
        EXPECT_EQ(*EffectOf(a)->GetOutEffect(), *EffectOf(b)->GetOutEffect()) << how << " item " << k;
    }
}

struct SLinkCase {
    const char* name;
    std::vector<SItemSpec> held;  // in the region before the load
    std::vector<SItemSpec> items;
};

std::ostream& operator<<(std::ostream& os, const SLinkCase& c) {
    return os << c.name;
}

class TransitionLinks : public ::testing::TestWithParam<SLinkCase> {};

TEST_P(TransitionLinks, LoadedAndAppendedAsRelinkedAfterEachAppend) {
    const SLinkCase& c = GetParam();

    QTemporaryDir dir;
    const QString path = dir.filePath("region.xml");
    ASSERT_TRUE(WriteAll(path, QByteArray::fromStdString(RegionFile(c.items, int(c.held.size())))));
    Ptr<IRegion> loaded = MakeRegion();
    AddHeld(loaded, c.held, false);
    ASSERT_EQ(LoadRegionFromFile(path, loaded.Get()), S_OK);
    ExpectSameLinks(loaded, RelinkedAfterEachAppend(c.held, c.items, true), "loaded");

    // Appending with current links: held items as they were before the edit.
    if (c.held.empty()) {
        Ptr<IRegion> appended = MakeRegion();
        for (size_t k = 0; k < c.items.size(); ++k) appended->AddItem(Item(c.items[k], int(k)).Get());
        ExpectSameLinks(appended, RelinkedAfterEachAppend(c.held, c.items, false), "appended");
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, TransitionLinks,
                         ::testing::Values(SLinkCase{"NoItems", {}, {}},
                                           SLinkCase{"OneTransition", {}, {{T}}},
                                           SLinkCase{"OneDefaultExit", {}, {{D}}},
                                           SLinkCase{"OneCut", {}, {{C}}},
                                           SLinkCase{"TwoTransitions", {}, {{T}, {T}}},
                                           SLinkCase{"DefaultThenTransition", {}, {{D}, {T}}},
                                           SLinkCase{"TransitionThenDefault", {}, {{T}, {D, true}}},
                                           SLinkCase{"CutThenNone", {}, {{C}, {N}}},
                                           SLinkCase{"ThreeWithoutTransitions", {}, {{D}, {N}, {C}}},
                                           SLinkCase{"ThreeTransitions", {}, {{T}, {T, true}, {T}}},
                                           SLinkCase{"TransitionDefaultCut", {}, {{T}, {D}, {C}}},
                                           SLinkCase{"FirstAndLastDisabled", {}, {{N, true}, {T}, {D, true}}},
                                           SLinkCase{"HeldItemsThenThree", {{T}, {D, true}}, {{D}, {T}, {C}}},
                                           SLinkCase{"HeldItemThenNone", {{T}}, {}},
                                           SLinkCase{"HeldDefaultExitThenOne", {{D}}, {{T}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first item follows each new last item in turn; every other item
// follows the one before it.
TEST(TransitionLinks, RegionOfTwentyThousandItemsLoadsWithEveryLink) {
    constexpr int kItems = 20000;
    const Exit pattern[] = {T, D, C, T, N, D, D, T};
    std::vector<SItemSpec> items;
    for (int i = 0; i < kItems; ++i) items.push_back({pattern[i % 8]});
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xml");
    ASSERT_TRUE(WriteAll(path, QByteArray::fromStdString(RegionFile(items, 0))));
    Ptr<IRegion> region = MakeRegion();
    ASSERT_EQ(LoadRegionFromFile(path, region.Get()), S_OK);
    ASSERT_EQ(region->GetItemCount(), kItems);

    auto follow = [](SEffectInfo entry, const SEffectInfo& exit) {
        if (exit.Type && exit.IsTran) return SEffectInfo{exit.Type, exit.Time, exit.repeatX, exit.repeatY, 1};
        if (!exit.IsTran) entry.IsTran = 0;
        return entry;
    };
    SEffectInfo first = EntryRecord(0);
    for (int i = 0; i < kItems; ++i) first = follow(first, ExitRecord(pattern[i % 8], i));
    int wrong = 0;
    for (int i = 0; i < kItems; ++i) {
        Ptr<IItem> item;
        ASSERT_EQ(region->GetItem(item.Put(), i), S_OK);
        const SEffectInfo want =
            i == 0 ? first : follow(EntryRecord(i), ExitRecord(pattern[(i - 1) % 8], i - 1));
        if (*EffectOf(item)->GetInEffect() != want && ++wrong < 5) ADD_FAILURE() << "item " << i;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
