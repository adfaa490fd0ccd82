/*
 * Checks starting, waiting for, stopping and finding processes against a real helper program,
 * KX_PROCESS_CHILD, whose first argument picks its behaviour. What a child saw comes back through
 * its exit code or through a text file in a temporary folder, which LinesOf reads. Where the
 * moment of a change depends on the child or the system, the tests poll with Eventually instead of
 * sleeping for a fixed time. The expected exit codes follow the shell's convention: the child's
 * own code, or 128 plus the signal number that ended it.
 */
#include "platform/process/process.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace platform {
namespace {

// A file that is missing or not yet written gives an empty list, so a caller can poll a report
// before the child has made it.
std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Polls for a condition a child brings about, for as long as a slow machine may need.
template <class Condition>
bool Eventually(Condition condition) {
    // 3000 rounds of 10 ms give a condition at least 30 seconds, while a condition that already
    // holds costs no sleep.
    for (int i = 0; i < 3000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Process, ExitCodesComeBack) {
    // 0 and 255 are the ends of the range an exit status can carry, as the system keeps only its
    // low 8 bits.
    for (int code : {0, 3, 255}) {
        Process child;
        ASSERT_EQ(child.Start({KX_PROCESS_CHILD, "exit", std::to_string(code)}), 0);
        int exitCode = -1;
        ASSERT_TRUE(child.Wait(kWaitForever, &exitCode));
        EXPECT_EQ(exitCode, code);
        EXPECT_FALSE(child.Running());
    }
}

TEST(Process, ArgumentsPassUnchangedWithoutAShellAndNoDescriptorLeaks) {
    testing::TempFolder folder;
    const std::string report = folder / "report.txt";
    // Being inheritable, this descriptor would reach the child unless Start keeps it back. It
    // stays open until the child has reported.
    const int leaked = open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaked, 3);
    // A shell would expand, split or unquote each of these; they must arrive byte for byte.
    const std::vector<std::string> args = {"$(echo hi)", "a b", ";", "*", "\"quoted\"", "' x"};
    std::vector<std::string> argv = {KX_PROCESS_CHILD, "report", report};
    argv.insert(argv.end(), args.begin(), args.end());
    Process child;
    ASSERT_EQ(child.Start(argv), 0);
    int exitCode = -1;
    ASSERT_TRUE(child.Wait(kWaitForever, &exitCode));
    EXPECT_EQ(exitCode, 0);
    std::vector<std::string> lines = LinesOf(report);
    // The report holds one line for each argument and then a last line with the number of open
    // descriptors.
    ASSERT_EQ(lines.size(), args.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), args);
    // Standard input, output, error and the child's own report file: nothing of ours.
    EXPECT_LE(std::stoi(lines.back()), 4);
    close(leaked);
}

TEST(Process, FailedStartsGiveTheErrnoAndTheWindowsCode) {
    testing::TempFolder folder;
    const std::string notAProgram = folder / "notes.txt";
    std::ofstream(notAProgram) << "text";
    chmod(notAProgram.c_str(), 0644);
    struct Case { std::string program; int error; int windows; };
    // The third program treats a regular file as a folder, which gives ENOTDIR instead of ENOENT.
    const Case cases[] = {
        {"/nonexistent/kxdrv32", ENOENT, 2},
        {"kx-no-such-program", ENOENT, 2},
        {notAProgram + "/x", ENOTDIR, 3},
    };
    for (const Case& c : cases) {
        Process child;
        EXPECT_EQ(child.Start({c.program}), c.error) << c.program;
        EXPECT_EQ(WindowsErrorCode(c.error), c.windows);
        EXPECT_FALSE(child.started());
        // With no child started there is no end to wait for, so Wait reports false.
        EXPECT_FALSE(child.Wait(0));
    }
    if (geteuid() != 0) {
        Process child;
        // The file exists but has mode 0644, so what fails is the missing execute permission, not
        // the lookup.
        EXPECT_EQ(child.Start({notAProgram}), EACCES);
    }
    Process empty;
    EXPECT_EQ(empty.Start({}), EINVAL);
}

TEST(Process, WindowsCodesOfTheErrorsTheMessagesKnow) {
    struct Case { int error; int windows; };
    const Case cases[] = {{0, 0},       {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5},
                          {ENOMEM, 8},  {ENOEXEC, 193}, {EIO, 31}};
    for (const Case& c : cases) EXPECT_EQ(WindowsErrorCode(c.error), c.windows) << c.error;
}

TEST(Process, WaitTimesOutWhileTheChildRunsAndEndStopsIt) {
    Process child;
    // The child sleeps far longer than the Wait below, so only End can finish it.
    ASSERT_EQ(child.Start({KX_PROCESS_CHILD, "sleep", "60000"}), 0);
    EXPECT_FALSE(child.Wait(100));
    EXPECT_TRUE(child.Running());
    child.End();
    EXPECT_FALSE(child.Running());
    int exitCode = -1;
    // End has already collected the child, so a wait of 0 is enough to get the code: 128 + 15 =
    // 143.
    ASSERT_TRUE(child.Wait(0, &exitCode));
    EXPECT_EQ(exitCode, 128 + SIGTERM);
}

TEST(Process, EndKillsAChildThatIgnoresTheRequest) {
    testing::TempFolder folder;
    const std::string ready = folder / "ready";
    Process child;
    ASSERT_EQ(child.Start({KX_PROCESS_CHILD, "stubborn", ready}), 0);
    // End must not come before the child reports that it is ready: a SIGTERM that still worked
    // would give 143 and not the 137 expected below.
    ASSERT_TRUE(Eventually([&] { return LinesOf(ready) == std::vector<std::string>{"ready"}; }));
    child.End(200);
    int exitCode = -1;
    ASSERT_TRUE(child.Wait(0, &exitCode));
    EXPECT_EQ(exitCode, 128 + SIGKILL);
}

TEST(Process, RunningProgramOfThisUserIsFoundByItsFileName) {
    // A copy with a name no other test process uses.
    testing::TempFolder folder;
    // The process id keeps runs of this test at the same time from finding each other's copy.
    const std::string name = "kxfind" + std::to_string(getpid());
    const std::string program = folder / name;
    std::filesystem::copy_file(KX_PROCESS_CHILD, program);
    chmod(program.c_str(), 0755);
    EXPECT_EQ(FindRunningProgram(name, false), 0);

    Process running;
    ASSERT_EQ(running.Start({program, "stubborn", folder / "ready"}), 0);
    ASSERT_TRUE(Eventually([&] { return FindRunningProgram(name, false) == running.pid(); }));
    // Only the last part of the path counts: the copy runs from the temporary folder, not from
    // this one.
    EXPECT_EQ(FindRunningProgram("/usr/lib/movrafax/" + name, false), running.pid());
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindRunningProgram(upper, false), running.pid());
    // This child must be gone before the next one starts from the same program, or the search that
    // skips the asker would find it and not report 0.
    running.End(0);
    EXPECT_EQ(FindRunningProgram(name, false), 0);

    // The search can skip the process that asks.
    const std::string report = folder / "found";
    Process asking;
    ASSERT_EQ(asking.Start({program, "find", report, name}), 0);
    ASSERT_TRUE(asking.Wait(kWaitForever));
    // The first line is the search that leaves out the asking process, the second the one that
    // includes it.
    EXPECT_EQ(LinesOf(report), (std::vector<std::string>{"0", std::to_string(asking.pid())}));
}

TEST(Process, DetachedChildIsCollectedWhenItEnds) {
    pid_t pid = 0;
    ASSERT_EQ(StartDetached({KX_PROCESS_CHILD, "sleep", "50"}, &pid), 0);
    ASSERT_GT(pid, 0);
    // A child nobody collects would stay behind as a zombie with its /proc entry.
    EXPECT_TRUE(Eventually([&] { return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0; }));
    {
        Process dropped;
        ASSERT_EQ(dropped.Start({KX_PROCESS_CHILD, "sleep", "50"}), 0);
        // The id is copied out because the Process is destroyed at the end of this block, before
        // the child has ended.
        pid = dropped.pid();
    }
    EXPECT_TRUE(Eventually([&] { return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0; }));
}

}  // namespace
}  // namespace platform
