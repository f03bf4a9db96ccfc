// The writer of one recording: erases the cards, cuts each frame into the
// cards' pictures and queues their pages; the recording window learns of
// the end by message 1444.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SendQueue.h"
#include "StorageImage.h"
#include "lt/unknown.h"

class CScrnInfo;
class QObject;

// {32CDB835-1996-45A4-9F57-53FC454F4A5B}
LT_DEFINE_GUID(IID_IStorageWriter, 0x32CDB835, 0x1996, 0x45A4, 0x9F, 0x57, 0x53, 0xFC, 0x45, 0x4F, 0x4A,
               0x5B);

namespace lt::storage {

// The erase state a card reports in its detection record: high nibble 2
// done, 3 failed. Byte 6 is read by nobody else.
constexpr size_t kEraseStateByte = 6;
constexpr HRESULT kShortFrame = HRESULT(0xE0830002);

struct IStorageWriter : IUnknown {
    LT_INTERFACE_ID(IID_IStorageWriter)
    // Erases every card for count pictures and the header page.
    virtual HRESULT Begin(uint32_t count) = 0;
    // One frame of 32-bit pixels at the screen's size; durationMs goes into
    // the pictures' headers. 0xE0830002 for fewer bytes than the screen's.
    virtual HRESULT Frame(const uint8_t* bits, uint64_t bytes, int64_t timeMs, uint32_t durationMs) = 0;
    // Queues the header pages; 1444 follows once every page is written.
    virtual HRESULT End() = 0;

protected:
    ~IStorageWriter() = default;
};

// Checked before anything is allocated: E_FAIL for a screen without cards or
// with a card no picture can be written to (see CardLayout).
HRESULT CreateStorageWriter(CScrnInfo* screen, QObject* window, int32_t rightOffset, int32_t downOffset,
                            uint8_t port, IStorageWriter** out);

class CStorageWriter final : public CUnknownImpl<CStorageWriter, IStorageWriter> {
public:
    CStorageWriter() = default;
    ~CStorageWriter() override;

    HRESULT Init(uint8_t port, CScrnInfo* screen, QObject* window, int32_t rightOffset, int32_t downOffset);

    HRESULT Begin(uint32_t count) override;
    HRESULT Frame(const uint8_t* bits, uint64_t bytes, int64_t timeMs, uint32_t durationMs) override;
    HRESULT End() override;

private:
    int32_t m_lineDirection = 0;
    int32_t m_screenWidth = 0, m_screenHeight = 0;  // as the frames come
    int32_t m_width = 0, m_height = 0;              // the work buffer, turned
    uint32_t m_announced = 0;
    uint32_t m_frames = 0;
    int32_t m_lineMax = 0;
    bool m_hollow = false;
    const CAllotypeSenderRegion* m_region = nullptr;
    uint8_t m_port = 0;
    std::vector<uint32_t> m_work;
    std::vector<CRcvCardInfo> m_cards;
    CImageSplitter m_splitter;
    std::vector<std::unique_ptr<CImageWriter>> m_writers;
    CStorageSendQueue m_queue;
};

}  // namespace lt::storage
