// Without the SDK library in the program folder there are no devices.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "framegrab/FrameGrab.h"

namespace {

class CSubscriber : public IVidCapCallbacker {
public:
    long OnVideoFrame(int, int, uint8_t*, unsigned long) override { return 0; }
    int GetDeviceIndex() override { return 0; }
};

TEST(FrameGrabWithoutSdk, HasNoDevices) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    setenv("LUMENTIDE_HOME", empty.path().toLocal8Bit().constData(), 1);
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceCount(), 0);
    EXPECT_EQ(C10MoonsVCDeviceClient::GetDeviceInfo(0), nullptr);
    CSubscriber s;
    C10MoonsVCDeviceClient client(&s);
    EXPECT_EQ(client.GetDeviceInfo(), nullptr);
    EXPECT_EQ(client.UpdateVidDeviceColor(0, 1), 0);
}

}  // namespace
