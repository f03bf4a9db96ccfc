// The kind parts of the items as tables. Each kind has one table that names
// every element of its part once, with the element's value form and where the
// item keeps the value; the table drives both the writer and the reader.
// Elements are written in table order and read in the same order, the order
// they stand in the file, unless a field's rule says otherwise.
#pragma once

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "PrjXml.h"

namespace showmodel::xml {

enum class ReadRule : uint8_t {
    InOrder,   // where it stands; missing or unparsable leaves the value as it was
    Required,  // where it stands; missing or unparsable fails the item
    First,     // before every other field: their setters depend on it
    Last,      // after every other field: what it falls back on is read by then
};

template <class K>
struct Field {
    const char* element;
    void (*write)(XmlOut& w, const char* element, K& k);
    // S_OK when the value was read, S_FALSE when it is missing or does not
    // parse, a failure when the item cannot be read.
    HRESULT (*read)(CXMLHelper& x, XmlNode parent, const char* element, K& k);
    ReadRule rule = ReadRule::InOrder;
};

template <class K>
using Fields = std::vector<Field<K>>;

template <class K>
Fields<K> Join(std::initializer_list<Fields<K>> parts) {
    Fields<K> all;
    for (const Fields<K>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

template <class K>
void WriteFields(XmlOut& w, K& k, const Fields<K>& fields) {
    for (const Field<K>& f : fields) f.write(w, f.element, k);
}

template <class K>
HRESULT ReadFields(CXMLHelper& x, XmlNode parent, K& k, const Fields<K>& fields) {
    for (const ReadRule pass : {ReadRule::First, ReadRule::InOrder, ReadRule::Last}) {
        for (const Field<K>& f : fields) {
            if ((f.rule == ReadRule::Required ? ReadRule::InOrder : f.rule) != pass) continue;
            const HRESULT hr = f.read(x, parent, f.element, k);
            if (LT_FAILED(hr)) return hr;
            if (hr != S_OK && f.rule == ReadRule::Required) return E_FAIL;
        }
    }
    return S_OK;
}

// A field of a record is one data member; a field of an item's face is a
// getter and a setter.
template <auto Get, class K>
auto Fetch(K& k) {
    if constexpr (std::is_member_object_pointer_v<decltype(Get)>)
        return k.*Get;
    else
        return (k.*Get)();
}
template <auto Set, class K, class V>
void Store(K& k, const V& v) {
    if constexpr (std::is_member_object_pointer_v<decltype(Set)>)
        k.*Set = v;
    else
        (k.*Set)(v);
}

// Value forms: the value's type and how an element's text holds it.
template <class V, auto PutValue, auto GetValue>
struct FormOf {
    using T = V;
    static constexpr auto Put = PutValue;
    static constexpr auto Get = GetValue;
};

// Written as a float, read back as an integer: only the whole part returns.
inline bool GetWholeFloat(CXMLHelper& x, XmlNode parent, const char* name, float& v) {
    int32_t whole;
    if (!GetInt(x, parent, name, whole)) return false;
    v = float(whole);
    return true;
}

using AsInt = FormOf<int32_t, PutInt, GetInt>;
using AsUInt = FormOf<uint32_t, PutUInt, GetUInt>;
using AsWord = FormOf<uint32_t, PutWord, GetWord>;
using AsFloat = FormOf<float, PutFloat, GetFloat>;
using AsWholeFloat = FormOf<float, PutFloat, GetWholeFloat>;
using AsText = FormOf<QString, PutText, GetText>;
using AsTime = FormOf<SYSTEMTIME, PutTime, GetTime>;

template <class K, class Form, auto Get, auto Set = Get>
Field<K> Value(const char* element, ReadRule rule = ReadRule::InOrder) {
    return {element, [](XmlOut& w, const char* name, K& k) { Form::Put(w, name, Fetch<Get>(k)); },
            [](CXMLHelper& x, XmlNode parent, const char* name, K& k) -> HRESULT {
                typename Form::T v{};
                if (!Form::Get(x, parent, name, v)) return S_FALSE;
                Store<Set>(k, v);
                return S_OK;
            },
            rule};
}

// The same field with its own reading.
template <class K>
Field<K> ReadAs(Field<K> field, decltype(Field<K>::read) read, ReadRule rule = ReadRule::InOrder) {
    field.read = read;
    field.rule = rule;
    return field;
}

// Fonts are read over the current font, so the parts the file leaves out (the
// clip precision always) keep their values.
template <class K, auto Get, auto Set>
Field<K> Font(const char* element) {
    return {element,
            [](XmlOut& w, const char* name, K& k) {
                LOGFONTW f;
                (k.*Get)(&f);
                PutFont(w, name, f);
            },
            [](CXMLHelper& x, XmlNode parent, const char* name, K& k) -> HRESULT {
                LOGFONTW f;
                (k.*Get)(&f);
                GetFont(x, parent, name, f);
                (k.*Set)(f);
                return S_OK;
            }};
}

// A name kept in a char16_t[32] member.
template <class R, auto Member>
Field<R> Name32(const char* element) {
    return {element, [](XmlOut& w, const char* name, R& r) { PutText(w, name, FromName32(r.*Member)); },
            [](CXMLHelper& x, XmlNode parent, const char* name, R& r) -> HRESULT {
                QString v;
                if (!GetText(x, parent, name, v)) return S_FALSE;
                ToName32(v, r.*Member);
                return S_OK;
            }};
}

// The item's own file source.
template <class K>
Field<K> OwnFile(const char* element) {
    return {element, [](XmlOut& w, const char* name, K& k) { PutFileSource(w, name, OwnSource(&k).Get()); },
            [](CXMLHelper& x, XmlNode parent, const char* name, K& k) -> HRESULT {
                if (auto src = OwnSource(&k)) GetFileSource(x, parent, name, src.Get());
                return S_OK;
            }};
}

// An element holding a record of the item, with the record's own table. An
// item without the record writes no element and cannot be read.
template <class K, class R, auto Locate, const Fields<R>& (*Table)()>
Field<K> Record(const char* element, ReadRule rule = ReadRule::InOrder) {
    return {element,
            [](XmlOut& w, const char* name, K& k) {
                R* r = std::invoke(Locate, k);
                if (!r || LT_FAILED(AddElement(w, name))) return;
                WriteFields(w, *r, Table());
                EndElement(w);
            },
            [](CXMLHelper& x, XmlNode parent, const char* name, K& k) -> HRESULT {
                R* r = std::invoke(Locate, k);
                if (!r) return E_FAIL;
                XmlNode el;
                if (x.GetChildNode(parent, name, &el) != S_OK) return S_FALSE;
                return ReadFields(x, el, *r, Table());
            },
            rule};
}

// A kind's table and what its reading needs beyond the fields.
template <class K>
struct KindTable {
    Fields<K> fields;
    bool readBeforeCommon = false;  // text kinds: their setters derive the duration first
    void (*afterRead)(IItem* item) = nullptr;
};

template <class K, const KindTable<K>& (*Table)()>
void WriteKind(XmlOut& w, IItem* item) {
    if (auto k = Face<K>(item)) WriteFields(w, *k, Table().fields);
}

template <class K, const KindTable<K>& (*Table)()>
HRESULT ReadKind(CXMLHelper& x, XmlNode el, IItem* item) {
    auto k = Face<K>(item);
    if (!k) return E_NOINTERFACE;
    const HRESULT hr = ReadFields(x, el, *k, Table().fields);
    if (LT_FAILED(hr)) return hr;
    if (Table().afterRead) Table().afterRead(item);
    return S_OK;
}

template <class K, const KindTable<K>& (*Table)()>
SKindPartEntry KindEntry(int32_t kind) {
    return {kind, {WriteKind<K, Table>, ReadKind<K, Table>, Table().readBeforeCommon}};
}

// Table rows: LT_FIELD for a face's getter and setter, LT_MEMBER for a
// record's data member; K names the face or record the table is of.
#define LT_FIELD(element, Form, Accessor) Value<K, As##Form, &K::Get##Accessor, &K::Set##Accessor>(element)
#define LT_MEMBER(element, Form, member) Value<K, As##Form, &K::member>(element)
#define LT_FONT(element, Accessor) Font<K, &K::Get##Accessor, &K::Set##Accessor>(element)

}  // namespace showmodel::xml
