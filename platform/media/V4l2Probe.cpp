/*
 * Finds the machine's video nodes and decides whether an open one can stream capture in a wanted
 * pixel format. The caller supplies the descriptor and the ioctl function, and both queries go
 * through one loop that repeats interrupted calls.
 */
#include "ltplatform/media/V4l2Probe.h"

#include <dirent.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace lt::media {

int V4l2Retried(V4l2Ioctl ioctl, int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

bool IsV4l2Capture(int fd, std::initializer_list<uint32_t> formats, V4l2Ioctl ioctl, std::string* card) {
    v4l2_capability cap{};
    if (V4l2Retried(ioctl, fd, VIDIOC_QUERYCAP, &cap) < 0) return false;
    // capabilities covers the whole physical device, which may own several nodes; device_caps
    // covers this node but is filled in only when the flag is set.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    for (uint32_t i = 0;; ++i) {
        v4l2_fmtdesc desc{};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver ends its list with an error, so reaching it means no format matched.
        if (V4l2Retried(ioctl, fd, VIDIOC_ENUM_FMT, &desc) < 0) return false;
        if (std::find(formats.begin(), formats.end(), desc.pixelformat) != formats.end()) break;
    }
    if (card) *card = reinterpret_cast<const char*>(cap.card);
    return true;
}

std::vector<std::string> V4l2Nodes() {
    std::vector<int> numbers;
    if (DIR* d = opendir("/dev")) {
        while (dirent* e = readdir(d)) {
            int n = 0;
            char tail = 0;
            // A trailing character makes a second conversion: video10 gives 1, video1x gives 2 and
            // is dropped.
            if (std::sscanf(e->d_name, "video%d%c", &n, &tail) == 1 && n >= 0) numbers.push_back(n);
        }
        closedir(d);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> nodes;
    for (int n : numbers) nodes.push_back("/dev/video" + std::to_string(n));
    return nodes;
}

}  // namespace lt::media
