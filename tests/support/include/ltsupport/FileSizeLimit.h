// A file-size limit on the test process, as a full disk would refuse writes:
// the kernel stops every write past it, and SIGXFSZ, which would end the
// process, is ignored while it holds. Lifted (the earlier limit and signal
// action back) by Lift or at the end of its scope.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace lt::test {

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_previous);
        m_held = true;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~CFileSizeLimit() { Lift(); }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool Set() const { return m_set; }
    void Lift() {
        if (!m_held) return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        sigaction(SIGXFSZ, &m_previous, nullptr);
        m_held = m_set = false;
    }

private:
    rlimit m_saved{};
    struct sigaction m_previous {};
    bool m_held = false;
    bool m_set = false;
};

}  // namespace lt::test
