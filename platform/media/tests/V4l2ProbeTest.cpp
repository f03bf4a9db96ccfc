// The capture probe over a scripted node: capabilities, the formats it
// lists and an interrupted call.
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ltplatform/media/V4l2Probe.h"

namespace {

// The cases below fill this by position, so the order of the fields matters.
struct SNode {
    uint32_t capabilities = 0;
    uint32_t deviceCaps = 0;
    std::vector<uint32_t> formats;
    int interruptions = 0;  // calls that fail with EINTR first
};
// Global because V4l2Ioctl is a plain function pointer and has no room for a context.
SNode g_node;

int ScriptedIoctl(int, unsigned long request, void* arg) {
    // Checked before the request is looked at, so the first calls fail whatever they ask. With 2
    // interruptions the capability query is made three times and the format queries pass at once.
    if (g_node.interruptions > 0) {
        --g_node.interruptions;
        errno = EINTR;
        return -1;
    }
    if (request == VIDIOC_QUERYCAP) {
        auto* cap = static_cast<v4l2_capability*>(arg);
        cap->capabilities = g_node.capabilities;
        cap->device_caps = g_node.deviceCaps;
        std::strcpy(reinterpret_cast<char*>(cap->card), "scripted");
        return 0;
    }
    if (request == VIDIOC_ENUM_FMT) {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // An index past the list fails as a driver's would, which is what ends the probe's loop:
        // with three formats, index 3 gets EINVAL.
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= g_node.formats.size()) {
            errno = EINVAL;
            return -1;
        }
        desc->pixelformat = g_node.formats[desc->index];
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

// The probe demands both bits; the "no streaming" and "output node" cases each lack one of them.
constexpr uint32_t kCapture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;

}  // namespace

TEST(V4l2Probe, CapabilitiesAndFormats) {
    struct SCase {
        const char* name;
        SNode node;
        bool yuyv;      // asked for YUYV alone (the capture SDK)
        bool yuyvUyvy;  // asked for YUYV or UYVY (the capture interface)
    };
    const SCase cases[] = {
        {"YUYV third", {kCapture, 0, {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_YUYV}}, true, true},
        {"UYVY only", {kCapture, 0, {V4L2_PIX_FMT_UYVY}}, false, true},
        {"no format asked for", {kCapture, 0, {V4L2_PIX_FMT_MJPEG}}, false, false},
        {"no formats", {kCapture, 0, {}}, false, false},
        {"no streaming", {V4L2_CAP_VIDEO_CAPTURE, 0, {V4L2_PIX_FMT_YUYV}}, false, false},
        {"output node", {V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, 0, {V4L2_PIX_FMT_YUYV}}, false, false},
        // The node's own capabilities, not the whole device's, when it has them.
        {"device caps capture", {V4L2_CAP_DEVICE_CAPS, kCapture, {V4L2_PIX_FMT_YUYV}}, true, true},
        {"device caps without capture",
         {V4L2_CAP_DEVICE_CAPS | kCapture, V4L2_CAP_VIDEO_OUTPUT, {V4L2_PIX_FMT_YUYV}},
         false,
         false},
        {"interrupted twice", {kCapture, 0, {V4L2_PIX_FMT_YUYV}, 2}, true, true},
    };
    for (const SCase& c : cases) {
        g_node = c.node;
        std::string card;
        EXPECT_EQ(lt::media::IsV4l2Capture(3, {V4L2_PIX_FMT_YUYV}, ScriptedIoctl, &card), c.yuyv) << c.name;
        // The name is written only on success, so a rejected node must leave card empty.
        EXPECT_EQ(card, c.yuyv ? "scripted" : "") << c.name;
        // Set again because the first probe used up the interruptions; without this the second
        // would run uninterrupted.
        g_node = c.node;
        // Leaves card at its null default, so the probe must also work without a place for the
        // name.
        EXPECT_EQ(lt::media::IsV4l2Capture(3, {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY}, ScriptedIoctl),
                  c.yuyvUyvy)
            << c.name;
    }
}
