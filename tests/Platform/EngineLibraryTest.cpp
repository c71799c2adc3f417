// The built engine library, loaded the way the editor loads it: by full path.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

TEST(EngineLibrary, BindsVersionAndStringRelease) {
    void* lib = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using GetVersion = char* (*)();
    using FreeString = void (*)(char*);
    auto getVersion = reinterpret_cast<GetVersion>(dlsym(lib, "get_version"));
    auto freeString = reinterpret_cast<FreeString>(dlsym(lib, "free_string"));
    ASSERT_NE(getVersion, nullptr);
    ASSERT_NE(freeString, nullptr);

    char* a = getVersion();
    char* b = getVersion();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);  // a fresh copy each call, each released once
    EXPECT_STREQ(a, "core_engine v1.42");
    EXPECT_EQ(std::strlen(a) + 1, 18u);
    freeString(a);
    EXPECT_STREQ(b, "core_engine v1.42");
    freeString(b);
    freeString(nullptr);
    dlclose(lib);
}
