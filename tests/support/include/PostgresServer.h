// A throw-away PostgreSQL server on a loopback port, in a temporary folder,
// for tests that need a real database peer. As root it runs as an
// unprivileged account ("postgres", else "nobody").
#pragma once

#include <string>

namespace lt::test {

class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Makes the cluster with a password-checked user and starts it. False
    // with the reason when the server binaries are missing or it fails.
    bool Start(const std::string& user, const std::string& password, std::string* why);
    void Stop();

    int Port() const { return m_port; }
    // Runs SQL through psql as the given user; false on failure.
    bool Psql(const std::string& sql, std::string* output = nullptr) const;

private:
    std::string Run(const std::string& command, int* status) const;

    std::string m_bin;
    std::string m_dir;
    std::string m_runAs;
    std::string m_user;
    std::string m_password;
    int m_port = 0;
    bool m_running = false;
};

}  // namespace lt::test
