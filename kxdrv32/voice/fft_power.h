// The fixed-point power spectrum every software detector of the line works on (tones, rings,
// voice, DTMF, the exchange's caller-ID symbols), and the line's DC-blocking tone filter.
#pragma once

#include <cstdint>
#include <span>

namespace voice {

// Block length and highest bin of the line's analysis.
constexpr int kAnalysisBlock = 128;
constexpr int kAnalysisBins = kAnalysisBlock / 2 + 1;

// Power spectrum of `samples` (N a power of two, at most 256) into N/2 + 1 values: a radix-2 FFT in
// 16-bit arithmetic with an 8-bit fraction and no scaling per stage, so the input is meant to be
// 8-bit (|x| <= 128 keeps every stage inside 16 bits); larger input wraps as 16-bit values do.
// Another length, or too short an output, gives an empty spectrum.
void ComputePowerSpectrum(std::span<int16_t> power, std::span<const int16_t> samples);

// One second-order high-pass section with a double zero at 0 Hz (about 66 Hz at 8000 samples/s),
// coefficients in Q30. Cleared at the session reset and when a voice mode starts.
struct LineToneFilter {
    int32_t s0 = 0;
    int32_t s1 = 0;
};

int32_t FilterLineSample(int32_t sample, LineToneFilter& filter);

}  // namespace voice
