// Exported factories and ancestor lookups.
#include "Kinds.h"
#include "Tree.h"
#include "showmodel/ShowModel.h"

namespace showmodel {
namespace {

// One row makes a kind both creatable and supported, since NewItemOfKind and the check in
// Prj_CreateItem read the same table.
struct SKindEntry {
    int32_t kind;
    IItem* (*create)();
};

// The one table of item kinds.
constexpr SKindEntry kKinds[] = {
    {ITEM_PICTURE, NewPicture},
    {ITEM_VIDEO, NewVideo},
    {ITEM_SINGLELINETEXT, NewSingleLineText},
    {ITEM_MULTILINETEXT, NewMultiLineText},
    {ITEM_GIF, NewGif},
    {ITEM_FLASH, NewFlash},
    {ITEM_TV, NewTV},
    {ITEM_CLOCK, NewClock},
    {ITEM_WORD, NewWord},
    {ITEM_EXCEL, NewExcel},
    {ITEM_POWERPOINT, NewPowerPoint},
    {ITEM_WEATHER, NewWeather},
    {ITEM_CALCTIME, NewCalcTime},
    {ITEM_TABLE, NewTable},
    {ITEM_DATABASE, NewDatabase},
    {ITEM_HUMIDITY, NewHumidity},
    {ITEM_TEMPERATURE, NewTemperature},
    {ITEM_NOISE, NewNoise},
    {ITEM_AIRPOLLUTION, NewAirPollution},
    {ITEM_CAPTURECARD, NewCaptureCard},
    {ITEM_DESKTOPAREA, NewDesktopArea},
    {ITEM_WEBPAGE, NewWebpage},
    {ITEM_SMOKE, NewSmoke},
    {ITEM_EXE, NewExeItem},
    {ITEM_SCORE, NewScore},
    {ITEM_BUFFER, NewBufItem},
    {ITEM_ONEOFMULTIPIC, NewOneOfMultiPic},
};

// Hands a new object with count 0 out through its query; destroys it when
// the query fails.
template <class I, class T>
HRESULT HandOut(T* obj, I** out) {
    // A null object counts as a failed allocation, so callers must rule out other reasons for null
    // first.
    if (!obj) return lt::E_OUTOFMEMORY;
    // The count goes from 0 to 1 here and to 2 through a successful query; leaving the scope drops
    // it to 1, the caller's reference. After a failed query it drops to 0.
    lt::ComPtr<T> hold(obj);  // frees the object if the query fails
    return obj->QueryInterface(I::Iid(), reinterpret_cast<void**>(out));
}

// Walks up from node to the ancestor of type `want`.
template <class I>
HRESULT Ancestor(IPrjNode* node, int32_t want, I** out) {
    // Relies on the node type values being consecutive from project down to item, one per tree
    // level, so the difference of two types is the number of parents to climb. From an item to its
    // page that is two steps: region, then page.
    if (!node || !out) return lt::E_PARAM;
    *out = nullptr;
    int32_t type = node->GetType();
    // A node has no ancestor of a deeper type, so asking a page for its region fails. Asking for
    // the node's own type takes no step and gives the node itself.
    if (type < PRJ_NODE_PROJECT || type > PRJ_NODE_ITEM || type < want) return E_FAIL;
    lt::ComPtr<IPrjNode> cur(node);
    for (int32_t steps = type - want; steps > 0; --steps) {
        lt::ComPtr<IPrjNode> up;
        HRESULT hr = cur->GetParentNode(up.Put());
        // A subtree not attached high enough ends here with the parent lookup's own error, and out
        // stays null.
        if (LT_FAILED(hr)) return hr;
        cur = std::move(up);
    }
    return cur->QueryInterface(I::Iid(), reinterpret_cast<void**>(out));
}

}  // namespace

// Null for an unknown kind. The object carries no reference yet; the caller must take one, as
// HandOut does.
IItem* NewItemOfKind(int32_t kind) {
    for (const SKindEntry& e : kKinds)
        if (e.kind == kind) return e.create();
    return nullptr;
}

}  // namespace showmodel

using namespace showmodel;

HRESULT Prj_CreateProject(IProject** out) {
    if (!out) return lt::E_PARAM;
    // Nothing may be thrown out of the exported functions: exceptions raised while an object is
    // built become E_FAIL, here and in the factories below.
    try {
        return HandOut(NewProject(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreateProgram(IProgram** out) {
    if (!out) return lt::E_PARAM;
    try {
        return HandOut(NewProgram(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreatePage(IPage** out) {
    if (!out) return lt::E_PARAM;
    try {
        return HandOut(NewPage(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreateRegion(IRegion** out) {
    if (!out) return lt::E_PARAM;
    try {
        return HandOut(NewRegion(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreateNotifyData(INotifyData** out) {
    if (!out) return lt::E_PARAM;
    try {
        return HandOut(NewNotifyData(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreateScoreData(IScoreData** out) {
    if (!out) return lt::E_PARAM;
    try {
        return HandOut(NewScoreData(), out);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Prj_CreateItem(IItem** out, int32_t kind) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    try {
        bool known = false;
        // The kind is looked up before creation because NewItemOfKind also answers null for an
        // unknown kind, which HandOut would report as lack of memory.
        for (const SKindEntry& e : kKinds) known |= e.kind == kind;
        if (!known) return lt::E_UNSUPPORT;
        return HandOut(NewItemOfKind(kind), out);
    } catch (...) {
        return E_FAIL;
    }
}

// These five lookups differ only in the wanted level, and share the rules of Ancestor.
HRESULT Node_GetProject(IPrjNode* node, IProject** out) {
    return Ancestor(node, PRJ_NODE_PROJECT, out);
}
HRESULT Node_GetProgram(IPrjNode* node, IProgram** out) {
    return Ancestor(node, PRJ_NODE_PROGRAM, out);
}
HRESULT Node_GetPage(IPrjNode* node, IPage** out) {
    return Ancestor(node, PRJ_NODE_PAGE, out);
}
HRESULT Node_GetRegion(IPrjNode* node, IRegion** out) {
    return Ancestor(node, PRJ_NODE_REGION, out);
}
HRESULT Node_GetItem(IPrjNode* node, IItem** out) {
    return Ancestor(node, PRJ_NODE_ITEM, out);
}
