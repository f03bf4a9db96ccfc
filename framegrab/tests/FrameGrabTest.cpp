// The capture client over the test SDK, named as the program folder's.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "FakeSdk.h"
#include "Yuy2.h"
#include "framegrab/FrameGrab.h"
#include "ltsupport/WaitFor.h"

using lt::testing::FakeSdk;
using Log = std::vector<std::string>;

namespace {

// FrameGrab looks for its SDK at its first use.
const bool g_home = (setenv("LUMENTIDE_HOME", LT_FAKE_SDK_DIR, 1), true);

// A subscriber that keeps what it was given; several can share one order log.
class CSubscriber : public IVidCapCallbacker {
public:
    CSubscriber(int index, std::vector<int>* order = nullptr, std::mutex* orderLock = nullptr, int id = 0)
        : m_index(index), m_order(order), m_orderLock(orderLock), m_id(id) {}
    long OnVideoFrame(int width, int height, uint8_t* pixels, unsigned long bytes) override {
        std::lock_guard lock(m_lock);
        ++frames;
        last.assign(pixels, pixels + bytes);
        lastWidth = width;
        lastHeight = height;
        if (m_order) {
            std::lock_guard o(*m_orderLock);
            m_order->push_back(m_id);
        }
        return 0;
    }
    int GetDeviceIndex() override { return m_index; }
    int Frames() {
        std::lock_guard lock(m_lock);
        return frames;
    }
    std::vector<uint8_t> Last() {
        std::lock_guard lock(m_lock);
        return last;
    }
    int lastWidth = 0, lastHeight = 0;

private:
    int m_index;
    std::vector<int>* m_order;
    std::mutex* m_orderLock;
    int m_id;
    std::mutex m_lock;
    int frames = 0;
    std::vector<uint8_t> last;
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    return lt::test::WaitFor(done, ms);
}

// A YUY2 frame of w x h with every pair (y0, u, y1, v) given by f(x pair, row).
template <class F>
std::vector<uint8_t> Frame(int w, int h, F f) {
    std::vector<uint8_t> frame(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < w / 2; ++p) {
            const auto [y0, u, y1, v] = f(p, y);
            uint8_t* q = &frame[size_t(y) * w * 2 + size_t(p) * 4];
            q[0] = uint8_t(y0), q[1] = uint8_t(u), q[2] = uint8_t(y1), q[3] = uint8_t(v);
        }
    return frame;
}

class FrameGrab : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FakeSdk::Instance().Loaded());
        sdk().Reset(1);
        sdk().SetDevice(0, 0, 16, 8, 120, 110, 100);
    }
    static FakeSdk& sdk() { return FakeSdk::Instance(); }
};

const Log kOpen = {
    "VCAOpenDevice(0,0)",
    "VCASetVidCapColorFormat(0,1)",
    "VCARegVidCapCallBack(0,cb)",
    "VCARegVidMpegCallBack(0,cb)",
    "VCARegAudCapCallBack(0,null)",
    "VCARegAudMpegCallBack(0,null)",
    "VCAEnableVidMpegProcess(0,0,0)",
    "VCAEnableAudMpegProcess(0,0,0)",
    "VCAEnableVidMpegProcess(0,0,0)",
    "VCASetVidFieldFrq(0,0,0)",
    "VCASetAudioCardOutOn(0)",
    "VCAStartVideoCapture(0,1,0,\"\")",
};

TEST_F(FrameGrab, ClientsShareADeviceAndTheLastClosesIt) {
    std::vector<int> order;
    std::mutex orderLock;
    CSubscriber a(0, &order, &orderLock, 1), b(0, &order, &orderLock, 2);
    auto first = std::make_unique<C10MoonsVCDeviceClient>(&a);
    Log expected = {"VCAInitSdk()",
                    "VCAGetDevNum()",
                    "VCAGetVidFieldFrq(0)",
                    "VCAGetVidCapSize(0)",
                    "VCAGetVidDeviceColor(0,0)",
                    "VCAGetVidDeviceColor(0,2)",
                    "VCAGetVidDeviceColor(0,1)",
                    "VCAGetVidCapSize(0)",
                    "VCASetVidCapFrameRate(0,25,0)"};
    expected.insert(expected.end(), kOpen.begin(), kOpen.end());
    EXPECT_EQ(sdk().TakeLog(), expected);
    DEVICE_INFO* info = first->GetDeviceInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 16u);
    EXPECT_EQ(info->height, 8u);
    EXPECT_EQ(info->brightness, 120u);
    EXPECT_EQ(info->contrast, 110u);
    EXPECT_EQ(info->saturation, 100u);
    EXPECT_EQ(info->frameRate, 25u);
    EXPECT_EQ(info->standardKnown, 1u);
    EXPECT_NE(info->openResult, 0u);

    auto second = std::make_unique<C10MoonsVCDeviceClient>(&b);
    EXPECT_TRUE(sdk().TakeLog().empty());  // shared: no second open
    sdk().SetFrame(0, Frame(16, 8, [](int, int) { return std::array<int, 4>{16, 128, 16, 128}; }));
    ASSERT_TRUE(WaitFor([&] { return b.Frames() >= 5; }));
    {
        std::lock_guard lock(orderLock);
        for (size_t i = 0; i + 1 < order.size(); i += 2) {
            ASSERT_EQ(order[i], 1) << i;
            ASSERT_EQ(order[i + 1], 2) << i;
        }
    }
    EXPECT_EQ(a.lastWidth, 16);
    EXPECT_EQ(a.Last().size(), 16u * 8 * 4);

    EXPECT_EQ(first->UpdateVidDeviceColor(0, 200), 1);
    first.reset();
    EXPECT_EQ(sdk().TakeLog(), (Log{"VCASetVidDeviceColor(0,0,200)"}));
    const int seen = b.Frames();
    ASSERT_TRUE(WaitFor([&] { return b.Frames() > seen + 3; }));
    second.reset();
    EXPECT_EQ(sdk().TakeLog(), (Log{"VCAStopVideoCapture(0)", "VCACloseDevice(0)", "VCAUnInitSdk()"}));

    // The next use initialises again, with the device's own colours.
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceCount(), 1);
    EXPECT_EQ(sdk().TakeLog().front(), "VCAInitSdk()");
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceInfo(0)->brightness, 120u);
}

TEST_F(FrameGrab, ColourAndRateChangesAndDefaults) {
    CSubscriber s(0);
    C10MoonsVCDeviceClient client(&s);
    sdk().TakeLog();
    EXPECT_EQ(client.UpdateVidDeviceColor(1, 90), 1);
    EXPECT_EQ(client.UpdateVidDeviceColor(2, 80), 1);
    EXPECT_EQ(client.UpdateVidDeviceColor(3, 70), 1);
    EXPECT_EQ(client.UpdateVidCapFrameRate(12), 1);
    EXPECT_EQ(sdk().TakeLog(), (Log{"VCASetVidDeviceColor(0,1,90)", "VCASetVidDeviceColor(0,2,80)",
                                    "VCASetVidCapFrameRate(0,12,0)"}));
    DEVICE_INFO* info = client.GetDeviceInfo();
    EXPECT_EQ(info->contrast, 90u);
    EXPECT_EQ(info->saturation, 80u);
    EXPECT_EQ(info->frameRate, 12u);
    info->colorReserved1 = info->colorReserved2 = 9;
    client.ResetDefault();
    EXPECT_EQ((std::vector<uint32_t>{info->colorReserved1, info->saturation, info->colorReserved2,
                                     info->contrast, info->brightness}),
              (std::vector<uint32_t>{0, 64, 0, 68, 80}));
    info->brightness = 1;
    C10MoonsVCDeviceClient::ResetDefault(0);
    C10MoonsVCDeviceClient::ResetDefault(7);
    EXPECT_EQ(info->brightness, 80u);
    EXPECT_TRUE(sdk().TakeLog().empty());

    // The record's values set by index while a client has the device open;
    // nothing goes to the device.
    struct {
        int field;
        const uint32_t* value;
    } const fields[] = {
        {0, &info->brightness}, {1, &info->contrast}, {2, &info->saturation}, {3, &info->frameRate}};
    for (const auto& f : fields) {
        EXPECT_EQ(C10MoonsVCDeviceClient::SetDeviceValue(0, f.field, 40ul + f.field), 1);
        EXPECT_EQ(*f.value, 40u + uint32_t(f.field));
    }
    EXPECT_EQ(C10MoonsVCDeviceClient::SetDeviceValue(0, 4, 1), 0);
    EXPECT_EQ(C10MoonsVCDeviceClient::SetDeviceValue(0, -1, 1), 0);
    EXPECT_EQ(C10MoonsVCDeviceClient::SetDeviceValue(7, 0, 1), 0);
    EXPECT_EQ(info->brightness, 40u);
    EXPECT_TRUE(sdk().TakeLog().empty());
}

TEST_F(FrameGrab, AnIndexPastTheDevicesGivesNoDevice) {
    CSubscriber s(5);
    C10MoonsVCDeviceClient client(&s);
    EXPECT_EQ(client.GetDeviceInfo(), nullptr);
    EXPECT_EQ(client.UpdateVidCapFrameRate(25), 0);
    EXPECT_EQ(client.UpdateVidDeviceColor(0, 1), 0);
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceInfo(5), nullptr);
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceInfo(-1), nullptr);
}

TEST_F(FrameGrab, TheFieldFrequencyChoosesRateAndStandard) {
    struct {
        uint32_t frequency;
        uint32_t signalStandard;
        uint32_t rate;
        uint32_t width;
        const char* fieldCall;
    } const cases[] = {
        {0, 0, 25, 16, "VCASetVidFieldFrq(0,0,0)"},
        {1, 1, 30, 16, "VCASetVidFieldFrq(0,0,1)"},
        {2, 7, 25, 352, "VCASetVidFieldFrq(0,0,2)"},  // unknown: the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        sdk().Reset(1);
        sdk().SetDevice(0, c.frequency, 16, 8, 120, 110, 100);
        DEVICE_INFO* info = C10MoonsVCDeviceClient::GetDeviceInfo(0);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->frameRate, c.rate);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->standardKnown, c.frequency < 2 ? 1u : 0u);
        info->signalStandard = c.signalStandard;
        sdk().TakeLog();
        {
            CSubscriber s(0);
            C10MoonsVCDeviceClient client(&s);
            const Log log = sdk().TakeLog();
            EXPECT_NE(std::find(log.begin(), log.end(), c.fieldCall), log.end());
        }
        sdk().TakeLog();
    }
}

// BT.601 in floating point, truncated as the fixed-point sums are.
uint8_t Channel(double v) {
    return uint8_t(std::clamp(std::floor(v), 0.0, 255.0));
}
std::array<uint8_t, 4> Reference(int y, int u, int v) {
    const double c = 74.0 * (y - 16) + 32, d = u - 128, e = v - 128;
    return {Channel((c + 129 * d) / 64), Channel((c - 25 * d - 52 * e) / 64), Channel((c + 102 * e) / 64),
            255};
}

// libswscale's coefficients are finer than the reference's sixty-fourths:
// each channel within a few steps of it, the fourth byte exact.
constexpr int kSwscaleSteps = 3;
void ExpectNear(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (i % 4 == 3)
            ASSERT_EQ(got[i], 255) << "pixel " << i / 4;
        else
            ASSERT_LE(std::abs(int(got[i]) - int(want[i])), kSwscaleSteps) << "byte " << i;
    }
}

// Bytes that end where an inaccessible page begins: a read or write past the
// end faults, also inside libraries the sanitizers do not see.
class CGuardedBytes {
public:
    explicit CGuardedBytes(const std::vector<uint8_t>& bytes) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_size = (bytes.size() + page - 1) / page * page + page;
        void* base = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        m_base = static_cast<uint8_t*>(base);
        mprotect(m_base + m_size - page, page, PROT_NONE);
        m_data = m_base + m_size - page - bytes.size();
        std::copy(bytes.begin(), bytes.end(), m_data);
    }
    ~CGuardedBytes() {
        if (m_base) munmap(m_base, m_size);
    }
    CGuardedBytes(const CGuardedBytes&) = delete;
    CGuardedBytes& operator=(const CGuardedBytes&) = delete;
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The converter against the reference, for sizes in turn on one converter
// (its context made again at each), odd widths and rows shorter than a vector
// among them, each frame ending at an inaccessible page.
TEST(Yuy2Converter, MatchesTheReferenceBottomUpAtEverySize) {
    lt::framegrab::CYuy2Converter converter;
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 1},   {3, 2},    {2, 40},
                                         {17, 5}, {64, 33}, {1920, 3}, {17, 5}};
    uint32_t seed = 12345;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<uint8_t> src(size_t(w) * h * 2);
        for (auto& b : src) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        std::vector<uint8_t> got(size_t(w) * h * 4, 0), want(got.size());
        const CGuardedBytes in(src), out(got);
        ASSERT_TRUE(in.data() && out.data());
        ASSERT_TRUE(converter.Convert(in.data(), w, h, out.data()));
        std::copy_n(out.data(), got.size(), got.begin());
        lt::framegrab::Yuy2ToBgraBottomUp(src.data(), w, h, want.data());
        ExpectNear(got, want);
    }
    std::vector<uint8_t> out(4);
    EXPECT_FALSE(converter.Convert(nullptr, 1, 1, out.data()));
    EXPECT_FALSE(converter.Convert(out.data(), 0, 1, out.data()));
}

TEST_F(FrameGrab, FramesAreConvertedBottomUpAndOnlyWhole) {
    struct {
        int y, u, v;
        std::array<uint8_t, 4> bgra;
    } const pixels[] = {
        {16, 128, 128, {0, 0, 0, 255}},         // black
        {235, 128, 128, {253, 253, 253, 255}},  // white
        {255, 255, 128, {255, 227, 255, 255}},  // blue past the 16-bit range stays 255
    };
    for (const auto& p : pixels) {
        uint8_t src[4] = {uint8_t(p.y), uint8_t(p.u), uint8_t(p.y), uint8_t(p.v)}, dst[8];
        lt::framegrab::Yuy2ToBgraBottomUp(src, 2, 1, dst);
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), std::vector<uint8_t>(p.bgra.begin(), p.bgra.end()))
            << p.y;
        EXPECT_EQ(std::vector<uint8_t>(dst + 4, dst + 8), std::vector<uint8_t>(p.bgra.begin(), p.bgra.end()));
    }

    // A test pattern through the whole client, against the reference.
    const int w = 16, h = 8;
    auto pattern = [](int p, int row) {
        return std::array<int, 4>{(p * 37 + row * 11) % 256, (p * 53 + 7) % 256,
                                  (row * 29 + p * 5 + 200) % 256, (row * 61 + 3) % 256};
    };
    const std::vector<uint8_t> frame = Frame(w, h, pattern);
    std::vector<uint8_t> golden(size_t(w) * h * 4);
    for (int row = 0; row < h; ++row)
        for (int p = 0; p < w / 2; ++p) {
            const auto [y0, u, y1, v] = pattern(p, row);
            const auto a = Reference(y0, u, v), b = Reference(y1, u, v);
            uint8_t* q = &golden[(size_t(h - 1 - row) * w + size_t(p) * 2) * 4];
            std::copy(a.begin(), a.end(), q);
            std::copy(b.begin(), b.end(), q + 4);
        }
    CSubscriber s(0);
    C10MoonsVCDeviceClient client(&s);
    sdk().SetFrame(0, frame);
    ASSERT_TRUE(WaitFor([&] { return s.Frames() > 0; }));
    ExpectNear(s.Last(), golden);

    for (const int delta : {-2, 2}) {
        SCOPED_TRACE(delta);
        std::vector<uint8_t> odd = frame;
        odd.resize(size_t(int(odd.size()) + delta), 0);
        sdk().SetFrame(0, odd);
        const int sent = sdk().FramesSent(0);
        ASSERT_TRUE(WaitFor([&] { return sdk().FramesSent(0) > sent + 2; }));  // one in flight may be whole
        const int got = s.Frames();
        ASSERT_TRUE(WaitFor([&] { return sdk().FramesSent(0) > sent + 30; }));
        EXPECT_EQ(s.Frames(), got);
    }
    // A disabled device delivers nothing.
    sdk().SetFrame(0, frame);
    client.GetDeviceInfo()->enabled = 0;
    const int sent = sdk().FramesSent(0);
    ASSERT_TRUE(WaitFor([&] { return sdk().FramesSent(0) > sent + 2; }));
    const int got = s.Frames();
    ASSERT_TRUE(WaitFor([&] { return sdk().FramesSent(0) > sent + 30; }));
    EXPECT_EQ(s.Frames(), got);
    client.GetDeviceInfo()->enabled = 1;
}

TEST_F(FrameGrab, ClientsComeAndGoOnTwoThreadsWhileFramesStream) {
    sdk().Reset(2);
    for (int d = 0; d < 2; ++d) {
        sdk().SetDevice(d, 0, 16, 8, 120, 110, 100);
        sdk().SetFrame(d, Frame(16, 8, [](int, int) { return std::array<int, 4>{100, 90, 80, 70}; }));
    }
    CSubscriber steady(0);
    C10MoonsVCDeviceClient keeper(&steady);
    std::atomic<int> received{0};
    auto churn = [&](int device) {
        for (int i = 0; i < 150; ++i) {
            CSubscriber s(device);
            auto client = std::make_unique<C10MoonsVCDeviceClient>(&s);
            client->UpdateVidCapFrameRate(25);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            client.reset();
            received += s.Frames();
            C10MoonsVCDeviceClient::GetDeviceCount();
        }
    };
    std::thread t0(churn, 0), t1(churn, 1);
    t0.join();
    t1.join();
    EXPECT_GT(steady.Frames(), 0);
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceCount(), 2);
}

}  // namespace
