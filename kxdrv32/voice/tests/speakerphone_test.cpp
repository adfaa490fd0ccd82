// The speakerphone on a simulated voice modem: its commands, the gains of the volume settings,
// the time limit, and the modem without a speakerphone.
#include <gtest/gtest.h>

#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/voice/modem_call_line.h"
#include "kxdrv32/voice/speakerphone.h"
#include "kxdrv32/voice/answer_session.h"
#include "kxdrv32/voice/voice_profile.h"
#include "platform/testing/test_env.h"

#include <cstdlib>

namespace kxtest {
namespace {

TEST(SpeakerphoneGains, FollowTheVolumeInTheProfilesRange) {
    EXPECT_EQ(voice::SpeakerphoneGain(0, 255, 50), 127);
    EXPECT_EQ(voice::SpeakerphoneGain(100, 200, 0), 100);
    EXPECT_EQ(voice::SpeakerphoneGain(100, 200, 100), 200);
}

class Speakerphone : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        StartModem("v253-voice");
        ctx->chipCodeInUse = ctx->chipCodeApplied = 144;
        ctx->settings.qualityM = 7;
    }
};

TEST_F(Speakerphone, TalksForItsTimeAndGoesBackToTheFaxClass) {
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    voice::VoiceLine& v = *line.Voice();
    voice::LoadVoiceProfile(v, voice::kDeviceLine, voice::kDeviceLine, 0, 0);
    const ChipProfile& chip = v.profile.chip();
    const std::string on = voice::ProfileText(chip.speakerphone[0], sizeof chip.speakerphone[0]);
    voice::SpeakerphoneLine s;
    std::string typed = "12#";
    s.takeDtmf = [&] { return std::exchange(typed, ""); };
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(voice::RunSpeakerphone(v, voice::kSpeakerEnterVoice, 40, s), 0);
    EXPECT_TRUE(Sent(on)) << Sim().TranscriptText();
    EXPECT_TRUE(LogHas("Time is over"));
    EXPECT_TRUE(Sent("AT+VTS={#,10}"));  // the digits the user typed
    EXPECT_TRUE(Sent("AT+VGS=127;+VGM=127"));  // half of both ranges
    EXPECT_TRUE(Sent("AT+VLS=1;+VSP=0"));
    const auto c = Commands();
    ASSERT_FALSE(c.empty());
    EXPECT_NE(c.back().find("+FCLASS="), std::string::npos) << c.back();
}

TEST_F(Speakerphone, AModemWithoutASpeakerphoneRefusesIt) {
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    voice::VoiceLine& v = *line.Voice();
    voice::LoadVoiceProfile(v, voice::kDeviceLine, voice::kDeviceLine, 0, 0);
    v.profile.chip().speakerphone[0][0] = 0;
    voice::SpeakerphoneLine s;
    EXPECT_EQ(voice::RunSpeakerphone(v, voice::kSpeakerEnterVoice, 40, s), 1);
    EXPECT_EQ(link.sessionResult, voice::kResultNoSpeakerphone);
    EXPECT_TRUE(Commands().empty());
}

// The user takes a call the answering machine has answered (the greeting is stopped for him):
// with Conference on the call goes to the speakerphone, without it the answering machine ends it.
TEST_F(Speakerphone, TheUserTakesTheAnsweredCallOnTheSpeakerphoneOnlyWithConference) {
    platform::testing::TempFolder folder;
    const std::string greeting = folder.path() + "/greeting.wav";
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 16 -c 1 " + greeting + " synth 2 sine 500 vol 0.5").c_str()), 0);
    for (bool conference : {true, false}) {
        SCOPED_TRACE(conference ? "Conference on" : "Conference off");
        LineFaxPort port(ctx);
        fax::FaxLink link(port, ctx->faxSession);
        voice::ModemCallLine line(link);
        voice::VoiceLine& v = *line.Voice();
        voice::LoadVoiceProfile(v, voice::kDeviceLine, voice::kDeviceLine, v.settings.formatRow, v.settings.formatRow);
        voice::AnswerSettings answer;
        answer.answerMode = 0x4 | 0x10;
        answer.greeting = greeting;
        answer.recordTicks = 90;
        voice::AnswerMachineSettings settings;
        settings.conference = conference;
        settings.withoutAonPause = 0;
        int talks = 0;
        voice::AnswerSessionCalls calls;
        calls.speakerphone = [&](bool& followedUp) {
            ++talks;
            followedUp = false;
            EXPECT_EQ(record->lineState, voice::kLineModeSpeakerphone);
            voice::SpeakerphoneLine s;
            return voice::RunSpeakerphone(v, 0, 40, s);
        };
        const ChipProfile& chip = v.profile.chip();
        const std::string on = voice::ProfileText(chip.speakerphone[0], sizeof chip.speakerphone[0]);
        const size_t before = Commands().size();
        v.userStop = true;  // the user's stop reaches the greeting
        EXPECT_EQ(voice::RunAnswerSession(v, answer, settings, calls, 0, 0), 1);
        EXPECT_EQ(link.sessionResult, 8);
        EXPECT_EQ(talks, conference ? 1 : 0);
        const std::vector<std::string> c = Commands();
        const bool speakerOn = std::find(c.begin() + static_cast<long>(before), c.end(), on) != c.end();
        EXPECT_EQ(speakerOn, conference);
        EXPECT_FALSE(std::find(c.begin() + static_cast<long>(before), c.end(), "AT+VRX") != c.end())
            << "no message is recorded";
    }
}

}  // namespace
}  // namespace kxtest
