/*
 * Holds the process-wide state behind accessor functions. One mutex guards the frame interval and
 * the table of runners; the language, the settings pointer and the speed are handed out by
 * reference, outside that lock.
 */
#include "LibraryState.h"

#include <map>
#include <mutex>

#include "zk4common/Language.h"

namespace lt::storage {

namespace {

std::mutex g_lock;
float g_frameInterval = 40.0f;

// Built on first use, so its order among other static objects does not matter. Callers hold
// g_lock.
std::map<RecordDialog, DialogRunner>& Runners() {
    static std::map<RecordDialog, DialogRunner> runners;
    return runners;
}

}  // namespace

float FrameInterval() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_frameInterval;
}

void SetFrameInterval(float ms) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_frameInterval = ms;
}

std::atomic<int>& SpeedIndex() {
    static std::atomic<int> speed{4};
    return speed;
}

CLanguage& Language() {
    static CLanguage language;
    return language;
}

CZk4Config*& Config() {
    static CZk4Config* config = nullptr;
    return config;
}

void SetDialogRunner(RecordDialog dialog, DialogRunner runner) {
    std::lock_guard<std::mutex> hold(g_lock);
    Runners()[dialog] = runner;
}

DialogRunner GetDialogRunner(RecordDialog dialog) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Runners().find(dialog);
    // An unregistered dialog gives null and adds no row.
    return it == Runners().end() ? nullptr : it->second;
}

}  // namespace lt::storage
