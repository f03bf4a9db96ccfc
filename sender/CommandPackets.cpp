// Command packets and the detection of receiving cards: queued detection and
// packet-count clearing, reading one card's record or a run of cards, pin
// detection, the parameter and version request and the pixel check.
#include "CommandPackets.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ExportGuard.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"
#include "zk4sender/Zk4Sender.h"

namespace zk4 {

namespace {

// The other builders get their packet here. assign zeroes the whole buffer even when the caller
// reuses a Packet, so bytes a builder does not set go out as 0. size must be at least 1 for the
// code byte; the callers here pass 128 or more.
HRESULT Make(uint8_t code, size_t size, Packet& out) {
    try {
        out.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    }
    out[0] = code;
    return S_OK;
}

// Card 0x0102 puts 0x01 in byte 3 and 0x02 in byte 4.
HRESULT MakeForCard(uint8_t code, size_t size, uint16_t card, Packet& out) {
    HRESULT hr = Make(code, size, out);
    if (LT_SUCCEEDED(hr)) lt::WriteBE16(out.data() + 3, card);
    return hr;
}

// Does no bounds check: the packet must already be sized for at + n bytes. Null data or a zero n
// leaves the zeros from Make in place.
void Put(Packet& out, size_t at, const uint8_t* data, size_t n) {
    if (data && n) std::memcpy(out.data() + at, data, n);
}

}  // namespace

HRESULT BuildDetectPacket(uint16_t card, Packet& out) {
    return MakeForCard(0x07, 272, card, out);
}
HRESULT BuildPinDetectPacket(uint16_t card, Packet& out) {
    return MakeForCard(0x16, 272, card, out);
}
HRESULT BuildClearPacketCountPacket(uint16_t card, Packet& out) {
    return MakeForCard(0x09, 272, card, out);
}

// Shares code 0x09 with the packet-count clearing, but is 128 bytes instead of 272 and carries its
// argument in byte 2; the card bytes 3-4 stay 0.
HRESULT BuildReqParamAndVerPacket(uint8_t request, Packet& out) {
    HRESULT hr = Make(0x09, 128, out);
    if (LT_SUCCEEDED(hr)) out[2] = request;
    return hr;
}

HRESULT BuildSwitchPacket(uint8_t code, uint16_t card, uint8_t value, Packet& out) {
    HRESULT hr = MakeForCard(code, 128, card, out);
    if (LT_SUCCEEDED(hr)) out[5] = value;
    return hr;
}

HRESULT BuildFunCardDetectPacket(uint8_t selector, Packet& out) {
    HRESULT hr = Make(0xF1, 512, out);
    if (LT_SUCCEEDED(hr)) out[2] = selector;
    return hr;
}

HRESULT BuildFunCardPowerPacket(const uint8_t* data, size_t n, Packet& out) {
    if (!data || n == 0) return lt::E_PARAM;
    // Three header bytes precede the data, and 128 is the smallest size: n = 125 still gives 128
    // bytes, n = 126 gives 129.
    HRESULT hr = Make(0xF0, std::max<size_t>(n + 3, 128), out);
    if (LT_SUCCEEDED(hr)) Put(out, 3, data, n);
    return hr;
}

HRESULT BuildFunCardFlashPacket(uint8_t selector, uint8_t sub, uint8_t p4, uint8_t p5, const uint8_t* data,
                                size_t n, Packet& out) {
    // n counts only for a write. An erase or read called with n = 256 still yields the minimum 512
    // bytes and its data is ignored; a write outgrows 512 from n = 506 on.
    const size_t carried = sub == kFlashWrite ? n : 0;
    HRESULT hr = Make(0xF4, std::max<size_t>(carried + 7, 512), out);
    if (LT_FAILED(hr)) return hr;
    out[2] = selector;
    out[3] = sub;
    out[4] = p4;
    out[5] = p5;
    if (carried) Put(out, 7, data, carried);
    return S_OK;
}

HRESULT BuildPixelCheckPacket(uint8_t index, const uint8_t* data, size_t n, Packet& out) {
    if (!data || n == 0) return lt::E_PARAM;
    HRESULT hr = Make(0x11, std::max<size_t>(n + 3, 128), out);
    if (LT_FAILED(hr)) return hr;
    out[2] = index;
    Put(out, 3, data, n);
    return S_OK;
}

HRESULT BuildModuleStatePacket(uint16_t card, const uint8_t* data64, Packet& out) {
    HRESULT hr = MakeForCard(0x13, 128, card, out);
    if (LT_SUCCEEDED(hr)) Put(out, 5, data64, 64);
    return hr;
}

// Data starts at byte 12, behind the two selectors and the page, so a 256-byte write makes a
// packet of 268 bytes.
HRESULT BuildModuleFlashPacket(uint16_t card, uint8_t sub, bool read, uint8_t selector7, uint8_t selector8,
                               uint16_t page, const uint8_t* data, size_t n, Packet& out) {
    const size_t carried = sub == kFlashWrite ? n : 0;
    HRESULT hr = MakeForCard(0x0E, std::max<size_t>(carried + 12, 128), card, out);
    if (LT_FAILED(hr)) return hr;
    out[5] = sub;
    out[6] = read ? 1 : 0;
    out[7] = selector7;
    out[8] = selector8;
    lt::WriteBE16(out.data() + 9, page);
    if (carried) Put(out, 12, data, carried);
    return S_OK;
}

HRESULT BuildFlashPacket(uint16_t card, uint8_t sub, bool read, uint16_t page, const uint8_t* data, size_t n,
                         Packet& out) {
    const size_t carried = sub == kFlashWrite ? n : 0;
    // The code follows from the page alone: page 0x07FF (byte address 0x07FF00) still takes 0x06,
    // page 0x0800 (byte address 0x080000) takes 0x26.
    const uint8_t code = (page >> 8) < 8 ? 0x06 : 0x26;
    HRESULT hr = MakeForCard(code, std::max<size_t>(carried + 10, 128), card, out);
    if (LT_FAILED(hr)) return hr;
    out[5] = sub;
    out[6] = read ? 1 : 0;
    lt::WriteBE16(out.data() + 7, page);
    if (carried) Put(out, 10, data, carried);
    return S_OK;
}

HRESULT BuildStorageErasePacket(uint16_t card, uint16_t firstBlock, uint16_t blockCount, Packet& out) {
    HRESULT hr = MakeForCard(0x30, 128, card, out);
    if (LT_FAILED(hr)) return hr;
    // Byte 5 tells the two 0x30 commands apart: 1 here, 2 + part in the storage write.
    out[5] = 1;
    lt::WriteBE16(out.data() + 6, firstBlock);
    lt::WriteBE16(out.data() + 8, blockCount);
    return S_OK;
}

HRESULT BuildStorageWritePacket(uint16_t card, uint8_t part, uint32_t address, const uint8_t* data1024,
                                Packet& out) {
    HRESULT hr = MakeForCard(0x30, 1034, card, out);
    if (LT_FAILED(hr)) return hr;
    // part 0 becomes 2, part 1 becomes 3. part must stay below 254, because the sum is cut to 8
    // bits and 255 would wrap to 1, the erase value.
    out[5] = uint8_t(2 + part);
    lt::WriteBE32(out.data() + 6, address);
    // 10 header bytes plus 1024 data bytes make up the 1034. The source must hold the full 1024
    // bytes, whatever amount is meaningful.
    Put(out, 10, data1024, 1024);
    return S_OK;
}

HRESULT BuildPixelDetectReadPacket(uint16_t card, uint8_t output, uint8_t scanLine, uint16_t bits,
                                   uint8_t selector, bool mode, Packet& out) {
    HRESULT hr = MakeForCard(0x0C, 128, card, out);
    if (LT_FAILED(hr)) return hr;
    out[6] = output;
    out[7] = scanLine;
    lt::WriteBE16(out.data() + 8, bits);
    // Selector and mode share one byte: selector 1 gives 1 without mode and 5 with it. The two
    // stay distinguishable only for selectors below 4.
    out[10] = uint8_t(selector + (mode ? 4 : 0));
    return S_OK;
}

int32_t QueuePacket(const Packet& packet, int port) {
    if (packet.empty()) return lt::E_PARAM;
    return QueueControl(SenderState(),
                        std::make_unique<CSendControl>(packet.data(), packet.size(), uint8_t(port)));
}

uint8_t FunCardStepRequest(const uint8_t* frame, int length) {
    // Byte 14 is read below, so at least 15 captured bytes are needed. Byte 12 holds the answer
    // type.
    if (!frame || length <= 14 || frame[12] != 0xF5) return 0;
    return frame[14] == 'f' || frame[14] == 'D' ? frame[14] : 0;
}

namespace {

// Record bytes 10-14 neither all 0x00 nor all 0xFF: the mark of the 0x84 cards.
bool HasModelBytes(const uint8_t* record) {
    const bool zeros = std::all_of(record + 10, record + 15, [](uint8_t b) { return b == 0x00; });
    const bool ones = std::all_of(record + 10, record + 15, [](uint8_t b) { return b == 0xFF; });
    return !zeros && !ones;
}

}  // namespace

// Reads the record without changing it: byte 1 stays 4 even where the answer is 0x84, so code that
// looks at record[1] directly sees the raw kind.
uint8_t EffectiveCardKind(const uint8_t* record) {
    const uint8_t kind = record[1];
    return kind == 4 && HasModelBytes(record) ? uint8_t(0x84) : kind;
}

uint32_t DetectStatusWord(const uint8_t* record) {
    // The high bit is set for any kind with model bytes, not just for 4. Record bytes 1-3 of 4, 2,
    // 5 give 0x840205 with them and 0x040205 without.
    const uint8_t first = HasModelBytes(record) ? uint8_t(record[1] | 0x80) : record[1];
    return uint32_t(first) << 16 | uint32_t(record[2]) << 8 | record[3];
}

// The record is overwritten as soon as an answer arrives, even if the call then fails because of
// the card kind. A caller that must keep its old contents on failure has to pass a buffer of its
// own.
HRESULT ReadDetectRecord(ICommunicator* link, int kind, uint16_t card, int port, uint8_t* record) {
    if (!link) return E_FAIL;
    Packet packet;
    HRESULT hr = BuildDetectPacket(card, packet);
    if (LT_FAILED(hr)) return hr;
    CSendControl entry(packet.data(), packet.size(), uint8_t(port));
    hr = link->SendControl(entry, 1);
    if (LT_FAILED(hr)) return hr;
    const uint8_t* frame = nullptr;
    int length = 0;
    const uint32_t timeoutMs = kind == ZK4_LINK_SERIAL ? 2000 : 1000;
    if (LT_FAILED(link->WaitAnswer(&frame, &length, kDetectAnswerType, timeoutMs, port)) || !frame)
        return E_FAIL;
    // Answers shorter than a record are read as far as they go.
    auto at = [&](int i) -> uint8_t { return i < length ? frame[i] : 0; };
    // Record byte i is frame byte 13 + i, so the kind in record[1] comes from frame byte 14. A
    // 20-byte frame fills record bytes 0-6 and leaves the rest 0.
    for (size_t i = 0; i < kDetectRecordBytes; ++i) record[i] = at(int(13 + i));
    record[0] = 0;
    const uint8_t cardKind = EffectiveCardKind(record);
    if (IsReceivingCardKind(cardKind)) return S_OK;
    // Only card 0 may answer with a kind that is not a receiving card's; at any other position it
    // counts as a failed read.
    if (card != 0) return E_FAIL;
    // Card 0 answering with another kind is the sending card itself.
    std::memset(record + 30, 0, 8);
    // Taken from the frame again, since record[0], its copy, has been cleared. Both version digits
    // are packed in it: 0x52 gives 5 in record[2] and 2 in record[3].
    const uint8_t version = at(13);
    if (version != 0xFF) {
        record[1] = 1;
        record[2] = uint8_t(version >> 4);
        record[3] = uint8_t(version & 0x0F);
    } else {
        // 0xFF marks a version held elsewhere, far beyond the 114 record bytes, so it must be read
        // from the frame. If the frame is too short for it, version and kind all become 0.
        record[2] = at(1050);
        record[3] = at(1051);
        const uint8_t model = at(1048);
        record[1] = model >= 1 && model <= 3 ? model : 0;
    }
    return S_OK;
}

}  // namespace zk4

namespace {

using zk4::Guarded;
using zk4::QueuePacket;

// One reading with the attempts and pauses of a single-card detection.
HRESULT ReadCard(const CExclusiveSection& section, uint16_t card, int port, uint8_t* record, int attempts) {
    // Stays the answer if attempts is 0; otherwise the code of the last attempt is returned. The
    // pause comes only between attempts, so a card that answers at once costs none.
    HRESULT hr = E_FAIL;
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) zk4serial::Wait(10);
        hr = zk4::ReadDetectRecord(section.Link(), section.Kind(), card, port, record);
        if (LT_SUCCEEDED(hr)) return hr;
    }
    return hr;
}

// A card of one of these kinds is still reported and counted, but DetectRun asks none after it. A
// sending card answering as card 0 ends the run with kind 1 or 2, while kind 0 or 3 lets it go on
// to card 1.
bool EndsTheChain(uint8_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 8:
        case 0x88:
        case 0x10:
        case 0x90:
            return true;
        default:
            return false;
    }
}

// Holds one exclusive section for the whole run, so the send loop holds back pictures and control
// entries until the last card is read. Progress goes out as event 7, and a failed start is
// reported there as well as in the return value.
int32_t DetectRun(int* count, int port, int first, int number) {
    SSenderState& state = SenderState();
    CExclusiveSection section(state);
    if (LT_FAILED(section.Status())) {
        state.RaiseEvent(7, 0x20000, 0);
        return section.Status();
    }
    if (!count) {
        state.RaiseEvent(7, 0x20000, 0);
        return lt::E_PARAM;
    }
    *count = 0;
    // Indexes below first + number in 16 bits: a run that ends before it
    // starts asks no card.
    const uint16_t end = uint16_t(first + number);
    // first 10 and number 5 ask cards 10 to 14; first 65534 and number 4 give end 2 and ask none.
    // end is at most 65535, so index reaches it before it can wrap.
    for (uint16_t index = uint16_t(first); index < end; ++index) {
        uint8_t record[zk4::kDetectRecordBytes] = {};
        // The first card silent in both attempts ends the run, so cards behind a gap are not
        // found. This is no error: the run still returns S_OK with the count so far.
        if (LT_FAILED(ReadCard(section, index, port, record, 2))) break;
        // The record is a local of this pass, so the pointer is dead afterwards; a receiver that
        // wants to keep the data must copy it.
        state.RaiseEvent(7, index, reinterpret_cast<intptr_t>(record));
        ++*count;
        if (EndsTheChain(record[1])) break;
    }
    // Three cards give 0x10003. Card indexes stay below 0x10000 and the failure value is 0x20000,
    // so the value alone tells the three uses of event 7 apart.
    state.RaiseEvent(7, 0x10000 + *count, 0);
    return S_OK;
}

}  // namespace

extern "C" {

// Only queues the request. Success means it was queued, not that a card answered. card is cut to
// 16 bits, so -1 becomes 0xFFFF and addresses every card.
int32_t Zk4Ctrl_DetectRcvCard(int card, int port) {
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr = zk4::BuildDetectPacket(uint16_t(card), p);
        return LT_FAILED(hr) ? hr : QueuePacket(p, port);
    });
}

int32_t Zk4ClearMackPacketCount(int card, int port) {
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr = zk4::BuildClearPacketCountPacket(uint16_t(card), p);
        return LT_FAILED(hr) ? hr : QueuePacket(p, port);
    });
}

int32_t Zk4Ctrl_ReqParamAndVer(int request) {
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr = zk4::BuildReqParamAndVerPacket(uint8_t(request), p);
        return LT_FAILED(hr) ? hr : QueuePacket(p, CSendControl::kAllPorts);
    });
}

int32_t Zk4Ctrl_5036PixelCheck(const void* data, int length, int index) {
    // Checked before the cast to size_t below, where a negative length would become a huge size.
    if (!data || length <= 0 || index < 0 || index >= 2048) return lt::E_PARAM;
    return Guarded([&] {
        zk4::Packet p;
        HRESULT hr =
            zk4::BuildPixelCheckPacket(uint8_t(index), static_cast<const uint8_t*>(data), size_t(length), p);
        return LT_FAILED(hr) ? hr : QueuePacket(p, CSendControl::kAllPorts);
    });
}

int32_t Zk4Ctrl_DetectRcvCardEx2(int card, void* record, int port) {
    if (!record) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        // Without a link every attempt fails alike.
        if (LT_FAILED(section.Status())) return E_FAIL;
        uint8_t buffer[zk4::kDetectRecordBytes] = {};
        HRESULT hr = ReadCard(section, uint16_t(card), port, buffer, 3);
        // Copied only on success, so the caller's memory, which must hold 114 bytes, is untouched
        // when all three attempts fail.
        if (LT_SUCCEEDED(hr)) std::memcpy(record, buffer, sizeof buffer);
        return hr;
    });
}

// Asks cards 0 to 2047 at most.
int32_t Zk4Ctrl_DetectRcvCardEx(int* count, int port) {
    return Guarded([&] { return DetectRun(count, port, 0, 2048); });
}

int32_t Zk4Ctrl_DetectRcvCardEx3(int* count, int port, int first, int number) {
    return Guarded([&] { return DetectRun(count, port, first, number); });
}

// Follows the same send and wait pattern as ReadDetectRecord, but writes straight into the
// caller's buffer, which must hold 523 bytes and may be changed even when the call fails.
int32_t Zk4Ctrl_DetectRcvCardPin(int port, int card, void* buffer) {
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (!buffer) return lt::E_PARAM;
        auto* out = static_cast<uint8_t*>(buffer);
        HRESULT hr = E_FAIL;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) zk4serial::Wait(10);
            // The link may be used only when the section was entered; hr keeps E_FAIL here, so the
            // call ends as a failure after the second pass.
            if (LT_FAILED(section.Status())) continue;
            zk4::Packet p;
            // Only the low byte of card counts: 0x0105 asks card 5.
            hr = zk4::BuildPinDetectPacket(uint16_t(card & 0xFF), p);
            if (LT_FAILED(hr)) continue;
            CSendControl entry(p.data(), p.size(), uint8_t(port));
            hr = section.Link()->SendControl(entry, 1);
            if (LT_FAILED(hr)) continue;
            const uint8_t* frame = nullptr;
            int length = 0;
            const uint32_t timeoutMs = section.Kind() == ZK4_LINK_SERIAL ? 2000 : 1000;
            hr = section.Link()->WaitAnswer(&frame, &length, zk4::kPinAnswerType, timeoutMs, port);
            if (LT_FAILED(hr) || !frame) {
                hr = E_FAIL;
                continue;
            }
            for (size_t i = 0; i < zk4::kPinRecordBytes; ++i)
                out[i] = int(13 + i) < length ? frame[13 + i] : 0;
            // A zero first byte counts as no record, which also covers frames of 13 bytes or
            // fewer. The buffer is cleared so that no partial data remains, and the attempt is
            // repeated.
            if (out[0] == 0) {
                std::memset(out, 0, zk4::kPinRecordBytes);
                hr = E_FAIL;
                continue;
            }
            return S_OK;
        }
        // Reached only after both attempts failed, so the link's own codes are folded into E_FAIL.
        return LT_FAILED(hr) ? E_FAIL : hr;
    });
}

}  // extern "C"
