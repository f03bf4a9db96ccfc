#include "MainServices.h"

#include <QFileInfo>
#include <cmath>

#include "ltapp/output/FrameReceiver.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/Zk4Config.h"
#include "zk4common/Zk4ConfigEntries.h"

namespace lt::shell {

void AddSettingsPlayers(IClientsCenter* centre, const CZk4Config& config) {
    if (!centre) return;
    for (int32_t i = 0; i < config.GetRemoteCount(); ++i) {
        const CRemoteConfig* r = config.GetRemoteConfig(i);
        if (!r) continue;
        SLiveClient player;
        player.guid = r->GetId();
        player.host = r->GetIP();
        player.port = uint32_t(r->GetPort());
        player.user = r->GetUserNameW();
        player.password = r->GetPassword();
        centre->AddClient(&player);
    }
    for (int32_t i = 0; i < config.GetFtpTransRemoteCount(); ++i) {
        const CRemoteConfig* r = config.GetFtpTransRemoteConfig(i);
        if (!r) continue;
        SFTPClient site;
        site.guid = r->GetId();
        site.host = r->GetIP();
        site.port = uint32_t(r->GetPort());
        site.user = r->GetUserNameW();
        site.password = r->GetPassword();
        site.playerFolder = r->GetLedName();
        centre->AddFtpSite(&site);
    }
}

int32_t FramesFromMilliseconds(double ms) {
    return FramesFromMilliseconds(ms, lt::output::PlaybackValues().framePeriodMs.load());
}

int32_t FramesFromMilliseconds(double ms, double periodMs) {
    if (!(periodMs > 0)) return 0;
    return int32_t(std::round(ms / periodMs));
}

bool IsFileExist(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo f(path);
    return f.exists() && !f.isDir();
}

}  // namespace lt::shell
