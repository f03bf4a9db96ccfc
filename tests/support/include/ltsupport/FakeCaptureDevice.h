// Capture devices in memory: typed inputs, an optional tuner, a list of
// frame sizes, and the frame given by the test sent from a thread of the
// device every 20 ms while it streams. Every call a device gets is recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ltplatform/media/CaptureDevice.h"

namespace lt::test {

class CFakeCaptureSystem final : public lt::media::ICaptureSystem {
public:
    struct SDevice {
        std::string name = "Fake capture";
        std::vector<lt::media::CaptureInput> inputs;
        std::vector<lt::media::CaptureFormat> formats;
        // Any size the device is asked for is taken (a scaling card).
        bool scales = true;
    };

    CFakeCaptureSystem();
    ~CFakeCaptureSystem() override;

    // Replaces the devices (streaming ones are not touched).
    void SetDevices(std::vector<SDevice> devices);
    // The frame sent from then on; empty sends nothing.
    void SetFrame(int device, std::vector<uint8_t> frame);

    // What the device was told.
    int Opens(int device) const;    // times opened
    int OpenNow(int device) const;  // handles open now
    int Input(int device) const;    // -1 before any
    uint64_t Frequency(int device) const;
    uint64_t Standard(int device) const;
    int32_t AudioRoute(int device) const;
    lt::media::CaptureFormat Format(int device) const;
    bool Streaming(int device) const;
    int FramesSent(int device) const;

    std::vector<std::string> Devices() override;
    std::unique_ptr<lt::media::ICaptureDevice> Open(int32_t index) override;

    struct SState;

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<SState>> m_states;
};

// Packed YUYV of one colour (Y, U, V) for every pixel.
std::vector<uint8_t> YuyvFrame(int width, int height, uint8_t y, uint8_t u, uint8_t v);
// Row y of a YUYV frame set to one colour.
void PaintYuyvRow(std::vector<uint8_t>& frame, int width, int row, uint8_t y, uint8_t u, uint8_t v);

}  // namespace lt::test
