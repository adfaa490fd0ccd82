// ITU-T G.721, 32 kbit/s ADPCM, on 16-bit linear samples (the coder itself works on 14 bits).
// The blocks follow the Recommendation: adaptive quantizer, inverse quantizer, scale factor
// adaptation with speed control, sixth-order zero and second-order pole predictor, tone and
// transition detection. Values in the floating format carry a 4-bit exponent and a 6-bit mantissa.
#include "kxcore32/kxcore32.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Quantizer decision levels (log domain) and the per-code tables of inverse quantizer output,
// scale factor multiplier W(I) and transition function F(I).
constexpr int16_t kDecisionLevels[7] = {-124, 80, 178, 246, 300, 349, 400};
constexpr int16_t kDqln[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
constexpr int16_t kW[16] = {-12, 18, 41, 64, 112, 198, 355, 1122, 1122, 355, 198, 112, 64, 41, 18, -12};
constexpr int16_t kF[16] = {0, 0, 0, 0x200, 0x200, 0x200, 0x600, 0xE00,
                            0xE00, 0x600, 0x200, 0x200, 0x200, 0, 0, 0};

// Number of significant bits of a non-negative magnitude below 2^15.
int Exponent(int magnitude) {
    return magnitude == 0 ? 0 : 32 - __builtin_clz(static_cast<unsigned>(magnitude));
}

// FMULT: a predictor coefficient (16-bit two's complement) times a value in the floating format.
int FloatMultiply(int coefficient, int value) {
    const int magnitude = coefficient > 0 ? coefficient : (-coefficient) & 0x1FFF;
    const int exponent = Exponent(magnitude) - 6;
    const int mantissa = magnitude == 0 ? 32 : exponent >= 0 ? magnitude >> exponent : magnitude << -exponent;
    const int productExponent = exponent + ((value >> 6) & 15) - 13;
    const int productMantissa = (mantissa * (value & 63) + 48) >> 4;
    const int product = productExponent >= 0 ? (productMantissa << productExponent) & 0x7FFF
                                             : productMantissa >> -productExponent;
    return (coefficient ^ value) < 0 ? -product : product;
}

// A signed value in the floating format (sign in bit 10 as the Recommendation packs it).
int16_t ToFloat(int value) {
    if (value == 0) return 0x20;
    const int magnitude = value < 0 ? -value : value;
    const int exponent = Exponent(magnitude);
    const int packed = (exponent << 6) + ((magnitude << 6) >> exponent);
    return static_cast<int16_t>(value < 0 ? packed - 0x400 : packed);
}

struct Estimates {
    int zero;    // SEZ, the zero predictor's part
    int signal;  // SE
};

Estimates Predict(const G721State& s) {
    int zero = 0;
    for (int i = 0; i < 6; ++i) zero += FloatMultiply(s.b[i] >> 2, s.dq[i]);
    const int pole = FloatMultiply(s.a[1] >> 2, s.sr[1]) + FloatMultiply(s.a[0] >> 2, s.sr[0]);
    return {zero >> 1, (zero + pole) >> 1};
}

// Scale factor Y mixed from the fast and slow factors by the speed control.
int ScaleFactor(const G721State& s) {
    if (s.ap >= 256) return s.yu;
    int y = s.yl >> 6;
    const int difference = s.yu - y;
    const int weight = s.ap >> 2;
    if (difference > 0)
        y += (difference * weight) >> 6;
    else if (difference < 0)
        y += (difference * weight + 0x3F) >> 6;
    return y;
}

int Quantize(int difference, int y) {
    const int magnitude = difference < 0 ? -difference : difference;
    const int exponent = Exponent(magnitude >> 1);
    const int mantissa = ((magnitude << 7) >> exponent) & 0x7F;
    const int normalized = (exponent << 7) + mantissa - (y >> 2);
    int level = 0;
    while (level < 7 && normalized >= kDecisionLevels[level]) ++level;
    if (difference < 0) return 15 - level;
    return level == 0 ? 15 : level;
}

// Quantized difference DQ: magnitude in bits 0-14, negative values offset by -0x8000.
int Reconstruct(int code, int y) {
    const bool negative = code & 8;
    const int logMagnitude = kDqln[code] + (y >> 2);
    if (logMagnitude < 0) return negative ? -0x8000 : 0;
    const int exponent = (logMagnitude >> 7) & 15;
    const int mantissa = 128 + (logMagnitude & 127);
    const int magnitude = (mantissa << 7) >> (14 - exponent);
    return negative ? magnitude - 0x8000 : magnitude;
}

void Update(G721State& s, int y, int code, int dq, int sr, int dqsez) {
    const int signNow = dqsez < 0 ? 1 : 0;
    const int dqMagnitude = dq & 0x7FFF;

    // Transition detector: a large difference after a tone resets the predictor.
    const int ylInteger = s.yl >> 15;
    const int ylFraction = (s.yl >> 10) & 0x1F;
    const int threshold1 = (32 + ylFraction) << ylInteger;
    const int threshold2 = ylInteger > 9 ? 31 << 10 : threshold1;
    const int dqThreshold = (threshold2 + (threshold2 >> 1)) >> 1;
    const bool transition = s.td != 0 && dqMagnitude > dqThreshold;

    s.yu = static_cast<int16_t>(std::clamp(y + (((kW[code] << 5) - y) >> 5), 544, 5120));
    s.yl += s.yu + ((-s.yl) >> 6);

    int a2 = 0;
    if (transition) {
        std::fill(std::begin(s.a), std::end(s.a), int16_t{0});
        std::fill(std::begin(s.b), std::end(s.b), int16_t{0});
    } else {
        const int signChange = signNow ^ s.pk[0];
        a2 = s.a[1] - (s.a[1] >> 7);
        if (dqsez != 0) {
            const int f = signChange ? s.a[0] : -s.a[0];
            if (f < -8191)
                a2 -= 0x100;
            else if (f > 8191)
                a2 += 0xFF;
            else
                a2 += f >> 5;
            if (signNow ^ s.pk[1])
                a2 = a2 <= -12160 ? -12288 : a2 >= 12416 ? 12288 : a2 - 0x80;
            else
                a2 = a2 <= -12416 ? -12288 : a2 >= 12160 ? 12288 : a2 + 0x80;
        }
        s.a[1] = static_cast<int16_t>(a2);

        int a1 = s.a[0] - (s.a[0] >> 8);
        if (dqsez != 0) a1 += signChange == 0 ? 192 : -192;
        const int a1Limit = 15360 - a2;
        s.a[0] = static_cast<int16_t>(std::clamp(a1, -a1Limit, a1Limit));

        for (int i = 0; i < 6; ++i) {
            int b = s.b[i] - (s.b[i] >> 8);
            if (dqMagnitude != 0) b += (dq ^ s.dq[i]) >= 0 ? 128 : -128;
            s.b[i] = static_cast<int16_t>(b);
        }
    }

    for (int i = 5; i > 0; --i) s.dq[i] = s.dq[i - 1];
    if (dqMagnitude == 0)
        s.dq[0] = static_cast<int16_t>(dq >= 0 ? 0x20 : 0xFC20);
    else
        s.dq[0] = ToFloat(dq >= 0 ? dqMagnitude : -dqMagnitude);

    s.sr[1] = s.sr[0];
    s.sr[0] = sr <= -32768 ? static_cast<int16_t>(0xFC20) : ToFloat(sr);

    s.pk[1] = s.pk[0];
    s.pk[0] = static_cast<int16_t>(signNow);

    s.td = !transition && a2 < -11776 ? 1 : 0;

    const int f = kF[code];
    s.dms = static_cast<int16_t>(s.dms + ((f - s.dms) >> 5));
    s.dml = static_cast<int16_t>(s.dml + (((f << 2) - s.dml) >> 7));
    if (transition)
        s.ap = 256;
    else if (y < 1536 || s.td == 1 || std::abs((s.dms << 2) - s.dml) >= (s.dml >> 3))
        s.ap = static_cast<int16_t>(s.ap + ((0x200 - s.ap) >> 4));
    else
        s.ap = static_cast<int16_t>(s.ap + ((-s.ap) >> 4));
}

// The common tail of both directions: reconstruct and adapt. The adaptation sees the full
// reconstructed value, as the modem's coder does; limiting it there would put the two coders out
// of step after every overload.
int Synthesize(G721State* state, const Estimates& estimate, int y, int code) {
    const int dq = Reconstruct(code, y);
    const int sr = dq < 0 ? estimate.signal - (dq & 0x3FFF) : estimate.signal + dq;
    Update(*state, y, code, dq, sr, sr + estimate.zero - estimate.signal);
    return sr;
}

}  // namespace

void G721Init(G721State* state) {
    *state = G721State{};
    state->yl = 34816;
    state->yu = 544;
    std::fill(std::begin(state->dq), std::end(state->dq), int16_t{32});
    std::fill(std::begin(state->sr), std::end(state->sr), int16_t{32});
}

int G721Encode(int16_t sample, G721State* state) {
    const Estimates estimate = Predict(*state);
    const int y = ScaleFactor(*state);
    const int code = Quantize((sample >> 2) - estimate.signal, y);
    Synthesize(state, estimate, y, code);
    return code;
}

int16_t G721Decode(int code, G721State* state) {
    code &= 15;
    const Estimates estimate = Predict(*state);
    const int y = ScaleFactor(*state);
    // Only the output is limited to 14 bits, so an overload clips instead of wrapping round.
    return static_cast<int16_t>(std::clamp(Synthesize(state, estimate, y, code), -8192, 8191) * 4);
}
