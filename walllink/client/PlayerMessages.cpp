/*
 * Turns a play request or a block of bytes into a message body for the player, and takes the
 * player's messages apart into one flat record. Field offsets are left to the shared Write and
 * Read functions; this code adds the path form, the zlib stream and the choice of reader by
 * message type. Decoding borrows the caller's payload, so the record's body pointer lasts only as
 * long as that buffer.
 */
#include "PlayerMessages.h"

#include <zlib.h>
#include <cstring>

#include "walllink/BaseSocket.h"

namespace walllink {

std::vector<uint8_t> BuildPlay(const QString& target, const QString& projectFile) {
    QString name = projectFile;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name; "D:/shows/a.prj"
    // becomes "a.prj".
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    const QString folder = target.trimmed();
    // The target is trimmed first, so one of only spaces counts as none: "a.prj" gives ".\a.prj",
    // and with target "wall" it gives ".\wall\a.prj".
    const QString path = folder.isEmpty() ? QStringLiteral(".\\") + name
                                          : QStringLiteral(".\\") + folder + QStringLiteral("\\") + name;
    return WritePlay(path);
}

bool BuildCompressed(const uint8_t* data, uint64_t size, std::vector<uint8_t>& body) {
    // Both sizes travel as 32-bit fields, so a larger input could not be described in the head.
    if (size > UINT32_MAX) return false;
    const uint64_t room = uint64_t(double(size) * 1.3 + 128);
    // The frame is the type, the two sizes and the stream; a stream that
    // cannot fit is refused before the buffer is made.
    const uint64_t most = uint64_t(CBaseSocket::kMaxFrameLength) - kTypeBytes - kCompressedHead;
    // The smaller bound sizes the buffer: for 1000 bytes room is 1428 and compressBound 1013, so
    // 1013 are taken. compress also reads this value as its output limit.
    uLongf produced = uLongf(std::min(room, uint64_t(compressBound(uLong(size)))));
    try {
        body.assign(kCompressedHead + size_t(produced), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Empty input may come with a null pointer, so compress gets a valid one; the result is still
    // a complete zlib stream.
    if (compress(body.data() + kCompressedHead, &produced, size ? data : reinterpret_cast<const Bytef*>(""),
                 uLong(size)) != Z_OK)
        return false;
    // By now produced holds the stream's real length, so the frame limit is judged on that and not
    // on the worst case.
    if (produced > most) return false;
    body.resize(kCompressedHead + size_t(produced));
    WriteCompressedHead(body.data(), uint32_t(produced), uint32_t(size));
    return true;
}

bool DecodePlayerMessage(const uint8_t* payload, int32_t length, SPlayerMessage& m) {
    // Clears what an earlier message left, since each case fills only its own fields.
    m = SPlayerMessage{};
    SPayload p;
    if (!ReadPayload(payload, length, p)) return false;
    m.type = p.type;
    m.body = p.body;
    m.bodyLength = p.length;
    switch (m.type) {
        case kMsgLogonReply: {
            SLogonReply reply;
            if (!ReadLogonReply(p.body, p.length, reply)) break;
            m.screenCount = reply.screenCount;
            std::memcpy(m.screens, reply.screens, sizeof m.screens);
            m.result = reply.result;
            m.valid = true;
            break;
        }
        case kMsgStatusRecord: {
            SStatusRecord status;
            if (!ReadStatusRecord(p.body, p.length, status)) break;
            m.record = status.record;
            m.value = status.value;
            m.valid = true;
            break;
        }
        case kMsgFileResult:
        case kMsgBlockResult:
            m.valid = ReadResult(p.body, p.length, m.result);
            break;
        case kMsgDataBlock: {
            SDataBlock block;
            // The block is only checked here; its fields are not copied, so a caller that wants
            // them reads m.body again.
            m.valid = ReadDataBlock(p.body, p.length, block);
            break;
        }
        case kMsgPlayerValues: {
            SPlayerValues values;
            if (!ReadPlayerValues(p.body, p.length, values)) break;
            m.first = values.first;
            m.second = values.second;
            m.valid = true;
            break;
        }
        case kMsgNames: {
            const QString text = ReadNames(p.body, p.length);
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            // A bar at position 0 still counts as a name, an empty one; text without a bar stays
            // valid with hasName false.
            m.hasName = bar >= 0;
            if (m.hasName) m.firstName = text.left(bar);
            m.valid = true;
            break;
        }
        case kMsgDesktopData:
            m.valid = p.length > 0;
            break;
        default:
            break;
    }
    // True means only that a type was read; an unknown type or a short body shows as valid false.
    return true;
}

}  // namespace walllink
