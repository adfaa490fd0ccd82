// Microsoft ADPCM: the 4-bit coder of Microsoft ADPCM wave files.
#include "kxcore32/kxcore32.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int16_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                     768, 614, 512, 409, 307, 230, 230, 230};

// The coefficients are fixed point with 8 fraction bits. The prediction is shifted down, rounding
// toward minus infinity, as the format's own coder and every decoder of it (sox, libsndfile) do;
// a division rounding toward zero would put the decoder one off wherever the sum is negative, an
// error the second-order predictor then carries through the block.
int Prediction(const MsAdpcmState& state, const MsAdpcmCoefPair* pairs) {
    const MsAdpcmCoefPair& pair = pairs[state.predictor];
    return (state.sample1 * pair.coef1 + state.sample2 * pair.coef2) >> 8;
}

// Takes the step of `code` from `prediction`; decoder and encoder share it, so the encoder's
// state always follows what the decoder will compute.
int16_t Step(MsAdpcmState* state, int prediction, int code) {
    const int value = code >= 8 ? code - 16 : code;
    const auto sample = static_cast<int16_t>(std::clamp(prediction + value * state->delta, -32768, 32767));
    state->delta = static_cast<int16_t>(std::clamp(state->delta * kAdaptation[code] / 256, 16, 32767));
    state->sample2 = state->sample1;
    state->sample1 = sample;
    return sample;
}

int Encode(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int16_t sample) {
    const int prediction = Prediction(*state, pairs);
    // A state the caller merely zeroed has no step yet; any code then reproduces the prediction.
    const int value = state->delta == 0 ? 0 : std::clamp((sample - prediction) / state->delta, -8, 7);
    const int code = value & 15;
    Step(state, prediction, code);
    return code;
}

}  // namespace

int16_t MsAdpcmDecodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int code) {
    return Step(state, Prediction(*state, pairs), code & 15);
}

int MsAdpcmEncodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int16_t sample) {
    return Encode(state, pairs, sample);
}

int MsAdpcmTrialEncodeNibble(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, int16_t sample) {
    return Encode(state, pairs, sample);
}

int MsAdpcmChoosePredictor(MsAdpcmState* state, const MsAdpcmCoefPair* pairs, const int16_t* samples,
                           int count) {
    int best = 0;
    int64_t bestError = INT64_MAX;
    for (int index = 0; index < kMsAdpcmStandardPairCount; ++index) {
        MsAdpcmState trial = *state;
        trial.predictor = static_cast<uint8_t>(index);
        int64_t error = 0;
        for (int i = 0; i < count; ++i) {
            Encode(&trial, pairs, samples[i]);
            error += std::abs(samples[i] - trial.sample1);
        }
        if (error < bestError) {
            bestError = error;
            best = index;
        }
    }
    state->predictor = static_cast<uint8_t>(best);
    return best;
}
