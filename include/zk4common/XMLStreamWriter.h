// CXMLStreamWriter: an XML file written as it is made, with no document in
// memory. The bytes are those CXMLHelper::Save writes for a document built
// with CXMLHelper::CreateXmlDom(nullptr, ...), InsertChildNode and
// EndAddChild in the same order: the declaration, CR LF and tab indentation,
// the value forms and pugixml's escapes.
//
// Elements nest: OpenChildNode starts an element under the one opened last
// and CloseChildNode ends it. The file is replaced atomically: until Commit
// succeeds it stays as it was, and a writer destroyed before Commit leaves it
// so. The first failure (a write, a bad name) sticks: every later call returns
// it and writes nothing, and Commit returns it. One thread at a time; names
// must stay valid until their element is closed.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lt/compat.h"
#include "lt/guid.h"
#include "lt/hresult.h"
#include "zk4common_export.h"

namespace lt {
class CAtomicFile;
}

class ZK4COMMON_EXPORT CXMLStreamWriter {
public:
    CXMLStreamWriter();
    CXMLStreamWriter(const CXMLStreamWriter&) = delete;
    CXMLStreamWriter& operator=(const CXMLStreamWriter&) = delete;
    ~CXMLStreamWriter();

    // Opens the file (E_POINTER for a null path, E_ACCESSDENIED as
    // lt::WriteFileAtomically), writes the declaration and opens the root.
    // E_INVALIDARG for a root name that is no XML name; E_FAIL when begun.
    HRESULT Begin(const QString& path, const char* rootName);

    // An element with its value under the element opened last, after the
    // indentation for its depth; an empty text makes an empty element. The
    // value forms are CXMLHelper's; a FILETIME that is no date writes nothing
    // and returns E_INVALIDARG, as the helper does.
    HRESULT InsertChildNode(const char* name, const QString& value);
    HRESULT InsertChildNode(const char* name, const char* value);
    HRESULT InsertChildNode(const char* name, int32_t value);
    HRESULT InsertChildNode(const char* name, uint32_t value, int form);
    HRESULT InsertChildNode(const char* name, bool value);
    HRESULT InsertChildNode(const char* name, double value);
    HRESULT InsertChildNode(const char* name, float value);
    HRESULT InsertChildNode(const char* name, int64_t value);
    HRESULT InsertChildNode(const char* name, const GUID& value);
    HRESULT InsertChildNode(const char* name, const FILETIME& value);

    // An element that holds children, after the indentation for its depth.
    HRESULT OpenChildNode(const char* name);
    // The closing indentation of the element opened last, as
    // CXMLHelper::EndAddChild: its end tag then stands on a line of its own.
    HRESULT EndAddChild();
    // Ends the element opened last: one empty element when nothing was
    // written into it. E_FAIL when none is open.
    HRESULT CloseChildNode();
    // Whether anything (an element or the closing indentation) was written
    // into the element opened last.
    bool HasChildren() const;

    // Writes what is left, syncs and renames over the file: S_OK or the first
    // failure. Every element, the root included, must be closed (E_FAIL
    // otherwise, the file then stays as it was). The writer is done either way.
    HRESULT Commit();

private:
    HRESULT Leaf(const char* name, const char* text);
    bool StartChild(const char* name);
    void Indent(size_t depth);
    void Flush();

    struct SOpen {
        const char* name;
        bool hasChildren;
    };
    std::unique_ptr<lt::CAtomicFile> m_file;
    std::string m_buffer;
    std::string m_scratch;
    std::vector<SOpen> m_open;
    HRESULT m_status = E_FAIL;  // until Begin
};
