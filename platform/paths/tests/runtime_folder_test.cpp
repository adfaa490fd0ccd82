/*
 * Points XDG_RUNTIME_DIR at a temporary folder, then checks what RuntimeFolder makes there and
 * what it refuses.
 */
#include "platform/paths/runtime_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

namespace fs = std::filesystem;

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("kx-runtime-" + std::to_string(getpid()));
        fs::create_directories(base_);
        // Set before each test, since RuntimeFolder reads the variable at every call.
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(base_); }
    fs::path base_;
};

TEST_F(RuntimeFolderTest, IsCreatedPrivateUnderXdgRuntimeDir) {
    std::string folder = RuntimeFolder();
    ASSERT_EQ(folder, (base_ / "movrafax").string());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The second call finds the folder made and must accept it.
    EXPECT_EQ(RuntimeFolder(), folder);
}

TEST_F(RuntimeFolderTest, RefusesAFolderOthersCanEnter) {
    fs::create_directory(base_ / "movrafax");
    // Set by chmod, as the mask could take the open bits from a new folder.
    chmod((base_ / "movrafax").c_str(), 0777);
    std::string error;
    EXPECT_EQ(RuntimeFolder(&error), "");
    EXPECT_NE(error.find("not a private folder"), std::string::npos);
}

TEST_F(RuntimeFolderTest, RefusesALinkInPlaceOfTheFolder) {
    fs::create_directory(base_ / "elsewhere");
    // The target alone would pass every check, so only the link can cause the refusal.
    chmod((base_ / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "movrafax");
    EXPECT_EQ(RuntimeFolder(), "");
}

}  // namespace
}  // namespace platform
