// Region files and the notice and score documents: the region subtree of the
// project file on its own or wrapped with a screen number.
#include "PrjFiles.h"
#include "PrjXml.h"

namespace showmodel {

using namespace xml;

HRESULT SaveRegionFile(const QString& path, IRegion* region, bool withoutItems) {
    if (!region) return lt::E_PARAM;
    XmlOut w;
    HRESULT hr = w.Begin(path, "Region");
    if (LT_FAILED(hr)) return hr;
    hr = WriteRegionInto(w, region, withoutItems);
    if (LT_FAILED(hr)) return hr;
    return w.Commit();
}

HRESULT LoadRegionFile(const QString& path, IRegion* region) {
    if (!region) return lt::E_PARAM;
    CXMLHelper x;
    XmlNode root;
    if (x.Load(path, &root) != S_OK) return E_POINTER;
    return ReadRegionFrom(x, root, region);
}

namespace {

// The document's region subtree under "Region", after the fields the caller
// put in first.
template <class Before>
HRESULT SaveDocument(const char* rootName, IRegion* region, const QString& path, Before before) {
    if (!region) return lt::E_PARAM;
    XmlOut w;
    HRESULT hr = w.Begin(path, rootName);
    if (LT_FAILED(hr)) return hr;
    before(w);
    hr = AddElement(w, "Region");
    if (LT_FAILED(hr)) return hr;
    hr = WriteRegionInto(w, region, false);
    if (LT_FAILED(hr)) return hr;
    EndElement(w);
    return w.Commit();
}

// The head values the caller reads, then the "Region" element into the
// document's region. Without "Region" the head and the item removal stay
// applied.
template <class Head>
HRESULT LoadDocument(const QString& path, IRegion* region, bool replaceItems, Head head) {
    if (!region) return lt::E_PARAM;
    CXMLHelper x;
    XmlNode root;
    if (x.Load(path, &root) != S_OK) return E_POINTER;
    head(x, root);
    XmlNode el;
    HRESULT hr = x.GetChildNode(root, "Region", &el);
    if (LT_FAILED(hr)) return hr;
    if (replaceItems) region->RemoveAllItems();
    if (hr != S_OK) return E_POINTER;
    return ReadRegionFrom(x, el, region);
}

template <class D>
lt::ComPtr<IRegion> RegionOf(D* doc) {
    lt::ComPtr<IRegion> region;
    if (doc) doc->QueryInterface(IID_IRegion, region.PutVoid());
    return region;
}

}  // namespace

HRESULT SaveNotifyFile(INotifyData* notice, const QString& path) {
    lt::ComPtr<IRegion> region = RegionOf(notice);
    return SaveDocument("Notify", region.Get(), path,
                        [&](XmlOut& w) { PutInt(w, "ScreenNum", notice->GetScreenNum()); });
}

HRESULT SaveScoreFile(IScoreData* score, const QString& path) {
    lt::ComPtr<IRegion> region = RegionOf(score);
    return SaveDocument("ScoreData", region.Get(), path, [&](XmlOut& w) {
        PutInt(w, "ScreenNum", score->GetScreenNum());
        PutInt(w, "PlayLenth", score->GetPlayLength());
    });
}

HRESULT LoadNotifyFile(INotifyData* notice, const QString& path) {
    // The notice shows the file's items only.
    return LoadDocument(path, RegionOf(notice).Get(), true, [&](CXMLHelper& x, XmlNode root) {
        ReadInt(x, root, "ScreenNum", [&](int32_t v) { notice->SetScreenNum(v); });
    });
}

HRESULT LoadScoreFile(IScoreData* score, const QString& path) {
    return LoadDocument(path, RegionOf(score).Get(), false, [&](CXMLHelper& x, XmlNode root) {
        ReadInt(x, root, "ScreenNum", [&](int32_t v) { score->SetScreenNum(v); });
        ReadInt(x, root, "PlayLenth", [&](int32_t v) { score->SetPlayLength(v); });
    });
}

}  // namespace showmodel
