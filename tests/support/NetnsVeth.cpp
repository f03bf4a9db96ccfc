/*
 * Gives a test its own network namespace with a veth pair, lteng0 and ltcard0, apart from the
 * machine's other interfaces. Create builds both with the ip tool, Enter moves the calling thread
 * inside, and the destructor moves it back before deleting the namespace. The NetnsTest fixture
 * does this around each test.
 */
#include "ltsupport/NetnsVeth.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace lt::test {

namespace {
std::atomic<int> g_counter{0};

bool Run(const std::string& command) {
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}
}  // namespace

std::string NetnsUnavailableReason() {
    if (geteuid() != 0) return "needs root for network namespaces and veth pairs";
    if (!Run("command -v ip")) return "needs iproute2 (ip)";
    return {};
}

std::unique_ptr<CNetnsVeth> CNetnsVeth::Create(std::string& failure) {
    failure = NetnsUnavailableReason();
    if (!failure.empty()) return nullptr;
    std::unique_ptr<CNetnsVeth> ns(new CNetnsVeth);
    // Process id and counter keep names apart between and within processes: lt1234n0, then
    // lt1234n1.
    ns->m_name = "lt" + std::to_string(getpid()) + "n" + std::to_string(g_counter++);
    // Removes a leftover of the same name; normally there is none and the failure is ignored.
    Run("ip netns del " + ns->m_name);
    if (!Run("ip netns add " + ns->m_name)) {
        failure = "ip netns add failed";
        // An empty name keeps the destructor from deleting a namespace that was not created.
        ns->m_name.clear();
        return nullptr;
    }
    // Without IPv6 the pair carries no traffic of its own (solicitations, MLD).
    Run("ip netns exec " + ns->m_name +
        " sh -c 'echo 1 > /proc/sys/net/ipv6/conf/all/disable_ipv6; echo 1 > "
        "/proc/sys/net/ipv6/conf/default/disable_ipv6'");
    if (!ns->Ip("link add lteng0 type veth peer name ltcard0") || !ns->Ip("link set lteng0 up") ||
        !ns->Ip("link set ltcard0 up")) {
        failure = "cannot create the veth pair";
        return nullptr;
    }
    return ns;
}

CNetnsVeth::~CNetnsVeth() {
    Leave();
    if (!m_name.empty()) Run("ip netns del " + m_name);
}

bool CNetnsVeth::Ip(const std::string& args) const {
    return Run("ip -n " + m_name + " " + args);
}

// setns moves only the calling thread: threads it starts afterwards inherit the namespace, those
// already running stay outside. Leave must therefore run on the same thread.
bool CNetnsVeth::Enter() {
    if (m_originalNs >= 0) return true;
    int original = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int target = open(("/run/netns/" + m_name).c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = original >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) close(target);
    if (!ok) {
        if (original >= 0) close(original);
        return false;
    }
    m_originalNs = original;
    return true;
}

void CNetnsVeth::Leave() {
    if (m_originalNs < 0) return;
    setns(m_originalNs, CLONE_NEWNET);
    close(m_originalNs);
    m_originalNs = -1;
}

void NetnsTest::SetUp() {
    std::string failure;
    m_netns = CNetnsVeth::Create(failure);
    if (!m_netns) {
        // Without root the test is skipped; as root, a failed setup fails it.
        if (geteuid() != 0) GTEST_SKIP() << failure;
        FAIL() << failure;
    }
    ASSERT_TRUE(m_netns->Enter()) << "cannot enter namespace " << m_netns->Name();
}

void NetnsTest::TearDown() {
    m_netns.reset();
}

}  // namespace lt::test
