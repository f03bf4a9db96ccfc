/*
 * Streams an XML document into an atomic file while the caller is still producing it. Begin opens
 * the file and the root element; OpenChildNode and CloseChildNode push and pop m_open, the stack
 * of unclosed elements, while the InsertChildNode overloads turn a value into text for Leaf. A
 * start tag stays without its '>' until a first child or the close decides how it ends. A failure
 * stored in m_status is sticky: later calls return it and write nothing more to the file. The root
 * must be closed like any other element before Commit, or the file is discarded.
 */
#include "zk4common/XMLStreamWriter.h"

#include <array>
#include <cstring>

#include "XMLText.h"
#include "ltplatform/atomicfile/atomicfile.h"

using namespace zk4xml;

namespace {

// Written out whenever this much is waiting: the file grows while the rest
// is made, and no copy of the whole text is ever held.
constexpr size_t kFlushAt = size_t(1) << 20;

// What pugixml escapes in element text: &, <, > and the control characters
// but tab, line feed and carriage return; NUL ends the text.
constexpr std::array<bool, 256> kSpecial = [] {
    // NUL is below 32, so it is marked too, and that is what stops the scan in AppendEscaped at
    // the end of the text.
    std::array<bool, 256> t{};
    for (int c = 0; c < 32; ++c) t[size_t(c)] = c != '\t' && c != '\n' && c != '\r';
    t['&'] = t['<'] = t['>'] = true;
    return t;
}();

void AppendEscaped(std::string& out, const char* s) {
    for (;;) {
        // Plain bytes are copied as one run. The cast keeps bytes of 0x80 and up from becoming
        // negative indexes, so UTF-8 sequences pass through unchanged.
        const char* run = s;
        while (!kSpecial[static_cast<unsigned char>(*s)]) ++s;
        out.append(run, size_t(s - run));
        const auto c = static_cast<unsigned char>(*s);
        switch (c) {
            case 0:
                return;
            case '&':
                out.append("&amp;", 5);
                break;
            case '<':
                out.append("&lt;", 4);
                break;
            case '>':
                out.append("&gt;", 4);
                break;
            default: {
                // Two digits are enough because only values below 32 get here: 27 gives "&#27;"
                // and 1 gives "&#01;".
                const char ref[5] = {'&', '#', char('0' + c / 10), char('0' + c % 10), ';'};
                out.append(ref, 5);
            }
        }
        ++s;
    }
}

}  // namespace

CXMLStreamWriter::CXMLStreamWriter() = default;
CXMLStreamWriter::~CXMLStreamWriter() = default;

HRESULT CXMLStreamWriter::Begin(const QString& path, const char* rootName) {
    if (m_file) return E_FAIL;
    if (path.isNull() || !rootName) return E_POINTER;
    if (!IsXmlName(rootName)) return E_INVALIDARG;
    // Held locally until Open succeeds, so a failed Begin leaves the writer as it was and can be
    // tried again.
    auto file = std::make_unique<lt::CAtomicFile>();
    const HRESULT hr = file->Open(path);
    if (LT_FAILED(hr)) return hr;
    m_file = std::move(file);
    m_status = S_OK;
    // The size is checked after an element is added, so the spare room lets the last one overshoot
    // kFlushAt without a reallocation.
    m_buffer.reserve(kFlushAt + 4096);
    m_buffer.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<");
    m_buffer.append(rootName);
    m_open.push_back({rootName, false});
    return S_OK;
}

void CXMLStreamWriter::Indent(size_t depth) {
    m_buffer.append(zk4xml::Indent(depth, m_scratch), 2 + depth);
}

// The parent's start tag is finished by its first child.
bool CXMLStreamWriter::StartChild(const char* name) {
    if (LT_FAILED(m_status)) return false;
    if (m_open.empty() || !name) {
        m_status = E_POINTER;
        return false;
    }
    if (!IsXmlName(name)) {
        m_status = E_INVALIDARG;
        return false;
    }
    SOpen& parent = m_open.back();
    if (!parent.hasChildren) m_buffer.push_back('>');
    parent.hasChildren = true;
    // The depth is the number of open elements: a child of the root gets 1, hence 3 bytes of
    // indent.
    Indent(m_open.size());
    m_buffer.push_back('<');
    m_buffer.append(name);
    return true;
}

HRESULT CXMLStreamWriter::Leaf(const char* name, const char* text) {
    if (!StartChild(name)) return m_status;
    if (!*text) {
        m_buffer.append("/>", 2);
    } else {
        m_buffer.push_back('>');
        AppendEscaped(m_buffer, text);
        m_buffer.append("</", 2);
        m_buffer.append(name);
        m_buffer.push_back('>');
    }
    if (m_buffer.size() >= kFlushAt) Flush();
    return m_status;
}

// Runs the write only while m_status is good, which also keeps a null m_file from being used;
// after a failure the pending text is just dropped.
void CXMLStreamWriter::Flush() {
    if (LT_SUCCEEDED(m_status) && !m_file->Write(m_buffer.data(), m_buffer.size())) m_status = E_FAIL;
    m_buffer.clear();
}

HRESULT CXMLStreamWriter::InsertChildNode(const char* name, const QString& value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, const char* value) {
    return Leaf(name, value ? value : "");
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, int32_t value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, uint32_t value, int form) {
    return Leaf(name, FormatWord(value, form).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, bool value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, double value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, float value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, int64_t value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, const GUID& value) {
    return Leaf(name, Format(value).c_str());
}
HRESULT CXMLStreamWriter::InsertChildNode(const char* name, const FILETIME& value) {
    std::string text;
    // An unformattable time is refused before anything is appended and without touching m_status,
    // so the writer stays usable. After an earlier failure the formatting is skipped and Leaf
    // returns that first error.
    if (LT_SUCCEEDED(m_status) && !Format(value, text)) return E_INVALIDARG;
    return Leaf(name, text.c_str());
}

HRESULT CXMLStreamWriter::OpenChildNode(const char* name) {
    if (!StartChild(name)) return m_status;
    m_open.push_back({name, false});
    return S_OK;
}

// Puts the coming end tag on its own line, indented like its start tag. Call it after the last
// child and before CloseChildNode; without it the end tag directly follows the last child. An
// element with no children then closes as a start and end tag pair instead of "/>".
HRESULT CXMLStreamWriter::EndAddChild() {
    if (LT_FAILED(m_status)) return m_status;
    if (m_open.empty()) return E_FAIL;
    SOpen& el = m_open.back();
    if (!el.hasChildren) m_buffer.push_back('>');
    el.hasChildren = true;
    Indent(m_open.size() - 1);
    return S_OK;
}

HRESULT CXMLStreamWriter::CloseChildNode() {
    if (LT_FAILED(m_status)) return m_status;
    if (m_open.empty()) return E_FAIL;
    // A copy, since pop_back would leave a reference dangling.
    const SOpen el = m_open.back();
    m_open.pop_back();
    if (!el.hasChildren) {
        m_buffer.append("/>", 2);
    } else {
        m_buffer.append("</", 2);
        m_buffer.append(el.name);
        m_buffer.push_back('>');
    }
    if (m_buffer.size() >= kFlushAt) Flush();
    return S_OK;
}

bool CXMLStreamWriter::HasChildren() const {
    return !m_open.empty() && m_open.back().hasChildren;
}

HRESULT CXMLStreamWriter::Commit() {
    if (!m_file) return m_status;
    if (LT_SUCCEEDED(m_status) && !m_open.empty()) m_status = E_FAIL;
    m_buffer.append("\r\n", 2);
    Flush();
    HRESULT hr = m_status;
    if (LT_SUCCEEDED(hr)) hr = m_file->Commit();
    m_file.reset();  // uncommitted: the temporary goes
    // After a success the status becomes E_FAIL, so further calls are refused until Begin starts a
    // new document.
    m_status = LT_SUCCEEDED(hr) ? E_FAIL : hr;
    m_open.clear();
    m_buffer.clear();
    return hr;
}
