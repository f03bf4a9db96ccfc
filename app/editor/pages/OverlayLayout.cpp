/*
 * Computes positions, scores and clock times for the notice and score-board editors from plain
 * numbers, without touching a widget. The functions keep no state; only CMatchClock remembers
 * something between calls, the last wall second and tick it acted on. Sums that could leave 32
 * bits in the score and clock code are made in 64 bits and then limited.
 */
#include "OverlayLayout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace lt::editor {

int32_t OverlayScreenIndex(int32_t screenNum) {
    return screenNum > 0 ? screenNum - 1 : 0;
}

SRegionRect NoticeBand(int32_t screenWidth, int32_t screenHeight, const SRegionRect& stored) {
    // A new notice on a 1920 by 1080 screen gets X 20, Y 1038, width 1880 and height 32. Below 50
    // pixels of width the side margins are dropped and the band spans the screen.
    if (stored.Width < 1 || stored.Height < 1) {
        SRegionRect band;
        band.Y = std::max(screenHeight - 42, 0);
        band.Height = 32;
        if (screenWidth >= 50) {
            band.X = 20;
            band.Width = screenWidth - 40;
        } else {
            band.Width = screenWidth;
        }
        return band;
    }
    SRegionRect band = stored;
    // On a 1920 wide screen a band 300 wide stored at X 1916 moves to 1620, while X 1915 is left
    // alone. The two axes are corrected independently.
    if (stored.X > screenWidth - 5) band.X = screenWidth - stored.Width;
    if (stored.Y > screenHeight - 5) band.Y = screenHeight - stored.Height;
    return band;
}

int32_t SymbolWidth(int32_t measuredWidth, int32_t fontHeight, bool italic) {
    if (!italic) return measuredWidth;
    // Height -40 and a measured width of 100 give 100 + 12 = 112. Widening to 64 bits first keeps
    // abs and the product from overflowing.
    return measuredWidth + static_cast<int32_t>(std::abs(static_cast<int64_t>(fontHeight)) * 3 / 10);
}

SBoardLayout NewBoardLayout(int32_t screenWidth, int32_t screenHeight, int32_t symbolWidth,
                            int32_t symbolHeight) {
    // With a 40 by 60 symbol on 1920 by 1080, the score is at 940, 540, the home picture covers X
    // 0 to 940 and the guest 980 to 1920, both from Y 600 with height 480.
    SBoardLayout layout;
    layout.timeX = screenWidth - 40;
    layout.scoreX = (screenWidth - symbolWidth) / 2;
    layout.scoreY = screenHeight / 2;
    const int32_t pictureY = screenHeight / 2 + symbolHeight;
    const int32_t pictureWidth = (screenWidth - symbolWidth) / 2;
    const int32_t pictureHeight = screenHeight / 2 - symbolHeight;
    layout.home = {0, pictureY, pictureWidth, pictureHeight};
    layout.guest = {(screenWidth + symbolWidth) / 2, pictureY, pictureWidth, pictureHeight};
    return layout;
}

bool PicturesOverlapScore(int32_t scoreX, const SRegionRect& home, int32_t guestX) {
    // Touching is allowed: a home picture ending exactly at scoreX does not overlap.
    return scoreX < home.X + home.Width || guestX < scoreX;
}

SRegionRect HomeBelowScore(int32_t scoreX, int32_t scoreY, int32_t screenHeight) {
    // Score at 940, 540 on a 1080 high screen gives X 0, Y 560, width 930, height 520, which ends
    // exactly at the bottom.
    return {0, scoreY + 20, scoreX - 10, screenHeight - scoreY - 20};
}

SMirrored MirrorPictures(int32_t scoreX, int32_t symbolWidth, const SRegionRect& typedHome,
                         const SRegionRect& storedHome) {
    // With the score at 940 and a symbol 40 wide the centre is 960, so a home picture at X 100
    // with width 300 puts the guest at 1920 - 300 - 100 = 1520.
    const int32_t centre = scoreX + symbolWidth / 2;
    SMirrored result{typedHome, {}};
    if (typedHome.X > centre || typedHome.X + typedHome.Width > centre) {
        // Only the horizontal values go back; the typed Y and height are kept, and the guest takes
        // them over.
        result.home.X = storedHome.X;
        result.home.Width = storedHome.Width;
    }
    const SRegionRect& home = result.home;
    result.guest = {2 * centre - home.Width - home.X, home.Y, home.Width, home.Height};
    return result;
}

int32_t SteppedScore(int32_t score, int32_t delta) {
    const int64_t next = static_cast<int64_t>(score) + delta;
    return static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max()));
}

QString ClockText(int32_t elapsedSeconds, int32_t totalSeconds, bool countDown) {
    // A total lowered under the elapsed time would otherwise print "0:-30".
    const int64_t shown = countDown ? static_cast<int64_t>(totalSeconds) - elapsedSeconds : elapsedSeconds;
    const int64_t seconds = std::max<int64_t>(shown, 0);
    // 125 elapsed seconds print as 2:05; counting down from 600 they print as 7:55.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int32_t> ClockArrowStep(int32_t elapsedSeconds, int32_t totalSeconds, bool countDown, bool up) {
    // Counting down, the up arrow lowers the elapsed time: 125 becomes 124 and the display goes
    // from 7:55 to 7:56. Both 0 and the total itself can be reached.
    const int64_t next = static_cast<int64_t>(elapsedSeconds) + (up != countDown ? 1 : -1);
    if (next < 0 || next > totalSeconds) return std::nullopt;
    return static_cast<int32_t>(next);
}

void CMatchClock::Reset() {
    // No wall second is -1, so the next poll counts as the first. The old tick may stay, since
    // that poll overwrites it before use.
    m_lastSecond = -1;
}

CMatchClock::SStep CMatchClock::Poll(int32_t wallSecond, uint32_t tickMs, int32_t elapsedSeconds,
                                     int32_t totalSeconds) {
    SStep step;
    step.elapsedSeconds = elapsedSeconds;
    // The tick is left untouched here, so time spent within one second is counted at the next
    // change.
    if (wallSecond == m_lastSecond) return step;
    const bool first = m_lastSecond < 0;
    m_lastSecond = wallSecond;
    if (first) {
        // The second the clock started in is not a second that has passed.
        m_lastTickMs = tickMs;
        return step;
    }
    // Rounded to the nearest second: the poll notices a change up to one
    // period late.
    const uint32_t movedMs = tickMs - m_lastTickMs;
    // Unsigned subtraction keeps movedMs right when the tick wraps past its maximum. 1040 ms count
    // as 1 second, 2600 ms as 3, and anything under 500 ms is raised to 1.
    const int64_t seconds = std::max<int64_t>((static_cast<int64_t>(movedMs) + 500) / 1000, 1);
    m_lastTickMs = tickMs;
    const int64_t next = static_cast<int64_t>(elapsedSeconds) + seconds;
    // Reaching the total does not end the clock, passing it does. From 598 of 600, three seconds
    // give 600 with advanced and ended set; from 600 the next second only sets ended. An elapsed
    // time already above the total is kept.
    if (next > totalSeconds) {
        step.ended = true;
        step.advanced = elapsedSeconds < totalSeconds;
        step.elapsedSeconds = std::max(elapsedSeconds, totalSeconds);
        return step;
    }
    step.elapsedSeconds = static_cast<int32_t>(next);
    step.advanced = true;
    return step;
}

}  // namespace lt::editor
