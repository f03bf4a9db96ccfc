// The stream time of a running graph. It follows what the audio sink has
// played while the sink plays and runs on the steady clock otherwise (no
// sink, sound ended or starved), so video neither hangs nor runs away from
// its sound. It never goes back: a sink that lags holds it until it catches
// up. Times are 100-ns units. Not thread-safe; the graph holds its lock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace lt::media {

class ReferenceClock {
public:
    using Clock = std::chrono::steady_clock;
    // How far past the sink's last movement the clock goes on before it
    // stops with the sink: a few times the interval between the sink's
    // position updates, under a frame interval of slow video.
    static constexpr int64_t kHold = 1000000;  // 100 ms
    // A sink whose position has not moved for this long no longer leads:
    // the clock runs on its own until the position moves again, so a sink
    // that never comes back cannot hang the video.
    static constexpr int64_t kGiveUp = 10000000;  // 1 s

    // A run or seek: the time is `at` from `now`, on the steady clock until
    // the sink reports again.
    void Start(int64_t at, Clock::time_point now) {
        m_time = at;
        m_timeAt = now;
        m_following = false;
        m_played = -1;
    }

    // The time without a new reading of the sink.
    int64_t Time(Clock::time_point now) const {
        if (!m_following) return m_time + Units(now - m_timeAt);
        return std::max(m_time, m_played + std::min(Units(now - m_playedAt), kHold));
    }

    // The stream time the sink has played, or < 0 while it plays nothing.
    int64_t Update(int64_t played, Clock::time_point now) {
        const int64_t t = Time(now);
        if (played < 0 || (played == m_played && Units(now - m_playedAt) > kGiveUp)) {
            m_following = false;
        } else if (!m_following || played != m_played) {
            m_following = true;
            m_played = played;
            m_playedAt = now;
        }
        m_time = m_following ? std::max(t, m_played) : t;
        m_timeAt = now;
        return m_time;
    }

private:
    static int64_t Units(Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / 100;
    }
    int64_t m_time = 0;
    Clock::time_point m_timeAt{};
    bool m_following = false;
    int64_t m_played = -1;
    Clock::time_point m_playedAt{};
};

}  // namespace lt::media
