#include "SharedSection.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "Log.h"

namespace wisphooks {

std::string SharedSection::NameFor(const std::string& display, unsigned uid) {
    std::string name = "/lt-wisphooks-" + std::to_string(uid) + "-";
    for (char c : display) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.') ? c : '_';
    return name;
}

void SharedSection::Open(const std::string& display) {
    if (display.empty()) return;
    const std::string name = NameFor(display, getuid());
    // O_NOFOLLOW and the owner check: a segment someone else made under our
    // name is not ours to read or to trust.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcHooks, "shared words %s: %s", name.c_str(), std::strerror(errno));
        return;
    }
    struct stat st {};
    const size_t size = sizeof(uint32_t) * kWordCount;
    if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
        qCWarning(lcHooks, "shared words %s belong to another user; using this process's own", name.c_str());
        close(fd);
        return;
    }
    if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
    if (static_cast<size_t>(st.st_size) < size && ftruncate(fd, off_t(size)) != 0) {
        qCWarning(lcHooks, "shared words %s: %s", name.c_str(), std::strerror(errno));
        close(fd);
        return;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        qCWarning(lcHooks, "shared words %s: %s", name.c_str(), std::strerror(errno));
        return;
    }
    m_words = static_cast<uint32_t*>(p);
}

void SharedSection::Close() {
    if (Shared()) munmap(m_words, sizeof(uint32_t) * kWordCount);
    m_words = m_local;
}

void SharedSection::ClearHooksOf(bool (*gone)(uint32_t pid)) {
    for (int w = kCallWndProcHook; w <= kMouseShowHook; ++w) {
        const uint32_t pid = Get(Word(w));
        if (pid != 0 && gone(pid)) Set(Word(w), 0);
    }
    if (Get(kCallWndProcHook) == 0 && Get(kGetMessageHook) == 0 && Get(kMsgFilterHook) == 0)
        Set(kServerWindow, 0);
}

SharedSection& Section() {
    static SharedSection section;
    return section;
}

}  // namespace wisphooks
