// What recording, playing and editing share about wave files: the format and rate a recording is
// written in, and the linear-interpolation resampler between the modem's rate and the file's.
// The header layouts (`WavFileHeader`: 56, 60 and 90 bytes) and the block codecs are kxcore32's.
#pragma once

#include <cstdint>

#include "kxcore32/voice/wav_file_header.h"

namespace voice {

// The wave format tag of a new recording from the `WavFormat` setting: 2, 17 or 49 as they are,
// anything else PCM.
inline int RecordingFormatTag(int32_t wavFormat) {
    return wavFormat == kWavTagMsAdpcm || wavFormat == kWavTagImaAdpcm || wavFormat == kWavTagGsm610 ? wavFormat
                                                                                                      : kWavTagPcm;
}

// The file's rate for a record row's rate: above 11025 as it is, 8001..11025 gives 11025, else 8000.
inline uint32_t WavFileSampleRate(int32_t rowRate) {
    return rowRate > 11025 ? static_cast<uint32_t>(rowRate) : rowRate > 8000 ? 11025u : 8000u;
}

// Linear interpolation between two rates; the phase counts 2^-28 seconds.
struct LinearResampler {
    int64_t phase = 0;
    int64_t inputStep = 0;
    int64_t outputStep = 0;
    int16_t previous = 0;
    bool first = true;

    void Set(uint32_t fromRate, uint32_t toRate) {
        constexpr int64_t kOne = int64_t{1} << 28;
        inputStep = kOne / (fromRate ? fromRate : 1);
        outputStep = kOne / (toRate ? toRate : 1);
        // The first output falls on the first input: output k lies at k output periods.
        phase = inputStep;
        first = true;
    }

    // Takes one input sample; `out(int16_t)` gets each output sample that falls before it.
    template <class Out>
    void Push(int16_t sample, Out&& out) {
        if (first) {
            previous = sample;
            first = false;
        }
        phase -= inputStep;
        while (phase < 0) {
            const int64_t along = inputStep + phase;  // how far past `previous` the output lies
            out(static_cast<int16_t>(previous + (int64_t{sample} - previous) * along / inputStep));
            phase += outputStep;
        }
        previous = sample;
    }
};

}  // namespace voice
