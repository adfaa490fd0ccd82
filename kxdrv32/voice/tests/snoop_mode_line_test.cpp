// A line shared with a telephone, watched through the whole engine: the line thread waits for
// calls on the simulated V.253 voice modem, the telephone on the same line takes a ringing call or
// dials out, the line records the conversation to a wave file, and the session's end writes the
// call into the log book through kxlib. Also the edge cases of the watch: rings that stop, the ring
// limit, a call that is not watched, a handset lifted and put down again, a recording too short.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/tests/session_test_support.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/tests/engine_line_fixture.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "platform/codepage/codepage.h"
#include "platform/serial/com_ports.h"
#include "platform/serial/tests/counting_port.h"
#include "platform/testing/test_env.h"
#include "tools/modemsim/pty_modem.h"

namespace voice {
namespace {

using kxtest::WaitUntil;

constexpr int kWatchAndRecordBoth = 0x909;

std::string Text(const char* field, size_t size) {
    return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
}

class SnoopLine : public voice_test::EngineVoiceLine {
protected:
    // Line 1 on the simulated voice modem, snooping with `snoopMode`, answering itself after
    // four rings.
    void Line(int snoopMode, const kxtest::SettingsRows& settings = {}) {
        kxtest::SettingsRows all = {{"Receive1", "Rings", "4"},
                                    {"Snoop1", "SnoopMode", std::to_string(snoopMode)},
                                    {"Snoop1", "MaxRingPause", "3"},
                                    {"Snoop1", "OutPause", "1"}};
        all.insert(all.end(), settings.begin(), settings.end());
        StartLine(all);
    }

    // Starts the wait; true once the snoop mode watches the line.
    bool StartWatching() {
        StartLineThread(ctx_, kCmdWaitForCalls);
        return Sim().WaitForCommand("ATS1?", 30000);
    }
    void Ring(int rings, const std::string& number = "5551234") {
        modemsim::RingPlan plan;
        plan.rings = rings;
        plan.intervalMs = 2000;
        plan.firstAfterMs = 500;
        plan.withCallerId = !number.empty();
        plan.callerId.number = number;
        Sim().Ring(plan);
    }
    // The handset goes down `ms` after the line started recording or listening.
    bool PutDownWhileHeard(int ms) {
        if (!Sim().WaitForCommand("AT+VRX", 40000)) return false;
        Sim().PutDownHandset(ms);
        return true;
    }
    // Waits for `count` records in the log book, then a little longer for none more.
    std::vector<TLogRecord> RecordsAfter(size_t count, int seconds = 60) {
        WaitUntil([&] { return kxtest::LogBookRecords().size() >= count; }, std::chrono::seconds(seconds));
        return kxtest::LogBookRecords();
    }
    std::vector<std::string> Waves() const {
        std::vector<std::string> waves;
        for (const std::string& f : kxtest::FilesIn(received_))
            if (std::filesystem::path(f).extension() == ".wav") waves.push_back(f);
        return waves;
    }
};

TEST_F(SnoopLine, ACallTakenOnTheTelephoneIsRecordedAndLoggedWithTheCallersNumber) {
    Line(kWatchAndRecordBoth | 0x1000);  // with the caller's number
    Sim().SetCallerAudio(test::Sox("12 sine 400:1200 vol 0.5"));
    ASSERT_TRUE(StartWatching()) << EngineLog();
    Ring(3);
    Sim().LiftHandset(3500);  // after the second ring, with the number between the first two
    ASSERT_TRUE(PutDownWhileHeard(3000)) << EngineLog();
    std::vector<TLogRecord> records = RecordsAfter(1);
    const std::string log = EngineLog();
    ASSERT_EQ(records.size(), 1u) << log;
    const TLogRecord& r = records[0];
    EXPECT_EQ(r.Flags & kLogFlagOutgoing, 0) << "an incoming call";
    EXPECT_EQ(r.Flags & kLogFlagAutoAnswer, 0) << "the telephone answered, not the line";
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(Text(r.Phone, sizeof r.Phone), "[5551234]") << log;
    std::vector<std::string> waves = Waves();
    ASSERT_EQ(waves.size(), 1u) << log;
    EXPECT_EQ(Text(r.FileName, sizeof r.FileName), waves[0]);
    // The conversation, from the lifted handset to the put-down: sox reads it.
    EXPECT_NEAR(SoxSeconds(waves[0]), 3.0, 0.7) << log;
    EXPECT_NEAR(r.Pages | (r.Pages2 << 16), 30, 7) << "the message's length in tenths";
    EXPECT_NE(log.find("~InOn: RecOn, AONOn; ~OutOn: RecOn"), std::string::npos) << log;
    EXPECT_NE(log.find("SnoopMode: Call registration is starting"), std::string::npos) << log;
    EXPECT_FALSE(Sim().WaitForCommand("ATA", 10)) << "the line never answered";
}

// The modem is pulled out while the line watches the telephone: the watch ends with the port's
// error instead of asking the dead port again and again.
TEST_F(SnoopLine, AModemGoneWhileTheLineWatchesEndsTheWatch) {
    Line(kWatchAndRecordBoth);
    platform::testing::CountedComPorts ports([this] { return modem_->DevicePath(); });
    ASSERT_TRUE(StartWatching()) << EngineLog();
    ASSERT_TRUE(WaitUntil([this] { return kxtest::LogRingHolds(ctx_, "SnoopMode: Waiting a call"); }));
    const int looksBefore = ports.Looks();
    Sim().Vanish();
    ASSERT_TRUE(WaitUntil([this] { return modem_->Gone(); }));
    constexpr int kFewLooks = 50;
    WaitUntil([&] { return ctx_->threadMode == 0 || ports.Looks() - looksBefore > 20 * kFewLooks; });
    const int looksAfter = ports.Looks() - looksBefore;
    if (ctx_->threadMode != 0) ctx_->requestWord = kRequestLineClosing;  // ends the test cleanly
    ASSERT_TRUE(WaitUntil([this] { return ctx_->threadMode == 0; }));
    EXPECT_LT(looksAfter, kFewLooks);
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Port error: Input/output error"), std::string::npos) << log;
    EXPECT_EQ(ctx_->modem.port, nullptr);
    EXPECT_EQ(ctx_->idleRestartCountdown, 540);
}

TEST_F(SnoopLine, ANumberDialledOnTheTelephoneIsRecordedAsAnOutgoingCall) {
    Line(kWatchAndRecordBoth);
    Sim().SetCallerAudio(test::Sox("12 sine 500 vol 0.4"));
    ASSERT_TRUE(StartWatching()) << EngineLog();
    Sim().LiftHandset(500);
    Sim().DialOnHandset("5550001", 1000, 150);
    ASSERT_TRUE(PutDownWhileHeard(2500)) << EngineLog();
    std::vector<TLogRecord> records = RecordsAfter(1);
    const std::string log = EngineLog();
    ASSERT_EQ(records.size(), 1u) << log;
    const TLogRecord& r = records[0];
    EXPECT_NE(r.Flags & kLogFlagOutgoing, 0) << log;
    EXPECT_EQ(Text(r.Phone, sizeof r.Phone), "5550001") << log;
    std::vector<std::string> waves = Waves();
    ASSERT_EQ(waves.size(), 1u) << log;
    EXPECT_EQ(Text(r.FileName, sizeof r.FileName), waves[0]);
    EXPECT_NEAR(SoxSeconds(waves[0]), 2.5, 0.7) << log;
}

TEST_F(SnoopLine, TheWarningIsPlayedBeforeTheCallIsRecorded) {
    const std::string warning = folder_.path() + "/warning.wav";
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + warning + " synth 1 sine 600 vol 0.5").c_str()), 0);
    Line(kWatchAndRecordBoth | 0x200000, {{"Snoop1", "Warning", warning}});
    Sim().SetCallerAudio(test::Sox("12 sine 500 vol 0.4"));
    ASSERT_TRUE(StartWatching()) << EngineLog();
    Sim().LiftHandset(500);
    Sim().DialOnHandset("5550001", 1000, 150);
    ASSERT_TRUE(PutDownWhileHeard(1500)) << EngineLog();
    std::vector<TLogRecord> records = RecordsAfter(1);
    const std::string log = EngineLog();
    ASSERT_EQ(records.size(), 1u) << log;
    // The warning reached the line, then the recording began.
    EXPECT_NEAR(static_cast<double>(Sim().PlayedSamples().size()), 8000.0, 800.0) << log;
    const std::vector<std::string> c = Sim().Commands();
    const auto play = std::find(c.begin(), c.end(), "AT+VTX");
    ASSERT_NE(play, c.end()) << log;
    EXPECT_NE(std::find(play, c.end(), "AT+VRX"), c.end()) << log;
}

// The edge cases of the watch, each through the whole engine.
struct WatchCase {
    const char* name;
    int snoopMode;
    kxtest::SettingsRows settings;
    int rings;             // of the call; 0 none
    int liftAfterMs;       // the telephone's handset; -1 never
    const char* digits;    // dialled on it 1 s after the lift
    int putDownAfterMs;    // -1 never
    bool whileHeard;       // counted from the line's recording, else from now
    size_t records;        // in the log book
    int result;            // of the first record
    const char* phone;     // of the first record
    bool answered;         // the line itself took the call (ATA)
    size_t waves;          // message files kept
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class Watch : public SnoopLine, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(Watch, EndsTheCallAsItShould) {
    const WatchCase& c = GetParam();
    Line(c.snoopMode, c.settings);
    Sim().SetCallerAudio(test::Sox("12 sine 400:1200 vol 0.5"));
    Sim().SetAnswerResult("NO CARRIER");
    ASSERT_TRUE(StartWatching()) << EngineLog();
    if (c.rings) Ring(c.rings, "");
    if (c.liftAfterMs >= 0) Sim().LiftHandset(c.liftAfterMs);
    if (*c.digits) Sim().DialOnHandset(c.digits, c.liftAfterMs + 1000, 150);
    if (c.putDownAfterMs >= 0) {
        if (c.whileHeard) {
            ASSERT_TRUE(PutDownWhileHeard(c.putDownAfterMs)) << EngineLog();
        } else {
            Sim().PutDownHandset(c.putDownAfterMs);
        }
    }
    std::vector<TLogRecord> records = RecordsAfter(std::max<size_t>(c.records, 1), c.records ? 60 : 12);
    const std::string log = EngineLog();
    if (std::getenv("KX_SHOW_LOG")) std::fprintf(stderr, "%s\n", log.c_str());
    ASSERT_EQ(records.size(), c.records) << log;
    if (c.records) {
        EXPECT_EQ(records[0].Result, c.result) << log;
        EXPECT_EQ(Text(records[0].Phone, sizeof records[0].Phone), c.phone) << log;
    }
    EXPECT_EQ(Sim().WaitForCommand("ATA", 10), c.answered) << log;
    EXPECT_EQ(Waves().size(), c.waves) << log;
    // A line that closes its calls itself hangs up and sets the modem up for the next call.
    if (c.snoopMode & 0x10000) {
        EXPECT_TRUE(Sim().WaitForCommand("AT+IFC=2,2;+FCLASS=8", 10000, 2)) << EngineLog();
    }
}

const WatchCase kWatchCases[] = {
    // Two rings, then nothing for longer than MaxRingPause: the telephone took the call.
    {"RingsThatStopAreACallTakenOnTheTelephone", kWatchAndRecordBoth, {{"Snoop1", "RecTime", "3"}},
     2, -1, "", -1, false, 1, 0, "[x]", false, 1},
    // A ring limit of 99 (a caller never answered): the rings are counted, the line never answers.
    {"ARingLimitOf99IsNeverReached", kWatchAndRecordBoth, {{"Receive1", "Rings", "99"}, {"Snoop1", "RecTime", "2"}},
     3, -1, "", -1, false, 1, 0, "[x]", false, 1},
    // Recording only until the handset goes down: rings that stop are a missed call.
    {"RingsThatStopUntilPutDownAreAMissedCall", kWatchAndRecordBoth | 0x40000, {}, 2, -1, "", -1, false, 1, 38, "[x]",
     false, 0},
    // The ring limit is reached: the line answers as it would without snooping (nobody there: the
    // modem says NO CARRIER, no answer from a fax).
    {"TheRingLimitAnswers", kWatchAndRecordBoth, {{"Receive1", "Rings", "2"}}, 2, -1, "", -1, false, 1, 29, "", true,
     0},
    // Incoming calls are not watched, but their rings are counted: the line answers at the limit.
    {"AnIncomingCallNotWatchedIsAnsweredAtTheLimit", 0x9, {{"Receive1", "Rings", "2"}}, 3, -1, "", -1, false, 1, 29,
     "", true, 0},
    // The handset lifted and put down again without a digit: nothing to register.
    {"AHandsetPutDownWithoutDigitsIsNoCall", kWatchAndRecordBoth, {{"Snoop1", "OutPause", "5"}}, 0, 500, "", 1500, false,
     0, 0, "", false, 0},
    // The line closes each call itself and goes on watching.
    {"EveryCallIsClosedByTheWatchItself", kWatchAndRecordBoth | 0x10000, {}, 2, 3000, "", 2000, true, 1, 0, "[x]", false,
     1},
    // Without a dialling pause the recording starts at the lift; the digits dialled meanwhile are
    // the call's number.
    {"WithoutAPauseTheDigitsDialledWhileRecordingAreTheNumber", kWatchAndRecordBoth, {{"Snoop1", "OutPause", "0"}}, 0,
     500, "5550001", 3000, true, 1, 0, "5550001", false, 1},
    // A recording shorter than MinRecTime, without a number or digits: deleted, no record.
    {"ARecordingTooShortIsNoCall", kWatchAndRecordBoth, {{"MovraDrv1", "MinRecTime", "4"}}, 0, 500, "", 1000, true, 0, 0,
     "", false, 0},
};

INSTANTIATE_TEST_SUITE_P(SnoopEdges, Watch, ::testing::ValuesIn(kWatchCases),
                         [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace voice
