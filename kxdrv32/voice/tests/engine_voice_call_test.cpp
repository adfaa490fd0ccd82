// A voice call on an engine line: the line's own voice chip and settings, its modem port, the
// voice mode entered before the number is dialled, and the line's result of a busy line.
#include <gtest/gtest.h>

#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/core/modem/tests/modem_fixture.h"
#include "kxdrv32/voice/modem_call_line.h"

namespace kxtest {
namespace {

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
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    ASSERT_NE(line.Voice(), nullptr);
    EXPECT_EQ(line.Voice()->settings.chipCode, 144);
    line.callType = voice::kCallVoice;
    EXPECT_EQ(line.PlaceCall("555-12-34"), voice::kVoiceCallConnected);
    EXPECT_TRUE(Sent("AT+IFC=2,2;+FCLASS=8"));
    EXPECT_EQ(Sim().Dialled(), "5551234;");
    EXPECT_EQ(Sim().FaxClass(), "8");
}

TEST_F(EngineVoiceCall, AFollowedVoiceCallToABusyLineEndsWithBusy) {
    ctx->settings.voiceSend = 0x3;
    ctx->settings.answerMode[0] = 0;
    LineFaxPort port(ctx);
    fax::FaxLink link(port, ctx->faxSession);
    voice::ModemCallLine line(link);
    line.Voice()->analysisFlags = voice::kAnalysisDle;
    line.callType = voice::kCallVoice;
    Sim().SendDle('b', 800);
    EXPECT_EQ(line.PlaceCall("5551234"), fax::kSessionFailed);
    EXPECT_EQ(link.sessionResult, fax::kResultBusy);
    EXPECT_TRUE(Sent("AT+VRX"));
}

}  // namespace
}  // namespace kxtest
