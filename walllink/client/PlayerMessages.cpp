#include "PlayerMessages.h"

#include <zlib.h>
#include <cstring>

#include "lt/endian.h"
#include "walllink/BaseSocket.h"

namespace walllink {

namespace {

void PutText(uint8_t* field, int width, const QString& text) {
    const int n = std::min<int>(int(text.size()), width - 1);
    for (int i = 0; i < n; ++i) lt::WriteLE16(field + 2 * i, text.at(i).unicode());
}

}  // namespace

std::vector<uint8_t> BuildLogon(const GUID& entry, const QString& name, const QString& user,
                                const QString& password) {
    std::vector<uint8_t> b(kLogonBodySize, 0);
    lt::WriteLE16(b.data(), kLogonBodySize);
    std::memcpy(b.data() + 2, lt::GuidToBytes(entry).data(), 16);
    PutText(b.data() + 18, kTextField, name);
    PutText(b.data() + 146, kTextField, user);
    PutText(b.data() + 274, kTextField, password);
    return b;
}

std::vector<uint8_t> BuildPlay(const QString& target, const QString& projectFile) {
    QString name = projectFile;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString folder = target.trimmed();
    const QString path = folder.isEmpty() ? QStringLiteral(".\\") + name
                                          : QStringLiteral(".\\") + folder + QStringLiteral("\\") + name;
    std::vector<uint8_t> b(kPathField * 2, 0);
    PutText(b.data(), kPathField, path);
    return b;
}

std::vector<uint8_t> BuildCommand(const GUID& command, const uint8_t* data, int32_t n) {
    std::vector<uint8_t> b(22 + size_t(n), 0);
    std::memcpy(b.data() + 2, lt::GuidToBytes(command).data(), 16);
    lt::WriteLE32(b.data() + 18, uint32_t(n));
    if (n > 0) std::memcpy(b.data() + 22, data, size_t(n));
    return b;
}

bool BuildCompressed(const uint8_t* data, uint64_t size, std::vector<uint8_t>& body) {
    if (size > UINT32_MAX) return false;
    const uint64_t room = uint64_t(double(size) * 1.3 + 128);
    // The frame is the type, the two sizes and the stream; a stream that
    // cannot fit is refused before the buffer is made.
    const uint64_t most = uint64_t(CBaseSocket::kMaxFrameLength) - 2 - 8;
    uLongf produced = uLongf(std::min(room, uint64_t(compressBound(uLong(size)))));
    try {
        body.assign(8 + size_t(produced), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (compress(body.data() + 8, &produced, size ? data : reinterpret_cast<const Bytef*>(""), uLong(size)) !=
        Z_OK)
        return false;
    if (produced > most) return false;
    body.resize(8 + size_t(produced));
    lt::WriteLE32(body.data(), uint32_t(produced));
    lt::WriteLE32(body.data() + 4, uint32_t(size));
    return true;
}

bool DecodePlayerMessage(const uint8_t* payload, int32_t length, SPlayerMessage& m) {
    m = SPlayerMessage{};
    if (!payload || length < 2) return false;
    m.type = lt::ReadLE16(payload);
    m.body = payload + 2;
    m.bodyLength = length - 2;
    const uint8_t* b = m.body;
    const int32_t n = m.bodyLength;
    switch (m.type) {
        case kMsgLogonReply:
            if (n < 74) break;
            m.screenCount = lt::ReadLE32(b + 2);
            for (int i = 0; i < 8; ++i) {
                m.screens[i][0] = int32_t(lt::ReadLE32(b + 6 + 8 * i));
                m.screens[i][1] = int32_t(lt::ReadLE32(b + 10 + 8 * i));
            }
            m.result = int32_t(lt::ReadLE32(b + 70));
            m.valid = true;
            break;
        case kMsgStatusRecord:
            if (n < 22) break;
            m.record = lt::GuidFromBytes(b + 2);
            m.value = lt::ReadLE32(b + 18);
            m.valid = true;
            break;
        case kMsgFileResult:
        case kMsgBlockResult:
            if (n < 4) break;
            m.result = int32_t(lt::ReadLE32(b));
            m.valid = true;
            break;
        case kMsgDataBlock:
            if (n < 28 || lt::ReadLE32(b + 20) > uint32_t(n - 28)) break;
            m.valid = true;
            break;
        case kMsgPlayerValues:
            if (n < 10) break;
            m.first = lt::ReadLE32(b + 2);
            m.second = lt::ReadLE32(b + 6);
            m.valid = true;
            break;
        case kMsgNames: {
            // The text ends at its zero or at the end of the payload.
            QString text;
            for (int32_t i = 0; i + 1 < n; i += 2) {
                const char16_t c = lt::ReadLE16(b + i);
                if (c == 0) break;
                text.append(QChar(c));
            }
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            m.hasName = bar >= 0;
            if (m.hasName) m.firstName = text.left(bar);
            m.valid = true;
            break;
        }
        case kMsgDesktopData:
            m.valid = n > 0;
            break;
        default:
            break;
    }
    return true;
}

}  // namespace walllink
