/*
 * Runs the trust and location checks against real files in a temporary folder. Make writes a file
 * with a chosen mode, and Verdict and Opens turn the descriptor that comes back into a text or a
 * bool, closing it on the way. The tests that hand a file or link to another user need root and
 * skip themselves otherwise.
 */
#include "platform/paths/trusted_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/test_env.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Must differ from root and from the user running the tests, since files of both are accepted. The
// expected messages spell the number out, so they change with it.
constexpr uid_t kOtherUser = 4242;

class TrustedFilesTest : public ::testing::Test {
protected:
    // Make creates no folders, so "In" has to exist before a test writes a file into it.
    void SetUp() override { fs::create_directories(top_ / "In"); }
    std::string Make(const std::string& name, mode_t mode, const std::string& text = "[FILTER1]\r\n") {
        const std::string path = top_ / name;
        // The stream is a temporary: the file is flushed and closed at the end of this statement,
        // before it is checked.
        std::ofstream(path, std::ios::binary) << text;
        // Set explicitly because the umask would cut a mode given at creation: under 022, 0666
        // would become 0644 and pass as trusted.
        chmod(path.c_str(), mode);
        return path;
    }
    // Whether the file is obeyed, and why not.
    static std::string Verdict(const std::string& path) {
        std::string why;
        const int fd = OpenTrustedFile(path, &why);
        if (fd < 0) return why;
        close(fd);
        return "trusted";
    }
    static bool Opens(const std::string& folder, const std::string& path) {
        const int fd = OpenFileInside(folder, path);
        if (fd >= 0) close(fd);
        return fd >= 0;
    }

    testing::TempFolder top_;
};

TEST_F(TrustedFilesTest, OnlyFilesNoOtherUserCanWriteAreObeyed) {
    const struct {
        mode_t mode;
        const char* verdict;
    } cases[] = {
        {0600, "trusted"}, {0644, "trusted"}, {0400, "trusted"},
        {0660, "others may write it"}, {0602, "others may write it"}, {0666, "others may write it"},
    };
    // The same name is reused. After the 0400 round a user other than root can't rewrite the file,
    // but its owner can still change the mode, which is all the next verdict depends on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Verdict(Make("rules.kxt", c.mode)), c.verdict);
    }
    EXPECT_EQ(Verdict(top_ / "missing.kxt"), "No such file or directory");
    // Nobody writes to this fifo, so a blocking open would hang the test here instead of giving a
    // verdict.
    ASSERT_EQ(mkfifo((top_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(Verdict(top_ / "fifo"), "not a regular file");
    std::string bytes, why;
    EXPECT_TRUE(ReadTrustedFile(Make("script.kxa", 0600, "[Start]\r\n=BEGIN\r\n"), bytes, &why)) << why;
    EXPECT_EQ(bytes, "[Start]\r\n=BEGIN\r\n");
    EXPECT_FALSE(ReadTrustedFile(Make("script.kxa", 0620), bytes, &why));
}

TEST_F(TrustedFilesTest, AnotherUsersFileOrLinkIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string theirs = Make("theirs.kxt", 0600);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(Verdict(theirs), "owned by user 4242, not by this one");

    const std::string mine = Make("mine.kxt", 0600);
    const std::string link = top_ / "incalls.kxt";
    fs::create_symlink(mine, link);
    EXPECT_EQ(Verdict(link), "trusted");
    // lchown changes the link itself; chown would follow it to mine.kxt and bring out the message
    // about the file's owner instead.
    ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(Verdict(link), "a link of user 4242, not of this one");
}

TEST_F(TrustedFilesTest, FileInsideAFolderIsOpenedOnlyWhereItReallyLies) {
    const std::string folder = top_ / "In";
    const std::string outside = Make("shadow", 0600, "secret");
    Make("In/f0000001.tif", 0600);
    fs::create_symlink(outside, folder + "/f0000002.tif");
    fs::create_symlink(top_.path(), folder + "/up");
    fs::create_symlink(folder + "/f0000001.tif", folder + "/f0000003.tif");
    EXPECT_TRUE(Opens(folder, folder + "/f0000001.tif"));
    // Both variations are accepted: a folder given with a trailing slash, and a link whose target
    // lies in the same folder.
    EXPECT_TRUE(Opens(folder + "/", folder + "/f0000003.tif"));
    EXPECT_FALSE(Opens(folder, folder + "/f0000002.tif"));
    EXPECT_FALSE(Opens(folder, folder + "/up/shadow"));
    // As text this path begins with the folder, but it resolves to the file beside it.
    EXPECT_FALSE(Opens(folder, folder + "/../shadow"));
    EXPECT_FALSE(Opens(folder, outside));
    // A folder can be opened for reading too; its resolved path lacks the slash that the prefix
    // ends in.
    EXPECT_FALSE(Opens(folder, folder));
    EXPECT_FALSE(Opens(top_ / "no-folder", folder + "/f0000001.tif"));
    // A folder whose name begins like the message folder's is another folder.
    fs::create_directories(top_ / "Inbox");
    Make("Inbox/f.tif", 0600);
    EXPECT_FALSE(Opens(folder, top_ / "Inbox/f.tif"));
}

// A hard link has no target to resolve, so its path really is inside "In". Only the link count of
// 2 together with the foreign owner gives it away.
TEST_F(TrustedFilesTest, SecondNameOfAnotherUsersFileIsNotAMessage) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string outside = Make("shadow", 0600, "secret");
    ASSERT_EQ(chown(outside.c_str(), kOtherUser, kOtherUser), 0);
    const std::string linked = top_ / "In/f0000004.tif";
    ASSERT_EQ(link(outside.c_str(), linked.c_str()), 0);
    EXPECT_FALSE(Opens(top_ / "In", linked));
}

}  // namespace
}  // namespace platform
