// The line coder behind cod1, for the library's own writers.
#pragma once

#include <stdint.h>

namespace kxcore32::t4 {

// The most fill a line may ask for: the 40 ms minimum scan time of T.30 at 33600 bit/s. Sessions
// at 12000 and 14400 bit/s need 468 and 564 bits; a lower cap would cut their lines short of the
// receiver's scan time.
constexpr int kCod1MaxMinBits = 1344;
// The longest coded line: 1728 alternating pixels starting with black (the white run of 0, then
// runs of 1: 3 bits black, 6 bits white), the EOL and its byte alignment.
constexpr int kCod1MaxLineBytes = 975;

uint8_t* CodeLine(const uint8_t* line, int byteCount, uint8_t* out, int minBits);

}  // namespace kxcore32::t4
