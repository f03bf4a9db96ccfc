// The capture SDK's entry points, as FrameGrab looks them up by name in the
// SDK library of the program folder. Every call about a device takes the
// device index first; non-zero from VCAInitSdk and VCAOpenDevice is success.
#pragma once

#include <cstdint>

// The SDK library's one file name in the program folder.
#define LT_CAPTURE_SDK_FILE "libSa7134Capture.so"

extern "C" {

// One frame on the SDK's own thread: YUY2 (Y0 U Y1 V per pixel pair, rows of
// 2 x width bytes, top row first), valid only during the call; the receiver
// must not change it.
typedef int (*VCAVidCapCallBack)(int device, const uint8_t* data, uint32_t bytes);
typedef int (*VCAMpegCallBack)(int device, const uint8_t* data, uint32_t bytes);
typedef int (*VCAAudCapCallBack)(int device, const uint8_t* data, uint32_t bytes);

typedef int (*PFN_VCAInitSdk)();
typedef int (*PFN_VCAGetDevNum)();
typedef int (*PFN_VCAUnInitSdk)();
typedef int (*PFN_VCAOpenDevice)(int device, uint32_t param);
typedef int (*PFN_VCACloseDevice)(int device);
// format 1: YUY2.
typedef int (*PFN_VCASetVidCapColorFormat)(int device, int format);
typedef int (*PFN_VCARegVidCapCallBack)(int device, VCAVidCapCallBack callback);
typedef int (*PFN_VCARegVidMpegCallBack)(int device, VCAMpegCallBack callback);
typedef int (*PFN_VCARegAudCapCallBack)(int device, VCAAudCapCallBack callback);
typedef int (*PFN_VCARegAudMpegCallBack)(int device, VCAMpegCallBack callback);
typedef int (*PFN_VCAEnableVidMpegProcess)(int device, int enable, int param);
typedef int (*PFN_VCAEnableAudMpegProcess)(int device, int enable, int param);
// frequency: 0 for a 50 Hz standard, 1 for 60 Hz, 2 to leave it as found.
typedef int (*PFN_VCASetVidFieldFrq)(int device, int reserved, int frequency);
typedef int (*PFN_VCASetAudioCardOutOn)(int device);
typedef int (*PFN_VCAStartVideoCapture)(int device, int preview, int record, const char* file);
typedef int (*PFN_VCAStopVideoCapture)(int device);
// 0 for a 50 Hz standard, 1 for 60 Hz, 2 when unknown.
typedef int (*PFN_VCAGetVidFieldFrq)(int device, uint32_t* frequency);
typedef int (*PFN_VCAGetVidCapSize)(int device, uint32_t* width, uint32_t* height);
// kind 0 brightness, 1 contrast, 2 saturation; values 0 to 255.
typedef int (*PFN_VCAGetVidDeviceColor)(int device, int kind, uint32_t* value);
typedef int (*PFN_VCASetVidDeviceColor)(int device, int kind, uint32_t value);
typedef int (*PFN_VCASetVidCapFrameRate)(int device, uint32_t rate, int reserved);
}
