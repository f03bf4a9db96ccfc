// The control numbers of the two player dialogs, which translation keys
// are made of. Two of them (1045, 1046) are also player protocol message
// numbers: the protocol check passes this file alone for that.
#pragma once

namespace lt::remote::controls {

constexpr int kList = 1941;
constexpr int kConnect = 1379;
constexpr int kAdd = 1374;
constexpr int kDelete = 1375;
constexpr int kEdit = 1376;
constexpr int kRemoteDesktop = 1979;
constexpr int kSendCommand = 1982;
constexpr int kSendTable = 1045;
constexpr int kSendFiles = 1980;
constexpr int kSendFolder = 1983;
constexpr int kSendProject = 1981;
constexpr int kTaskList = 1046;
constexpr int kClose = 2;

}  // namespace lt::remote::controls
