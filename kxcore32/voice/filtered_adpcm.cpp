// The filtered ADPCM of modem format 276: IMA-style quantisation of the error of a four-tap
// predictor, on 15-bit values.
#include "kxcore32/kxcore32.h"

#include <algorithm>

namespace {

constexpr int16_t kStepTable[137] = {
    16,    17,    18,    19,    20,    22,    23,    24,    25,    27,    28,    30,    32,    33,
    35,    37,    39,    41,    44,    46,    49,    51,    54,    57,    61,    64,    67,    71,
    75,    79,    84,    88,    93,    98,    104,   109,   116,   122,   129,   136,   143,   151,
    159,   168,   178,   187,   198,   209,   220,   232,   245,   258,   273,   288,   304,   320,
    338,   357,   376,   397,   419,   442,   466,   492,   519,   548,   578,   609,   643,   678,
    716,   755,   797,   841,   887,   936,   987,   1041,  1099,  1159,  1223,  1290,  1361,  1436,
    1515,  1598,  1686,  1779,  1877,  1980,  2089,  2204,  2325,  2453,  2588,  2731,  2881,  3039,
    3207,  3383,  3569,  3765,  3973,  4191,  4422,  4665,  4921,  5192,  5478,  5779,  6097,  6432,
    6786,  7159,  7553,  7968,  8407,  8869,  9357,  9872,  10415, 10987, 11592, 12229, 12902, 13612,
    14360, 15150, 15983, 16863, 17790, 18769, 19801, 20890, 22039, 23251, 24530};
constexpr int kMaxStepIndex = 136;

// Indexed by the whole code; the two halves are equal because the sign bit, 8, has no say in the
// adaptation. Small magnitudes lower the step index by 2, large ones raise it by up to 16.
constexpr int8_t kIndexTable[16] = {-2, -2, -2, -2, 3, 9, 13, 16, -2, -2, -2, -2, 3, 9, 13, 16};

// The shifts amount to weights of about 1.19, -0.14, -0.48 and 0.25. Each term rounds down on its
// own, so merging shifts would change the low bits and put encoder and decoder out of step.
int Prediction(const FilteredAdpcmState& s) {
    return s.y1 + (s.y1 >> 3) + (s.y1 >> 4) - (s.y2 >> 3) - (s.y2 >> 6) - (s.y3 >> 1) + (s.y3 >> 6) +
           (s.y4 >> 2);
}

int StepOf(const FilteredAdpcmState& state) {
    // stepIndex is a byte and could hold up to 255, so it is limited before it indexes the table.
    return kStepTable[std::min<int>(state.stepIndex, kMaxStepIndex)];
}

// Pushes the reconstructed value into the history and adapts the step; shared by both directions.
int16_t Update(FilteredAdpcmState* state, int value, int code) {
    // The 15-bit limit is what lets the decoder double the value and stay within 16 bits: -32768
    // to 32766.
    const auto y = static_cast<int16_t>(std::clamp(value, -16384, 16383));
    // Oldest first, or a value would be overwritten before it has moved on.
    state->y4 = state->y3;
    state->y3 = state->y2;
    state->y2 = state->y1;
    state->y1 = y;
    state->stepIndex = static_cast<uint8_t>(
        std::clamp(std::min<int>(state->stepIndex, kMaxStepIndex) + kIndexTable[code], 0, kMaxStepIndex));
    return y;
}

}  // namespace

int16_t FilteredAdpcmDecode(FilteredAdpcmState* state, int code) {
    code &= 15;
    const int step = StepOf(*state);
    // An eighth of the step is half of the smallest quantum, step >> 2, so the result lands
    // mid-interval. With step 16, code 6 gives 2 + 16 + 8 = 26.
    int difference = step >> 3;
    if (code & 4) difference += step;
    if (code & 2) difference += step >> 1;
    if (code & 1) difference += step >> 2;
    if (code & 8) difference = -difference;
    // Prediction is evaluated before Update shifts the history it reads. Doubling undoes the
    // halving of the sample in the encoder.
    return static_cast<int16_t>(2 * Update(state, Prediction(*state) + difference, code));
}

int FilteredAdpcmEncode(FilteredAdpcmState* state, int16_t sample) {
    const int x = sample >> 1;
    int step = StepOf(*state);
    int residual = x - Prediction(*state);
    int code = 0;
    if (residual < 0) {
        code = 8;
        residual = -residual;
    }
    // Successive approximation: the bits stand for step, step / 2 and step / 4, and residual keeps
    // what is still uncovered.
    for (int bit = 4; bit != 0; bit >>= 1) {
        if (residual >= step) {
            code |= bit;
            residual -= step;
        }
        step >>= 1;
    }
    // step is now an eighth of its first value, so this equals the decoder's prediction plus
    // difference without another call to Prediction. From the zero state, sample 50 gives x = 25,
    // code 6 and a remainder of 1; 25 + 2 - 1 = 26, the decoder's value too.
    Update(state, (code & 8) ? x - step + residual : x + step - residual, code);
    return code;
}
