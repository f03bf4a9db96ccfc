// Keys by X key code through XTest, as a keyboard presses them ("108+" down,
// "26-" up): xdotool would add the modifiers it thinks a keysym needs.
#pragma once

#include <QStringList>

bool PressCodes(const QStringList& steps);

// Scroll Lock's indicator set as a program sets it: with the server's own
// map no key turns it on.
bool SetScrollLock(bool on);
