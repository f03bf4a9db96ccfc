// The shared library exports every sending-card command and hides the link
// and the sending-card block compiled into it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "lt/hresult.h"
#include "zk4sender/Zk4Sender.h"

TEST(Zk4SenderLibrary, ExportsTheSendingCardCommandsAndHidesTheLink) {
    // RTLD_NOLOAD yields a handle just when the library is already in the process, so the symbols
    // looked up belong to the copy this test is linked against; otherwise it returns null and the
    // assert stops the test.
    void* lib = dlopen("libZk4Sender.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name :
         {"Zk4DetectSendingCard", "Zk4SetSendingCardParam", "Zk4ReadSendingFlash", "Zk4WriteSendingFlash",
          "Zk4WriteSendingFlash1", "Zk4WriteSendingFlash4kBStyle", "Zk4ClearSendingFlash4kB",
          "Zk4ClearSendingFlash64kB", "Zk4AtomicWriteSending256Bytes", "Zk4SendSendingCmd",
          "Zk4SendSendingCmdEx", "Zk4SetSendingCardGama", "Zk4SendSending0x99Cmd",
          "Zk4SetSendingCardDateTime", "SetSendingEnableBackupMode", "Zk4SetSendingCardTestingMode"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // CCOM's vtable, CHWParamSendingCard::LoadFromBuffer, the process-wide COM port.
    for (const char* name : {"_ZTV4CCOM", "_ZN19CHWParamSendingCard14LoadFromBufferEPKhi",
                             "_ZN2lt6serial19GetNormalSerialPortEv"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    // Gives back the reference dlopen took. The library stays mapped through the test program's
    // own link, so the calls below still work.
    dlclose(lib);

    uint8_t answer[113];
    int port = 1;
    // No engine has been started, yet this call fails on its arguments while the next one reports
    // the missing engine.
    EXPECT_EQ(Zk4DetectSendingCard(&port, 0, answer, sizeof answer), lt::E_PARAM);
    EXPECT_EQ(Zk4SetSendingCardGama(0, 0, 2.2f), lt::E_NICNOTINIT);
}
