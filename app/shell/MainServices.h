// Small services of the main window that other parts call.
#pragma once

#include <QString>
#include <cstdint>

class CZk4Config;
class IClientsCenter;

namespace lt::shell {

// Hands the centre the players and FTP sites of the settings; the ones it
// refuses (no host or user) are simply missing from it.
void AddSettingsPlayers(IClientsCenter* centre, const CZk4Config& config);
// ms over the frame period (the published one unless given), rounded half
// away from zero.
int32_t FramesFromMilliseconds(double ms);
int32_t FramesFromMilliseconds(double ms, double periodMs);
// The path is given, exists and is not a folder.
bool IsFileExist(const QString& path);

}  // namespace lt::shell
