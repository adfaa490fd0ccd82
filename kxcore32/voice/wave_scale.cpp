// ScaleWav: a wave file at a percentage of its loudness.
#include <algorithm>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/wave_rescale.h"

int ScaleWav(const char* destination, const char* source, int percent, int startMs, int endMs) {
    if (percent <= 0) return 0;
    // Beyond 3200000 % the divisor would be 0; the largest factor, 32000, is what is meant.
    const int32_t divisor = std::max(1, 3200000 / percent);
    return wave::Rescale(destination, source, 32000, divisor, startMs, endMs, false);
}
