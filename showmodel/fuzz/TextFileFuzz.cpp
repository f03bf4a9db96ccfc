// Text files from outside: any bytes, read line by line in every encoding
// the text file class knows, and converted through the code pages it uses.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zk4common/StdioFileEx.h"

namespace {

int ContentFile() {
    // Created once per process and reused for each input. If creation fails, the static keeps -1
    // and every input is skipped.
    static int fd = memfd_create("textfile-fuzz", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ContentFile();
    // Truncating removes the tail of a longer earlier input, and the seek brings back the offset
    // the last write moved.
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return 0;
    if (size && write(fd, data, size) != ssize_t(size)) return 0;
    // Opening this path gives a new file description with its own offset, so reading starts at
    // byte 0.
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);

    const uint32_t flagSets[] = {
        CStdioFileEx::modeRead | CStdioFileEx::typeText,
        CStdioFileEx::modeRead | CStdioFileEx::typeText | CStdioFileEx::modeUTF8,
        CStdioFileEx::modeRead | CStdioFileEx::typeBinary | CStdioFileEx::modeUnicode,
        CStdioFileEx::modeRead | CStdioFileEx::typeBinary,
    };
    for (uint32_t flags : flagSets) {
        for (uint32_t codePage : {0u, 936u, 1252u}) {
            CStdioFileEx file;
            if (!file.Open(path, flags)) continue;
            file.SetCodePage(codePage);
            QString line;
            size_t lines = 0;
            // The limit bounds the time spent on one input.
            while (file.ReadString(line) && ++lines < 100000) {
            }
        }
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    // One unit for each byte plus the terminator: 3 bytes give room for 4 units, and a result of 4
    // or more traps below.
    std::vector<char16_t> wide(text.size() + 1);
    for (uint32_t codePage : {65001u, 936u, 1252u}) {
        const int n = CStdioFileEx::GetUnicodeStringFromMultiByteString(text.c_str(), wide.data(),
                                                                        int(wide.size()), codePage);
        if (n < 0 || n >= int(wide.size())) __builtin_trap();
        // Four bytes for each unit plus the terminator, so 3 units get 13 bytes.
        std::vector<char> back(size_t(n) * 4 + 1);
        CStdioFileEx::GetMultiByteStringFromUnicodeString(wide.data(), back.data(), int(back.size()),
                                                          codePage);
        CStdioFileEx::GetRequiredMultiByteLengthForUnicodeString(wide.data(), codePage);
    }
    return 0;
}
