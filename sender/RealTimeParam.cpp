// Per-frame parameters: the brightness triple, the real-time parameter image
// and the packet set built from it, which the Ethernet link sends before each
// picture of the selected screen, and the queued correction switches.
#include "RealTimeParam.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "Nic.h"
#include "ParamWriter.h"
#include "SenderState.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace zk4 {

namespace {

// The longest image Zk4SetPcRealTimeParam accepts; its copy into the state's buffer relies on this
// limit.
constexpr size_t kMaxRealTimeImage = 65536;
// Sizes the scratch array and also counts in the record budget checked below.
constexpr int kMaxCardAreaPacks = 8;

// Frames are assembled in one buffer reused for the whole set: the only
// allocations of a build are the parameter object's own. The address bytes
// stay as written here; each pack is laid behind them.
class CFrameWriter {
public:
    CFrameWriter(void* context, ParamFrameSink sink) : m_context(context), m_sink(sink) {
        std::memcpy(m_frame, kCardMac, 6);
        std::memcpy(m_frame + 6, kHostMac, 6);
    }
    // Lays out a four-byte head, with the code in byte 0 and the index in byte 3, and the payload
    // behind it. The clearing removes what a longer pack left in the shared buffer. packBytes must
    // cover the head and the payload.
    HRESULT Emit(uint8_t code, uint8_t index, const uint8_t* payload, size_t payloadBytes, size_t packBytes) {
        uint8_t* pack = m_frame + CSendControl::kHeaderBytes;
        std::memset(pack, 0, packBytes);
        pack[0] = code;
        pack[3] = index;
        if (payload) std::memcpy(pack + 4, payload, payloadBytes);
        return Send(packBytes);
    }
    // A pack that is already laid out (head included).
    HRESULT EmitRaw(const uint8_t* pack, size_t packBytes) {
        std::memcpy(m_frame + CSendControl::kHeaderBytes, pack, packBytes);
        return Send(packBytes);
    }

private:
    // The sink gets a pointer into m_frame, which the next pack overwrites, so it must be done
    // with the bytes when it returns.
    HRESULT Send(size_t packBytes) {
        return m_sink(m_context, m_frame, CSendControl::kHeaderBytes + packBytes);
    }

    void* m_context;
    ParamFrameSink m_sink;
    // Sized for a card area pack; a larger pack type would need a larger buffer here.
    uint8_t m_frame[CSendControl::kHeaderBytes + sizeof(SCardAreaPack)];
};

// Kept between builds, so its packs hold the previous picture's bytes until they are cleared or
// refilled.
struct SBuildScratch {
    CHWParamReceiver set;
    SBasicParamPack basic;
    SVoidPointPack voids;
    SGamaTablePack gamma;
    SScanTablePack scan;
    SPixelSequencePack sequence[SPixelSequencePack::kMaxPacks];
    SCardAreaPack areas[kMaxCardAreaPacks];
    SOutputOffset offsets[CRcvLayout::kMaxRegions];
};

// The largest set, each frame behind its record header, fits the room the
// Ethernet link keeps for it in front of a picture.
constexpr size_t Record(size_t packBytes) {
    return zk4::kRecordHeaderBytes + CSendControl::kHeaderBytes + packBytes;
}
// Counts each pack type at its maximum number. A pack added to the build must be added to this sum
// as well.
static_assert(Record(sizeof(SVoidPointPack)) + Record(sizeof(SGamaTablePack)) +
                      Record(sizeof(SScanTablePack)) +
                      SPixelSequencePack::kMaxPacks * Record(sizeof(SPixelSequencePack)) +
                      CRcvLayout::kMaxRegions * Record(sizeof(SOutputOffset)) +
                      Record(sizeof(SBasicParamPack)) + kMaxCardAreaPacks * Record(sizeof(SCardAreaPack)) <=
                  zk4::kParamRecordBytes,
              "the full parameter set outgrows the link's parameter records");

}  // namespace

// Loads the image, builds the packs and hands them to the sink in a fixed order: void points,
// gamma, scan table, pixel sequence, output offsets, basic pack, card areas. A failure before the
// first Emit sends nothing; a later one leaves the earlier frames with the sink. A length of 0
// succeeds without any frame.
HRESULT BuildParamPacketSet(const uint8_t* image, size_t length, const uint8_t triple[3], bool useRcvParam,
                            bool full, void* context, ParamFrameSink sink) {
    if (length == 0) return S_OK;
    // One scratch per thread: the build runs at picture rate.
    thread_local std::unique_ptr<SBuildScratch> scratch;
    if (!scratch) scratch = std::make_unique<SBuildScratch>();
    SBuildScratch& s = *scratch;
    // Fields an image leaves out must not come from the previous picture's.
    s.set = CHWParamReceiver();
    HRESULT hr = s.set.LoadFromBuffer(image, uint32_t(length));
    if (LT_FAILED(hr)) return hr;

    // Comes before GetBasicParam, which leaves some of the pack's fields to its callers.
    PrepareBasicPack(s.basic);
    if (LT_FAILED(hr = s.set.GetBasicParam(&s.basic))) return hr;
    // Bytes 1 to 3 of the basic data take the brightness triple. With useRcvParam the triple
    // replaces the image's values; otherwise it scales them, so 128 on a stored 200 gives 100, and
    // 255 changes nothing.
    for (int i = 0; i < 3; ++i) {
        uint8_t& b = s.basic.data[1 + i];
        b = useRcvParam ? triple[i] : uint8_t(unsigned(triple[i]) * b / 255);
    }

    CFrameWriter out(context, sink);
    // In mode 0 the pack is not built but still goes out, with a zero payload.
    std::memset(&s.voids, 0, sizeof s.voids);
    if (s.set.GetParamGeneral()->GetVoidPointInfo()->mode != 0 &&
        LT_FAILED(hr = s.set.GetVoidTablePack(&s.voids)))
        return hr;

    // Holds the array's capacity going in and the number of packs to send coming out;
    // sequencePacks and offsets work the same way.
    int areaPacks = kMaxCardAreaPacks;
    std::memset(s.areas, 0, sizeof s.areas);
    if (LT_FAILED(hr = s.set.GetCardAreaPacks(s.areas, &areaPacks))) return hr;
    int sequencePacks = SPixelSequencePack::kMaxPacks;
    std::memset(s.sequence, 0, sizeof s.sequence);
    if (LT_FAILED(hr = s.set.GetPixelSequencePacks(s.sequence, &sequencePacks))) return hr;

    if (LT_FAILED(hr = out.Emit(0x10, 0, s.voids.data, sizeof s.voids.data, sizeof s.voids))) return hr;
    s.set.GetGamaTable(&s.gamma);
    if (LT_FAILED(hr = out.Emit(0x04, 0, s.gamma.data, sizeof s.gamma.data, sizeof s.gamma))) return hr;
    s.set.GetScanTable(&s.scan);
    if (LT_FAILED(hr = out.Emit(0x18, 0, s.scan.data, sizeof s.scan.data, sizeof s.scan))) return hr;
    for (int i = 0; i < sequencePacks; ++i)
        if (LT_FAILED(hr = out.Emit(0x03, uint8_t(i), s.sequence[i].data, sizeof s.sequence[i].data,
                                    sizeof(SPixelSequencePack))))
            return hr;

    const CRcvLayout& layout = *s.set.GetRcvLayOut();
    uint16_t offsets = uint16_t(full ? layout.GetValidCount() : layout.GetOutOffsetCount());
    std::memset(s.offsets, 0, sizeof(SOutputOffset) * offsets);
    // A failure here drops only the offset frames; the basic and area packs still follow.
    if (LT_SUCCEEDED(s.set.GetOutputOffsetPack(s.offsets, &offsets, full ? 1 : 0))) {
        for (uint16_t k = 0; k < offsets; ++k) {
            // These packs carry their own head, so only the code is put in before they go out raw.
            s.offsets[k].bytes[0] = 0x11;
            if (LT_FAILED(hr = out.EmitRaw(s.offsets[k].bytes, sizeof(SOutputOffset)))) return hr;
        }
    }
    if (LT_FAILED(hr = out.EmitRaw(reinterpret_cast<const uint8_t*>(&s.basic), sizeof s.basic))) return hr;
    for (int i = 0; i < areaPacks; ++i)
        if (LT_FAILED(hr = out.Emit(0x02, uint8_t(i), s.areas[i].data, sizeof s.areas[i].data,
                                    sizeof(SCardAreaPack))))
            return hr;
    return S_OK;
}

// The exponent lifts the low levels: 128 becomes 194, while 0 and 255 stay as they are. Only the
// low 8 bits count, so 256 acts as 0.
uint8_t BrightnessLevel(int brightness) {
    const float f = float(brightness & 0xFF) / 255.0f;
    const float g = std::pow(f, 0.4f);
    return uint8_t(std::lround(255.0f * g));
}

namespace {

// The send step's builder: under the state lock, from the stored image.
HRESULT BuildFullSet(SSenderState& state, void* context, ParamFrameSink sink) {
    // Passes full as true, so the offsets follow the layout's valid count, where Zk4SendParam uses
    // its output offset count.
    return BuildParamPacketSet(state.realTimeParam.data(), size_t(state.realTimeParamLength),
                               state.brightness, state.useRcvParam != 0, true, context, sink);
}

// The engine's state exists before any export can run; the link finds the
// builder there.
const bool kBuilderRegistered = [] {
    // Runs during static initialisation; the constant serves only to make that happen.
    SSenderState& state = SenderState();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.buildFullParamSet = &BuildFullSet;
    return true;
}();

using Lock = std::lock_guard<std::recursive_mutex>;

// Both the link and the send thread must exist, because the packet is only queued here. Any
// non-zero enable is sent as 0xFF.
int32_t QueueSwitch(uint8_t code, int enable, int card, int port) {
    SSenderState& state = SenderState();
    Lock guard(state.lock);
    if (!state.communicator) return lt::E_NICNOTINIT;
    if (!state.sendThread) return lt::E_SENDTHREADNOTSTART;
    Packet p;
    HRESULT hr = BuildSwitchPacket(code, uint16_t(card), enable ? 0xFF : 0x00, p);
    if (LT_FAILED(hr)) return hr;
    return QueueControl(state, std::make_unique<CSendControl>(p.data(), p.size(), uint8_t(port)));
}

}  // namespace

}  // namespace zk4

extern "C" {

int32_t Zk4SetIsUseRcvParam(int flag) {
    SSenderState& state = SenderState();
    zk4::Lock guard(state.lock);
    state.useRcvParam = flag;
    return S_OK;
}

// Refused input leaves the earlier image in place. The image is not parsed here, so a bad one
// shows up only when a packet set is built from it.
int32_t Zk4SetPcRealTimeParam(const void* image, int length) {
    if (!image || length <= 0 || size_t(length) > zk4::kMaxRealTimeImage) return lt::E_PARAM;
    SSenderState& state = SenderState();
    zk4::Lock guard(state.lock);
    std::memcpy(state.realTimeParam.data(), image, size_t(length));
    state.realTimeParamLength = length;
    return S_OK;
}

// An unknown screen number leaves the earlier selection unchanged.
int32_t Zk4SetSendParamScreenNumber(int number) {
    SSenderState& state = SenderState();
    zk4::Lock guard(state.lock);
    if (!state.FindScreen(number)) return lt::E_INVALIDSCREEN;
    state.paramScreen = number;
    return S_OK;
}

// On a serial link the values go straight to the sending card. On other links they are only stored
// as the triple, which the next packet set picks up.
int32_t Zk4SetBirghtness(int brightness, int redGain, int greenGain, int blueGain, int,
                         int colourTemperature) {
    return zk4::Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        const uint8_t level = zk4::BrightnessLevel(brightness);
        const uint8_t gains[3] = {uint8_t(redGain), uint8_t(greenGain), uint8_t(blueGain)};
        bool serial;
        {
            // The answer is kept in a local, so this lock is no longer held while the command is
            // sent.
            zk4::Lock guard(state.lock);
            serial = state.communicator && state.kind == ZK4_LINK_SERIAL;
        }
        if (serial) {
            // The sending card applies it at once; its result is not ours to report.
            const uint16_t kelvin = uint16_t(colourTemperature);
            // Level and gains travel separately here, not multiplied as in the stored triple. The
            // colour temperature goes high byte first: 6500 is sent as 0x19, 0x64.
            const uint8_t command[14] = {0x80,
                                         0x11,
                                         0x22,
                                         0x33,
                                         0x44,
                                         level,
                                         gains[0],
                                         gains[1],
                                         gains[2],
                                         0xFF,
                                         uint8_t(kelvin >> 8),
                                         uint8_t(kelvin),
                                         0x00,
                                         0x00};
            Zk4SendSendingCmd(command, int(sizeof command));
            return S_OK;
        }
        // Under the state lock, so the send step never sees half a triple.
        zk4::Lock guard(state.lock);
        // Each gain is scaled by the level and rounded: gain 200 at level 194 stores 152.
        for (int i = 0; i < 3; ++i)
            state.brightness[i] = uint8_t(std::lround(float(gains[i]) * level / 255.0f));
        return S_OK;
    });
}

int32_t Zk4SendParam(void) {
    return zk4::Guarded([]() -> int32_t {
        SSenderState& state = SenderState();
        zk4::Lock guard(state.lock);
        if (!state.communicator) return lt::E_NICNOTINIT;
        if (!state.sendThread) return lt::E_SENDTHREADNOTSTART;
        // While control is blocked nothing is built or queued, and S_FALSE tells the caller so
        // without being a failure code.
        if (state.blockFlags.load() & ZK4_BLOCK_CONTROL) return S_FALSE;
        // Frames are collected here first, so a build that fails halfway queues nothing.
        std::vector<std::unique_ptr<CSendControl>> entries;
        auto collect = [](void* context, const uint8_t* frame, size_t length) -> HRESULT {
            auto* list = static_cast<std::vector<std::unique_ptr<CSendControl>>*>(context);
            // The frame header is stripped, as the entry is made from the pack alone.
            list->push_back(std::make_unique<CSendControl>(frame + CSendControl::kHeaderBytes,
                                                           length - CSendControl::kHeaderBytes));
            return S_OK;
        };
        HRESULT hr =
            zk4::BuildParamPacketSet(state.realTimeParam.data(), size_t(state.realTimeParamLength),
                                     state.brightness, state.useRcvParam != 0, false, &entries, collect);
        if (LT_FAILED(hr)) return hr;
        // Queued in the order they were built, with the state lock still held. With no stored
        // image the list is empty and the call still succeeds.
        for (auto& e : entries) state.queue.Put(std::move(e));
        return S_OK;
    });
}

// Success means the switch has been queued, not that the card has applied it.
int32_t Zk4EnableCorrect(int enable, int card, int port) {
    return zk4::Guarded([&] { return zk4::QueueSwitch(0x50, enable, card, port); });
}

int32_t Zk4EnableChromaCorrect(int enable, int card, int port) {
    return zk4::Guarded([&] { return zk4::QueueSwitch(0x51, enable, card, port); });
}

}  // extern "C"
