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

// Per index byte (a block header read from a file may hold any, read as 88) the step and, per
// 4-bit code, the next index: table lookups in place of the clamps on the serial path.
struct StepTables {
    int16_t step[256];
    uint8_t next4[256][16];
    uint8_t next3[256][8];
};

constexpr StepTables MakeTables() {
    StepTables t{};
    for (int i = 0; i < 256; ++i) {
        const int index = i < kMaxStepIndex ? i : kMaxStepIndex;
        t.step[i] = kStepTable[index];
        for (int c = 0; c < 16; ++c)
            t.next4[i][c] = static_cast<uint8_t>(std::clamp(index + kIndexTable4[c], 0, kMaxStepIndex));
        for (int c = 0; c < 8; ++c)
            t.next3[i][c] = static_cast<uint8_t>(std::clamp(index + kIndexTable3[c], 0, kMaxStepIndex));
    }
    return t;
}
constexpr StepTables kTables = MakeTables();

// Returns the stored predictor, so that callers need not read it back from memory.
inline int16_t Store(ImaAdpcmState* state, int predictor, uint8_t nextIndex) {
    const auto clamped = static_cast<int16_t>(std::clamp(predictor, -32768, 32767));
    state->predictor = clamped;
    state->stepIndex = nextIndex;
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
    const int step = kTables.step[state->stepIndex];
    int difference = step >> 3;
    if (code & 4) difference += step;
    if (code & 2) difference += step >> 1;
    if (code & 1) difference += step >> 2;
    if (code & 8) difference = -difference;
    return Store(state, state->predictor + difference, kTables.next4[state->stepIndex][code]);
}

int16_t ImaAdpcmDecode3(ImaAdpcmState* state, int code) {
    code &= 7;
    const int step = kTables.step[state->stepIndex];
    int difference = step >> 2;
    if (code & 2) difference += step;
    if (code & 1) difference += step >> 1;
    if (code & 4) difference = -difference;
    return Store(state, state->predictor + difference, kTables.next3[state->stepIndex][code]);
}

int ImaAdpcmEncode4(ImaAdpcmState* state, int16_t sample) {
    int step = kTables.step[state->stepIndex];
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
    Store(state, predicted, kTables.next4[state->stepIndex][code]);
    return code;
}
