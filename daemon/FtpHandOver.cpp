#include "FtpHandOver.h"

#include <zlib.h>

#include <QFile>

#include "CmdTransceiver.h"
#include "MainFrame.h"
#include "zk4common/DaemonBlocks.h"

namespace {
constexpr qint64 kMaxTable = 2097152;
}

HRESULT SendTimingTableToPlayer(IFrameRelay& relay, const QString& path,
                                std::function<void(bool)> delivered) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTable) return E_FAIL;
    const QByteArray bytes = file.read(kMaxTable + 1);
    if (bytes.size() != file.size() || bytes.size() > kMaxTable) return E_FAIL;
    uLongf produced = uLongf(double(bytes.size()) * 1.3 + 128);
    std::vector<uint8_t> stream(produced);
    if (compress(stream.data(), &produced, reinterpret_cast<const Bytef*>(bytes.constData()),
                 uLong(bytes.size())) != Z_OK)
        return E_FAIL;
    relay.Relay(
        kFrameRelayCompressedFile,
        lt::daemon::WriteCompressed(kFtpSenderId, uint32_t(produced), uint32_t(bytes.size()), stream.data()),
        true, std::move(delivered));
    return S_OK;
}

void SendProgramPathToPlayer(IFrameRelay& relay, const QString& path) {
    relay.Relay(kFrameRelayPlayPath, lt::daemon::WritePlayPath(path), true);
}
