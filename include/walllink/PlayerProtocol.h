// The player protocol, both ends: the controller's clients centre and a
// player's daemon build and read every message through these functions, so
// the two agree byte for byte. A payload is a u16 type and its body; bodies
// are little-endian, GUIDs their 16-byte stored form, texts UTF-16LE in fixed
// fields of whole characters. Every reader checks the body holds the fields
// it reads (and any count it carries) before it reads one, and leaves its
// output untouched when it does not.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lt/guid.h"

namespace walllink {

enum : uint16_t {
    // Controller to player.
    kMsgLogon = 1005,
    kMsgCommand = 1010,
    kMsgStartDesktop = 1015,
    kMsgStopDesktop = 1020,
    kMsgNamesRequest = 1030,
    kMsgFile = 1035,
    kMsgPlay = 1040,
    kMsgBlock = 1045,
    kMsgThirdBlock = 1050,
    // Both ways: the remote-framebuffer stream.
    kMsgDesktopData = 1025,
    // Player to controller.
    kMsgLogonReply = 1006,
    kMsgStatusRecord = 1011,
    kMsgNames = 1031,
    kMsgFileResult = 1036,
    kMsgBlockResult = 1046,
    kMsgDataBlock = 1056,
    kMsgPlayerValues = 1060,
};

constexpr int32_t kTypeBytes = 2;
constexpr int kTextField = 64;   // characters of a logon text
constexpr int kPathField = 260;  // characters of a play path
constexpr int kMaxScreens = 8;
constexpr int32_t kLogonBody = 402;
constexpr int32_t kLogonReplyBody = 74;
constexpr int32_t kCommandHead = 22;  // before the command data
constexpr int32_t kStatusRecordBody = 22;
constexpr int32_t kResultBody = 4;
constexpr int32_t kCompressedHead = 8;  // before the zlib stream
constexpr int32_t kPlayBody = 2 * kPathField;
constexpr int32_t kDataBlockHead = 28;  // before the data
constexpr int32_t kPlayerValuesBody = 10;
constexpr uint32_t kMaxCompressedFile = 2097152;  // original bytes of a compressed file

// ---- payloads -------------------------------------------------------------------------

struct SPayload {
    uint16_t type = 0;
    const uint8_t* body = nullptr;
    int32_t length = 0;  // of the body
};
// False for a payload shorter than its type.
bool ReadPayload(const uint8_t* payload, int32_t length, SPayload& out);
std::vector<uint8_t> WritePayload(uint16_t type, const uint8_t* body, size_t n);

// ---- controller to player -------------------------------------------------------------

struct SLogon {
    GUID entry;  // the controller's record of the player; the daemon keys the session by it
    QString name;
    QString user;
    QString password;
};
// Each text is cut to one character fewer than its field.
std::vector<uint8_t> WriteLogon(const SLogon& logon);
// Each text ends at its first zero or at the end of its field.
bool ReadLogon(const uint8_t* body, int32_t n, SLogon& out);

struct SCommand {
    GUID command;
    const uint8_t* data = nullptr;  // within the body read
    uint32_t count = 0;
};
std::vector<uint8_t> WriteCommand(const GUID& command, const uint8_t* data, uint32_t count);
bool ReadCommand(const uint8_t* body, int32_t n, SCommand& out);

// Compressed file, block and third block: u32 C, u32 S, C bytes of a zlib stream.
struct SCompressed {
    uint32_t compressed = 0;
    uint32_t original = 0;
    const uint8_t* stream = nullptr;  // within the body read
};
void WriteCompressedHead(uint8_t* body, uint32_t compressed, uint32_t original);
bool ReadCompressed(const uint8_t* body, int32_t n, SCompressed& out);

// The path is cut to one character fewer than its field.
std::vector<uint8_t> WritePlay(const QString& path);
bool ReadPlay(const uint8_t* body, int32_t n, QString& path);

// ---- player to controller -------------------------------------------------------------

struct SLogonReply {
    uint32_t screenCount = 0;
    int32_t screens[kMaxScreens][2] = {};  // width, height
    int32_t result = 0;                    // negative: refused
};
std::vector<uint8_t> WriteLogonReply(const SLogonReply& reply);
bool ReadLogonReply(const uint8_t* body, int32_t n, SLogonReply& out);

struct SStatusRecord {
    GUID record;
    uint32_t value = 0;
};
std::vector<uint8_t> WriteStatusRecord(const SStatusRecord& status);
bool ReadStatusRecord(const uint8_t* body, int32_t n, SStatusRecord& out);

// The names: each player name and "|", then a zero.
std::vector<uint8_t> WriteNames(const QString& names);
// The text ends at its zero or at the end of the body.
QString ReadNames(const uint8_t* body, int32_t n);

// Compressed-file and compressed-block results.
std::vector<uint8_t> WriteResult(int32_t result);
bool ReadResult(const uint8_t* body, int32_t n, int32_t& result);

struct SDataBlock {
    int32_t result = 0;
    GUID command;
    uint32_t count = 0;  // compressed length
    uint32_t original = 0;
    const uint8_t* data = nullptr;
};
std::vector<uint8_t> WriteDataBlock(const SDataBlock& block);
bool ReadDataBlock(const uint8_t* body, int32_t n, SDataBlock& out);

struct SPlayerValues {
    uint32_t first = 0;
    uint32_t second = 0;
};
std::vector<uint8_t> WritePlayerValues(const SPlayerValues& values);
bool ReadPlayerValues(const uint8_t* body, int32_t n, SPlayerValues& out);

// ---- file transfer connections --------------------------------------------------------
// A transfer connection to the same port sends files one at a time: begin
// (the reply tells where to resume), data up to the announced size, each
// acknowledged, end; done when the group is through.

enum : uint16_t {
    kFileBegin = 1,
    kFileReply = 2,
    kFileData = 3,
    kFileEnd = 4,
    kFileAcknowledge = 5,
    kFileDone = 6,
};

constexpr int kFilePathChars = kPathField - 1;
constexpr int32_t kFileBeginBody = 544;
constexpr int32_t kFileReplyBody = 16;
constexpr int32_t kFileDataHead = 12;  // before the data
constexpr int32_t kFileAcknowledgeBody = 8;
constexpr int32_t kFileDataChunk = 8192;  // data bytes a sender puts in one message
constexpr size_t kFingerprintBytes = 16;
using Fingerprint = std::array<uint8_t, kFingerprintBytes>;

struct SFileBegin {
    QString path;  // wire form, "\" separated
    int64_t size = 0;
    Fingerprint fingerprint{};
};
std::vector<uint8_t> WriteFileBegin(const SFileBegin& begin);
bool ReadFileBegin(const uint8_t* body, int32_t n, SFileBegin& out);

struct SFileReply {
    int32_t exists = 0;
    int64_t offset = 0;  // where the data resumes
    int32_t error = 0;
};
std::array<uint8_t, kFileReplyBody> WriteFileReply(const SFileReply& reply);
bool ReadFileReply(const uint8_t* body, int32_t n, SFileReply& out);

struct SFileData {
    int64_t offset = 0;
    uint32_t count = 0;
    const uint8_t* data = nullptr;  // within the body read
};
// The head the data follows.
std::array<uint8_t, kFileDataHead> WriteFileDataHead(int64_t offset, uint32_t count);
bool ReadFileData(const uint8_t* body, int32_t n, SFileData& out);

struct SFileAcknowledge {
    int32_t result = 0;
    uint32_t count = 0;
};
std::array<uint8_t, kFileAcknowledgeBody> WriteFileAcknowledge(const SFileAcknowledge& ack);
bool ReadFileAcknowledge(const uint8_t* body, int32_t n, SFileAcknowledge& out);

}  // namespace walllink
