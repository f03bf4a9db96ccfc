/*
 * Packs and unpacks the bodies of the messages exchanged with the player, in little-endian fields
 * at fixed offsets. Writers build a zeroed buffer and fill it in, so gaps and text tails go out as
 * zeros. Readers check the length before reading a field and accept a longer body, ignoring the
 * rest. Where a body carries variable data, its reader returns a pointer into the caller's buffer
 * instead of a copy, so that buffer must outlive the result. ReadPayload comes first on receipt:
 * it splits off the type by which the caller picks the body's reader.
 */
#include "walllink/PlayerProtocol.h"

#include <algorithm>
#include <cstring>

#include "lt/endian.h"

namespace walllink {

namespace {

// Body offsets of the fields each message holds.
constexpr int kLogonEntry = 2, kLogonName = 18, kLogonUser = 146, kLogonPassword = 274;
// Offset 2 leaves room for the leading u16; the GUID's 16 bytes then end at 18, where the count
// starts.
constexpr int kCommandGuid = 2, kCommandCount = 18;
constexpr int kCompressedSize = 0, kCompressedOriginal = 4;
// The screens take 8 bytes each, two 32-bit values, so the 64 bytes from 6 to 70 hold eight of
// them. A change to the number of screens moves the result.
constexpr int kReplyCount = 2, kReplyScreens = 6, kReplyResult = 70;
constexpr int kStatusGuid = 2, kStatusValue = 18;
// This body has no leading u16: the result is at 0 and the GUID follows at 4.
constexpr int kDataResult = 0, kDataGuid = 4, kDataCount = 20, kDataOriginal = 24;
constexpr int kValuesFirst = 2, kValuesSecond = 6;
// The path fills the first 520 bytes, 260 UTF-16 units; the 8-byte size follows, then the
// fingerprint.
constexpr int kBeginSize = 520, kBeginFingerprint = 528;
constexpr int kReplyExists = 0, kReplyOffset = 4, kReplyError = 12;
constexpr int kDataOffset = 0, kDataBytes = 8;
constexpr int kAckResult = 0, kAckCount = 4;
// The leading u16 of the bodies that carry one: 1 from the player, 0 from the controller.
constexpr uint16_t kPlayerMark = 1;

// Width counts UTF-16 units, not bytes. At most width - 1 are written, and the terminating zero
// comes from the buffer, which must be zeroed beforehand; with width 4, "abcde" is stored as "abc"
// and a zero.
void PutText(uint8_t* field, int width, const QString& text) {
    const int n = std::min<int>(int(text.size()), width - 1);
    for (int i = 0; i < n; ++i) lt::WriteLE16(field + 2 * i, text.at(i).unicode());
}

// Up to the first zero within chars characters.
QString GetText(const uint8_t* field, int chars) {
    QString text;
    for (int i = 0; i < chars; ++i) {
        const char16_t c = lt::ReadLE16(field + 2 * i);
        // A field with no zero in it yields all chars units, so the read stays inside the field
        // even when the text is unterminated.
        if (!c) break;
        text.append(QChar(c));
    }
    return text;
}

void PutGuid(uint8_t* at, const GUID& g) {
    std::memcpy(at, lt::GuidToBytes(g).data(), 16);
}

}  // namespace

bool ReadPayload(const uint8_t* payload, int32_t length, SPayload& out) {
    if (!payload || length < kTypeBytes) return false;
    out.type = lt::ReadLE16(payload);
    // Points into payload. A payload of exactly the type's two bytes is accepted and gives length
    // 0.
    out.body = payload + kTypeBytes;
    out.length = length - kTypeBytes;
    return true;
}

std::vector<uint8_t> WritePayload(uint16_t type, const uint8_t* body, size_t n) {
    std::vector<uint8_t> payload(kTypeBytes + n);
    lt::WriteLE16(payload.data(), type);
    // A message without a body may pass null with n 0, so memcpy is skipped.
    if (n) std::memcpy(payload.data() + kTypeBytes, body, n);
    return payload;
}

std::vector<uint8_t> WriteLogon(const SLogon& logon) {
    std::vector<uint8_t> b(kLogonBody, 0);
    // Here the leading u16 carries the body's own size, unlike the player's bodies, which put
    // kPlayerMark there.
    lt::WriteLE16(b.data(), kLogonBody);
    PutGuid(b.data() + kLogonEntry, logon.entry);
    PutText(b.data() + kLogonName, kTextField, logon.name);
    PutText(b.data() + kLogonUser, kTextField, logon.user);
    PutText(b.data() + kLogonPassword, kTextField, logon.password);
    return b;
}

bool ReadLogon(const uint8_t* body, int32_t n, SLogon& out) {
    if (!body || n < kLogonBody) return false;
    // The daemon has always read these texts as UTF-16 strings.
    auto field = [&](int at) {
        char16_t text[kTextField];
        int k = 0;
        for (; k < kTextField; ++k) {
            text[k] = char16_t(lt::ReadLE16(body + at + 2 * k));
            if (!text[k]) break;
        }
        // The length is passed because a full field leaves text without a terminating zero.
        return QString::fromUtf16(text, k);
    };
    out.entry = lt::GuidFromBytes(body + kLogonEntry);
    out.name = field(kLogonName);
    out.user = field(kLogonUser);
    out.password = field(kLogonPassword);
    return true;
}

std::vector<uint8_t> WriteCommand(const GUID& command, const uint8_t* data, uint32_t count) {
    // The first two bytes stay 0, the controller's value for the leading u16.
    std::vector<uint8_t> b(kCommandHead + size_t(count), 0);
    PutGuid(b.data() + kCommandGuid, command);
    lt::WriteLE32(b.data() + kCommandCount, count);
    if (count) std::memcpy(b.data() + kCommandHead, data, count);
    return b;
}

bool ReadCommand(const uint8_t* body, int32_t n, SCommand& out) {
    // Nothing is read past the body: a count beyond it refuses the command.
    if (!body || n < kCommandHead) return false;
    const uint32_t count = lt::ReadLE32(body + kCommandCount);
    // The length check above keeps the subtraction from going negative, which as unsigned would
    // let nearly any count through. With 10 bytes behind the head, a count of 10 passes and 11 is
    // refused.
    if (count > uint32_t(n - kCommandHead)) return false;
    out.command = lt::GuidFromBytes(body + kCommandGuid);
    out.count = count;
    out.data = body + kCommandHead;
    return true;
}

// The caller provides at least kCompressedHead bytes. BuildCompressed calls this last, because the
// compressed size is known only after the stream is made.
void WriteCompressedHead(uint8_t* body, uint32_t compressed, uint32_t original) {
    lt::WriteLE32(body + kCompressedSize, compressed);
    lt::WriteLE32(body + kCompressedOriginal, original);
}

bool ReadCompressed(const uint8_t* body, int32_t n, SCompressed& out) {
    if (!body || n < kCompressedHead) return false;
    const uint32_t compressed = lt::ReadLE32(body + kCompressedSize);
    if (compressed > uint32_t(n - kCompressedHead)) return false;
    out.compressed = compressed;
    // Only the compressed size can be checked against the body; the original size is passed on as
    // the sender stated it.
    out.original = lt::ReadLE32(body + kCompressedOriginal);
    out.stream = body + kCompressedHead;
    return true;
}

std::vector<uint8_t> WritePlay(const QString& path) {
    std::vector<uint8_t> b(kPlayBody, 0);
    // PutText cuts a path longer than kPathField - 1 units without reporting it.
    PutText(b.data(), kPathField, path);
    return b;
}

bool ReadPlay(const uint8_t* body, int32_t n, QString& path) {
    if (!body || n < kPlayBody) return false;
    path = GetText(body, kPathField);
    return true;
}

std::vector<uint8_t> WriteLogonReply(const SLogonReply& reply) {
    std::vector<uint8_t> b(kLogonReplyBody, 0);
    lt::WriteLE16(b.data(), kPlayerMark);
    lt::WriteLE32(b.data() + kReplyCount, reply.screenCount);
    // Every slot is written whatever screenCount says, which keeps the result at its fixed offset.
    // Slot 1, for example, has its values at 14 and 18.
    for (int i = 0; i < kMaxScreens; ++i) {
        lt::WriteLE32(b.data() + kReplyScreens + 8 * i, uint32_t(reply.screens[i][0]));
        lt::WriteLE32(b.data() + kReplyScreens + 8 * i + 4, uint32_t(reply.screens[i][1]));
    }
    lt::WriteLE32(b.data() + kReplyResult, uint32_t(reply.result));
    return b;
}

bool ReadLogonReply(const uint8_t* body, int32_t n, SLogonReply& out) {
    if (!body || n < kLogonReplyBody) return false;
    // The count is handed on as sent, not limited to kMaxScreens, so it must be bounded before it
    // is used to index screens.
    out.screenCount = lt::ReadLE32(body + kReplyCount);
    for (int i = 0; i < kMaxScreens; ++i) {
        out.screens[i][0] = int32_t(lt::ReadLE32(body + kReplyScreens + 8 * i));
        out.screens[i][1] = int32_t(lt::ReadLE32(body + kReplyScreens + 8 * i + 4));
    }
    out.result = int32_t(lt::ReadLE32(body + kReplyResult));
    return true;
}

std::vector<uint8_t> WriteStatusRecord(const SStatusRecord& status) {
    std::vector<uint8_t> b(kStatusRecordBody, 0);
    lt::WriteLE16(b.data(), kPlayerMark);
    PutGuid(b.data() + kStatusGuid, status.record);
    lt::WriteLE32(b.data() + kStatusValue, status.value);
    return b;
}

bool ReadStatusRecord(const uint8_t* body, int32_t n, SStatusRecord& out) {
    if (!body || n < kStatusRecordBody) return false;
    out.record = lt::GuidFromBytes(body + kStatusGuid);
    out.value = lt::ReadLE32(body + kStatusValue);
    return true;
}

std::vector<uint8_t> WriteNames(const QString& names) {
    // One extra unit holds the closing zero: "ab" takes 6 bytes, and an empty text still sends 2.
    std::vector<uint8_t> b(2 * (size_t(names.size()) + 1), 0);
    for (qsizetype i = 0; i < names.size(); ++i) lt::WriteLE16(b.data() + 2 * i, names.at(i).unicode());
    return b;
}

QString ReadNames(const uint8_t* body, int32_t n) {
    // n / 2 turns bytes into whole units, so an odd last byte is ignored. A null or empty body
    // gives an empty text, not a failure.
    return body && n > 0 ? GetText(body, n / 2) : QString();
}

std::vector<uint8_t> WriteResult(int32_t result) {
    std::vector<uint8_t> b(kResultBody);
    lt::WriteLE32(b.data(), uint32_t(result));
    return b;
}

bool ReadResult(const uint8_t* body, int32_t n, int32_t& result) {
    if (!body || n < kResultBody) return false;
    // The cast brings back the sign: -1 is sent as FF FF FF FF and read as -1 again.
    result = int32_t(lt::ReadLE32(body));
    return true;
}

std::vector<uint8_t> WriteDataBlock(const SDataBlock& block) {
    std::vector<uint8_t> b(kDataBlockHead + size_t(block.count), 0);
    lt::WriteLE32(b.data() + kDataResult, uint32_t(block.result));
    PutGuid(b.data() + kDataGuid, block.command);
    lt::WriteLE32(b.data() + kDataCount, block.count);
    lt::WriteLE32(b.data() + kDataOriginal, block.original);
    // With count 0 the data pointer is not touched and may be null.
    if (block.count) std::memcpy(b.data() + kDataBlockHead, block.data, block.count);
    return b;
}

bool ReadDataBlock(const uint8_t* body, int32_t n, SDataBlock& out) {
    if (!body || n < kDataBlockHead) return false;
    const uint32_t count = lt::ReadLE32(body + kDataCount);
    // Checked before out is filled, so a refused block leaves the caller's structure as it was.
    if (count > uint32_t(n - kDataBlockHead)) return false;
    out.result = int32_t(lt::ReadLE32(body + kDataResult));
    out.command = lt::GuidFromBytes(body + kDataGuid);
    out.count = count;
    out.original = lt::ReadLE32(body + kDataOriginal);
    out.data = body + kDataBlockHead;
    return true;
}

std::vector<uint8_t> WritePlayerValues(const SPlayerValues& values) {
    std::vector<uint8_t> b(kPlayerValuesBody, 0);
    lt::WriteLE16(b.data(), kPlayerMark);
    lt::WriteLE32(b.data() + kValuesFirst, values.first);
    lt::WriteLE32(b.data() + kValuesSecond, values.second);
    return b;
}

bool ReadPlayerValues(const uint8_t* body, int32_t n, SPlayerValues& out) {
    if (!body || n < kPlayerValuesBody) return false;
    out.first = lt::ReadLE32(body + kValuesFirst);
    out.second = lt::ReadLE32(body + kValuesSecond);
    return true;
}

std::vector<uint8_t> WriteFileBegin(const SFileBegin& begin) {
    std::vector<uint8_t> b(kFileBeginBody, 0);
    // Unlike PutText this reserves no place for a zero: a path of kFilePathChars units fills the
    // field, and ReadFileBegin takes it whole because GetText stops at the same width.
    const QString path = begin.path.left(kFilePathChars);
    for (qsizetype i = 0; i < path.size(); ++i) lt::WriteLE16(b.data() + 2 * i, path.at(i).unicode());
    lt::WriteLE64(b.data() + kBeginSize, uint64_t(begin.size));
    std::memcpy(b.data() + kBeginFingerprint, begin.fingerprint.data(), kFingerprintBytes);
    return b;
}

bool ReadFileBegin(const uint8_t* body, int32_t n, SFileBegin& out) {
    if (!body || n < kFileBeginBody) return false;
    out.path = GetText(body, kFilePathChars);
    out.size = int64_t(lt::ReadLE64(body + kBeginSize));
    std::memcpy(out.fingerprint.data(), body + kBeginFingerprint, kFingerprintBytes);
    return true;
}

// Returned as a fixed array, since the size is known at compile time and no heap allocation is
// needed.
std::array<uint8_t, kFileReplyBody> WriteFileReply(const SFileReply& reply) {
    std::array<uint8_t, kFileReplyBody> b{};
    lt::WriteLE32(b.data() + kReplyExists, uint32_t(reply.exists));
    lt::WriteLE64(b.data() + kReplyOffset, uint64_t(reply.offset));
    lt::WriteLE32(b.data() + kReplyError, uint32_t(reply.error));
    return b;
}

bool ReadFileReply(const uint8_t* body, int32_t n, SFileReply& out) {
    if (!body || n < kFileReplyBody) return false;
    out.exists = int32_t(lt::ReadLE32(body + kReplyExists));
    out.offset = int64_t(lt::ReadLE64(body + kReplyOffset));
    out.error = int32_t(lt::ReadLE32(body + kReplyError));
    return true;
}

// Builds only the head. The transfer task sends it in front of bytes that stay in its read block,
// so the file data is not copied here.
std::array<uint8_t, kFileDataHead> WriteFileDataHead(int64_t offset, uint32_t count) {
    std::array<uint8_t, kFileDataHead> b{};
    lt::WriteLE64(b.data() + kDataOffset, uint64_t(offset));
    lt::WriteLE32(b.data() + kDataBytes, count);
    return b;
}

bool ReadFileData(const uint8_t* body, int32_t n, SFileData& out) {
    if (!body || n < kFileDataHead) return false;
    const uint32_t count = lt::ReadLE32(body + kDataBytes);
    // The count must fit in what follows the head, because data points straight into the body and
    // the user of the result relies on count for its length.
    if (count > uint32_t(n - kFileDataHead)) return false;
    out.offset = int64_t(lt::ReadLE64(body + kDataOffset));
    out.count = count;
    out.data = body + kFileDataHead;
    return true;
}

std::array<uint8_t, kFileAcknowledgeBody> WriteFileAcknowledge(const SFileAcknowledge& ack) {
    std::array<uint8_t, kFileAcknowledgeBody> b{};
    lt::WriteLE32(b.data() + kAckResult, uint32_t(ack.result));
    // Sent unsigned; the transfer task reads it as signed and ignores an acknowledgement whose
    // count is then zero or negative.
    lt::WriteLE32(b.data() + kAckCount, ack.count);
    return b;
}

bool ReadFileAcknowledge(const uint8_t* body, int32_t n, SFileAcknowledge& out) {
    if (!body || n < kFileAcknowledgeBody) return false;
    out.result = int32_t(lt::ReadLE32(body + kAckResult));
    out.count = lt::ReadLE32(body + kAckCount);
    return true;
}

}  // namespace walllink
