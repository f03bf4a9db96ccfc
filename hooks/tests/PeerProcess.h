// The server process of the hook tests and the benchmark: wisphooks_peer
// (LT_HOOKS_PEER) with a settings folder of the caller's own, driven line by
// line over pipes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace hookstest {

// The server: wisphooks_peer with XDG_CONFIG_HOME in home.
class Peer {
public:
    ~Peer() { Kill(); }

    bool Start(const std::string& home) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
        env.push_back("XDG_CONFIG_HOME=" + home);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char path[] = LT_HOOKS_PEER;
        char* argv[] = {path, nullptr};
        const int rc = posix_spawn(&m_pid, path, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        return rc == 0;
    }

    // An export's answer; "" when the peer does not answer in time.
    std::string Call(const std::string& line) {
        const std::string text = line + "\n";
        if (write(m_in, text.data(), text.size()) != ssize_t(text.size())) return "";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string answer = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return answer;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     until - std::chrono::steady_clock::now())
                                     .count());
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return "";
            char chunk[256];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return "";
            m_buffer.append(chunk, size_t(n));
        }
    }
    int Int(const std::string& line) {
        const std::string answer = Call(line);
        return answer.empty() ? -1 : std::stoi(answer);
    }

    // Ends the process the ordinary way (the library writes its settings
    // back); its exit status, and the processor time it used when asked.
    int Exit(rusage* usage = nullptr) {
        Call("Exit");
        return Reap(usage);
    }
    void Kill() {
        if (m_pid > 0) kill(m_pid, SIGKILL);
        Reap();
    }

private:
    int Reap(rusage* usage = nullptr) {
        int status = -1;
        rusage own{};
        if (m_pid > 0) wait4(m_pid, &status, 0, usage ? usage : &own);
        m_pid = -1;
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        m_in = m_out = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

}  // namespace hookstest
