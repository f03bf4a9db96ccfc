// The test SDK as its tests reach it: loaded from the same file FrameGrab
// loads, so both see one instance.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lt::testing {

class FakeSdk {
public:
    // LT_FAKE_SDK_DIR: the folder that holds the test SDK under the SDK's
    // file name; tests name it as the program folder.
    static FakeSdk& Instance() {
        static FakeSdk sdk;
        return sdk;
    }
    bool Loaded() const { return m_lib != nullptr; }
    void Reset(int devices, int initResult = 1) { Fn<void (*)(int, int)>("Fake_Reset")(devices, initResult); }
    void SetDevice(int device, uint32_t frequency, uint32_t width, uint32_t height, uint32_t brightness,
                   uint32_t contrast, uint32_t saturation) {
        Fn<void (*)(int, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>("Fake_SetDevice")(
            device, frequency, width, height, brightness, contrast, saturation);
    }
    void SetFrame(int device, const std::vector<uint8_t>& frame) {
        Fn<void (*)(int, const uint8_t*, uint32_t)>("Fake_SetFrame")(device, frame.data(),
                                                                     uint32_t(frame.size()));
    }
    int FramesSent(int device) { return Fn<int (*)(int)>("Fake_FramesSent")(device); }
    std::vector<std::string> TakeLog() {
        auto take = Fn<size_t (*)(char*, size_t)>("Fake_TakeLog");
        std::vector<char> text(1 << 20);
        take(text.data(), text.size());
        std::vector<std::string> lines;
        std::string line;
        for (const char* p = text.data(); *p; ++p) {
            if (*p == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += *p;
            }
        }
        return lines;
    }

private:
    FakeSdk() : m_lib(dlopen(LT_FAKE_SDK_DIR "/libSa7134Capture.so", RTLD_NOW | RTLD_LOCAL)) {}
    template <class F>
    F Fn(const char* name) {
        return reinterpret_cast<F>(dlsym(m_lib, name));
    }
    void* m_lib;
};

}  // namespace lt::testing
