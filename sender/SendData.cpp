/*
 * Sets up the storage of the queue's entries: pixels and row mask for a picture, address header
 * plus command for a control frame.
 */
#include "SendData.h"

#include <cstring>

CSendBuf::CSendBuf(int screenNumber, size_t pixelBytes)
    : CSendData(SEND_KIND_PICTURE),
      m_screenNumber(screenNumber),
      m_pixels(new uint8_t[pixelBytes > 0 ? pixelBytes : 1]),
      m_pixelBytes(pixelBytes),
      m_rowMask(new uint16_t[kRowMaskRows]()) {}

CSendBuf::~CSendBuf() {
    WaitBuilt();
}

CSendControl::CSendControl(const void* packet, size_t length, uint8_t port)
    : CSendData(SEND_KIND_CONTROL), m_packet(kHeaderBytes + length), m_port(port) {
    std::memcpy(m_packet.data(), zk4::kCardMac, 6);
    std::memcpy(m_packet.data() + 6, zk4::kHostMac, 6);
    // An empty command may come with a null packet, which memcpy must not get.
    if (length) std::memcpy(m_packet.data() + kHeaderBytes, packet, length);
}
