// One entry of a prepared transfer list, shared by the player connection's
// transfer tasks and the FTP transfer client.
#pragma once

#include <QString>
#include <cstdint>

struct STranFileInfo {
    QString fingerprint;  // GUID text form of the 16 bytes, or empty
    QString localPath;
    QString targetPath;  // relative to the target folder
    int64_t size = 0;
    uint32_t resume = 0;  // read by the FTP upload only
};
