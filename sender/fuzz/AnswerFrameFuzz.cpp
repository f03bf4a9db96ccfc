// Answer frames from the LAN through the link's own receive path: the first
// input byte is the awaited answer type, the rest the captured frame, read by
// libpcap from a saved capture held in memory.
#include <pcap/pcap.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Nic.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"

namespace {

// A saved capture of one Ethernet frame: file header, record header, bytes.
std::vector<uint8_t> SavedCapture(const uint8_t* frame, size_t length) {
    std::vector<uint8_t> file(24 + 16 + length);
    uint8_t* p = file.data();
    lt::WriteLE32(p, 0xA1B2C3D4);
    lt::WriteLE16(p + 4, 2);
    lt::WriteLE16(p + 6, 4);
    lt::WriteLE32(p + 16, 65536);  // snapshot length
    lt::WriteLE32(p + 20, DLT_EN10MB);
    lt::WriteLE32(p + 32, uint32_t(length));  // captured
    lt::WriteLE32(p + 36, uint32_t(length));  // on the wire
    if (length) std::memcpy(p + 40, frame, length);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65537) return 0;
    zk4serial::SetWaitPercent(0);
    const uint8_t type = data[0];
    std::vector<uint8_t> file = SavedCapture(data + 1, size - 1);
    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    if (!stream) return 0;
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* capture = pcap_fopen_offline(stream, error);
    if (!capture) {
        std::fclose(stream);
        return 0;
    }
    CNIC link(SenderState());
    if (link.OpenCapture(capture) != S_OK) __builtin_trap();
    const uint8_t* frame = nullptr;
    int length = 0;
    const HRESULT hr = link.WaitAnswer(&frame, &length, type, 0, 255);
    const bool answer =
        zk4::IsCardAnswer(data + 1, size - 1) && zk4::IsAnswerOfType(data + 1, size - 1, type);
    // What the link hands out is exactly the frame, and only when it is an
    // answer of the awaited type.
    if ((hr == S_OK) != answer) __builtin_trap();
    if (hr == S_OK && (!frame || size_t(length) != size - 1 || std::memcmp(frame, data + 1, size - 1) != 0))
        __builtin_trap();
    link.Close();
    return 0;
}
