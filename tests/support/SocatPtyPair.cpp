/*
 * Runs one socat child that makes two raw pseudo-terminals and links them into a private temporary
 * folder. The constructor blocks until both links exist, the child ends or the tries run out, and
 * leaves either m_ok set or a reason in m_error. The destructor goes by m_pid and m_folder to tell
 * what there is to end and remove.
 */
#include "SocatPtyPair.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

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
    // argv points into a and b, so both strings must outlive the execvp call.
    std::vector<char*> argv{const_cast<char*>("socat"), a.data(), b.data(), nullptr};
    m_pid = fork();
    if (m_pid == 0) {
        // socat dies with the test, and holds none of its output pipes (a
        // runner waiting for them to close would wait for socat).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp("socat", argv.data());
        // Reached when execvp fails; the wait loop below reads status 127 as socat not being
        // startable.
        _exit(127);
    }
    if (m_pid < 0) {
        m_error = "cannot fork for socat";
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
            // waitpid has reaped the child, so -1 keeps the destructor from signalling a process
            // id that may be in use again.
            m_pid = -1;
            m_error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                          ? "socat cannot be started (is it installed?)"
                          : "socat exited before making its pseudo-terminals";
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
