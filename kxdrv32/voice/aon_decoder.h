// The Russian exchange's caller ID (AON) in software: the line's samples captured after the
// request tone, decoded into 2-of-6 multi-frequency symbols (700 ... 1700 Hz, 'S' frame start,
// 'R' repeat), and the symbols assembled into the number text "[dddddddc]" (seven digits and the
// caller's category). Decoding runs after the capture, never during it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/voice/detection_tables.h"

namespace voice {

// The capture buffer of a line (24576 signed bytes at the capture rate, at most 8000/s).
constexpr size_t kAonCaptureBytes = 24576;

// The capture the voice event loop feeds while it listens for the number (event mask 0x40000):
// each sample resampled to the capture rate by its own phase accumulator and stored as a signed
// byte, sample / (256 - AonGain), limited to -127..127, while there is room.
struct AonCapture {
    int32_t inputRate = 8000;
    int32_t captureRate = 8000;
    int32_t gain = 192;  // AonGain: the divisor is 256 - gain
    int32_t phase = 0;
    std::vector<int8_t> samples;
};

void StartAonCapture(AonCapture& capture, int32_t inputRate, int32_t aonGain);
void CaptureAonSample(AonCapture& capture, int32_t sample);

// The symbol string of the captured samples: digits, 'S', 'R' and 'x' (an unreadable symbol), at
// most 16.
std::string DecodeAonSymbols(std::span<const int8_t> samples, const AonTable& table = DefaultDetectionTables().aon);

// The number text of a symbol string: '[' + eight positions + ']', positions 1..7 the digits and
// 8 the category, 'x' where unknown. A repeat symbol 'R' copies the symbol sent before it. The
// frames are cross-checked: a complete frame of another length than a category and seven digits
// leaves the whole number unknown, and positions whose copies disagree stay 'x', so a damaged
// burst is refused rather than misread.
std::string AssembleAonNumber(const std::string& symbols);

// The number text as it is shown: the category moved behind the number ("[1234567]-3").
std::string MoveAonCategory(const std::string& number);

}  // namespace voice
