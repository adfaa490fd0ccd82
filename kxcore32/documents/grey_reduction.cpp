// Grey values from colour or grey rows and black-and-white rows from grey values, by a 4 x 4
// ordered dither or by Floyd-Steinberg error diffusion.
#include <algorithm>
#include <array>
#include <cstring>

#include "kxcore32/kxcore32.h"

namespace {

// ITU-R BT.601 luma weights in units of 1/32768 (they sum to 32772, so white stays 255).
constexpr int32_t kBlueWeight = 3737, kGreenWeight = 19236, kRedWeight = 9799;

// Each table holds weight times byte value, worked out at compile time, so a pixel costs three
// lookups and two additions. The largest sum, 255 x 32772 = 8356860, is far inside 32 bits.
struct WeightTables {
    std::array<int32_t, 256> blue, green, red;
    constexpr WeightTables() : blue(), green(), red() {
        for (int32_t i = 0; i < 256; ++i) {
            blue[size_t(i)] = kBlueWeight * i;
            green[size_t(i)] = kGreenWeight * i;
            red[size_t(i)] = kRedWeight * i;
        }
    }
};
constexpr WeightTables kWeights;

inline int32_t GreyOf(const uint8_t* bgr) {
    // The bytes come in blue, green, red order. White gives 8356860 / 32768, which truncates to
    // 255, so the result fits a byte without a clamp.
    return (kWeights.blue[bgr[0]] + kWeights.green[bgr[1]] + kWeights.red[bgr[2]]) / 32768;
}

inline int16_t Widened(int32_t grey, int32_t contrast) {
    // At contrast 0, grey 128 becomes 210 x 127 / 255 = 104 and 255 becomes 209; contrast 45
    // brings 255 to 254. The clamp catches grey 0, whose product is negative, and high contrasts.
    return int16_t(std::clamp((contrast + 210) * (grey - 1) / 255, 0, 255));
}

// A pixel is light when its level (g - 10) / 14 reaches the matrix value.
constexpr uint8_t kDither[4][4] = {{1, 2, 9, 13}, {15, 11, 6, 5}, {3, 4, 10, 14}, {16, 12, 7, 8}};

}  // namespace

KX_EXPORT void RGB2Gray(uint8_t* grey, const uint8_t* pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) grey[i] = uint8_t(GreyOf(pixels + 3 * i));
}

KX_EXPORT void RGB2GrayW(int16_t* values, const uint8_t* pixels, int32_t count, int32_t contrast) {
    for (int32_t i = 0; i < count; ++i) values[i] = Widened(GreyOf(pixels + 3 * i), contrast);
}

KX_EXPORT void Gray2GrayW(int16_t* values, const uint8_t* grey, int32_t count, int32_t contrast) {
    for (int32_t i = 0; i < count; ++i) values[i] = Widened(grey[i], contrast);
}

// The mode decides what two arguments mean. With a nonzero mode, values are 8-bit greys and
// rowOrNext is the row number; with mode 0, values are 16-bit and rowOrNext is the address of the
// next row's values, or 0 for none. Mode 0 changes both rows, so rows must be passed from top to
// bottom.
KX_EXPORT void Gray2BW(uint8_t* out, void* values, intptr_t rowOrNext, int32_t mode, int32_t count,
                       int32_t xorMask) {
    if (mode != 0) {
        const auto* grey = static_cast<const uint8_t*>(values);
        const uint8_t* thresholds = kDither[rowOrNext & 3];
        uint8_t byte = 0;
        int32_t i = 0;
        for (; i < count; ++i) {
            // Grey 150 is level 10 and lights the cells with values 1 to 10; from 234 on, level 16
            // lights them all.
            int32_t level = (int32_t(grey[i]) - 10) / 14;
            if (level >= thresholds[i & 3]) byte |= uint8_t(0x80u >> (i & 7));
            if ((i & 7) == 7) {
                out[i >> 3] = uint8_t(byte ^ xorMask);
                byte = 0;
            }
        }
        if (count & 7) out[(count - 1) >> 3] = uint8_t(byte ^ xorMask);
        return;
    }
    auto* row = static_cast<int16_t*>(values);
    auto* next = reinterpret_cast<int16_t*>(rowOrNext);
    // Rows are padded to 4 bytes here: 1728 pixels take 216 bytes, 1729 take 220. The dither above
    // writes only the bytes that hold pixels.
    const int32_t bytes = ((count + 31) / 32) * 4;
    std::memset(out, 0, size_t(bytes));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = row[i];
        int32_t error = 0;
        if (v > 128) {
            out[i >> 3] |= uint8_t(0x80u >> (i & 7));
            // A light pixel passes on a negative error: 200 shown as 255 leaves -55, and the right
            // neighbour gets -55 x 7 / 16 = -24. Values already outside 0 to 255 pass on nothing,
            // which limits how far errors build up.
            error = v > 255 ? 0 : v - 255;
        } else {
            error = v < 0 ? 0 : v;
        }
        if (!error) continue;
        if (i + 1 < count) row[i + 1] = int16_t(row[i + 1] + error * 7 / 16);
        if (next) {
            if (i > 0) next[i - 1] = int16_t(next[i - 1] + error * 3 / 16);
            next[i] = int16_t(next[i] + error * 5 / 16);
            if (i + 1 < count) next[i + 1] = int16_t(next[i + 1] + error / 16);
        }
    }
    if (xorMask) {
        for (int32_t i = 0; i < bytes; ++i) out[i] = uint8_t(out[i] ^ xorMask);
    }
}
