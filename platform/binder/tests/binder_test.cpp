#include "platform/binder/binder.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class BinderTest : public ::testing::Test {
protected:
    testing::ScopedEnv programFolder_{"KX_PROGRAM_DIR", KX_BINDER_LIBRARY_DIR};
    const std::string library_ = SharedLibraryFileName("kxbindertest");
};

TEST_F(BinderTest, LibraryFromTheProgramFolderIsBoundByExportName) {
    SharedLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.Load(library_, &error)) << error;
    EXPECT_EQ(lib.path(), std::string(KX_BINDER_LIBRARY_DIR) + "/libkxbindertest.so");
    auto twice = lib.Bind<int(int)>("KxTestTwice", &error);
    ASSERT_NE(twice, nullptr) << error;
    EXPECT_EQ(twice(21), 42);

    SharedLibrary byPath;
    ASSERT_TRUE(byPath.Load(lib.path()));
    EXPECT_NE(byPath.Symbol("KxTestName"), nullptr);
}

TEST_F(BinderTest, MissingLibraryIsReportedByName) {
    SharedLibrary lib;
    std::string error;
    EXPECT_FALSE(lib.Load("libkxnosuch.so", &error));
    EXPECT_FALSE(lib.loaded());
    EXPECT_NE(error.find("libkxnosuch.so"), std::string::npos) << error;
    // A library of ours is never looked for on the loader's search path.
    EXPECT_FALSE(lib.Load("libc.so.6", &error));
}

TEST_F(BinderTest, MissingOrHiddenExportIsReportedByName) {
    SharedLibrary lib;
    ASSERT_TRUE(lib.Load(library_));
    for (const char* name : {"KxNoSuchExport", "_Z10KeptInsidei", "KeptInside"}) {
        std::string error;
        EXPECT_EQ(lib.Symbol(name, &error), nullptr) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find("libkxbindertest.so"), std::string::npos) << error;
    }
    lib.Unload();
    std::string error;
    EXPECT_EQ(lib.Symbol("KxTestTwice", &error), nullptr);
    EXPECT_NE(error.find("KxTestTwice"), std::string::npos);
}

TEST_F(BinderTest, BindingTableNamesEveryMissingExport) {
    SharedLibrary lib;
    ASSERT_TRUE(lib.Load(library_));
    int (*twice)(int) = nullptr;
    const char* (*name)() = nullptr;
    void (*absent1)() = reinterpret_cast<void (*)()>(1);
    void (*absent2)() = nullptr;
    const SharedLibrary::Export table[] = {
        SharedLibrary::Slot("KxTestTwice", twice),
        SharedLibrary::Slot("KxAbsentOne", absent1),
        SharedLibrary::Slot("KxTestName", name),
        SharedLibrary::Slot("KxAbsentTwo", absent2),
    };
    std::vector<std::string> missing;
    EXPECT_FALSE(lib.BindAll(table, &missing));
    EXPECT_EQ(missing, (std::vector<std::string>{"KxAbsentOne", "KxAbsentTwo"}));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(4), 8);
    EXPECT_STREQ(name(), "binder test library");
    EXPECT_EQ(absent1, nullptr);
}

// Static objects of a library that asks to stay loaded outlive its unload.
TEST_F(BinderTest, LibraryKeptLoadedOutlivesItsUnload) {
    const char* kept = "libkxbinderkept.so";
    auto count = [&](SharedLibrary& lib) { return lib.Bind<int()>("KxTestCount")(); };
    SharedLibrary lib;
    ASSERT_TRUE(lib.Load(kept));
    EXPECT_EQ(count(lib), 1);
    lib.Unload();
    ASSERT_TRUE(lib.Load(kept));
    EXPECT_EQ(count(lib), 1);
    ASSERT_TRUE(lib.Bind<bool()>("KxTestKeepLoaded")());
    lib.Unload();
    ASSERT_TRUE(lib.Load(kept));
    EXPECT_EQ(count(lib), 2);
    EXPECT_FALSE(KeepLibraryLoaded(nullptr));
}

TEST(ProgramFolder, IsTheRunningProgramsFolderUnlessSet) {
    {
        testing::ScopedEnv unset("KX_PROGRAM_DIR", std::nullopt);
        EXPECT_EQ(ProgramFolder(), std::string(KX_BINARY_DIR) + "/tests");
    }
    testing::ScopedEnv set("KX_PROGRAM_DIR", "/opt/movrafax/lib");
    EXPECT_EQ(ProgramFolder(), "/opt/movrafax/lib");
}

}  // namespace
}  // namespace platform
