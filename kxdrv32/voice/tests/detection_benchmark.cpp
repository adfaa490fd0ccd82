// What the software detectors cost per second of line audio, against spandsp's DTMF receiver on
// the same samples.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/voice/aon_decoder.h"
#include "kxdrv32/voice/tests/detector_harness.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

namespace voice {
namespace {

// One second of each kind of line audio.
const test::Samples& Second(int kind) {
    static const test::Samples speech = [] {
        test::Samples s = voice_test::Speech(8000);
        s.resize(8000);
        return s;
    }();
    static const test::Samples keys = [] {
        test::Samples s = test::DtmfDigits("12345", -12);
        s.resize(8000);
        test::AddNoise(s, -45);
        return s;
    }();
    static const test::Samples busy = [] {
        test::Samples s = test::CadencedTone(425, 0, -15, 350, 350, 2);
        s.resize(8000);
        return s;
    }();
    return kind == 0 ? speech : kind == 1 ? keys : busy;
}

// A detector listening for everything a voice line listens for, keys by DTMF.
SoftDetector EveryDetector(test::ListeningLine& line) {
    SoftDetectSettings settings;
    settings.options = kSoftDetectDtmf;
    return test::MakeDetector(
        line, kMaskVoiceAnswer | kMaskBusy | kMaskAnswerTone | kMaskCallingTone | kMaskKeyCommands | kMaskVoiceLevel,
        settings);
}

void FullDetection(benchmark::State& state) {
    const test::Samples& second = Second(static_cast<int>(state.range(0)));
    test::ListeningLine line;
    std::string keys;
    for (auto _ : state) {
        SoftDetector d = EveryDetector(line);
        benchmark::DoNotOptimize(test::Listen(d, second));
        keys = line.keys;
        line.logs.clear();
        line.keys.clear();
    }
    state.SetLabel("per second of audio, keys \"" + keys + "\"");
}
BENCHMARK(FullDetection)->Arg(0)->Arg(1)->Arg(2)->ArgName("speech/keys/busy");

// The detectors alone, as spandsp's receiver is timed: the samples handed over a block at a time
// (DetectSoftTones), and the line's level meter, which the voice loops keep for their own display
// and silence tests whether or not anything is detected, taken ahead from the same samples.
void Detectors(benchmark::State& state) {
    const test::Samples& second = Second(static_cast<int>(state.range(0)));
    std::vector<int32_t> levels;
    test::LevelMeter meter;
    for (int16_t x : second) {
        meter.Add(x);
        levels.push_back(meter.Value());
    }
    test::ListeningLine line;
    std::string keys;
    for (auto _ : state) {
        SoftDetector d = EveryDetector(line);
        int events = 0;
        std::array<int16_t, kAnalysisBlock> block;
        for (size_t at = 0; at + kAnalysisBlock <= second.size(); at += kAnalysisBlock) {
            for (int i = 0; i < kAnalysisBlock; ++i) block[i] = CompandAnalysisSample(second[at + i], test::kAnalysisGain);
            d.lineLevel = levels[at + kAnalysisBlock - 1];
            events += DetectSoftTones(d, block) != 0;
        }
        benchmark::DoNotOptimize(events);
        keys = line.keys;
        line.logs.clear();
        line.keys.clear();
    }
    state.SetLabel("per second of audio, keys \"" + keys + "\"");
}
BENCHMARK(Detectors)->Arg(0)->Arg(1)->Arg(2)->ArgName("speech/keys/busy");

void PowerSpectrumBlock(benchmark::State& state) {
    const test::Samples& second = Second(0);
    std::array<int16_t, kAnalysisBlock> block{};
    for (int i = 0; i < kAnalysisBlock; ++i) block[i] = CompandAnalysisSample(second[4000 + i], 3);
    std::array<int16_t, kAnalysisBins> s{};
    for (auto _ : state) {
        ComputePowerSpectrum(s, block);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(PowerSpectrumBlock);

// The reference on the same second of keys (and on speech, where it must find none).
void SpandspDtmfReceiver(benchmark::State& state) {
    const test::Samples& second = Second(static_cast<int>(state.range(0)));
    char digits[32] = {};
    for (auto _ : state) {
        dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
        dtmf_rx(rx, second.data(), static_cast<int>(second.size()));
        benchmark::DoNotOptimize(dtmf_rx_get(rx, digits, 31));
        dtmf_rx_free(rx);
    }
    state.SetLabel(std::string("per second of audio, keys \"") + digits + "\"");
}
BENCHMARK(SpandspDtmfReceiver)->Arg(0)->Arg(1)->ArgName("speech/keys");

void AonDecoding(benchmark::State& state) {
    // 700 ms of capture holding a burst.
    test::Samples line = test::Sox("0.7 sine 700 sine 900 remix 1-2 vol 0.2");
    AonCapture capture;
    StartAonCapture(capture, 8000, 192);
    for (int16_t x : line) CaptureAonSample(capture, x);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeAonSymbols(capture.samples));
    state.SetLabel("per 700 ms capture");
}
BENCHMARK(AonDecoding);

}  // namespace
}  // namespace voice
