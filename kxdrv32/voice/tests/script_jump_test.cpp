// Scripts that would run for ever: jumps to nowhere, loops that never wait on the line, and the
// engine's stop reaching a running script. Each run has a deadline: a script that does not end
// fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/tests/script_fixture.h"

namespace voice {
namespace {

constexpr int kCannotOpenVoiceFile = 61;

class ScriptJump : public ScriptTest {
protected:
    // RunScriptProgram, ended for good when it has not returned within 20 s.
    int32_t RunWithDeadline() {
        std::atomic<bool> done{false};
        std::thread watchdog([&done] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                std::fprintf(stderr, "the script never ended\n");
                std::_Exit(1);
            }
        });
        int32_t result = 0;
        try {
            result = RunScriptProgram(ctx_);
        } catch (...) {
            done = true;
            watchdog.join();
            throw;
        }
        done = true;
        watchdog.join();
        return result;
    }
};

TEST_F(ScriptJump, JumpToNowhereEndsTheScriptWithItsError) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"the caller pressed nothing", "[Start]\n=BEGIN\nSET_VAR %1 %DTMF\nGOTO %1\n"},
        {"a section the script lacks", "[Start]\n=BEGIN\nSET_VAR %1 Gone\nGOTO %1\n[Main]\n=1\nINFO x\n"},
        {"an empty quoted name", "[Start]\n=BEGIN\nSET_VAR %1 \"\"\nGOTO \"%1\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        ASSERT_EQ(StartScriptSession(ctx_), 0) << LogDump();
        EXPECT_EQ(RunWithDeadline(), kRunSessionCode);
        EXPECT_EQ(ctx_->session.resultCode, kScriptResultLimit);
        EXPECT_TRUE(Logged("GOTO to a section the script lacks")) << LogDump();
        ClearLogRing(ctx_);
    }
}

TEST_F(ScriptJump, LoopThatNeverWaitsIsEnded) {
    Script("[Start]\n=BEGIN\nINFO a\nGOTO Other\n[Other]\n=BEGIN\nSET_VAR %2 x\nGOTO Start\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunWithDeadline(), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultLimit);
    EXPECT_TRUE(Logged("operations without waiting on the line")) << LogDump();
    EXPECT_TRUE(line_.calls.empty());
}

// A menu that plays its prompt on every round waits on the line each time: it runs until the
// caller hangs up, however long that takes.
TEST_F(ScriptJump, LoopThatWaitsRunsUntilTheCallerHangsUp) {
    Script("[Start]\n=BEGIN\nSET_VAR %2 x\nPLAY menu.wav 0\nGOTO Start\n");
    line_.steps.assign(1500, {0, ""});
    line_.steps.push_back({kEventLineDropped, ""});
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    EXPECT_EQ(RunWithDeadline(), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultLineDropped);
    EXPECT_EQ(line_.calls.size(), 1501u);
}

TEST_F(ScriptJump, EngineStopEndsARunningScript) {
    Script("[Start]\n=BEGIN\nINFO a\nPLAY menu.wav 0\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    ctx_->requestWord = kRequestLineClosing;
    EXPECT_EQ(RunWithDeadline(), kRunSessionCode);
    EXPECT_EQ(ctx_->session.resultCode, kScriptResultAborted);
    EXPECT_TRUE(line_.calls.empty());
    ctx_->requestWord = kRequestNone;
}

TEST_F(ScriptJump, TheCheckReportsAJumpWhoseTargetCannotExist) {
    struct Case {
        const char* text;
        int line;  // 0: the script passes
        const char* reason;
    } cases[] = {
        {"[Start]\n=BEGIN\nINFO a\nGOTO\n", 4, "GOTO names no section"},
        {"[Start]\n=1\nGOTO \"\" 5\n", 3, "GOTO names no section"},
        {"[Start]\n=1\nGOTO Nowhere\n[Main]\n=2\nGOTO Start\n", 3, "GOTO to a section the script lacks"},
        {"[Start]\n=1\nGOTO main 0\n[Main]\n=2\nGOTO \"START\"\n", 0, ""},
        {"[Start]\n=1\nGOTO %1\n=2\nGOTO \"%DTMF\"\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectChecked(c.text, c.line, c.reason);
    }
}

// A name the file system refuses to look at (a link that loops, a name longer than a folder entry
// can be) fails the operation with the line's own error; nothing escapes the interpreter.
TEST_F(ScriptJump, AFileThatCannotBeLookedAtFailsTheOperation) {
    const std::string loop = dir_.path().string() + "/In/loop.wav";
    std::filesystem::create_symlink(loop, loop);
    const std::string tooLong = dir_.path().string() + "/In/" + std::string(300, 'v') + ".wav";
    for (const std::string& file : {loop, tooLong}) {
        SCOPED_TRACE(file.size());
        Script("[Start]\n=BEGIN\nPLAY %LastRecFile 0\n");
        line_.calls.clear();
        line_.steps = {{kCannotOpenVoiceFile, ""}};
        ASSERT_EQ(StartScriptSession(ctx_), 0);
        S().lastRecFile = file;
        int32_t result = 0;
        EXPECT_NO_THROW(result = RunWithDeadline());
        EXPECT_EQ(result, kCannotOpenVoiceFile);
        EXPECT_EQ(line_.calls.size(), 1u);
    }
    // A recording under a name that cannot be made leaves no message to record.
    Script("[Start]\n=BEGIN\nRECORD " + std::string(300, 'r') + ".wav 5\nINFO after\n");
    ASSERT_EQ(StartScriptSession(ctx_), 0);
    int32_t result = -1;
    EXPECT_NO_THROW(result = RunWithDeadline());
    EXPECT_EQ(result, kRunEnded);
    EXPECT_EQ(ctx_->sessionLog.comment, "/after");
}

}  // namespace
}  // namespace voice
