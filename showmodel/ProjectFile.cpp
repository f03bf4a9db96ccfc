// The project file: programs, pages, regions and items as one XML document
// under the root "Programs".
#include <QFileInfo>
#include <array>

#include "FileSource.h"
#include "Kinds.h"
#include "PrjFiles.h"
#include "PrjXml.h"
#include "Tree.h"

namespace showmodel {
namespace xml {
namespace {

// Writes a project as nested Program, Page, Region and Item elements and reads them back into new
// nodes. The node writers are called with their element already open and end it themselves, so the
// caller only opens it. The readers fill a node before handing it to its parent: a program, page
// or region that fails is left out by the level above, while a failing item fails its region. What
// is special to an item kind goes through the table behind KindPartOf. Adopt gives a new object
// its first reference, so it is freed if reading stops early.
template <class T>
lt::ComPtr<T> Adopt(T* fresh) {
    return lt::ComPtr<T>(fresh);  // fresh objects of this library start at count 0
}

void PutEffect(XmlOut& w, const char* name, const SEffectInfo& e) {
    if (LT_FAILED(AddElement(w, name))) return;
    PutInt(w, "Type", e.Type);
    PutInt(w, "Time", e.Time);
    PutInt(w, "repeatX", e.repeatX);
    PutInt(w, "repeatY", e.repeatY);
    PutInt(w, "IsTran", e.IsTran);
    CloseElement(w);
}

// The children of the open "Item" element, then its end.
HRESULT WriteItem(XmlOut& w, IItem* item) {
    w.InsertChildNode("Id", item->GetId());
    PutText(w, "Name", item->GetName());
    // ReadItem chooses the class of the new item by this element and fails without it.
    PutInt(w, "Type", item->GetKind());
    // An item's version is a hexadecimal word, a program's a decimal number; each reader expects
    // the form of its own writer, so change them only together.
    PutWord(w, "Version", uint32_t(item->GetVersion()));
    PutWord(w, "BackColor", item->GetBackColor());
    PutFloat(w, "Alhpa", item->GetAlpha());
    PutInt(w, "Duration", item->GetDuration());
    PutInt(w, "BeGlaring", item->GetBeGlaring());
    PutInt(w, "IsNeedUpdate", item->GetNeedUpdate());
    PutInt(w, "UpdateInterval", item->GetUpdateInterval());
    PutInt(w, "MirrorOrHandstand", item->GetMirrorOrHandstand());
    lt::ComPtr<IEffect> effect;
    if (LT_SUCCEEDED(item->GetEffect(effect.Put())) && effect) {
        if (LT_SUCCEEDED(AddElement(w, "effect"))) {
            PutInt(w, "IsStatic", effect->GetIsStatic());
            PutInt(w, "StayType", effect->GetStayType());
            CloseElement(w);
        }
        // These two records are required on reading, unlike "effect" before them: ReadCommon fails
        // the item when either is missing.
        PutEffect(w, "inEffect", *effect->GetInEffect());
        PutEffect(w, "outEffect", *effect->GetOutEffect());
    }
    lt::ComPtr<IMultiPic> mp;
    if (LT_SUCCEEDED(item->GetMultiPic(mp.Put())) && mp) {
        if (LT_SUCCEEDED(AddElement(w, "MultiPicInfo"))) {
            PutInt(w, "Source", mp->GetSource());
            PutInt(w, "PicCount", mp->GetPicCount());
            PutInt(w, "OnePicDuration", mp->GetOnePicDuration());
            CloseElement(w);
        }
        // The picture object is its own file source. Its path stands beside "MultiPicInfo", not
        // inside it, and ReadCommon looks for it there.
        PutFileSource(w, "FilePath", mp.Get());
    }
    // A kind without a kind part is written with its common elements only, and ReadItem passes
    // over such an item later.
    if (const SKindPart* part = KindPartOf(item->GetKind())) part->write(w, item);
    CloseElement(w);
    return S_OK;
}

// The Id of a node: required; a text that is no identifier gives the null
// identifier.
bool ReadId(CXMLHelper& x, XmlNode el, IPrjNode* node) {
    GUID id;
    if (x.GetChildValue(el, "Id", &id) != S_OK) return false;
    node->SetId(id);
    QString name;
    if (GetText(x, el, "Name", name)) node->SetName(name);
    return true;
}

// False when the record is missing or its Type does not parse.
bool ReadEffect(CXMLHelper& x, XmlNode item, const char* name, SEffectInfo& e) {
    XmlNode el;
    if (x.GetChildNode(item, name, &el) != S_OK) return false;
    if (!GetInt(x, el, "Type", e.Type)) return false;
    // Results are ignored from here on: a missing field keeps the value the effect already has.
    GetInt(x, el, "Time", e.Time);
    GetInt(x, el, "repeatX", e.repeatX);
    GetInt(x, el, "repeatY", e.repeatY);
    GetInt(x, el, "IsTran", e.IsTran);
    return true;
}

// Applies the elements shared by all kinds. It can fail after some values have been set; that
// leaves no trace in the region, because ReadItem drops the half-filled item.
HRESULT ReadCommon(CXMLHelper& x, XmlNode el, IItem* item) {
    if (!ReadId(x, el, item)) return E_FAIL;
    ReadInt(x, el, "Type", [&](int32_t v) { item->SetKind(v); });
    ReadWord(x, el, "Version", [&](uint32_t v) { item->SetVersion(int32_t(v)); });
    ReadWord(x, el, "BackColor", [&](uint32_t v) { item->SetBackColor(v); });
    ReadFloat(x, el, "Alhpa", [&](float v) { item->SetAlpha(v); });
    ReadInt(x, el, "Duration", [&](int32_t v) { item->SetDuration(v); });
    ReadInt(x, el, "BeGlaring", [&](int32_t v) { item->SetBeGlaring(v); });
    ReadInt(x, el, "IsNeedUpdate", [&](int32_t v) { item->SetNeedUpdate(v); });
    ReadInt(x, el, "UpdateInterval", [&](int32_t v) { item->SetUpdateInterval(v); });
    ReadInt(x, el, "MirrorOrHandstand", [&](int32_t v) { item->SetMirrorOrHandstand(v); });

    lt::ComPtr<IMultiPic> mp;
    XmlNode info;
    if (LT_SUCCEEDED(item->GetMultiPic(mp.Put())) && mp &&
        x.GetChildNode(el, "MultiPicInfo", &info) == S_OK) {
        ReadInt(x, info, "Source", [&](int32_t v) { mp->SetSource(v); });
        ReadInt(x, info, "PicCount", [&](int32_t v) { mp->SetPicCount(v); });
        int32_t one;
        // The path is read only when OnePicDuration parses. A record with just Source and PicCount
        // leaves the file source as it was.
        if (GetInt(x, info, "OnePicDuration", one)) {
            mp->SetOnePicDuration(one);
            GetFileSource(x, el, "FilePath", mp.Get());
        }
    }

    lt::ComPtr<IEffect> effect;
    if (LT_FAILED(item->GetEffect(effect.Put())) || !effect) return E_FAIL;
    XmlNode e;
    if (x.GetChildNode(el, "effect", &e) == S_OK) {
        ReadInt(x, e, "IsStatic", [&](int32_t v) { effect->SetIsStatic(v); });
        ReadInt(x, e, "StayType", [&](int32_t v) { effect->SetStayType(v); });
    }
    // The values go straight into the item's own record through the pointer.
    if (!ReadEffect(x, el, "inEffect", *effect->GetInEffect())) return E_FAIL;
    if (!ReadEffect(x, el, "outEffect", *effect->GetOutEffect())) return E_FAIL;
    return S_OK;
}

// A new item of the element's kind, or null (with S_FALSE) for a kind
// without a kind part.
HRESULT ReadItem(CXMLHelper& x, XmlNode el, lt::ComPtr<IItem>& out) {
    int32_t kind;
    if (!GetInt(x, el, "Type", kind)) return E_FAIL;
    const SKindPart* part = KindPartOf(kind);
    // S_FALSE is a success code: ReadRegionFrom sees no failure, finds the item null and goes on
    // to the next one. An unknown kind is thus skipped, whereas a missing Type fails the whole
    // region.
    if (!part) return S_FALSE;
    lt::ComPtr<IItem> item = Adopt(NewItemOfKind(kind));
    if (!item) return lt::E_OUTOFMEMORY;
    HRESULT hr;
    // The setters of text kinds derive a duration, so their part is read first and the stored
    // Duration is applied over it. If they derive 5000 and the file says 8000, the item ends with
    // 8000; in the other order the stored value would be lost.
    if (part->readBeforeCommon) {
        hr = part->read(x, el, item.Get());
        if (LT_SUCCEEDED(hr)) hr = ReadCommon(x, el, item.Get());
    } else {
        hr = ReadCommon(x, el, item.Get());
        if (LT_SUCCEEDED(hr)) hr = part->read(x, el, item.Get());
    }
    if (LT_FAILED(hr)) return hr;
    // Set only on full success; on each failure above, out stays as the caller passed it.
    out = std::move(item);
    return S_OK;
}

// The children of the open "Page" element, then its end.
HRESULT WritePage(XmlOut& w, IPage* page, bool isTemplate) {
    w.InsertChildNode("Id", page->GetId());
    PutText(w, "Name", page->GetName());
    // Written unsigned and cast back by ReadPage, so a flag of -1 goes out as 4294967295 and
    // becomes -1 again.
    PutUInt(w, "Visibale", uint32_t(page->GetVisible()));
    PutInt(w, "AppointDuration", page->GetAppointDuration());
    PutInt(w, "PlayOneTime", page->GetPlayOneTime());
    PutInt(w, "LoopType", page->GetLoopType());
    PutWord(w, "BgColor", page->GetBgColor());
    lt::ComPtr<IFileSource> bg;
    if (LT_SUCCEEDED(page->GetBgFile(bg.Put())) && bg) PutFileSource(w, "BgFile", bg.Get());
    // Written even for a page without audio, then as an empty element, because ReadPage fails a
    // page that lacks it.
    if (LT_SUCCEEDED(AddElement(w, "BgAudio"))) {
        lt::ComPtr<IAudio> audio;
        if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio) {
            lt::ComPtr<IFileSource> file;
            audio->GetFileSource(file.Put());
            // A null file gives an empty "FileSource" element.
            PutFileSource(w, "FileSource", file.Get());
            PutInt(w, "Lenth", audio->GetLength());
            PutInt(w, "InOffset", audio->GetInOffset());
            PutInt(w, "PlayLenth", audio->GetPlayLength());
            PutFloat(w, "Volume", audio->GetVolume());
            PutInt(w, "IsLoop", audio->GetLoop());
        }
        CloseElement(w);
    }
    HRESULT hr = AddElement(w, "Regions");
    // Unlike the optional parts above, a failure here ends the whole save, and SaveProjectFile
    // returns without committing.
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
        lt::ComPtr<IRegion> region;
        hr = page->GetRegion(region.Put(), i);
        if (LT_FAILED(hr)) return hr;
        if (!region) return lt::E_PARAM;
        hr = AddElement(w, "Region");
        if (LT_FAILED(hr)) return hr;
        // A template keeps its regions with their place and border but without items.
        hr = WriteRegionInto(w, region.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    // The first call ends "Regions", the second the "Page" element that WriteProgram opened.
    CloseElement(w);
    CloseElement(w);
    return S_OK;
}

// Reads a source element into the source a node holds, or into a new one
// handed to set when the node holds none.
template <class Get, class Set>
void ReadHeldSource(CXMLHelper& x, XmlNode parent, const char* name, Get get, Set set) {
    XmlNode el;
    // Without the element the node keeps what it has, and no source is created for it.
    if (x.GetChildNode(parent, name, &el) != S_OK) return;
    lt::ComPtr<IFileSource> src;
    if (LT_SUCCEEDED(get(src.Put())) && src) {
        GetFileSource(x, parent, name, src.Get());
        return;
    }
    src = NewFileSource();
    // The new source is filled before set receives it, so the node is handed the finished path and
    // fingerprint.
    GetFileSource(x, parent, name, src.Get());
    set(src.Get());
}

HRESULT ReadPage(CXMLHelper& x, XmlNode el, IPage* page) {
    if (!ReadId(x, el, page)) return E_FAIL;
    uint32_t visible;
    if (GetUInt(x, el, "Visibale", visible)) page->SetVisible(int32_t(visible));
    ReadInt(x, el, "AppointDuration", [&](int32_t v) { page->SetAppointDuration(v); });
    ReadInt(x, el, "PlayOneTime", [&](int32_t v) { page->SetPlayOneTime(v); });
    ReadInt(x, el, "LoopType", [&](int32_t v) { page->SetLoopType(v); });
    ReadWord(x, el, "BgColor", [&](uint32_t v) { page->SetBgColor(v); });
    ReadHeldSource(
        x, el, "BgFile", [&](IFileSource** out) { return page->GetBgFile(out); },
        [&](IFileSource* src) { page->SetBgFile(src); });

    XmlNode audioEl;
    // Required even when the page has no audio. Failing here makes ReadProgram leave the page out.
    if (x.GetChildNode(el, "BgAudio", &audioEl) != S_OK) return E_FAIL;
    lt::ComPtr<IAudio> audio;
    if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio) {
        ReadHeldSource(
            x, audioEl, "FileSource", [&](IFileSource** out) { return audio->GetFileSource(out); },
            [&](IFileSource* src) { audio->SetFileSource(src); });
        ReadInt(x, audioEl, "Lenth", [&](int32_t v) { audio->SetLength(v); });
        ReadInt(x, audioEl, "InOffset", [&](int32_t v) { audio->SetInOffset(v); });
        ReadInt(x, audioEl, "PlayLenth", [&](int32_t v) { audio->SetPlayLength(v); });
        ReadFloat(x, audioEl, "Volume", [&](float v) { audio->SetVolume(v); });
        ReadInt(x, audioEl, "IsLoop", [&](int32_t v) { audio->SetLoop(v); });
    }

    XmlNode regions;
    // Required too; an empty element is enough and gives a page without regions.
    if (x.GetChildNode(el, "Regions", &regions) != S_OK) return E_FAIL;
    std::vector<XmlNode> list;
    x.GetChildNodeList(regions, "Region", &list);
    for (XmlNode r : list) {
        lt::ComPtr<IRegion> region = Adopt(NewRegion());
        if (!region) return lt::E_OUTOFMEMORY;
        // A region that fails, for instance through one bad item, is left out and the page
        // continues with the next.
        if (LT_SUCCEEDED(ReadRegionFrom(x, r, region.Get()))) page->AddRegion(region.Get(), 0);
    }
    return S_OK;
}

// The children of the open "Program" element, then its end.
HRESULT WriteProgram(XmlOut& w, IProgram* program, bool isTemplate) {
    w.InsertChildNode("Id", program->GetId());
    PutText(w, "Name", program->GetName());
    PutUInt(w, "Version", uint32_t(program->GetVersion()));
    program->GetDuration();  // brings the record's duration up to date
    if (const SProgramInfo* info = program->GetInfo()) {
        if (LT_SUCCEEDED(AddElement(w, "Information"))) {
            PutInt(w, "Width", info->Width);
            PutInt(w, "Height", info->Height);
            PutFloat(w, "Duration", info->Duration);
            PutText(w, "Description", info->Description);
            PutText(w, "Creator", info->Creator);
            w.InsertChildNode("CreateTime", info->CreateTime);
            w.InsertChildNode("LastModifyTime", info->LastModifyTime);
            CloseElement(w);
        }
    }
    HRESULT hr = AddElement(w, "Pages");
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < program->GetPageCount(); ++i) {
        lt::ComPtr<IPage> page;
        hr = program->GetPage(page.Put(), i);
        if (LT_FAILED(hr)) return hr;
        if (!page) return lt::E_PARAM;
        hr = AddElement(w, "Page");
        if (LT_FAILED(hr)) return hr;
        hr = WritePage(w, page.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    CloseElement(w);
    // Ends the "Program" element opened by SaveProjectFile; the call before it ended "Pages".
    CloseElement(w);
    return S_OK;
}

HRESULT ReadProgram(CXMLHelper& x, XmlNode el, IProgram* program) {
    if (!ReadId(x, el, program)) return E_FAIL;
    uint32_t version;
    if (GetUInt(x, el, "Version", version)) program->SetVersion(int32_t(version));
    XmlNode i;
    if (SProgramInfo* info = program->GetInfo(); info && x.GetChildNode(el, "Information", &i) == S_OK) {
        GetInt(x, i, "Width", info->Width);
        GetInt(x, i, "Height", info->Height);
        // Holds only until the next GetDuration call, which replaces it with the sum of the pages.
        GetFloat(x, i, "Duration", info->Duration);
        GetText(x, i, "Description", info->Description);
        GetText(x, i, "Creator", info->Creator);
        FILETIME ft;
        // Read into a local first, so a missing or unparsable time leaves the record's value
        // alone.
        if (x.GetChildValue(i, "CreateTime", &ft) == S_OK) info->CreateTime = ft;
        if (x.GetChildValue(i, "LastModifyTime", &ft) == S_OK) info->LastModifyTime = ft;
    }
    XmlNode pages;
    if (x.GetChildNode(el, "Pages", &pages) != S_OK) return E_FAIL;
    std::vector<XmlNode> list;
    x.GetChildNodeList(pages, "Page", &list);
    for (XmlNode p : list) {
        lt::ComPtr<IPage> page = Adopt(NewPage());
        if (!page) return lt::E_OUTOFMEMORY;
        // A failed page is dropped without failing the program, so a program can load with fewer
        // pages than the file has.
        if (LT_SUCCEEDED(ReadPage(x, p, page.Get()))) program->AddPage(page.Get());
    }
    return S_OK;
}

}  // namespace

const SKindPart* KindPartOf(int32_t kind) {
    // One table over the kinds 2 to 99, filled once from the two kind-part
    // files.
    static const std::array<const SKindPart*, 98> table = [] {
        // A kind sits in slot kind - 2: kind 2 in slot 0, kind 99 in slot 97. Slots that nobody
        // registers stay null.
        std::array<const SKindPart*, 98> t{};
        // The table keeps pointers into the registered entries, so these must live as long as the
        // process. If both lists name a kind, the text entry wins, as it is stored last.
        for (auto parts : {MediaKindParts(), TextKindParts()})
            for (const SKindPartEntry& e : parts)
                if (e.kind >= 2 && e.kind <= 99) t[size_t(e.kind - 2)] = &e.part;
        return t;
    }();
    // Has to come before the subtraction is used as an index: kind 1 would give -1, which as
    // size_t lies far outside the table.
    if (kind < 2 || kind > 99) return nullptr;
    return table[size_t(kind - 2)];
}

HRESULT WriteRegionInto(XmlOut& w, IRegion* region, bool withoutItems) {
    w.InsertChildNode("Id", region->GetId());
    PutText(w, "Name", region->GetName());
    // Lower case here, while an item has "Type". ReadRegionFrom asks for this spelling and fails a
    // region without it.
    PutInt(w, "type", region->GetRegionType());
    PutUInt(w, "Show", uint32_t(region->GetShow()));
    PutUInt(w, "Layer", uint32_t(region->GetLayer()));
    PutUInt(w, "Layer", uint32_t(region->GetLayer()));
    PutUInt(w, "Locked", uint32_t(region->GetLocked()));
    if (LT_SUCCEEDED(AddElement(w, "Rect"))) {
        PutRectFields(w, region->GetRect());
        PutInt(w, "BorderWidth", region->GetBorderWidth());
        PutWord(w, "BorderColor", region->GetBorderColor());
        CloseElement(w);
    }
    // Without items the "Items" element is missing altogether, whereas a region that has none gets
    // an empty one. ReadRegionFrom accepts both and adds nothing.
    if (!withoutItems) {
        HRESULT hr = AddElement(w, "Items");
        if (LT_FAILED(hr)) return hr;
        for (int32_t i = 0; i < region->GetItemCount(); ++i) {
            lt::ComPtr<IItem> item;
            hr = region->GetItem(item.Put(), i);
            if (LT_FAILED(hr)) return hr;
            if (!item) return lt::E_PARAM;
            hr = AddElement(w, "Item");
            if (LT_FAILED(hr)) return hr;
            hr = WriteItem(w, item.Get());
            if (LT_FAILED(hr)) return hr;
        }
        CloseElement(w);
    }
    CloseElement(w);
    return S_OK;
}

HRESULT ReadRegionFrom(CXMLHelper& x, XmlNode el, IRegion* region) {
    if (!ReadId(x, el, region)) return E_FAIL;
    int32_t type;
    if (!GetInt(x, el, "type", type)) return E_FAIL;
    region->SetRegionType(type);
    uint32_t v;
    if (GetUInt(x, el, "Show", v)) region->SetShow(int32_t(v));
    if (GetUInt(x, el, "Layer", v)) region->SetLayer(int32_t(v));
    if (GetUInt(x, el, "Locked", v)) region->SetLocked(int32_t(v));
    XmlNode rect;
    if (x.GetChildNode(el, "Rect", &rect) == S_OK) {
        SRegionRect r;
        // Skipped when Height is missing; the border values below are read either way.
        if (GetRectFields(x, rect, r)) region->SetRect(r.X, r.Y, r.Width, r.Height);
        ReadInt(x, rect, "BorderWidth", [&](int32_t w) { region->SetBorderWidth(w); });
        ReadWord(x, rect, "BorderColor", [&](uint32_t c) { region->SetBorderColor(c); });
    }
    XmlNode items;
    if (x.GetChildNode(el, "Items", &items) != S_OK) return S_OK;
    std::vector<XmlNode> list;
    x.GetChildNodeList(items, "Item", &list);
    // Items the region held before may carry links edited since: the first
    // item read relinks the whole list once, the others their neighbours.
    bool relink = region->GetItemCount() > 0;
    for (XmlNode it : list) {
        lt::ComPtr<IItem> item;
        HRESULT hr = ReadItem(x, it, item);
        // Items added before the failure stay in region. ReadPage discards that region as a whole,
        // but a caller that passes a region of its own finds them in it.
        if (LT_FAILED(hr)) return hr;
        // A skipped kind leaves relink set, so the full relinking waits for the first item that is
        // really added. With two items already held and three read, LinkTransitions runs once,
        // after the first of the three.
        if (!item) continue;
        region->AddItem(item.Get());
        if (relink) region->LinkTransitions();
        relink = false;
    }
    return S_OK;
}

}  // namespace xml

using namespace xml;

HRESULT SaveProjectFile(IProject* project, const QString& path, bool isTemplate) {
    if (!project) return lt::E_PARAM;
    // Streamed into the file: a failure on the way leaves the old file.
    XmlOut w;
    HRESULT hr = w.Begin(path, "Programs");
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < project->GetProgramCount(); ++i) {
        lt::ComPtr<IProgram> program;
        hr = project->GetProgram(program.Put(), i);
        if (LT_FAILED(hr)) return hr;
        // Success with a null program counts as an error too; the loop does not skip it.
        if (!program) return lt::E_PARAM;
        PutInt(w, "BePacked", project->GetBePacked());
        PutFloat(w, "FrameTime", project->GetFrameTime());
        hr = AddElement(w, "Program");
        if (LT_FAILED(hr)) return hr;
        hr = WriteProgram(w, program.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    CloseElement(w);
    // Reached only when all programs have been written. The returns above leave without Commit,
    // and so the old file stays.
    return w.Commit();
}

// Adds the file's programs to those the project already holds; call Clear first for a plain
// replacement. The project's own Id and name are not in the file and stay as they are.
HRESULT LoadProjectFile(IProject* project, const QString& path) {
    if (!project) return lt::E_PARAM;
    CXMLHelper x;
    XmlNode root;
    if (x.Load(path, &root) != S_OK) return E_POINTER;  // missing or not well-formed
    ReadInt(x, root, "BePacked", [&](int32_t v) { project->SetBePacked(v); });
    ReadFloat(x, root, "FrameTime", [&](float v) { project->SetFrameTime(v); });
    std::vector<XmlNode> list;
    x.GetChildNodeList(root, "Program", &list);
    for (XmlNode p : list) {
        lt::ComPtr<IProgram> program = Adopt(NewProgram());
        if (!program) return lt::E_OUTOFMEMORY;
        // A program that cannot be read is left out and the load still returns S_OK, so success
        // does not mean that each Program element was taken over.
        if (LT_SUCCEEDED(ReadProgram(x, p, program.Get()))) project->AddProgram(program.Get());
    }
    // Done last, because the references must be in the tree before they can be rebased. For
    // "D:/show/a.xml" the folder is "D:/show". If the file has no BePacked, the flag the project
    // had before the load decides.
    if (project->GetBePacked()) RebasePackedProject(project, QFileInfo(path).absolutePath());
    return S_OK;
}

}  // namespace showmodel
