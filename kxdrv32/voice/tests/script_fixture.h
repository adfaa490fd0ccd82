// The answering-script engine's tests share a line that stands in for the modem: it keeps what it
// is asked to play, record and wait, and answers with the results a test gives it (a key typed on
// the phone is a compile of those keys), and a fixture that writes the script and makes the session.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/script_engine.h"
#include "kxdrv32/voice/tests/voice_line_fixture.h"
#include "kxdrv32/voice/voice_events.h"
#include "platform/codepage/codepage.h"

namespace voice {

// What the script did on the line, one entry per call: "play <source>", "record <file>",
// "listen <ticks>".
class FakeLine : public ScriptLine {
public:
    std::vector<std::string> calls;
    // Results of the coming voice calls; each may type keys first (compiled as the voice layer
    // compiles them). An empty queue answers 0.
    struct Step {
        int result = 0;
        std::string keys;
    };
    std::deque<Step> steps;
    LineContext* ctx = nullptr;
    int keysPerCommand = 0;
    char terminator = '#';

    int Next() {
        if (steps.empty()) return 0;
        Step s = steps.front();
        steps.pop_front();
        if (!s.keys.empty() && ctx) {
            std::string left;
            return CompileTypedKeys(ctx, s.keys, &left) == kCompileReady ? kEventKeyCommand : s.result;
        }
        return s.result;
    }
    int Play(int, const std::string& source, uint32_t, int32_t startMs) override {
        calls.push_back("play " + std::filesystem::path(source).filename().string() +
                        (startMs ? " @" + std::to_string(startMs) : ""));
        if (onPlay) onPlay();
        return Next();
    }
    int32_t PlayedMs() override { return playedMs; }
    std::function<void()> onPlay;
    int32_t playedMs = 0;
    int32_t RecordedTenths() override { return recordedTenths; }
    int32_t recordedTenths = 0;
    int Record(int, const std::string& file, int ticks, uint32_t, std::string* written) override {
        calls.push_back("record " + std::to_string(ticks));
        if (written) *written = file;
        if (!file.empty()) std::ofstream(file) << std::string(100000, 'x');
        return Next();
    }
    int Listen(int ticks, uint32_t) override {
        calls.push_back("listen " + std::to_string(ticks));
        return Next();
    }
    void SetKeyRule(int n, char t, char) override {
        keysPerCommand = n;
        terminator = t;
    }
    int SendDtmf(std::string_view keys, bool) override {
        calls.push_back("dtmf " + std::string(keys));
        return 0;
    }
    int ModemCommand(std::string_view c, int) override {
        calls.push_back("at " + std::string(c));
        return 0;
    }
    void SetSoftToneDetection(bool) override {}
    void SetToneLength(int) override {}
    void AttachScript(LineContext* c) override { ctx = c; }
    int PollKeys() override { return 0; }
};

class ScriptTest : public voice_test::VoiceLine {
protected:
    void SetUp() override {
        voice_test::VoiceLine::SetUp();
        gEngine.dataFolder = dir_.path().string() + "/";
        std::filesystem::create_directories(dir_ / "Service");
        ctx_->settings.speakToneLen = 165;
        ctx_->settings.recToneLen = 0;
    }
    // The session lets go of the line's context, which the engine's reset frees.
    void TearDown() override {
        session_.reset();
        voice_test::VoiceLine::TearDown();
    }
    // Writes the script (UTF-8 here, Windows-1251 on disk) and makes the session.
    void Script(const std::string& text) {
        path_ = dir_.path().string() + "/Service/test.kxa";
        std::ofstream(path_, std::ios::binary) << platform::Utf8ToCp1251(text);
        session_ = std::make_unique<ScriptSession>(ctx_, &line_, "test.kxa");
    }
    ScriptState& S() { return *ctx_->script; }
    // Writes the script and checks it: the line the check refuses (0 when it passes) and why.
    void ExpectChecked(const std::string& text, int line, const std::string& reason) {
        Script(text);
        std::string why;
        EXPECT_EQ(CheckScriptFile(path_, &why), line);
        EXPECT_EQ(why, reason);
    }
    int Compile(const std::string& code) {
        S().commandCode = code;
        return CompileScriptCommand(ctx_, 0);
    }
    int Keyed(const std::string& keys) {
        std::string left;
        int r = CompileTypedKeys(ctx_, keys, &left);
        left_ = left;
        return r;
    }

    std::string LogDump() {
        std::string all;
        for (const std::string& l : LogRingLines(ctx_)) all += l + "\n";
        return all;
    }

    FakeLine line_;
    std::string path_, left_;
    std::unique_ptr<ScriptSession> session_;
};

}  // namespace voice
