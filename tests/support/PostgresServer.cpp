/*
 * Runs a private PostgreSQL server for a test, in a temporary folder and on a loopback port. Start
 * creates the database files and launches the server, Psql runs statements against it, and Stop
 * shuts it down and deletes the folder. Shell commands go through Run, which changes to another
 * account when the process is root, because PostgreSQL refuses to run as root.
 */
#include "PostgresServer.h"

#include "ltsupport/LoopbackPort.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lt::test {
namespace {

// Of several installed versions, the path that sorts last as text wins, so 16 is taken over 15. A
// missing folder sets ec instead of throwing and gives an empty result.
std::string FindBin() {
    std::error_code ec;
    std::string best;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = e.path() / "bin";
        if (std::filesystem::exists(bin / "pg_ctl") && bin.string() > best) best = bin.string();
    }
    return best;
}

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

PostgresServer::~PostgresServer() {
    Stop();
}

// Returns stdout and stderr together. The status is -1 if the command could not be started or did
// not exit normally. Under another account the whole command is quoted once more for the inner
// shell.
std::string PostgresServer::Run(const std::string& command, int* status) const {
    const std::string full =
        m_runAs.empty() ? command : "runuser -u " + m_runAs + " -- sh -c " + Quote(command);
    std::string out;
    FILE* p = popen((full + " 2>&1").c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 512> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool PostgresServer::Start(const std::string& user, const std::string& password, std::string* why) {
    m_bin = FindBin();
    if (m_bin.empty()) {
        if (why) *why = "PostgreSQL server binaries not installed";
        return false;
    }
    if (geteuid() == 0) {
        m_runAs = getpwnam("postgres") ? "postgres" : "nobody";
    }
    char tmpl[] = "/tmp/lt-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        if (why) *why = "no temporary folder";
        return false;
    }
    m_dir = tmpl;
    // mkdtemp opens the folder to its owner alone, so the account that runs the server has to own
    // it.
    if (!m_runAs.empty()) {
        const passwd* pw = getpwnam(m_runAs.c_str());
        if (!pw || chown(m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            if (why) *why = "cannot hand the folder to " + m_runAs;
            return false;
        }
    }
    m_user = user;
    m_password = password;
    {
        // The enclosing block closes the file, and so flushes it, before initdb reads it.
        std::ofstream pw(m_dir + "/pwfile");
        pw << password << "\n";
    }
    if (!m_runAs.empty()) {
        const passwd* pw = getpwnam(m_runAs.c_str());
        if (chown((m_dir + "/pwfile").c_str(), pw->pw_uid, pw->pw_gid) != 0) return false;
    }
    int status = 0;
    std::string out = Run(m_bin + "/initdb -D " + m_dir + "/data -U " + Quote(user) + " --pwfile=" + m_dir +
                              "/pwfile --auth=scram-sha-256 -E UTF8 --no-sync",
                          &status);
    if (status != 0) {
        if (why) *why = "initdb failed: " + out;
        return false;
    }
    // Another process can take the port between the pick and the server's bind, so each attempt
    // asks for a new one.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = ltsupport::FreeLoopbackPort();
        out =
            Run(m_bin + "/pg_ctl -D " + m_dir + "/data -l " + m_dir + "/log -w -t 60 -o \"-h 127.0.0.1 -p " +
                    std::to_string(m_port) + " -k " + m_dir + " -c fsync=off\" start",
                &status);
        m_running = status == 0;
    }
    if (!m_running && why) *why = "pg_ctl start failed: " + out;
    return m_running;
}

// Immediate mode skips the orderly shutdown, since the data is deleted next. The folder is also
// removed after a Start that failed halfway, and a second call does nothing.
void PostgresServer::Stop() {
    if (m_running) {
        int status = 0;
        Run(m_bin + "/pg_ctl -D " + m_dir + "/data -m immediate -w stop", &status);
        m_running = false;
    }
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }
}

bool PostgresServer::Psql(const std::string& sql, std::string* output) const {
    int status = 0;
    const std::string out = Run(
        "PGPASSWORD=" + Quote(m_password) + " " + m_bin + "/psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
            std::to_string(m_port) + " -U " + Quote(m_user) + " -d postgres -c " + Quote(sql),
        &status);
    if (output) *output = out;
    return status == 0;
}

}  // namespace lt::test
