// The user's own modes of a line on a simulated modem: going on line, dialling from the line
// window, listening to the line, and the follow-up requests of such a call (a manual receive, a
// recording of the conversation).
#include <gtest/gtest.h>

#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/voice/line_modes.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/speakerphone.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_profile.h"
#include "kxdrv32/voice/voice_stream.h"

namespace kxtest {
namespace {

class LineModesTest : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        current_ = this;
        saved_ = gLineJobs;
        gLineJobs = LineJobCalls{};
        gLineJobs.modemInitialize = [](LineContext*, int callType, int) {
            current_->initTypes.push_back(callType);
            return 0;
        };
        gLineJobs.modemHangUp = [](LineContext*) {
            ++current_->hangUps;
            return 0;
        };
        gLineJobs.receiveFax = [](LineContext*, int) {
            ++current_->receives;
            return 0;
        };
        voice::InstallLineModeCalls();
        // The conversation's recording is counted, not made.
        gLineJobs.recordVoice = [](LineContext*, int) {
            ++current_->recordings;
            return current_->recordResult;
        };
        ctx->settings.qualityM = 7;
        ctx->settings.wLevelM = ctx->settings.rLevelM = 50;
        ctx->settings.waitAnswer = 20;
    }
    void TearDown() override {
        gLineJobs = saved_;
        current_ = nullptr;
        ModemTest::TearDown();
    }
    void VoiceModem() {
        StartModem("v253-voice");
        ctx->chipCodeInUse = ctx->chipCodeApplied = 144;
    }
    int HeldTicks() const { return static_cast<int>(NowMs() / 55); }

    std::vector<int> initTypes;
    int receives = 0, recordings = 0, recordResult = 0;

private:
    LineJobCalls saved_;
    static inline LineModesTest* current_ = nullptr;
};

// Going on line: the command that takes the line, the hold, and what ends it.
struct OnlineCase {
    const char* name;
    const char* model;
    int32_t nextMode;      // asked before the hold
    bool athSent;          // "ATH1" went out
    int32_t detail;        // the session's result detail
    bool fullHold;         // the 20-minute hold ran out
    int receives;
};

class GoOnline : public LineModesTest, public ::testing::WithParamInterface<OnlineCase> {};

TEST_P(GoOnline, TakesTheLineAndHoldsItUntilItsEnd) {
    const OnlineCase& c = GetParam();
    StartModem(c.model);
    ctx->nextCommand = c.nextMode;
    ASSERT_TRUE(gLineJobs.runGoOnlineMode);
    gLineJobs.runGoOnlineMode(ctx);
    EXPECT_EQ(Sent("ATH1"), c.athSent);
    EXPECT_FALSE(Sent("AT+FCLASS=8"));
    EXPECT_EQ(ctx->resultDetail, c.detail);
    EXPECT_EQ(HeldTicks() >= voice::kOnlineHoldTicks, c.fullHold) << HeldTicks();
    EXPECT_EQ(receives, c.receives);
    EXPECT_EQ(hangUps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoOnline,
    ::testing::Values(
        // Without voice functions only "ATH1" is sent; nothing asked, the hold runs its 20 minutes.
        OnlineCase{"PlainHold", "class1", 0, true, 0, true, 0},
        // The modem refuses to go off hook.
        OnlineCase{"Refused", "error-all", 0, true, voice::kResultOnlineRefused, false, 0},
        // A manual receive asked while on line ends the hold and receives.
        OnlineCase{"ManualReceive", "class1", voice::kNextManualReceive, true, 0, false, 1},
        // "No follow-up" does not end the hold.
        OnlineCase{"NoFollowUp", "class1", voice::kNextNone, true, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Dialling from the line window: the dial result and what happens during the conversation.
struct DialCase {
    const char* name;
    const char* dialResult;    // the modem's answer to the dial command; "" for the stay-on ';'
    const char* lineLater;     // a line the modem sends during the hold, "" for none
    int32_t nextMode;
    int32_t detail;
    bool fullHold;
    int recordings;
};

class DialFromWindow : public LineModesTest, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialFromWindow, DialsAndHoldsTheConversation) {
    const DialCase& c = GetParam();
    VoiceModem();
    if (*c.lineLater) Sim().SendLine(c.lineLater, 3000);
    ctx->nextCommand = c.nextMode;
    ASSERT_TRUE(gLineJobs.runDialMode);
    gLineJobs.runDialMode(ctx, "555-12-34");
    EXPECT_EQ(Sim().Dialled(), "5551234;");
    EXPECT_EQ(ctx->resultDetail, c.detail);
    EXPECT_EQ(HeldTicks() >= voice::kOnlineHoldTicks, c.fullHold) << HeldTicks();
    EXPECT_EQ(recordings, c.recordings);
    EXPECT_EQ(hangUps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialFromWindow,
    ::testing::Values(
        // The handset talks for the whole hold.
        DialCase{"Conversation", "", "", 0, 0, true, 0},
        // A busy line early in the call ends it with busy.
        DialCase{"BusySoon", "", "BUSY", 0, 16, false, 0},
        // A recording asked for the dialled call records the conversation, then the call ends.
        DialCase{"Recording", "", "", voice::kNextRecording, voice::kResultNothingRecorded, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The user talks through the PC: the line's play device is the speakerphone.
struct SpeakerCase {
    const char* name;
    bool dial;             // dialled from the line window, else gone on line
    int handsetAfterMs;    // the handset is lifted then (-1 never)
    int32_t nextMode;      // asked before the call
    int32_t detail;
    bool fullTime;         // the speakerphone ran to its limit
    int receives;
};

void PrintTo(const SpeakerCase& c, std::ostream* os) { *os << c.name; }

class Speakerphone : public LineModesTest, public ::testing::WithParamInterface<SpeakerCase> {};

TEST_P(Speakerphone, TalksOnTheSpeakerphoneUntilTheCallsEnd) {
    const SpeakerCase& c = GetParam();
    VoiceModem();
    ctx->settings.lineDirectOut = voice::kDeviceSpeakerphone;
    ctx->settings.spVolumeH = 100;
    ctx->settings.spVolumeM = 0;
    if (c.handsetAfterMs >= 0) Sim().SendDle('H', c.handsetAfterMs);
    ctx->nextCommand = c.nextMode;
    if (c.dial) {
        gLineJobs.runDialMode(ctx, "555-12-34");
        EXPECT_EQ(Sim().Dialled(), "5551234;");
    } else {
        gLineJobs.runGoOnlineMode(ctx);
        EXPECT_FALSE(Sent("ATH1")) << "the speakerphone takes the line";
    }
    EXPECT_TRUE(Sent("AT+VLS=7;+VSP=1"));
    EXPECT_TRUE(Sent("AT+VGS=255;+VGM=0")) << "the gains of the line's volumes";
    EXPECT_EQ(ctx->resultDetail, c.detail);
    EXPECT_EQ(HeldTicks() >= voice::kSpeakerphoneTicks, c.fullTime) << HeldTicks();
    EXPECT_EQ(LogHas("Time is over"), c.fullTime);
    EXPECT_EQ(receives, c.receives);
    EXPECT_EQ(hangUps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Speakerphone,
    ::testing::Values(
        // The dialled call is talked on the speakerphone until its time is over.
        SpeakerCase{"DialledToTheLimit", true, -1, 0, 0, true, 0},
        // The handset takes the dialled call over from the speakerphone.
        SpeakerCase{"DialledUntilTheHandset", true, 3000, 0, voice::kEventHandsetLifted, false, 0},
        // Going on line with the speakerphone: a manual receive asked ends the conversation.
        SpeakerCase{"OnlineThenManualReceive", false, -1, voice::kNextManualReceive, 0, false, 1},
        SpeakerCase{"OnlineToTheLimit", false, -1, 0, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The speakerphone of a call the line took itself (the answering machine's, a script's) has the
// same binding: the line's volumes, and a follow-up request that takes the call over.
TEST_F(LineModesTest, TheSpeakerphoneOfAnAnsweredCallHandsAFollowUpOver) {
    VoiceModem();
    ctx->settings.spVolumeH = 100;
    ctx->settings.spVolumeM = 0;
    ctx->nextCommand = voice::kNextManualReceive;
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    voice::VoiceLine& v = *line.Voice();
    voice::LoadVoiceProfile(v, voice::kDeviceLine, voice::kDeviceLine, v.settings.formatRow, v.settings.formatRow);
    bool followedUp = false;
    voice::RunEngineSpeakerphone(ctx, v, voice::kSpeakerTakeLine | voice::kSpeakerEnterVoice, voice::kSpeakerphoneTicks,
                                 {}, followedUp);
    EXPECT_TRUE(Sent("AT+VGS=255;+VGM=0")) << "the gains of the line's volumes";
    EXPECT_TRUE(followedUp);
    EXPECT_EQ(receives, 1);
    EXPECT_LT(HeldTicks(), voice::kSpeakerphoneTicks);
}

// A send asked during an on-line call takes the line window's job: its file and repeat count.
TEST_F(LineModesTest, AManualSendTakesTheFileAndRepeatCountOfTheJob) {
    VoiceModem();
    static std::vector<std::string> played;
    played.clear();
    gLineJobs.playIntoLine = [](LineContext*, std::string_view file) {
        played.emplace_back(file);
        return 0;
    };
    ctx->job.file = "/messages/price.wav";
    ctx->job.voiceValue = 2;
    ctx->nextCommand = voice::kNextManualSend;
    gLineJobs.runGoOnlineMode(ctx);
    EXPECT_EQ(played, std::vector<std::string>({"/messages/price.wav", "/messages/price.wav"}));
    EXPECT_EQ(ctx->nextCommand, 0);
}

// A stop, and the soft stop that Stop gives while a handset talks: the hold ends as stopped.
TEST_F(LineModesTest, AStopDuringTheHoldEndsTheCallAsStopped) {
    StartModem("class1");
    for (bool soft : {false, true}) {
        SCOPED_TRACE(soft ? "soft stop" : "stop");
        ctx->requestWord = soft ? kRequestNone : kRequestStopJob;
        ctx->softStop = soft ? 1 : 0;
        gLineJobs.runGoOnlineMode(ctx);
        EXPECT_EQ(ctx->resultDetail, 8);
        EXPECT_LT(HeldTicks(), voice::kOnlineHoldTicks);
        ctx->softStop = 0;
    }
}

TEST_F(LineModesTest, ListeningRunsAVoiceReceiveForTheMessageLengthAndGoesBackToFax) {
    VoiceModem();
    ctx->settings.recTime[0] = 40;
    ASSERT_TRUE(gLineJobs.runListenLineMode);
    EXPECT_EQ(gLineJobs.runListenLineMode(ctx), 0);
    EXPECT_TRUE(Sent("AT+VRX"));
    // The modem leaves voice mode for the line's fax class.
    const auto c = Commands();
    ASSERT_FALSE(c.empty());
    EXPECT_NE(c.back().find("+FCLASS="), std::string::npos) << c.back();
    EXPECT_EQ(c.back().find("+FCLASS=8"), std::string::npos) << c.back();
    EXPECT_EQ(hangUps, 1);
}

TEST_F(LineModesTest, ListeningWithoutVoiceFunctionsEndsWithoutTouchingTheModem) {
    StartModem("class1");
    ctx->chipCodeInUse = ctx->chipCodeApplied = 0;
    EXPECT_EQ(gLineJobs.runListenLineMode(ctx), 1);
    EXPECT_FALSE(Sent("AT+VRX"));
}

// A manual voice send during a call: the repeat count and the results that end it.
struct VoiceSendCase {
    const char* name;
    int32_t repeats;
    std::vector<int> results;  // of the plays in turn; the last repeats
    int plays;
    int result;
};

class ManualVoiceSend : public LineModesTest, public ::testing::WithParamInterface<VoiceSendCase> {};

TEST_P(ManualVoiceSend, PlaysTheFileAsOftenAsAsked) {
    const VoiceSendCase& c = GetParam();
    VoiceModem();
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    voice::LineModes m(link);
    m.ctx = ctx;
    m.voice = line.Voice();
    m.jobFile = "greeting.wav";
    m.jobIsVoice = true;
    m.repeatCount = c.repeats;
    int plays = 0;
    m.playFile = [&](const std::string& file) {
        EXPECT_EQ(file, "greeting.wav");
        const int r = c.results[std::min<size_t>(plays, c.results.size() - 1)];
        ++plays;
        return r;
    };
    ctx->nextCommand = voice::kNextManualSend;
    EXPECT_EQ(voice::RunManualMode(m, 0, true), c.result);
    EXPECT_EQ(plays, c.plays);
    EXPECT_EQ(m.shownMode, 4);
    EXPECT_EQ(ctx->nextCommand, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualVoiceSend,
    ::testing::Values(VoiceSendCase{"NoRepeatCountPlaysOnce", 0, {0}, 1, 0},
                      VoiceSendCase{"ThreeTimes", 3, {0}, 3, 0},
                      // The user's stop ends the send as a success.
                      VoiceSendCase{"StoppedByTheUser", 3, {0, voice::kUserStopped}, 2, 0},
                      // A busy line after the message is how the other side hangs up.
                      VoiceSendCase{"BusyAfterTheMessage", 3, {voice::kEventLineDropped}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineModesTest, AVoiceRequestWithoutVoiceFunctionsEndsWithNoVoiceFunctions) {
    StartModem("class1");
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::LineModes m(link);
    m.ctx = ctx;
    m.recordConversation = [](int32_t) { return 0; };
    ctx->nextCommand = voice::kNextRecording;
    EXPECT_EQ(voice::RunManualMode(m, 0, false), 1);
    EXPECT_EQ(link.sessionResult, voice::kResultNoVoiceFunctions);
}

// Back from a voice session to the data and fax commands: the line's data-mode commands and its
// init string, each answered with OK.
struct DataModeCase {
    const char* name;
    std::vector<std::string> commands;
    const char* initString;
    int result;
    int32_t sessionResult;
    std::vector<std::string> sent;
};

class DataMode : public LineModesTest, public ::testing::WithParamInterface<DataModeCase> {};

TEST_P(DataMode, SwitchesWithTheLinesCommands) {
    const DataModeCase& c = GetParam();
    StartModem("class1");
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::LineModes m(link);
    m.dataModeCommands = c.commands;
    m.initString = c.initString;
    EXPECT_EQ(voice::SwitchToDataMode(m), c.result);
    EXPECT_EQ(link.sessionResult, c.sessionResult);
    EXPECT_EQ(Commands(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataMode,
    ::testing::Values(
        // A line without data-mode commands has nothing to switch.
        DataModeCase{"NoCommands", {}, "ATZ", 0, 0, {}},
        DataModeCase{"TwoCommandsAndInit", {"AT&F", "ATE0"}, "ATV1", 0, 0, {"AT+FCLASS=0", "AT&F", "ATE0", "ATV1"}},
        DataModeCase{"NoInitString", {"AT&F"}, "", 0, 0, {"AT+FCLASS=0", "AT&F"}},
        // An init string the modem refuses gives its own result.
        DataModeCase{"InitRefused", {"AT&F"}, "AT+BOGUS", 1, voice::kResultDataModeInit,
                     {"AT+FCLASS=0", "AT&F", "AT+BOGUS"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kxtest
