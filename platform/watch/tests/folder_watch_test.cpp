/*
 * Runs FolderWatch on a real temporary folder. The fixture opens the watch before each test, and
 * the tests then write, rename, move and delete entries and compare the bits Wait returns.
 */
#include "platform/watch/folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/test_env.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(watch.Open(folder.path())); }
    testing::TempFolder folder;
    FolderWatch watch;
};

TEST_F(FolderWatchTest, AFileIsReportedWhenItsWriterClosesItNotWhenItIsMade) {
    {
        std::ofstream file(folder / "f0000001.tif");
        file << "II*";
        // The flush sends the data to the file while it stays open, so creation and writing have
        // both happened before the quiet wait.
        file.flush();
        EXPECT_EQ(watch.Wait(50), kFolderChangeNone) << "a file being written was reported";
    }
    EXPECT_EQ(watch.Wait(1000), kFolderChangeWritten);
    EXPECT_EQ(watch.Wait(20), kFolderChangeNone);
}

TEST_F(FolderWatchTest, NameChangesAreReported) {
    std::ofstream(folder / "a.tif") << "x";
    // Takes the report of a.tif being written, so that the steps start with an empty queue.
    watch.Wait(1000);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // A sibling of the watched folder: unwatched, yet in the same parent, so a plain rename can
    // move the file there and back.
    const fs::path outside = fs::path(folder.path()).parent_path() / (fs::path(folder.path()).filename().string() + ".out");
    const Step steps[] = {
        {"rename", [&] { fs::rename(folder / "a.tif", folder / "b.tif"); }},
        {"move out", [&] { fs::rename(folder / "b.tif", outside); }},
        {"move in", [&] { fs::rename(outside, folder / "c.tif"); }},
        {"delete", [&] { fs::remove(folder / "c.tif"); }},
        {"folder made", [&] { fs::create_directory(folder / "sub"); }},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(watch.Wait(1000) & kFolderChangeNames, kFolderChangeNames) << step.what;
    }
}

TEST_F(FolderWatchTest, AWatchOfAFolderThatWentSaysSo) {
    fs::remove_all(folder.path());
    EXPECT_NE(watch.Wait(1000) & kFolderChangeWatchGone, 0u);
    FolderWatch missing;
    int error = 0;
    EXPECT_FALSE(missing.Open(folder.path(), &error));
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace platform
