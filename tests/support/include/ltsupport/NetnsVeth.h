// A network namespace of its own per test, holding one veth pair: the engine
// opens one end, a fake card listens on the other. Nothing reaches the
// machine's own interfaces.
//
// How the engine gets into the namespace: the test thread enters it
// (NetnsTest does so in SetUp and leaves in TearDown). Sockets and capture
// handles belong to the namespace of the thread that opens them, and threads
// the engine starts from the test thread inherit it. The namespace and with it
// the veth pair are deleted when the object goes, also after a failed test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lt::test {

class CNetnsVeth {
public:
    // Makes "lt<pid>n<k>" with the veth pair "lteng0" / "ltcard0", both up, and
    // IPv6 off so no stray traffic appears. Null with the reason on failure.
    static std::unique_ptr<CNetnsVeth> Create(std::string& failure);
    ~CNetnsVeth();

    const std::string& Name() const { return m_name; }
    // The end the engine opens and the end the fake card listens on.
    std::string EngineEnd() const { return "lteng0"; }
    std::string CardEnd() const { return "ltcard0"; }

    // Runs "ip -n <ns> <args>"; true on exit status 0.
    bool Ip(const std::string& args) const;
    // Moves the calling thread into the namespace; Leave goes back.
    bool Enter();
    void Leave();

private:
    CNetnsVeth() = default;
    std::string m_name;
    int m_originalNs = -1;
};

// Why a test needing namespaces cannot run here, or empty when it can.
std::string NetnsUnavailableReason();

// Fixture: a fresh namespace with a veth pair, the test thread inside it.
// Skips with the reason when not root.
class NetnsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CNetnsVeth> m_netns;
};

}  // namespace lt::test
