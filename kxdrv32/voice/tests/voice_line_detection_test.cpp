// The software detectors on a voice line: the line's sample analysis reaches the detector and,
// while caller-ID samples are captured, the capture.
#include "kxdrv32/voice/voice_line_detection.h"

#include <gtest/gtest.h>

#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

// Feeds generated line signals through the sample analysis of a voice line with a
// VoiceLineDetection attached. Each test picks what to listen for in v.recordFlags and runs
// Analyse. The outcome is then read from the returned events, the port's log, the keys gathered in
// v.events or the capture's samples.
class DetectingVoiceLine : public ::testing::Test {
protected:
    DetectingVoiceLine() : link(port, session), v(link, faxLine) {
        v.analysisFlags = kAnalysisSpectrum;
        v.profile.analysisRate = 8000;
        v.level.silenceVolume = 100;
    }
    // The samples as the voice loops hand them over: the level meter, then the analysis.
    std::vector<int> Analyse(const test::Samples& samples) {
        std::vector<int> events;
        for (int16_t x : samples) {
            DetectSoftLevel(v, x);
            // Zero means no event. The loop goes on after an event, so the list may hold more than
            // one.
            if (int e = AnalyzeVoiceSample(v, x)) events.push_back(e);
        }
        return events;
    }
    // The declaration order matters: link is built from port and session, and v from link and
    // faxLine.
    fax::ScriptPort port;
    fax::FaxSessionParams session{};
    fax::FaxLink link;
    fax::FaxLine faxLine;
    VoiceLine v;
};

TEST_F(DetectingVoiceLine, AnAnswerToneOnTheLineEndsTheVoiceFunction) {
    VoiceLineDetection detection(v, {});
    v.recordFlags = kMaskAnswerTone | kMaskBusy;
    const auto events = Analyse(test::Sox("1 sine 2100 vol 0.3"));
    // Calling front() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), kEventAnswerTone);
    EXPECT_TRUE(port.Logged("Soft FaxAsnw1"));
}

TEST_F(DetectingVoiceLine, KeysHeardInTheSamplesAreTypedKeys) {
    SoftDetectSettings settings;
    settings.options = kSoftDetectDtmf;
    VoiceLineDetection detection(v, settings);
    v.recordFlags = kMaskKeyCommands;
    Analyse(test::DtmfDigits("1234#", -15));
    EXPECT_EQ(v.events.keysHeard, "1234#");
}

TEST_F(DetectingVoiceLine, CallerIdSamplesAreCapturedNotAnalysed) {
    VoiceLineDetection detection(v, {});
    v.recordFlags = kMaskCallerIdCapture;
    const auto events = Analyse(test::Sox("0.5 sine 2100 vol 0.3"));
    EXPECT_TRUE(events.empty());
    // Half a second at 8000 samples a second: each sample reached the capture.
    EXPECT_EQ(detection.capture.samples.size(), 4000u);
    detection.Detach();
    EXPECT_FALSE(v.detectSample);
    EXPECT_FALSE(v.captureSample);
}

}  // namespace
}  // namespace voice
