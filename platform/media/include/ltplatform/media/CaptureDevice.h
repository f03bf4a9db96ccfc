// Video capture devices behind a small interface: the TV input drives a
// capture node through it, and tests put a fake of their own in its place.
//
// Inputs carry the DirectShow physical connector type the TV items store as
// their device source:
//   V4L2_INPUT_TYPE_TUNER                         -> 1  (tuner)
//   camera input named "S-Video"/"SVideo"/"Y/C"   -> 3  (S-Video)
//   camera input named "Component"/"YPbPr"        -> 5  (YRYBY)
//   camera input named "RGB"/"VGA"                -> 4  (RGB)
//   camera input named "HDMI"/"DVI"/"SDI"         -> 6  (serial digital)
//   camera input named "SCART"                    -> 14 (SCART)
//   camera input named "Webcam"/"Camera"/"USB"    -> 11 (USB)
//   any other camera input (composite, "Video N") -> 2  (composite)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lt/hresult.h"

namespace lt::media {

enum : int32_t {
    kConnTuner = 1,
    kConnComposite = 2,
    kConnSVideo = 3,
    kConnRgb = 4,
    kConnYRYBY = 5,
    kConnSerialDigital = 6,
    kConnUsb = 11,
    kConnScart = 14,
    // Audio connectors of the crossbar.
    kConnAudioTuner = 0x1000,
    kConnAudioLine = 0x1001,
};

constexpr uint32_t Fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourccYUYV = Fourcc('Y', 'U', 'Y', 'V');
constexpr uint32_t kFourccUYVY = Fourcc('U', 'Y', 'V', 'Y');
constexpr uint64_t kStdPalD = 0x00000080;  // V4L2_STD_PAL_D

struct CaptureInput {
    std::string name;
    int32_t connector = kConnComposite;
    bool tuner = false;
    bool standards = false;  // the input takes analogue video standards
};

struct CaptureFormat {
    uint32_t fourcc = 0;
    int32_t width = 0, height = 0;
    uint32_t sizeImage = 0;
};

class ICaptureDevice {
public:
    virtual ~ICaptureDevice() = default;
    virtual std::string Name() = 0;
    virtual std::vector<CaptureInput> Inputs() = 0;
    virtual HRESULT SetInput(int32_t index) = 0;
    // The audio input of that connector type (line or tuner); S_FALSE when
    // the device has no such audio input.
    virtual HRESULT RouteAudio(int32_t connector) = 0;
    // Tuner frequency in Hz.
    virtual HRESULT SetFrequency(uint64_t hz) = 0;
    virtual HRESULT SetStandard(uint64_t standard) = 0;
    // Discrete YUYV and UYVY frame sizes, in the device's order.
    virtual std::vector<CaptureFormat> Formats() = 0;
    virtual HRESULT GetFormat(CaptureFormat* format) = 0;
    // The device may adjust the request: on return it holds what was set.
    virtual HRESULT SetFormat(CaptureFormat* format) = 0;
    // Frames of the current format on the device's own thread until Stop.
    using FrameSink = std::function<void(const uint8_t* data, size_t bytes)>;
    virtual HRESULT Start(FrameSink sink) = 0;
    virtual HRESULT Stop() = 0;
};

// The capture nodes of the machine, in order.
class ICaptureSystem {
public:
    virtual ~ICaptureSystem() = default;
    // Device names; empty when there are none.
    virtual std::vector<std::string> Devices() = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<ICaptureDevice> Open(int32_t index) = 0;
};

// The V4L2 capture nodes (/dev/video*, by number) that capture YUYV or UYVY.
ICaptureSystem& V4l2CaptureSystem();

// The connector type of a V4L2 input by its type and name (table above).
int32_t ConnectorOfInput(bool tuner, const std::string& name);

}  // namespace lt::media
