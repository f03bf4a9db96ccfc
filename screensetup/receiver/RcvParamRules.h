// How the parameters page reads the general parameters into its choices and
// writes a choice back. Every write takes the set's lock: the sending engine
// builds the cards' parameter image from the same set on its own thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class CHWParamReceiver;
class CHWParamRcvGeneral;

namespace lt::screensetup {

// Runs write under the lock of the general part's set, then marks the set
// modified.
template <class Write>
void EditParams(CHWParamRcvGeneral& general, Write&& write);

// --- grey depth (combo of grey levels) ---
QStringList GreyItems(const CHWParamRcvGeneral& general);
int GreySelection(const CHWParamRcvGeneral& general);
uint8_t GreyDepthForSelection(const CHWParamRcvGeneral& general, int selection);

// --- split method: items 0..3 against the stored bytes 0, 1, 3, 5 ---
uint8_t SplitForSelection(int selection);
int SelectionForSplit(uint8_t split);

// --- scan method ---
// Normal scan (0) or high refresh 1 or 2. Leaving normal scan adds 2.5 us of
// blanking, coming back takes it off again (not below 0). False when the
// choice was already stored.
bool ApplyScanChoice(CHWParamRcvGeneral& general, int choice);
// Items 0..4 of the refresh multiple (1, 2, 4, 8, 16) from the stored
// multiple minus one.
int RefreshMultipleChoice(uint8_t highBits);
bool ApplyRefreshMultiple(CHWParamRcvGeneral& general, int selection);

// --- blanking: the page shows 100 ns steps, the set keeps 8 ns ---
constexpr int kMaxBlanking = 1310;
int BlankingValue(uint16_t word);
uint16_t BlankingWord(int value);

// --- clocks ---
// The serial clock's entry in the page's list (lamp chips list only the
// entries below 4 MHz).
int SerialClockSelection(const CHWParamRcvGeneral& general);
int DividerForSerialSelection(const CHWParamRcvGeneral& general, int selection);
// The chip's own grey clock divider, kept in register bytes 0-1 (big-endian,
// top bit set as the word's valid flag).
int IndependentDivider(const CHWParamRcvGeneral& general);
void SetIndependentDivider(CHWParamRcvGeneral& general, int divider);

// --- correction: 0 none, 1 brightness, 2 brightness and colour ---
// Chroma correction supersedes colour correction, whose flag is cleared.
int ReadCorrectionChoice(CHWParamRcvGeneral& general);
void ApplyCorrectionChoice(CHWParamRcvGeneral& general, int choice);

// --- brightness level (1..1536) ---
// A level that would leave the refresh rate below 100 Hz is lowered to the
// largest that keeps it. Answers the level stored.
int ApplyBrightnessBar(CHWParamReceiver& set, int position);
// A typed level; previous is what the page showed. Answers the level stored;
// modified only when it differs from the level stored before.
int ApplyTypedBrightness(CHWParamReceiver& set, int previous, int typed, bool* modified);
// Presets 0 default, 1 middle, 2 maximum.
int PresetBrightness(CHWParamReceiver& set, int preset);

// 0 for 60 Hz (also for no rate), 1 for 50 Hz, else -1.
int FrameRateIndex(float rate);

// The key of the chip-parameters button's text; empty hides the button.
QString ChipButtonKey(uint8_t chipCode);

// High refresh needs a base rate before a set may be saved or sent.
bool HighRefreshWithoutBaseRate(const CHWParamRcvGeneral& general);

}  // namespace lt::screensetup

#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/Zk4Lock.h"

template <class Write>
void lt::screensetup::EditParams(CHWParamRcvGeneral& general, Write&& write) {
    {
        CZk4LockGuard hold(&general);
        write();
    }
    general.SetModified(1);
}
