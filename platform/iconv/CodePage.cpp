/*
 * Converts text between numbered code pages and UTF-16 through iconv, putting a replacement where
 * input cannot be converted instead of failing. Both directions resolve the number, turn it into
 * an iconv name, borrow a descriptor cached for the calling thread and let Run drive the loop,
 * with a callback that writes the replacement and says how far to skip. The default code page is
 * one atomic value for the whole process, taken from the environment at first use and replaceable
 * later.
 */
#include "ltplatform/iconv/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

static_assert(std::endian::native == std::endian::little, "UTF-16LE buffers are used as char16_t");

namespace lt::codepage {
namespace {

constexpr const char* kEnvName = "LUMENTIDE_ANSI_CODEPAGE";

// An unknown number still gets a name, and whether it is supported is settled only when iconv_open
// is tried with it.
std::string IconvName(uint32_t cp) {
    switch (cp) {
        case 65001:
            return "UTF-8";
        case 1200:
            return "UTF-16LE";
        case 1201:
            return "UTF-16BE";
        case 20127:
            return "ASCII";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 51932:
            return "EUC-JP";
        case 51949:
            return "EUC-KR";
        case 54936:
            return "GB18030";
        case 936:
            return "CP936";
        case 950:
            return "CP950";
        case 932:
            return "CP932";
        case 949:
            return "CP949";
        default:
            break;
    }
    // 28591 becomes ISO-8859-1 and 28605 becomes ISO-8859-15.
    if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
    return "CP" + std::to_string(cp);
}

// Opening a conversion descriptor is costly (glibc loads a module for most
// code pages, and unloads it at the close) and its state is not shareable
// between threads: each thread keeps the descriptors it opened, and a use
// starts from the initial state.
iconv_t CachedDescriptor(const std::string& to, const std::string& from) {
    // Failed opens are stored as well, so an unsupported pair is tried once per thread. The
    // destructor runs at thread exit and skips those entries.
    struct Cache {
        std::unordered_map<std::string, iconv_t> open;
        ~Cache() {
            for (const auto& entry : open)
                if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
        }
    };
    thread_local Cache cache;
    // The separator keeps pairs apart that would otherwise join into the same text.
    const std::string key = to + '\n' + from;
    auto it = cache.open.find(key);
    if (it == cache.open.end()) it = cache.open.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
    return it->second;
}

// Borrows the descriptor and never closes it. Two converters for the same pair on one thread share
// its state, so their use must not overlap.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : m_cd(CachedDescriptor(to, from)) {
        if (Ok()) Reset();
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }
    // With all buffers null, iconv returns to its initial state and writes nothing.
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// Runs iconv over the whole input; onBad is called at an input position that
// cannot be converted and returns how many input bytes to skip after it has
// appended its replacement.
template <class Out, class OnBad>
bool Run(Converter& cv, const char* in, size_t size, Out& out, OnBad onBad) {
    using Unit = typename Out::value_type;
    char buf[4096];
    auto flush = [&](char* end) {
        size_t n = size_t(end - buf);
        size_t units = n / sizeof(Unit);
        size_t at = out.size();
        out.resize(at + units);
        std::memcpy(out.data() + at, buf, units * sizeof(Unit));
    };
    char* src = const_cast<char*>(in);
    size_t left = size;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cv.Get(), &src, &left, &dst, &room);
        // iconv has moved src and left even when it stopped early, so what it did convert is
        // appended now, ahead of any replacement.
        flush(dst);
        if (r != size_t(-1)) continue;
        // The buffer was merely full: the next pass goes on with the rest.
        if (errno == E2BIG) continue;
        if (errno == EILSEQ || errno == EINVAL) {
            // EILSEQ marks a sequence that cannot be converted, EINVAL one cut off by the end of
            // the input. The callback has to return at least 1, or the loop would meet the same
            // position for ever.
            size_t skip = onBad(src, left, errno == EINVAL);
            // Keeps left, which is unsigned, from wrapping below zero.
            if (skip > left) skip = left;
            src += skip;
            left -= skip;
            cv.Reset();
            continue;
        }
        return false;
    }
    char* dst = buf;
    size_t room = sizeof buf;
    // A null input makes iconv write what it still holds, such as the closing shift sequence of a
    // stateful encoding.
    iconv(cv.Get(), nullptr, nullptr, &dst, &room);
    flush(dst);
    return true;
}

}  // namespace

namespace {

// 0 and anything above 65535 fall back to UTF-8.
uint32_t Checked(unsigned long codePage) {
    return codePage == 0 || codePage > 0xFFFF ? kUtf8 : uint32_t(codePage);
}

// The whole value must be a decimal number: "1252" is taken, while "1252x" or an empty value means
// UTF-8.
uint32_t FromEnvironment() {
    const char* v = std::getenv(kEnvName);
    if (!v || !*v) return kUtf8;
    char* end = nullptr;
    unsigned long cp = std::strtoul(v, &end, 10);
    return *end != '\0' ? kUtf8 : Checked(cp);
}

// The local static is set up once, even with several threads arriving together. Later changes to
// the environment have no effect.
std::atomic<uint32_t>& Held() {
    static std::atomic<uint32_t> held{FromEnvironment()};
    return held;
}

}  // namespace

uint32_t AnsiCodePage() {
    // Relaxed order is enough, as no other data depends on this number.
    return Held().load(std::memory_order_relaxed);
}

void SetAnsiCodePage(uint32_t codePage) {
    Held().store(Checked(codePage), std::memory_order_relaxed);
}

// Three values stand for the current default. Other numbers pass through unchecked.
uint32_t Resolve(uint32_t codePage) {
    if (codePage == 0 || codePage == 3 || codePage == 0xFFFFFFFF) return AnsiCodePage();
    return codePage;
}

bool IsSupported(uint32_t codePage) {
    // Tries only the direction towards UTF-16. The descriptor stays cached for a following
    // ToUtf16.
    Converter cv("UTF-16LE", IconvName(Resolve(codePage)));
    return cv.Ok();
}

bool ToUtf16(const char* bytes, size_t size, uint32_t codePage, std::u16string& out) {
    out.clear();
    Converter cv("UTF-16LE", IconvName(Resolve(codePage)));
    // Tested before the empty input, so an unsupported page fails even when there is no text.
    if (!cv.Ok()) return false;
    if (!bytes || size == 0) return true;
    return Run(cv, bytes, size, out, [&](const char*, size_t left, bool incomplete) -> size_t {
        out.push_back(u'\uFFFD');
        // A cut-off tail gives one replacement for all that is left. A bad byte is skipped alone,
        // so "a\xFFb" in UTF-8 becomes a, U+FFFD, b.
        return incomplete ? left : 1;
    });
}

bool FromUtf16(const char16_t* text, size_t size, uint32_t codePage, std::string& out, bool* usedDefault) {
    out.clear();
    if (usedDefault) *usedDefault = false;
    uint32_t cp = Resolve(codePage);
    Converter cv(IconvName(cp), "UTF-16LE");
    if (!cv.Ok()) return false;
    if (!text || size == 0) return true;
    const bool utf8 = cp == kUtf8;
    // iconv counts bytes, hence two for each UTF-16 unit.
    return Run(cv, reinterpret_cast<const char*>(text), size * 2, out,
               [&](const char* at, size_t left, bool) -> size_t {
                   if (usedDefault) *usedDefault = true;
                   if (utf8) {
                       // These are the three UTF-8 bytes of U+FFFD.
                       out += "\xEF\xBF\xBD";
                   } else {
                       out.push_back(kDefaultChar);
                   }
                   // A surrogate pair is one character: skip both units.
                   if (left >= 4) {
                       char16_t hi, lo;
                       std::memcpy(&hi, at, 2);
                       std::memcpy(&lo, at + 2, 2);
                       // U+1F600 is D83D DE00 and yields one replacement in a page without it. A
                       // lone D83D before "A" skips one unit, so the "A" is kept.
                       if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000) return 4;
                   }
                   return left >= 2 ? 2 : left;
               });
}

}  // namespace lt::codepage
