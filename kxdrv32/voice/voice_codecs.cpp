#include "kxdrv32/voice/voice_codecs.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace voice {
namespace {

// ---- Rockwell ADPCM tables (Q13, 8192 = 1.0) ----

struct RockwellTable {
    const int16_t* stepMultiplier;
    const int16_t* quantized;
    const int16_t* thresholds;
    int thresholdCount;
    int16_t maxStep;
};

constexpr int16_t kMultiplier2[4] = {13107, 6554, 6554, 13107};
constexpr int16_t kQuantized2[4] = {-12370, -3709, 3709, 12370};
constexpr int16_t kThreshold2[1] = {8041};
constexpr int16_t kMultiplier3[8] = {14336, 10240, 7373, 7373, 7373, 7373, 10240, 14336};
constexpr int16_t kQuantized3[8] = {-17629, -11010, -6193, -2008, 2008, 6193, 11010, 17629};
constexpr int16_t kThreshold3[3] = {4101, 8602, 14320};
constexpr int16_t kMultiplier4[16] = {19661, 16384, 13107, 9830, 7373, 7373, 7373, 7373,
                                      7373,  7373,  7373,  7373, 9830, 13107, 16384, 19661};
constexpr int16_t kQuantized4[16] = {-22389, -16949, -13256, -10289, -7720, -5381, -3179, -1052,
                                     1052,   3179,   5381,   7720,   10289, 13256, 16949, 22389};
constexpr int16_t kThreshold4[7] = {2115, 4280, 6550, 9003, 11772, 15106, 19670};

constexpr RockwellTable kRockwellTables[3] = {
    {kMultiplier2, kQuantized2, kThreshold2, 1, 21700},
    {kMultiplier3, kQuantized3, kThreshold3, 3, 15226},
    {kMultiplier4, kQuantized4, kThreshold4, 7, 11989},
};

constexpr int16_t kMinStep = 31;
constexpr int16_t kOutputPole = 13107;  // 0.4 in Q15
constexpr int16_t kLeak = 32113;        // coefficient decay per sample
constexpr int16_t kPoleGain = 393;
constexpr int16_t kZeroGain = 197;

const RockwellTable& TableOf(int bits) { return kRockwellTables[std::clamp(bits, 2, 4) - 2]; }

int16_t Saturate16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int32_t Saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The 32-bit product rounded to Q15.
int32_t Round15(int16_t a, int16_t b) { return (int32_t{a} * b + 16384) >> 15; }
// Step and difference products: rounded to Q15, times 4, saturated.
int16_t Scale(int16_t a, int16_t b) { return Saturate16(Round15(a, b) * 4); }

int32_t Accumulate(int32_t accumulator, int16_t a, int16_t b) {
    return Saturate32(int64_t{accumulator} + 2 * int64_t{a} * b);
}
int16_t UpperHalf(int32_t accumulator) { return static_cast<int16_t>(accumulator >> 16); }

int16_t HistoryAt(const RockwellState* s, int k) { return s->history[(s->position + k) & 7]; }

// The eight taps on the history, added to an accumulator that starts at dq x 65536.
int32_t Predict(const RockwellState* s, int16_t dq) {
    int32_t accumulator = int32_t{dq} * 65536;
    for (int k = 0; k < 8; ++k) accumulator = Accumulate(accumulator, s->coefficients[k], HistoryAt(s, k));
    return accumulator;
}

// Step adaptation and the quantized difference of a code (old step for the difference).
int16_t AdaptStep(RockwellState* s, int code) {
    const RockwellTable& table = TableOf(s->bits);
    const int16_t dq = Scale(table.quantized[code], s->step);
    s->step = std::clamp<int16_t>(Scale(table.stepMultiplier[code], s->step), kMinStep, s->maxStep);
    s->lastDifference = dq;
    return dq;
}

// Sign-sign update of the weights against the history the prediction used.
void UpdateCoefficients(RockwellState* s, int16_t dq) {
    for (int k = 0; k < 8; ++k) {
        const int16_t gain = k < 2 ? kPoleGain : kZeroGain;
        const int32_t leaked = Round15(s->coefficients[k], kLeak);
        const bool positive = Round15(dq, HistoryAt(s, k)) >= 0;
        s->coefficients[k] = Saturate16(positive ? leaked + gain : leaked - gain);
    }
}

void PushHistory(RockwellState* s, int16_t reconstructed, int16_t dq) {
    s->position = (s->position + 7) & 7;
    s->history[s->position] = reconstructed;
    s->history[(s->position + 2) & 7] = dq;
}

// Codes from bit 0 upward across the 48 bits of the three words.
uint64_t BlockBits(const uint16_t words[3]) {
    return uint64_t{words[0]} | uint64_t{words[1]} << 16 | uint64_t{words[2]} << 32;
}

void DecodeBlock(RockwellState* state, const uint16_t words[3], int16_t* samples, int bits) {
    const uint64_t block = BlockBits(words);
    const int count = RockwellBlockSamples(bits);
    const uint64_t mask = (1u << bits) - 1;
    for (int i = 0; i < count; ++i) samples[i] = RockwellDecodeCode(state, static_cast<int>((block >> (i * bits)) & mask));
}

void EncodeBlock(RockwellState* state, const int16_t* samples, uint16_t words[3], int bits) {
    uint64_t block = 0;
    const int count = RockwellBlockSamples(bits);
    for (int i = 0; i < count; ++i) block |= uint64_t(RockwellEncodeSample(state, samples[i])) << (i * bits);
    words[0] = static_cast<uint16_t>(block);
    words[1] = static_cast<uint16_t>(block >> 16);
    words[2] = static_cast<uint16_t>(block >> 32);
}

// ---- Kelto ADPCM tables (Q14) ----

constexpr int16_t kKeltoMultipliers2[2] = {14336, 22016};
constexpr int16_t kKeltoMultipliers3[4] = {14746, 15007, 19732, 26119};
constexpr int16_t kKeltoMultipliers4[8] = {13654, 13654, 14746, 15007, 16896, 19732, 26119, 26119};
constexpr int32_t kKeltoLimit = 20000;
constexpr int kKeltoStepStart = 5;
constexpr int kKeltoStepOnZero = 4;
constexpr int32_t kKeltoFormatKeepsStep = 340;

}  // namespace

void RockwellInit(RockwellState* state, int bits) {
    *state = {};
    state->bits = std::clamp(bits, 2, 4) == bits ? bits : 4;
    state->step = kMinStep;
    state->maxStep = TableOf(state->bits).maxStep;
}

int16_t RockwellDecodeCode(RockwellState* s, int code) {
    const int16_t dq = AdaptStep(s, code);
    int32_t accumulator = Predict(s, dq);
    const int16_t reconstructed = UpperHalf(accumulator);
    accumulator = Accumulate(accumulator, kOutputPole, s->lastOutput);
    s->lastOutput = UpperHalf(accumulator);
    UpdateCoefficients(s, dq);
    PushHistory(s, reconstructed, dq);
    return s->lastOutput;
}

int RockwellEncodeSample(RockwellState* s, int16_t sample) {
    const RockwellTable& table = TableOf(s->bits);
    int32_t accumulator = Predict(s, 0);
    s->lastPrediction = UpperHalf(accumulator);
    accumulator = Accumulate(accumulator, kOutputPole, s->lastInput);
    const int16_t d = Saturate16(int32_t{sample} - UpperHalf(accumulator));
    s->lastInput = sample;

    const int magnitude = std::abs(int32_t{d});
    int k = 0;
    while (k < table.thresholdCount && magnitude >= Scale(table.thresholds[k], s->step)) ++k;
    const int half = 1 << (s->bits - 1);
    const int code = d < 0 ? half - 1 - k : half + k;
    s->lastCode = code;

    const int16_t dq = AdaptStep(s, code);
    UpdateCoefficients(s, dq);
    PushHistory(s, Saturate16(int32_t{s->lastPrediction} + dq), dq);
    return code;
}

void RockwellDecodeBlock2(RockwellState* s, const uint16_t w[3], int16_t* out) { DecodeBlock(s, w, out, 2); }
void RockwellDecodeBlock3(RockwellState* s, const uint16_t w[3], int16_t* out) { DecodeBlock(s, w, out, 3); }
void RockwellDecodeBlock4(RockwellState* s, const uint16_t w[3], int16_t* out) { DecodeBlock(s, w, out, 4); }
void RockwellEncodeBlock2(RockwellState* s, const int16_t* in, uint16_t w[3]) { EncodeBlock(s, in, w, 2); }
void RockwellEncodeBlock3(RockwellState* s, const int16_t* in, uint16_t w[3]) { EncodeBlock(s, in, w, 3); }
void RockwellEncodeBlock4(RockwellState* s, const int16_t* in, uint16_t w[3]) { EncodeBlock(s, in, w, 4); }

// ---- Kelto ADPCM ----

void KeltoInit(KeltoState* state, int mode, int32_t formatCode) {
    state->mode = std::clamp(mode, 1, 3);
    state->prediction = 0;
    state->step = kKeltoStepStart;
    state->multipliers = state->mode == 1 ? kKeltoMultipliers2 : state->mode == 2 ? kKeltoMultipliers3 : kKeltoMultipliers4;
    state->signBit = state->mode == 1 ? 0x2 : state->mode == 2 ? 0x4 : 0x8;
    state->keepStepOnZero = formatCode == kKeltoFormatKeepsStep;
}

int16_t KeltoDecodeCode(KeltoState* s, int code) {
    if (s->mode == 3 && code == 0 && !s->keepStepOnZero) s->step = kKeltoStepOnZero;
    s->prediction = (s->prediction * 4093 + 2048) / 4096;
    const bool negative = (code & s->signBit) != 0;
    const int magnitude = code & (s->signBit - 1);
    if (s->step % 2 != 0 && !negative) s->prediction += 1;
    const int32_t next = (s->step * s->multipliers[magnitude] + 8192) / 16384;
    const int32_t delta = s->step / 2 + magnitude * s->step;
    s->prediction += negative ? -delta : delta;
    s->prediction = std::clamp(s->prediction, -kKeltoLimit, kKeltoLimit);
    s->step = std::clamp(next, -kKeltoLimit, kKeltoLimit);
    return static_cast<int16_t>(std::clamp<int32_t>(s->prediction, -8192, 8191));
}

int KeltoDecodeByte(KeltoState* s, const uint8_t* bytes, int16_t* samples) {
    switch (s->mode) {
        case 1:
            for (int i = 0; i < 4; ++i) samples[i] = KeltoDecodeCode(s, (bytes[0] >> (6 - 2 * i)) & 3);
            return 4;
        case 2: {
            const uint32_t group = uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
            for (int i = 0; i < 8; ++i) samples[i] = KeltoDecodeCode(s, (group >> (21 - 3 * i)) & 7);
            return 8;
        }
        default:
            samples[0] = KeltoDecodeCode(s, bytes[0] >> 4);
            samples[1] = KeltoDecodeCode(s, bytes[0] & 15);
            return 2;
    }
}

uint32_t KeltoEncode(KeltoState* s, const int16_t* samples, int count) {
    const int bits = s->mode == 1 ? 2 : s->mode == 2 ? 3 : 4;
    uint32_t packed = 0;
    for (int i = 0; i < count; ++i) {
        // Quantize against the prediction the decoder will hold once it has decayed.
        const int32_t predicted = (s->prediction * 4093 + 2048) / 4096;
        const int32_t difference = samples[i] - predicted;
        int code = 0;
        if (difference != 0) {
            const int32_t step = std::max<int32_t>(1, std::abs(s->step));
            code = std::min<int32_t>(std::abs(difference) / step, s->signBit - 1);
            if (difference < 0) code |= s->signBit;
        }
        if (s->mode == 3 && code == 0) code = s->signBit;
        KeltoDecodeCode(s, code);
        packed = packed << bits | static_cast<uint32_t>(code);
    }
    return packed;
}

}  // namespace voice
