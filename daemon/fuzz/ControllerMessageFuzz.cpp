// What controllers send the daemon: the input is a series of payloads, each
// after a u16 length, given to a logged-on controller's dispatch and to a
// transfer connection's file receiver in a folder of its own.
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FileReceiver.h"
#include "ServiceManager.h"
#include "lt/endian.h"
#include "walllink/PlayerProtocol.h"
#include "zk4common/DaemonBlocks.h"

namespace {

struct SFixture {
    QTemporaryDir dir;
    CCmdTransceiver queue;
    CServiceManager manager{&queue, nullptr};
    SFixture() {
        manager.StartRemoteService({dir.filePath("recv/"), 0, {}});
        manager.OnP2PNotify(1, IP2PServerNotify::kConnected, 0, nullptr);
        GUID controller;
        controller.Data1 = 1;
        const std::vector<uint8_t> body = walllink::WriteLogon({controller, {}, {}, {}});
        const std::vector<uint8_t> logon =
            walllink::WritePayload(walllink::kMsgLogon, body.data(), body.size());
        manager.OnP2PNotify(1, IP2PServerNotify::kReceived, int32_t(logon.size()), logon.data());
        // The main program's answer: logged on, result 0.
        std::vector<uint8_t> answer(lt::daemon::kLogonAnswerBytes, 0);
        std::memcpy(answer.data() + lt::daemon::kGuidAt, lt::GuidToBytes(controller).data(), 16);
        manager.OnPlayerAnswer(lt::daemon::kLogonAnswer, answer.data(), uint32_t(answer.size()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static SFixture fixture;
    SFileReceiverContext context;
    context.receiveFolder = fixture.dir.filePath("recv/");
    context.send = [](uint16_t, const void*, int32_t) {};
    CFileReceiver receiver(
        context, [](uint32_t) { return true; }, fixture.dir.filePath("program/"));
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t n = std::min<size_t>(size_t(lt::ReadLE16(data + at)), size - at - 2);
        std::vector<uint8_t> payload(data + at + 2, data + at + 2 + n);  // exact size, so ASan sees overreads
        fixture.manager.OnP2PNotify(1, IP2PServerNotify::kReceived, int32_t(n), payload.data());
        receiver.OnFileMessage(payload.data(), int32_t(n));
        at += 2 + n;
    }
    fixture.queue.ClearIncoming();
    return 0;
}
