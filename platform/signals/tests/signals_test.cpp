/*
 * Checks the crash log and the stop word by causing real faults and real signals. Each crash runs
 * in a forked child, so the test process survives it and then judges the child by its exit status
 * and by the log left on disk. The stop-word test signals the test process itself, so it must put
 * the default actions back at the end.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/signals/signals.h"
#include "platform/testing/test_env.h"

namespace platform {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real invalid memory access (not a raised signal), in a function the compiler cannot see through
// (and that the undefined-behaviour checks let do it).
__attribute__((noinline, no_sanitize("null"))) void TouchNothing(volatile int* where) { *where = 1; }

// Runs `fault` in a child with the crash log installed; the child's exit code.
template <typename Fault>
int CrashInChild(const CrashLogSettings& settings, Fault fault) {
    const pid_t pid = fork();
    if (pid == 0) {
        InstallCrashLog(settings);
        fault();
        // Reached only when the fault did not end the child; status 0 then fails the callers'
        // check. _exit skips the exit handlers and stream buffers inherited from the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, so an uncaught SIGSEGV (11) gives 139
    // and cannot pass for 245.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CrashLogSettings Settings(const testing::TempFolder& folder, bool utf16) {
    CrashLogSettings s;
    s.path = folder / "LOG.TXT";
    s.oldPath = folder / "LOG.OLD";
    s.utf16 = utf16;
    s.entryHead = "CMD:prog \"text\"\r\n";
    return s;
}

TEST(CrashLog, InvalidAccessIsLoggedWithTheFaultingModuleAndEndsWithTheExitCode) {
    testing::TempFolder folder;
    const CrashLogSettings settings = Settings(folder, false);
    // An exit status keeps only its low eight bits, so -11 arrives as 245.
    EXPECT_EQ(CrashInChild(settings, [] { TouchNothing(nullptr); }), 256 - 11);
    const std::string log = ReadFile(settings.path);
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::regex entry("CMD:prog \"text\"\r\n[0-3][0-9]/[01][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]  "
                           "Exception=C0000005  Addr=[0-9A-F]{8,16}  Module (.*)\r\n");
    std::smatch m;
    // regex_match must cover the whole file, so this also proves that exactly one entry was
    // written.
    ASSERT_TRUE(std::regex_match(log, m, entry)) << log;
    EXPECT_EQ(m[1].str(), self) << "the fault is in this test's own code";
}

TEST(CrashLog, ExceptionCodesFollowTheKindOfFault) {
    struct Case {
        int signal, code;
        uint32_t exception;
    } cases[] = {{SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGBUS, BUS_ADRALN, 0xC0000005},
                 {SIGILL, ILL_ILLOPC, 0xC000001D},   {SIGFPE, FPE_INTDIV, 0xC0000094},
                 {SIGFPE, FPE_FLTINV, 0xC0000090},   {SIGABRT, SI_TKILL, 0x40000015}};
    for (const Case& c : cases) EXPECT_EQ(ExceptionCodeOfSignal(c.signal, c.code), c.exception) << c.signal;
}

TEST(CrashLog, FullLogIsMovedAsideAndAWideLogStartsWithItsMark) {
    testing::TempFolder folder;
    CrashLogSettings settings = Settings(folder, true);
    settings.rotateAtBytes = 300;
    // The explicit length keeps the embedded zero bytes: eight UTF-16 units make 16 bytes.
    settings.entryHead = std::string("C\0M\0D\0:\0 \0x\0\r\0\n\0", 16);
    auto abortNow = [] { std::abort(); };
    EXPECT_EQ(CrashInChild(settings, abortNow), 256 - 11);
    const std::string first = ReadFile(settings.path);
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(first.substr(2, 16), settings.entryHead);
    // The literal is split because "\0" followed directly by "4" would be read as one octal
    // escape.
    EXPECT_NE(first.find(std::string("E\0x\0c\0e\0p\0t\0i\0o\0n\0=\0" "4\0" "0\0", 24)), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 4), std::string("\r\0\n\0", 4));

    // Below the limit the next entry is appended without a second mark; at the limit the log
    // moves to the old name and a new one starts.
    EXPECT_EQ(CrashInChild(settings, abortNow), 256 - 11);
    const std::string two = ReadFile(settings.path);
    // With a mark of 2 bytes and entries of n, one entry makes 2 + n and two make 2 + 2n, which is
    // twice the first size less 2.
    EXPECT_EQ(two.size(), 2 * first.size() - 2);
    // The cap of 20 ends the loop if the log never grows to the limit.
    for (int i = 0; i < 20 && ReadFile(settings.path).size() < settings.rotateAtBytes; ++i) CrashInChild(settings, abortNow);
    const std::string full = ReadFile(settings.path);
    EXPECT_EQ(CrashInChild(settings, abortNow), 256 - 11);
    EXPECT_EQ(ReadFile(settings.oldPath), full);
    EXPECT_EQ(ReadFile(settings.path).size(), first.size());
}

TEST(CrashLog, UnwritableLogStillEndsWithTheExitCode) {
    testing::TempFolder folder;
    CrashLogSettings settings = Settings(folder, false);
    settings.path = folder / "missing/LOG.TXT";
    EXPECT_EQ(CrashInChild(settings, [] { TouchNothing(nullptr); }), 256 - 11);
}

TEST(StopSignals, TerminateSetsTheStopWordAndTheProgramRunsOn) {
    // Static because the handler keeps the pointer after this test returns.
    static int32_t word = 0;
    StopOnTerminate(&word);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    EXPECT_EQ(__atomic_load_n(&word, __ATOMIC_ACQUIRE), 1);
    word = 0;
    ASSERT_EQ(kill(getpid(), SIGINT), 0);
    EXPECT_EQ(word, 1);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace platform
