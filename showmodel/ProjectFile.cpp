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

template <class T>
lt::ComPtr<T> Adopt(T* fresh) {
    return lt::ComPtr<T>(fresh);  // fresh objects of this library start at count 0
}

// Only an element that got children is closed on a line of its own, so an
// empty "Items" or an empty root stays one empty element.
void Close(CXMLHelper& x, XmlNode el) {
    if (el.first_child()) x.EndAddChild(el);
}

void PutEffect(CXMLHelper& x, XmlNode item, const char* name, const SEffectInfo& e) {
    XmlNode el;
    if (LT_FAILED(AddElement(x, item, name, &el))) return;
    PutInt(x, el, "Type", e.Type);
    PutInt(x, el, "Time", e.Time);
    PutInt(x, el, "repeatX", e.repeatX);
    PutInt(x, el, "repeatY", e.repeatY);
    PutInt(x, el, "IsTran", e.IsTran);
    Close(x, el);
}

HRESULT WriteItem(CXMLHelper& x, XmlNode el, IItem* item) {
    x.InsertChildNode(el, "Id", nullptr, item->GetId());
    PutText(x, el, "Name", item->GetName());
    PutInt(x, el, "Type", item->GetKind());
    PutWord(x, el, "Version", uint32_t(item->GetVersion()));
    PutWord(x, el, "BackColor", item->GetBackColor());
    PutFloat(x, el, "Alhpa", item->GetAlpha());
    PutInt(x, el, "Duration", item->GetDuration());
    PutInt(x, el, "BeGlaring", item->GetBeGlaring());
    PutInt(x, el, "IsNeedUpdate", item->GetNeedUpdate());
    PutInt(x, el, "UpdateInterval", item->GetUpdateInterval());
    PutInt(x, el, "MirrorOrHandstand", item->GetMirrorOrHandstand());
    lt::ComPtr<IEffect> effect;
    if (LT_SUCCEEDED(item->GetEffect(effect.Put())) && effect) {
        XmlNode e;
        if (LT_SUCCEEDED(AddElement(x, el, "effect", &e))) {
            PutInt(x, e, "IsStatic", effect->GetIsStatic());
            PutInt(x, e, "StayType", effect->GetStayType());
            Close(x, e);
        }
        PutEffect(x, el, "inEffect", *effect->GetInEffect());
        PutEffect(x, el, "outEffect", *effect->GetOutEffect());
    }
    lt::ComPtr<IMultiPic> mp;
    if (LT_SUCCEEDED(item->GetMultiPic(mp.Put())) && mp) {
        XmlNode m;
        if (LT_SUCCEEDED(AddElement(x, el, "MultiPicInfo", &m))) {
            PutInt(x, m, "Source", mp->GetSource());
            PutInt(x, m, "PicCount", mp->GetPicCount());
            PutInt(x, m, "OnePicDuration", mp->GetOnePicDuration());
            Close(x, m);
        }
        PutFileSource(x, el, "FilePath", mp.Get());
    }
    if (const SKindPart* part = KindPartOf(item->GetKind())) part->write(x, el, item);
    Close(x, el);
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
    GetInt(x, el, "Time", e.Time);
    GetInt(x, el, "repeatX", e.repeatX);
    GetInt(x, el, "repeatY", e.repeatY);
    GetInt(x, el, "IsTran", e.IsTran);
    return true;
}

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
    if (!part) return S_FALSE;
    lt::ComPtr<IItem> item = Adopt(NewItemOfKind(kind));
    if (!item) return lt::E_OUTOFMEMORY;
    HRESULT hr;
    if (part->readBeforeCommon) {
        hr = part->read(x, el, item.Get());
        if (LT_SUCCEEDED(hr)) hr = ReadCommon(x, el, item.Get());
    } else {
        hr = ReadCommon(x, el, item.Get());
        if (LT_SUCCEEDED(hr)) hr = part->read(x, el, item.Get());
    }
    if (LT_FAILED(hr)) return hr;
    out = std::move(item);
    return S_OK;
}

HRESULT WritePage(CXMLHelper& x, XmlNode el, IPage* page, bool isTemplate) {
    x.InsertChildNode(el, "Id", nullptr, page->GetId());
    PutText(x, el, "Name", page->GetName());
    PutUInt(x, el, "Visibale", uint32_t(page->GetVisible()));
    PutInt(x, el, "AppointDuration", page->GetAppointDuration());
    PutInt(x, el, "PlayOneTime", page->GetPlayOneTime());
    PutInt(x, el, "LoopType", page->GetLoopType());
    PutWord(x, el, "BgColor", page->GetBgColor());
    lt::ComPtr<IFileSource> bg;
    if (LT_SUCCEEDED(page->GetBgFile(bg.Put())) && bg) PutFileSource(x, el, "BgFile", bg.Get());
    XmlNode audioEl;
    if (LT_SUCCEEDED(AddElement(x, el, "BgAudio", &audioEl))) {
        lt::ComPtr<IAudio> audio;
        if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio) {
            lt::ComPtr<IFileSource> file;
            audio->GetFileSource(file.Put());
            PutFileSource(x, audioEl, "FileSource", file.Get());
            PutInt(x, audioEl, "Lenth", audio->GetLength());
            PutInt(x, audioEl, "InOffset", audio->GetInOffset());
            PutInt(x, audioEl, "PlayLenth", audio->GetPlayLength());
            PutFloat(x, audioEl, "Volume", audio->GetVolume());
            PutInt(x, audioEl, "IsLoop", audio->GetLoop());
        }
        Close(x, audioEl);
    }
    XmlNode regions;
    HRESULT hr = AddElement(x, el, "Regions", &regions);
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
        lt::ComPtr<IRegion> region;
        hr = page->GetRegion(region.Put(), i);
        if (LT_FAILED(hr)) return hr;
        if (!region) return lt::E_PARAM;
        XmlNode r;
        hr = AddElement(x, regions, "Region", &r);
        if (LT_FAILED(hr)) return hr;
        hr = WriteRegionInto(x, r, region.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    Close(x, regions);
    Close(x, el);
    return S_OK;
}

// Reads a source element into the source a node holds, or into a new one
// handed to set when the node holds none.
template <class Get, class Set>
void ReadHeldSource(CXMLHelper& x, XmlNode parent, const char* name, Get get, Set set) {
    XmlNode el;
    if (x.GetChildNode(parent, name, &el) != S_OK) return;
    lt::ComPtr<IFileSource> src;
    if (LT_SUCCEEDED(get(src.Put())) && src) {
        GetFileSource(x, parent, name, src.Get());
        return;
    }
    src = NewFileSource();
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
    if (x.GetChildNode(el, "Regions", &regions) != S_OK) return E_FAIL;
    std::vector<XmlNode> list;
    x.GetChildNodeList(regions, "Region", &list);
    for (XmlNode r : list) {
        lt::ComPtr<IRegion> region = Adopt(NewRegion());
        if (!region) return lt::E_OUTOFMEMORY;
        if (LT_SUCCEEDED(ReadRegionFrom(x, r, region.Get()))) page->AddRegion(region.Get(), 0);
    }
    return S_OK;
}

HRESULT WriteProgram(CXMLHelper& x, XmlNode el, IProgram* program, bool isTemplate) {
    x.InsertChildNode(el, "Id", nullptr, program->GetId());
    PutText(x, el, "Name", program->GetName());
    PutUInt(x, el, "Version", uint32_t(program->GetVersion()));
    program->GetDuration();  // brings the record's duration up to date
    if (const SProgramInfo* info = program->GetInfo()) {
        XmlNode i;
        if (LT_SUCCEEDED(AddElement(x, el, "Information", &i))) {
            PutInt(x, i, "Width", info->Width);
            PutInt(x, i, "Height", info->Height);
            PutFloat(x, i, "Duration", info->Duration);
            PutText(x, i, "Description", info->Description);
            PutText(x, i, "Creator", info->Creator);
            x.InsertChildNode(i, "CreateTime", nullptr, info->CreateTime);
            x.InsertChildNode(i, "LastModifyTime", nullptr, info->LastModifyTime);
            Close(x, i);
        }
    }
    XmlNode pages;
    HRESULT hr = AddElement(x, el, "Pages", &pages);
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < program->GetPageCount(); ++i) {
        lt::ComPtr<IPage> page;
        hr = program->GetPage(page.Put(), i);
        if (LT_FAILED(hr)) return hr;
        if (!page) return lt::E_PARAM;
        XmlNode p;
        hr = AddElement(x, pages, "Page", &p);
        if (LT_FAILED(hr)) return hr;
        hr = WritePage(x, p, page.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    Close(x, pages);
    Close(x, el);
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
        GetFloat(x, i, "Duration", info->Duration);
        GetText(x, i, "Description", info->Description);
        GetText(x, i, "Creator", info->Creator);
        FILETIME ft;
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
        if (LT_SUCCEEDED(ReadPage(x, p, page.Get()))) program->AddPage(page.Get());
    }
    return S_OK;
}

}  // namespace

const SKindPart* KindPartOf(int32_t kind) {
    // One table over the kinds 2 to 99, filled once from the two kind-part
    // files.
    static const std::array<const SKindPart*, 98> table = [] {
        std::array<const SKindPart*, 98> t{};
        for (auto parts : {MediaKindParts(), TextKindParts()})
            for (const SKindPartEntry& e : parts)
                if (e.kind >= 2 && e.kind <= 99) t[size_t(e.kind - 2)] = &e.part;
        return t;
    }();
    if (kind < 2 || kind > 99) return nullptr;
    return table[size_t(kind - 2)];
}

HRESULT WriteRegionInto(CXMLHelper& x, XmlNode el, IRegion* region, bool withoutItems) {
    x.InsertChildNode(el, "Id", nullptr, region->GetId());
    PutText(x, el, "Name", region->GetName());
    PutInt(x, el, "type", region->GetRegionType());
    PutUInt(x, el, "Show", uint32_t(region->GetShow()));
    PutUInt(x, el, "Layer", uint32_t(region->GetLayer()));
    PutUInt(x, el, "Layer", uint32_t(region->GetLayer()));
    PutUInt(x, el, "Locked", uint32_t(region->GetLocked()));
    XmlNode rect;
    if (LT_SUCCEEDED(AddElement(x, el, "Rect", &rect))) {
        PutRectFields(x, rect, region->GetRect());
        PutInt(x, rect, "BorderWidth", region->GetBorderWidth());
        PutWord(x, rect, "BorderColor", region->GetBorderColor());
        Close(x, rect);
    }
    if (!withoutItems) {
        XmlNode items;
        HRESULT hr = AddElement(x, el, "Items", &items);
        if (LT_FAILED(hr)) return hr;
        for (int32_t i = 0; i < region->GetItemCount(); ++i) {
            lt::ComPtr<IItem> item;
            hr = region->GetItem(item.Put(), i);
            if (LT_FAILED(hr)) return hr;
            if (!item) return lt::E_PARAM;
            XmlNode it;
            hr = AddElement(x, items, "Item", &it);
            if (LT_FAILED(hr)) return hr;
            hr = WriteItem(x, it, item.Get());
            if (LT_FAILED(hr)) return hr;
        }
        Close(x, items);
    }
    Close(x, el);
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
        if (LT_FAILED(hr)) return hr;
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
    CXMLHelper x;
    XmlNode root;
    HRESULT hr = x.CreateXmlDom(nullptr, "Programs", &root);
    if (LT_FAILED(hr)) return hr;
    for (int32_t i = 0; i < project->GetProgramCount(); ++i) {
        lt::ComPtr<IProgram> program;
        hr = project->GetProgram(program.Put(), i);
        if (LT_FAILED(hr)) return hr;
        if (!program) return lt::E_PARAM;
        PutInt(x, root, "BePacked", project->GetBePacked());
        PutFloat(x, root, "FrameTime", project->GetFrameTime());
        XmlNode el;
        hr = AddElement(x, root, "Program", &el);
        if (LT_FAILED(hr)) return hr;
        hr = WriteProgram(x, el, program.Get(), isTemplate);
        if (LT_FAILED(hr)) return hr;
    }
    Close(x, root);
    return x.Save(path);
}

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
        if (LT_SUCCEEDED(ReadProgram(x, p, program.Get()))) project->AddProgram(program.Get());
    }
    if (project->GetBePacked()) RebasePackedProject(project, QFileInfo(path).absolutePath());
    return S_OK;
}

}  // namespace showmodel
