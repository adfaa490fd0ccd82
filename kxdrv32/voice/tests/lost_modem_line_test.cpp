// A modem pulled out in the middle of a session, through the whole engine: the line thread runs
// the job on a simulated modem behind a pseudo-terminal (the V.253 voice modem, a memory modem,
// or the faxsim bench's fax machine behind a Class 1 or Class 2 modem), the far end of the
// terminal closes at a chosen phase, and every read of the dead port fails at once. The session
// ends at once with the port's error in the line's log and result 21 in its log book record; the
// port is closed and the line waits the pause after a failure before it tries again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "kxdrv32/voice/memory_modem.h"
#include "kxdrv32/voice/tests/engine_line_fixture.h"
#include "platform/serial/tests/counting_port.h"
#include "tools/faxsim/faxsim_client.h"

namespace voice {
namespace {

using kxtest::WaitUntil;

constexpr int kGreetAndRecord = 0x1 | 0x4 | 0x10 | 0x40 | 0x1000;
constexpr int kPortFailureResult = 21;
constexpr int32_t kPauseAfterFailure = 540;
// Bytes of the phase's transfer that crossed the port before the modem goes: well inside it.
constexpr int64_t kBytesIntoThePhase = 3000;
// A line that took the failure for silence asks the dead port thousands of times a second; one
// that ends the session asks it a few times on the way out.
constexpr int kFewLooks = 50;

class LostModemPhases;

// One phase of a session: the line and its job, and the moment the modem goes.
struct Phase {
    const char* name;
    void (*start)(LostModemPhases& test);
    bool (*reached)(LostModemPhases& test);  // true once the phase runs
};

void PrintTo(const Phase& phase, std::ostream* os) { *os << phase.name; }

class LostModemPhases : public voice_test::EngineVoiceLine, public ::testing::WithParamInterface<Phase> {
public:
    // The V.253 modem answers a call with caller ID in voice, plays its greeting and records.
    void AnsweringMachineCall(const kxtest::SettingsRows& more = {}) {
        const std::string greeting = folder_.path() + "/greeting.wav";
        ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + greeting + " synth 1 sine 300:900 vol 0.5").c_str()), 0);
        kxtest::SettingsRows settings = {{"MovraDrv1", "WithoutAonPause", "0"},
                                         {"Receive1", "Rings", "2"},
                                         {"Receive1", "RecTime", "30"},
                                         {"Voice1", "AnswerMode", std::to_string(kGreetAndRecord)},
                                         {"Voice1", "AnswRepl", greeting}};
        settings.insert(settings.end(), more.begin(), more.end());
        Line(settings);
        StartLineThread(ctx_, kCmdWaitForCalls);
        ASSERT_TRUE(Sim().WaitForCommand(model_.callerIdOn, 20000)) << EngineLog();
        modemsim::RingPlan plan;
        plan.rings = 6;
        plan.intervalMs = 2500;
        plan.firstAfterMs = 500;
        plan.withCallerId = true;
        plan.callerId.number = "5551234";
        Sim().Ring(plan);
    }
    bool Recording() { return Sim().WaitForCommand("AT+VRX", 60000) && ReadSince(kBytesIntoThePhase); }

    // The line's script takes the call and talks on the speakerphone for a minute.
    void SpeakerphoneCall() {
        script_ = gEngine.dataFolder + "Service/talk.kxa";
        std::ofstream(script_, std::ios::binary) << "[Start]\n=BEGIN\nSPEAKERPHONE 60 60 40\n";
        AnsweringMachineCall({{"Receive1", "ScriptID", "talk.kxa"},
                              {"Receive1", "ScriptOn", "1"},
                              {"Receive1", "DirectToScript", "1"}});
    }
    // The gains are set and the line listens for the call's events while it talks.
    bool Talking() { return Sim().WaitForCommand("AT+VGS=", 60000) && LookedSince(10); }

    // A memory modem's messages are downloaded into the receive folder: 68 pages in use.
    void MemoryDownload() {
        model_ = voice_test::kVoiceModels[2];
        Line({{"ModemFeatures1", "USROption", "2147483648"}});  // identified as a memory modem
        Sim().SetMemoryImage(std::vector<uint8_t>(4 * modemsim::ModemSim::kMemoryPageBytes, 0x55), 4, 50);
        ctx_->usrSubCommand = kMemoryDownload | kMemoryClear;
        StartLineThread(ctx_, kCmdMemoryModem);
    }
    bool Downloading() { return Sim().WaitForCommand("AT+MTM", 60000) && ReadSince(kBytesIntoThePhase); }

    // A fax machine calls a Class 1 line and sends two long pages.
    void Class1Reception() {
        const std::string remote = folder_.path() + "/remote.tif";
        ASSERT_TRUE(fax::test::WritePatternTiff(remote, 2, 1200));
        FaxLine({"--mode", "call", "--tx", remote}, {});
        gLineJobs.modemInitialize = &fax::test::PrepareBenchModem;
        StartLineThread(ctx_, kCmdWaitForCalls);
    }
    bool ReceivingThePage() { return InPagePhase(fax::kPhaseReceivingPage, [this] { return ports_->BytesRead(); }); }

    // A Class 2 line, its modem set up by the engine, sends two long pages to a fax machine.
    void Class2Send() {
        const std::string document = folder_.path() + "/document.tif";
        ASSERT_TRUE(fax::test::WritePatternTiff(document, 2, 1200));
        FaxLine({"--class", "2", "--rx", folder_.path() + "/remote.tif"}, {{"Modem1", "Class", "2"}});
        ctx_->job.file = document;
        ctx_->job.number = "5551234";
        StartLineThread(ctx_, kCmdSend);
    }
    bool SendingThePage() { return InPagePhase(fax::kPhaseSendingPage, [this] { return ports_->BytesWritten(); }); }

    // A Class 1 line sends two pages; the modem goes when the first is sent, before its
    // post-page message is answered.
    void Class1Send() {
        const std::string document = folder_.path() + "/document.tif";
        ASSERT_TRUE(fax::test::WritePatternTiff(document, 2, 400));
        FaxLine({"--rx", folder_.path() + "/remote.tif"}, {});
        gLineJobs.modemInitialize = &fax::test::PrepareBenchModem;
        ctx_->job.file = document;
        ctx_->job.number = "5551234";
        StartLineThread(ctx_, kCmdSend);
    }
    bool PageSent() {
        return WaitUntil([this] { return ctx_->statusRecord->statusCode == fax::kPhasePageSent || ctx_->threadMode == 0; },
                         std::chrono::seconds(120)) &&
               ctx_->threadMode != 0;
    }

    // The modem goes: its terminal's far end closes.
    void PullTheModem() {
        if (bench_) bench_->Kill();
        else Sim().Vanish();
    }

protected:
    // Line 1 on the simulated voice modem, every port it opens counted.
    void Line(const kxtest::SettingsRows& settings) {
        std::string error;
        modem_ = modemsim::PtyModem::Start(*modemsim::BuiltInModel(model_.model), &error);
        ASSERT_TRUE(modem_) << error;
        ports_ = std::make_unique<platform::testing::CountedComPorts>([this] { return modem_->DevicePath(); });
        StartLine(settings, modem_->DevicePath());
    }
    // Line 1 on the faxsim bench with these options: a fax line, no voice.
    void FaxLine(std::vector<std::string> options, kxtest::SettingsRows settings) {
        bench_ = std::make_unique<faxsim::BenchProcess>();
        options.insert(options.end(), {"--timeout", "200"});
        std::string error;
        ASSERT_TRUE(bench_->Start(options, &error)) << error;
        ports_ = std::make_unique<platform::testing::CountedComPorts>([this] { return bench_->Pty(); });
        settings.insert(settings.begin(), {{"Voice1", "ModemChip", "0"},
                                           {"Voice1", "UseKXFunctions", "0"},
                                           {"MovraDrv1", "pCID", "0"},
                                           {"Receive1", "Rings", "1"},
                                           {"User1", "phone", "ENGINE 1"},
                                           {"User", "HeaderOff", "1"},
                                           {"Send1", "WaitAnswer", "10"}});
        StartLine(settings, bench_->Pty());
    }

    bool LookedSince(int looks) {
        const int from = ports_->Looks();
        return WaitUntil([&] { return ports_->Looks() - from >= looks || ctx_->threadMode == 0; },
                         std::chrono::seconds(60)) &&
               ctx_->threadMode != 0;
    }
    bool ReadSince(int64_t bytes) {
        const int64_t from = ports_->BytesRead();
        return WaitUntil([&] { return ports_->BytesRead() - from >= bytes || ctx_->threadMode == 0; },
                         std::chrono::seconds(60)) &&
               ctx_->threadMode != 0;
    }
    // The line shows the page phase and the page's data have begun to cross the port.
    bool InPagePhase(int phase, const std::function<int64_t()>& bytes) {
        if (!WaitUntil([&] { return ctx_->statusRecord->statusCode == phase || ctx_->threadMode == 0; },
                       std::chrono::seconds(120)))
            return false;
        const int64_t from = bytes();
        return WaitUntil([&] { return bytes() - from >= kBytesIntoThePhase || ctx_->threadMode == 0; },
                         std::chrono::seconds(60)) &&
               ctx_->threadMode != 0;
    }

    void TearDown() override {
        EngineVoiceLine::TearDown();
        if (!script_.empty()) std::filesystem::remove(script_);
    }

    std::unique_ptr<faxsim::BenchProcess> bench_;
    std::unique_ptr<platform::testing::CountedComPorts> ports_;
    std::string script_;
};

TEST_P(LostModemPhases, EndTheSessionAtOnceWithThePortFailure) {
    const Phase& phase = GetParam();
    ASSERT_NO_FATAL_FAILURE(phase.start(*this));
    ASSERT_TRUE(phase.reached(*this)) << EngineLog();
    const int looksBefore = ports_->Looks();
    PullTheModem();
    WaitUntil([&] { return ctx_->threadMode == 0 || ports_->Looks() - looksBefore > 20 * kFewLooks; },
              std::chrono::seconds(60));
    const int looksAfter = ports_->Looks() - looksBefore;
    const bool endedByItself = ctx_->threadMode == 0;
    if (!endedByItself) ctx_->requestWord = kRequestLineClosing;  // ends the test cleanly
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    const std::string log = EngineLog();
    EXPECT_TRUE(endedByItself) << log;
    EXPECT_LT(looksAfter, kFewLooks) << log;
    EXPECT_NE(log.find("Port error: Input/output error"), std::string::npos) << log;
    EXPECT_EQ(ctx_->modem.port, nullptr);
    EXPECT_EQ(ctx_->idleRestartCountdown, kPauseAfterFailure) << log;
    const std::vector<TLogRecord> records = Records();
    ASSERT_FALSE(records.empty()) << log;
    EXPECT_EQ(records.back().Result, kPortFailureResult) << log;
}

const Phase kPhases[] = {
    {"RecordingACallersMessage", [](LostModemPhases& t) { t.AnsweringMachineCall(); },
     [](LostModemPhases& t) { return t.Recording(); }},
    {"TalkingOnTheSpeakerphone", [](LostModemPhases& t) { t.SpeakerphoneCall(); },
     [](LostModemPhases& t) { return t.Talking(); }},
    {"ReceivingAClass1Page", [](LostModemPhases& t) { t.Class1Reception(); },
     [](LostModemPhases& t) { return t.ReceivingThePage(); }},
    {"AwaitingTheAnswerToAClass1Page", [](LostModemPhases& t) { t.Class1Send(); },
     [](LostModemPhases& t) { return t.PageSent(); }},
    {"SendingAClass2Page", [](LostModemPhases& t) { t.Class2Send(); },
     [](LostModemPhases& t) { return t.SendingThePage(); }},
    {"DownloadingAMemoryModemsMessages", [](LostModemPhases& t) { t.MemoryDownload(); },
     [](LostModemPhases& t) { return t.Downloading(); }},
};

INSTANTIATE_TEST_SUITE_P(Sessions, LostModemPhases, ::testing::ValuesIn(kPhases),
                         [](const ::testing::TestParamInfo<Phase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace voice
