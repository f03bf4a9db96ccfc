// The player protocol's messages as the controller builds and reads them,
// over the layouts both ends share.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "lt/guid.h"
#include "walllink/PlayerProtocol.h"

namespace walllink {

// Play-program body: ".\<target>\<file name>" or ".\<file name>".
std::vector<uint8_t> BuildPlay(const QString& target, const QString& projectFile);
// Compressed file or block body: the stream made in a buffer of S x 1.3 + 128
// bytes. false when it cannot be made or its frame would pass the framing's
// maximum.
bool BuildCompressed(const uint8_t* data, uint64_t size, std::vector<uint8_t>& body);

// One message from the player, checked against its body before a field is read.
struct SPlayerMessage {
    uint16_t type = 0;
    bool valid = false;  // the body holds every field of its type
    const uint8_t* body = nullptr;
    int32_t bodyLength = 0;
    // logon reply
    uint32_t screenCount = 0;
    int32_t screens[kMaxScreens][2] = {};
    int32_t result = 0;  // logon reply, file and block results
    // status record
    GUID record;
    uint32_t value = 0;
    // names: the text before the first "|", present only when there is one
    bool hasName = false;
    QString firstName;
    // player values
    uint32_t first = 0, second = 0;
};

// Reads payload (u16 type and body); false for a payload shorter than 2 bytes.
bool DecodePlayerMessage(const uint8_t* payload, int32_t length, SPlayerMessage& out);

}  // namespace walllink
