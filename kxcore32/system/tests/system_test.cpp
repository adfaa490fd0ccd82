/*
 * Checks the exported system helpers: the version answers, the packing of a date into a 32-bit
 * count of seconds, the lookup of the program and data folders, and the opening of named shared
 * memory. The path and mapping tests never touch real settings, because their fixtures point
 * environment variables at files in a temporary folder before the helper runs. The mapping tests
 * depend on the path lookup too: the registered data folder leads to the settings file that says
 * which kind of engine owns the blocks. Blocks are created through the platform layer and opened
 * through the exported calls, so both sides of the sharing are seen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kxcore32/kxcore32.h"
#include "platform/binder/binder.h"
#include "platform/clock/clock.h"
#include "platform/registry/registry.h"
#include "platform/shm/shared_memory.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

TEST(SystemInfo, VersionTextAndClassesAreFixed) {
    EXPECT_STREQ(GetKxcoreInfo(), "Voice, Color KXCORE32 07.07.2008.");
    EXPECT_EQ(GetVer(), 3);
    EXPECT_EQ(GetVerEx(), 6);
    EXPECT_EQ(IsWow64(), 0);
}

TEST(FullTime, CountsThirtyOneDayMonthsAndWrapsAt32Bits) {
    const uint16_t zero[6] = {};
    EXPECT_EQ(Convert_DT(zero), 0u);
    const uint16_t morning[6] = {2008, 7, 7, 10, 30, 0};
    EXPECT_EQ(Convert_DT(morning), 916569000u);
    // From the morning value to this one are 30 years of 372 days, 5 months of 31 and 24 days,
    // 11339 days in all, plus 13:29:59. That makes 979738199 seconds, exactly 1896307199 -
    // 916569000. The full count has passed 2^32 fifteen times.
    const uint16_t late[6] = {2038, 12, 31, 23, 59, 59};
    EXPECT_EQ(Convert_DT(late), 1896307199u) << "66320816639 modulo 2^32";
    const uint16_t timeOnly[6] = {0, 0, 0, 1, 0, 0};
    EXPECT_EQ(Convert_DT(timeOnly), 0u) << "no date counts as none";
    platform::TestClock clock;
    clock.SetLocalTime(2008, 7, 7, 10, 30, 0);
    EXPECT_EQ(GetFullTime(), Convert_DT(morning));
}

class MovraPathsTest : public ::testing::Test {
protected:
    void Register(const std::string& key, const std::string& value) {
        std::ofstream(registry_, std::ios::app) << "[SOFTWARE\\Movra\\MovraFax]\n" << key << "=" << value << "\n";
    }
    // Members are initialised in the order they are declared: the folder must exist before the
    // paths built from it, and those before the variables that carry them.
    TempFolder folder_;
    std::string registry_ = folder_ / "registry.ini";
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
    ScopedEnv dataHome_{"XDG_DATA_HOME", folder_ / "share"};
};

TEST_F(MovraPathsTest, UnregisteredFoldersAreTheDefaults) {
    char program[MOVRA_PATH_BYTES], data[MOVRA_PATH_BYTES];
    // No registry file has been written yet, and the result 1 tells the caller that defaults were
    // used.
    EXPECT_EQ(GetMovraPaths(program, data), 1);
    EXPECT_EQ(std::string(program), platform::ProgramFolder() + "/");
    EXPECT_EQ(std::string(data), folder_ / "share/movrafax/");
}

TEST_F(MovraPathsTest, RegisteredFoldersGetTheirSeparator) {
    // Path lacks its final slash and gains one; DataPath has one already and gets no second.
    std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nPath=/opt/movrafax\nDataPath=/srv/fax/\n";
    char program[MOVRA_PATH_BYTES], data[MOVRA_PATH_BYTES];
    EXPECT_EQ(GetMovraPaths(program, data), 0);
    EXPECT_STREQ(program, "/opt/movrafax/");
    EXPECT_STREQ(data, "/srv/fax/");
    // Opening without append empties the file first, so DataPath is gone as well. The result is
    // still 0, so a caller has to look for an empty program folder itself.
    std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nPath=/" << std::string(300, 'x') << "\n";
    EXPECT_EQ(GetMovraPaths(program, data), 0);
    EXPECT_STREQ(program, "") << "a folder too long for the buffer is not cut into another path";
}

class FileMappingTest : public ::testing::Test {
protected:
    // The mode is found in two steps: DataPath in the registry file names the folder, and
    // movrafax.ini in that folder holds NTService. Each temporary stream closes at the end of its
    // statement, so both files are complete before a mapping is opened.
    void SetService(int mode) {
        std::ofstream(registry_) << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << objects_.folder().path() << "\n";
        std::ofstream(objects_.folder() / "movrafax.ini") << "[MovraDrv]\nNTService=" << mode << "\n";
    }
    platform::testing::IsolatedObjects objects_;
    std::string registry_ = objects_.folder() / "registry.ini";
    ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
};

TEST_F(FileMappingTest, DesktopEngineBlocksOpenWithoutTheGlobalPrefix) {
    SetService(0);
    platform::SharedMemory engine;
    ASSERT_TRUE(engine.Create("MovraFax_MMF1", 4734));
    // Nine bytes are the eight characters and the terminator that the string comparison needs.
    std::memcpy(engine.data(), "line one", 9);
    void* view = nullptr;
    uint32_t mapping = KXOpenFileMapping("Global\\MovraFax_MMF1", &view);
    ASSERT_NE(mapping, 0u);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(static_cast<const char*>(view), "line one");
    static_cast<char*>(view)[0] = 'L';
    EXPECT_EQ(static_cast<const char*>(engine.data())[0], 'L') << "the same memory";
    EXPECT_EQ(KXCloseFileMapping(mapping), 1);
    EXPECT_EQ(KXCloseFileMapping(mapping), 0) << "closed once";
    // `view` still holds the address from the first open, so the null below shows that a failed
    // open clears it.
    EXPECT_EQ(KXOpenFileMapping("MovraFax_MMF2", &view), 0u);
    EXPECT_EQ(view, nullptr);
}

TEST_F(FileMappingTest, ServiceEngineBlocksOpenInTheServiceNamespace) {
    SetService(3);
    platform::SharedMemory service;
    ASSERT_TRUE(service.Create("Global\\MovraFax_MMF1", 64));
    platform::SharedMemory desktop;
    // Both blocks share a base name and differ only in the prefix, so the text read back tells
    // which one was opened.
    ASSERT_TRUE(desktop.Create("MovraFax_MMF1", 64));
    std::memcpy(service.data(), "service", 8);
    std::memcpy(desktop.data(), "desktop", 8);
    void* view = nullptr;
    uint32_t mapping = KXOpenFileMapping("MovraFax_MMF1", &view);
    ASSERT_NE(mapping, 0u);
    EXPECT_STREQ(static_cast<const char*>(view), "service");
    KXCloseFileMapping(mapping);
    // The view pointer is optional: with null the call still returns a mapping, which has to be
    // closed like any other.
    mapping = KXOpenFileMapping("gLoBaL\\MovraFax_MMF1", nullptr);
    EXPECT_NE(mapping, 0u) << "the prefix is compared without regard to case";
    KXCloseFileMapping(mapping);
}

}  // namespace
