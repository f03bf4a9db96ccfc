#include "SocatPtyPair.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace lt::test {

CSocatPtyPair::CSocatPtyPair() {
    char tmpl[] = "/tmp/lt-pty-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_error = "cannot make a temporary folder";
        return;
    }
    m_folder = tmpl;
    std::string a = "pty,raw,echo=0,link=" + HostPath();
    std::string b = "pty,raw,echo=0,link=" + CardPath();
    std::vector<char*> argv{const_cast<char*>("socat"), a.data(), b.data(), nullptr};
    if (posix_spawnp(&m_pid, "socat", nullptr, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
        m_error = "socat cannot be started (is it installed?)";
        return;
    }
    for (int i = 0; i < 500; ++i) {
        struct stat st {};
        if (stat(HostPath().c_str(), &st) == 0 && stat(CardPath().c_str(), &st) == 0) {
            m_ok = true;
            return;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "socat exited before making its pseudo-terminals";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "socat made no pseudo-terminals within 5 s";
}

CSocatPtyPair::~CSocatPtyPair() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

}  // namespace lt::test
