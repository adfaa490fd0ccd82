// The cadences that tell the distinctive ring types apart, as the engine classifies rings: for
// types 1 (A) to 4 (D) a row of 8 values (burst, pause, burst, ...) in units of 100 ms, of which
// types 1, 2, 3 and 4 use 1, 3, 5 and 5, between a minimum and a maximum table.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

using TCadence = std::array<uint8_t, 8>;
using TCadenceTable = std::array<TCadence, 4>;  // row t - 1 is type t

inline constexpr const char* kDefaultMinDronDrof =
    "9,0,0,0,0,0,0,0, 4,1,4,0,0,0,0,0, 3,1,3,1,6,0,0,0, 2,1,9,1,2,0,0,0";
inline constexpr const char* kDefaultMaxDronDrof =
    "25,0,0,0,0,0,0,0, 11,8,11,0,0,0,0,0, 5,3,5,3,9,0,0,0, 4,3,11,3,4,0,0,0";
inline constexpr int32_t kDefaultRingPause = 13;

// The values a type uses.
int CadenceValues(int type);

// 32 comma-separated values, each up to its comma with leading blanks dropped, 0 when it is not a
// number or missing.
TCadenceTable ParseCadenceTable(std::string_view text);
std::string CadenceTableText(const TCadenceTable& table);

struct TRingRecognition {
  enum Kind { kNone, kWrongType, kMatch, kNoMatch } kind = kNone;
  int type = 0;                 // kMatch: the type the ring fits
  std::vector<int> candidates;  // kNoMatch: the types it may be set up as
};
TRingRecognition RecognizeRing(const TCadence& ring, const TCadenceTable& minimum, const TCadenceTable& maximum);

// Widens the limits of `type` so that `ring` fits it; a minimum never goes below 1.
void WidenToRing(int type, const TCadence& ring, TCadenceTable& minimum, TCadenceTable& maximum);

}  // namespace movrafax
