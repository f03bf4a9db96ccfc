/*
 * Builds the context menu of a project node as a flat list, worked out from the node's type, the
 * region or item behind it and the region's lock. NodeMenuEntries is the way in: programs and
 * pages have fixed lists, while regions and items are queried for their own interface and passed
 * to RegionMenu or ItemMenu. Those two build the head of the menu by kind and share helpers for
 * the closing entries. The model is only read, and an unknown type or a refused interface gives an
 * empty list, which means no menu.
 */
#include "ltapp/editor/NodeMenu.h"

#include <initializer_list>

#include "lt/unknown.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {

namespace {

// A row of the fixed tables. Append leaves the greyed and check states at their defaults, so an
// entry that has a state is pushed into the list directly instead. Keys must be Latin-1, as Append
// converts them that way.
struct Entry {
    int32_t id;
    const char* key;
};
constexpr Entry kSeparator{0, ""};

using Entries = std::vector<SMenuEntry>;

void Append(Entries& out, std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) out.push_back({e.id, QString::fromLatin1(e.key)});
}

// Maximise, rename, delete and the lock entry, by the region's lock.
void AppendRegionTail(Entries& out, IRegion* region) {
    // A null region counts as unlocked. The lock greys only the maximise entry; rename and delete
    // stay enabled.
    const bool locked = region && region->GetLocked();
    out.push_back({32990, QStringLiteral("IDS_MAXWIN"), locked});
    Append(out, {kSeparator, {33326, "IDS_RENAME"}, kSeparator, {32860, "IDS_DELITEM"}});
    // The three flags are greyed, checkable and checked, in that order: the lock entry itself
    // stays enabled and its check mark mirrors the lock.
    out.push_back({33394, QStringLiteral("IDS_MENU_WND_ISLOCKED"), false, true, locked});
}

// The lock entry alone, for item menus that do not use the whole tail. It repeats the last entry
// of AppendRegionTail, so a change to one belongs in both.
void AppendLock(Entries& out, IRegion* region) {
    const bool locked = region && region->GetLocked();
    out.push_back({33394, QStringLiteral("IDS_MENU_WND_ISLOCKED"), false, true, locked});
}

// Needs a non-null region, unlike the tail helpers; NodeMenuEntries has checked the one RegionMenu
// passes on. The result greys the add entry of region types 5, 6, 9 and 10, so their menu offers
// no second item.
bool HoldsItem(IRegion* region) {
    return region->GetItemCount() > 0;
}

// Looks at the last item alone: with three items it reads index 2. The count is tested first, so
// an empty region is not asked for index -1.
bool LastItemIsTv(IRegion* region) {
    const int32_t n = region->GetItemCount();
    lt::ComPtr<IItem> last;
    return n > 0 && LT_SUCCEEDED(region->GetItem(last.Put(), n - 1)) && last && last->GetKind() == ITEM_TV;
}

// The add-sensor entries of a sensor region, in its menu's order.
constexpr Entry kSensors[] = {
    {33295, "IDS_ADDTEMPERATURE"},
    {33296, "IDS_ADDHUMIDY"},
    {33389, "IDS_ADDSMOKE"},
    {33298, "IDS_ADDYAWP"},
};

// The result is a filter for AppendSensors: ITEM_SMOKE gives 33389, which keeps just the smoke
// entry, while 0 keeps the whole list.
int32_t SensorCommandOfKind(int32_t kind) {
    switch (kind) {
        case ITEM_HUMIDITY:
            return 33296;
        case ITEM_TEMPERATURE:
            return 33295;
        case ITEM_NOISE:
            return 33298;
        case ITEM_SMOKE:
            return 33389;
        default:
            return 0;  // air quality keeps all four
    }
}

// keep is 0 for the full list or the id of the one entry wanted. The order is that of kSensors,
// and an id missing from that table adds nothing.
void AppendSensors(Entries& out, int32_t keep) {
    for (const Entry& e : kSensors)
        if (keep == 0 || keep == e.id) Append(out, {e});
}

// The menu is the type's own entries followed by the common tail. An unknown type returns before
// the tail is added, so it opens no menu instead of one with only rename, delete and the like.
Entries RegionMenu(IRegion* region) {
    Entries out;
    switch (region->GetRegionType()) {
        case 1:
            Append(out, {{32789, "IDS_AddPgmContant"},
                         {32796, "IDS_AddImage"},
                         {33040, "IDS_ADDRTFFILEFROMFILEWINDOW"},
                         {32999, "IDS_Addtxt"},
                         {33143, "IDS_AddFLASH"},
                         {33225, "IDS_ADDGIFFILE"},
                         {33230, "IDS_ADDEXCELFILE"},
                         {33228, "IDS_ADDWORDFILE"},
                         {33231, "IDS_ADDPPT"},
                         kSeparator});
            break;
        case 2:
            Append(out, {{33040, "IDS_ADDRTFFILEFROMFILEWINDOW"},
                         {32999, "IDS_Addtxt"},
                         {32797, "IDS_AddText"},
                         kSeparator});
            break;
        case 3:
            Append(out, {{32942, "IDS_ADDSTXTCONTENT"}, kSeparator});
            break;
        case 4:
            Append(out, {{32952, "IDS_ADDTABLECONTENT"}, {33212, "IDS_LOADTABLEFILE"}, kSeparator});
            break;
        case 5:
            out.push_back({32944, QStringLiteral("IDS_ADDTIME"), HoldsItem(region)});
            Append(out, {kSeparator});
            break;
        case 6:
            out.push_back({33025, QStringLiteral("IDS_ADDCALCTIME"), HoldsItem(region)});
            Append(out, {kSeparator});
            break;
        case 7:
            out.push_back({32968, QStringLiteral("IDS_CAMERA"), LastItemIsTv(region)});
            Append(out, {{33315, "IDS_10MoonsVCSeries"}, kSeparator});
            break;
        case 8:
            Append(out, {{33166, "IDS_ADDDataBase"}, kSeparator});
            break;
        case 9:
            out.push_back({33232, QStringLiteral("IDS_ADDWeatherItem"), HoldsItem(region)});
            Append(out, {kSeparator});
            break;
        case 10:
            // No separator follows here, so this entry stands directly above the maximise entry of
            // the tail.
            out.push_back({33245, QStringLiteral("VezodedOr4_ProjectTree_AddExe"), HoldsItem(region)});
            break;
        case 11:
            // The pop-up's air-quality entry (33301) is not offered.
            AppendSensors(out, 0);
            Append(out, {kSeparator});
            break;
        case 12:
            Append(out, {{33349, "IDS_DESKTOPAREA"}, kSeparator});
            break;
        case 13:
            Append(out, {{33344, "IDS_WEBPAGE"}, kSeparator});
            break;
        default:
            return {};
    }
    AppendRegionTail(out, region);
    return out;
}

// Needs a non-null item. The region is wanted only for its lock; when none comes back, r is null
// and the tail helpers treat it as unlocked.
Entries ItemMenu(IItem* item) {
    lt::ComPtr<IRegion> region;
    Node_GetRegion(item, region.Put());
    IRegion* r = region.Get();
    Entries out;
    const int32_t kind = item->GetKind();
    // For the kinds whose menu is one entry of their own and then the full region tail. It works
    // on out and r by reference, so it is of use only within this call.
    auto withTail = [&](std::initializer_list<Entry> head) {
        Append(out, head);
        Append(out, {kSeparator});
        AppendRegionTail(out, r);
    };
    switch (kind) {
        case ITEM_PICTURE:
            withTail({{32796, "IDS_AddImage"}});
            break;
        case ITEM_VIDEO:
            withTail({{32789, "IDS_AddPgmContant"}});
            break;
        case ITEM_SINGLELINETEXT:
            withTail({{32942, "IDS_ADDSTXTCONTENT"}});
            break;
        case ITEM_MULTILINETEXT: {
            lt::ComPtr<IMultiLineText> text;
            // Only text of source type 1 has a menu. That is the same type for which ItemSourceOf
            // answers EditRichText, so the two tests should stay in step.
            if (LT_FAILED(item->QueryInterface(IID_IMultiLineText, text.PutVoid())) || !text ||
                text->GetSourceType() != 1)
                return {};
            Append(out, {{32921, "IDS_EditRTF"}, kSeparator, {32860, "IDS_DELITEM"}});
            AppendLock(out, r);
            break;
        }
        // The closing entries are spelled out because this menu has no rename entry and no
        // separator after the first one, so AppendRegionTail does not fit.
        case ITEM_FLASH:
            Append(out, {{33060, "IDS_AddFLASH"}, kSeparator});
            out.push_back({32990, QStringLiteral("IDS_MAXWIN"), r && r->GetLocked()});
            Append(out, {{32860, "IDS_DELITEM"}});
            AppendLock(out, r);
            break;
        case ITEM_TABLE:
            Append(out, {{33098, "IDS_TABLEEDIT"}, {32860, "IDS_DELITEM"}});
            AppendLock(out, r);
            break;
        case ITEM_DATABASE:
            Append(out, {{33168, "IDS_EDITDataBase"}, kSeparator, {32860, "IDS_DELITEM"}});
            AppendLock(out, r);
            break;
        // The sensor region's menu narrowed to the item's kind: a humidity item gets 33296, a
        // separator and the tail. ITEM_AIRPOLLUTION maps to 0 and so gets the four add entries.
        case ITEM_HUMIDITY:
        case ITEM_TEMPERATURE:
        case ITEM_NOISE:
        case ITEM_AIRPOLLUTION:
        case ITEM_SMOKE:
            AppendSensors(out, SensorCommandOfKind(kind));
            Append(out, {kSeparator});
            AppendRegionTail(out, r);
            break;
        case ITEM_DESKTOPAREA:
            withTail({{33349, "IDS_DESKTOPAREA"}});
            break;
        case ITEM_WEBPAGE:
            withTail({{33344, "IDS_WEBPAGE"}});
            break;
        default:
            return {};
    }
    return out;
}

}  // namespace

std::vector<SMenuEntry> NodeMenuEntries(IPrjNode* node) {
    if (!node) return {};
    Entries out;
    switch (node->GetType()) {
        case PRJ_NODE_PROGRAM:
            Append(out, {{32872, "IDS_PAGE_BLANKNORMAL"}, kSeparator, {33326, "IDS_RENAME"}});
            return out;
        case PRJ_NODE_PAGE:
            Append(out, {{32925, "IDS_ALLFILE"},
                         {32876, "IDS_MultiTxt"},
                         {32940, "IDS_SINGLETXT"},
                         {32912, "IDS_showtimer"},
                         {33023, "IDS_ShowTimeWnd"},
                         {32930, "IDS_CAPTURE"},
                         {33227, "IDS_WeatherWnd"},
                         {33288, "IDS_EnvironmentInfoWnd"},
                         {33345, "IDS_DeskareaRegion"},
                         {33346, "IDS_WebpageRegion"},
                         kSeparator,
                         {33324, "IDS_PLAY_CUR_PAGE"},
                         kSeparator,
                         {33326, "IDS_RENAME"}});
            return out;
        case PRJ_NODE_REGION: {
            lt::ComPtr<IRegion> region;
            if (LT_FAILED(node->QueryInterface(IID_IRegion, region.PutVoid())) || !region) return {};
            return RegionMenu(region.Get());
        }
        case PRJ_NODE_ITEM: {
            lt::ComPtr<IItem> item;
            if (LT_FAILED(node->QueryInterface(IID_IItem, item.PutVoid())) || !item) return {};
            return ItemMenu(item.Get());
        }
        default:
            return {};
    }
}

}  // namespace lt::editor
