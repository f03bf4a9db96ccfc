// The TV input's media side: channel plans, connector types, yadif, and the
// V4L2 device on the kernel's vivid driver when it is loaded.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ltplatform/media/CaptureDevice.h"
#include "ltplatform/media/ChannelPlan.h"
#include "ltplatform/media/Deinterlacer.h"

using namespace lt::media;

namespace {

// The table is in kHz and the function answers in Hz, hence the factor of 1000; a row with 0
// expects 0 for a channel outside the plan. Rows sit on both sides of the jumps between bands: for
// country 86, cable 5 is 85.25 MHz and cable 6 already 111.25 MHz.
TEST(ChannelPlan, VisionCarriers) {
    struct {
        int32_t country, type, channel;
        uint64_t khz;
    } const cases[] = {
        {86, kTunerInputAntenna, 1, 49750},   {86, kTunerInputAntenna, 5, 85250},
        {86, kTunerInputAntenna, 6, 168250},  {86, kTunerInputAntenna, 12, 216250},
        {86, kTunerInputAntenna, 13, 471250}, {86, kTunerInputAntenna, 24, 559250},
        {86, kTunerInputAntenna, 25, 607250}, {86, kTunerInputAntenna, 68, 951250},
        {86, kTunerInputAntenna, 69, 0},      {86, kTunerInputAntenna, 0, 0},
        {86, kTunerInputCable, 5, 85250},     {86, kTunerInputCable, 6, 111250},   // Z-1
        {86, kTunerInputCable, 13, 168250},   {86, kTunerInputCable, 20, 224250},  // DS-6, Z-8
        {86, kTunerInputCable, 49, 456250},   {86, kTunerInputCable, 50, 471250},  // Z-37, DS-13
        {1, kTunerInputAntenna, 2, 55250},    {1, kTunerInputAntenna, 7, 175250},
        {1, kTunerInputAntenna, 69, 801250},  {1, kTunerInputCable, 1, 73250},
        {1, kTunerInputCable, 14, 121250},    {1, kTunerInputCable, 95, 91250},
        {49, kTunerInputAntenna, 2, 48250},   {49, kTunerInputAntenna, 5, 175250},
        {49, kTunerInputAntenna, 21, 471250}, {49, kTunerInputAntenna, 13, 0},
        {44, kTunerInputCable, 101, 105250},  {44, kTunerInputCable, 121, 303250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelFrequency(c.country, c.type, c.channel), c.khz * 1000)
            << c.country << " " << c.type << " " << c.channel;
}

TEST(CaptureDevice, ConnectorTypesOfInputs) {
    struct {
        bool tuner;
        const char* name;
        int32_t connector;
    } const cases[] = {
        {true, "Television", kConnTuner},      {false, "S-Video 1", kConnSVideo},
        {false, "Composite1", kConnComposite}, {false, "Video 0", kConnComposite},
        {false, "HDMI 0", kConnSerialDigital}, {false, "Webcam 0", kConnUsb},
        {false, "Component", kConnYRYBY},      {false, "SCART", kConnScart},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectorOfInput(c.tuner, c.name), c.connector) << c.name;
}

constexpr int W = 16, H = 8;

// Builds a grey YUYV picture of 16 × 8 pixels, 256 bytes. Even rows take one brightness and odd
// rows the other, so the two arguments act as the two fields of an interlaced frame. Luma sits in
// the even bytes; the odd ones hold chroma, where 128 means no colour.
std::vector<uint8_t> Frame(uint8_t evenY, uint8_t oddY) {
    std::vector<uint8_t> f(size_t(W) * H * 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W * 2; x += 2) {
            f[size_t(y) * W * 2 + size_t(x)] = y % 2 ? oddY : evenY;
            f[size_t(y) * W * 2 + size_t(x) + 1] = 128;
        }
    return f;
}

// Luma of the third pixel in the row: byte 4 at two bytes per pixel. One column is enough, as
// Frame fills a row with a single value.
uint8_t Y(const std::vector<uint8_t>& f, int row) {
    return f[size_t(row) * W * 2 + 4];
}

TEST(Deinterlacer, KeepsAStillPictureAndSmoothsCombing) {
    Deinterlacer d;
    std::vector<uint8_t> out(size_t(W) * H * 2, 0);
    std::vector<uint8_t> still = Frame(0, 0);
    // Gives each row its own luma, from 40 in row 0 to 110 in row 7, so a moved or blended row
    // would show in the comparison. Chroma stays at 128.
    for (size_t i = 0; i < still.size(); i += 2) still[i] = uint8_t(40 + 10 * (i / (W * 2)));
    // yadif holds the first frame until it has the next.
    EXPECT_EQ(d.Process(still.data(), W * 2, out.data(), W * 2, W, H, kFourccYUYV), S_FALSE);
    ASSERT_EQ(d.Process(still.data(), W * 2, out.data(), W * 2, W, H, kFourccYUYV), S_OK);
    EXPECT_EQ(out, still);
    // A bright top field over a dark picture: the bottom field's lines are
    // interpolated rather than left dark between the bright ones.
    d.Reset();
    // Output runs one frame behind input: the first call primes the filter, the second yields dark
    // and the third yields combed, now with a neighbour on both sides. The checks below therefore
    // read the deinterlaced combed frame, although dark was passed last.
    const std::vector<uint8_t> dark = Frame(16, 16), combed = Frame(235, 16);
    d.Process(dark.data(), W * 2, out.data(), W * 2, W, H, kFourccYUYV);
    d.Process(combed.data(), W * 2, out.data(), W * 2, W, H, kFourccYUYV);
    ASSERT_EQ(d.Process(dark.data(), W * 2, out.data(), W * 2, W, H, kFourccYUYV), S_OK);
    EXPECT_EQ(Y(out, 2), 235);
    EXPECT_GT(Y(out, 3), 60);
    EXPECT_EQ(d.Process(still.data(), W * 2, out.data(), W * 2, W, H, lt::media::Fourcc('N', 'V', '1', '2')),
              E_INVALIDARG);
}

TEST(PointScaler, StretchesRowsWithoutBlending) {
    PointScaler s;
    std::vector<uint8_t> src = Frame(235, 16);
    std::vector<uint32_t> dst(size_t(W) * H * 2);
    // Two rows (one bright, one dark) onto sixteen: only the two colours.
    ASSERT_EQ(s.Scale(src.data(), W * 2, W, 2, kFourccYUYV, reinterpret_cast<uint8_t*>(dst.data()), W * 4, W,
                      H * 2),
              S_OK);
    // Source row 0 fills output rows 0 to 7 and source row 1 fills rows 8 to 15. Luma 235 and 16
    // are the ends of the video range, so they become full white and full black with opaque alpha;
    // a blending scaler would leave greys near the middle.
    for (int y = 0; y < H * 2; ++y) EXPECT_EQ(dst[size_t(y) * W], y < H ? 0xFFFFFFFFu : 0xFF000000u) << y;
    // A source pitch of 16 bytes cannot hold a row of 16 pixels, which takes 32, so the call must
    // be refused.
    EXPECT_EQ(s.Scale(src.data(), W, W, 2, kFourccYUYV, reinterpret_cast<uint8_t*>(dst.data()), W * 4, W, H),
              E_INVALIDARG);
}

// Gives the position in the Devices() list, which is what Open takes, or -1 when no name matches.
// A node that fails to open is passed over, and each device is released before the next one is
// tried.
int VividIndex(ICaptureSystem& system) {
    const std::vector<std::string> nodes = system.Devices();
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto d = system.Open(int32_t(i));
        if (d && d->Name().find("vivid") != std::string::npos) return int(i);
    }
    return -1;
}

TEST(V4l2Device, VividTunerInputsAndFrames) {
    ICaptureSystem& system = V4l2CaptureSystem();
    const int index = VividIndex(system);
    if (index < 0)
        GTEST_SKIP() << "no vivid capture node: the kernel's vivid module is not loaded (modprobe vivid)";
    auto device = system.Open(index);
    ASSERT_TRUE(device);
    const std::vector<CaptureInput> inputs = device->Inputs();
    int tuner = -1, svideo = -1;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].connector == kConnTuner) tuner = int(i);
        if (inputs[i].connector == kConnSVideo) svideo = int(i);
    }
    // Fatal, unlike the S-Video check, because the tuner index is used right below.
    ASSERT_GE(tuner, 0);
    EXPECT_GE(svideo, 0);
    ASSERT_EQ(device->SetInput(tuner), S_OK);
    EXPECT_EQ(device->SetStandard(kStdPalD), S_OK);
    EXPECT_EQ(device->SetFrequency(ChannelFrequency(86, kTunerInputCable, 6)), S_OK);
    CaptureFormat f{kFourccYUYV, 720, 576, 0};
    ASSERT_EQ(device->SetFormat(&f), S_OK);
    // Compares against the size handed back, since the device may adjust the request. If 720 × 576
    // is kept, that is 829440 bytes, with no padding at the row ends.
    EXPECT_EQ(f.width * f.height * 2, int(f.sizeImage));
    // Atomic because the sink runs on the device's own thread. The sink refers to these locals,
    // and they are destroyed before device, so no early return may come between Start and Stop.
    std::atomic<int> frames{0};
    std::atomic<size_t> bytes{0};
    ASSERT_EQ(device->Start([&](const uint8_t*, size_t n) {
        bytes = n;
        ++frames;
    }),
              S_OK);
    // The deadline turns a device that delivers nothing into a failed check instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (frames < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(device->Stop(), S_OK);
    EXPECT_GE(frames.load(), 3);
    EXPECT_EQ(bytes.load(), size_t(f.sizeImage));
}

}  // namespace
