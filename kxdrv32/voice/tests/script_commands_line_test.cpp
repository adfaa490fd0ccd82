// The engine's commands to a call its answering script runs, through the whole engine: the line
// thread waits on the simulated V.253 voice modem, the command text goes through the line window
// as the script editor's test run sends it, and the script on the line takes it: "/q" answers at
// once and later commands leave the call up, "/y:" keys are the caller's keys, "/b" ends the call.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kxdrv32/core/command_text.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/voice/tests/engine_line_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace voice {
namespace {

using namespace std::chrono_literals;

constexpr int kReachesTheScript = 0x1 | 0x4 | 0x10 | 0x40 | 0x1000;  // the modem's DLE events

// The menu: its prompt, a wait for a key, key 1 plays its file; a call without a key ends with
// the wait.
constexpr char kMenu[] =
    "[Start]\n=MODE 1\n=BEGIN\nPLAY menu.wav 0\nWAIT_CMD 12 0\nINFO \"no key\"\n=1\nPLAY one.wav 0\nINFO one\n";

class ScriptCommands : public voice_test::EngineVoiceLine {
protected:
    void TearDown() override {
        if (ctx_ && ctx_->lineWindow) platform::DestroyWindow(ctx_->lineWindow);
        voice_test::EngineVoiceLine::TearDown();
        std::error_code ec;
        for (const char* file : {"menu.kxa", "menu.wav", "one.wav"}) std::filesystem::remove(service_ + file, ec);
    }

    // Line 1 with its line window, answering by the menu script after `rings` rings, waiting.
    void Line(int rings) {
        service_ = gEngine.dataFolder + "Service/";
        std::ofstream(service_ + "menu.kxa", std::ios::binary) << kMenu;
        ASSERT_TRUE(Sox("menu.wav", "synth 1 sine 440 vol 0.4"));
        ASSERT_TRUE(Sox("one.wav", "synth 0.5 sine 660 vol 0.4"));
        StartLine({{"MovraDrv1", "WithoutAonPause", "0"},
                   {"Receive1", "Rings", std::to_string(rings)},
                   {"Voice1", "AnswerMode", std::to_string(kReachesTheScript)},
                   {"Receive1", "ScriptID", "menu.kxa"},
                   {"Receive1", "ScriptOn", "1"},
                   {"Receive1", "DirectToScript", "1"}});
        ASSERT_EQ(CreateLineWindow(ctx_, 0), 1);
        StartLineThread(ctx_, kCmdWaitForCalls);
        ASSERT_TRUE(Sim().WaitForCommand(model_.callerIdOn, 20000)) << EngineLog();
        modemsim::RingPlan plan;
        plan.rings = 8;
        plan.intervalMs = 2000;
        plan.firstAfterMs = 300;
        Sim().Ring(plan);
    }
    bool Sox(const std::string& file, const std::string& effect) {
        return std::system(("sox -n -r 8000 -b 16 -c 1 " + service_ + file + " " + effect).c_str()) == 0;
    }
    // The command text as the script editor leaves it in the line record, then run by the line
    // window.
    void Command(const std::string& text) {
        ASSERT_EQ(AppendCommandText(ctx_->commandRecord, platform::Utf8ToCp1251(text)), 0);
        LineWindowCommand(ctx_, kCmdRunCommandText, 0);
        Deliver();
    }
    static void Deliver() {
        platform::Msg msg;
        while (platform::PeekMessage(&msg))
            if (msg.message != platform::WM_QUIT) platform::DispatchMessage(msg);
    }
    // Delivers the line window's messages until the condition holds or the time is over.
    bool Until(const std::function<bool()>& condition, std::chrono::seconds limit) {
        return kxtest::WaitUntil([&] {
            Deliver();
            return condition();
        }, limit);
    }
    bool ScriptRuns() { return ctx_->statusRecord->lineState == kLineStateScript; }
    // The call's record is in the log book (the line then waits for the next call).
    bool CallRecorded() { return !Records().empty(); }
    bool MenuWaits() { return ScriptRuns() && ctx_->statusRecord->scriptLine == 5; }
    // What the script's INFO lines left in the session's comment, from its log book record.
    std::string Comment() {
        const std::vector<TLogRecord> records = Records();
        if (records.empty()) return "(no record)";
        const TLogRecord& r = records.back();
        return std::string(r.Comment, std::min<size_t>(r.CommentLength, sizeof r.Comment));
    }

    std::string service_;
};

TEST_F(ScriptCommands, AnAnswerAtOnceLeavesLaterCommandsToTheCallItAnswered) {
    Line(20);
    ASSERT_TRUE(Until([&] { return Sim().LinesSent().size() > 0 && ctx_->ringCount > 0; }, 10s)) << EngineLog();
    Command("/q");
    ASSERT_TRUE(Until([&] { return MenuWaits(); }, 20s)) << EngineLog();
    // Commands while the call goes on, one of them a second answer: the call and its script go on to
    // the wait's end.
    Command("/j:1");
    Command("/q");
    ASSERT_TRUE(Until([&] { return CallRecorded(); }, 40s)) << EngineLog();
    EXPECT_EQ(Comment(), "/no key") << EngineLog();
    EXPECT_EQ(Records().back().Result, 0);
}

TEST_F(ScriptCommands, KeysGivenToTheLineAreTheCallersKeysForTheScript) {
    Line(2);
    ASSERT_TRUE(Until([&] { return MenuWaits(); }, 30s)) << EngineLog();
    Command("/y:1");
    ASSERT_TRUE(Until([&] { return CallRecorded(); }, 40s)) << EngineLog();
    EXPECT_EQ(Comment(), "=1/one") << EngineLog();
}

TEST_F(ScriptCommands, ABreakEndsTheCallTheScriptRuns) {
    Line(2);
    ASSERT_TRUE(Until([&] { return MenuWaits(); }, 30s)) << EngineLog();
    const auto asked = std::chrono::steady_clock::now();
    Command("/b");
    ASSERT_TRUE(Until([&] { return CallRecorded(); }, 40s)) << EngineLog();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s) << "the wait for a key is 12 s\n" << EngineLog();
    EXPECT_TRUE(Sim().WaitForCommand("ATH", 0)) << "the call is hung up";
    EXPECT_EQ(Comment(), "") << "the script ran no further";
}

}  // namespace
}  // namespace voice
