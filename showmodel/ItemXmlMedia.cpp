// Kind parts of the media, document and live-source items.
#include "PrjXml.h"

namespace showmodel::xml {
namespace {

void PutOwnSource(CXMLHelper& x, XmlNode el, const char* name, IFileItem* f) {
    PutFileSource(x, el, name, OwnSource(f).Get());
}
void GetOwnSource(CXMLHelper& x, XmlNode el, const char* name, IFileItem* f) {
    if (auto src = OwnSource(f)) GetFileSource(x, el, name, src.Get());
}

#define LT_KIND_FACE(K)     \
    auto k = Face<K>(item); \
    if (!k) return LT_KIND_FAILURE

// Writers return nothing; readers fail only when the item lacks its face.
#define LT_KIND_FAILURE
void WritePic(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IPic);
    PutInt(x, el, "Width", k->GetWidth());
    PutInt(x, el, "Height", k->GetHeight());
    PutOwnSource(x, el, "FileSource", k.Get());
    PutInt(x, el, "ReserveAS", k->GetReserveAS());
}
void WriteVideo(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IVideo);
    PutInt(x, el, "Length", k->GetLength());
    PutInt(x, el, "VideoWidth", k->GetVideoWidth());
    PutInt(x, el, "VideoHeight", k->GetVideoHeight());
    PutInt(x, el, "InOffset", k->GetInOffset());
    PutInt(x, el, "PlayLength", k->GetPlayLength());
    PutFloat(x, el, "Volume", k->GetVolume());
    PutInt(x, el, "Loop", k->GetLoop());
    PutOwnSource(x, el, "FileSource", k.Get());
    PutInt(x, el, "ReserveAS", k->GetReserveAS());
    PutInt(x, el, "showX", k->GetShowX());
    PutInt(x, el, "showY", k->GetShowY());
    PutInt(x, el, "showWidth", k->GetShowWidth());
    PutInt(x, el, "showHeight", k->GetShowHeight());
    PutInt(x, el, "IsSetShowRegion", k->GetIsSetShowRegion());
    PutInt(x, el, "IsSetPlayLen", k->GetIsSetPlayLen());
}
void WriteGif(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IGif);
    PutInt(x, el, "Width", k->GetWidth());
    PutInt(x, el, "Heigth", k->GetHeigth());
    PutInt(x, el, "Length", k->GetLength());
    PutInt(x, el, "IsLoop", k->GetIsLoop());
    PutOwnSource(x, el, "FileSource", k.Get());
    PutInt(x, el, "IsReserveAS", k->GetIsReserveAS());
}
void WriteFlash(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IFlash);
    PutInt(x, el, "Width", k->GetWidth());
    PutInt(x, el, "Heigth", k->GetHeigth());
    PutInt(x, el, "IsLoop", k->GetIsLoop());
    PutOwnSource(x, el, "FileSource", k.Get());
    PutInt(x, el, "IsReserveAS", k->GetIsReserveAS());
    PutInt(x, el, "SacleMode", k->GetSacleMode());
    PutInt(x, el, "Transparent", k->GetTransparent());
}
void WriteTV(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(ITV);
    PutInt(x, el, "AudioDeviceIndex", k->GetAudioDeviceIndex());
    PutInt(x, el, "VideoDeviceIndex", k->GetVideoDeviceIndex());
    PutInt(x, el, "DeviceSource", k->GetDeviceSource());
    PutInt(x, el, "Channel", k->GetChannel());
    PutInt(x, el, "CountryCode", k->GetCountryCode());
    PutInt(x, el, "InputType", k->GetInputType());
}
void WriteWord(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IWord);
    PutInt(x, el, "IsReversClr", k->GetIsReversClr());
    PutInt(x, el, "IsReversMargin", k->GetIsReversMargin());
    PutInt(x, el, "IsFitWnd", k->GetIsFitWnd());
    PutInt(x, el, "IsReversAS", k->GetIsReversAS());
    PutInt(x, el, "switchWay", k->GetSwitchWay());
    PutOwnSource(x, el, "FileSource", k.Get());
}
void WriteExcel(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IExcel);
    PutInt(x, el, "TotalCol", k->GetTotalCol());
    PutInt(x, el, "TotalRow", k->GetTotalRow());
    PutInt(x, el, "PerPageRow", k->GetPerPageRow());
    PutInt(x, el, "invertClr", k->GetInvertClr());
    PutOwnSource(x, el, "FileSource", k.Get());
}
void WritePowerPoint(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IPowerPoint);
    PutOwnSource(x, el, "FileSource", k.Get());
}
void WriteTable(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(ITable);
    PutOwnSource(x, el, "FilePath", k.Get());
    PutInt(x, el, "IsShowTableName", k->GetIsShowTableName());
    PutInt(x, el, "IsShowHead", k->GetIsShowHead());
}
void WriteDatabase(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IDatabase);
    PutOwnSource(x, el, "FileSource", k.Get());
    PutInt(x, el, "ShowTableName", k->GetShowTableName());
    PutInt(x, el, "ShowHead", k->GetShowHead());
    PutInt(x, el, "refreshTime", k->GetRefreshTime());
    PutInt(x, el, "pageShowTime", k->GetPageShowTime());
}
void WriteCapture(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(I10MoonnsVCSeries);
    PutInt(x, el, "DeviceTypeIndex", k->GetDeviceTypeIndex());
    PutInt(x, el, "DeviceNum", k->GetDeviceNum());
    PutInt(x, el, "DeviceInputIndex", k->GetDeviceInputIndex());
    PutInt(x, el, "VideoStandard", k->GetVideoStandard());
    PutInt(x, el, "CaptureFrameRate", k->GetCaptureFrameRate());
    PutInt(x, el, "Brightness", k->GetBrightness());
    PutInt(x, el, "Contrast", k->GetContrast());
    PutInt(x, el, "Saturation", k->GetSaturation());
}
void PutRect(CXMLHelper& x, XmlNode el, const SRegionRect& r) {
    XmlNode rect;
    if (LT_FAILED(AddElement(x, el, "Rect", &rect))) return;
    PutRectFields(x, rect, r);
    x.EndAddChild(rect);
}
void WriteDesktop(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IDesktopArea);
    PutInt(x, el, "SameSizeAsDest", k->GetSameSizeAsDest());
    PutRect(x, el, k->GetRect());
    PutInt(x, el, "CapFreq", k->GetCapFreq());
}
void WriteWebpage(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IWebpage);
    PutText(x, el, "Url", k->GetUrl());
    PutInt(x, el, "BlockPopup", k->GetBlockPopup());
    PutInt(x, el, "SameSizeAsDest", k->GetSameSizeAsDest());
    PutRect(x, el, k->GetRect());
}
void WriteExe(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IExeItem);
    PutText(x, el, "ExePath", k->GetExePath());
    PutText(x, el, "ExeParam", k->GetExeParam());
    PutText(x, el, "SelWndTitle", k->GetSelWndTitle());
    PutInt(x, el, "LeftCut", k->GetLeftCut());
    PutInt(x, el, "TopCut", k->GetTopCut());
    PutInt(x, el, "RightCut", k->GetRightCut());
    PutInt(x, el, "BottomCut", k->GetBottomCut());
}
#undef LT_KIND_FAILURE

#define LT_KIND_FAILURE E_NOINTERFACE
#define INT(name, setter) ReadInt(x, el, name, [&](int32_t v) { k->setter(v); })

HRESULT ReadPic(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IPic);
    INT("Width", SetWidth);
    INT("Height", SetHeight);
    GetOwnSource(x, el, "FileSource", k.Get());
    INT("ReserveAS", SetReserveAS);
    return S_OK;
}
HRESULT ReadVideo(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IVideo);
    // The flag first: the length setters then keep the duration on the
    // length that is in force.
    INT("IsSetPlayLen", SetIsSetPlayLen);
    INT("Length", SetLength);
    INT("VideoWidth", SetVideoWidth);
    INT("VideoHeight", SetVideoHeight);
    INT("InOffset", SetInOffset);
    INT("PlayLength", SetPlayLength);
    ReadFloat(x, el, "Volume", [&](float v) { k->SetVolume(v); });
    INT("Loop", SetLoop);
    GetOwnSource(x, el, "FileSource", k.Get());
    INT("ReserveAS", SetReserveAS);
    INT("showX", SetShowX);
    INT("showY", SetShowY);
    INT("showWidth", SetShowWidth);
    INT("showHeight", SetShowHeight);
    INT("IsSetShowRegion", SetIsSetShowRegion);
    return S_OK;
}
HRESULT ReadGif(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IGif);
    INT("Width", SetWidth);
    INT("Heigth", SetHeigth);
    INT("Length", SetLength);
    INT("IsLoop", SetIsLoop);
    GetOwnSource(x, el, "FileSource", k.Get());
    INT("IsReserveAS", SetIsReserveAS);
    return S_OK;
}
HRESULT ReadFlash(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IFlash);
    INT("Width", SetWidth);
    INT("Heigth", SetHeigth);
    INT("IsLoop", SetIsLoop);
    GetOwnSource(x, el, "FileSource", k.Get());
    INT("IsReserveAS", SetIsReserveAS);
    INT("SacleMode", SetSacleMode);
    INT("Transparent", SetTransparent);
    return S_OK;
}
HRESULT ReadTV(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(ITV);
    INT("AudioDeviceIndex", SetAudioDeviceIndex);
    INT("VideoDeviceIndex", SetVideoDeviceIndex);
    INT("DeviceSource", SetDeviceSource);
    INT("Channel", SetChannel);
    INT("CountryCode", SetCountryCode);
    INT("InputType", SetInputType);
    return S_OK;
}
HRESULT ReadWord(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IWord);
    INT("IsReversClr", SetIsReversClr);
    INT("IsReversMargin", SetIsReversMargin);
    INT("IsFitWnd", SetIsFitWnd);
    INT("IsReversAS", SetIsReversAS);
    INT("switchWay", SetSwitchWay);
    GetOwnSource(x, el, "FileSource", k.Get());
    // Files of the first version stored no usable background: white paper.
    if (uint32_t(item->GetVersion()) < 2) item->SetBackColor(0xFFFFFFFF);
    return S_OK;
}
HRESULT ReadExcel(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IExcel);
    INT("TotalCol", SetTotalCol);
    INT("TotalRow", SetTotalRow);
    INT("PerPageRow", SetPerPageRow);
    INT("invertClr", SetInvertClr);
    GetOwnSource(x, el, "FileSource", k.Get());
    return S_OK;
}
HRESULT ReadPowerPoint(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IPowerPoint);
    GetOwnSource(x, el, "FileSource", k.Get());
    return S_OK;
}
HRESULT ReadTable(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(ITable);
    // A table item carries two "FilePath" children: the multi-picture source
    // right after "MultiPicInfo", then its own table file opening the kind
    // part. Its file is the second; a file without the multi-picture part
    // holds only the table's.
    std::vector<XmlNode> paths;
    x.GetChildNodeList(el, "FilePath", &paths);
    XmlNode info;
    const bool hasMultiPic = x.GetChildNode(el, "MultiPicInfo", &info) == S_OK;
    const size_t at = hasMultiPic ? 1 : 0;
    if (paths.size() > at) {
        if (auto src = OwnSource(k.Get())) ReadFileSourceElement(x, paths[at], src.Get());
    }
    INT("IsShowTableName", SetIsShowTableName);
    INT("IsShowHead", SetIsShowHead);
    return S_OK;
}
HRESULT ReadDatabase(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IDatabase);
    GetOwnSource(x, el, "FileSource", k.Get());
    INT("ShowTableName", SetShowTableName);
    INT("ShowHead", SetShowHead);
    INT("refreshTime", SetRefreshTime);
    INT("pageShowTime", SetPageShowTime);
    return S_OK;
}
HRESULT ReadCapture(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(I10MoonnsVCSeries);
    INT("DeviceTypeIndex", SetDeviceTypeIndex);
    INT("DeviceNum", SetDeviceNum);
    INT("DeviceInputIndex", SetDeviceInputIndex);
    INT("VideoStandard", SetVideoStandard);
    INT("CaptureFrameRate", SetCaptureFrameRate);
    INT("Brightness", SetBrightness);
    INT("Contrast", SetContrast);
    INT("Saturation", SetSaturation);
    return S_OK;
}
// The item's own rectangle, applied only when "Height" was read.
template <class K>
void GetRect(CXMLHelper& x, XmlNode el, K* k) {
    XmlNode rect;
    if (x.GetChildNode(el, "Rect", &rect) != S_OK) return;
    SRegionRect r;
    if (GetRectFields(x, rect, r)) k->SetRect(r.X, r.Y, r.Width, r.Height);
}
HRESULT ReadDesktop(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IDesktopArea);
    INT("SameSizeAsDest", SetSameSizeAsDest);
    GetRect(x, el, k.Get());
    INT("CapFreq", SetCapFreq);
    return S_OK;
}
HRESULT ReadWebpage(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IWebpage);
    ReadText(x, el, "Url", [&](const QString& v) { k->SetUrl(v); });
    INT("BlockPopup", SetBlockPopup);
    INT("SameSizeAsDest", SetSameSizeAsDest);
    GetRect(x, el, k.Get());
    return S_OK;
}
HRESULT ReadExe(CXMLHelper& x, XmlNode el, IItem* item) {
    LT_KIND_FACE(IExeItem);
    ReadText(x, el, "ExePath", [&](const QString& v) { k->SetExePath(v); });
    ReadText(x, el, "ExeParam", [&](const QString& v) { k->SetExeParam(v); });
    ReadText(x, el, "SelWndTitle", [&](const QString& v) { k->SetSelWndTitle(v); });
    INT("LeftCut", SetLeftCut);
    INT("TopCut", SetTopCut);
    INT("RightCut", SetRightCut);
    INT("BottomCut", SetBottomCut);
    return S_OK;
}
#undef INT
#undef LT_KIND_FAILURE
#undef LT_KIND_FACE

const SKindPartEntry kParts[] = {
    {ITEM_PICTURE, {WritePic, ReadPic}},
    {ITEM_VIDEO, {WriteVideo, ReadVideo}},
    {ITEM_GIF, {WriteGif, ReadGif}},
    {ITEM_FLASH, {WriteFlash, ReadFlash}},
    {ITEM_TV, {WriteTV, ReadTV}},
    {ITEM_WORD, {WriteWord, ReadWord}},
    {ITEM_EXCEL, {WriteExcel, ReadExcel}},
    {ITEM_POWERPOINT, {WritePowerPoint, ReadPowerPoint}},
    {ITEM_TABLE, {WriteTable, ReadTable}},
    {ITEM_DATABASE, {WriteDatabase, ReadDatabase}},
    {ITEM_CAPTURECARD, {WriteCapture, ReadCapture}},
    {ITEM_DESKTOPAREA, {WriteDesktop, ReadDesktop}},
    {ITEM_WEBPAGE, {WriteWebpage, ReadWebpage}},
    {ITEM_EXE, {WriteExe, ReadExe}},
};

}  // namespace

std::span<const SKindPartEntry> MediaKindParts() {
    return kParts;
}

}  // namespace showmodel::xml
