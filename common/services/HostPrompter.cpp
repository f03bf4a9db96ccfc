#include "zk4common/HostPrompter.h"

#include <atomic>

namespace {
std::atomic<IHostPrompter*> g_prompter{nullptr};
}

void SetHostPrompter(IHostPrompter* prompter) {
    g_prompter.store(prompter);
}

IHostPrompter* GetHostPrompter() {
    return g_prompter.load();
}
