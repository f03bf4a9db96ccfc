// FrameGrab: the capture card client. Lists the devices of the capture SDK
// (loaded at run time from the program folder), opens a device for its first
// subscriber, shares it with later ones and delivers every converted frame to
// each of them.
#pragma once

#include <cstdint>

#include "framegrab_export.h"

// One capture device, 19 32-bit fields. Callers get pointers into the
// library's array and may change the colour fields and the frame rate.
struct DEVICE_INFO {
    uint32_t openParam = 0;
    uint32_t deviceIndex = 0;
    uint32_t enabled = 1;         // frames are converted and delivered only while 1
    uint32_t signalStandard = 0;  // field frequency at open: 0 gives 0, 1 gives 1, else 2
    uint32_t colorReserved1 = 0;
    uint32_t saturation = 64;
    uint32_t colorReserved2 = 0;
    uint32_t contrast = 68;
    uint32_t brightness = 80;
    uint32_t openResult = 0;  // non-zero while the device is open
    uint32_t reserved[4] = {};
    uint32_t standardKnown = 0;  // the field frequency read as 0 or 1
    uint32_t width = 352;
    uint32_t height = 288;
    uint32_t fieldFrequency = 0;
    uint32_t frameRate = 25;
};
static_assert(sizeof(DEVICE_INFO) == 19 * 4);

// The subscriber of a client, called on the SDK's thread.
class IVidCapCallbacker {
public:
    // One frame: width x height 32-bit pixels (blue, green, red, alpha), rows
    // bottom-up. Called with the device's lock held: do not create or destroy
    // a client of the same device from inside.
    virtual long OnVideoFrame(int width, int height, uint8_t* pixels, unsigned long bytes) = 0;
    virtual int GetDeviceIndex() = 0;

protected:
    ~IVidCapCallbacker() = default;
};

class C10MoonsVCDevice;

class FRAMEGRAB_EXPORT C10MoonsVCDeviceClient {
public:
    // Asks the subscriber for its device index and opens or joins that
    // device; without one (index out of range, no SDK) the client has none.
    explicit C10MoonsVCDeviceClient(IVidCapCallbacker* subscriber);
    virtual ~C10MoonsVCDeviceClient();
    C10MoonsVCDeviceClient(const C10MoonsVCDeviceClient&) = delete;
    C10MoonsVCDeviceClient& operator=(const C10MoonsVCDeviceClient&) = delete;

    virtual long VidCapCallBack(int width, int height, uint8_t* pixels, unsigned long bytes);

    // Initialise the SDK when needed; 0 / null without SDK or devices.
    static int GetDeviceCount();
    static DEVICE_INFO* GetDeviceInfo(int index);
    DEVICE_INFO* GetDeviceInfo();

    // kind 0 brightness, 1 contrast, 2 saturation (others change nothing):
    // stored and sent; 0 without device, else 1.
    int UpdateVidDeviceColor(int kind, unsigned long value);
    int UpdateVidCapFrameRate(unsigned long value);
    // Stores the default colours; nothing is sent to the device.
    void ResetDefault();
    static void ResetDefault(int index);
    // Stores one value in the record of device index under the library's
    // lock, for the threads that read it: field 0 brightness, 1 contrast,
    // 2 saturation, 3 frame rate. Nothing is sent to the device (a client
    // does that). 0 for a device or field that does not exist, else 1.
    static int SetDeviceValue(int index, int field, unsigned long value);

private:
    IVidCapCallbacker* m_subscriber = nullptr;
    int m_deviceIndex = -1;
    C10MoonsVCDevice* m_device = nullptr;
};
