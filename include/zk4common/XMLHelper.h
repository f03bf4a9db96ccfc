// CXMLHelper: the one wrapper through which the system's XML files and texts
// are created, loaded, walked, changed and saved.
//
// Every operation returns a status: S_OK, S_FALSE when nothing was found or
// nothing had to be done, a negative value on failure. In this order:
// E_FAIL without a document, E_POINTER for a null node, name or required out
// pointer, S_FALSE (output untouched) for a missing child or attribute, E_FAIL
// (output untouched) for a text that does not convert.
//
// Value forms, the same for element texts, node texts and attributes:
//   text      as given (a null const char* is the empty text)
//   int32_t   "%d"; a leading decimal integer, no digits is a failure
//   uint32_t  selector 0 "0%o", 1 "%u", 2 "0x%08X"; read in the selector's
//             form; any other selector writes the empty text and reads nothing
//   bool      exactly "true" / "false"
//   double    six decimals ("1.500000"); float is widened; locale-independent
//   int64_t   signed decimal
//   GUID      8-4-4-4-12 upper-case hex, no braces; a text that is no GUID
//             reads as the zero GUID and still succeeds
//   FILETIME  "YYYY-MM-DD hh:mm:ss", no time-zone change, milliseconds dropped
//
// Nodes are pugixml handles into the helper's document: they stay valid while
// a helper holding that document lives. Copies of a helper share one document.
// A document is used by one thread at a time, whichever helper reads it:
// looking up a child by name remembers, for the last few elements asked
// about, how far their children were walked; any change made through a
// helper forgets it.
#pragma once

#include <pugixml.hpp>

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lt/compat.h"
#include "lt/guid.h"
#include "lt/hresult.h"
#include "zk4common_export.h"

using XmlNode = pugi::xml_node;
using XmlAttribute = pugi::xml_attribute;

class ZK4COMMON_EXPORT CXMLHelper {
public:
    enum WordForm { kOctal = 0, kDecimal = 1, kHex = 2 };

    CXMLHelper();
    CXMLHelper(const CXMLHelper& other);
    CXMLHelper& operator=(const CXMLHelper& other);
    ~CXMLHelper();

    // Document ----------------------------------------------------------------
    // A new document: the "xml" declaration (null: version="1.0" encoding="utf-8")
    // and the root element. Replaces any document held. Null root name: E_POINTER.
    HRESULT CreateXmlDom(const char* declaration, const char* rootName, XmlNode* root);
    // Keeps whitespace-only text, so indentation read in survives the next save.
    // E_FAIL when a document is held already; S_FALSE for a missing or broken
    // file (the helper then holds an empty document). A declaration naming an
    // encoding other than UTF-8 or UTF-16 is read in that encoding, and the
    // document then declares UTF-8; one not known is a file that cannot be
    // read (a line on standard error says which).
    HRESULT Load(const QString& path, XmlNode* root = nullptr);
    // Drops whitespace-only text. S_FALSE when a document is held or the text
    // does not parse.
    HRESULT LoadXMLString(const QString& xml, XmlNode* root = nullptr);
    // Writes atomically in the declaration's encoding (UTF-8 unless it names UTF-16).
    HRESULT Save(const QString& path) const;
    HRESULT GetXMLString(QString* xml) const;
    HRESULT GetXMLRoot(XmlNode* root) const;
    // S_FALSE when there was no document.
    HRESULT Close();

    // Children ----------------------------------------------------------------
    HRESULT GetChildNode(XmlNode node, const char* name, XmlNode* child) const;
    // list may be null when only the count is wanted.
    HRESULT GetChildNodeList(XmlNode node, const char* name, std::vector<XmlNode>* list,
                             int32_t* count = nullptr) const;
    HRESULT RemoveChildNode(XmlNode node, const char* name);
    HRESULT RemoveChildNodeList(XmlNode node, const char* name);
    // Appends the indentation for the parent's depth, then the new element
    // with its value. namespaceUri may be null.
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, const QString& value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, const char* value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, int32_t value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, uint32_t value,
                            int form, XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, bool value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, double value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, float value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, int64_t value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, const GUID& value,
                            XmlNode* child = nullptr);
    HRESULT InsertChildNode(XmlNode parent, const char* name, const char* namespaceUri, const FILETIME& value,
                            XmlNode* child = nullptr);
    // Closing indentation, so that the node's end tag stands on a line of its own.
    HRESULT EndAddChild(XmlNode node);

    // Values --------------------------------------------------------------------
#define ZK4_XML_VALUE_OPS(Type)                                                                        \
    HRESULT GetChildValue(XmlNode node, const char* childName, Type* value) const;                     \
    HRESULT GetNodeValue(XmlNode node, Type* value) const;                                             \
    HRESULT SetNodeValue(XmlNode node, Type value);                                                    \
    HRESULT InsertAttribute(XmlNode node, const char* name, Type value, XmlAttribute* attr = nullptr); \
    HRESULT GetAttribute(XmlNode node, const char* name, Type* value) const;
    ZK4_XML_VALUE_OPS(QString)
    ZK4_XML_VALUE_OPS(int32_t)
    ZK4_XML_VALUE_OPS(bool)
    ZK4_XML_VALUE_OPS(double)
    ZK4_XML_VALUE_OPS(float)
    ZK4_XML_VALUE_OPS(int64_t)
    ZK4_XML_VALUE_OPS(GUID)
    ZK4_XML_VALUE_OPS(FILETIME)
#undef ZK4_XML_VALUE_OPS
    HRESULT GetChildValue(XmlNode node, const char* childName, uint32_t* value, int form) const;
    HRESULT GetNodeValue(XmlNode node, uint32_t* value, int form) const;
    HRESULT SetNodeValue(XmlNode node, uint32_t value, int form);
    HRESULT InsertAttribute(XmlNode node, const char* name, uint32_t value, int form,
                            XmlAttribute* attr = nullptr);
    HRESULT GetAttribute(XmlNode node, const char* name, uint32_t* value, int form) const;
    HRESULT SetNodeValue(XmlNode node, const char* value);
    HRESULT InsertAttribute(XmlNode node, const char* name, const char* value, XmlAttribute* attr = nullptr);

protected:
    HRESULT AppendIndent(XmlNode node);
    // Raw texts: the whole text content of an element, an attribute's value.
    // The text points into the document, or into scratch when it had to be
    // gathered from several nodes; it lives until either changes.
    HRESULT GetChildValueImpl(XmlNode node, const char* childName, std::string& scratch,
                              const char** text) const;
    HRESULT GetAttributeImpl(XmlNode node, const char* name, const char** text) const;
    HRESULT GetNodeValueImpl(XmlNode node, std::string& scratch, const char** text) const;
    HRESULT SetNodeValueImpl(XmlNode node, const char* text);
    HRESULT InsertChildNodeImpl(XmlNode parent, const char* name, const char* namespaceUri, const char* text,
                                XmlNode* child);
    HRESULT InsertAttributeImpl(XmlNode node, const char* name, const char* text, XmlAttribute* attr);

private:
    struct SDocument;
    std::shared_ptr<SDocument> m_doc;
};
