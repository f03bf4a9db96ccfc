// The shared library exports its flat interface and nothing else, so the
// classes compiled into it never interpose with Zk4Common's copies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "lt/hresult.h"
#include "zk4sender/Zk4Sender.h"

TEST(Zk4SenderLibrary, ExportsOnlyItsFlatInterface) {
    void* lib = dlopen("libZk4Sender.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"Zk4SenderStart", "Zk4SendScreenPicture", "Zk4GetNetAdapterInfo"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // CUserThread::Begin, CThrdRender's vtable, the engine state accessor, CNIC's vtable.
    for (const char* name :
         {"_ZN11CUserThread5BeginEi", "_ZTV11CThrdRender", "_Z11SenderStatev", "_ZTV4CNIC"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    dlclose(lib);

    // And the exports work through the library.
    EXPECT_EQ(Zk4CreateScreen(3, 8, 8, 0, 0, 0), S_OK);
    int count = 0;
    EXPECT_EQ(Zk4GetScreenCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Zk4DestroyAllScreen(), S_OK);
}
