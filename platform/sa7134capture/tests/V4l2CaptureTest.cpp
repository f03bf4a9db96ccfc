// The V4L2 capture SDK on the kernel's vivid test driver; skipped when no
// vivid capture node exists.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ltplatform/sa7134capture/Sa7134Capture.h"

namespace {

// Tries /dev/video0 to /dev/video63 and asks each node that opens for its driver name, so gaps in
// the numbering are passed over. The descriptor is closed before the answer is used, which leaves
// the node free for the SDK to open.
bool VividPresent() {
    for (int n = 0; n < 64; ++n) {
        const std::string node = "/dev/video" + std::to_string(n);
        const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        v4l2_capability cap{};
        const bool vivid = ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 &&
                           std::strcmp(reinterpret_cast<const char*>(cap.driver), "vivid") == 0;
        close(fd);
        if (vivid) return true;
    }
    return false;
}

// Written on the SDK's capture thread and read on the test's thread, hence atomic.
std::atomic<int> g_frames{0};
std::atomic<uint32_t> g_bytes{0};
int OnFrame(int, const uint8_t*, uint32_t bytes) {
    // The size is stored before the count goes up, so a thread that sees the new count also finds
    // a size.
    g_bytes.store(bytes);
    ++g_frames;
    return 0;
}

template <class F>
F Entry(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

TEST(V4l2Capture, StreamsYuyvFramesOfTheReportedSize) {
    if (!VividPresent())
        GTEST_SKIP() << "no vivid capture node: the kernel's vivid module is not loaded (modprobe vivid)";
    void* lib = dlopen(LT_V4L2_SDK, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(lib) << dlerror();
    ASSERT_EQ(Entry<PFN_VCAInitSdk>(lib, "VCAInitSdk")(), 1);
    ASSERT_GT(Entry<PFN_VCAGetDevNum>(lib, "VCAGetDevNum")(), 0);
    // 9 lies outside the valid answers 0 to 2, so the check below fails if the call leaves the
    // value untouched.
    uint32_t f = 9, w = 0, h = 0;
    EXPECT_EQ(Entry<PFN_VCAGetVidFieldFrq>(lib, "VCAGetVidFieldFrq")(0, &f), 1);
    EXPECT_LE(f, 2u);
    ASSERT_EQ(Entry<PFN_VCAOpenDevice>(lib, "VCAOpenDevice")(0, 0), 1);
    ASSERT_EQ(Entry<PFN_VCAGetVidCapSize>(lib, "VCAGetVidCapSize")(0, &w, &h), 1);
    // A colour written on the 0..255 scale reads back within rounding.
    ASSERT_EQ(Entry<PFN_VCASetVidDeviceColor>(lib, "VCASetVidDeviceColor")(0, 0, 200), 1);
    uint32_t brightness = 0;
    ASSERT_EQ(Entry<PFN_VCAGetVidDeviceColor>(lib, "VCAGetVidDeviceColor")(0, 0, &brightness), 1);
    EXPECT_NEAR(int(brightness), 200, 1);
    Entry<PFN_VCARegVidCapCallBack>(lib, "VCARegVidCapCallBack")(0, OnFrame);
    ASSERT_EQ(Entry<PFN_VCAStartVideoCapture>(lib, "VCAStartVideoCapture")(0, 1, 0, ""), 1);
    // The wait ends as soon as three frames are in; the 5 second limit turns a silent device into
    // a failed check instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_frames.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Entry<PFN_VCAStopVideoCapture>(lib, "VCAStopVideoCapture")(0), 1);
    EXPECT_GE(g_frames.load(), 3);
    // YUY2 takes two bytes per pixel, so a 640 x 480 frame must be 614400 bytes.
    EXPECT_EQ(g_bytes.load(), 2 * w * h);
    // The count is taken once the stop has returned, so a frame delivered in the next 100 ms shows
    // up as a difference.
    const int after = g_frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_frames.load(), after);  // no frame after the stop
    Entry<PFN_VCACloseDevice>(lib, "VCACloseDevice")(0);
    Entry<PFN_VCAUnInitSdk>(lib, "VCAUnInitSdk")();
}

}  // namespace
