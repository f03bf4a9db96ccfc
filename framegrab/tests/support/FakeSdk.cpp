// A capture SDK for tests with the real one's entry points: every call is
// logged with its arguments, and a started device sends its frame over and
// over from a thread of its own. The Fake_ functions set it up.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ltplatform/sa7134capture/Sa7134Capture.h"

#define SDK_API extern "C" __attribute__((visibility("default")))

namespace {

struct SDevice {
    uint32_t frequency = 0;
    uint32_t width = 16, height = 8;
    uint32_t colours[3] = {120, 110, 100};  // brightness, contrast, saturation
    std::vector<uint8_t> frame;
    VCAVidCapCallBack callback = nullptr;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<int> sent{0};
};

// Never destroyed: the client shuts the SDK down from its own exit handler,
// which runs after this library's.
std::mutex& g_lock = *new std::mutex;
std::vector<std::string>& g_log = *new std::vector<std::string>;
int g_initResult = 1;
std::vector<std::unique_ptr<SDevice>>& g_devices = *new std::vector<std::unique_ptr<SDevice>>;

void Log(const char* name, const std::string& args = {}) {
    std::lock_guard lock(g_lock);
    g_log.push_back(std::string(name) + "(" + args + ")");
}
std::string Args(std::initializer_list<long long> values) {
    std::string s;
    for (long long v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
    return s;
}
SDevice* Find(int device) {
    std::lock_guard lock(g_lock);
    return device >= 0 && size_t(device) < g_devices.size() ? g_devices[size_t(device)].get() : nullptr;
}
void StopThread(SDevice* d) {
    d->running.store(false);
    if (d->thread.joinable()) d->thread.join();
}

}  // namespace

// Set-up: devices count with their defaults, an empty log.
SDK_API void Fake_Reset(int devices, int initResult) {
    for (int i = 0;; ++i) {
        SDevice* d = Find(i);
        if (!d) break;
        StopThread(d);
    }
    std::lock_guard lock(g_lock);
    g_devices.clear();
    for (int i = 0; i < devices; ++i) g_devices.push_back(std::make_unique<SDevice>());
    g_log.clear();
    g_initResult = initResult;
}
SDK_API void Fake_SetDevice(int device, uint32_t frequency, uint32_t width, uint32_t height,
                            uint32_t brightness, uint32_t contrast, uint32_t saturation) {
    SDevice* d = Find(device);
    if (!d) return;
    std::lock_guard lock(g_lock);
    d->frequency = frequency;
    d->width = width;
    d->height = height;
    d->colours[0] = brightness;
    d->colours[1] = contrast;
    d->colours[2] = saturation;
}
// The frame a started device sends (copied).
SDK_API void Fake_SetFrame(int device, const uint8_t* data, uint32_t bytes) {
    SDevice* d = Find(device);
    if (!d) return;
    std::lock_guard lock(g_lock);
    d->frame.assign(data, data + bytes);
}
SDK_API int Fake_FramesSent(int device) {
    SDevice* d = Find(device);
    return d ? d->sent.load() : 0;
}
// The calls so far, one a line, and the log emptied.
SDK_API size_t Fake_TakeLog(char* out, size_t capacity) {
    std::lock_guard lock(g_lock);
    std::string all;
    for (const auto& line : g_log) all += line + "\n";
    g_log.clear();
    if (out && capacity) {
        const size_t n = std::min(all.size(), capacity - 1);
        std::memcpy(out, all.data(), n);
        out[n] = 0;
    }
    return all.size();
}

SDK_API int VCAInitSdk() {
    Log("VCAInitSdk");
    return g_initResult;
}
SDK_API int VCAGetDevNum() {
    Log("VCAGetDevNum");
    std::lock_guard lock(g_lock);
    return int(g_devices.size());
}
SDK_API int VCAUnInitSdk() {
    Log("VCAUnInitSdk");
    return 1;
}
SDK_API int VCAOpenDevice(int device, uint32_t param) {
    Log("VCAOpenDevice", Args({device, param}));
    return Find(device) ? 1 : 0;
}
SDK_API int VCACloseDevice(int device) {
    Log("VCACloseDevice", Args({device}));
    return 1;
}
SDK_API int VCASetVidCapColorFormat(int device, int format) {
    Log("VCASetVidCapColorFormat", Args({device, format}));
    return 1;
}
SDK_API int VCARegVidCapCallBack(int device, VCAVidCapCallBack callback) {
    Log("VCARegVidCapCallBack", std::to_string(device) + (callback ? ",cb" : ",null"));
    if (SDevice* d = Find(device)) {
        std::lock_guard lock(g_lock);
        d->callback = callback;
    }
    return 1;
}
SDK_API int VCARegVidMpegCallBack(int device, VCAMpegCallBack callback) {
    Log("VCARegVidMpegCallBack", std::to_string(device) + (callback ? ",cb" : ",null"));
    return 1;
}
SDK_API int VCARegAudCapCallBack(int device, VCAAudCapCallBack callback) {
    Log("VCARegAudCapCallBack", std::to_string(device) + (callback ? ",cb" : ",null"));
    return 1;
}
SDK_API int VCARegAudMpegCallBack(int device, VCAMpegCallBack callback) {
    Log("VCARegAudMpegCallBack", std::to_string(device) + (callback ? ",cb" : ",null"));
    return 1;
}
SDK_API int VCAEnableVidMpegProcess(int device, int enable, int param) {
    Log("VCAEnableVidMpegProcess", Args({device, enable, param}));
    return 1;
}
SDK_API int VCAEnableAudMpegProcess(int device, int enable, int param) {
    Log("VCAEnableAudMpegProcess", Args({device, enable, param}));
    return 1;
}
SDK_API int VCASetVidFieldFrq(int device, int reserved, int frequency) {
    Log("VCASetVidFieldFrq", Args({device, reserved, frequency}));
    return 1;
}
SDK_API int VCASetAudioCardOutOn(int device) {
    Log("VCASetAudioCardOutOn", Args({device}));
    return 1;
}
SDK_API int VCAStartVideoCapture(int device, int preview, int record, const char* file) {
    Log("VCAStartVideoCapture", Args({device, preview, record}) + ",\"" + (file ? file : "null") + "\"");
    SDevice* d = Find(device);
    if (!d || d->running.load()) return d ? 1 : 0;
    d->running.store(true);
    d->thread = std::thread([device, d] {
        std::vector<uint8_t> frame;
        while (d->running.load()) {
            VCAVidCapCallBack callback;
            {
                std::lock_guard lock(g_lock);
                frame = d->frame;
                callback = d->callback;
            }
            if (callback && !frame.empty()) {
                callback(device, frame.data(), uint32_t(frame.size()));
                ++d->sent;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return 1;
}
SDK_API int VCAStopVideoCapture(int device) {
    Log("VCAStopVideoCapture", Args({device}));
    if (SDevice* d = Find(device)) StopThread(d);
    return 1;
}
SDK_API int VCAGetVidFieldFrq(int device, uint32_t* frequency) {
    Log("VCAGetVidFieldFrq", std::to_string(device));
    SDevice* d = Find(device);
    if (!d || !frequency) return 0;
    *frequency = d->frequency;
    return 1;
}
SDK_API int VCAGetVidCapSize(int device, uint32_t* width, uint32_t* height) {
    Log("VCAGetVidCapSize", std::to_string(device));
    SDevice* d = Find(device);
    if (!d || !width || !height) return 0;
    *width = d->width;
    *height = d->height;
    return 1;
}
SDK_API int VCAGetVidDeviceColor(int device, int kind, uint32_t* value) {
    Log("VCAGetVidDeviceColor", Args({device, kind}));
    SDevice* d = Find(device);
    if (!d || !value || kind < 0 || kind > 2) return 0;
    *value = d->colours[kind];
    return 1;
}
SDK_API int VCASetVidDeviceColor(int device, int kind, uint32_t value) {
    Log("VCASetVidDeviceColor", Args({device, kind, value}));
    return 1;
}
SDK_API int VCASetVidCapFrameRate(int device, uint32_t rate, int reserved) {
    Log("VCASetVidCapFrameRate", Args({device, rate, reserved}));
    return 1;
}
