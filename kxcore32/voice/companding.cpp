// 8-bit companded sample codes: G.711 A-law and mu-law, and the sign/exponent/mantissa log code
// of modem format 259.
#include "kxcore32/kxcore32.h"

#include <cstdlib>

namespace {

// Inclusive upper ends of the segments. Each is one less than a power of two, so the segment
// number follows the position of the leading bit.
constexpr int16_t kSegmentEnds[8] = {255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
constexpr int kMuLawBias = 132;

}  // namespace

// Returns the first segment whose end is not below value, or size when value lies above every
// entry. The table must ascend.
int SearchSegment(int value, const int16_t* table, int size) {
    for (int i = 0; i < size; ++i)
        if (value <= table[i]) return i;
    return size;
}

int LinearToALaw(int16_t sample) {
    int mask = 0xD5;
    int magnitude = sample;
    if (sample < 0) {
        // One's complement, as G.711 folds the negative half: -1 and 0 share the smallest step.
        mask = 0x55;
        // Subtracting one also keeps -32768 in range: it folds to 32767, which still falls in
        // segment 7.
        magnitude = -sample - 1;
    }
    const int segment = SearchSegment(magnitude, kSegmentEnds, 8);
    if (segment >= 8) return 0x7F ^ mask;
    // Segments 0 and 1 share a step of 16; from segment 2 on the step doubles each time. For 1000
    // the segment is 2 and 1000 >> 5 is 31, so the mantissa is 15 and the code 0x2F ^ 0xD5 = 0xFA.
    // ALawToLinear turns that into (240 + 264) << 1 = 1008.
    const int mantissa = (segment < 2 ? magnitude >> 4 : magnitude >> (segment + 3)) & 15;
    return ((segment << 4) | mantissa) ^ mask;
}

int16_t ALawToLinear(int code) {
    const int a = (code ^ 0x55) & 0xFF;
    // The 8 added below is half a step, which puts the result mid-interval; 264 is that half step
    // plus the leading bit, 256, which the code does not store.
    int magnitude = (a & 15) << 4;
    const int segment = (a >> 4) & 7;
    if (segment == 0)
        magnitude += 8;
    else if (segment == 1)
        magnitude += 264;
    else
        magnitude = (magnitude + 264) << (segment - 1);
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

int LinearToMuLaw(int16_t sample) {
    int mask = 0xFF;
    // The bias lifts even a zero sample to 132, so the leading bit is at position 7 or higher and
    // one shift formula serves every segment. 1000 becomes 1132, segment 3, mantissa 1, code 0xCE,
    // which decodes to 1120 - 132 = 988.
    int magnitude = sample + kMuLawBias;
    if (sample < 0) {
        mask = 0x7F;
        magnitude = kMuLawBias - sample;
    }
    const int segment = SearchSegment(magnitude, kSegmentEnds, 8);
    // Magnitudes above 32635 pass 32767 once biased and saturate to the largest code of their
    // sign.
    if (segment >= 8) return 0x7F ^ mask;
    return ((segment << 4) | ((magnitude >> (segment + 3)) & 15)) ^ mask;
}

int16_t MuLawToLinear(int code) {
    const int u = ~code & 0xFF;
    const int t = (((u & 15) << 3) + kMuLawBias) << ((u >> 4) & 7);
    return static_cast<int16_t>((u & 0x80) ? kMuLawBias - t : t - kMuLawBias);
}

int LinearToLog8(int16_t sample) {
    const int sign = sample < 0 ? 0x80 : 0;
    int magnitude = std::abs(static_cast<int>(sample));
    // Only -32768 gets here; unclamped, its exponent would be 8 and spill into the sign bit.
    if (magnitude > 32767) magnitude = 32767;
    if (magnitude < 256) return sign | ((magnitude >> 4) & 15);
    const int highest = 31 - __builtin_clz(static_cast<unsigned>(magnitude));
    // Exponent 0 is the linear range below 256, so a leading bit at position 8 gives exponent 1.
    // 1000 has its leading bit at 9: exponent 2, mantissa 15, code 0x2F. Log8ToLinear returns 31
    // << 5 = 992, the lower end of the interval, as it adds no half step.
    const int exponent = highest - 7;
    return sign | (exponent << 4) | ((magnitude >> (exponent + 3)) & 15);
}

int16_t Log8ToLinear(int code) {
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 15;
    const int magnitude = exponent > 0 ? (mantissa | 16) << (exponent + 3) : mantissa << 4;
    return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}
