// IMA/DVI ADPCM: the 4-bit coder of IMA ADPCM wave files and of several voice modems, and the
// 3-bit decoder of modem format 275.
#include "kxcore32/kxcore32.h"

#include <algorithm>

namespace {

constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kMaxStepIndex = 88;

constexpr int8_t kIndexTable4[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int8_t kIndexTable3[8] = {-1, -1, 1, 2, -1, -1, 1, 2};

// A block header read from a file may hold any index; the tables only know 0..88.
int StepOf(const ImaAdpcmState& state) {
    return kStepTable[std::min<int>(state.stepIndex, kMaxStepIndex)];
}

// Returns the stored predictor, so that callers need not read it back from memory.
inline __attribute__((always_inline)) int16_t Update(ImaAdpcmState* state, int predictor, int indexChange) {
    const auto clamped = static_cast<int16_t>(std::clamp(predictor, -32768, 32767));
    state->predictor = clamped;
    state->stepIndex = static_cast<uint8_t>(
        std::clamp(std::min<int>(state->stepIndex, kMaxStepIndex) + indexChange, 0, kMaxStepIndex));
    return clamped;
}

}  // namespace

void ImaAdpcmInit(ImaAdpcmState* state, int stepIndex, int predictor) {
    state->predictor = static_cast<int16_t>(std::clamp(predictor, -32768, 32767));
    state->stepIndex = static_cast<uint8_t>(std::clamp(stepIndex, 0, kMaxStepIndex));
    state->spare = 0;
}

int16_t ImaAdpcmDecode4(ImaAdpcmState* state, int code) {
    code &= 15;
    const int step = StepOf(*state);
    int difference = step >> 3;
    if (code & 4) difference += step;
    if (code & 2) difference += step >> 1;
    if (code & 1) difference += step >> 2;
    if (code & 8) difference = -difference;
    return Update(state, state->predictor + difference, kIndexTable4[code]);
}

int16_t ImaAdpcmDecode3(ImaAdpcmState* state, int code) {
    code &= 7;
    const int step = StepOf(*state);
    int difference = step >> 2;
    if (code & 2) difference += step;
    if (code & 1) difference += step >> 1;
    if (code & 4) difference = -difference;
    return Update(state, state->predictor + difference, kIndexTable3[code]);
}

int ImaAdpcmEncode4(ImaAdpcmState* state, int16_t sample) {
    int step = StepOf(*state);
    int difference = sample - state->predictor;
    int code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    // The residual left after each comparison makes the new predictor equal to what the decoder
    // computes from the code.
    for (int bit = 4; bit != 0; bit >>= 1) {
        if (difference >= step) {
            code |= bit;
            difference -= step;
        }
        step >>= 1;
    }
    const int predicted = (code & 8) ? sample - step + difference : sample + step - difference;
    Update(state, predicted, kIndexTable4[code]);
    return code;
}
