// The blocks between the main program and its daemon TideMonitor, both ends:
// each message carries a kind and a block of that kind's layout. Integers are
// little-endian, GUIDs their 16-byte stored form, texts UTF-16LE. A block is
// read only after BlockBytes found it holds every field its kind reads.
#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lt/endian.h"
#include "lt/guid.h"

namespace lt::daemon {

enum EKind : uint32_t {
    kText = 1,              // both ways: UTF-16 text with its zero
    kCommand = 2,           // to the main program: a controller's (or the FTP poller's) command
    kStatusAnswer = 3,      // the main program's result of a command
    kReloadSettings = 4,    // no block
    kCompressedFile = 5,    // to the main program
    kFileAnswer = 6,        // the result of a compressed file
    kLogon = 7,             // to the main program: a controller's logon record
    kLogonAnswer = 8,       // its answer: result and screens
    kPlayPath = 9,          // to the main program
    kCompressedBlock = 10,  // to the main program
    kBlockAnswer = 11,      // the result of a compressed block
    kThirdBlock = 12,       // to the main program
    kThirdAnswer = 13,      // the result of a third block
    kDataAnswer = 14,       // a data block for a controller
    kValuesAnswer = 15,     // two values for a controller
    kControllerGone = 16,   // to the main program
    // Requests of any program of the user to the main program.
    kBrightness = 17,        // f32, 0 to 1
    kScreenOutput = 18,      // i32
    kPlayMode = 19,          // i32
    kReadCardParams = 20,    // u32 the requesting window, u16 the card index
    kCardParamsAnswer = 21,  // the main program's answer to 20
    kDetectCard = 22,        // as 20
    kDetectCardAnswer = 23,  // the main program's answer to 22
};

// A block from this controller wants no answer (the FTP poller's).
LT_DEFINE_GUID(kNoReplyController, 0x7C003C9D, 0x6097, 0x4C8B, 0x9C, 0x00, 0xD7, 0xDC, 0xD1, 0x73, 0xDB,
               0xA5);

constexpr uint32_t kGuidAt = 2;      // every block but the text and the path: the sender or controller
constexpr uint32_t kAfterGuid = 18;  // where the block's own fields start
constexpr uint32_t kCommandHead = 38;
constexpr uint32_t kCompressedHead = 26;
constexpr uint32_t kLogonBytes = 274;
constexpr uint32_t kLogonText = 64;  // characters of the user and of the password
constexpr uint32_t kPathChars = 260;
constexpr uint32_t kPathBytes = 2 * kPathChars;
constexpr uint32_t kControllerGoneBytes = 18;
constexpr uint32_t kStatusAnswerBytes = 38;
constexpr uint32_t kResultAnswerBytes = 22;  // kinds 6 and 11
constexpr uint32_t kLogonAnswerBytes = 90;
constexpr uint32_t kDataAnswerHead = 46;
constexpr uint32_t kValuesAnswerBytes = 26;
constexpr int kAnswerScreens = 8;

// The bytes a block of kind holds, read from its fields; false for a kind
// without a block layout here and for a block too short for its fields.
inline bool BlockBytes(uint32_t kind, const uint8_t* data, uint32_t bytes, uint64_t& size) {
    auto counted = [&](uint32_t head, uint32_t countAt) {
        if (!data || bytes < head) return false;
        size = uint64_t(head) + ReadLE32(data + countAt);
        return true;
    };
    switch (kind) {
        case kCommand:
            return counted(kCommandHead, 34);
        case kCompressedFile:
        case kCompressedBlock:
        case kThirdBlock:
            return counted(kCompressedHead, kAfterGuid);
        case kDataAnswer:
            return counted(kDataAnswerHead, 38);
        case kLogon:
            size = kLogonBytes;
            return true;
        case kPlayPath:
            size = kPathBytes;
            return true;
        case kControllerGone:
            size = kControllerGoneBytes;
            return true;
        case kStatusAnswer:
            size = kStatusAnswerBytes;
            return true;
        case kFileAnswer:
        case kBlockAnswer:
            size = kResultAnswerBytes;
            return true;
        case kLogonAnswer:
            size = kLogonAnswerBytes;
            return true;
        case kValuesAnswer:
            size = kValuesAnswerBytes;
            return true;
        default:
            return false;
    }
}

constexpr uint32_t kRequestCardAt = 4;  // kinds 20 and 22: the card index

// The bytes a request of kind 17 to 22 needs (shorter ones are dropped); 0
// for any other kind.
constexpr uint32_t RequestBytes(uint32_t kind) {
    switch (kind) {
        case kBrightness:
        case kScreenOutput:
        case kPlayMode:
            return 4;
        case kReadCardParams:
        case kDetectCard:
            return 8;
        default:
            return 0;
    }
}

// Whether data holds the whole block of its kind.
inline bool BlockHolds(uint32_t kind, const uint8_t* data, uint32_t bytes) {
    uint64_t size = 0;
    return data && BlockBytes(kind, data, bytes, size) && size <= bytes;
}

// The size of a block this process built itself, from its own fields.
inline uint64_t OwnBlockBytes(uint32_t kind, const uint8_t* block) {
    uint64_t size = 0;
    return BlockBytes(kind, block, UINT32_MAX, size) ? size : 0;
}

// The controller (or sender) a block names.
inline GUID BlockGuid(const uint8_t* block) {
    return GuidFromBytes(block + kGuidAt);
}

// ---- to the main program ----------------------------------------------------------------

inline std::vector<uint8_t> WriteCommand(const GUID& sender, const GUID& command, const uint8_t* data,
                                         uint32_t n) {
    std::vector<uint8_t> b(kCommandHead + size_t(n), 0);
    std::memcpy(b.data() + kGuidAt, GuidToBytes(sender).data(), 16);
    std::memcpy(b.data() + kAfterGuid, GuidToBytes(command).data(), 16);
    WriteLE32(b.data() + 34, n);
    if (n) std::memcpy(b.data() + kCommandHead, data, n);
    return b;
}

// Kinds 5, 10 and 12: u16 0, the controller, u32 n, u32 original length, n bytes.
inline std::vector<uint8_t> WriteCompressed(const GUID& controller, uint32_t n, uint32_t original,
                                            const uint8_t* stream) {
    std::vector<uint8_t> b(kCompressedHead + size_t(n), 0);
    std::memcpy(b.data() + kGuidAt, GuidToBytes(controller).data(), 16);
    WriteLE32(b.data() + kAfterGuid, n);
    WriteLE32(b.data() + 22, original);
    if (n) std::memcpy(b.data() + kCompressedHead, stream, n);
    return b;
}

// u16 1, the controller, the user and the password, each in 64 characters.
inline std::vector<uint8_t> WriteLogon(const GUID& controller, const QString& user, const QString& password) {
    std::vector<uint8_t> b(kLogonBytes, 0);
    WriteLE16(b.data(), 1);
    std::memcpy(b.data() + kGuidAt, GuidToBytes(controller).data(), 16);
    uint32_t at = kAfterGuid;
    for (const QString* text : {&user, &password}) {
        for (qsizetype i = 0; i < text->size() && i < qsizetype(kLogonText); ++i)
            WriteLE16(b.data() + at + 2 * i, text->at(i).unicode());
        at += 2 * kLogonText;
    }
    return b;
}

// At most 259 characters and their zero.
inline std::vector<uint8_t> WritePlayPath(const QString& path) {
    std::vector<uint8_t> b(kPathBytes, 0);
    for (qsizetype i = 0; i < path.size() && i < qsizetype(kPathChars - 1); ++i)
        WriteLE16(b.data() + 2 * i, path.at(i).unicode());
    return b;
}

inline std::vector<uint8_t> WriteControllerGone(const GUID& controller) {
    std::vector<uint8_t> b(kControllerGoneBytes, 0);
    WriteLE16(b.data(), 1);
    std::memcpy(b.data() + kGuidAt, GuidToBytes(controller).data(), 16);
    return b;
}

// ---- the main program's answers to a command (request: the kind-2 block) ----------------

// Kind 3: the request's two GUIDs, then the result; bytes 0 and 1 are 0.
inline std::vector<uint8_t> WriteStatusAnswer(const uint8_t* request, int32_t result) {
    std::vector<uint8_t> b(kStatusAnswerBytes, 0);
    std::memcpy(b.data() + kGuidAt, request + kGuidAt, 32);
    WriteLE32(b.data() + 34, uint32_t(result));
    return b;
}

// Kind 14: the request's two GUIDs, the result, the stream's length, the raw
// length, then count bytes of stream.
inline std::vector<uint8_t> WriteDataAnswer(const uint8_t* request, int32_t result, uint32_t count,
                                            uint32_t original, const uint8_t* stream) {
    std::vector<uint8_t> b(kDataAnswerHead + size_t(count), 0);
    std::memcpy(b.data() + kGuidAt, request + kGuidAt, 32);
    WriteLE32(b.data() + 34, uint32_t(result));
    WriteLE32(b.data() + 38, count);
    WriteLE32(b.data() + 42, original);
    if (count) std::memcpy(b.data() + kDataAnswerHead, stream, count);
    return b;
}

// ---- answers for a controller; each read from a block BlockHolds accepted ---------------

struct SStatusAnswer {
    GUID command;
    int32_t result = 0;
};
inline SStatusAnswer ReadStatusAnswer(const uint8_t* block) {
    return {GuidFromBytes(block + kAfterGuid), int32_t(ReadLE32(block + 34))};
}

// Kinds 6 and 11.
inline int32_t ReadResultAnswer(const uint8_t* block) {
    return int32_t(ReadLE32(block + kAfterGuid));
}

struct SLogonAnswer {
    int32_t result = 0;
    uint32_t screenCount = 0;
    int32_t screens[kAnswerScreens][2] = {};
};
inline SLogonAnswer ReadLogonAnswer(const uint8_t* block) {
    SLogonAnswer a;
    a.result = int32_t(ReadLE32(block + kAfterGuid));
    a.screenCount = ReadLE32(block + 22);
    for (int i = 0; i < kAnswerScreens; ++i) {
        a.screens[i][0] = int32_t(ReadLE32(block + 26 + 8 * i));
        a.screens[i][1] = int32_t(ReadLE32(block + 30 + 8 * i));
    }
    return a;
}

struct SDataAnswer {
    GUID command;
    int32_t result = 0;
    uint32_t count = 0;
    uint32_t original = 0;
    const uint8_t* data = nullptr;
};
inline SDataAnswer ReadDataAnswer(const uint8_t* block) {
    return {GuidFromBytes(block + kAfterGuid), int32_t(ReadLE32(block + 34)), ReadLE32(block + 38),
            ReadLE32(block + 42), block + kDataAnswerHead};
}

struct SValuesAnswer {
    uint32_t first = 0;
    uint32_t second = 0;
};
inline SValuesAnswer ReadValuesAnswer(const uint8_t* block) {
    return {ReadLE32(block + kAfterGuid), ReadLE32(block + 22)};
}

}  // namespace lt::daemon
