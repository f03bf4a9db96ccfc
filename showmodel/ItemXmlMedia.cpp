// Kind parts of the media, document and live-source items.
#include "ItemXmlFields.h"

namespace showmodel::xml {
namespace {

const KindTable<IPic>& Pic() {
    using K = IPic;
    static const KindTable<K> t{.fields = {
                                    LT_FIELD("Width", Int, Width),
                                    LT_FIELD("Height", Int, Height),
                                    OwnFile<K>("FileSource"),
                                    LT_FIELD("ReserveAS", Int, ReserveAS),
                                }};
    return t;
}

// The video's lengths. Without the one in force (an element of another kind
// given the video kind) the duration the item has by then stays: it becomes
// that length, so the next save and load keep it instead of the default 0.
template <auto Set, int32_t InForce>
HRESULT ReadVideoLength(CXMLHelper& x, XmlNode parent, const char* name, IVideo& k) {
    int32_t v;
    if (GetInt(x, parent, name, v)) {
        (k.*Set)(v);
        return S_OK;
    }
    lt::ComPtr<IItem> item;
    if (k.GetIsSetPlayLen() == InForce && LT_SUCCEEDED(k.QueryInterface(IItem::Iid(), item.PutVoid())) &&
        item)
        (k.*Set)(item->GetDuration());
    return S_FALSE;
}

const KindTable<IVideo>& Video() {
    using K = IVideo;
    static const KindTable<K> t{{
        ReadAs(LT_FIELD("Length", Int, Length), &ReadVideoLength<&K::SetLength, 0>),
        LT_FIELD("VideoWidth", Int, VideoWidth),
        LT_FIELD("VideoHeight", Int, VideoHeight),
        LT_FIELD("InOffset", Int, InOffset),
        ReadAs(LT_FIELD("PlayLength", Int, PlayLength), &ReadVideoLength<&K::SetPlayLength, 1>),
        LT_FIELD("Volume", Float, Volume),
        LT_FIELD("Loop", Int, Loop),
        OwnFile<K>("FileSource"),
        LT_FIELD("ReserveAS", Int, ReserveAS),
        LT_FIELD("showX", Int, ShowX),
        LT_FIELD("showY", Int, ShowY),
        LT_FIELD("showWidth", Int, ShowWidth),
        LT_FIELD("showHeight", Int, ShowHeight),
        LT_FIELD("IsSetShowRegion", Int, IsSetShowRegion),
        // Read first: the length setters then keep the duration on the length
        // that is in force.
        Value<K, AsInt, &K::GetIsSetPlayLen, &K::SetIsSetPlayLen>("IsSetPlayLen", ReadRule::First),
    }};
    return t;
}

const KindTable<IGif>& Gif() {
    using K = IGif;
    static const KindTable<K> t{{
        LT_FIELD("Width", Int, Width),
        LT_FIELD("Heigth", Int, Heigth),
        LT_FIELD("Length", Int, Length),
        LT_FIELD("IsLoop", Int, IsLoop),
        OwnFile<K>("FileSource"),
        LT_FIELD("IsReserveAS", Int, IsReserveAS),
    }};
    return t;
}

const KindTable<IFlash>& Flash() {
    using K = IFlash;
    static const KindTable<K> t{{
        LT_FIELD("Width", Int, Width),
        LT_FIELD("Heigth", Int, Heigth),
        LT_FIELD("IsLoop", Int, IsLoop),
        OwnFile<K>("FileSource"),
        LT_FIELD("IsReserveAS", Int, IsReserveAS),
        LT_FIELD("SacleMode", Int, SacleMode),
        LT_FIELD("Transparent", Int, Transparent),
    }};
    return t;
}

const KindTable<ITV>& TV() {
    using K = ITV;
    static const KindTable<K> t{{
        LT_FIELD("AudioDeviceIndex", Int, AudioDeviceIndex),
        LT_FIELD("VideoDeviceIndex", Int, VideoDeviceIndex),
        LT_FIELD("DeviceSource", Int, DeviceSource),
        LT_FIELD("Channel", Int, Channel),
        LT_FIELD("CountryCode", Int, CountryCode),
        LT_FIELD("InputType", Int, InputType),
    }};
    return t;
}

// Files of the first version stored no usable background: white paper.
void WhitePaperForFirstVersion(IItem* item) {
    if (uint32_t(item->GetVersion()) < 2) item->SetBackColor(0xFFFFFFFF);
}

const KindTable<IWord>& Word() {
    using K = IWord;
    static const KindTable<K> t{
        .fields =
            {
                LT_FIELD("IsReversClr", Int, IsReversClr),
                LT_FIELD("IsReversMargin", Int, IsReversMargin),
                LT_FIELD("IsFitWnd", Int, IsFitWnd),
                LT_FIELD("IsReversAS", Int, IsReversAS),
                LT_FIELD("switchWay", Int, SwitchWay),
                OwnFile<K>("FileSource"),
            },
        .afterRead = WhitePaperForFirstVersion,
    };
    return t;
}

const KindTable<IExcel>& Excel() {
    using K = IExcel;
    static const KindTable<K> t{{
        LT_FIELD("TotalCol", Int, TotalCol),
        LT_FIELD("TotalRow", Int, TotalRow),
        LT_FIELD("PerPageRow", Int, PerPageRow),
        LT_FIELD("invertClr", Int, InvertClr),
        OwnFile<K>("FileSource"),
    }};
    return t;
}

const KindTable<IPowerPoint>& PowerPoint() {
    static const KindTable<IPowerPoint> t{{OwnFile<IPowerPoint>("FileSource")}};
    return t;
}

// A table item carries two "FilePath" children: the multi-picture source
// right after "MultiPicInfo", then its own table file opening the kind part.
// Its file is the second; a file without the multi-picture part holds only
// the table's.
HRESULT ReadTableFile(CXMLHelper& x, XmlNode el, const char* name, ITable& k) {
    std::vector<XmlNode> paths;
    x.GetChildNodeList(el, name, &paths);
    XmlNode info;
    const size_t at = x.GetChildNode(el, "MultiPicInfo", &info) == S_OK ? 1 : 0;
    if (paths.size() <= at) return S_FALSE;
    if (auto src = OwnSource(&k)) ReadFileSourceElement(x, paths[at], src.Get());
    return S_OK;
}

const KindTable<ITable>& Table() {
    using K = ITable;
    static const KindTable<K> t{{
        ReadAs(OwnFile<K>("FilePath"), ReadTableFile),
        LT_FIELD("IsShowTableName", Int, IsShowTableName),
        LT_FIELD("IsShowHead", Int, IsShowHead),
    }};
    return t;
}

const KindTable<IDatabase>& Database() {
    using K = IDatabase;
    static const KindTable<K> t{{
        OwnFile<K>("FileSource"),
        LT_FIELD("ShowTableName", Int, ShowTableName),
        LT_FIELD("ShowHead", Int, ShowHead),
        LT_FIELD("refreshTime", Int, RefreshTime),
        LT_FIELD("pageShowTime", Int, PageShowTime),
    }};
    return t;
}

const KindTable<I10MoonnsVCSeries>& Capture() {
    using K = I10MoonnsVCSeries;
    static const KindTable<K> t{{
        LT_FIELD("DeviceTypeIndex", Int, DeviceTypeIndex),
        LT_FIELD("DeviceNum", Int, DeviceNum),
        LT_FIELD("DeviceInputIndex", Int, DeviceInputIndex),
        LT_FIELD("VideoStandard", Int, VideoStandard),
        LT_FIELD("CaptureFrameRate", Int, CaptureFrameRate),
        LT_FIELD("Brightness", Int, Brightness),
        LT_FIELD("Contrast", Int, Contrast),
        LT_FIELD("Saturation", Int, Saturation),
    }};
    return t;
}

// The item's own rectangle, applied only when "Height" was read.
template <class K>
Field<K> AreaRect(const char* element) {
    return {element,
            [](XmlOut& w, const char* name, K& k) {
                if (LT_FAILED(AddElement(w, name))) return;
                PutRectFields(w, k.GetRect());
                EndElement(w);
            },
            [](CXMLHelper& x, XmlNode el, const char* name, K& k) -> HRESULT {
                XmlNode rect;
                SRegionRect r;
                if (x.GetChildNode(el, name, &rect) != S_OK || !GetRectFields(x, rect, r)) return S_FALSE;
                k.SetRect(r.X, r.Y, r.Width, r.Height);
                return S_OK;
            }};
}

const KindTable<IDesktopArea>& Desktop() {
    using K = IDesktopArea;
    static const KindTable<K> t{{
        LT_FIELD("SameSizeAsDest", Int, SameSizeAsDest),
        AreaRect<K>("Rect"),
        LT_FIELD("CapFreq", Int, CapFreq),
    }};
    return t;
}

const KindTable<IWebpage>& Webpage() {
    using K = IWebpage;
    static const KindTable<K> t{{
        LT_FIELD("Url", Text, Url),
        LT_FIELD("BlockPopup", Int, BlockPopup),
        LT_FIELD("SameSizeAsDest", Int, SameSizeAsDest),
        AreaRect<K>("Rect"),
    }};
    return t;
}

const KindTable<IExeItem>& Exe() {
    using K = IExeItem;
    static const KindTable<K> t{{
        LT_FIELD("ExePath", Text, ExePath),
        LT_FIELD("ExeParam", Text, ExeParam),
        LT_FIELD("SelWndTitle", Text, SelWndTitle),
        LT_FIELD("LeftCut", Int, LeftCut),
        LT_FIELD("TopCut", Int, TopCut),
        LT_FIELD("RightCut", Int, RightCut),
        LT_FIELD("BottomCut", Int, BottomCut),
    }};
    return t;
}

const SKindPartEntry kParts[] = {
    KindEntry<IPic, Pic>(ITEM_PICTURE),
    KindEntry<IVideo, Video>(ITEM_VIDEO),
    KindEntry<IGif, Gif>(ITEM_GIF),
    KindEntry<IFlash, Flash>(ITEM_FLASH),
    KindEntry<ITV, TV>(ITEM_TV),
    KindEntry<IWord, Word>(ITEM_WORD),
    KindEntry<IExcel, Excel>(ITEM_EXCEL),
    KindEntry<IPowerPoint, PowerPoint>(ITEM_POWERPOINT),
    KindEntry<ITable, Table>(ITEM_TABLE),
    KindEntry<IDatabase, Database>(ITEM_DATABASE),
    KindEntry<I10MoonnsVCSeries, Capture>(ITEM_CAPTURECARD),
    KindEntry<IDesktopArea, Desktop>(ITEM_DESKTOPAREA),
    KindEntry<IWebpage, Webpage>(ITEM_WEBPAGE),
    KindEntry<IExeItem, Exe>(ITEM_EXE),
};

}  // namespace

std::span<const SKindPartEntry> MediaKindParts() {
    return kParts;
}

}  // namespace showmodel::xml

#undef LT_FIELD
#undef LT_MEMBER
#undef LT_FONT
