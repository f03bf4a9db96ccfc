// The sending card's own operations on the serial link: its flash, its 0x99
// commands, its gamma and its parameter block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Com.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4common/RcvParamPacks.h"

namespace {

// First byte of the flash request frames, and also the first byte expected in a page read reply.
constexpr uint8_t kFlashFrame = 0xAA;
constexpr uint8_t kCommand99 = 0x99;
// Acknowledgement value: in byte 1 of flash replies, and in the byte the caller of Send0x99 names
// for 0x99 replies.
constexpr uint8_t kAck = 3;
// Data bytes per flash frame: 5 head bytes, 256 data bytes and 1 checksum make the 262 of
// kFlashFrameBytes.
constexpr int kPage = 256;
constexpr int kBlock4k = 4096;
// The shortest complete page reply: 0xAA, the acknowledgement, 256 data bytes and one byte more,
// which ReadSendingFlash waits for but does not look at.
constexpr int kReadReplyBytes = 259;

// Sub-commands: standard and extended address form.
struct SubCommand {
    // The chosen sub-command must match the address form BuildFlashFrame writes, so both are
    // driven by the same extended argument.
    uint8_t standard, extended;
    uint8_t Of(int ext) const { return ext ? extended : standard; }
};
constexpr SubCommand kEraseSector{0x23, 0x67};
constexpr SubCommand kErase4k{0xED, 0x66};
constexpr SubCommand kWritePage{0x85, 0x77};
constexpr SubCommand kReadPage{0x55, 0x96};
constexpr uint8_t kDetectOrFinish = 0x44;

// Flash events of code 10.
constexpr intptr_t kWriteBegins = 0x10000;
constexpr intptr_t kEraseBegins = 0x20000;
constexpr intptr_t kWritingBegins = 0x30000;
constexpr intptr_t kWaitStep = 0;

// Division rounded up: 256 bytes need 1 page, 257 need 2, 0 need none. Callers rule out negative
// lengths beforehand.
int Count(int length, int unit) {
    return (length + unit - 1) / unit;
}

// The erase units (64 KB sectors, 4 KB blocks) the bytes [address, address +
// length) touch: a write that does not start on a unit boundary reaches one
// unit further than length / unit, and writing into an unerased unit would
// leave its old bits in the data.
int UnitsTouched(uint32_t address, int length, int unitShift) {
    // Without this, address 0 with length 0 would wrap around in the unsigned subtraction below.
    if (length <= 0) return 0;
    // Last unit minus first unit plus one: 2 bytes at 0xFFFF end at 0x10000, so with a shift of 16
    // they touch sectors 0 and 1, giving 2.
    return int(((address + uint32_t(length) - 1) >> unitShift) - (address >> unitShift)) + 1;
}

IProgressWatcher* Watcher(void* p) {
    return static_cast<IProgressWatcher*>(p);
}

// Half-open range: the byte at index to is left out, so the checksum slot itself is not counted.
uint8_t XorOf(const uint8_t* b, int from, int to) {
    uint8_t x = 0;
    for (int i = from; i < to; ++i) x ^= b[i];
    return x;
}

// An empty write may come with a null pointer; a negative length is refused here, before it can
// reach a size_t cast.
bool ValidData(const uint8_t* data, int length) {
    return length >= 0 && (length == 0 || data);
}

}  // namespace

// The product is taken in double: in float 2.8f * 10 rounds up to 28.
uint8_t GamaCode(float gamma) {
    // Adding 6 for each whole unit moves the integer part from tens to sixteens: 2.2 gives 22 + 12
    // = 34, which is 0x22.
    return uint8_t(int(double(gamma) * 10.0) + 6 * int(gamma));
}

// Address 0x61200 in bank 1 becomes 16 12 00 in bytes 2 to 4 of the standard form and 10 06 12 in
// the extended form. The low 8 address bits are not sent in either, so the frame addresses whole
// 256-byte steps. The sector form zeroes bits 8 to 15 as well.
void BuildFlashFrame(uint8_t frame[262], uint8_t subCommand, uint32_t address, int bank, bool extended,
                     bool sectorForm, const uint8_t* data, int count) {
    std::memset(frame, 0, 262);
    frame[0] = kFlashFrame;
    frame[1] = subCommand;
    if (extended) {
        frame[2] = uint8_t(16 * bank);
        frame[3] = uint8_t(address >> 16);
        frame[4] = sectorForm ? 0 : uint8_t(address >> 8);
    } else {
        // Bank and address share this byte: the bank takes the high nibble, so the address must
        // stay below 0x100000 for the two not to mix.
        frame[2] = uint8_t((address >> 16) + 16 * uint32_t(bank));
        frame[3] = sectorForm ? 0 : uint8_t(address >> 8);
        frame[4] = 0;
    }
    // More than 256 bytes are cut to one page, which keeps the copy clear of the checksum byte.
    if (data && count > 0) std::memcpy(frame + 5, data, size_t(std::min(count, kPage)));
    // Must come last, as it covers the head and the data set above.
    frame[261] = XorOf(frame, 0, 261);
}

void CCOM::RaiseFlashEvent(intptr_t phase) {
    m_state.RaiseEvent(10, phase, 0);
}

// The wait comes before the read, so even an immediate acknowledgement costs one interval, and 10
// tries at 1000 ms ask for up to 10 seconds of waiting. The command is not sent again between
// tries.
template <class OnTry>
bool CCOM::AwaitFlashAck(int tries, uint32_t intervalMs, OnTry onTry) {
    for (int t = 0; t < tries; ++t) {
        onTry();
        zk4serial::Wait(intervalMs);
        uint8_t reply[kBufferBytes];
        // Only bytes this read delivered count.
        int n = m_port->Read(reply, sizeof reply);
        if (n >= 2 && reply[1] == kAck) return true;
    }
    return false;
}

bool CCOM::AwaitFlashAck(int tries, uint32_t intervalMs) {
    return AwaitFlashAck(tries, intervalMs, [] {});
}

// sector is a sector number, not an address: 6 stands for 0x60000. A failed write and a missing
// acknowledgement both give E_SENDINGSTEP1.
HRESULT CCOM::EraseSector(uint32_t sector, int bank, int extended, uint32_t intervalMs, bool raiseWaits) {
    uint8_t frame[kFlashFrameBytes];
    BuildFlashFrame(frame, kEraseSector.Of(extended), sector << 16, bank, extended, true, nullptr, 0);
    if (!WriteFrame(frame, kFlashFrameBytes)) return lt::E_SENDINGSTEP1;
    bool ok = AwaitFlashAck(10, intervalMs, [&] {
        if (raiseWaits) RaiseFlashEvent(kWaitStep);
    });
    return ok ? S_OK : lt::E_SENDINGSTEP1;
}

// Programs one page and does not erase; the unit that holds it must have been erased before.
// E_SENDINGSTEP2 tells the caller that the failure lies in the write phase.
HRESULT CCOM::WritePage(uint32_t address, const uint8_t* data, int count, int bank, int extended, int tries,
                        uint32_t intervalMs, bool raiseWaits) {
    // Each page's data area is zeroed before its bytes go in: a short last
    // page carries zeros behind its data, never the page before's bytes.
    uint8_t frame[kFlashFrameBytes];
    BuildFlashFrame(frame, kWritePage.Of(extended), address, bank, extended, false, data, count);
    if (!WriteFrame(frame, kFlashFrameBytes)) return lt::E_SENDINGSTEP2;
    bool ok = AwaitFlashAck(tries, intervalMs, [&] {
        if (raiseWaits) RaiseFlashEvent(kWaitStep);
    });
    return ok ? S_OK : lt::E_SENDINGSTEP2;
}

HRESULT CCOM::EraseSendingFlash(uint32_t address, int bank, int extended) {
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    // The detailed step code is folded into E_FAIL here, while ClearSendingFlash64kB sends the
    // same erase and passes the code on.
    return LT_FAILED(EraseSector(address >> 16, bank, extended, 1000, false)) ? E_FAIL : S_OK;
}

HRESULT CCOM::WriteSendingFlash(uint32_t address, const uint8_t* data, int length, int bank, int extended) {
    // Arguments are refused before the port is touched or an event raised.
    if (!ValidData(data, length)) return lt::E_PARAM;
    // The opening checks and the purge are called separately here, so that the begin event can be
    // raised between them.
    HRESULT hr = OpenChecks();
    if (LT_FAILED(hr)) return hr;
    RaiseFlashEvent(kWriteBegins);
    if (LT_FAILED(hr = Purge())) return hr;
    RaiseFlashEvent(kEraseBegins);
    // 0x200 bytes at 0x1FF00 touch sectors 1 and 2, so both are erased. Whatever else those
    // sectors held is gone afterwards, because just the given bytes are written back.
    const int sectors = UnitsTouched(address, length, 16);
    for (int s = 0; s < sectors; ++s)
        if (LT_FAILED(hr = EraseSector((address >> 16) + uint32_t(s), bank, extended, 1000, true))) return hr;
    RaiseFlashEvent(kWritingBegins);
    const int pages = Count(length, kPage);
    for (int p = 0; p < pages; ++p) {
        const int at = p * kPage;
        // The last page passes what is left: with 300 bytes, page 1 gets 44. Wait events are
        // raised for pages 0, 12, 24 and so on, which keeps a long write from flooding the
        // listener. The first failing page ends the write and leaves the earlier ones in flash.
        hr = WritePage(address + uint32_t(at), data + at, std::min(kPage, length - at), bank, extended, 10,
                       20, p % 12 == 0);
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

// Follows the same course as WriteSendingFlash, but reports to an optional watcher and polls for
// page acknowledgements at 50 ms, not 20.
HRESULT CCOM::WriteSendingFlash1(void* progressWatcher, uint32_t address, const uint8_t* data, int length,
                                 int bank, int extended) {
    if (!ValidData(data, length)) return lt::E_PARAM;
    IProgressWatcher* watcher = Watcher(progressWatcher);
    HRESULT hr = OpenChecks();
    if (LT_FAILED(hr)) return hr;
    RaiseFlashEvent(kWriteBegins);
    RaiseFlashEvent(kWriteBegins);
    if (watcher) watcher->Begin();
    if (LT_FAILED(hr = Purge())) return hr;
    RaiseFlashEvent(kWriteBegins);
    RaiseFlashEvent(kEraseBegins);
    const int sectors = UnitsTouched(address, length, 16);
    const int pages = Count(length, kPage);
    // Sectors and pages weigh the same. 1024 bytes at address 0 make 1 + 4 = 5 steps; each report
    // counts the steps before the current one, so the values run 0, 0.2, 0.4, 0.6, 0.8.
    const float steps = float(std::max(1, sectors + pages));
    for (int s = 0; s < sectors; ++s) {
        hr = EraseSector((address >> 16) + uint32_t(s), bank, extended, 1000, true);
        if (watcher) watcher->Progress(float(s) / steps, 1);
        if (LT_FAILED(hr)) return hr;
    }
    RaiseFlashEvent(kWritingBegins);
    for (int p = 0; p < pages; ++p) {
        const int at = p * kPage;
        hr = WritePage(address + uint32_t(at), data + at, std::min(kPage, length - at), bank, extended, 10,
                       50, p % 12 == 0);
        if (watcher) watcher->Progress(float(p + sectors) / steps, 1);
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

// Erases in 4 KB blocks, so less of the flash around the data is lost than with 64 KB sectors. All
// blocks are erased before the first page is written.
HRESULT CCOM::WriteSendingFlash4kBStyle(void* progressWatcher, uint32_t address, const uint8_t* data,
                                        int length, int bank, int extended) {
    if (!ValidData(data, length)) return lt::E_PARAM;
    IProgressWatcher* watcher = Watcher(progressWatcher);
    HRESULT hr = OpenChecks();
    if (LT_FAILED(hr)) return hr;
    if (watcher) watcher->Begin();
    RaiseFlashEvent(kWriteBegins);
    if (LT_FAILED(hr = Purge())) return hr;
    RaiseFlashEvent(kEraseBegins);
    const int blocks = UnitsTouched(address, length, 12);
    const int pages = Count(length, kPage);
    // One erased block counts as three pages: 8192 bytes at a 4 KB boundary give 3 * 2 + 32 = 38,
    // and the erases end at 6 / 38.
    const float total = float(std::max(1, 3 * blocks + pages));
    int done = 0;
    // Hands the error to the watcher and returns it unchanged, so both loops can leave through one
    // expression.
    auto fail = [&](HRESULT code) {
        if (watcher) watcher->End(code);
        return code;
    };
    for (int b = 0; b < blocks; ++b) {
        uint8_t frame[kFlashFrameBytes];
        // The card erases the block that holds the address, so A + 4096 * b
        // reaches block b of those the data touches.
        BuildFlashFrame(frame, kErase4k.Of(extended), address + uint32_t(b * kBlock4k), bank, extended, false,
                        nullptr, 0);
        // Polled at 100 ms; a block counts as erased only when the card
        // acknowledged within the first 10 polls.
        if (!WriteFrame(frame, kFlashFrameBytes) ||
            !AwaitFlashAck(10, 100, [&] { RaiseFlashEvent(kWaitStep); }))
            return fail(lt::E_SENDINGSTEP1);
        done += 3;
        if (watcher) watcher->Progress(float(done) / total, 0);
    }
    zk4serial::Wait(1000);
    RaiseFlashEvent(kWritingBegins);
    for (int p = 0; p < pages; ++p) {
        const int at = p * kPage;
        hr = WritePage(address + uint32_t(at), data + at, std::min(kPage, length - at), bank, extended, 10,
                       20, p % 12 == 0);
        if (LT_FAILED(hr)) return fail(hr);
        ++done;
        if (watcher) watcher->Progress(float(done) / total, 0);
    }
    return S_OK;
}

// Reads page by page; the first page that fails ends the call with E_FAIL, and the pages before it
// are already in the caller's buffer.
HRESULT CCOM::ReadSendingFlash(uint32_t address, uint8_t* buffer, int length, int bank, int extended) {
    if (length < 0 || (length > 0 && !buffer)) return lt::E_PARAM;
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    const int pages = Count(length, kPage);
    for (int p = 0; p < pages; ++p) {
        uint8_t frame[kFlashFrameBytes];
        BuildFlashFrame(frame, kReadPage.Of(extended), address + uint32_t(p * kPage), bank, extended, false,
                        nullptr, 0);
        if (!WriteFrame(frame, kFlashFrameBytes)) return E_FAIL;
        if (p % 12 == 0) RaiseFlashEvent(kWaitStep);
        zk4serial::Wait(50);
        uint8_t reply[kBufferBytes];
        int got = 0;
        // A reply may arrive in pieces, so the reads are joined until 259 bytes are there or 10
        // reads have passed. The offset and the shrinking room keep the pieces in order and inside
        // the array.
        for (int t = 0; t < 10 && got < kReadReplyBytes; ++t) {
            zk4serial::Wait(20);
            int n = m_port->Read(reply + got, kBufferBytes - got);
            if (n > 0) got += n;
        }
        if (got < kReadReplyBytes || reply[0] != kFlashFrame || reply[1] != kAck) return E_FAIL;
        // Only the bytes asked for reach the caller's buffer.
        const int at = p * kPage;
        // The data starts behind the two head bytes. For a length of 300, page 0 copies 256 bytes
        // and page 1 copies 44.
        std::memcpy(buffer + at, reply + 2, size_t(std::min(kPage, length - at)));
    }
    return S_OK;
}

HRESULT CCOM::ClearSendingFlash4kB(uint32_t address, int bank, int extended) {
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    uint8_t frame[kFlashFrameBytes];
    // The sector form must stay off: it would zero address bits 8 to 15, and bits 12 to 15 are
    // what picks the 4 KB block within its sector.
    BuildFlashFrame(frame, kErase4k.Of(extended), address, bank, extended, false, nullptr, 0);
    if (!WriteFrame(frame, kFlashFrameBytes) || !AwaitFlashAck(10, 1000)) return lt::E_SENDINGSTEP1;
    return S_OK;
}

HRESULT CCOM::ClearSendingFlash64kB(uint32_t address, int bank, int extended) {
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    return EraseSector(address >> 16, bank, extended, 1000, false);
}

// Takes no length: data must hold a full 256 bytes. Nothing is erased here, so the page has to be
// erased beforehand.
HRESULT CCOM::AtomicWriteSending256Bytes(uint32_t address, const uint8_t* data, int bank, int extended) {
    if (!data) return lt::E_PARAM;
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    return WritePage(address, data, kPage, bank, extended, 10, 20, false);
}

// The bytes go out as given, with no head or checksum added, and no reply is awaited: S_OK does
// not mean that the card has accepted the command.
HRESULT CCOM::SendSendingCmd(const uint8_t* data, int length) {
    if (!data || length <= 0) return lt::E_PARAM;
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    m_port->Write(data, length);
    return S_OK;
}

// Sends the caller's finished command and returns the first bytes that come back, without checking
// them for an acknowledgement; judging the reply is up to the caller.
HRESULT CCOM::SendSendingCmdEx(const uint8_t* command, int commandLength, uint8_t* reply, int* replyLength,
                               uint32_t waitMs, int) {
    if (!command || commandLength <= 0 || !reply || !replyLength || *replyLength < 0) return lt::E_PARAM;
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    m_port->Write(command, commandLength);
    // The caller's own wait, not one of the protocol's.
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    uint8_t in[kBufferBytes];
    int n = 0;
    // Stops at the first read that delivers something. There is no wait between the 30 reads, so
    // the time spent here depends on the port's own read.
    for (int t = 0; t < 30 && n <= 0; ++t) n = m_port->Read(in, sizeof in);
    if (n <= 0) return E_FAIL;
    // A reply longer than the caller's buffer is cut: 262 bytes received with room for 100 store
    // 100 and report 100.
    const int given = std::min(n, *replyLength);
    std::memcpy(reply, in, size_t(given));
    *replyLength = given;
    return S_OK;
}

// Frame layout: 0x99, target nibble, two length bytes, sub-command, two parameters, the data, then
// the checksum. The caller names the reply byte that holds the acknowledgement because the gamma
// command differs from the others.
HRESULT CCOM::Send0x99(int target, int subCommand, uint8_t param1, uint8_t param2, const uint8_t* data,
                       int length, int ackByte) {
    // ValidData comes first and removes negative lengths, so the sum cannot hide one. With the 8
    // bytes of framing, at most 2040 data bytes fit.
    if (!ValidData(data, length) || length + 8 > kBufferBytes) return lt::E_PARAM;
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    std::vector<uint8_t> frame(size_t(length) + 8, 0);
    frame[0] = kCommand99;
    frame[1] = uint8_t(target << 4);
    // The length field counts the whole frame, checksum included: 7 data bytes give 15, sent high
    // byte first as 00 0F.
    lt::WriteBE16(frame.data() + 2, uint16_t(length + 8));
    frame[4] = uint8_t(subCommand);
    frame[5] = param1;
    frame[6] = param2;
    if (length > 0) std::memcpy(frame.data() + 7, data, size_t(length));
    uint8_t sum = 0;
    // A byte sum modulo 256 over everything but the last byte, unlike the XOR of the flash frames.
    for (size_t i = 0; i + 1 < frame.size(); ++i) sum = uint8_t(sum + frame[i]);
    frame.back() = sum;
    if (!WriteFrame(frame.data(), int(frame.size()))) return lt::E_SENDINGSTEP1;
    for (int t = 0; t < 10; ++t) {
        zk4serial::Wait(200);
        uint8_t reply[kBufferBytes];
        int n = m_port->Read(reply, sizeof reply);
        // n > ackByte makes sure the tested byte came with this read. A reply that does not match
        // is dropped and the next try reads again, without resending the frame.
        if (n > ackByte && reply[0] == kCommand99 && reply[ackByte] == kAck) return S_OK;
    }
    return lt::E_SENDINGSTEP1;
}

HRESULT CCOM::SendSending0x99Cmd(int target, int subCommand, uint8_t param1, uint8_t param2,
                                 const uint8_t* data, int length) {
    return Send0x99(target, subCommand, param1, param2, data, length, 2);
}

HRESULT CCOM::SetSendingCardTestingMode(int target, uint8_t mode) {
    return Send0x99(target, 3, 0, 0xFF, &mode, 1, 2);
}

// Computes the gamma table on the host, then either stores it in the card's flash or sends it in a
// 0x99 frame. bank matters for the flash path alone.
HRESULT CCOM::SetSendingCardGama(int bank, int toFlash, float gamma) {
    HRESULT hr = Preamble();
    if (LT_FAILED(hr)) return hr;
    // The table of a parameter set with defaults but for its gamma.
    CHWParamReceiver param;
    param.GetParamGeneral()->SetGamma(gamma);
    param.GetParamGeneral()->CalGamaTable();
    SGamaTablePack pack{};
    pack.head[0] = 4;
    // A table that cannot be built ends the call before any of it is sent.
    if (LT_FAILED(hr = param.GetGamaTable(&pack))) return hr;
    const uint8_t code = GamaCode(gamma);
    // The pack is laid out by hand as 4 head bytes followed directly by the table, the form both
    // paths below send.
    uint8_t packBytes[sizeof(SGamaTablePack)];
    std::memcpy(packBytes, pack.head, 4);
    std::memcpy(packBytes + 4, pack.data, sizeof pack.data);
    if (toFlash) {
        // 16 header bytes, then the pack; the whole block goes to the card.
        uint8_t block[16 + sizeof(SGamaTablePack)] = {};
        // The header begins with the same gamma code that the direct command carries as its first
        // parameter.
        block[0] = code;
        block[1] = 3;
        block[2] = 4;
        std::memcpy(block + 16, packBytes, sizeof packBytes);
        return WriteSendingFlash4kBStyle(nullptr, 0x60000, block, int(sizeof block), bank, 0);
    }
    // The gamma frame is acknowledged in byte 1, not byte 2.
    return Send0x99(0xFF, 1, code, 0xFF, packBytes, int(sizeof packBytes), 1);
}

// Parses the block first, so one that does not load is refused before the port is checked or the
// watcher started. Six frames follow, each acknowledged before the next goes out.
HRESULT CCOM::SetSendingCardParam(void* progressWatcher, int bank, const uint8_t* block, int length) {
    CHWParamSendingCard param;
    HRESULT hr = param.LoadFromBuffer(block, length);
    if (LT_FAILED(hr)) return hr;
    IProgressWatcher* watcher = Watcher(progressWatcher);
    if (LT_FAILED(hr = OpenChecks())) return hr;
    if (watcher) watcher->Begin();
    if (LT_FAILED(hr = Purge())) {
        if (watcher) watcher->End(hr);
        return hr;
    }
    // The loaded block in its saved form: every offset below is one of it.
    uint8_t b[CHWParamSendingCard::kSaveBufLen];
    param.SaveToBuffer(b, sizeof b);

    // head fills frame bytes 1 to 4, that is the sub-command and the address bytes; failure is
    // what the call returns if that step is not acknowledged.
    struct Step {
        uint8_t head[4];
        HRESULT failure;
        float progress;
    };
    // The order matters: the erase has to precede the four page writes into the same sector. Heads
    // 05 00, 05 04 and 05 05 address 0x50000, 0x50400 and 0x50500 in the standard form.
    const Step steps[6] = {
        {{kEraseSector.standard, 0x05, 0, 0}, lt::E_SENDINGSTEP1, 0.2f},
        {{kWritePage.standard, 0x05, 0x00, 0}, lt::E_SENDINGSTEP2, 0.4f},
        {{kWritePage.standard, 0x05, 0x04, 0}, lt::E_SENDINGSTEP2, 0.6f},
        {{kWritePage.standard, 0x05, 0x05, 0}, lt::E_SENDINGSTEP2, 0.76f},
        {{kWritePage.standard, uint8_t(16 * bank + 5), 0x06, 0}, lt::E_SENDINGSTEP2, 0.92f},
        {{kDetectOrFinish, 0x06, 0, 0}, lt::E_SENDINGSTEP6, 1.0f},
    };
    for (int i = 0; i < 6; ++i) {
        uint8_t frame[kFlashFrameBytes] = {};
        frame[0] = kFlashFrame;
        std::memcpy(frame + 1, steps[i].head, 4);
        switch (i) {
            case 1:
                frame[5] = 6;
                frame[6] = 0x33;
                // Any nonzero saved value is sent as exactly 1.
                frame[11] = b[53] != 0 ? 1 : 0;
                frame[12] = b[57];
                frame[13] = b[58];
                frame[14] = b[52];
                frame[18] = 1;
                // Saved bytes 20 to 51 are spread over the four page writes in runs of 8: 20 to 27
                // here, then 28, 36 and 44 onwards in the next three steps.
                std::memcpy(frame + 21, b + 20, 8);
                std::memcpy(frame + 29, b + 59, 4);
                frame[33] = b[63];
                break;
            case 2:
                std::memcpy(frame + 5, b + 28, 8);
                break;
            case 3:
                std::memcpy(frame + 5, b + 36, 8);
                break;
            case 4:
                std::memcpy(frame + 5, b + 44, 8);
                break;
            default:
                break;
        }
        // The parameter write leaves the leading 0xAA out of its checksum.
        frame[261] = XorOf(frame, 1, 261);
        const bool ok = WriteFrame(frame, kFlashFrameBytes) && AwaitFlashAck(10, 1000);
        if (i == 0 && watcher) watcher->Progress(steps[i].progress, 0);
        if (!ok) {
            if (i == 3) m_port->Close();
            if (watcher) watcher->End(steps[i].failure);
            return steps[i].failure;
        }
        // The final step's 1.0 is not reported through Progress; End(S_OK) below announces
        // completion.
        if (i > 0 && i < 5 && watcher) watcher->Progress(steps[i].progress, 0);
    }
    if (watcher) watcher->End(S_OK);
    return S_OK;
}
