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
    // S 3 7654321 twice, from the middle of a frame, as two-tone symbols of 40 ms.
    const std::pair<int, int> tones[] = {{700, 1500}, {1100, 1300}, {900, 1300}, {700, 1300}, {900, 1100},
                                         {700, 1100}, {700, 900},   {1100, 1700}, {900, 1100}};
    test::Samples line = test::Silence(100);
    for (int copy = 0; copy < 2; ++copy)
        for (const auto& [f1, f2] : tones) {
            const test::Samples s = test::CadencedTone(f1, f2, -12, 40, 0, 1);
            line.insert(line.end(), s.begin(), s.end());
        }
    for (int16_t x : line) EXPECT_EQ(AnalyzeVoiceSample(v, x), 0);
    EXPECT_EQ(v.aonCapture.samples.size(), line.size());
    EXPECT_EQ(AssembleAonNumber(DecodeAonSymbols(v.aonCapture.samples)), "[12345673]");
}

}  // namespace
}  // namespace voice
