// Which V4L2 nodes are capture devices: the one probe of the capture
// interface and of the capture SDK.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace lt::media {

// An ioctl: the kernel's, or libv4l2's wrapper of it.
using V4l2Ioctl = int (*)(int fd, unsigned long request, void* arg);

// The call, repeated while a signal interrupts it.
int V4l2Retried(V4l2Ioctl ioctl, int fd, unsigned long request, void* arg);

// Whether the open node captures video by streaming in one of the pixel
// formats; card gets the device's name.
bool IsV4l2Capture(int fd, std::initializer_list<uint32_t> formats, V4l2Ioctl ioctl,
                   std::string* card = nullptr);

// The /dev/videoN nodes in the order of N.
std::vector<std::string> V4l2Nodes();

}  // namespace lt::media
