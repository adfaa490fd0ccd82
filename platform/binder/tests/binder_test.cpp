/*
 * Checks the library wrapper against real shared libraries: loading from the program folder, by
 * path and from the system, binding exports singly and by table, and naming what is missing in the
 * error. One library counts its calls in a static, which shows whether an unload really took it
 * out of the process. The last tests read the platform library's own dependencies from memory and
 * check how the program folder is found.
 */
#include "platform/binder/binder.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

// Points the program folder at the directory of the test libraries, so that bare file names
// resolve there.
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
    // A name with a slash is used as it stands, without the program folder. Both objects hold the
    // same library here, each with its own reference.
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
    // The last two are a C++ function that the library defines but does not export, tried by its
    // mangled and its plain name.
    for (const char* name : {"KxNoSuchExport", "_Z10KeptInsidei", "KeptInside"}) {
        std::string error;
        EXPECT_EQ(lib.Symbol(name, &error), nullptr) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find("libkxbindertest.so"), std::string::npos) << error;
    }
    lib.Unload();
    std::string error;
    // Without a library the lookup must fail too, and not search the rest of the process.
    EXPECT_EQ(lib.Symbol("KxTestTwice", &error), nullptr);
    EXPECT_NE(error.find("KxTestTwice"), std::string::npos);
}

TEST_F(BinderTest, BindingTableNamesEveryMissingExport) {
    SharedLibrary lib;
    ASSERT_TRUE(lib.Load(library_));
    int (*twice)(int) = nullptr;
    const char* (*name)() = nullptr;
    // Starts as a non-null address to show that BindAll clears the pointer of a missing export and
    // does not leave the old value behind.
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
    // 1 again: the unload ended the library, and its static counter started afresh.
    EXPECT_EQ(count(lib), 1);
    ASSERT_TRUE(lib.Bind<bool()>("KxTestKeepLoaded")());
    lib.Unload();
    ASSERT_TRUE(lib.Load(kept));
    // 2 this time: the mark kept the library in the process through the unload, so the counter
    // went on from 1.
    EXPECT_EQ(count(lib), 2);
    EXPECT_FALSE(KeepLibraryLoaded(nullptr));
}

TEST(SystemLibrary, IsLoadedByItsVersionedNameFromTheLoadersPath) {
    SharedLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.LoadSystem("libz.so.1", &error)) << error;
    EXPECT_NE(lib.Symbol("zlibVersion"), nullptr);
    SharedLibrary missing;
    EXPECT_FALSE(missing.LoadSystem("libkxnosuchlibrary.so.9", &error));
    EXPECT_NE(error.find("libkxnosuchlibrary.so.9"), std::string::npos) << error;
}

// The libraries the loaded layer names as needed, read from its dynamic section.
std::vector<std::string> LayerNeeds() {
    std::vector<std::string> needs;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // Returning 0 moves on to the next loaded object; the 1 further down ends the walk
            // once the layer has been read.
            if (!name.ends_with("/libkxplatform.so")) return 0;
            auto* found = static_cast<std::vector<std::string>*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                // Needed names are stored as offsets into the string table, so the first pass
                // finds the table and the second reads the names, whatever the order of the
                // entries.
                ElfW(Addr) strings = 0;
                for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
                // An address below the library's base cannot lie inside it, so it must still be an
                // offset from that base.
                if (strings < info->dlpi_addr) strings += info->dlpi_addr;  // not relocated by the loader
                for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_NEEDED) found->emplace_back(reinterpret_cast<const char*>(strings + d->d_un.d_val));
            }
            return 1;
        },
        &needs);
    return needs;
}

// Fonts and sound are bound when first used: a program that draws no text and plays no sound
// loads neither, nor what they bring with them.
TEST(SystemLibrary, TheLayerNeedsNoFontOrSoundLibraryToLoad) {
    const std::vector<std::string> needs = LayerNeeds();
    // An empty list would let the loop below pass without checking anything, for instance if the
    // layer was not found among the loaded objects.
    ASSERT_FALSE(needs.empty());
    bool libc = false;
    for (const std::string& need : needs) {
        // Finding the C library shows that the names were read properly, which gives the absence
        // of the others its meaning.
        libc = libc || need.starts_with("libc.so");
        EXPECT_FALSE(need.starts_with("libfreetype") || need.starts_with("libfontconfig") ||
                     need.starts_with("libasound"))
            << need;
    }
    EXPECT_TRUE(libc);
}

TEST(ProgramFolder, IsTheRunningProgramsFolderUnlessSet) {
    {
        testing::ScopedEnv unset("KX_PROGRAM_DIR", std::nullopt);
        EXPECT_EQ(ProgramFolder(), std::string(KX_BINARY_DIR) + "/tests");
    }
    // The folder is taken from the variable as it stands, and is not checked for existence.
    testing::ScopedEnv set("KX_PROGRAM_DIR", "/opt/movrafax/lib");
    EXPECT_EQ(ProgramFolder(), "/opt/movrafax/lib");
}

}  // namespace
}  // namespace platform
