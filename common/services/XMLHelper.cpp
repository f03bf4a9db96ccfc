/*
 * Wraps a pugixml document in calls that return HRESULT codes and convert between text and typed
 * values. A typed read fetches raw text through one of the Impl methods and hands it to a Parse
 * overload; a typed write formats first and then goes through an Impl method that changes the
 * tree. Two caches live beside the document, one for finding children by name and one for node
 * depths, and methods that add or remove nodes must clear what they make stale. Indentation is
 * stored as real text nodes, so saving writes the tree without adding any formatting. Document and
 * caches are shared by copies of a helper.
 */
#include "zk4common/XMLHelper.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "XMLText.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "ltplatform/iconv/CodePage.h"

namespace zk4xml {

// Element and attribute names must make well-formed output: pugixml itself
// writes whatever name it is given.
bool IsXmlName(const char* name) {
    if (!name || !*name) return false;
    // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case form, so one range
    // test covers both.
    auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    const auto first = static_cast<unsigned char>(*name);
    // Bytes from 0x80 up are parts of UTF-8 sequences and pass unchecked. A digit, a dot or a
    // hyphen is allowed later in the name but not first: "a1" passes, "1a" does not.
    if (!(letter(first) || first == '_' || first == ':' || first >= 0x80)) return false;
    for (const char* p = name + 1; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.' ||
              c >= 0x80))
            return false;
    }
    return true;
}

}  // namespace zk4xml

using namespace zk4xml;

namespace {

// The text of every descendant in document order. A walk, not recursion:
// a file nested a million levels deep must not exhaust the stack.
void CollectText(pugi::xml_node node, std::string& out) {
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) {
            out += cur.value();
        } else if (cur.type() == pugi::node_element && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching the starting node again means its
        // whole subtree is done; its own siblings are never visited.
        while (!cur.next_sibling()) {
            cur = cur.parent();
            if (cur == node) return;
        }
        cur = cur.next_sibling();
    }
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return p;
}

// A leading, optionally signed integer of at most maxChars characters (0: no
// limit), as a scanf conversion reads it; false when no digit comes.
bool ScanInteger(const char*& p, int base, int maxChars, int64_t lo, int64_t hi, int64_t& out) {
    p = SkipBlanks(p);
    const char* limit = maxChars > 0 ? p + maxChars : nullptr;
    bool negative = false;
    if ((*p == '-' || *p == '+') && (!limit || p < limit)) negative = *p++ == '-';
    uint64_t value = 0;
    bool any = false, overflow = false;
    for (; *p && (!limit || p < limit); ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        // Letters are read as digits first and then held against the base, so in base 10 an "a"
        // ends the number.
        if (d >= base) break;
        any = true;
        // Stops growing well before 64 bits run out: from at most 2^40, one more step in base 16
        // stays below 2^45. The digits that follow are still consumed, and the result is refused.
        // Values limited to 32 bits never get this far.
        if (value > (uint64_t(1) << 40))
            overflow = true;
        else
            value = value * uint64_t(base) + uint64_t(d);
    }
    if (!any || overflow) return false;
    const int64_t v = negative ? -int64_t(value) : int64_t(value);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

namespace zk4xml {

// ---- formats ----------------------------------------------------------------

std::string Format(const QString& v) {
    return v.toStdString();
}
std::string Format(int32_t v) {
    return std::to_string(v);
}
std::string Format(bool v) {
    return v ? "true" : "false";
}
// Six digits after the point, so 1.5 becomes "1.500000". The largest double has 309 digits before
// the point, which fits the buffer, and to_chars does not depend on the locale.
std::string Format(double v) {
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}
std::string Format(float v) {
    return Format(double(v));
}
std::string Format(int64_t v) {
    return std::to_string(v);
}
std::string Format(const GUID& v) {
    return lt::GuidToString(v);
}
// The prefix is what ParseWord later insists on: 8 becomes "010" in octal and 255 becomes
// "0x000000FF" in hex. An unknown form gives an empty text.
std::string FormatWord(uint32_t v, int form) {
    char buf[32];
    switch (form) {
        case CXMLHelper::kOctal:
            std::snprintf(buf, sizeof buf, "0%o", v);
            return buf;
        case CXMLHelper::kDecimal:
            std::snprintf(buf, sizeof buf, "%u", v);
            return buf;
        case CXMLHelper::kHex:
            std::snprintf(buf, sizeof buf, "0x%08X", v);
            return buf;
        default:
            return {};
    }
}
// The only format that can fail: a time that cannot be converted leaves out unchanged. Fractions
// of a second are not written.
bool Format(const FILETIME& v, std::string& out) {
    SYSTEMTIME st;
    if (!lt::FileTimeToSystemTime(v, st)) return false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    out = buf;
    return true;
}

}  // namespace zk4xml

namespace {

// ---- parses: S_OK with out set, or E_FAIL with out untouched ----------------

HRESULT Parse(const char* s, QString& out) {
    out = QString::fromUtf8(s);
    return S_OK;
}
// Text behind the number is ignored, so "12px" reads as 12, while a number outside 32 bits fails.
HRESULT Parse(const char* s, int32_t& out) {
    const char* p = s;
    int64_t v;
    if (!ScanInteger(p, 10, 0, INT32_MIN, INT32_MAX, v)) return E_FAIL;
    out = int32_t(v);
    return S_OK;
}
// An exact, case-sensitive match without trimming: "True", "1" or a blank in front all fail.
HRESULT Parse(const char* s, bool& out) {
    if (std::strcmp(s, "true") == 0)
        out = true;
    else if (std::strcmp(s, "false") == 0)
        out = false;
    else
        return E_FAIL;
    return S_OK;
}
// A decimal number as scanf reads it: leading blanks and one optional sign.
// from_chars takes no '+', and it reports a value outside T's range, which
// no cast could then make fit.
template <class T>
HRESULT ParseNumber(const char* s, T& out) {
    const char* p = SkipBlanks(s);
    // The plus is skipped only when no second sign follows, so "+5" reads as 5 while "+-5" still
    // fails.
    if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
    T v;
    auto r = std::from_chars(p, p + std::strlen(p), v);
    // Reaching the end of the text is not required; what follows the number is ignored.
    if (r.ec != std::errc() || r.ptr == p) return E_FAIL;
    out = v;
    return S_OK;
}
HRESULT Parse(const char* s, double& out) {
    return ParseNumber(s, out);
}
HRESULT Parse(const char* s, float& out) {
    return ParseNumber(s, out);
}
HRESULT Parse(const char* s, int64_t& out) {
    return ParseNumber(s, out);
}
// Reads the groups 8-4-4-4-12 as eleven hex fields: the third array holds the separator expected
// after each field, with 0 for none. The fourth group is two byte fields with a hyphen behind the
// second, and the last group is six byte fields. A brace in front counts as bad text, since the
// first field must start with a digit.
HRESULT Parse(const char* s, GUID& out) {
    static const int widths[11] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
    static const char after[11] = {'-', '-', '-', 0, '-', 0, 0, 0, 0, 0, 0};
    uint32_t f[11];
    const char* p = s;
    bool ok = true;
    for (int i = 0; i < 11 && ok; ++i) {
        int64_t v;
        ok = ScanInteger(p, 16, widths[i], 0, INT64_MAX, v);
        f[i] = uint32_t(v);
        if (ok && after[i]) ok = *p++ == after[i];
    }
    GUID g{};
    if (ok) {
        g.Data1 = f[0];
        g.Data2 = uint16_t(f[1]);
        g.Data3 = uint16_t(f[2]);
        for (int i = 0; i < 8; ++i) g.Data4[i] = uint8_t(f[3 + i]);
    }
    out = g;  // a text that is no GUID reads as the zero GUID
    return S_OK;
}
// Widths are upper limits, so "7:5:9" is as good a time as "07:05:09". Any run of blanks, even
// none, may stand between day and hour, whereas the other separators must match exactly.
HRESULT Parse(const char* s, FILETIME& out) {
    static const int widths[6] = {4, 2, 2, 2, 2, 2};
    static const char after[6] = {'-', '-', ' ', ':', ':', 0};
    int64_t f[6];
    const char* p = s;
    for (int i = 0; i < 6; ++i) {
        if (!ScanInteger(p, 10, widths[i], -999, 9999, f[i])) return E_FAIL;
        if (after[i] == ' ')
            p = SkipBlanks(p);
        else if (after[i] && *p++ != after[i]) {
            return E_FAIL;
        }
    }
    // A sign is accepted while scanning, so negative parts have to be turned away here, before the
    // casts to unsigned would make large numbers of them.
    for (int64_t v : f)
        if (v < 0) return E_FAIL;
    SYSTEMTIME st;
    st.wYear = uint16_t(f[0]);
    st.wMonth = uint16_t(f[1]);
    st.wDay = uint16_t(f[2]);
    st.wHour = uint16_t(f[3]);
    st.wMinute = uint16_t(f[4]);
    st.wSecond = uint16_t(f[5]);
    FILETIME ft;
    // The conversion also judges the calendar: parts that form no valid time are refused, and out
    // keeps its value.
    if (!lt::SystemTimeToFileTime(st, ft)) return E_FAIL;
    out = ft;
    return S_OK;
}
// Reads what FormatWord writes for the same form. The digit after a prefix is tested by hand,
// because ScanInteger would also take blanks or a sign there: "017" gives 15 and "0x1F" gives 31,
// but a lone "0" is no octal text.
HRESULT ParseWord(const char* s, int form, uint32_t& out) {
    const char* p = s;
    int64_t v;
    switch (form) {
        case CXMLHelper::kOctal:
            if (*p != '0') return E_FAIL;
            ++p;
            if (*p < '0' || *p > '7') return E_FAIL;
            if (!ScanInteger(p, 8, 0, 0, UINT32_MAX, v)) return E_FAIL;
            break;
        case CXMLHelper::kDecimal:
            // Negative text is accepted and wraps in the cast, so "-1" reads as 4294967295.
            if (!ScanInteger(p, 10, 0, -int64_t(UINT32_MAX), UINT32_MAX, v)) return E_FAIL;
            break;
        case CXMLHelper::kHex:
            if (p[0] != '0' || p[1] != 'x') return E_FAIL;
            p += 2;
            if (!std::isxdigit(static_cast<unsigned char>(*p))) return E_FAIL;
            if (!ScanInteger(p, 16, 0, 0, UINT32_MAX, v)) return E_FAIL;
            break;
        default:
            return S_OK;  // no form: nothing read, value untouched
    }
    out = uint32_t(v);
    return S_OK;
}

// Everything a document holds comes in, so that a document loaded and saved
// again loses nothing: comments, processing instructions and the doctype too.
constexpr unsigned kParseWhole = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                 pugi::parse_pi | pugi::parse_doctype;

// pugixml writer collecting into the bytes that are written out.
struct BytesWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// Ancestors of the last few nodes of the document written into, so that
// indenting a new child does not walk up to the document each time. Nodes
// of another document are counted and never kept: that document's changes
// would not clear them.
class CDepths {
public:
    // Ancestors up to and with the document node; ours tells whether the
    // node belongs to this document.
    size_t Of(pugi::xml_node document, pugi::xml_node node, bool* ours = nullptr) {
        size_t steps = 0;
        for (pugi::xml_node p = node; p; p = p.parent(), ++steps) {
            size_t known = 0;
            if (p == document || Find(p, known)) {
                if (ours) *ours = true;
                // With steps at 0 the node was found in the entries itself, so storing it again
                // would only push out another one.
                if (steps > 0) Remember(node, known + steps);
                return known + steps;
            }
        }
        if (ours) *ours = false;
        // The climb ran past the other document's own node, which steps has counted too; taking
        // one off gives the same measure as above.
        return steps > 0 ? steps - 1 : 0;
    }
    // The eight entries form a ring, and the oldest is overwritten. The depth must be right when
    // given, as it is not checked again.
    void Remember(pugi::xml_node node, size_t depth) {
        m_entries[m_next] = {node, depth};
        m_next = (m_next + 1) % std::size(m_entries);
    }
    // A removed node's memory may come back as another node.
    void Clear() {
        for (SEntry& e : m_entries) e.node = {};
    }

private:
    struct SEntry {
        pugi::xml_node node;
        size_t depth = 0;
    };
    bool Find(pugi::xml_node node, size_t& depth) const {
        for (const SEntry& e : m_entries)
            if (e.node == node) {
                depth = e.depth;
                return true;
            }
        return false;
    }
    SEntry m_entries[8];
    size_t m_next = 0;
};

}  // namespace

namespace zk4xml {

// A line end and depth tabs.
const char* Indent(size_t depth, std::string& scratch) {
    static const std::vector<std::string> common = [] {
        std::vector<std::string> v;
        for (size_t d = 0; d <= 32; ++d) v.push_back("\r\n" + std::string(d, '\t'));
        return v;
    }();
    if (depth < common.size()) return common[depth].c_str();
    scratch = "\r\n" + std::string(depth, '\t');
    return scratch.c_str();
}

}  // namespace zk4xml

namespace {

// Children of an element found by name, walking its children at most once.
// Readers ask an element for its 20 to 60 fields one by one, mostly in the
// order they were written; child() walks from the first child each time,
// which made reading an element quadratic in its size. Here a lookup goes
// on from where the last walk stopped, remembering the names it passes, so
// a field asked for again, out of order or not there at all is answered
// from what was passed. The answer is child()'s: the first node of that
// name. The last few elements asked about keep their walk, so a reader may
// step into a child element and back.
class CChildIndex {
public:
    // Null when the parent has no such child. Parents of another document
    // are searched directly: that document's changes would not clear this.
    pugi::xml_node Find(pugi::xml_node document, pugi::xml_node parent, const char* name) {
        SEntry* e = *name ? EntryFor(document, parent) : nullptr;
        if (!e) return parent.child(name);
        const uint32_t h = Hash(name);
        // A clear bit proves that the name was not among those passed, and the list need not be
        // searched. A set bit may come from another name, hence the full comparison.
        if (e->Seen(h)) {
            for (size_t i = 0; i < e->hashes.size(); ++i)
                if (e->hashes[i] == h && std::strcmp(e->nodes[i].name(), name) == 0) return e->nodes[i];
        }
        // Goes on where the last walk stopped. With children A, B and C, asking for B records A
        // and B; asking for A is then answered from the record, and asking for C takes one more
        // step. Once next is null, unknown names cost only the bit test.
        while (e->next) {
            const pugi::xml_node c = e->next;
            // Moved on before the node is examined, so that a return from inside the loop leaves
            // the walk ready for the next call.
            e->next = c.next_sibling();
            const char* n = c.name();
            if (!*n) continue;  // text between the elements
            const uint32_t ch = Hash(n);
            e->Add(ch, c);
            if (ch == h && std::strcmp(n, name) == 0) return c;
        }
        return {};
    }
    // Every change to the document may add, move or free children.
    void Clear() {
        for (SEntry& e : m_entries) e.parent = {};
    }

private:
    struct SEntry {
        pugi::xml_node parent;
        pugi::xml_node next;  // the first child not walked yet
        uint64_t used = 0;
        uint64_t seen[4] = {};  // a bit per hash of the names passed
        // In document order; kept between parents: no allocation once grown.
        std::vector<uint32_t> hashes;
        std::vector<pugi::xml_node> nodes;

        // Bits 6 and 7 of the hash choose one of four words and the low six bits a position in it,
        // 256 bits in all. Add must use the same split.
        bool Seen(uint32_t h) const { return seen[(h >> 6) & 3] >> (h & 63) & 1; }
        void Add(uint32_t h, pugi::xml_node node) {
            seen[(h >> 6) & 3] |= uint64_t(1) << (h & 63);
            hashes.push_back(h);
            nodes.push_back(node);
        }
    };

    static uint32_t Hash(const char* name) {
        uint32_t h = 2166136261u;
        for (const char* p = name; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
        // Folds high bits into the low ones, since the bit table looks at the lowest eight only.
        return h ^ (h >> 15);
    }

    // Returns the entry for this parent, taking over the least recently used one if there is none.
    // The clock rises with each call and stamps the entry used, so the smallest stamp marks the
    // one to give up. Null means the parent belongs to another document.
    SEntry* EntryFor(pugi::xml_node document, pugi::xml_node parent) {
        ++m_clock;
        SEntry* oldest = &m_entries[0];
        for (SEntry& e : m_entries) {
            if (e.parent == parent) {
                e.used = m_clock;
                return &e;
            }
            if (e.used < oldest->used) oldest = &e;
        }
        if (parent.root() != document) return nullptr;
        // The walk starts afresh; bits or nodes left from the previous parent would give answers
        // from the wrong element.
        oldest->parent = parent;
        oldest->next = parent.first_child();
        oldest->used = m_clock;
        std::fill(std::begin(oldest->seen), std::end(oldest->seen), 0);
        oldest->hashes.clear();
        oldest->nodes.clear();
        return oldest;
    }

    SEntry m_entries[4];
    uint64_t m_clock = 0;
};

}  // namespace

// The document with the index of its children; copies of a helper share both.
struct CXMLHelper::SDocument : pugi::xml_document {
    CChildIndex children;
    CDepths depths;
};

// ---- document ------------------------------------------------------------------

CXMLHelper::CXMLHelper() = default;
// A copy shares the tree, so a change made through one helper shows in the other, and the caches
// stay right because they sit in the shared document.
CXMLHelper::CXMLHelper(const CXMLHelper& other) = default;
CXMLHelper& CXMLHelper::operator=(const CXMLHelper& other) = default;
CXMLHelper::~CXMLHelper() = default;

// Unlike Load and LoadXMLString, this replaces a document already held, but only once the new one
// is complete; on an error the old one stays.
HRESULT CXMLHelper::CreateXmlDom(const char* declaration, const char* rootName, XmlNode* root) {
    if (!rootName) return E_POINTER;
    if (!IsXmlName(rootName)) return E_INVALIDARG;
    auto doc = std::make_shared<SDocument>();
    const std::string decl =
        std::string("<?xml ") + (declaration ? declaration : "version=\"1.0\" encoding=\"utf-8\"") + "?>";
    // A declaration alone parses as "no document element": that is expected here.
    const pugi::xml_parse_result parsed =
        doc->load_string(decl.c_str(), pugi::parse_default | pugi::parse_declaration);
    // The text must have produced exactly one node, the declaration. An argument that ends the
    // declaration early and brings further nodes is refused.
    if ((parsed.status != pugi::status_ok && parsed.status != pugi::status_no_document_element) ||
        doc->first_child().type() != pugi::node_declaration || doc->first_child().next_sibling())
        return E_FAIL;
    pugi::xml_node r = doc->append_child(rootName);
    if (!r) return E_OUTOFMEMORY;
    m_doc = std::move(doc);
    if (root) *root = r;
    return S_OK;
}

namespace {

// The code page of an encoding an XML declaration names; 0 for one unknown.
uint32_t CodePageOfEncoding(QByteArray name) {
    name = name.toLower().replace('_', '-');
    static const struct {
        const char* name;
        uint32_t codePage;
    } kNames[] = {{"gb2312", 936},      {"gbk", 936},       {"cp936", 936},       {"x-gbk", 936},
                  {"windows-936", 936}, {"gb18030", 54936}, {"big5", 950},        {"cp950", 950},
                  {"shift-jis", 932},   {"sjis", 932},      {"windows-31j", 932}, {"cp932", 932},
                  {"euc-jp", 51932},    {"euc-kr", 949},    {"cp949", 949},       {"ks-c-5601-1987", 949},
                  {"koi8-r", 20866},    {"koi8-u", 21866},  {"us-ascii", 20127},  {"ascii", 20127},
                  {"latin1", 28591}};
    for (const auto& n : kNames)
        if (name == n.name) return n.codePage;
    for (const char* prefix : {"windows-", "cp"})
        if (name.startsWith(prefix)) {
            bool ok = false;
            const uint32_t cp = name.mid(qsizetype(std::strlen(prefix))).toUInt(&ok);
            if (ok && cp >= 874 && cp <= 1258) return cp;
        }
    if (name.startsWith("iso-8859-")) {
        bool ok = false;
        const uint32_t part = name.mid(9).toUInt(&ok);
        // The parts are numbered in a row from 28591, so "iso-8859-15" gives 28590 + 15 = 28605.
        if (ok && part >= 1 && part <= 16) return 28590 + part;
    }
    return 0;
}

// The encoding a file's declaration names, when the file starts with one and
// no byte-order mark; empty otherwise.
QByteArray DeclaredEncoding(QFile& file) {
    // Peeking leaves the read position at the start, which the later readAll depends on. With a
    // byte-order mark or in UTF-16 the bytes do not begin with this text, so the answer is empty
    // and detection is left to pugixml.
    const QByteArray head = file.peek(512);
    if (!head.startsWith("<?xml")) return {};
    const qsizetype end = head.indexOf("?>");
    const QByteArray decl = head.left(end < 0 ? head.size() : end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0) return {};
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n')) ++i;
    if (i >= decl.size() || decl[i] != '=') return {};
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    // Looks for the same quote character that opened the value; without a closing one within the
    // bytes peeked at, no encoding is reported.
    const qsizetype close = decl.indexOf(decl[i], i + 1);
    return close < 0 ? QByteArray() : decl.mid(i + 1, close - i - 1);
}

// An empty name counts as UTF as well, so files that declare nothing go straight to pugixml.
bool IsUtf(const QByteArray& encoding) {
    const QByteArray e = encoding.toLower();
    return e.isEmpty() || e == "utf-8" || e == "utf8" || e.startsWith("utf-16") || e == "unicode";
}

}  // namespace

// The helper holds a document as soon as the path is not null, even when the file cannot be read:
// S_FALSE then leaves an empty document, and a second Load answers E_FAIL until Close. root is set
// only on S_OK, so a caller's null node stays null.
HRESULT CXMLHelper::Load(const QString& path, XmlNode* root) {
    if (m_doc) return E_FAIL;
    if (path.isNull()) return E_POINTER;
    m_doc = std::make_shared<SDocument>();
    // A folder, device, pipe or dangling link is no document: a pipe would
    // block the open, a device never end.
    if (!QFileInfo(path).isFile()) return S_FALSE;
    // Line ends stay as read (no end-of-line folding), so CR LF indentation
    // is written back unchanged.
    const unsigned flags = (kParseWhole | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return S_FALSE;
    const QByteArray encoding = DeclaredEncoding(file);
    pugi::xml_parse_result r;
    if (IsUtf(encoding)) {
        file.close();
        r = m_doc->load_file(QFile::encodeName(path).constData(), flags);
    } else {
        // Another encoding is read as that encoding, and the document says
        // UTF-8 from then on, as it is saved.
        const uint32_t codePage = CodePageOfEncoding(encoding);
        std::u16string wide;
        const QByteArray bytes = file.readAll();
        if (codePage == 0 ||
            !lt::codepage::ToUtf16(bytes.constData(), size_t(bytes.size()), codePage, wide)) {
            std::fprintf(stderr, "%s: the encoding \"%s\" is not supported; the file is not read\n",
                         QFile::encodeName(path).constData(), encoding.constData());
            return S_FALSE;
        }
        const QByteArray utf8 = QString::fromStdU16String(wide).toUtf8();
        r = m_doc->load_buffer(utf8.constData(), size_t(utf8.size()), flags, pugi::encoding_utf8);
        // The bytes parsed are UTF-8 already; keeping the old name would make the saved file
        // declare an encoding it does not have.
        if (r && m_doc->first_child().type() == pugi::node_declaration)
            m_doc->first_child().attribute("encoding").set_value("utf-8");
    }
    if (!r || !m_doc->document_element()) {
        // A failed parse can leave part of a tree behind; the reset keeps readers from seeing it.
        m_doc->reset();
        return S_FALSE;
    }
    if (root) *root = m_doc->document_element();
    return S_OK;
}

// Builds the document on the side, so after bad text the helper is still empty and can be tried
// again. A helper that already holds a document also answers S_FALSE and keeps it.
HRESULT CXMLHelper::LoadXMLString(const QString& xml, XmlNode* root) {
    if (m_doc) return S_FALSE;
    auto doc = std::make_shared<SDocument>();
    const QByteArray utf8 = xml.toUtf8();
    const pugi::xml_parse_result r =
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), kParseWhole, pugi::encoding_utf8);
    if (!r || !doc->document_element()) return S_FALSE;
    m_doc = std::move(doc);
    if (root) *root = m_doc->document_element();
    return S_OK;
}

namespace {

// Each node at document level on a line of its own.
QByteArray Serialise(const pugi::xml_document& doc) {
    BytesWriter w;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // Raw output adds no line breaks or tabs of its own; the indentation inside the root comes
        // from the text nodes in the tree.
        n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        w.bytes.append("\r\n", 2);
    }
    return std::move(w.bytes);
}

bool DeclaresUtf16(const pugi::xml_document& doc) {
    const pugi::xml_node decl = doc.first_child();
    if (decl.type() != pugi::node_declaration) return false;
    const QString enc = QString::fromUtf8(decl.attribute("encoding").value()).toLower();
    return enc.startsWith(QLatin1String("utf-16")) || enc == QLatin1String("unicode");
}

}  // namespace

// Output is UTF-8 unless the declaration names UTF-16, so the bytes agree with what the file says
// about itself.
HRESULT CXMLHelper::Save(const QString& path) const {
    if (!m_doc) return E_FAIL;
    if (path.isNull()) return E_POINTER;
    QByteArray bytes = Serialise(*m_doc);
    if (DeclaresUtf16(*m_doc)) {
        const QString wide = QString::fromUtf8(bytes);
        // The byte-order mark comes first, then each unit with its low byte in front: "A" becomes
        // 41 00. Surrogate pairs need no special care, since QString already holds them as two
        // units.
        bytes = QByteArray("\xFF\xFE", 2);
        for (QChar c : wide) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    }
    return lt::WriteFileAtomically(path, bytes);
}

// The text carries no byte-order mark, even when the declaration names UTF-16.
HRESULT CXMLHelper::GetXMLString(QString* xml) const {
    if (!m_doc) return E_FAIL;
    if (!xml) return E_POINTER;
    *xml = QString::fromUtf8(Serialise(*m_doc));
    return S_OK;
}

HRESULT CXMLHelper::GetXMLRoot(XmlNode* root) const {
    if (!m_doc) return E_FAIL;
    if (!root) return E_POINTER;
    *root = m_doc->document_element();
    // S_FALSE is what a helper gives after a Load that could not read its file.
    return *root ? S_OK : S_FALSE;
}

HRESULT CXMLHelper::Close() {
    if (!m_doc) return S_FALSE;
    // Drops only this helper's share. Nodes handed out earlier become invalid once the last copy
    // lets go of the document.
    m_doc.reset();
    return S_OK;
}

// ---- children ------------------------------------------------------------------

HRESULT CXMLHelper::GetChildNode(XmlNode node, const char* name, XmlNode* child) const {
    if (!m_doc) return E_FAIL;
    if (!node || !name || !child) return E_POINTER;
    *child = m_doc->children.Find(*m_doc, node, name);
    return *child ? S_OK : S_FALSE;
}

HRESULT CXMLHelper::GetChildNodeList(XmlNode node, const char* name, std::vector<XmlNode>* list,
                                     int32_t* count) const {
    if (!m_doc) return E_FAIL;
    if (!node || !name || (!list && !count)) return E_POINTER;
    std::vector<XmlNode> found;
    // The index finds the first match and the sibling search does the rest in document order.
    // Finding none is still S_OK, with a count of 0 and an empty list.
    for (pugi::xml_node c = m_doc->children.Find(*m_doc, node, name); c; c = c.next_sibling(name))
        found.push_back(c);
    if (count) *count = int32_t(found.size());
    if (list) *list = std::move(found);
    return S_OK;
}

HRESULT CXMLHelper::RemoveChildNode(XmlNode node, const char* name) {
    if (!m_doc) return E_FAIL;
    if (!node || !name) return E_POINTER;
    pugi::xml_node c = node.child(name);
    if (!c) return S_FALSE;
    // Both caches are emptied before the node is freed, as either may refer to it or to something
    // below it.
    m_doc->children.Clear();
    m_doc->depths.Clear();
    return node.remove_child(c) ? S_OK : E_FAIL;
}

HRESULT CXMLHelper::RemoveChildNodeList(XmlNode node, const char* name) {
    if (!m_doc) return E_FAIL;
    if (!node || !name) return E_POINTER;
    m_doc->children.Clear();
    m_doc->depths.Clear();
    // Starts from the first child each time, because the node just removed can no longer lead to
    // its sibling. Having nothing to remove is still S_OK.
    while (pugi::xml_node c = node.child(name))
        if (!node.remove_child(c)) return E_FAIL;
    return S_OK;
}

// Adds the line break and tabs that go in front of the next child: under the root, at depth 1,
// that is one tab. The child index is cleared because a walk that had reached the end would never
// see nodes appended later; depths of existing nodes do not change.
HRESULT CXMLHelper::AppendIndent(XmlNode node) {
    if (!m_doc) return E_FAIL;
    if (!node) return E_POINTER;
    m_doc->children.Clear();
    std::string scratch;
    pugi::xml_node t = node.append_child(pugi::node_pcdata);
    return t && t.set_value(Indent(m_doc->depths.Of(*m_doc, node), scratch)) ? S_OK : E_FAIL;
}

// To be called once the last child is in. An element at depth 2 was itself indented by one tab, so
// depth - 1 tabs bring its closing tag level with its start tag.
HRESULT CXMLHelper::EndAddChild(XmlNode node) {
    if (!m_doc) return E_FAIL;
    if (!node) return E_POINTER;
    m_doc->children.Clear();
    // Ancestors below the document.
    const size_t depth = m_doc->depths.Of(*m_doc, node);
    std::string scratch;
    pugi::xml_node t = node.append_child(pugi::node_pcdata);
    return t && t.set_value(Indent(depth > 0 ? depth - 1 : 0, scratch)) ? S_OK : E_FAIL;
}

// Common end of the inserting overloads: indent, element, namespace and text, in that order,
// because the indentation must come before the element among the parent's children.
HRESULT CXMLHelper::InsertChildNodeImpl(XmlNode parent, const char* name, const char* namespaceUri,
                                        const char* text, XmlNode* child) {
    if (!m_doc) return E_FAIL;
    if (!parent || !name) return E_POINTER;
    m_doc->children.Clear();
    HRESULT hr = AppendIndent(parent);
    if (LT_FAILED(hr)) return hr;
    if (!IsXmlName(name)) return E_INVALIDARG;
    pugi::xml_node e = parent.append_child(name);
    if (!e) return E_FAIL;
    bool ours = false;
    const size_t depth = m_doc->depths.Of(*m_doc, parent, &ours);
    // Remembering the new element spares the climb when its own children are added next. In
    // another document nothing is kept, since changes there would not clear the entry.
    if (ours) m_doc->depths.Remember(e, depth + 1);
    // The namespace is left out when the parent element carries the same one itself; only the
    // parent's own attribute is looked at, not those further up.
    if (namespaceUri && *namespaceUri && std::strcmp(parent.attribute("xmlns").value(), namespaceUri) != 0)
        e.append_attribute("xmlns").set_value(namespaceUri);
    // An empty value adds no text node, so the element has no children and reads back as an empty
    // text.
    if (text && *text) e.append_child(pugi::node_pcdata).set_value(text);
    if (child) *child = e;
    return S_OK;
}

HRESULT CXMLHelper::InsertChildNode(XmlNode parent, const char* name, const char* ns, const QString& value,
                                    XmlNode* child) {
    // toStdString gives UTF-8, and the temporary lives until the call returns, by which time the
    // text is in the tree.
    return InsertChildNodeImpl(parent, name, ns, value.toStdString().c_str(), child);
}
HRESULT CXMLHelper::InsertChildNode(XmlNode parent, const char* name, const char* ns, const char* value,
                                    XmlNode* child) {
    return InsertChildNodeImpl(parent, name, ns, value ? value : "", child);
}
HRESULT CXMLHelper::InsertChildNode(XmlNode parent, const char* name, const char* ns, uint32_t value,
                                    int form, XmlNode* child) {
    return InsertChildNodeImpl(parent, name, ns, FormatWord(value, form).c_str(), child);
}

// ---- raw values ----------------------------------------------------------------

namespace {

// An element's whole text: the one text child as the document holds it, or
// the texts of all descendants gathered into scratch.
const char* TextOf(pugi::xml_node el, std::string& scratch) {
    const pugi::xml_node first = el.first_child();
    if (!first) return "";
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    scratch.clear();
    CollectText(el, scratch);
    return scratch.c_str();
}

}  // namespace

// The caller supplies scratch, because the returned text may live in it. S_FALSE, for a missing
// child, leaves the text pointer as it was.
HRESULT CXMLHelper::GetChildValueImpl(XmlNode node, const char* childName, std::string& scratch,
                                      const char** text) const {
    if (!m_doc) return E_FAIL;
    if (!node || !childName || !text) return E_POINTER;
    const pugi::xml_node c = m_doc->children.Find(*m_doc, node, childName);
    if (!c) return S_FALSE;
    *text = TextOf(c, scratch);
    return S_OK;
}

HRESULT CXMLHelper::GetAttributeImpl(XmlNode node, const char* name, const char** text) const {
    if (!m_doc) return E_FAIL;
    if (!node || !name || !text) return E_POINTER;
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return S_FALSE;
    *text = a.value();
    return S_OK;
}

HRESULT CXMLHelper::GetNodeValueImpl(XmlNode node, std::string& scratch, const char** text) const {
    if (!m_doc) return E_FAIL;
    if (!node || !text) return E_POINTER;
    // A text node answers with its own value; other nodes answer with the text gathered from below
    // them.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        *text = node.value();
    else
        *text = TextOf(node, scratch);
    return S_OK;
}

// In an element, the children are replaced by one text, so child elements are lost while
// attributes stay. Both caches go first, since removed nodes may be in them. Kinds other than
// elements and text, such as comments, are refused.
HRESULT CXMLHelper::SetNodeValueImpl(XmlNode node, const char* text) {
    if (!m_doc) return E_FAIL;
    if (!node || !text) return E_POINTER;
    m_doc->children.Clear();
    m_doc->depths.Clear();
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return node.set_value(text) ? S_OK : E_FAIL;
    if (node.type() != pugi::node_element) return E_FAIL;
    while (node.first_child()) node.remove_child(node.first_child());
    if (*text && !node.append_child(pugi::node_pcdata).set_value(text)) return E_FAIL;
    return S_OK;
}

HRESULT CXMLHelper::InsertAttributeImpl(XmlNode node, const char* name, const char* text,
                                        XmlAttribute* attr) {
    if (!m_doc) return E_FAIL;
    if (!node || !name || !text) return E_POINTER;
    if (!IsXmlName(name)) return E_INVALIDARG;
    pugi::xml_attribute a = node.attribute(name);
    // An existing attribute is overwritten instead of added a second time, as XML forbids two of
    // one name. Neither cache records attributes, so none is cleared.
    if (!a) a = node.append_attribute(name);
    if (!a || !a.set_value(text)) return E_FAIL;
    if (attr) *attr = a;
    return S_OK;
}

// ---- typed values ----------------------------------------------------------------

namespace {

// Passes on anything but S_OK unchanged, so S_FALSE for "not there" stays distinct from E_FAIL for
// "not readable". Parsing goes into a local first, and the caller's value keeps its default in
// both cases.
template <class T>
HRESULT Convert(HRESULT fetched, const char* text, T* value) {
    if (fetched != S_OK) return fetched;
    T parsed{};
    HRESULT hr = Parse(text, parsed);
    if (hr == S_OK) *value = parsed;
    return hr;
}

HRESULT ConvertWord(HRESULT fetched, const char* text, uint32_t* value, int form) {
    if (fetched != S_OK) return fetched;
    // ParseWord writes its target only after a successful read, so no local is needed; with an
    // unknown form the answer is S_OK and the value is unchanged.
    return ParseWord(text, form, *value);
}

template <class T>
bool FormatAny(const T& v, std::string& out) {
    // Chosen at compile time, because the FILETIME format returns a success flag while the others
    // return the text itself.
    if constexpr (std::is_same_v<T, FILETIME>)
        return Format(v, out);
    else {
        out = Format(v);
        return true;
    }
}

}  // namespace

// One child-inserting overload per value form.
#define ZK4_XML_INSERT_IMPL(Param)                                                                        \
    HRESULT CXMLHelper::InsertChildNode(XmlNode parent, const char* name, const char* ns, Param value,    \
                                        XmlNode* child) {                                                 \
        std::string text;                                                                                 \
        if (!FormatAny(value, text)) return m_doc ? (parent && name ? E_INVALIDARG : E_POINTER) : E_FAIL; \
        return InsertChildNodeImpl(parent, name, ns, text.c_str(), child);                                \
    }
// When a value cannot be formatted, the macro answers in the order the Impl method would: E_FAIL
// without a document, then E_POINTER, and E_INVALIDARG only when the rest was in order.
ZK4_XML_INSERT_IMPL(int32_t)
ZK4_XML_INSERT_IMPL(bool)
ZK4_XML_INSERT_IMPL(double)
ZK4_XML_INSERT_IMPL(float)
ZK4_XML_INSERT_IMPL(int64_t)
ZK4_XML_INSERT_IMPL(const GUID&)
ZK4_XML_INSERT_IMPL(const FILETIME&)
#undef ZK4_XML_INSERT_IMPL

#define ZK4_XML_VALUE_IMPL(Type)                                                                          \
    HRESULT CXMLHelper::GetChildValue(XmlNode node, const char* childName, Type* value) const {           \
        if (m_doc && node && childName && !value) return E_POINTER;                                       \
        std::string scratch;                                                                              \
        const char* text = "";                                                                            \
        const HRESULT hr = GetChildValueImpl(node, childName, scratch, &text);                            \
        return Convert(hr, text, value);                                                                  \
    }                                                                                                     \
    HRESULT CXMLHelper::GetNodeValue(XmlNode node, Type* value) const {                                   \
        if (m_doc && node && !value) return E_POINTER;                                                    \
        std::string scratch;                                                                              \
        const char* text = "";                                                                            \
        const HRESULT hr = GetNodeValueImpl(node, scratch, &text);                                        \
        return Convert(hr, text, value);                                                                  \
    }                                                                                                     \
    HRESULT CXMLHelper::GetAttribute(XmlNode node, const char* name, Type* value) const {                 \
        if (m_doc && node && name && !value) return E_POINTER;                                            \
        const char* text = "";                                                                            \
        const HRESULT hr = GetAttributeImpl(node, name, &text);                                           \
        return Convert(hr, text, value);                                                                  \
    }                                                                                                     \
    HRESULT CXMLHelper::SetNodeValue(XmlNode node, Type value) {                                          \
        std::string text;                                                                                 \
        if (!FormatAny(value, text)) return m_doc ? (node ? E_INVALIDARG : E_POINTER) : E_FAIL;           \
        return SetNodeValueImpl(node, text.c_str());                                                      \
    }                                                                                                     \
    HRESULT CXMLHelper::InsertAttribute(XmlNode node, const char* name, Type value, XmlAttribute* attr) { \
        std::string text;                                                                                 \
        if (!FormatAny(value, text)) return m_doc ? (node && name ? E_INVALIDARG : E_POINTER) : E_FAIL;   \
        return InsertAttributeImpl(node, name, text.c_str(), attr);                                       \
    }

ZK4_XML_VALUE_IMPL(QString)
ZK4_XML_VALUE_IMPL(int32_t)
ZK4_XML_VALUE_IMPL(bool)
ZK4_XML_VALUE_IMPL(double)
ZK4_XML_VALUE_IMPL(float)
ZK4_XML_VALUE_IMPL(int64_t)
ZK4_XML_VALUE_IMPL(GUID)
ZK4_XML_VALUE_IMPL(FILETIME)
#undef ZK4_XML_VALUE_IMPL

HRESULT CXMLHelper::GetChildValue(XmlNode node, const char* childName, uint32_t* value, int form) const {
    // The null value is reported only when the other arguments are in order; otherwise the Impl
    // call below gives its own error first, and the value is never touched.
    if (m_doc && node && childName && !value) return E_POINTER;
    std::string scratch;
    const char* text = "";
    const HRESULT hr = GetChildValueImpl(node, childName, scratch, &text);
    return ConvertWord(hr, text, value, form);
}
HRESULT CXMLHelper::GetNodeValue(XmlNode node, uint32_t* value, int form) const {
    if (m_doc && node && !value) return E_POINTER;
    std::string scratch;
    const char* text = "";
    const HRESULT hr = GetNodeValueImpl(node, scratch, &text);
    return ConvertWord(hr, text, value, form);
}
HRESULT CXMLHelper::GetAttribute(XmlNode node, const char* name, uint32_t* value, int form) const {
    if (m_doc && node && name && !value) return E_POINTER;
    const char* text = "";
    const HRESULT hr = GetAttributeImpl(node, name, &text);
    return ConvertWord(hr, text, value, form);
}
HRESULT CXMLHelper::SetNodeValue(XmlNode node, uint32_t value, int form) {
    // An unknown form formats to an empty text, so this empties the node instead of failing.
    return SetNodeValueImpl(node, FormatWord(value, form).c_str());
}
HRESULT CXMLHelper::InsertAttribute(XmlNode node, const char* name, uint32_t value, int form,
                                    XmlAttribute* attr) {
    return InsertAttributeImpl(node, name, FormatWord(value, form).c_str(), attr);
}
HRESULT CXMLHelper::SetNodeValue(XmlNode node, const char* value) {
    // Null is turned into an empty text and clears the node, whereas the Impl method would refuse
    // it with E_POINTER.
    return SetNodeValueImpl(node, value ? value : "");
}
HRESULT CXMLHelper::InsertAttribute(XmlNode node, const char* name, const char* value, XmlAttribute* attr) {
    // A null value likewise gives an attribute that is present but empty.
    return InsertAttributeImpl(node, name, value ? value : "", attr);
}
