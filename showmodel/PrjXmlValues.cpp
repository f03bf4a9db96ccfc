// Value forms of the project documents: integers, 32-bit words, decimals,
// texts, times, fonts and file sources.
#include <cstdio>

#include "PrjXml.h"

namespace showmodel::xml {

// Turns single values into child elements and back for the project's documents. The Put functions
// write under the element the writer has open, so a compound value such as a font opens its own
// element with AddElement, puts its fields and then ends it; each successful AddElement needs
// exactly one EndElement or CloseElement. The Get functions for single values look a child up by
// name and report whether it was read, which lets callers keep a default for what the file lacks.
HRESULT AddElement(XmlOut& w, const char* name) {
    return w.OpenChildNode(name);
}
void EndElement(XmlOut& w) {
    w.EndAddChild();
    w.CloseChildNode();
}
void CloseElement(XmlOut& w) {
    if (w.HasChildren()) w.EndAddChild();
    w.CloseChildNode();
}

void PutInt(XmlOut& w, const char* name, int32_t v) {
    w.InsertChildNode(name, v);
}
void PutUInt(XmlOut& w, const char* name, uint32_t v) {
    w.InsertChildNode(name, v, CXMLHelper::kDecimal);
}
// Item versions and colours use this form: 255 goes out as 0x000000FF, and GetWord asks for the
// same form.
void PutWord(XmlOut& w, const char* name, uint32_t v) {
    w.InsertChildNode(name, v, CXMLHelper::kHex);
}
void PutFloat(XmlOut& w, const char* name, float v) {
    w.InsertChildNode(name, v);
}
void PutText(XmlOut& w, const char* name, const QString& v) {
    w.InsertChildNode(name, v);
}

// The stored calendar fields as they stand: no time-zone change, and a
// record that is no valid date is still written as its fields.
void PutTime(XmlOut& w, const char* name, const SYSTEMTIME& t) {
    char buf[64];
    // The precisions pad with zeros, as in "2024-03-05 07:08:09"; milliseconds are not written.
    // The fields are 16-bit, so even six five-digit values with their five separators take 35
    // characters and fit the buffer.
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    w.InsertChildNode(name, buf);
}

void PutFont(XmlOut& w, const char* name, const LOGFONTW& f) {
    // Without an open element of its own the fields would land in the parent, so nothing is
    // written then.
    if (LT_FAILED(AddElement(w, name))) return;
    PutInt(w, "lfHeight", f.lfHeight);
    PutInt(w, "lfWidth", f.lfWidth);
    PutInt(w, "lfEscapement", f.lfEscapement);
    PutInt(w, "lfOrientation", f.lfOrientation);
    PutInt(w, "lfWeight", f.lfWeight);
    PutInt(w, "lfItalic", f.lfItalic);
    PutInt(w, "lfUnderline", f.lfUnderline);
    PutInt(w, "lfStrikeOut", f.lfStrikeOut);
    PutInt(w, "lfCharSet", f.lfCharSet);
    PutInt(w, "lfOutPrecision", f.lfOutPrecision);
    PutInt(w, "lfQuality", f.lfQuality);
    PutInt(w, "lfPitchAndFamily", f.lfPitchAndFamily);
    PutText(w, "lfFaceName", FromName32(f.lfFaceName));
    EndElement(w);
}

void PutFileSource(XmlOut& w, const char* name, IFileSource* src) {
    if (LT_FAILED(AddElement(w, name))) return;
    // A null source still gets its element, only without children. ReadFileSourceElement finds
    // nothing to apply in it and leaves its source as it was.
    if (src) {
        PutInt(w, "IsRelative", src->IsRelative());
        PutText(w, "FilePath", src->GetFilePath());
        const QString md5 = src->GetMD5();
        if (!md5.isEmpty()) PutText(w, "MD5", md5);
    }
    EndElement(w);
}

void PutRectFields(XmlOut& w, const SRegionRect& r) {
    PutInt(w, "X", r.X);
    PutInt(w, "Y", r.Y);
    PutInt(w, "Width", r.Width);
    PutInt(w, "Height", r.Height);
}

bool GetRectFields(CXMLHelper& x, XmlNode rect, SRegionRect& r) {
    // Clearing first means a missing field reads as 0, not as the caller's old value: an element
    // with only Height 50 gives 0, 0, 0, 50 and true.
    r = SRegionRect{};
    GetInt(x, rect, "X", r.X);
    GetInt(x, rect, "Y", r.Y);
    GetInt(x, rect, "Width", r.Width);
    return GetInt(x, rect, "Height", r.Height);
}

bool GetInt(CXMLHelper& x, XmlNode parent, const char* name, int32_t& v) {
    // Only S_OK counts as read; any other code, a success code such as S_FALSE included, returns
    // false.
    return x.GetChildValue(parent, name, &v) == S_OK;
}
bool GetUInt(CXMLHelper& x, XmlNode parent, const char* name, uint32_t& v) {
    return x.GetChildValue(parent, name, &v, CXMLHelper::kDecimal) == S_OK;
}
bool GetWord(CXMLHelper& x, XmlNode parent, const char* name, uint32_t& v) {
    return x.GetChildValue(parent, name, &v, CXMLHelper::kHex) == S_OK;
}
bool GetFloat(CXMLHelper& x, XmlNode parent, const char* name, float& v) {
    return x.GetChildValue(parent, name, &v) == S_OK;
}
bool GetText(CXMLHelper& x, XmlNode parent, const char* name, QString& v) {
    return x.GetChildValue(parent, name, &v) == S_OK;
}
bool GetTime(CXMLHelper& x, XmlNode parent, const char* name, SYSTEMTIME& v) {
    FILETIME ft;
    SYSTEMTIME st;
    // Both steps work on locals, so a failure in either leaves v untouched.
    if (x.GetChildValue(parent, name, &ft) != S_OK || !lt::FileTimeToSystemTime(ft, st)) return false;
    // The written form ends at whole seconds.
    st.wMilliseconds = 0;
    v = st;
    return true;
}

void GetFont(CXMLHelper& x, XmlNode parent, const char* name, LOGFONTW& f) {
    XmlNode el;
    if (x.GetChildNode(parent, name, &el) != S_OK) return;
    GetInt(x, el, "lfHeight", f.lfHeight);
    GetInt(x, el, "lfWidth", f.lfWidth);
    GetInt(x, el, "lfEscapement", f.lfEscapement);
    GetInt(x, el, "lfOrientation", f.lfOrientation);
    GetInt(x, el, "lfWeight", f.lfWeight);
    // Byte fields keep the low 8 bits of what the file holds.
    const struct {
        const char* name;
        uint8_t* field;
    } bytes[] = {{"lfItalic", &f.lfItalic},
                 {"lfUnderline", &f.lfUnderline},
                 {"lfStrikeOut", &f.lfStrikeOut},
                 {"lfCharSet", &f.lfCharSet},
                 {"lfOutPrecision", &f.lfOutPrecision},
                 {"lfQuality", &f.lfQuality},
                 {"lfPitchAndFamily", &f.lfPitchAndFamily}};
    for (const auto& b : bytes) {
        int32_t v;
        // 256 is stored as 0 and -1 as 255.
        if (GetInt(x, el, b.name, v)) *b.field = uint8_t(v & 0xFF);
    }
    QString face;
    if (GetText(x, el, "lfFaceName", face)) ToName32(face, f.lfFaceName);
}

void GetFileSource(CXMLHelper& x, XmlNode parent, const char* name, IFileSource* src) {
    XmlNode el;
    if (!src || x.GetChildNode(parent, name, &el) != S_OK) return;
    ReadFileSourceElement(x, el, src);
}

void ReadFileSourceElement(CXMLHelper& x, XmlNode el, IFileSource* src) {
    if (!src || !el) return;
    int32_t relative;
    // A flag: any other value than 0 is relative, as naming a path keeps it.
    if (GetInt(x, el, "IsRelative", relative)) src->SetRelative(relative != 0 ? 1 : 0);
    // The flag has to be settled before the path, because it picks the setter: 1 sends the path to
    // SetRelativePath, 0 to SetFilePath.
    QString path;
    if (GetText(x, el, "FilePath", path)) {
        // Without "IsRelative" the flag the source already has decides.
        if (src->IsRelative())
            src->SetRelativePath(path);
        else
            src->SetFilePath(path);
    }
    QString md5;
    if (GetText(x, el, "MD5", md5)) src->SetMD5(md5);
}

QString FromName32(const char16_t* name) {
    // Stops at the first null or after 31 units, so an array without a terminator is not read past
    // its end.
    int n = 0;
    while (n < 31 && name[n]) ++n;
    return QString::fromUtf16(name, n);
}

void ToName32(const QString& text, char16_t* name) {
    // Zeros fill all that the text does not use, so name is terminated and keeps nothing of its
    // old content: "Arial" gives 5 units and 27 zeros. A longer text is cut to 31 units, which
    // leaves the last place for the null.
    const int n = int(std::min<qsizetype>(text.size(), 31));
    for (int i = 0; i < n; ++i) name[i] = text[i].unicode();
    for (int i = n; i < 32; ++i) name[i] = 0;
}

}  // namespace showmodel::xml
