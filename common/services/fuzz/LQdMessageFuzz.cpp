// The agent link's message assembly on arbitrary received bytes, taken in
// pieces of varying size as a socket would deliver them.
#include <QBuffer>
#include <cstddef>
#include <cstdint>

#include "lt/endian.h"
#include "zk4common/LQdClient.h"

namespace {

class Receiver : public CLQdBase {
public:
    Receiver() { SetMaxPayload(64 * 1024); }
    bool Feed(const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReceiveFrom(buffer);
    }
    HRESULT OnReceiveMessage(const uint8_t* message) override {
        // Every delivered byte of the announced length is readable.
        const uint32_t n = lt::ReadLE32(message + 8);
        for (uint32_t i = 0; i < n; ++i) sum += message[kHeaderSize + i];
        ++messages;
        return S_OK;
    }
    uint64_t sum = 0;
    int messages = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size; the rest is what the peer sent.
    const size_t piece = 1 + data[0] % 31;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Receiver r;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece))
        if (!r.Feed(bytes.mid(at, qsizetype(piece)))) break;
    Receiver whole;
    whole.Feed(bytes);
    return 0;
}
