// The arithmetic of the notice and score-board editors, kept apart from
// their widgets: where a notice band and a new board lie on a screen, how
// the guest picture mirrors the home picture, and how the match clock and
// the scores move.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "showmodel/PrjNode.h"

namespace lt::editor {

// The index into the screen set that a notice or board with this screen
// number lies on: screen n is index n - 1, and "all screens" (0) uses the
// first.
int32_t OverlayScreenIndex(int32_t screenNum);

// The notice's rectangle on a screen of width by height pixels. A stored
// rectangle without area is a new notice: a 32-pixel band 42 pixels above
// the bottom, 20 pixels in from each side when the screen is wide enough.
// A stored rectangle whose corner lies within 5 pixels of the right or
// bottom edge, or beyond it, is moved back onto the screen with its size.
SRegionRect NoticeBand(int32_t screenWidth, int32_t screenHeight, const SRegionRect& stored);

// The score symbol's width in the home font: an italic font leans out by
// 0.3 of its height, whichever sign the height is stored with.
int32_t SymbolWidth(int32_t measuredWidth, int32_t fontHeight, bool italic);

struct SBoardLayout {
    int32_t scoreX = 0;
    int32_t scoreY = 0;
    int32_t timeX = 0;
    SRegionRect home;
    SRegionRect guest;
};

// A new board on a screen of width by height pixels around a score symbol
// of symbolWidth by symbolHeight: the score in the middle, the two pictures
// below it on either side, the clock near the right edge.
SBoardLayout NewBoardLayout(int32_t screenWidth, int32_t screenHeight, int32_t symbolWidth,
                            int32_t symbolHeight);

// True when the home picture reaches over the score, or the guest picture
// starts left of it.
bool PicturesOverlapScore(int32_t scoreX, const SRegionRect& home, int32_t guestX);

// Where the home picture goes before mirroring when it overlaps the score:
// below and left of the score, down to the screen's bottom.
SRegionRect HomeBelowScore(int32_t scoreX, int32_t scoreY, int32_t screenHeight);

struct SMirrored {
    SRegionRect home;
    SRegionRect guest;
};

// The home picture as typed reflected about the centre line of the score
// symbol. A typed home picture that reaches right of the centre line is
// refused: its X and width go back to the stored ones.
SMirrored MirrorPictures(int32_t scoreX, int32_t symbolWidth, const SRegionRect& typedHome,
                         const SRegionRect& storedHome);

// A score after adding delta (negative takes away); never below 0.
int32_t SteppedScore(int32_t score, int32_t delta);

// The clock text "m:ss" (minutes not wrapped at 60): the elapsed seconds,
// or what is left of the total when counting down, never below 0:00.
QString ClockText(int32_t elapsedSeconds, int32_t totalSeconds, bool countDown);

// The elapsed time after one arrow step of the clock, so that the shown
// time goes up with the up arrow; nothing when it would leave 0..total.
std::optional<int32_t> ClockArrowStep(int32_t elapsedSeconds, int32_t totalSeconds, bool countDown, bool up);

// The running clock, polled on a short timer. It advances only when the
// wall-clock second changes, by the whole seconds the monotonic tick has
// moved since the last advance (at least one), so a held-up interface
// thread catches up while a wall-clock step counts as one second.
class CMatchClock {
public:
    struct SStep {
        int32_t elapsedSeconds = 0;
        bool advanced = false;  // the elapsed time changed
        bool ended = false;     // the total was passed: the clock stops
    };

    // Forget the last second seen: the next poll only takes its reading.
    void Reset();
    // One poll with the wall clock's second (0..59) and the monotonic tick
    // in milliseconds.
    SStep Poll(int32_t wallSecond, uint32_t tickMs, int32_t elapsedSeconds, int32_t totalSeconds);

private:
    int32_t m_lastSecond = -1;
    uint32_t m_lastTickMs = 0;
};

}  // namespace lt::editor
