#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The complete-object constructor of the parameter set.
constexpr const char* kConstructor = "_ZN16CHWParamReceiverC1Ev";

}  // namespace

TEST(HiddenCopy, ACompiledInCopyNeverInterposesWithZk4Common) {
    void* probe = dlopen(ZK4HW_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto scanMode = reinterpret_cast<int (*)()>(dlsym(probe, "Zk4HwProbeScanMode"));
    ASSERT_NE(scanMode, nullptr);
    EXPECT_EQ(scanMode(), 16);
    EXPECT_EQ(dlsym(probe, kConstructor), nullptr) << "the hidden copy exports its classes";

    void* common = dlopen(ZK4HW_COMMON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(common, nullptr) << dlerror();
    EXPECT_NE(dlsym(common, kConstructor), nullptr) << "Zk4Common does not export the parameter set";
    dlclose(common);
    dlclose(probe);
}
