// Bodies of the player protocol as the controller builds and reads them.
// Integers are little-endian, GUIDs their 16-byte stored form, texts UTF-16LE
// in fixed fields that hold at most one character fewer than their width.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "lt/guid.h"

namespace walllink {

enum : uint16_t {
    kMsgLogon = 1005,
    kMsgLogonReply = 1006,
    kMsgCommand = 1010,
    kMsgStatusRecord = 1011,
    kMsgStartDesktop = 1015,
    kMsgStopDesktop = 1020,
    kMsgDesktopData = 1025,
    kMsgNames = 1031,
    kMsgFile = 1035,
    kMsgFileResult = 1036,
    kMsgPlay = 1040,
    kMsgBlock = 1045,
    kMsgBlockResult = 1046,
    kMsgDataBlock = 1056,
    kMsgPlayerValues = 1060,
};

constexpr int kLogonBodySize = 402;
constexpr int kTextField = 64;  // characters
constexpr int kPathField = 260;
constexpr uint32_t kMaxCompressedFile = 2097152;

// The 402-byte logon body.
std::vector<uint8_t> BuildLogon(const GUID& entry, const QString& name, const QString& user,
                                const QString& password);
// Play-program body: ".\<target>\<file name>" or ".\<file name>", 520 bytes.
std::vector<uint8_t> BuildPlay(const QString& target, const QString& projectFile);
// Command body: u16 0, command GUID, u32 n, n bytes.
std::vector<uint8_t> BuildCommand(const GUID& command, const uint8_t* data, int32_t n);
// Compressed file or block body: u32 C, u32 S, C bytes of a zlib stream in a
// buffer of S x 1.3 + 128 bytes. false when it cannot be made or its frame
// would pass the framing's maximum.
bool BuildCompressed(const uint8_t* data, uint64_t size, std::vector<uint8_t>& body);

// One message from the player, checked against its body before a field is read.
struct SPlayerMessage {
    uint16_t type = 0;
    bool valid = false;  // the body holds every field of its type
    const uint8_t* body = nullptr;
    int32_t bodyLength = 0;
    // 1006
    uint32_t screenCount = 0;
    int32_t screens[8][2] = {};
    int32_t result = 0;  // 1006, 1036, 1046
    // 1011
    GUID record;
    uint32_t value = 0;
    // 1031: the text before the first "|", present only when there is one
    bool hasName = false;
    QString firstName;
    // 1060
    uint32_t first = 0, second = 0;
};

// Reads payload (u16 type and body); false for a payload shorter than 2 bytes.
bool DecodePlayerMessage(const uint8_t* payload, int32_t length, SPlayerMessage& out);

}  // namespace walllink
