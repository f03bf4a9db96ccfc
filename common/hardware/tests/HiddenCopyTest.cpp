// The shipped libraries that compile in a copy of Zk4Common's classes keep it
// to themselves: loaded first and global, an exported copy would take over
// the calls Zk4Common makes to its own classes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct SCopy {
    const char* library;
    const char* symbol;  // a complete-object constructor of a class compiled in
};

const SCopy kCopies[] = {
    {ZK4HW_SENDER_LIBRARY, "_ZN16CHWParamReceiverC1Ev"},  // the hardware model
    {ZK4HW_SHOWMODEL_LIBRARY, "_ZN10CXMLHelperC1Ev"},     // the XML helper
};

}  // namespace

TEST(HiddenCopy, TheShippedCopiesNeverInterposeWithZk4Common) {
    for (const SCopy& c : kCopies) {
        void* copy = dlopen(c.library, RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(copy, nullptr) << dlerror();
        // dlsym through the handle also searches the library's dependencies, Zk4Common among
        // them: only a definition inside the copy itself is an interposing export.
        if (void* found = dlsym(copy, c.symbol)) {
            Dl_info info{};
            ASSERT_NE(dladdr(found, &info), 0);
            EXPECT_FALSE(std::filesystem::equivalent(info.dli_fname, c.library))
                << c.library << " exports " << c.symbol;
        }
    }
    void* common = dlopen(ZK4HW_COMMON_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(common, nullptr) << dlerror();
    for (const SCopy& c : kCopies) {
        void* found = dlsym(RTLD_DEFAULT, c.symbol);
        ASSERT_NE(found, nullptr) << "Zk4Common does not export " << c.symbol;
        Dl_info info{};
        ASSERT_NE(dladdr(found, &info), 0);
        EXPECT_TRUE(std::filesystem::equivalent(info.dli_fname, ZK4HW_COMMON_LIBRARY))
            << c.symbol << " binds to " << info.dli_fname;
    }
}
