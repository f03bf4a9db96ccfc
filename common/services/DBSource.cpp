/*
 * Holds the settings of one database source in fixed character fields and turns them into a byte
 * image of fixed size and back. The setters and getters convert between QString and the ANSI bytes
 * of the fields through Store and Load. WriteImage and ReadImage share one set of offsets, which
 * FieldBytes uses too, so a change to the layout has to be made in all three. The password and the
 * connect text's secret part are written sealed, behind a mark in the reserved bytes.
 */
#include "zk4common/DBSource.h"

#include <QDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lt/endian.h"
#include "ltplatform/protect/protect.h"
#include "zk4common/AnsiText.h"

namespace {

using lt::ansi::FromAnsi;
using lt::ansi::ToAnsi;

// A fixed field: the converted bytes whole when they fit, else their first
// bytes; always terminated inside the field.
template <size_t N>
void Store(char (&field)[N], const QString& text) {
    const std::string bytes = ToAnsi(text);
    // The whole field is cleared first because WriteImage copies fields at full size: without it
    // the tail of a longer earlier text would go into the image.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N - 1));
}

template <size_t N>
QString Load(const char (&field)[N]) {
    return FromAnsi(field, strnlen(field, N));
}

// Layout of the sealed secrets in the reserved bytes: a mark, then for the
// password and the connect text's password attribute a 16-bit length and the
// sealed bytes each.
constexpr size_t kReserved = 1256;
// ReadImage looks for sealed secrets only behind this mark; without it the reserved bytes are
// ignored.
constexpr char kSecretMark[4] = {'L', 'T', 'S', 'K'};

}  // namespace

CDBSource::CDBSource() {
    std::memset(m_szFilePath, 0, sizeof m_szFilePath);
    std::memset(m_szIpAddress, 0, sizeof m_szIpAddress);
    std::memset(m_szDBName, 0, sizeof m_szDBName);
    std::memset(m_szDSNName, 0, sizeof m_szDSNName);
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    std::memset(m_szPsw, 0, sizeof m_szPsw);
}

void CDBSource::SetAbsolutePath(const QString& text) {
    Store(m_szFilePath, text);
    m_bRelativePath = 0;
}

void CDBSource::SetRelativePath(const QString& text) {
    Store(m_szFilePath, text);
    m_bRelativePath = 1;
}

void CDBSource::SetIpAddress(const QString& text) {
    Store(m_szIpAddress, text);
}
void CDBSource::SetDBName(const QString& text) {
    Store(m_szDBName, text);
}
void CDBSource::SetDSNName(const QString& text) {
    Store(m_szDSNName, text);
}
void CDBSource::SetUserName(const QString& text) {
    Store(m_szUserName, text);
}
void CDBSource::SetPsw(const QString& text) {
    Store(m_szPsw, text);
}

QString CDBSource::GetIpAddress() const {
    return Load(m_szIpAddress);
}
QString CDBSource::GetDBName() const {
    return Load(m_szDBName);
}
QString CDBSource::GetDSNName() const {
    return Load(m_szDSNName);
}
QString CDBSource::GetUserNameW() const {
    return Load(m_szUserName);
}
QString CDBSource::GetPsw() const {
    return Load(m_szPsw);
}

// An absolute entry is returned untouched, which matters because it may be a connect text and no
// path. A relative one is resolved against folder with backslashes turned: "..\data\a.mdb" in
// "/work/job" gives "/work/data/a.mdb".
QString CDBSource::GetFilePath(const QString& folder) const {
    const QString path = Load(m_szFilePath);
    if (!m_bRelativePath) return path;
    QString rel = path;
    rel.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(folder).filePath(rel));
}

// The field that starts at this offset of the image, or null for an offset where no text field
// starts. The pointer goes into the object itself and lasts no longer than it.
const char* CDBSource::FieldBytes(size_t offset) const {
    switch (offset) {
        case 4:
            return m_szFilePath;
        case 776:
            return m_szIpAddress;
        case 808:
            return m_szDBName;
        case 936:
            return m_szDSNName;
        case 1064:
            return m_szUserName;
        case 1192:
            return m_szPsw;
        default:
            return nullptr;
    }
}

// The image is built in a local buffer and copied out at the end, so a failed Protect or secrets
// too long for the reserved bytes leave the caller's image as it was.
HRESULT CDBSource::WriteImage(uint8_t (&image)[kImageSize]) const {
    uint8_t out[kImageSize] = {};
    lt::WriteLE32(out, uint32_t(m_nDBType));
    std::memcpy(out + 4, m_szFilePath, sizeof m_szFilePath);
    lt::WriteLE32(out + 772, uint32_t(m_bRelativePath));
    std::memcpy(out + 776, m_szIpAddress, sizeof m_szIpAddress);
    std::memcpy(out + 808, m_szDBName, sizeof m_szDBName);
    std::memcpy(out + 936, m_szDSNName, sizeof m_szDSNName);
    std::memcpy(out + 1064, m_szUserName, sizeof m_szUserName);
    // m_szPsw stays zero: the password is kept sealed in the reserved bytes.
    const QByteArray secrets[2] = {QByteArray(m_szPsw, qsizetype(strnlen(m_szPsw, sizeof m_szPsw))),
                                   m_connectSecret};
    size_t at = kReserved + sizeof kSecretMark;
    bool any = false;
    for (const QByteArray& plain : secrets) {
        // An empty secret still writes its length, 0, so that the second one is found after it.
        QByteArray sealed;
        if (!plain.isEmpty()) {
            HRESULT hr = lt::protect::Protect(plain, sealed);
            if (LT_FAILED(hr)) return hr;
            any = true;
        }
        if (at + 2 + size_t(sealed.size()) > kImageSize) return E_INVALIDARG;
        lt::WriteLE16(out + at, uint16_t(sealed.size()));
        std::memcpy(out + at + 2, sealed.constData(), size_t(sealed.size()));
        at += 2 + size_t(sealed.size());
    }
    if (any)
        std::memcpy(out + kReserved, kSecretMark, sizeof kSecretMark);
    else
        std::memset(out + kReserved, 0, kImageSize - kReserved);
    std::memcpy(image, out, kImageSize);
    return S_OK;
}

HRESULT CDBSource::ReadImage(const uint8_t* image, size_t size) {
    if (!image || size < kImageSize) return E_INVALIDARG;
    // Everything is read into a separate object and assigned at the end; an image that is null or
    // too short leaves this one unchanged.
    CDBSource s;
    s.m_nDBType = int32_t(lt::ReadLE32(image));
    std::memcpy(s.m_szFilePath, image + 4, sizeof s.m_szFilePath);
    s.m_bRelativePath = int32_t(lt::ReadLE32(image + 772));
    std::memcpy(s.m_szIpAddress, image + 776, sizeof s.m_szIpAddress);
    std::memcpy(s.m_szDBName, image + 808, sizeof s.m_szDBName);
    std::memcpy(s.m_szDSNName, image + 936, sizeof s.m_szDSNName);
    std::memcpy(s.m_szUserName, image + 1064, sizeof s.m_szUserName);
    std::memcpy(s.m_szPsw, image + 1192, sizeof s.m_szPsw);
    // Texts from a file end inside their field.
    for (char* f : {s.m_szFilePath + sizeof s.m_szFilePath, s.m_szIpAddress + sizeof s.m_szIpAddress,
                    s.m_szDBName + sizeof s.m_szDBName, s.m_szDSNName + sizeof s.m_szDSNName,
                    s.m_szUserName + sizeof s.m_szUserName, s.m_szPsw + sizeof s.m_szPsw})
        f[-1] = 0;
    if (std::memcmp(image + kReserved, kSecretMark, sizeof kSecretMark) == 0) {
        size_t at = kReserved + sizeof kSecretMark;
        QByteArray opened[2];
        for (QByteArray& plain : opened) {
            // A length that points past the image ends the reading, and the secrets not reached
            // stay empty.
            if (at + 2 > kImageSize) break;
            const size_t n = lt::ReadLE16(image + at);
            if (at + 2 + n > kImageSize) break;
            if (n) {
                const QByteArray sealed(reinterpret_cast<const char*>(image + at + 2), qsizetype(n));
                lt::protect::Unprotect(sealed, plain);
            }
            at += 2 + n;
        }
        // An opened password replaces the one from the plain field; when there is none, the
        // field's own bytes stay.
        if (!opened[0].isEmpty()) {
            std::memset(s.m_szPsw, 0, sizeof s.m_szPsw);
            std::memcpy(s.m_szPsw, opened[0].constData(),
                        std::min(size_t(opened[0].size()), sizeof s.m_szPsw - 1));
        }
        s.m_connectSecret = opened[1];
    }
    *this = s;
    return S_OK;
}
