// Command packets, the per-frame parameter set, the brightness curve and the
// parameter handles, without a link.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <mutex>
#include <vector>

#include "CommandPackets.h"
#include "RealTimeParam.h"
#include "SenderState.h"
#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The sized buffer comes from GetFileLength, so SaveToBuffer gets exactly the room it asks for.
// EXPECT is used because ASSERT returns without a value and would not compile in a function that
// returns Bytes.
Bytes ImageOf(CHWParamReceiver& set) {
    Bytes image(size_t(set.GetFileLength()));
    EXPECT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size())), S_OK);
    return image;
}

// A free layout of n cards, 64 x 32 each in a row; every third has offsets.
void MakeCards(CHWParamReceiver& set, int n) {
    // An ASSERT that fails here ends only this helper, and the calling test runs on. Cards sit 30
    // to a row: card 31 lands at x = 64, y = 32.
    CRcvLayout& l = *set.GetRcvLayOut();
    l.SetSimpleStyle(false);
    ASSERT_EQ(l.ChangeTotalCount(n), 1);
    for (int k = 0; k < n; ++k) {
        SRcvRegionData r;
        // The region is read first so that fields not assigned below keep what the layout gave
        // them.
        l.GetRcvRegion(k, r);
        r.cardIndex = int16_t(k);
        r.x = int16_t(64 * (k % 30));
        r.y = int16_t(32 * (k / 30));
        r.width = 64;
        r.height = 32;
        r.flags = k % 3 == 0 ? SRcvRegionData::kOutOffset : 0;
        // The offset is written for every card, flagged or not, so a test can tell whether the
        // flag decides what is sent. The cast wraps: card 297 stores 41 and card 299 stores 43.
        r.outputOffsets[0] = uint8_t(k);
        l.SetRcvRegion(k, r);
    }
}

// Frame sink for BuildParamPacketSet; context must point to a vector of Bytes. Each frame is
// copied, so the checks do not depend on how long the builder keeps its buffer. Frames are
// appended, so a vector that is reused must be cleared first.
HRESULT Collect(void* context, const uint8_t* frame, size_t length) {
    static_cast<std::vector<Bytes>*>(context)->emplace_back(frame, frame + length);
    return S_OK;
}

TEST(CommandPackets, SizesCodesAndCardFields) {
    struct Case {
        const char* name;
        HRESULT (*build)(zk4::Packet&);
        size_t size;
        uint8_t code;
    };
    // Static, so the lambdas below can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointer in Case.
    static const uint8_t data[1024] = {1, 2, 3};
    // Every case addresses card 300, which the loop checks in one place. Where data travels, the
    // size is header plus payload: 10 + 256 = 266 for the flash write, 12 + 300 = 312 for the
    // module flash, 10 + 1024 = 1034 for the storage page. The flash erase is given 256 bytes too,
    // yet stays at 128.
    const Case cases[] = {
        {"detect", [](zk4::Packet& p) { return zk4::BuildDetectPacket(300, p); }, 272, 0x07},
        {"pins", [](zk4::Packet& p) { return zk4::BuildPinDetectPacket(300, p); }, 272, 0x16},
        {"clear count", [](zk4::Packet& p) { return zk4::BuildClearPacketCountPacket(300, p); }, 272, 0x09},
        {"correction", [](zk4::Packet& p) { return zk4::BuildSwitchPacket(0x50, 300, 0xFF, p); }, 128, 0x50},
        {"module state", [](zk4::Packet& p) { return zk4::BuildModuleStatePacket(300, data, p); }, 128, 0x13},
        {"flash write",
         [](zk4::Packet& p) { return zk4::BuildFlashPacket(300, 0x85, false, 0x0780, data, 256, p); }, 266,
         0x06},
        {"flash erase high",
         [](zk4::Packet& p) { return zk4::BuildFlashPacket(300, 0x23, false, 0x1000, data, 256, p); }, 128,
         0x26},
        {"module flash",
         [](zk4::Packet& p) {
             return zk4::BuildModuleFlashPacket(300, 0x85, false, 1, 2, 0x0102, data, 300, p);
         },
         312, 0x0E},
        {"storage page",
         [](zk4::Packet& p) { return zk4::BuildStorageWritePacket(300, 1, 0x01020304, data, p); }, 1034,
         0x30},
        {"pixel detect",
         [](zk4::Packet& p) { return zk4::BuildPixelDetectReadPacket(300, 1, 2, 3, 1, true, p); }, 128, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zk4::Packet p;
        ASSERT_EQ(c.build(p), S_OK);
        EXPECT_EQ(p.size(), c.size);
        EXPECT_EQ(p[0], c.code);
        // Card 300 is 0x012C and is stored high byte first in bytes 3 and 4.
        EXPECT_EQ(p[3], 0x01);
        EXPECT_EQ(p[4], 0x2C);
    }
    zk4::Packet p;
    // Null data is accepted here with length 0. The ten bytes pin the header: code, two zeros,
    // card, sub-command, the flag as 1, then 0x0784 high byte first.
    ASSERT_EQ(zk4::BuildFlashPacket(0xFFFF, 0x44, true, 0x0784, nullptr, 0, p), S_OK);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 10), (Bytes{0x06, 0, 0, 0xFF, 0xFF, 0x44, 1, 0x07, 0x84, 0}));
    EXPECT_EQ(zk4::BuildPixelCheckPacket(1, nullptr, 4, p), lt::E_PARAM);
    EXPECT_EQ(zk4::BuildFunCardPowerPacket(data, 0, p), lt::E_PARAM);
    ASSERT_EQ(zk4::BuildFunCardFlashPacket(0xFF, 0x23, 7, 0, data, 256, p), S_OK);
    EXPECT_EQ(p.size(), 512u);
    EXPECT_EQ(p[7], 0);  // data travels only with the write sub-command
}

// The status word is the effective kind shifted up 16 bits, then record bytes 2 and 3: kind 0x84
// with 0x12 and 0x34 gives 0x841234.
TEST(CommandPackets, CardKindAndStatusWordOfARecord) {
    uint8_t record[114] = {};
    record[1] = 4;
    EXPECT_EQ(zk4::EffectiveCardKind(record), 4);
    EXPECT_EQ(zk4::DetectStatusWord(record), 0x040000u);
    // A 1 in byte 10 adds 0x80 to the kind from byte 1, so 4 becomes 0x84.
    record[10] = 1;
    record[2] = 0x12;
    record[3] = 0x34;
    EXPECT_EQ(zk4::EffectiveCardKind(record), 0x84);
    EXPECT_TRUE(zk4::IsReceivingCardKind(0x84));
    EXPECT_FALSE(zk4::IsReceivingCardKind(1));
    EXPECT_EQ(zk4::DetectStatusWord(record), 0x841234u);
    // Five 0xFF bytes from offset 10 do not count as that mark: the kind falls back to the plain 4
    // although byte 10 is not zero.
    std::memset(record + 10, 0xFF, 5);
    EXPECT_EQ(zk4::EffectiveCardKind(record), 4);
}

TEST(Brightness, CurveAndTriple) {
    struct Case {
        int brightness;
        uint8_t level;
    };
    // The expected levels fit 255 * (b / 255) ^ 0.4, rounded to nearest: 64 gives 146.7, so 147,
    // and 1 gives 27.8, so 28. Both ends of the range map to themselves.
    for (const Case c : {Case{255, 255}, Case{0, 0}, Case{64, 147}, Case{128, 194}, Case{1, 28}})
        EXPECT_EQ(zk4::BrightnessLevel(c.brightness), c.level) << c.brightness;

    // The curve is applied first, then each colour scales the level: 147 * 255 / 255 = 147, 147 *
    // 128 / 255 = 73.8, rounded to 74, and 0.
    ASSERT_EQ(Zk4SetBirghtness(64, 255, 128, 0, 255, 0), S_OK);
    SSenderState& state = SenderState();
    {
        std::lock_guard<std::recursive_mutex> g(state.lock);
        EXPECT_EQ(Bytes(state.brightness, state.brightness + 3), (Bytes{147, 74, 0}));
    }
    // The triple lives in shared sender state, so full brightness is put back for whatever runs
    // next in this process.
    ASSERT_EQ(Zk4SetBirghtness(255, 255, 255, 255, 255, 0), S_OK);
}

TEST(ParamPacketSet, FullSetOrderSizesAndBrightness) {
    CHWParamReceiver set;
    MakeCards(set, 300);
    SModuleInfo m = set.GetParamGeneral()->GetModuleInfo();
    m.width = 40;
    m.height = 20;  // 800 pixels: 4 pixel-sequence packs
    set.GetParamGeneral()->SetModuleInfo(m);
    // A correction other than 255 makes the scaling by the triple visible in the basic pack.
    set.GetParamGeneral()->SetRedCorrection(200);
    const Bytes image = ImageOf(set);

    const uint8_t triple[3] = {128, 255, 0};
    std::vector<Bytes> frames;
    // The two flags are false, true here and true, false in the reduced set below. They change
    // together, so this test does not show which of them causes which difference.
    ASSERT_EQ(zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &frames, &Collect),
              S_OK);
    std::vector<std::pair<uint8_t, size_t>> shape;
    for (const Bytes& f : frames) {
        // Guards the read of f[12]. The packet starts after 12 bytes of addresses, so packet byte
        // n is frame byte 12 + n.
        ASSERT_GE(f.size(), 13u);
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
        // Neighbouring frames with the same code and size collapse into one entry, so the 300
        // offset packs show up once. The frame count has to be checked separately.
        if (shape.empty() || shape.back().first != f[12] || shape.back().second != f.size())
            shape.push_back({f[12], f.size()});
    }
    const std::vector<std::pair<uint8_t, size_t>> expected = {
        {0x10, 1040}, {0x04, 784}, {0x18, 1040}, {0x03, 784}, {0x11, 77}, {0x05, 272}, {0x02, 1296}};
    EXPECT_EQ(shape, expected);
    // 311 frames: indices 0 to 2 are single packs, 3 to 6 the pixel sequence, 7 to 306 the cards,
    // 307 the basic pack and 308 to 310 the card areas.
    EXPECT_EQ(frames.size(), 1u + 1 + 1 + 4 + 300 + 1 + 3);
    // Pixel-sequence and card-area packs carry their index in byte 3.
    EXPECT_EQ(frames[6][12 + 3], 3);
    EXPECT_EQ(frames.back()[12 + 3], 2);
    // Offsets are stored only for the cards that have them.
    EXPECT_EQ(lt::ReadBE16(&frames[7 + 299][12 + 3]), 299);
    // Card 299 has no offset flag (299 % 3 is 2), so its pack carries 0 although MakeCards wrote
    // 43 into the region.
    EXPECT_EQ(frames[7 + 299][12 + 5], 0);
    EXPECT_EQ(frames[7 + 297][12 + 5], uint8_t(297));
    const Bytes& basic = frames[7 + 300];
    // Integer division: 25600 / 255 gives 100.
    EXPECT_EQ(basic[12 + 5], 200 * 128 / 255);  // scaled by the triple
    EXPECT_EQ(basic[12 + 6], 255);
    EXPECT_EQ(basic[12 + 7], 0);
    EXPECT_EQ(basic[12 + 30], 0x80);

    // The reduced set: only the cards with offsets; the triple replaces the corrections.
    frames.clear();
    ASSERT_EQ(zk4::BuildParamPacketSet(image.data(), image.size(), triple, true, false, &frames, &Collect),
              S_OK);
    // Cards 0, 3, up to 297 have offsets, 100 in all, so the basic pack moves from index 307 to
    // 107.
    EXPECT_EQ(frames.size(), 1u + 1 + 1 + 4 + 100 + 1 + 3);
    // The red value is now the triple's 128 itself, not the 100 obtained by scaling the correction
    // of 200.
    EXPECT_EQ(frames[7 + 100][12 + 5], 128);

    // The same input builds the same bytes.
    std::vector<Bytes> again;
    zk4::BuildParamPacketSet(image.data(), image.size(), triple, true, false, &again, &Collect);
    EXPECT_EQ(again, frames);
}

TEST(ParamPacketSet, EmptyAndBadImages) {
    std::vector<Bytes> frames;
    const uint8_t triple[3] = {255, 255, 255};
    // No image at all is not an error: the call succeeds and hands out no frames.
    EXPECT_EQ(zk4::BuildParamPacketSet(nullptr, 0, triple, false, true, &frames, &Collect), S_OK);
    EXPECT_TRUE(frames.empty());

    CHWParamReceiver set;
    Bytes image = ImageOf(set);
    // Flipping one bit after saving leaves the stored checksum out of step with the content.
    image[100] ^= 1;
    EXPECT_EQ(zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &frames, &Collect),
              lt::E_CHECKSUM);
    SVoidPointInfo v;
    v.mode = 3;
    set.GetParamGeneral()->SetVoidPointInfo(v);
    // Saved afresh, so the checksum matches and the refusal comes from the void-point mode, not
    // from a damaged image.
    image = ImageOf(set);
    EXPECT_EQ(zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &frames, &Collect),
              E_FAIL);
    // Also covers the checksum case above: a refused image must not leave part of a set with the
    // sink.
    EXPECT_TRUE(frames.empty());
}

// Lengths 1 to 65536 are the accepted range as tested at its edges: 0 and 65537 are refused, 65536
// is stored.
TEST(RealTimeParam, StoredImageBounds) {
    const Bytes big(65537, 0);
    EXPECT_EQ(Zk4SetPcRealTimeParam(nullptr, 10), lt::E_PARAM);
    EXPECT_EQ(Zk4SetPcRealTimeParam(big.data(), 0), lt::E_PARAM);
    EXPECT_EQ(Zk4SetPcRealTimeParam(big.data(), 65537), lt::E_PARAM);
    EXPECT_EQ(Zk4SetPcRealTimeParam(big.data(), 65536), S_OK);
    SSenderState& state = SenderState();
    std::lock_guard<std::recursive_mutex> g(state.lock);
    EXPECT_EQ(state.realTimeParamLength, 65536);
    // Drops the stored image, so later code in this process does not find a 64 KiB parameter set.
    state.realTimeParamLength = 0;
}

TEST(ParamHandles, ReceivingCardSetsRoundTripThroughHandles) {
    void* handle = nullptr;
    ASSERT_EQ(Zk4RcvParam_Create(&handle), S_OK);
    int length = 0;
    ASSERT_EQ(Zk4RcvParam_GetSaveNeedBufLen(handle, &length), S_OK);
    EXPECT_EQ(length, 1082);
    Bytes first(static_cast<size_t>(length));
    ASSERT_EQ(Zk4RcvParam_SaveToBuffer(handle, first.data(), length), S_OK);
    ASSERT_EQ(Zk4RcvParam_LoadFromBuffer(handle, first.data(), length), S_OK);
    void* copy = nullptr;
    // Cloned after the reload, so comparing the two saves covers loading and cloning together.
    ASSERT_EQ(Zk4RcvParam_Clone(handle, &copy), S_OK);
    Bytes second(static_cast<size_t>(length));
    ASSERT_EQ(Zk4RcvParam_SaveToBuffer(copy, second.data(), length), S_OK);
    EXPECT_EQ(second, first);
    int cards = 0;
    ASSERT_EQ(Zk4RcvParam_GetCardCount(copy, &cards), S_OK);
    EXPECT_EQ(cards, 1);
    // One byte short is enough to be refused, with a code of its own; a null handle or a zero
    // length gives E_PARAM instead.
    EXPECT_EQ(Zk4RcvParam_SaveToBuffer(copy, second.data(), length - 1), lt::E_BUFFERTOOSMALL);
    EXPECT_EQ(Zk4RcvParam_SaveToBuffer(nullptr, second.data(), length), lt::E_PARAM);
    EXPECT_EQ(Zk4RcvParam_LoadFromBuffer(copy, second.data(), 0), lt::E_PARAM);

    // Files: a both-parts file loads, a general-part file is refused and no handle comes out.
    QTemporaryDir dir;
    CHWParamReceiver set;
    // Named strings, because utf16() returns a pointer into the QString, which must outlive the
    // load call.
    const QString both = dir.filePath("a.rcvp"), general = dir.filePath("a.rcvbp");
    ASSERT_EQ(set.SaveToFile(both, 255), S_OK);
    ASSERT_EQ(set.SaveToFile(general, 1), S_OK);
    void* loaded = nullptr;
    EXPECT_EQ(Zk4RcvParam_Load(reinterpret_cast<const char16_t*>(both.utf16()), &loaded), S_OK);
    EXPECT_NE(loaded, nullptr);
    void* refused = nullptr;
    EXPECT_EQ(Zk4RcvParam_Load(reinterpret_cast<const char16_t*>(general.utf16()), &refused),
              lt::E_INVALIDFILE);
    EXPECT_EQ(refused, nullptr);

    EXPECT_EQ(Zk4RcvParam_Release(loaded), S_OK);
    // A clone is a handle of its own and is released separately from its source.
    EXPECT_EQ(Zk4RcvParam_Release(copy), S_OK);
    EXPECT_EQ(Zk4RcvParam_Release(handle), S_OK);
    // Releasing null yields S_FALSE, which is still a success code under FAILED().
    EXPECT_EQ(Zk4RcvParam_Release(nullptr), S_FALSE);
    EXPECT_EQ(Zk4RcvParam_Create(nullptr), lt::E_PARAM);
}

TEST(ParamHandles, SendingCardBlocks) {
    void* handle = nullptr;
    ASSERT_EQ(Zk4SCParam_Create(&handle), S_OK);
    int length = 0;
    ASSERT_EQ(Zk4SCParam_GetSaveNeedBufLen(handle, &length), S_OK);
    EXPECT_EQ(length, 83);
    EXPECT_EQ(Zk4SCParam_GetSaveNeedBufLen(nullptr, &length), lt::E_PARAM);
    Bytes block(83);
    ASSERT_EQ(Zk4SCParam_SaveToBuffer(handle, block.data(), 83), S_OK);
    void* copy = nullptr;
    ASSERT_EQ(Zk4SCParam_Clone(handle, &copy), S_OK);
    // Loading into the clone and saving it again must give back the same 83 bytes.
    ASSERT_EQ(Zk4SCParam_LoadFromBuffer(copy, block.data(), 83), S_OK);
    Bytes again(83);
    ASSERT_EQ(Zk4SCParam_SaveToBuffer(copy, again.data(), 83), S_OK);
    EXPECT_EQ(again, block);
    EXPECT_EQ(Zk4SCParam_Release(copy), S_OK);
    EXPECT_EQ(Zk4SCParam_Release(handle), S_OK);
    EXPECT_EQ(Zk4SCParam_Release(nullptr), S_FALSE);
}

std::mutex g_eventLock;
std::vector<std::pair<int, intptr_t>> g_events;
// A plain function has no context argument to carry a target, so the events go to globals. They
// are kept in arrival order, without the third argument.
void OnEvent(int code, intptr_t value, intptr_t) {
    std::lock_guard<std::mutex> g(g_eventLock);
    g_events.push_back({code, value});
}

TEST(ParamCommands, WithoutAnEngineNothingIsSentAndFailuresAreReported) {
    Zk4SenderStop();
    Zk4SetCallBackFun(&OnEvent);
    // Cleared after the stop and the registration, so the list holds only what the calls below
    // report.
    g_events.clear();
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(Zk4Ctrl_DetectRcvCard(0, 255), lt::E_SENDTHREADNOTSTART);
    EXPECT_EQ(Zk4Ctrl_5036PixelCheck(data, 4, 2048), lt::E_PARAM);
    EXPECT_EQ(Zk4EnableCorrect(1, 0xFFFF, 255), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4SendParam(), lt::E_NICNOTINIT);
    int count = -1;
    EXPECT_EQ(Zk4Ctrl_DetectRcvCardEx(&count, 255), lt::E_NICNOTINIT);
    uint8_t record[114];
    EXPECT_EQ(Zk4Ctrl_DetectRcvCardEx2(0, record, 255), E_FAIL);
    EXPECT_EQ(Zk4WriteHWParamToRcvCard(data, 4, 0, 0, 1, 255, 0), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4ReadHWParamToFile("/tmp/x.rcv", 2048, 255), lt::E_PARAM);
    // Differs from the call above only in the card number: 2048 is refused as a parameter before
    // the missing engine is noticed, while 0 gets as far as that check.
    EXPECT_EQ(Zk4ReadHWParamToFile("/tmp/x.rcv", 0, 255), lt::E_NICNOTINIT);
    uint8_t buffer[1024];
    int length = 1000;
    EXPECT_EQ(Zk4ReadHWParamToBuffer(0, 255, buffer, &length), lt::E_PARAM);
    EXPECT_EQ(Zk4ReadFlashToBuffer(0, 7, 0x80, 16, buffer, 255, 0), E_FAIL);
    Zk4SetCallBackFun(nullptr);
    const std::vector<std::pair<int, intptr_t>> expected = {{7, 0x20000}, {3, 0x20000}, {4, 0x2000000}};
    // The whole list is compared, so an extra event from any of the other refused calls would fail
    // the test too.
    EXPECT_EQ(g_events, expected);
}

}  // namespace
