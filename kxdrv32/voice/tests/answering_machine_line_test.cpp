// The answering machine through the whole engine: the line thread waits for calls on a simulated
// voice modem behind a pseudo-terminal (each command family: V.253, Rockwell "#", USR "#"), a call
// rings with the caller's number between the rings, the line answers in voice mode, plays its
// greeting, records the caller's message to a wave file, and the session's end writes one incoming
// voice record naming the file and the caller through kxlib. Also: the exchange's caller ID (AON)
// is read after the answer, a caller on the black list is never answered, and the scripts, faxes,
// data calls and keys heard as sound of a voice call (on the V.253 modem).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/voice/spoken_numbers.h"
#include "kxdrv32/voice/tests/engine_line_fixture.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/serial/com_ports.h"
#include "platform/testing/test_env.h"
#include "kxdrv32/fax/tests/session_bench.h"
#include "tools/faxsim/faxsim_client.h"
#include "tools/modemsim/pty_modem.h"

namespace voice {
namespace {

using kxtest::WaitUntil;


std::string Text(const char* field, size_t size) {
    return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
}

bool Shell(const std::string& command) {
    const int r = std::system(command.c_str());
    EXPECT_EQ(r, 0) << command;
    return r == 0;
}


// A one-line engine whose modem is the simulated voice modem, with the real log book writer.
class AnsweringMachine : public voice_test::EngineVoiceLine {
protected:
    // Line 1 on the voice modem (the simulated one, or the one at `device`), answering with
    // `answerMode` after two rings.
    void Line(int answerMode, const kxtest::SettingsRows& settings = {}, const std::string& device = {}) {
        greeting_ = folder_.path() + "/greeting.wav";
        ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + greeting_ + " synth 1 sine 300:900 vol 0.5"));
        kxtest::SettingsRows all = {{"MovraDrv1", "WithoutAonPause", "0"},
                                    {"Receive1", "Rings", "2"},
                                    {"Receive1", "RecTime", "5"},
                                    {"Voice1", "AnswerMode", std::to_string(answerMode)},
                                    {"Voice1", "AnswRepl", greeting_}};
        all.insert(all.end(), settings.begin(), settings.end());
        StartLine(all, device);
    }
    // A fax machine calls with Caller ID (the faxsim bench behind a voice modem's front);
    // `options` say what it does: --tx FILE sends the file, --caller-receives takes a fax.
    void FaxMachineCalls(faxsim::BenchProcess& bench, const std::vector<std::string>& options) {
        std::vector<std::string> all = {"--mode", "call",      "--voice", "--model", "v253-voice", "--caller-id",
                                        "5551234", "--rings", "6",       "--timeout", "200"};
        all.insert(all.end(), options.begin(), options.end());
        std::string error;
        ASSERT_TRUE(bench.Start(all, &error)) << error;
    }
    // The line waits for the call that rings by itself, until its thread ends.
    void AnswerTheCall() {
        StartLineThread(ctx_, kCmdWaitForCalls);
        ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(150))) << EngineLog();
    }

    // Rings with the caller's number between the first two rings.
    void Ring(int rings, const std::string& number) {
        modemsim::RingPlan plan;
        plan.rings = rings;
        plan.intervalMs = 2500;
        plan.firstAfterMs = 1500;
        plan.withCallerId = true;
        plan.callerId.number = number;
        plan.callerId.name = "IVANOV";
        Sim().Ring(plan);
    }
    // Runs one wait for calls to its end; the call rings once the line waits.
    void WaitForOneCall(int rings, const std::string& number) {
        StartLineThread(ctx_, kCmdWaitForCalls);
        ASSERT_TRUE(Sim().WaitForCommand(model_.callerIdOn, 20000)) << EngineLog();
        ringsStarted_ = std::chrono::system_clock::now();
        Ring(rings, number);
        ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(90))) << EngineLog();
        callEnded_ = std::chrono::system_clock::now();
    }
    // The record's start (local time) as a clock time.
    static std::time_t RecordStart(const TLogRecord& r) {
        std::tm t{};
        t.tm_year = r.Start.Year - 1900;
        t.tm_mon = r.Start.Month - 1;
        t.tm_mday = r.Start.Day;
        t.tm_hour = r.Start.Hour;
        t.tm_min = r.Start.Minute;
        t.tm_sec = r.Start.Second;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    // The line sends a voice message of `seconds` to 5551234, where the exchange's ring-back comes
    // twice and then a voice says hello and listens; the message file, once the line is idle.
    // `prepare` runs on the line before it sends.
    std::string SendVoiceMessageToAVoice(const kxtest::SettingsRows& settings, double seconds,
                                         const std::function<void()>& prepare = {}) {
        kxtest::SettingsRows all = {{"Voice1", "VoiceSend", "3"}, {"Send1", "WaitAnswer", "20"}};
        all.insert(all.end(), settings.begin(), settings.end());
        Line(0x1 | 0x2 | 0x1000, all);
        const std::string message = folder_.path() + "/message.wav";
        EXPECT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + message + " synth " + std::to_string(seconds) +
                          " sine 250:2500 vol 0.6"));
        std::vector<int16_t> hello = voice_test::Speech(8000);
        hello.resize(std::min<size_t>(hello.size(), 9600));
        Sim().SetCallerAudio(voice::test::Join({voice::test::CadencedTone(425, 0, -15, 1000, 4000, 2), hello}));
        Sim().SetDialResult("OK");
        ctx_->job.file = message;
        ctx_->job.number = "5551234";
        if (prepare) prepare();
        StartLineThread(ctx_, kCmdSend);
        EXPECT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(90))) << EngineLog();
        return message;
    }

    // The caller's side makes itself heard while a greeting of 4 s plays (a DLE code of the modem:
    // 'c' a fax calling tone, 'e' a data modem); the modem answers the next ATA with CONNECT.
    void ToneDuringTheGreeting(char dle) {
        ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + greeting_ + " synth 4 sine 500 vol 0.5"));
        Sim().SetAnswerResult("CONNECT");
        std::thread tone([&] {
            if (Sim().WaitForCommand("AT+VTX", 30000)) Sim().SendDle(dle, 500);
        });
        WaitForOneCall(6, "5551234");
        tone.join();
    }
    std::vector<std::string> ReceivedFiles() const { return kxtest::FilesIn(received_); }
    // The one-second greeting reached the line, and the caller's message of five seconds is in the
    // log book with a normal end.
    void ExpectGreetingAndMessage(const std::string& log) {
        EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 8000.0, 400.0) << "the greeting's one second";
        std::vector<std::string> files = ReceivedFiles();
        ASSERT_EQ(files.size(), 1u) << log;
        EXPECT_NEAR(SoxSeconds(files[0]), 5.0, 0.5) << log;
        std::vector<TLogRecord> records = Records();
        ASSERT_EQ(records.size(), 1u) << log;
        EXPECT_EQ(records[0].Result, 0) << log;
    }
    // The line answers with the script `script` (its BEGIN waits for a key; key 1 plays one.wav
    // of half a second); the caller sends the key 1 only as sound, and the script hears it.
    void KeyOneHeardAsSound(const std::string& script, int answerMode, const std::string& dialSoftDetect) {
        const std::string service = gEngine.dataFolder + "Service/";
        std::ofstream(service + "keys.kxa", std::ios::binary) << script;
        ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "one.wav synth 0.5 sine 700 vol 0.5"));
        Line(answerMode, {{"Receive1", "ScriptID", "keys.kxa"},
                          {"Receive1", "ScriptOn", "1"},
                          {"Receive1", "DirectToScript", "1"},
                          {"Snoop1", "DialSoftDetect", dialSoftDetect}});
        Sim().SetCallerAudio(voice::test::Join(
            {voice::test::Silence(700), voice::test::DtmfDigits("1"), voice::test::Silence(1500)}));
        WaitForOneCall(6, "5551234");
        const std::string log = EngineLog();
        EXPECT_NE(log.find("Soft Tone Digit 1"), std::string::npos) << log;
        EXPECT_NE(log.find("one.wav\" is transmitting"), std::string::npos) << log;
        EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 4000.0, 400.0) << "the menu item's file";
        std::filesystem::remove(service + "keys.kxa");
        std::filesystem::remove(service + "one.wav");
    }

    std::string greeting_;
    std::chrono::system_clock::time_point ringsStarted_, callEnded_;
};

constexpr int kGreetAndRecord = 0x1 | 0x4 | 0x10 | 0x40 | 0x1000;  // DLE events of the modem

void SetShortString(uint8_t* field, const char* text) {
    field[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(field + 1, text, field[0]);
}

// The phonebooks of the test: 5551234 is Petrov Ivan in an ordinary book, on no list.
int32_t PhonebookSearch(const char* number, char* bookPath, TAbonRecord* record, int32_t listMode) {
    if (listMode != 0 || std::string(number) != "[5551234]") return -1;
    std::strcpy(bookPath, "/books/friends.bkx");
    *record = TAbonRecord{};
    SetShortString(record->LastName, "Petrov");
    SetShortString(record->FirstName, "Ivan");
    SetShortString(record->Company, "Zavod");
    return 0;
}

// The calls every voice modem family answers.
class AnsweringMachineOnEveryModem : public AnsweringMachine,
                                     public ::testing::WithParamInterface<voice_test::VoiceModel> {
protected:
    void SetUp() override {
        AnsweringMachine::SetUp();
        model_ = GetParam();
    }
};

TEST_P(AnsweringMachineOnEveryModem, ACallerWithCallerIdHearsTheGreetingAndLeavesAMessageInTheLogBook) {
    gLibraries.searchAbonent = &PhonebookSearch;
    // The caller is also spoken on the PC, beside the call.
    Line(kGreetAndRecord, {{"Voice1", "SpeakAon", "1"}});
    // The caller speaks as soon as the recording starts, longer than the line records.
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    std::string shownNumber;
    std::thread watch([&] {
        // Until the number shows, or the line's thread has run and ended (it may not have begun yet).
        bool ran = false;
        WaitUntil([&] {
            shownNumber = Text(ctx_->statusRecord->phoneNumber, sizeof ctx_->statusRecord->phoneNumber);
            ran = ran || ctx_->threadMode != 0;
            return !shownNumber.empty() || (ran && ctx_->threadMode == 0);
        }, std::chrono::seconds(60));
    });
    WaitForOneCall(6, "5551234");
    watch.join();
    const std::string log = EngineLog();
    if (std::getenv("KX_SHOW_LOG")) std::fprintf(stderr, "%s\n", log.c_str());
    EXPECT_EQ(shownNumber, "[5551234]") << log;
    EXPECT_NE(log.find("Speaking number started 5551234, d=322, f=%0 [5551234]"), std::string::npos) << log;

    // The greeting reached the line.
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 8000.0, 400.0) << log;

    // One message of five seconds.
    std::vector<std::string> files = ReceivedFiles();
    ASSERT_EQ(files.size(), 1u) << log;
    EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".wav");
    EXPECT_NEAR(SoxSeconds(files[0]), 5.0, 0.5) << log;

    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    const TLogRecord& r = records[0];
    EXPECT_EQ(r.Flags & kLogFlagOutgoing, 0) << "an incoming record";
    EXPECT_NE(r.Flags & kLogFlagAutoAnswer, 0);
    EXPECT_NE(r.Flags & kLogFlagNew, 0);
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(Text(r.FileName, sizeof r.FileName), files[0]);
    EXPECT_EQ(Text(r.Phone, sizeof r.Phone), "[5551234]");
    EXPECT_NEAR(r.Pages | (r.Pages2 << 16), 50, 5) << "the message's length in tenths of a second";
    // The record's time is the call's: from the answer after the second ring (4 s after the rings
    // began) to the end, not the wait before it.
    const std::time_t answered = std::chrono::system_clock::to_time_t(ringsStarted_) + 4;
    const std::time_t ended = std::chrono::system_clock::to_time_t(callEnded_);
    const std::time_t start = RecordStart(r);
    EXPECT_GE(start, answered - 1) << log;
    EXPECT_LE(start + r.DurationMin * 60 + r.DurationSec, ended + 1) << log;
    // The caller's phonebook record, found beside the call, names the caller.
    EXPECT_EQ(Text(r.Addressee, sizeof r.Addressee), "Petrov Ivan (IVANOV)");
    EXPECT_EQ(Text(r.Destination, sizeof r.Destination), "Zavod");
}

TEST_F(AnsweringMachine, AFaxCallingToneDuringTheGreetingSwitchesTheCallToFaxReception) {
    Line(kGreetAndRecord | 0x20, {{"Modem1", "WaitConnect", "6"}});
    ASSERT_NO_FATAL_FAILURE(ToneDuringTheGreeting('c'));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Fax calling tone during the greeting"), std::string::npos) << log;
    // Voice mode, the greeting, then the fax class and the fax receiver's answer.
    const std::vector<std::string> commands = Sim().Commands();
    auto after = [&](std::vector<std::string>::const_iterator from, const std::string& command) {
        return std::find(from, commands.end(), command);
    };
    auto play = after(commands.begin(), "AT+VTX");
    ASSERT_NE(play, commands.end()) << log;
    auto faxClass = after(play, "AT&K3+FCLASS=1");  // the profile's class command
    ASSERT_NE(faxClass, commands.end()) << log;
    EXPECT_NE(after(faxClass, "ATA"), commands.end()) << log;
    EXPECT_FALSE(Sim().WaitForCommand("AT+VRX", 10)) << "no message is recorded";
    EXPECT_TRUE(ReceivedFiles().empty());
}

// The exchange's caller ID (AON): the line answers after its rings, captures the exchange's burst
// on the voice modem, reads the number, shows it and gives it to the message's record.
TEST_P(AnsweringMachineOnEveryModem, TheExchangesCallerIdIsReadAfterTheAnswer) {
    Line(kGreetAndRecord, {{"MovraDrv1", "pCID", "0"},
                           {"MovraDrv1", "AonTime2", "0"},
                           {"MovraDrv1", "AonTime3", "1100"},
                           {"MovraDrv1", "AonQuality", std::to_string(model_.formatRow)}});
    Sim().SetCallerAudio(voice::test::Join({voice::test::Silence(60),
                                            voice::test::AonBurst("S37654321S37654321S37654321", -12),
                                            voice::test::Sox("6 sine 400:1200 vol 0.5")}));
    StartLineThread(ctx_, kCmdWaitForCalls);
    ASSERT_TRUE(Sim().WaitForCommand("ATM1L3S7=30", 20000)) << EngineLog();
    modemsim::RingPlan plan;
    plan.rings = 4;
    plan.intervalMs = 2500;
    plan.firstAfterMs = 1500;
    Sim().Ring(plan);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(90))) << EngineLog();
    const std::string log = EngineLog();
    EXPECT_NE(log.find("AON: [1234567]"), std::string::npos) << log;
    EXPECT_EQ(Text(ctx_->statusRecord->phoneNumber, sizeof ctx_->statusRecord->phoneNumber), "[1234567]") << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "[1234567]");
    EXPECT_EQ(ReceivedFiles().size(), 1u) << log;
}

// The line's greeting file is gone: the line does not take the call (the caller would hear
// silence and be put back on hook), and the call's record names the file with the result.
TEST_P(AnsweringMachineOnEveryModem, AMissingGreetingLeavesTheCallUnansweredAndTheRecordNamesIt) {
    const std::string missing = folder_.path() + "/gone.wav";
    Line(kGreetAndRecord, {{"Voice1", "AnswRepl", missing}});
    WaitForOneCall(3, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Greeting \"" + missing + "\" not found"), std::string::npos) << log;
    EXPECT_NE(log.find("rr 61 (" + missing + ") -"), std::string::npos) << log;
    for (const std::string& command : Sim().Commands()) {
        EXPECT_EQ(command.find("VLS=1"), std::string::npos) << command;
        EXPECT_NE(command, "ATA");
        EXPECT_EQ(command.find("VTX"), std::string::npos) << command;
    }
    EXPECT_TRUE(ReceivedFiles().empty());
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 61) << log;
    EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "[5551234]");
    EXPECT_EQ(std::string(records[0].Comment, records[0].CommentLength), missing);
}

INSTANTIATE_TEST_SUITE_P(Modems, AnsweringMachineOnEveryModem, ::testing::ValuesIn(voice_test::kVoiceModels),
                         voice_test::VoiceModelName);

// A fax machine calls: the voice front of the faxsim bench hears its calling tone while the
// greeting plays, the line goes to fax reception and the fax machine's page arrives.
TEST_F(AnsweringMachine, AFaxMachineThatCallsIsHeardDuringTheGreetingAndItsFaxArrives) {
    faxsim::TempFolder pages;
    const std::string sent = pages.File("remote.tif");
    ASSERT_TRUE(fax::test::WritePatternTiff(sent, 1, 1200));
    faxsim::BenchProcess bench;
    ASSERT_NO_FATAL_FAILURE(FaxMachineCalls(bench, {"--tx", sent}));
    Line(kGreetAndRecord | 0x20, {}, bench.Pty());
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + greeting_ + " synth 8 sine 500 vol 0.5"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheCall());
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Fax calling tone during the greeting"), std::string::npos) << log;
    auto result = bench.WaitResult(20000);
    ASSERT_TRUE(result) << log;
    EXPECT_EQ(result->Number("pages_tx"), 1) << log;
    std::vector<std::string> files = ReceivedFiles();
    ASSERT_EQ(files.size(), 1u) << log;
    EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".tif");
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 0) << log;
    EXPECT_EQ(Text(records[0].FileName, sizeof records[0].FileName), files[0]);
    EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "[5551234]") << log;
}

// A line that answers straight with its script: the script's START section plays its prompt and
// the call ends with the script's record.
TEST_F(AnsweringMachine, TheLinesScriptTakesTheCallAtOnce) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "hello.kxa", std::ios::binary) << "[Start]\n=BEGIN\nPLAY prompt.wav 0\n";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "prompt.wav synth 0.8 sine 700 vol 0.5"));
    Line(kGreetAndRecord, {{"Receive1", "ScriptID", "hello.kxa"},
                           {"Receive1", "ScriptOn", "1"},
                           {"Receive1", "DirectToScript", "1"}});
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("prompt.wav"), std::string::npos) << log;
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 6400.0, 400.0) << "the prompt, not the greeting";
    EXPECT_TRUE(ReceivedFiles().empty());
    std::vector<TLogRecord> records = Records();
    ASSERT_FALSE(records.empty()) << log;
    EXPECT_EQ(Text(records.back().Phone, sizeof records.back().Phone), "[5551234]");
    EXPECT_NE(records.back().Flags2 & (1u << 25), 0u) << "the script ran the call";
    std::filesystem::remove(service + "hello.kxa");
    std::filesystem::remove(service + "prompt.wav");
}

// A script that loops without ever waiting on the line is ended by its limit of operations, and
// the call's record says so with the script's code 83, not a normal end.
TEST_F(AnsweringMachine, AScriptEndedByItsLimitOfOperationsIsRecordedWithItsCode) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "loop.kxa", std::ios::binary)
        << "[Start]\n=BEGIN\nINFO a\nGOTO Other\n[Other]\n=BEGIN\nSET_VAR %2 x\nGOTO Start\n";
    Line(kGreetAndRecord, {{"Receive1", "ScriptID", "loop.kxa"},
                           {"Receive1", "ScriptOn", "1"},
                           {"Receive1", "DirectToScript", "1"}});
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("operations without waiting on the line"), std::string::npos) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 83) << log;
    EXPECT_NE(records[0].Flags2 & (1u << 25), 0u) << "the script ran the call";
    std::filesystem::remove(service + "loop.kxa");
}

// A voice message: the line calls, follows the call until a voice answers, and plays the message;
// the log book holds the outgoing record naming the message.
TEST_F(AnsweringMachine, AVoiceMessageIsPlayedToTheVoiceThatAnswers) {
    const std::string message = SendVoiceMessageToAVoice({}, 1.5);
    const std::string log = EngineLog();
    EXPECT_EQ(Sim().Dialled(), "5551234") << log;
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 12000.0, 600.0) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_NE(records[0].Flags & kLogFlagOutgoing, 0);
    EXPECT_EQ(records[0].Result, 0) << log;
    EXPECT_EQ(Text(records[0].FileName, sizeof records[0].FileName), message);
}

// A scheduled job forwarding a received message plays the message its log book record names,
// announced, and listens for no answer after it.
TEST_F(AnsweringMachine, AForwardedMessageIsPlayedAsItsLogBookRecordHasIt) {
    const std::string logged = folder_.path() + "/logged.wav";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + logged + " synth 2 sine 350:1500 vol 0.6"));
    TLogRecord received{};
    received.Flags = kLogFlagAutoAnswer | kLogFlagNew;
    std::strncpy(received.FileName, platform::Utf8ToCp1251(logged).c_str(), sizeof received.FileName - 1);
    std::strcpy(received.Phone, "[4957776655]");
    received.Start = {2026, 3, 7, 9, 5, 0};
    ASSERT_NE(gLibraries.writeReport(&received), -1);
    // The words the announcement is made of: a short tone each.
    const std::string service = gEngine.dataFolder + "Service/";
    const std::string word = folder_.path() + "/word.wav";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + word + " synth 0.05 sine 700 vol 0.4"));
    std::filesystem::copy_file(word, service + "num.wav", std::filesystem::copy_options::overwrite_existing);
    for (const std::string& w : SpokenWordNames())
        std::filesystem::copy_file(word, service + w + ".wav", std::filesystem::copy_options::overwrite_existing);
    std::vector<TLogRecord> before = Records();
    ASSERT_EQ(before.size(), 1u);
    SendVoiceMessageToAVoice({}, 1, [&] {
        ctx_->job.kind = kKindScheduled;
        ctx_->scheduleJob.detail.options = 1;
        ctx_->scheduleJob.detail.logSerial = static_cast<uint32_t>(before[0].Serial);
    });
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Announcement:  $(09:05) %0 [4957776655]"), std::string::npos) << log;
    EXPECT_NE(log.find("\"" + logged + "\" is transmitting"), std::string::npos) << log;
    // The record's message of 2 s, not the job's file of 1 s.
    EXPECT_GE(static_cast<double>(Sim().PlayedSamples().size()), 15400.0) << log;
    int64_t lastPlay = -1, listened = -1;
    for (const modemsim::TranscriptEntry& e : Sim().Transcript()) {
        if (e.dir != '>') continue;
        if (e.text.find("VTX") != std::string::npos) lastPlay = e.ms;
        if (e.text.find("VRX") != std::string::npos) listened = e.ms;
    }
    EXPECT_LT(listened, lastPlay) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 2u) << log;
    EXPECT_EQ(records[1].Result, 0) << log;
}

// After the message the answer is heard for the line's DownerAnalisTime (x 9 / 5 ticks).
TEST_F(AnsweringMachine, TheAnswerToAVoiceMessageIsHeardForTheLinesListeningTime) {
    SendVoiceMessageToAVoice({{"Voice1", "DownerAnalisTime", "60"}}, 1);
    const std::string log = EngineLog();
    // The last voice receive is the listening: 108 ticks, about 5.9 s (the default 45, 2.5 s).
    int64_t started = -1, ended = -1;
    std::string transcript;
    for (const modemsim::TranscriptEntry& e : Sim().Transcript()) {
        transcript += std::to_string(e.ms) + " " + e.dir + " " + e.text + "\n";
        if (e.dir == '>' && e.text.find("VRX") != std::string::npos) started = e.ms, ended = -1;
        if (started >= 0 && ended < 0 && e.dir == '!') ended = e.ms;
    }
    ASSERT_GE(started, 0) << transcript;
    EXPECT_GE(ended - started, 5500) << transcript;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 0) << log;
}

// The main program's record command: the line's sound goes into a new message of the log book,
// for the message length.
TEST_F(AnsweringMachine, TheRecordCommandRecordsTheLineIntoANewMessage) {
    Line(0x1 | 0x2 | 0x1000, {{"Receive1", "RecTime", "2"}});
    Sim().SetCallerAudio(voice_test::Speech(8000));
    StartLineThread(ctx_, kCmdRecord);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(60))) << EngineLog();
    const std::string log = EngineLog();
    EXPECT_TRUE(Sim().WaitForCommand("AT+VRX", 10)) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 0) << log;
    const std::string file = Text(records[0].FileName, sizeof records[0].FileName);
    EXPECT_EQ(file.rfind(received_, 0), 0u) << file;
    EXPECT_NEAR(SoxSeconds(file), 2.0, 0.6) << log;
}

// A script as a voice message: it runs on the called party once a voice answers.
TEST_F(AnsweringMachine, AScriptSentAsAVoiceMessageRunsOnTheCalledParty) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "notice.kxa", std::ios::binary) << "[Start]\n=BEGIN\nPLAY notice.wav 0\n";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "notice.wav synth 0.8 sine 700 vol 0.5"));
    Line(0x1 | 0x2 | 0x1000, {{"Voice1", "VoiceSend", "3"}, {"Send1", "WaitAnswer", "20"}});
    std::vector<int16_t> hello = voice_test::Speech(8000);
    hello.resize(std::min<size_t>(hello.size(), 9600));
    Sim().SetCallerAudio(voice::test::Join({voice::test::CadencedTone(425, 0, -15, 1000, 4000, 2), hello}));
    Sim().SetDialResult("OK");
    ctx_->job.file = service + "notice.kxa";
    ctx_->job.number = "5551234";
    StartLineThread(ctx_, kCmdSend);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(90))) << EngineLog();
    const std::string log = EngineLog();
    EXPECT_NE(log.find("notice.wav"), std::string::npos) << log;
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 6400.0, 400.0) << log;
    std::filesystem::remove(service + "notice.kxa");
    std::filesystem::remove(service + "notice.wav");
}

// A script sends a document to the caller's fax machine on the voice call: the modem leaves
// voice mode and calls on the line it holds; the caller's machine (spandsp's T.30 behind the
// voice front) answers and receives the pages. The fax is the script's last step: the call ends
// with the fax's result.
TEST_F(AnsweringMachine, AScriptSendsAFaxToTheCallersMachineOnTheVoiceCall) {
    const std::string service = gEngine.dataFolder + "Service/";
    const std::string document = service + "price.tif";
    ASSERT_TRUE(fax::test::WritePatternTiff(document, 2, 1200));
    std::ofstream(service + "fax.kxa", std::ios::binary) << "[Start]\n=BEGIN\nSEND price.tif\n";
    faxsim::TempFolder pages;
    const std::string received = pages.File("caller.tif");
    faxsim::BenchProcess bench;
    ASSERT_NO_FATAL_FAILURE(FaxMachineCalls(bench, {"--caller-receives", "--rx", received}));
    Line(kGreetAndRecord, {{"Receive1", "ScriptID", "fax.kxa"}, {"Receive1", "ScriptOn", "1"},
                           {"Receive1", "DirectToScript", "1"}},
         bench.Pty());
    ASSERT_NO_FATAL_FAILURE(AnswerTheCall());
    const std::string log = EngineLog();
    auto result = bench.WaitResult(20000);
    ASSERT_TRUE(result) << log;
    EXPECT_EQ(result->Number("completion"), 0) << result->Text("text") << log;
    EXPECT_EQ(result->Number("pages_rx"), 2) << log;
    const std::vector<std::string> reports = bench.ReportLines();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "CALL fax send after voice"), reports.end());
    ASSERT_EQ(fax::test::TiffPageCount(received), 2);
    for (int page = 1; page <= 2; ++page)  // each page below the header line
        EXPECT_GT(fax::test::HeaderBandRows(fax::test::ReadTiffPage(received, page), fax::test::ReadTiffPage(document, page)), 0)
            << "page " << page;
    std::vector<TLogRecord> records = Records();
    ASSERT_FALSE(records.empty()) << log;
    EXPECT_EQ(records.back().Result, 0) << log;
    EXPECT_EQ(Text(records.back().Phone, sizeof records.back().Phone), "[5551234]");
    std::filesystem::remove(service + "fax.kxa");
    std::filesystem::remove(document);
}

// A script takes the caller's fax on the voice call and goes on in voice mode: the fax has its
// own record, then the script's prompt is played on the same call.
TEST_F(AnsweringMachine, AScriptTakesTheCallersFaxAndGoesOnInVoice) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "take.kxa", std::ios::binary) << "[Start]\n=BEGIN\nRECEIVE *\nPLAY thanks.wav 0\n";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "thanks.wav synth 0.8 sine 700 vol 0.5"));
    faxsim::TempFolder pages;
    const std::string sent = pages.File("remote.tif");
    ASSERT_TRUE(fax::test::WritePatternTiff(sent, 1, 1200));
    faxsim::BenchProcess bench;
    ASSERT_NO_FATAL_FAILURE(FaxMachineCalls(bench, {"--tx", sent}));
    Line(kGreetAndRecord | 0x20, {{"Receive1", "ScriptID", "take.kxa"}, {"Receive1", "ScriptOn", "1"},
                                  {"Receive1", "DirectToScript", "1"}},
         bench.Pty());
    ASSERT_NO_FATAL_FAILURE(AnswerTheCall());
    const std::string log = EngineLog();
    auto result = bench.WaitResult(20000);
    ASSERT_TRUE(result) << log;
    EXPECT_EQ(result->Number("pages_tx"), 1) << log;
    std::vector<std::string> files = ReceivedFiles();
    ASSERT_EQ(files.size(), 1u) << log;
    EXPECT_EQ(fax::test::ReadTiffPage(files[0], 1), fax::test::ReadTiffPage(sent, 1));
    // Back in voice mode after the fax, and the prompt played.
    const std::vector<std::string> reports = bench.ReportLines();
    auto faxAnswer = std::find(reports.begin(), reports.end(), "CALL fax answer after voice");
    ASSERT_NE(faxAnswer, reports.end()) << log;
    EXPECT_NE(std::find(faxAnswer, reports.end(), "CALL voice class"), reports.end()) << log;
    EXPECT_NE(log.find("thanks.wav"), std::string::npos) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_GE(records.size(), 2u) << log;
    EXPECT_EQ(Text(records[0].FileName, sizeof records[0].FileName), files[0]) << "the fax's own record";
    EXPECT_EQ(records[0].Result, 0);
    std::filesystem::remove(service + "take.kxa");
    std::filesystem::remove(service + "thanks.wav");
}

// The script hands the caller to the user's speakerphone for two seconds, then goes on in voice
// mode with its prompt.
TEST_F(AnsweringMachine, TheScriptsSpeakerphoneTalksThenTheScriptGoesOn) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "talk.kxa", std::ios::binary) << "[Start]\n=BEGIN\nSPEAKERPHONE 2 60 40\nPLAY thanks.wav 0\n";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "thanks.wav synth 0.8 sine 700 vol 0.5"));
    Line(kGreetAndRecord, {{"Receive1", "ScriptID", "talk.kxa"}, {"Receive1", "ScriptOn", "1"},
                           {"Receive1", "DirectToScript", "1"}});
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Time is over"), std::string::npos) << log;
    const std::vector<std::string> commands = Sim().Commands();
    auto gains = std::find_if(commands.begin(), commands.end(),
                              [](const std::string& c) { return c.rfind("AT+VGS=", 0) == 0; });
    ASSERT_NE(gains, commands.end()) << log;
    EXPECT_EQ(*gains, "AT+VGS=153;+VGM=102") << "the script's volumes, 60 and 40 percent";
    EXPECT_NE(std::find(gains, commands.end(), "AT+VTX"), commands.end()) << "the prompt after the conversation";
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 6400.0, 400.0) << log;
    std::filesystem::remove(service + "talk.kxa");
    std::filesystem::remove(service + "thanks.wav");
}

// A data modem calls: its tone during the greeting hands the call to data mode, the modem answers
// as a data modem, and with no data application on this system the call is put back on hook with
// the hand-off's failure code.
TEST_F(AnsweringMachine, ADataModemsToneHandsTheCallToDataMode) {
    Line(kGreetAndRecord, {{"Receive1", "HandoffParam", "1"}});
    ASSERT_NO_FATAL_FAILURE(ToneDuringTheGreeting('e'));
    const std::string log = EngineLog();
    const std::vector<std::string> commands = Sim().Commands();
    auto play = std::find(commands.begin(), commands.end(), "AT+VTX");
    ASSERT_NE(play, commands.end()) << log;
    auto data = std::find(play, commands.end(), "AT+FCLASS=0");
    ASSERT_NE(data, commands.end()) << log;
    EXPECT_NE(std::find(data, commands.end(), "ATA"), commands.end()) << log;
    EXPECT_NE(log.find("Handoff"), std::string::npos) << log;
    EXPECT_FALSE(Sim().WaitForCommand("AT+VRX", 10)) << "no message is recorded";
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 114) << log;
}

// A script message reaches a fax machine: the script's SENDFAX block runs (the modem goes to the
// fax class and calls on the line it holds) after the call so far got its own record.
TEST_F(AnsweringMachine, AScriptMessageToAFaxMachineRunsItsSendFaxBlock) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "offer.kxa", std::ios::binary)
        << "[Start]\n=BEGIN\nPLAY notice.wav 0\n=SENDFAX\nSEND offer.tif\n";
    ASSERT_TRUE(fax::test::WritePatternTiff(service + "offer.tif", 1, 400));
    Line(0x1 | 0x2 | 0x1000, {{"Voice1", "VoiceSend", "3"}, {"Send1", "WaitAnswer", "20"}});
    // The called party: the exchange's ring-back twice, then a fax machine's answer tone.
    Sim().SetCallerAudio(voice::test::Join({voice::test::CadencedTone(425, 0, -15, 1000, 4000, 2),
                                            voice::test::Sox("4 sine 2100 vol 0.3")}));
    Sim().SetDialResult("OK");
    ctx_->job.file = service + "offer.kxa";
    ctx_->job.number = "5551234";
    StartLineThread(ctx_, kCmdSend);
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }, std::chrono::seconds(120))) << EngineLog();
    const std::string log = EngineLog();
    EXPECT_NE(log.find("A fax machine answered: the script's SENDFAX block"), std::string::npos) << log;
    const std::vector<std::string> commands = Sim().Commands();
    auto faxClass = std::find(commands.begin(), commands.end(), "AT&K3+FCLASS=1");
    ASSERT_NE(faxClass, commands.end()) << log;
    EXPECT_NE(std::find(faxClass, commands.end(), "ATX3D"), commands.end()) << log;
    EXPECT_EQ(Sim().PlayedSamples().size(), 0u) << "the voice part is not played to a fax machine";
    std::vector<TLogRecord> records = Records();
    ASSERT_GE(records.size(), 1u) << log;
    EXPECT_NE(records[0].Flags & kLogFlagOutgoing, 0);
    std::filesystem::remove(service + "offer.kxa");
    std::filesystem::remove(service + "offer.tif");
}

// The V.253 and the Rockwell "#" families, with the command that starts a playback.
struct VoiceFamily {
    voice_test::VoiceModel model;
    const char* playCommand;
};
const VoiceFamily kVoiceFamilies[] = {{voice_test::kVoiceModels[0], "AT+VTX"}, {voice_test::kVoiceModels[1], "AT#VTX"}};
void PrintTo(const VoiceFamily& family, std::ostream* os) { *os << family.model.model; }
std::string VoiceFamilyName(const ::testing::TestParamInfo<VoiceFamily>& info) {
    std::string name = info.param.model.model;
    std::erase(name, '-');
    return name;
}

class AnsweringMachineOnBothFamilies : public AnsweringMachine, public ::testing::WithParamInterface<VoiceFamily> {
protected:
    void SetUp() override {
        AnsweringMachine::SetUp();
        model_ = GetParam().model;
    }
    // The caller types `keys` one second into a greeting of four seconds.
    void KeysDuringTheGreeting(const std::string& keys) {
        ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + greeting_ + " synth 4 sine 500 vol 0.5"));
        std::thread typing([&] {
            if (Sim().WaitForCommand(GetParam().playCommand, 30000)) Sim().SendDtmf(keys, 1000, 200);
        });
        WaitForOneCall(6, "5551234");
        typing.join();
    }
};

// A key command typed during the greeting of a line with a script is the script's command: the
// keys before the terminator of the START section's MODE line choose the command block.
TEST_P(AnsweringMachineOnBothFamilies, AKeyCommandTypedDuringTheGreetingRunsThatCommandOfTheScript) {
    const std::string service = gEngine.dataFolder + "Service/";
    std::ofstream(service + "menu.kxa", std::ios::binary)
        << "[Start]\n=MODE #\n=BEGIN\nPLAY begin.wav 0\n=2\nPLAY two.wav 0\n";
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "begin.wav synth 0.3 sine 700 vol 0.5"));
    ASSERT_TRUE(Shell("sox -n -r 8000 -b 16 -c 1 " + service + "two.wav synth 0.6 sine 900 vol 0.5"));
    Line(kGreetAndRecord, {{"Receive1", "ScriptID", "menu.kxa"}, {"Receive1", "ScriptOn", "1"}});
    ASSERT_NO_FATAL_FAILURE(KeysDuringTheGreeting("2#"));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("\"" + service + "two.wav\" is transmitting"), std::string::npos) << log;
    EXPECT_EQ(log.find("begin.wav"), std::string::npos) << log;
    EXPECT_TRUE(ReceivedFiles().empty()) << "the command ran instead of the recording";
    std::filesystem::remove(service + "menu.kxa");
    std::filesystem::remove(service + "begin.wav");
    std::filesystem::remove(service + "two.wav");
}

// Plain answering (no script) with the answer mode's '*' bit: the '*' key ends the greeting and the
// message is recorded at once.
TEST_P(AnsweringMachineOnBothFamilies, TheStarKeyEndsAPlainGreeting) {
    Line(kGreetAndRecord | 0x4000, {{"Voice1", "UseAbortPlay", "1"}});
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    ASSERT_NO_FATAL_FAILURE(KeysDuringTheGreeting("*"));
    std::string log = EngineLog();
    EXPECT_LT(static_cast<double>(Sim().PlayedSamples().size()), 8000.0 * 2.5) << "the greeting was cut short" << log;
    EXPECT_EQ(ReceivedFiles().size(), 1u) << log;
}

// Without a script a key command is no command: the greeting plays on and the message is recorded.
TEST_P(AnsweringMachineOnBothFamilies, AKeyCommandDuringAPlainGreetingIsNoCommand) {
    Line(kGreetAndRecord, {{"Voice1", "UseAbortPlay", "1"}});
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    ASSERT_NO_FATAL_FAILURE(KeysDuringTheGreeting("5#"));
    const std::string log = EngineLog();
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 32000.0, 800.0) << "the whole greeting" << log;
    EXPECT_EQ(ReceivedFiles().size(), 1u) << "the message was recorded" << log;
}

// The script's own option hears the keys in the sound, on a line whose settings hear none.
TEST_P(AnsweringMachineOnBothFamilies, TheScriptsSoftToneOptionAloneHearsAKeySentOnlyAsSound) {
    KeyOneHeardAsSound("[Start]\n=MODE 1\n=BEGIN\nSET_OPTION SoftToneDetection_On\nWAIT_CMD 6 0\n=1\nPLAY one.wav 0\n",
                       kGreetAndRecord, "0");
}

// The caller speaks for three seconds and then stays on the line in silence: with a silence length
// of 5 s the recording ends 5 s after the voice, and the message keeps the voice, not the silence
// (the silence less half a second is cut off its end).
TEST_P(AnsweringMachineOnBothFamilies, SilenceAfterSpeechEndsTheMessageAfterItsSetLength) {
    Line(kGreetAndRecord | 0x800, {{"Receive1", "RecTime", "30"}, {"MovraDrv1", "SilenceLen", "5"}});
    Sim().SetCallerAudio(voice::test::Join({voice::test::Sox("3 sine 400:1200 vol 0.5"), voice::test::Silence(20000)}));
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Soft Silence"), std::string::npos) << log;
    std::vector<std::string> files = ReceivedFiles();
    ASSERT_EQ(files.size(), 1u) << log;
    const double seconds = SoxSeconds(files[0]);
    EXPECT_GT(seconds, 2.5) << log;
    EXPECT_LT(seconds, 4.6) << "the silence stayed in the message" << log;
}

INSTANTIATE_TEST_SUITE_P(Families, AnsweringMachineOnBothFamilies, ::testing::ValuesIn(kVoiceFamilies), VoiceFamilyName);

// The phonebooks of the test: the caller 5551234 is on the black list.
int32_t BlackListSearch(const char* number, char* bookPath, TAbonRecord* record, int32_t listMode) {
    if (listMode != 1 || std::string(number) != "[5551234]") return -1;
    std::strcpy(bookPath, "/books/black.bkx");
    *record = TAbonRecord{};
    return 1;
}

TEST_F(AnsweringMachine, ACallerOnTheBlackListRingsButIsNeverAnswered) {
    gLibraries.searchAbonent = &BlackListSearch;
    Line(kGreetAndRecord, {{"Voice", "FilterMode", "1"}});
    WaitForOneCall(3, "5551234");
    const std::string log = EngineLog();
    EXPECT_FALSE(Sim().WaitForCommand("AT+VLS=1", 10)) << log;
    EXPECT_FALSE(Sim().WaitForCommand("ATA", 10)) << log;
    EXPECT_NE(log.find("Detected RING 3 of 99"), std::string::npos) << log;
    EXPECT_TRUE(ReceivedFiles().empty());
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 77) << "refused by the black list";
    EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), "[5551234]");
}

// A V.253 modem whose format numbers are not the usual ones (or that lacks the line's format):
// `formats` are its select numbers and codings, listed by AT+VSM=? as V.253 names them.
modemsim::Model V253ModemWithFormats(const std::vector<std::pair<int, modemsim::VoiceCoding>>& formats) {
    modemsim::Model m = *modemsim::BuiltInModel("v253-voice");
    m.voiceFormats.clear();
    std::vector<std::string> list;
    for (const auto& [code, coding] : formats) {
        m.voiceFormats.push_back({"+VSM=" + std::to_string(code) + ",8000", coding, 8000});
        const char* name = coding == modemsim::VoiceCoding::kS16  ? "\"SIGNED PCM\",16"
                           : coding == modemsim::VoiceCoding::kU8 ? "\"UNSIGNED PCM\",8"
                                                                  : "\"ULAW\",8";
        list.push_back(std::to_string(code) + "," + name + ",0,(8000),(0),(0)");
    }
    for (modemsim::Reply& r : m.replies)
        if (r.command == "+VSM=?") r.lines = list;
    return m;
}

// The line's format is 16-bit linear, which this modem numbers 1 (its 0 is 8-bit): the line asks
// the modem and selects its 1, so the greeting plays at its length and the message is kept.
TEST_F(AnsweringMachine, AV253ModemWithItsOwnFormatNumbersGetsTheLinesFormatByItsNumber) {
    modemModel_ = V253ModemWithFormats(
        {{0, modemsim::VoiceCoding::kU8}, {1, modemsim::VoiceCoding::kS16}, {4, modemsim::VoiceCoding::kULaw}});
    Line(kGreetAndRecord);
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Modem voice formats: 0 \"UNSIGNED PCM\" 8 bits, 1 \"SIGNED PCM\" 16 bits"), std::string::npos)
        << log;
    const std::vector<std::string> commands = Sim().Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+VSM=1,8000,0,0"), commands.end()) << log;
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "AT+VSM=0,8000,0,0"), commands.end()) << log;
    ExpectGreetingAndMessage(log);
}

// A V.253 modem without the line's format (16-bit linear): the line takes the next format of its
// profile that the modem lists (mu-law at the same rate), answers and records the message.
TEST_F(AnsweringMachine, AV253ModemWithoutTheLinesFormatAnswersInAFormatItOffers) {
    modemModel_ = V253ModemWithFormats({{4, modemsim::VoiceCoding::kULaw}});
    Line(kGreetAndRecord);
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("it offers: 4 \"ULAW\" 8 bits"), std::string::npos) << log;
    EXPECT_NE(log.find("The line takes the voice format MULAW (257) at 8000 Hz instead"), std::string::npos) << log;
    const std::vector<std::string> commands = Sim().Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+VSM=4,8000,0,0"), commands.end()) << log;
    ExpectGreetingAndMessage(log);
}

// A modem that lists none of the profile's formats: the call's record gives the result of a
// refused format and the log names what the modem offers.
TEST_F(AnsweringMachine, AV253ModemWithNoneOfTheProfilesFormatsEndsTheCallWithTheRefusedFormat) {
    modemModel_ = V253ModemWithFormats({{4, modemsim::VoiceCoding::kULaw}});
    for (modemsim::Reply& r : modemModel_->replies)
        if (r.command == "+VSM=?") r.lines = {"5,\"G729\",8,0,(8000),(0),(0)"};
    Line(kGreetAndRecord);
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    EXPECT_NE(log.find("it offers: 5 \"G729\" 8 bits"), std::string::npos) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_FALSE(records.empty()) << log;
    EXPECT_EQ(records.back().Result, 80) << log;
    EXPECT_TRUE(ReceivedFiles().empty());
}

// A modem that answers the line's format command with ERROR (V.253 "+VSM=", Rockwell "#VSR="):
// the line takes the next format of its profile whose commands the modem takes, and answers.
struct RefusedFormat {
    voice_test::VoiceModel model;
    const char* refused;  // the command the modem refuses, as the line sends it
    const char* taken;    // the command of the format the line takes instead
    const char* play;
};
const RefusedFormat kRefusedFormats[] = {
    {voice_test::kVoiceModels[0], "AT+VSM=0,8000,0,0", "AT+VSM=4,8000,0,0", "AT+VTX"},
    {voice_test::kVoiceModels[1], "AT#VSR=8000", "AT#VSR=7200", "AT#VTX"},
};
void PrintTo(const RefusedFormat& c, std::ostream* os) { *os << c.model.model; }

class AnsweringMachineWithARefusedFormat : public AnsweringMachine, public ::testing::WithParamInterface<RefusedFormat> {};

TEST_P(AnsweringMachineWithARefusedFormat, TheLineTakesTheNextFormatAndAnswers) {
    const RefusedFormat& c = GetParam();
    model_ = c.model;
    modemModel_ = *modemsim::BuiltInModel(c.model.model);
    modemsim::Reply refusal;
    refusal.command = std::string(c.refused).substr(2);  // without "AT"
    refusal.result = "ERROR";
    modemModel_->replies.insert(modemModel_->replies.begin(), refusal);
    Line(kGreetAndRecord);
    Sim().SetCallerAudio(voice::test::Sox("8 sine 400:1200 vol 0.5"));
    WaitForOneCall(6, "5551234");
    const std::string log = EngineLog();
    const std::vector<std::string> commands = Sim().Commands();
    auto refused = std::find(commands.begin(), commands.end(), c.refused);
    ASSERT_NE(refused, commands.end()) << log;
    auto taken = std::find(refused, commands.end(), c.taken);
    ASSERT_NE(taken, commands.end()) << log;
    EXPECT_NE(std::find(taken, commands.end(), c.play), commands.end()) << "the greeting is played" << log;
    EXPECT_EQ(ReceivedFiles().size(), 1u) << log;
    std::vector<TLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u) << log;
    EXPECT_EQ(records[0].Result, 0) << log;
}

INSTANTIATE_TEST_SUITE_P(Families, AnsweringMachineWithARefusedFormat, ::testing::ValuesIn(kRefusedFormats),
                         [](const ::testing::TestParamInfo<RefusedFormat>& info) {
                             std::string name = info.param.model.model;
                             std::erase(name, '-');
                             return name;
                         });

// A key the caller's telephone sends only as sound (the modem reports no key): with the soft
// detection of tone keys on, the line hears it and the script's menu takes it.
TEST_F(AnsweringMachine, AKeyHeardOnlyAsSoundChoosesTheScriptsMenuItem) {
    KeyOneHeardAsSound("[Start]\n=MODE 1\n=BEGIN\nWAIT_CMD 6 0\n=1\nPLAY one.wav 0\n", kGreetAndRecord | 0x800, "2");
}

}  // namespace
}  // namespace voice
