// The shared library exports its flat interface and nothing else, so the
// classes compiled into it never interpose with Zk4Common's copies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

// The dynamic symbols are exactly the functions the public headers declare
// for export: nothing compiled in leaks out, nothing declared is missing.
TEST(Zk4SenderLibrary, DynamicSymbolsAreExactlyTheDeclaredFunctions) {
    std::set<std::string> declared;
    const std::regex declaration(R"(ZK4SENDER_EXPORT\s[^;(]*?\b(\w+)\s*\()");
    for (const auto& header : std::filesystem::directory_iterator(LT_ZK4SENDER_HEADERS)) {
        std::ifstream in(header.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (auto m = std::sregex_iterator(s.begin(), s.end(), declaration); m != std::sregex_iterator(); ++m)
            declared.insert((*m)[1].str());
    }
    ASSERT_GT(declared.size(), 50u);

    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Zk4SenderStart), &info), 0);
    const std::string command = std::string("nm -D --defined-only '") + info.dli_fname + "'";
    FILE* nm = popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Local symbols (lower-case types, such as the type information of
        // library templates the version script keeps local) bind nothing.
        if (fields >> address >> type >> name && std::isupper(static_cast<unsigned char>(type[0])))
            exported.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0) << command;
    EXPECT_EQ(exported, declared);
}
