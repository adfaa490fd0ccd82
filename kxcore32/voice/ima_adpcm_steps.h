// The steps of IMA/DVI ADPCM on a state held by the caller in registers: a stream decoded or coded
// in one loop keeps its predictor and step index out of memory, where every sample would wait for
// the store of the one before. The exported calls of kxcore32.h are these steps on an
// ImaAdpcmState.
#pragma once

#include <stdint.h>

#include <algorithm>

namespace ima {

inline constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
inline constexpr int kMaxStepIndex = 88;

inline constexpr int8_t kIndexTable4[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
inline constexpr int8_t kIndexTable3[8] = {-1, -1, 1, 2, -1, -1, 1, 2};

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
inline constexpr StepTables kTables = MakeTables();

// A stream's state while it is being coded.
struct Steps {
    int predictor;  // -32768..32767
    int index;      // 0..255, read as 88 above it (a block header may hold any)
};

inline int16_t Decode4(Steps& s, int code) {
    code &= 15;
    const int step = kTables.step[s.index];
    int difference = step >> 3;
    if (code & 4) difference += step;
    if (code & 2) difference += step >> 1;
    if (code & 1) difference += step >> 2;
    if (code & 8) difference = -difference;
    s.predictor = std::clamp(s.predictor + difference, -32768, 32767);
    s.index = kTables.next4[s.index][code];
    return static_cast<int16_t>(s.predictor);
}

inline int16_t Decode3(Steps& s, int code) {
    code &= 7;
    const int step = kTables.step[s.index];
    int difference = step >> 2;
    if (code & 2) difference += step;
    if (code & 1) difference += step >> 1;
    if (code & 4) difference = -difference;
    s.predictor = std::clamp(s.predictor + difference, -32768, 32767);
    s.index = kTables.next3[s.index][code];
    return static_cast<int16_t>(s.predictor);
}

// The coder's three comparisons, each of the difference left by the one before, are the count
// of the seven sums of step, step/2 and step/4 the difference reaches: compared at once, they take
// the comparisons off the chain from one sample to the next, and the next index is arithmetic.
inline int Encode4(Steps& s, int16_t sample) {
    const int index = std::min(s.index, kMaxStepIndex);
    const int step = kStepTable[index];
    const int half = step >> 1, quarter = step >> 2;
    const int difference = sample - s.predictor;
    const int magnitude = difference < 0 ? -difference : difference;
    const int code3 = int(magnitude >= quarter) + int(magnitude >= half) + int(magnitude >= half + quarter) +
                      int(magnitude >= step) + int(magnitude >= step + quarter) + int(magnitude >= step + half) +
                      int(magnitude >= step + half + quarter);
    const int reached = (code3 & 4 ? step : 0) + (code3 & 2 ? half : 0) + (code3 & 1 ? quarter : 0) + (step >> 3);
    s.predictor = std::clamp(difference < 0 ? s.predictor - reached : s.predictor + reached, -32768, 32767);
    s.index = std::clamp(index + kIndexTable4[code3], 0, kMaxStepIndex);
    return code3 | (difference < 0 ? 8 : 0);
}

}  // namespace ima
