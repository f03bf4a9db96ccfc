/*
 * Answers tick and wall-clock readings from two replaceable function pointers, or from the system
 * while a pointer is null; the local readings derive from the wall reading and so follow its
 * source.
 */
#include "ltplatform/clock/SettableClock.h"

#include <atomic>
#include <ctime>

#include "ltplatform/clock/Clock.h"

namespace lt {
namespace {

std::atomic<uint32_t (*)()> g_tick{nullptr};
std::atomic<int64_t (*)()> g_wall{nullptr};

std::tm LocalOf(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

void SetClockSource(const SClockSource& source) {
    g_tick.store(source.tick);
    g_wall.store(source.wall);
}

SClockSource GetClockSource() {
    return SClockSource{g_tick.load(), g_wall.load()};
}

uint32_t Tick() {
    // One load serves both test and call, so a source removed meanwhile cannot make this call
    // null.
    if (auto* tick = g_tick.load(std::memory_order_relaxed)) return tick();
    return GetTickCount32();
}

int64_t WallSeconds() {
    if (auto* wall = g_wall.load(std::memory_order_relaxed)) return wall();
    return int64_t(std::time(nullptr));
}

int32_t LocalMinutesOfDay() {
    const std::tm t = LocalOf(WallSeconds());
    // At 22:13 this gives 22 * 60 + 13 = 1333.
    return t.tm_hour * 60 + t.tm_min;
}

int32_t LocalSecond() {
    // A leap second reads as the last second of its minute.
    const int32_t s = LocalOf(WallSeconds()).tm_sec;
    return s > 59 ? 59 : s;
}

}  // namespace lt
