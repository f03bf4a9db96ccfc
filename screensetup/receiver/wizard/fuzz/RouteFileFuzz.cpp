// Pixel route files from outside: any bytes, read for a few module shapes; a
// file taken must hold every pixel once and come back equal once rewritten.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <set>
#include <utility>

#include "RouteFile.h"

namespace {

// The descriptor is created on the first call and kept for the whole process, so all inputs share
// one in-memory file. A failed creation is kept too: later calls return the same -1, which the
// caller tests for.
int ContentFile() {
    static int fd = memfd_create("pixr-fuzz", 0);
    return fd;
}

// Truncating does not move the file offset, so without the seek a second write would start where
// the last one ended and leave a run of zero bytes in front. Size 0 skips the write and counts as
// success; a short write counts as failure.
bool Fill(int fd, const void* data, size_t size) {
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    return !size || write(fd, data, size) == ssize_t(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lt::screensetup;
    const int fd = ContentFile();
    if (fd < 0) return 0;
    // Opening the descriptor's /proc path gives the reader its own offset at the start of the
    // file, although Fill leaves the shared one at the end.
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const struct { int columns, rows, scan; } shapes[] = {{4, 2, 2}, {2, 2, 1}, {32, 16, 8}};
    for (const auto& shape : shapes) {
        // Filled again for each shape, because a file taken under the previous shape has been
        // overwritten with its rewritten form.
        if (!Fill(fd, data, size)) return 0;
        PixelRoute route;
        RouteFileError error;
        if (!ReadRouteFile(path, shape.columns, shape.rows, shape.scan, &route, &error)) continue;
        std::set<std::pair<int, int>> seen;
        for (const RoutePoint& p : route.Points()) {
            if (p.x < 0 || p.x >= shape.columns || p.y < 0 || p.y >= shape.rows) __builtin_trap();
            seen.insert({p.x, p.y});
        }
        // The range check has passed for each point, so 8 distinct pairs on a 4 x 2 shape can only
        // be the whole module.
        if (int(seen.size()) != shape.columns * shape.rows || !route.IsComplete()) __builtin_trap();
        const QByteArray again = RouteFileContent(route);
        if (!Fill(fd, again.constData(), size_t(again.size()))) return 0;
        PixelRoute back;
        if (!ReadRouteFile(path, shape.columns, shape.rows, shape.scan, &back, &error)) __builtin_trap();
        if (back.Points() != route.Points()) __builtin_trap();
    }
    return 0;
}
