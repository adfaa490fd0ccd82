/*
 * Checks a write mark from the outside: FileBeingWritten sees it while its holder keeps it and no
 * longer after a release or the holder's death. A folder watch must report the release as a
 * finished write, and a missing file or a folder takes no mark.
 */
#include "platform/lock/write_mark.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/test_env.h"
#include "platform/watch/folder_watch.h"

namespace platform {
namespace {

TEST(FileWriteMark, MarksTheFileUntilReleasedAndItsReleaseIsSeenAsTheLastClose) {
    testing::TempFolder folder;
    const std::string file = folder / "f0000001.tif";
    std::ofstream(file) << "II*";
    FolderWatch watch;
    ASSERT_TRUE(watch.Open(folder.path()));
    watch.Wait(200);

    FileWriteMark mark;
    ASSERT_TRUE(mark.Hold(file));
    EXPECT_TRUE(FileBeingWritten(file));
    // The writer's own opens and closes come and go while the mark stays.
    std::ofstream(file, std::ios::app) << "more";
    EXPECT_TRUE(FileBeingWritten(file));
    // Lets the append's own close pass, so that the change expected after Release comes from the
    // mark.
    watch.Wait(200);

    mark.Release();
    EXPECT_FALSE(FileBeingWritten(file));
    EXPECT_EQ(watch.Wait(1000), kFolderChangeWritten);
    // 3 bytes of "II*" and 4 of "more".
    EXPECT_EQ(std::filesystem::file_size(file), 7u) << "the mark must not touch the contents";
}

TEST(FileWriteMark, AWriterThatDiesLeavesNoMark) {
    testing::TempFolder folder;
    const std::string file = folder / "f0000002.tif";
    std::ofstream(file) << "II*";
    // The child writes its answer after trying Hold, so the parent's blocking read keeps it from
    // looking too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        FileWriteMark mark;
        const char answer = mark.Hold(file) ? '1' : '0';
        (void)!write(ready[1], &answer, 1);
        // Keeps the mark in scope, so that it ends by the kill and not by its destructor.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, '1');
    EXPECT_TRUE(FileBeingWritten(file));
    kill(child, SIGKILL);
    // Once the child is reaped its descriptors are closed, so the look below cannot come too soon.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(FileBeingWritten(file));
    close(ready[0]);
    close(ready[1]);
}

TEST(FileWriteMark, NoMarkOnWhatIsNoRegularFile) {
    testing::TempFolder folder;
    FileWriteMark mark;
    int error = 0;
    EXPECT_FALSE(mark.Hold(folder / "missing.tif", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(mark.Hold(folder.path(), &error));
    EXPECT_FALSE(FileBeingWritten(folder / "missing.tif"));
}

}  // namespace
}  // namespace platform
