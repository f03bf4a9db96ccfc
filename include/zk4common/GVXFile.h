// CGVXFile: the frame-recording file (".gvx"). A program rendered frame by
// frame is stored as one JPEG per distinct frame with its start time and
// duration; identical consecutive frames are stored once with the sum of
// their durations. Times are 100-nanosecond units.
//
// Layout, little-endian: a 256-byte header, then packs of the header's pack
// size (the last one ends after its last used byte). A pack is a 64-byte
// pack header, the tail of the previous pack's last JPEG (continuation
// bytes), then frame records of 64 bytes each followed by their JPEG bytes.
//
// Frames are width x height pixels of 4 bytes (B, G, R, unused), no row
// padding. The first row given is stored as the JPEG's bottom row; readers
// get the rows back in the writer's order.
//
// Writing: Init, BeginWrite, WritePicture per frame, FinishWrite. The file
// is written under a temporary name and put in place by FinishWrite, so an
// interrupted recording never replaces a good file. Reading: Init, then
// OpenForRead, ReadPicture (by index, usually 0) and ReadNextPicture2 until
// it fails, FinishRead. Failures are statuses, never exceptions. One thread
// at a time.
#pragma once

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

namespace lt {
class CAtomicFile;
}

struct SGVXHead {
    uint8_t signature[16] = {};
    uint32_t reserved0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t reserved1 = 0;
    uint64_t totalDuration = 0;
    uint32_t frameCount = 0;
    uint32_t packSize = 0;  // 10 x (54 + width x height x 4)
};

struct SGVXPackHead {
    uint64_t startTime = 0;  // of its first record, or of the frame after a continued one
    uint64_t duration = 0;   // of the frames whose records lie in the pack
    uint32_t firstIndex = 0;
    uint32_t count = 0;
    uint32_t continuation = 0;  // bytes of the previous pack's last JPEG at the start of the data
};

struct SGVXFrameHead {
    uint32_t index = 0;
    uint32_t length = 0;  // JPEG bytes that follow
    uint64_t startTime = 0;
    uint64_t duration = 0;
};

class ZK4COMMON_EXPORT CGVXFile {
public:
    static constexpr size_t kHeadSize = 256;
    static constexpr size_t kPackHeadSize = 64;
    static constexpr size_t kFrameHeadSize = 64;
    static const uint8_t kSignature[16];

    CGVXFile();
    CGVXFile(const CGVXFile&) = delete;
    CGVXFile& operator=(const CGVXFile&) = delete;
    virtual ~CGVXFile();

    // Output form 0 reads 24-bit pixels (rows of width x 3 rounded up to 4
    // bytes, bottom-up), any other 32-bit pixels. E_INVALIDARG for a size
    // whose pack would not fit the header's 32-bit field or could not hold
    // one frame's JPEG; E_OUTOFMEMORY when the pack buffer cannot be had.
    HRESULT Init(const QString& path, int32_t width, int32_t height, int32_t outputForm);

    // E_FAIL when the file cannot be created or Init has not succeeded.
    HRESULT BeginWrite();
    // E_FAIL for a frame shorter than width x height x 4 (the recording goes
    // on) and, from then on, for a failed write (a full disk).
    HRESULT WritePicture(const uint8_t* pixels, size_t byteCount, uint64_t duration);
    // Stores the last frame and the header and puts the file in place; E_FAIL
    // when anything could not be written (the previous file then stands).
    HRESULT FinishWrite();

    // Reads the header and takes the frame size from it. E_FAIL when the file
    // cannot be opened or its header's pack size does not match its own size.
    HRESULT OpenForRead();
    const SGVXHead& GetHeader() const { return m_head; }
    // Output buffers hold width x height x 4 bytes (32-bit form) and rows of
    // width x 3 rounded up to 4 bytes (both forms). E_FAIL for a wrong
    // signature, an index past the frames, a buffer too small or a frame the
    // file does not hold whole.
    HRESULT ReadPicture(int32_t index, uint64_t* duration, uint8_t* out, size_t outSize);
    // The frame after the one read last (frame 0 after OpenForRead).
    HRESULT ReadNextPicture2(uint64_t* duration, uint8_t* out, size_t outSize);
    // The frame shown at the given time after the time reached so far (so
    // absolute on a freshly opened file); the time is then added to it.
    HRESULT ReadPicture(uint64_t time, uint8_t* out, size_t outSize);
    // The frame at the time reached so far plus the step; the step is added.
    HRESULT ReadNextPicture(uint64_t step, uint8_t* out, size_t outSize);
    HRESULT FinishRead();

    // The file as such: create (write), open for reading and writing, close,
    // write a header at offset 0, read it (E_FAIL for another signature).
    HRESULT Create();
    HRESULT OpenForReadAndWrite();
    void Close();
    HRESULT WriteHead(const SGVXHead& head);
    HRESULT ReadHeader();

protected:
    // Finding the pack that holds a frame, from the pack at a file offset on.
    HRESULT Seek(uint64_t time, int64_t fromOffset);
    HRESULT Seek2(uint32_t index, int64_t fromOffset);
    HRESULT ReadPack(int64_t offset, bool wholePack);
    // Decoding the frame of the current pack that matches, by time or index.
    HRESULT ReadPictureByTime(uint64_t time, uint8_t* out, size_t outSize, SGVXFrameHead* frame);
    HRESULT ReadPictureByIndex(uint32_t index, uint8_t* out, size_t outSize, SGVXFrameHead* frame);
    HRESULT Convert2BmpBuf(const uint8_t* jpeg, size_t length, uint8_t* out, size_t outSize);

private:
    HRESULT SeekWhere(bool byTime, uint64_t key, int64_t fromOffset);
    HRESULT ReadPictureWhere(bool byTime, uint64_t key, uint8_t* out, size_t outSize, SGVXFrameHead* frame);
    HRESULT RereadHeader();
    HRESULT TakeHeaderSize();
    HRESULT EncodePending();
    HRESULT WritePack(size_t bytes);
    void FreeWriteState();

    QString m_path;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_outputForm = 0;
    uint64_t m_frameBytes = 0;  // width x height x 4
    uint64_t m_packSize = 0;
    SGVXHead m_head;

    // Writing.
    std::unique_ptr<lt::CAtomicFile> m_save;
    std::vector<uint8_t> m_prev;
    std::vector<uint8_t> m_jpeg;
    SGVXFrameHead m_pending;
    size_t m_writeOffset = kPackHeadSize;
    bool m_writing = false;
    bool m_writeFailed = false;
    bool m_firstFrame = true;
    uint32_t m_frameCount = 0;

    // Both.
    std::vector<uint8_t> m_pack;
    SGVXPackHead m_packHead;
    uint64_t m_runningTime = 0;

    // Reading.
    QFile m_file;
    int64_t m_fileLength = 0;
    int64_t m_packOffset = -1;  // file offset of the pack in m_pack; -1 none
    size_t m_packUsed = 0;
    int64_t m_currentIndex = -1;
    std::vector<uint8_t> m_decoded;

    void* m_encoder = nullptr;
    void* m_decoder = nullptr;
};
