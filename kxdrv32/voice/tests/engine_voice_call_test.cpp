// A voice call on an engine line: the line's own voice chip and settings, its modem port, the
// voice mode entered before the number is dialled, and the line's result of a busy line.
#include <gtest/gtest.h>

#include <cmath>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/voice/modem_call_line.h"

namespace kxtest {
namespace {

// A call on the engine's line: its port, the session's link and the line's calls.
struct EngineCall {
    explicit EngineCall(LineContext* ctx) : port(ctx), link(port, ctx->faxSession), line(link) {}
    LineFaxPort port;
    fax::FaxLink link;
    voice::ModemCallLine line;
};

class EngineVoiceCall : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        StartModem("v253-voice");
        ctx->chipCodeInUse = 144;  // the line's modem identified as V.253
        ctx->settings.qualityM = 7;
        ctx->settings.wLevelM = ctx->settings.rLevelM = 50;
        ctx->settings.waitAnswer = 5;
    }
};

TEST_F(EngineVoiceCall, AVoiceCallDialsFromVoiceModeOnTheLinesChip) {
    EngineCall call(ctx);
    ASSERT_NE(call.line.Voice(), nullptr);
    EXPECT_EQ(call.line.Voice()->settings.chipCode, 144);
    call.line.callType = voice::kCallVoice;
    EXPECT_EQ(call.line.PlaceCall("555-12-34"), voice::kVoiceCallConnected);
    EXPECT_TRUE(Sent("AT+IFC=2,2;+FCLASS=8"));
    EXPECT_EQ(Sim().Dialled(), "5551234;");
    EXPECT_EQ(Sim().FaxClass(), "8");
}

TEST_F(EngineVoiceCall, AFollowedVoiceCallToABusyLineEndsWithBusy) {
    ctx->settings.voiceSend = 0x3;
    ctx->settings.answerMode[0] = 0;
    EngineCall call(ctx);
    call.line.Voice()->analysisFlags = voice::kAnalysisDle;
    call.line.callType = voice::kCallVoice;
    Sim().SendDle('b', 800);
    EXPECT_EQ(call.line.PlaceCall("5551234"), fax::kSessionFailed);
    EXPECT_EQ(call.link.sessionResult, fax::kResultBusy);
    EXPECT_TRUE(Sent("AT+VRX"));
}

// A fax call whose send mode asks to follow the call by voice events: dialled from voice mode,
// the called line listened to, the fax introduction played to a voice that answers, and the fax
// call started on the line that is off hook.
class FollowedFaxCall : public EngineVoiceCall {
protected:
    void SetUp() override {
        EngineVoiceCall::SetUp();
        ctx->settings.answerMode[0] = 0x1000 | 0x800;  // the modem's events and the line's sound
        ctx->sessionLog.sentDocument = "/data/offer.tif";
    }
    std::string LastCommand() {
        auto c = Commands();
        return c.empty() ? std::string() : c.back();
    }
};

TEST_F(FollowedFaxCall, AFaxToneAtOnceStartsTheFaxCallFromVoiceMode) {
    ctx->settings.voiceSend = 0x3;
    EngineCall call(ctx);
    Sim().SendDle('a', 800);
    EXPECT_EQ(call.line.PlaceCall("555-12-34"), 0);
    EXPECT_TRUE(Sent("AT+VRX"));
    EXPECT_EQ(call.link.session.FaxToneDuringIntro, 1);
    EXPECT_EQ(Sim().FaxClass(), "1");
    EXPECT_EQ(LastCommand(), "ATX3D");  // the modem starts the fax call on the line it holds
    EXPECT_TRUE(Sim().TonesSent().empty());
    for (const char* text : {"Dialing... (003)", "~Monitoring Off", "~Message: /data/offer.tif", "~Fax Introduction Off"})
        EXPECT_TRUE(LogHas(text)) << text;
    EXPECT_FALSE(LogHas("not available"));
}

TEST_F(FollowedFaxCall, AVoiceThatAnswersHearsTheFaxIntroduction) {
    ctx->settings.voiceSend = 0x3 | 0x4;
    const std::string introduction = Path("intro.wav");
    std::vector<int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    voice_test::WritePcmWave(introduction, tone, 8000);
    ctx->session.introFaxRepl = introduction;
    EngineCall call(ctx);
    // Stands in for the software detector: a voice after a second of the call.
    call.line.Voice()->detectSample = [n = 0](int) mutable { return ++n > 8000 ? static_cast<int>(voice::kEventVoiceAnswer) : 0; };
    Sim().SetCallerAudio(std::vector<int16_t>(3 * 8000, 0));
    EXPECT_EQ(call.line.PlaceCall("5551234"), 0);
    EXPECT_EQ(call.link.session.CallAnswered, 1);
    EXPECT_EQ(Sim().TonesSent(), (std::vector<std::string>{"[1100,0,49]"}));
    EXPECT_GT(Sim().PlayedSamples().size(), 4000u);
    EXPECT_EQ(Sim().FaxClass(), "1");
    EXPECT_EQ(LastCommand(), "ATX3D");
    EXPECT_TRUE(LogHas("~Fax Introduction: " + introduction));
}

TEST_F(FollowedFaxCall, ALineThatHearsNothingOfTheCalledPartyDialsTheFaxPlainly) {
    ctx->settings.voiceSend = 0x3;
    ctx->settings.answerMode[0] = 0;
    EngineCall call(ctx);
    EXPECT_EQ(call.line.PlaceCall("5551234"), 0);
    EXPECT_FALSE(Sent("AT+VRX"));
    EXPECT_EQ(LastCommand(), "ATD5551234");
    EXPECT_TRUE(LogHas("Call progress by voice events not available"));
    EXPECT_TRUE(LogHas("~Message: /data/offer.tif"));
}

TEST_F(FollowedFaxCall, AVoiceMessageCallTellsItsMessageIntroductionAndRecording) {
    ctx->settings.voiceSend = 0x3 | 0x8 | 0x10;
    ctx->settings.sendRecTime = 20 * 18;
    ctx->session.introWavRepl = "/data/hello.wav";
    ctx->settings.ttsOptions = 0x2;  // messages may be spoken
    ctx->settings.ttsVersion = 5;
    ctx->settings.ttsName = "Irina";
    EngineCall call(ctx);
    call.line.Voice()->analysisFlags = voice::kAnalysisDle;
    call.line.callType = voice::kCallVoice;
    call.line.voiceJob.message = "/data/news.wav";
    Sim().SendDle('b', 800);
    EXPECT_EQ(call.line.PlaceCall("5551234"), fax::kSessionFailed);
    for (const char* text : {"~Message: /data/news.wav", "~Voice Introduction: /data/hello.wav", "~Records: 20s", "~TTS: v.5, \"Irina\""})
        EXPECT_TRUE(LogHas(text)) << text;
}

}  // namespace
}  // namespace kxtest
