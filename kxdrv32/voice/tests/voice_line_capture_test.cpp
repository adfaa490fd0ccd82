// A voice function that captures the exchange's caller-ID symbols: the line's samples go to the
// capture instead of the detectors, and the capture decodes to the number.
#include <gtest/gtest.h>

#include "kxdrv32/fax/tests/script_port.h"
#include "kxdrv32/voice/aon_decoder.h"
#include "kxdrv32/voice/tests/line_signals.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

TEST(VoiceLineCapture, CallerIdSamplesAreCapturedNotAnalysed) {
    fax::ScriptPort port;
    fax::FaxSessionParams session{};
    fax::FaxLink link(port, session);
    fax::FaxLine faxLine;
    VoiceLine v(link, faxLine);
    v.profile.analysisRate = 8000;
    v.analysisFlags = kAnalysisSpectrum;
    PrepareVoiceAnalysis(v, kMaskCallerIdCapture);
    v.recordFlags = kMaskCallerIdCapture;
    // S 3 7654321 twice, from the middle of a frame.
    const test::Samples line = test::Join({test::Silence(100), test::AonBurst("7654321S37654321S3", -12)});
    for (int16_t x : line) EXPECT_EQ(AnalyzeVoiceSample(v, x), 0);
    EXPECT_EQ(v.aonCapture.samples.size(), line.size());
    EXPECT_EQ(AssembleAonNumber(DecodeAonSymbols(v.aonCapture.samples)), "[12345673]");
}

}  // namespace
}  // namespace voice
