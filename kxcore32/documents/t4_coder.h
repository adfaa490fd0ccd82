// The line coder behind cod1, for the library's own writers.
#pragma once

#include <stdint.h>

namespace kxcore32::t4 {

constexpr int kCod1MaxMinBits = 400;
// The longest coded line: 1728 alternating pixels starting with black (the white run of 0, then
// runs of 1: 3 bits black, 6 bits white), the EOL and its byte alignment.
constexpr int kCod1MaxLineBytes = 975;

uint8_t* CodeLine(const uint8_t* line, int byteCount, uint8_t* out, int minBits);

}  // namespace kxcore32::t4
