// Processes and sessions: serial ports, file titles, finding programs and sessions (over a login
// manager and a process table that the test makes), starting for the console user, and starting a
// program to wait for it.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "platform/process/process.h"
#include "platform/process/run_command.h"
#include "platform/serial/com_port_list.h"
#include "platform/session/console_notice.h"
#include "platform/session/sessions.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;
using namespace std::chrono_literals;

// A file that does not exist yet gives an empty text, so callers can poll with it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tests the condition a last time after the 30 s, so a change during the final sleep is not
// missed.
template <class Condition>
bool Eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

TEST(Processes, TestComsListsThePortsWhoseDevicesExist) {
    TempFolder folder;
    ScopedEnv registry("KX_REGISTRY_FILE", folder / "registry.ini");
    // The registry's DataPath leads the library to movrafax.ini in the same folder, where the
    // modems are set up.
    std::ofstream(folder / "registry.ini") << "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" << folder.path() << "\n";
    std::ofstream(folder / "movrafax.ini") << "[Modem1]\nCOMPort=1\nCOMDevice=/dev/null\n"
                                           << "[Modem2]\nCOMPort=3\nCOMDevice=/dev/zero\n"
                                           << "[Modem3]\nCOMPort=12\nCOMDevice=/dev/null\n"
                                           << "[Modem4]\nCOMPort=40\nCOMDevice=/dev/null\n"
                                           << "[Modem5]\nCOMPort=7\nCOMDevice=" << folder.path() << "/gone\n";
    // No built-in UARTs here.
    platform::SetTtyClassFolder(folder.path());
    // Port n is bit n - 1, so ports 1, 3 and 12 give 1 + 4 + 2048 = 2053. Port 7 is left out
    // because its device does not exist, and port 40 adds no bit either.
    EXPECT_EQ(TestComs(), (1u << 0) | (1u << 2) | (1u << 11));
    // The setting belongs to the whole process and must not go on naming this test's folder in
    // later tests.
    platform::SetTtyClassFolder("");
}

TEST(Processes, FileTitleIsThePartAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* title;
    };
    // A separator in the very first place does not count, so "\kxdrv32.exe" and "/" come back
    // whole.
    const Case cases[] = {{"C:\\Program Files\\MovraFax\\kxdrv32.exe", "kxdrv32.exe"},
                          {"/usr/lib/movrafax/kxdrv32", "kxdrv32"},
                          {"movrafax.ini", "movrafax.ini"},
                          {"\\kxdrv32.exe", "\\kxdrv32.exe"},
                          {"/", "/"},
                          {"", ""}};
    for (const Case& c : cases) {
        char out[300];
        EXPECT_EQ(MyGetFileTitle(c.path, out), 1);
        EXPECT_STREQ(out, c.title) << c.path;
        // Widening character by character is right only because the paths here are plain ASCII.
        std::u16string wide(c.path, c.path + std::strlen(c.path));
        char16_t wideOut[300];
        EXPECT_EQ(MyGetFileTitleW(wide.c_str(), wideOut), 1);
        EXPECT_EQ(std::u16string(wideOut), std::u16string(c.title, c.title + std::strlen(c.title))) << c.path;
    }
    char same[] = "/a/b/title.txt";
    MyGetFileTitle(same, same);
    EXPECT_STREQ(same, "title.txt") << "the output may be the path itself";
}

TEST(Processes, RunningProgramIsFoundByItsTitleInAnyCaseWithOrWithoutExe) {
    TempFolder folder;
    // The process ID keeps runs side by side from finding each other's probe. The name must stay
    // short, since Linux keeps only 15 characters of a process name: "kxprobe" and seven digits
    // make 14.
    const std::string name = "kxprobe" + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    platform::Process probe;
    ASSERT_EQ(probe.Start({folder / name, "30"}), 0);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    // Polled because a new process bears the test's own name until it has loaded the program. The
    // folder in the path, the case and ".EXE" must not matter.
    EXPECT_TRUE(Eventually([&] { return TestProcessExec(0, ("C:\\MovraFax\\" + upper + ".EXE").c_str()) == probe.pid(); }));
    EXPECT_EQ(TestProcessExec(1, (folder / name).c_str()), probe.pid());
    probe.End(1000);
    EXPECT_EQ(TestProcessExec(0, (folder / name).c_str()), 0);
    EXPECT_EQ(TestProcessExec(0, nullptr), 0);
    // Skipping itself, a program never finds its own process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    // With 1 as the first argument the caller's own process is passed over. Another process of the
    // same program may still be found, so the test only rules out this one.
    EXPECT_NE(TestProcessExec(1, self.c_str()), getpid());
}

// A login manager of two sessions (the console one of this user, and a remote one of "guest")
// and a process table with a program in each.
class SessionsTest : public ::testing::Test {
protected:
    // The three processes stand for the three situations: in the console session 3, in the remote
    // session c7, and in no session. The session leaders 4000 and 4001 appear only in the login
    // manager's answer, not in the process table.
    void SetUp() override {
        user_ = std::to_string(getuid());
        AddProcess(4100, "kxdrv32", "3");
        AddProcess(4200, "movrafax", "c7");
        AddProcess(4300, "phonedesk", "");
        platform::SetProcFolder(proc_.path());
        // The function holds a pointer to this fixture, so TearDown must take it out before the
        // fixture is destroyed. It reads logind_ at each call, so a test can make the login
        // manager fail halfway through.
        platform::SetCommandRunner([this](const std::vector<std::string>& argv, platform::CommandOutput* out) {
            commands_.push_back(argv);
            if (!logind_) return 1;
            if (argv.at(1) == "list-sessions") {
                out->out = "3 " + user_ + " me seat0 tty2\nc7 1001 guest\n";
            } else if (argv.at(1) == "show-session") {
                // A blank line separates the sessions. Session 3 alone has a seat and is not
                // remote, which makes it the console. Its user is the one running the test, so
                // programs can really be started for it.
                out->out = "Id=3\nName=me\nUser=" + user_ + "\nSeat=seat0\nTTY=tty2\nDisplay=:0\nType=x11\n"
                           "State=active\nActive=yes\nRemote=no\nLeader=4000\n\n"
                           "Id=c7\nName=guest\nUser=1001\nSeat=\nTTY=pts/4\nDisplay=\nType=tty\n"
                           "State=online\nActive=yes\nRemote=yes\nLeader=4001\n";
            }
            return 0;
        });
    }
    // The runner, the process folder and the notifier are settings of the whole process; left in
    // place, they would reach the tests that follow.
    void TearDown() override {
        platform::SetCommandRunner(nullptr);
        platform::SetProcFolder("");
        platform::SetConsoleNotifier("");
    }
    // Writes the two files that tell a process's name and session. The session stands in the
    // cgroup path as "session-<id>.scope"; an empty session gives the path of a user service,
    // which belongs to none.
    void AddProcess(int pid, const std::string& name, const std::string& session) {
        const std::string folder = proc_ / std::to_string(pid);
        std::filesystem::create_directory(folder);
        std::ofstream(folder + "/status") << "Name:\t" << name << "\nUid:\t" << user_ << "\n";
        std::ofstream(folder + "/cgroup")
            << "0::/user.slice/user-1000.slice/" << (session.empty() ? "user@1000.service" : "session-" + session + ".scope")
            << "\n";
    }

    TempFolder proc_;
    std::string user_;
    bool logind_ = true;
    std::vector<std::vector<std::string>> commands_;
};

TEST_F(SessionsTest, FindWTSIdFindsSessionsAndTheirPrograms) {
    struct Case {
        const char* program;
        int type;
        const char* name;
        int32_t result;
        const char* output;
    };
    // Type 0 looks for a program in the named session and type 2 in that of a user; both return a
    // process ID, or 0. Types 1 and 3 return the session ID, or -1. Type 2 fills the output with
    // the terminal even if the program is not found, as "kxdrv32.exe" for "guest" shows.
    const Case cases[] = {
        {"C:\\MovraFax\\KXDRV32.EXE", 0, "CONSOLE", 4100, nullptr},
        {"movrafax.exe", 0, "console", 0, nullptr},  // runs, but only in the other session
        {"explorer.exe", 0, "Console", 4000, nullptr},  // the desktop: the session's first process
        {"", 1, "Console", 3, "me"},
        {"", 1, "console", -1, nullptr},  // type 1 compares the name exactly
        {"movrafax.exe", 2, "GUEST", 4200, "pts/4"},
        {"kxdrv32.exe", 2, "guest", 0, "pts/4"},
        {"", 3, "me", 3, "Console"},
        {"", 3, "nobody", -1, nullptr},
        {"", 2, "nobody", 0, nullptr},
    };
    for (const Case& c : cases) {
        char output[264] = "untouched";
        EXPECT_EQ(FindWTSId(c.program, c.type, c.name, output), c.result) << c.type << " " << c.name;
        // The text "untouched" set before the call reveals a write to the output in cases that
        // must leave it alone.
        EXPECT_STREQ(output, c.output ? c.output : "untouched") << c.type << " " << c.name;
    }
    EXPECT_EQ(GetConsoleProcessId("kxdrv32.exe"), 4100);
    EXPECT_EQ(GetConsoleProcessId("movrafax.exe"), 0) << "a program only in another session";
    EXPECT_EQ(GetUserProcessId("movrafax.exe", "guest"), 4200);
    // The runner gets commands as separate words; none may hold a ";" that could join a second
    // command to the first.
    for (const auto& argv : commands_)
        for (const std::string& word : argv) EXPECT_EQ(word.find(';'), std::string::npos);
}

TEST_F(SessionsTest, WithoutALoginManagerOnlyTheWholeSystemIsSearched) {
    logind_ = false;
    // The same search gave 0 while sessions were known, because process 4200 is in the remote one.
    // Without them the limit to a session falls away.
    EXPECT_EQ(FindWTSId("movrafax.exe", 0, "Console", nullptr), 4200) << "the first such process anywhere";
    EXPECT_EQ(FindWTSId("", 1, "Console", nullptr), -1);
    EXPECT_EQ(FindWTSId("movrafax.exe", 2, "me", nullptr), 0);
    EXPECT_EQ(FindWTSId("", 3, "me", nullptr), -1);
    EXPECT_EQ(ExecAsCurrentUser("/bin/true", 1), 0) << "nobody known at the console";
}

TEST_F(SessionsTest, ProgramStartedForTheConsoleUserGetsThatUsersEnvironmentAndArgumentsAsGiven) {
    TempFolder out;
    const std::string file = out / "started";
    // A shell is the program here, to look at what it was given; the library itself runs none.
    const std::string command = "/bin/sh -c \"echo \\\"$0|$1|$USER|$HOME\\\" > " + file + "\" \"a b;c\" x";
    const int32_t pid = ExecAsCurrentUser(command.c_str(), 1);
    ASSERT_GT(pid, 0);
    // The shell creates the file before echo writes to it. The line break comes last, so its
    // presence means that the line is complete.
    ASSERT_TRUE(Eventually([&] { return ReadFile(file).find('\n') != std::string::npos; }));
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    const std::string text = ReadFile(file);
    // The inner find gives the first "|" and the outer one the second, so the part compared is
    // "$0|$1".
    EXPECT_EQ(text.substr(0, text.find('|', text.find('|') + 1)), "a b;c|x");
    // The name must be that of the account with this user ID, not the "me" that the login
    // manager's answer uses.
    EXPECT_NE(text.find("|" + std::string(getpwuid(getuid())->pw_name) + "|"), std::string::npos) << text;
    EXPECT_EQ(ExecAsCurrentUser("/no/such/program", 1), 0);
}

TEST_F(SessionsTest, MessageForTheConsoleBringsTheChosenButtonBack) {
    TempFolder folder;
    const std::string notifier = folder / "notifier", log = folder / "args";
    // Records its arguments, one a line, and chooses Cancel.
    std::ofstream(notifier) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << log << "\necho 2\n";
    chmod(notifier.c_str(), 0755);
    platform::SetConsoleNotifier(notifier);
    int32_t answer = 0;
    // The 1 in the low digit of 0x31 asks for OK and Cancel, which become actions 1 and 2. The
    // limit of 5 seconds is handed over as 5000 milliseconds.
    EXPECT_EQ(SendMessage2Concole("MovraFax", "--help; rm -rf /", 0x31, 5, &answer, 1), 1);
    EXPECT_EQ(answer, 2);
    const std::string args = ReadFile(log);
    EXPECT_NE(args.find("--action=1=OK\n--action=2=Cancel\n"), std::string::npos) << args;
    // The "--" ends the options, so a message that begins with "--help" is still shown as text.
    EXPECT_NE(args.find("\n--\nMovraFax\n--help; rm -rf /\n"), std::string::npos) << "texts are never options";
    EXPECT_NE(args.find("--expire-time=5000"), std::string::npos);

    // With 0 as the last argument the call does not wait for a button, and the answer is 32001
    // instead of a button's ID.
    EXPECT_EQ(SendMessage2Concole("t", "m", 0, 0, &answer, 0), 1);
    EXPECT_EQ(answer, 32001) << "not waited for";
    logind_ = false;
    EXPECT_EQ(SendMessage2Concole("t", "m", 0, 0, &answer, 0), 0) << "nobody at the console";
}

TEST(Processes, WaitedProgramEndsWithItsCodeOrIsEndedAtTheLimitOrOnCancel) {
    // Starts at 99 so that the 0 expected from /bin/true must have been written by the call.
    uint32_t exitCode = 99;
    EXPECT_EQ(CreateProcessAndWaitStoppedIt("/bin/true", 1, 30000, &exitCode, nullptr), 0);
    EXPECT_EQ(exitCode, 0u);
    // The quotes around the program belong to the command line and must be removed. An exit code
    // of 1 is still a successful wait, so the result stays 0.
    EXPECT_EQ(CreateProcessAndWaitStoppedIt("\"/bin/false\"", 1, 30000, &exitCode, nullptr), 0);
    EXPECT_EQ(exitCode, 1u);
    EXPECT_EQ(CreateProcessAndWaitStoppedItW(u"/bin/true", 1, 30000, &exitCode, nullptr), 0);
    EXPECT_EQ(CreateProcessAndWaitStoppedIt("/no/such/program", 1, 1000, &exitCode, nullptr), 2);
    EXPECT_EQ(CreateProcessAndWaitStoppedIt("/bin/true", 1, 0, &exitCode, nullptr), -1)
        << "a limit of 0 ends after the first wait even when the program has ended";

    // A program past its limit, or cancelled, is not left running.
    TempFolder folder;
    // A name of its own lets TestProcessExec look for just this program, without meeting some
    // other sleep.
    const std::string name = "kxwait" + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    const std::string command = "\"" + (folder / name) + "\" 60";
    EXPECT_EQ(CreateProcessAndWaitStoppedIt(command.c_str(), 1, 200, &exitCode, nullptr), -1);
    // Not polled: the program must already be gone when the call returns.
    EXPECT_EQ(TestProcessExec(0, name.c_str()), 0);
    std::atomic<int32_t> cancel{0};
    // The call below blocks this thread, so the cancel value is set from another one after 300 ms.
    // The limit of 600 s and the program's own 60 s are both far off, so only the cancel can end
    // the wait this early, with -9999 and not the -1 of a passed limit.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = 2;
    });
    EXPECT_EQ(CreateProcessAndWaitStoppedIt(command.c_str(), 1, 600000, &exitCode, reinterpret_cast<int32_t*>(&cancel)),
              -9999);
    canceller.join();
    EXPECT_EQ(TestProcessExec(0, name.c_str()), 0);
}

}  // namespace
