// What the coefficient files share: whole-file reads, atomic writes, text in
// the C locale whatever the user's, and the compressed envelope.
#pragma once

#include <locale.h>
#include <QByteArray>
#include <QString>
#include <clocale>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lt/hresult.h"

namespace zk4coef {

// No exception leaves the maps: an allocation that fails answers
// 0xE0830006 and the map stays as it was.
template <class F>
HRESULT Guard(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Numbers are read and written with a '.' decimal point while it lives.
class CCLocale {
public:
    CCLocale() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(0))) {
        if (m_c) m_old = uselocale(m_c);
    }
    ~CCLocale() {
        if (m_c) {
            uselocale(m_old);
            freelocale(m_c);
        }
    }
    CCLocale(const CCLocale&) = delete;
    CCLocale& operator=(const CCLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_old = locale_t(0);
};

// Reads into a map of its own and takes it only when the whole read
// succeeded (the version field never changes, so a new map has it too).
template <class Map, class Read>
HRESULT ReadReplacing(Map& map, Read&& read) noexcept {
    return Guard([&]() -> HRESULT {
        Map fresh;
        const HRESULT hr = read(fresh);
        if (LT_SUCCEEDED(hr)) map = std::move(fresh);
        return hr;
    });
}

QString PathOf(const char* path);
// False when the file cannot be opened.
bool ReadWhole(const char* path, QByteArray& out);
// 0, or failure when the file cannot be written.
HRESULT WriteWhole(const char* path, const QByteArray& content, HRESULT failure);
// The lines of a text, without their CR LF or LF.
std::vector<std::string> Lines(const QByteArray& text);
// printf into a std::string (C locale held by the caller).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

using Signature = uint8_t[16];
extern const Signature kColourBinary;
extern const Signature kChromaBinary;
extern const Signature k3Floats;
extern const Signature k3Bytes;
extern const Signature k9Floats;

// Writes signature, version 1, width, height and the zlib stream of raw.
HRESULT WriteCompressed(const char* path, const Signature& signature, int width, int height,
                        const std::vector<uint8_t>& raw);
// Reads a compressed file of its kind into raw (width x height x record bytes).
HRESULT ReadCompressed(const char* path, const Signature& signature, size_t record, int& width, int& height,
                       std::vector<uint8_t>& raw);

// Tagged text: 0 and the data lines, 0xE0830008 or 0xE083000A. sizeLines
// gets the two lines after "[Zk4COEF20]" (empty for the other tags).
HRESULT ReadTagged(const char* path, std::vector<std::string>& data, std::vector<std::string>& sizeLines);
// One data line: x, y and nine values.
bool ParsePixelLine(const std::string& line, int& a, int& b, float* v);

}  // namespace zk4coef
