#include "kxdrv32/voice/tone_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/voice/tests/detector_harness.h"

namespace voice {
namespace {

using test::Heard;
using test::Listen;
using test::ListeningLine;
using test::MakeDetector;
using test::Samples;

constexpr int32_t kBlocksPerSecond = 8000 / kAnalysisBlock;

int32_t Blocks(double seconds) { return static_cast<int32_t>(seconds * 8000 / kAnalysisBlock); }

// --- the spectrum and the filter ---

TEST(PowerSpectrum, ToneLandsOnItsBinAsAFloatingPointDftSays) {
    for (int bin : {3, 11, 17, 33, 60}) {
        std::array<int16_t, kAnalysisBlock> x{};
        for (int i = 0; i < kAnalysisBlock; ++i)
            x[i] = static_cast<int16_t>(std::lround(100 * std::cos(2 * M_PI * bin * i / kAnalysisBlock)));
        std::array<int16_t, kAnalysisBins> s{};
        ComputePowerSpectrum(s, x);
        // A cosine of amplitude A puts N/2 x A on its bin: (64 x 100)^2 / 65536 = 625.
        EXPECT_NEAR(s[bin], 625, 625 * 0.06) << bin;
        int32_t rest = 0;
        for (int k = 0; k < kAnalysisBins; ++k)
            if (std::abs(k - bin) > 1) rest += s[k];
        EXPECT_LT(rest, 625 / 20) << bin;
    }
}

TEST(PowerSpectrum, SilenceIsZeroAndLoudestEightBitInputDoesNotWrap) {
    std::array<int16_t, kAnalysisBlock> x{};
    std::array<int16_t, kAnalysisBins> s{};
    ComputePowerSpectrum(s, x);
    for (int16_t v : s) EXPECT_EQ(v, 0);
    for (int i = 0; i < kAnalysisBlock; ++i) x[i] = (i / 4) % 2 ? 127 : -127;  // 1000 Hz square wave
    ComputePowerSpectrum(s, x);
    // The fundamental of a square wave is 4/pi of its height: (64 x 161.7)^2 / 65536 = 1634.
    EXPECT_NEAR(s[16], 1634, 80);
    for (int16_t v : s) EXPECT_GE(v, 0);
}

TEST(PowerSpectrum, ABlockOfAnotherLengthGivesAnEmptySpectrum) {
    std::array<int16_t, 100> x{};
    x.fill(50);
    std::array<int16_t, kAnalysisBins> s;
    s.fill(7);
    ComputePowerSpectrum(s, x);
    for (int16_t v : s) EXPECT_EQ(v, 0);
    std::array<int16_t, 256> wide{};
    ComputePowerSpectrum(s, wide);  // 129 values do not fit
    for (int16_t v : s) EXPECT_EQ(v, 0);
}

TEST(LineToneFilter, BlocksDirectCurrentAndPassesSpeechBand) {
    LineToneFilter f;
    int32_t last = 0;
    for (int i = 0; i < 4000; ++i) last = FilterLineSample(8000, f);
    EXPECT_LT(std::abs(last), 10);
    f = {};
    double in = 0, out = 0;
    for (int i = 0; i < 8000; ++i) {
        const int32_t x = static_cast<int32_t>(10000 * std::sin(2 * M_PI * 1000 * i / 8000));
        const int32_t y = FilterLineSample(x, f);
        if (i >= 800) {
            in += double(x) * x;
            out += double(y) * y;
        }
    }
    EXPECT_NEAR(std::sqrt(out / in), 1.0, 0.06);
}

TEST(DetectionTables, KnownRatesHaveTablesOthersKeepTheirs) {
    ASSERT_NE(DetectionTablesForRate(8000), nullptr);
    EXPECT_EQ(DetectionTablesForRate(8000)->tones[kDetAnswerBlocks], 18);
    EXPECT_EQ(DetectionTablesForRate(8000)->aon[kAonSymbolAdvance], 320);
    EXPECT_EQ(DetectionTablesForRate(11025)->aon, DetectionTablesForRate(8000)->aon);
    EXPECT_NE(DetectionTablesForRate(7200)->aon, DetectionTablesForRate(8000)->aon);
    EXPECT_EQ(DetectionTablesForRate(7350), nullptr);
    // The 2100 Hz bins of each rate hold 2100 Hz.
    for (int rate : {4800, 7200, 8000, 9600, 11025}) {
        const auto& t = DetectionTablesForRate(rate)->tones;
        const int bin = 2100 * kAnalysisBlock / rate;
        EXPECT_LE(t[kDetAnswerLow], bin) << rate;
        EXPECT_GE(t[kDetAnswerHigh] + 1, bin) << rate;
    }
}

// --- fax and modem tones ---

TEST(SoftToneDetection, FaxAnswerToneGivesEventEightAfterEighteenBlocks) {
    ListeningLine line;
    SoftDetector d = MakeDetector(line, kMaskAnswerTone);
    const Samples s = test::ConnectTones(test::ConnectTone::FaxAnswer, 1500);
    const auto first = std::find_if(s.begin(), s.end(), [](int16_t x) { return x != 0; }) - s.begin();
    auto heard = Listen(d, s);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].event, kEventAnswerTone);
    EXPECT_TRUE(line.Logged("Soft FaxAsnw1"));
    const int32_t toneBlocks = heard[0].block - static_cast<int32_t>(first / kAnalysisBlock);
    EXPECT_GE(toneBlocks, 18);
    EXPECT_LE(toneBlocks, 20);
}

TEST(SoftToneDetection, SoxAnswerToneUnderLineNoiseStillGivesEight) {
    for (double noise : {-60.0, -45.0, -35.0}) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskAnswerTone);
        Samples s = test::Sox("3 sine 2100 vol 0.3");
        test::AddNoise(s, noise);
        auto heard = Listen(d, s);
        ASSERT_FALSE(heard.empty()) << noise;
        EXPECT_EQ(heard[0].event, kEventAnswerTone) << noise;
        EXPECT_LE(heard[0].block, 20) << noise;
    }
}

struct CallingToneCase {
    test::ConnectTone tone;
    uint32_t mask;
    int event;
    const char* log;
};

TEST(SoftToneDetection, CallingTonesNeedTheirMaskBit) {
    const CallingToneCase cases[] = {
        {test::ConnectTone::FaxCalling, kMaskCallingTone, kEventCallingTone, "Soft FaxCNG"},
        {test::ConnectTone::FaxCalling, 0, 0, nullptr},
        {test::ConnectTone::ModemCalling, kMaskThirdTone, kEventThirdTone, "Soft ModemCNG"},
        {test::ConnectTone::ModemCalling, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, c.mask);
        Samples s = test::ConnectTones(c.tone, 4000);
        test::AddNoise(s, -50);
        auto heard = Listen(d, s);
        EXPECT_EQ(test::FirstEvent(heard), c.event) << c.mask;
        if (c.log) {
            EXPECT_TRUE(line.Logged(c.log));
        }
    }
}

TEST(SoftToneDetection, CalledByTheExchangeCallerIdModeNoLateFaxCallingTone) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.cidRegisterMode = true;
    SoftDetector d = MakeDetector(line, kMaskCallingTone | kMaskThirdTone, settings);
    d.blocks = 121 * kBlocksPerSecond;
    auto heard = Listen(d, test::Join({test::ConnectTones(test::ConnectTone::FaxCalling, 4000),
                                       test::ConnectTones(test::ConnectTone::ModemCalling, 3000)}));
    EXPECT_TRUE(heard.empty());
}

// --- line tones ---

TEST(SoftToneDetection, BusyCadenceGivesBusyAfterFiveCycles) {
    // spandsp's cadence and sox's, 425 Hz 0.35 s on / 0.35 s off.
    const Samples signals[] = {test::CadencedTone(425, 0, -15, 350, 350, 10),
                               test::Sox("0.35 sine 425 vol 0.2 pad 0 0.35 repeat 9")};
    for (const Samples& s : signals) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskBusy | kMaskVoiceAnswer);
        Samples noisy = s;
        test::AddNoise(noisy, -50);
        auto heard = Listen(d, noisy);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard[0].event, kEventLineDropped);
        // Four regular cycles logged before the fifth ends the call.
        const auto busy = std::find(line.logs.begin(), line.logs.end(), "Soft BUSY1");
        ASSERT_NE(busy, line.logs.end());
        EXPECT_EQ(std::count_if(line.logs.begin(), busy, [](const std::string& l) { return l.rfind("Soft S_RING", 0) == 0; }), 4);
        // Five cycles after the first burst: the sixth burst has begun.
        EXPECT_NEAR(heard[0].block, Blocks(5 * 0.7), 3);
    }
}

TEST(SoftToneDetection, DialToneGivesLineDroppedAfterFiveSeconds) {
    ListeningLine line;
    SoftDetector d = MakeDetector(line, kMaskBusy);
    Samples s = test::Sox("6 sine 425 vol 0.2");
    test::AddNoise(s, -45);
    auto heard = Listen(d, s);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].event, kEventLineDropped);
    EXPECT_TRUE(line.Logged("Soft DIALTONE (5sec)"));
    EXPECT_NEAR(heard[0].block, 312, 2);
}

TEST(SoftToneDetection, RingBackThenAnswerGivesVoiceEvent) {
    // Ring-back 1 s on / 4 s off twice, then the called party: silence, or speech.
    const Samples& speech = voice_test::Speech(8000);
    ASSERT_FALSE(speech.empty());
    Samples quiet = test::Silence(8000);
    test::AddNoise(quiet, -55);
    for (const Samples* answer : std::initializer_list<const Samples*>{&quiet, &speech}) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskVoiceAnswer | kMaskBusy | kMaskAnswerTone | kMaskCallingTone);
        Samples ringBack = test::CadencedTone(425, 0, -15, 1000, 4000, 2);
        auto heard = Listen(d, test::Join({ringBack, *answer}));
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard[0].event, kEventVoiceAnswer);
        EXPECT_TRUE(line.Logged("Soft TONE400"));
        EXPECT_GE(line.CountLogged("Soft N_RING"), 1);
        EXPECT_GT(heard[0].block, Blocks(10)) << "not during the ring-back";
        EXPECT_LT(heard[0].block, Blocks(10 + 5.5));
    }
}

TEST(SoftToneDetection, SpeechIsVoiceSilenceIsNothing) {
    const Samples& speech = voice_test::Speech(8000);
    ASSERT_FALSE(speech.empty());
    {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskVoiceAnswer | kMaskAnswerTone | kMaskCallingTone | kMaskBusy);
        auto heard = Listen(d, speech);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard[0].event, kEventVoiceAnswer);
        EXPECT_TRUE(line.Logged("Soft _MAN1"));
        EXPECT_LT(heard[0].block, Blocks(3));
    }
    {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskVoiceAnswer | kMaskAnswerTone | kMaskCallingTone | kMaskBusy);
        auto heard = Listen(d, test::Silence(5000));
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(d.spectralVariation, 0);
        EXPECT_EQ(d.mid, 0);
    }
}

TEST(SoftToneDetection, SpeechRaisesNoToneOrKeyEvents) {
    const Samples& speech = voice_test::Speech(8000);
    ASSERT_FALSE(speech.empty());
    ListeningLine line;
    SoftDetectSettings settings;
    settings.options = kSoftDetectDtmf;
    SoftDetector d = MakeDetector(line, kMaskAnswerTone | kMaskCallingTone | kMaskThirdTone | kMaskBusy, settings);
    auto heard = Listen(d, speech);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(line.keys, "");
}

// --- call progress: what the line hears after dialling, with the call's event mask ---

// PlaceCall's mask with busy detection: the caller's flags | 0x47.
constexpr uint32_t kCallProgressMask = kMaskAnswerTone | 0x2 | kMaskVoiceAnswer | kMaskBusy | kMaskCallingTone;

struct CallCase {
    const char* name;
    Samples line;
    int event;           // the first event, 0 none
    double notBefore;    // s: not during what came before the answer
};

TEST(SoftCallProgress, WhatTheCalledLineDoes) {
    const Samples ringBack = test::CadencedTone(425, 0, -15, 1000, 4000, 2);
    Samples ced = test::Sox("3 sine 2100 vol 0.2");
    const CallCase cases[] = {
        {"a fax answers in a pause of the ring-back",
         test::Join({ringBack, test::CadencedTone(425, 0, -15, 1000, 1500, 1), ced}), kEventAnswerTone, 12.5},
        {"the called line is busy", test::CadencedTone(425, 0, -12, 350, 350, 12), kEventLineDropped, 3},
        {"the called party hangs up: busy after ring-back",
         test::Join({ringBack, test::CadencedTone(425, 0, -15, 350, 350, 12)}), kEventLineDropped, 10},
        {"the exchange gives dial tone", test::Sox("7 sine 425 vol 0.2"), kEventLineDropped, 4.9},
        {"nobody answers: ring-back goes on", test::CadencedTone(425, 0, -15, 1000, 4000, 6), 0, 0},
    };
    for (const CallCase& c : cases) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kCallProgressMask);
        Samples noisy = c.line;
        test::AddNoise(noisy, -50, 9);
        auto heard = Listen(d, noisy);
        EXPECT_EQ(test::FirstEvent(heard), c.event) << c.name;
        if (!heard.empty()) {
            EXPECT_GE(heard[0].block, Blocks(c.notBefore)) << c.name;
        }
    }
}

TEST(SoftCallProgress, StartingAVoiceFunctionClearsWhatTheLastOneHeard) {
    ListeningLine line;
    SoftDetector d = MakeDetector(line, kCallProgressMask);
    Listen(d, test::CadencedTone(425, 0, -15, 1000, 4000, 1));
    EXPECT_TRUE(d.ringBackSeen);
    StartSoftDetection(d, kCallProgressMask);
    EXPECT_FALSE(d.ringBackSeen);
    EXPECT_EQ(d.blocks, 0);
    EXPECT_EQ(d.silenceVolume, test::kSilenceThreshold);
    EXPECT_TRUE(Listen(d, test::Silence(8000)).empty()) << "no ring-back heard: silence is no answer";
}

TEST(AnalysisSample, IsTheMuLawCodeOfTheScaledSampleForEverySampleAndGain) {
    for (int gain = 0; gain <= 3; ++gain) {
        for (int x = -32768; x <= 32767; ++x) {
            const int scaled = std::clamp(x * (1 << gain), -32766, 32766);
            const int expected = AnalysisSampleOfMuLaw(LinearToMuLaw(static_cast<int16_t>(scaled)));
            ASSERT_EQ(CompandAnalysisSample(x, gain), expected) << "sample " << x << ", gain " << gain;
        }
    }
}

TEST(AnalysisSample, MuLawMagnitudeWithItsSign) {
    EXPECT_EQ(CompandAnalysisSample(0, 3), 0);
    EXPECT_EQ(CompandAnalysisSample(32767, 0), 127);
    EXPECT_EQ(CompandAnalysisSample(-32768, 3), -127);
    EXPECT_EQ(CompandAnalysisSample(4096, 3), 127);  // saturated by the gain
    int previous = -128;
    for (int x = -32768; x <= 32767; x += 7) {
        const int y = CompandAnalysisSample(x, 0);
        EXPECT_GE(y, previous);
        EXPECT_EQ(CompandAnalysisSample(-x, 0), x == -32768 ? 127 : -y);
        previous = y;
    }
}

// --- the monitored line's ring ---

TEST(SoftRingDetection, RingsAtRingFreqAreCountedToTheLimit) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.ringLimit = 2;
    SoftDetector d = MakeDetector(line, kMaskVoiceLevel, settings);
    Samples s = test::Join({test::Silence(1000), test::Sox("2 sine 120 vol 0.3 pad 0 4 repeat 1")});
    test::AddNoise(s, -50);
    auto heard = Listen(d, s);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].event, kEventVoiceLevel);
    EXPECT_EQ(line.rings, (std::vector<int>{1, 2}));
    EXPECT_EQ(line.CountLogged("Soft Ring, DrOff="), 2);
}

TEST(SoftRingDetection, BurstsOutsideARingsLengthAreNoRings) {
    for (const char* effects : {"0.1 sine 120 vol 0.3 pad 0 1 repeat 4", "5 sine 120 vol 0.3 pad 0 1"}) {
        ListeningLine line;
        SoftDetector d = MakeDetector(line, kMaskVoiceLevel);
        Listen(d, test::Sox(effects));
        EXPECT_TRUE(line.rings.empty()) << effects;
    }
}

TEST(SoftRingDetection, ARingFrequencyOutsideTheSpectrumIsHeldToIt) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.ringFreq = 100000;
    SoftDetector d = MakeDetector(line, kMaskVoiceLevel, settings);
    EXPECT_TRUE(Listen(d, test::Sox("1 sine 3900 vol 0.3")).empty());
}

TEST(SoftRingDetection, ARingAtAnotherFrequencyIsNoRing) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.ringFreq = 50 * 8000 / kAnalysisBlock;  // bin 50, 3125 Hz
    SoftDetector d = MakeDetector(line, kMaskVoiceLevel, settings);
    Listen(d, test::Sox("2 sine 120 vol 0.3 pad 0 4 repeat 1"));
    EXPECT_TRUE(line.rings.empty());
}

}  // namespace
}  // namespace voice
