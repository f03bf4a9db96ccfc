// Writers and readers of the project file's element tree, shared by the
// project file, the region file and the notice and score documents.
//
// Writers stream the file through CXMLStreamWriter: no document is built.
// Each writes its elements under the element the writer has open.
//
// Readers apply a value only when its element is present and its text parses
// in the value's form; a missing or unparsable value leaves the field as it
// was. Element names are the file format, misspellings included ("Visibale",
// "Alhpa", "Heigth" ...): other readers rely on them.
#pragma once

#include <QString>
#include <span>

#include "showmodel/ItemKinds.h"
#include "zk4common/XMLHelper.h"
#include "zk4common/XMLStreamWriter.h"

namespace showmodel::xml {

// Small value forms --------------------------------------------------------

using XmlOut = CXMLStreamWriter;

// Opens an element holding children; the caller ends it with EndElement or
// CloseElement once its children are in.
HRESULT AddElement(XmlOut& w, const char* name);
// Its end tag on a line of its own, children or not.
void EndElement(XmlOut& w);
// Only an element that got children is ended on a line of its own, so an
// empty "Items" or an empty root stays one empty element.
void CloseElement(XmlOut& w);

void PutInt(XmlOut& w, const char* name, int32_t v);
void PutUInt(XmlOut& w, const char* name, uint32_t v);
void PutWord(XmlOut& w, const char* name, uint32_t v);  // "0x%08X"
void PutFloat(XmlOut& w, const char* name, float v);
void PutText(XmlOut& w, const char* name, const QString& v);
void PutTime(XmlOut& w, const char* name, const SYSTEMTIME& v);
void PutFont(XmlOut& w, const char* name, const LOGFONTW& f);
// "IsRelative", "FilePath" and, when the fingerprint is not empty, "MD5".
void PutFileSource(XmlOut& w, const char* name, IFileSource* src);

// Each returns true when the value was read and applied.
bool GetInt(CXMLHelper& x, XmlNode parent, const char* name, int32_t& v);
bool GetUInt(CXMLHelper& x, XmlNode parent, const char* name, uint32_t& v);
bool GetWord(CXMLHelper& x, XmlNode parent, const char* name, uint32_t& v);
bool GetFloat(CXMLHelper& x, XmlNode parent, const char* name, float& v);
bool GetText(CXMLHelper& x, XmlNode parent, const char* name, QString& v);
bool GetTime(CXMLHelper& x, XmlNode parent, const char* name, SYSTEMTIME& v);
// Fields missing from the element keep the font's values; the face name is
// cut to 31 characters.
void GetFont(CXMLHelper& x, XmlNode parent, const char* name, LOGFONTW& f);
void GetFileSource(CXMLHelper& x, XmlNode parent, const char* name, IFileSource* src);
// The same from the file source element itself.
void ReadFileSourceElement(CXMLHelper& x, XmlNode el, IFileSource* src);
// Through a setter: applies only a value that was read.
template <class Set>
void ReadInt(CXMLHelper& x, XmlNode parent, const char* name, Set set) {
    int32_t v;
    if (GetInt(x, parent, name, v)) set(v);
}
template <class Set>
void ReadWord(CXMLHelper& x, XmlNode parent, const char* name, Set set) {
    uint32_t v;
    if (GetWord(x, parent, name, v)) set(v);
}
template <class Set>
void ReadFloat(CXMLHelper& x, XmlNode parent, const char* name, Set set) {
    float v;
    if (GetFloat(x, parent, name, v)) set(v);
}
template <class Set>
void ReadText(CXMLHelper& x, XmlNode parent, const char* name, Set set) {
    QString v;
    if (GetText(x, parent, name, v)) set(v);
}

// "X", "Y", "Width", "Height" of a rectangle element. Reading starts from
// an all-zero rectangle and is true only when "Height" was read: only then
// is the rectangle applied.
void PutRectFields(XmlOut& w, const SRegionRect& r);
bool GetRectFields(CXMLHelper& x, XmlNode rect, SRegionRect& r);

// The item's face of kind K, or null.
template <class K>
lt::ComPtr<K> Face(IItem* item) {
    lt::ComPtr<K> k;
    item->QueryInterface(K::Iid(), k.PutVoid());
    return k;
}
// The item's own file source, or null.
inline lt::ComPtr<IFileSource> OwnSource(IFileItem* f) {
    lt::ComPtr<IFileSource> src;
    if (f) f->GetFileSource(src.Put());
    return src;
}

// A name held in a char16_t[32] record field: at most 31 characters.
QString FromName32(const char16_t* name);
void ToName32(const QString& text, char16_t* name);

// Tree ------------------------------------------------------------------------

// Writes the children of the open "Region" element (Id ... Rect, then Items
// unless withoutItems) and closes it.
HRESULT WriteRegionInto(XmlOut& w, IRegion* region, bool withoutItems);
// Reads a "Region" element into region: values replace the region's, items
// are appended. A failing item fails the region.
HRESULT ReadRegionFrom(CXMLHelper& x, XmlNode el, IRegion* region);

// Kind parts --------------------------------------------------------------------

using KindWriter = void (*)(XmlOut& w, IItem* node);
// Fails only on a missing required element or a document failure.
using KindReader = HRESULT (*)(CXMLHelper& x, XmlNode item, IItem* node);

struct SKindPart {
    KindWriter write = nullptr;
    KindReader read = nullptr;
    bool readBeforeCommon = false;  // text kinds: their setters derive the duration first
};

struct SKindPartEntry {
    int32_t kind;
    SKindPart part;
};

// The kind part of a kind from 2 to 99; null for a kind that has none.
const SKindPart* KindPartOf(int32_t kind);

// Registered by the media and text kind-part files.
std::span<const SKindPartEntry> MediaKindParts();
std::span<const SKindPartEntry> TextKindParts();

}  // namespace showmodel::xml
