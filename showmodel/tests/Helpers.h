// Small helpers of the project-tree tests.
#pragma once

#include <gtest/gtest.h>

#include "showmodel/ShowModel.h"

namespace smtest {

// Shorthand for the owning pointer; Put() and PutVoid() give the out-parameter that the factories
// and getters fill.
template <class T>
using Ptr = lt::ComPtr<T>;

// EXPECT instead of ASSERT, because ASSERT returns without a value and this function returns one;
// after a failure the caller goes on with whatever pointer it got.
inline Ptr<IItem> MakeItem(int32_t kind) {
    Ptr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK) << "kind " << kind;
    return item;
}
inline Ptr<IRegion> MakeRegion() {
    Ptr<IRegion> r;
    EXPECT_EQ(Prj_CreateRegion(r.Put()), S_OK);
    return r;
}
inline Ptr<IPage> MakePage() {
    Ptr<IPage> p;
    EXPECT_EQ(Prj_CreatePage(p.Put()), S_OK);
    return p;
}
inline Ptr<IProgram> MakeProgram() {
    Ptr<IProgram> p;
    EXPECT_EQ(Prj_CreateProgram(p.Put()), S_OK);
    return p;
}
inline Ptr<IProject> MakeProject() {
    Ptr<IProject> p;
    EXPECT_EQ(Prj_CreateProject(p.Put()), S_OK);
    return p;
}

template <class T, class U>
Ptr<T> As(const Ptr<U>& p) {
    // The word template is needed because the type of p depends on U.
    return p.template As<T>();
}

// This is the item's own effect object, so setters called on it change the item's timing.
inline Ptr<IEffect> EffectOf(const Ptr<IItem>& item) {
    Ptr<IEffect> e;
    EXPECT_EQ(item->GetEffect(e.Put()), S_OK);
    return e;
}
inline Ptr<IMultiPic> MultiPicOf(const Ptr<IItem>& item) {
    Ptr<IMultiPic> m;
    EXPECT_EQ(item->GetMultiPic(m.Put()), S_OK);
    return m;
}

inline std::string Text(const GUID& g) {
    return lt::GuidToString(g);
}

}  // namespace smtest
