// Value forms of the project documents: integers, 32-bit words, decimals,
// texts, times, fonts and file sources.
#include <cstdio>

#include "PrjXml.h"

namespace showmodel::xml {

HRESULT AddElement(CXMLHelper& x, XmlNode parent, const char* name, XmlNode* out) {
    return x.InsertChildNode(parent, name, nullptr, "", out);
}

void PutInt(CXMLHelper& x, XmlNode parent, const char* name, int32_t v) {
    x.InsertChildNode(parent, name, nullptr, v);
}
void PutUInt(CXMLHelper& x, XmlNode parent, const char* name, uint32_t v) {
    x.InsertChildNode(parent, name, nullptr, v, CXMLHelper::kDecimal);
}
void PutWord(CXMLHelper& x, XmlNode parent, const char* name, uint32_t v) {
    x.InsertChildNode(parent, name, nullptr, v, CXMLHelper::kHex);
}
void PutFloat(CXMLHelper& x, XmlNode parent, const char* name, float v) {
    x.InsertChildNode(parent, name, nullptr, v);
}
void PutText(CXMLHelper& x, XmlNode parent, const char* name, const QString& v) {
    x.InsertChildNode(parent, name, nullptr, v);
}

// The stored calendar fields as they stand: no time-zone change, and a
// record that is no valid date is still written as its fields.
void PutTime(CXMLHelper& x, XmlNode parent, const char* name, const SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    x.InsertChildNode(parent, name, nullptr, buf);
}

void PutFont(CXMLHelper& x, XmlNode parent, const char* name, const LOGFONTW& f) {
    XmlNode el;
    if (LT_FAILED(AddElement(x, parent, name, &el))) return;
    PutInt(x, el, "lfHeight", f.lfHeight);
    PutInt(x, el, "lfWidth", f.lfWidth);
    PutInt(x, el, "lfEscapement", f.lfEscapement);
    PutInt(x, el, "lfOrientation", f.lfOrientation);
    PutInt(x, el, "lfWeight", f.lfWeight);
    PutInt(x, el, "lfItalic", f.lfItalic);
    PutInt(x, el, "lfUnderline", f.lfUnderline);
    PutInt(x, el, "lfStrikeOut", f.lfStrikeOut);
    PutInt(x, el, "lfCharSet", f.lfCharSet);
    PutInt(x, el, "lfOutPrecision", f.lfOutPrecision);
    PutInt(x, el, "lfQuality", f.lfQuality);
    PutInt(x, el, "lfPitchAndFamily", f.lfPitchAndFamily);
    PutText(x, el, "lfFaceName", FromName32(f.lfFaceName));
    x.EndAddChild(el);
}

void PutFileSource(CXMLHelper& x, XmlNode parent, const char* name, IFileSource* src) {
    XmlNode el;
    if (LT_FAILED(AddElement(x, parent, name, &el))) return;
    if (src) {
        PutInt(x, el, "IsRelative", src->IsRelative());
        PutText(x, el, "FilePath", src->GetFilePath());
        const QString md5 = src->GetMD5();
        if (!md5.isEmpty()) PutText(x, el, "MD5", md5);
    }
    x.EndAddChild(el);
}

void PutRectFields(CXMLHelper& x, XmlNode rect, const SRegionRect& r) {
    PutInt(x, rect, "X", r.X);
    PutInt(x, rect, "Y", r.Y);
    PutInt(x, rect, "Width", r.Width);
    PutInt(x, rect, "Height", r.Height);
}

bool GetRectFields(CXMLHelper& x, XmlNode rect, SRegionRect& r) {
    r = SRegionRect{};
    GetInt(x, rect, "X", r.X);
    GetInt(x, rect, "Y", r.Y);
    GetInt(x, rect, "Width", r.Width);
    return GetInt(x, rect, "Height", r.Height);
}

bool GetInt(CXMLHelper& x, XmlNode parent, const char* name, int32_t& v) {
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
    if (x.GetChildValue(parent, name, &ft) != S_OK || !lt::FileTimeToSystemTime(ft, st)) return false;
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
    int n = 0;
    while (n < 31 && name[n]) ++n;
    return QString::fromUtf16(name, n);
}

void ToName32(const QString& text, char16_t* name) {
    const int n = int(std::min<qsizetype>(text.size(), 31));
    for (int i = 0; i < n; ++i) name[i] = text[i].unicode();
    for (int i = n; i < 32; ++i) name[i] = 0;
}

}  // namespace showmodel::xml
