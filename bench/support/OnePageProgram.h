// The programs the playback benchmarks play: one page, one region over the
// whole picture.
#pragma once

#include <cstdint>

#include "showmodel/ShowModel.h"

namespace lt::bench {

// A region over w x h from the top left corner, of type 1.
inline lt::ComPtr<IRegion> WholeRegion(int32_t w, int32_t h) {
    lt::ComPtr<IRegion> region;
    Prj_CreateRegion(region.Put());
    region->SetRect(0, 0, w, h);
    region->SetRegionType(1);
    return region;
}

struct SOnePageProgram {
    lt::ComPtr<IProgram> program;
    lt::ComPtr<IPage> page;
    lt::ComPtr<IRegion> region;
};

// A w x h program with one visible page of durationMs that does not loop,
// and a whole region not yet on it: the caller adds the items, then the
// region to the page.
inline SOnePageProgram OnePageProgram(int32_t w, int32_t h, int32_t durationMs) {
    SOnePageProgram made;
    Prj_CreateProgram(made.program.Put());
    made.program->SetWidth(w);
    made.program->SetHeight(h);
    Prj_CreatePage(made.page.Put());
    made.page->SetAppointDuration(durationMs);
    made.page->SetLoopType(0);
    made.page->SetVisible(1);
    made.program->AddPage(made.page.Get());
    made.region = WholeRegion(w, h);
    return made;
}

}  // namespace lt::bench
