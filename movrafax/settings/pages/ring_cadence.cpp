/*
 * Turns cadence limits from settings text into tables and back, and tells which ring type a
 * measured cadence fits. RecognizeRing picks the possible types by the number of values, then
 * tests the limits; a ring that fits none comes back with candidates, and WidenToRing stretches
 * the limits of one type until the ring fits.
 */
#include "movrafax/settings/pages/ring_cadence.h"

#include <algorithm>
#include <cstdlib>

namespace movrafax {

// Numbers other than 1 and 2 give 5, so keeping to 1 to 4 is up to the caller.
int CadenceValues(int type) { return type == 1 ? 1 : type == 2 ? 3 : 5; }

TCadenceTable ParseCadenceTable(std::string_view text) {
  TCadenceTable table{};
  size_t at = 0;
  for (int i = 0; i < 32; ++i) {
    std::string_view item;
    // at goes to size() + 1 after the last item, so entries still missing come out empty and
    // become 0.
    if (at <= text.size()) {
      const size_t comma = text.find(',', at);
      item = text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
      at = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    }
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::string value(item);
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // 300 becomes 255, -4 becomes 0, and 9x is no number and becomes 0.
    table[i / 8][i % 8] = !value.empty() && *end == '\0' ? static_cast<uint8_t>(std::clamp(n, 0L, 255L)) : 0;
  }
  return table;
}

std::string CadenceTableText(const TCadenceTable& table) {
  std::string text;
  for (int i = 0; i < 32; ++i) text += (i ? "," : "") + std::to_string(table[i / 8][i % 8]);
  return text;
}

namespace {

bool Fits(int type, const TCadence& ring, const TCadenceTable& minimum, const TCadenceTable& maximum) {
  for (int k = 0; k < CadenceValues(type); ++k)
    if (ring[k] < minimum[type - 1][k] || ring[k] > maximum[type - 1][k]) return false;
  return true;
}

}  // namespace

TRingRecognition RecognizeRing(const TCadence& ring, const TCadenceTable& minimum, const TCadenceTable& maximum) {
  TRingRecognition result;
  // Values up to the first 0 count: 4,2,4,0 gives n = 3, which leaves only type 2.
  int n = 0;
  while (n < 8 && ring[n] != 0) ++n;
  if (n == 0) return result;
  std::vector<int> types;
  if (n == 1) types = {1};
  else if (n == 3) types = {2};
  else if (n == 5) types = {3, 4};
  else {
    result.kind = TRingRecognition::kWrongType;
    return result;
  }
  for (int type : types)
    if (Fits(type, ring, minimum, maximum)) {
      result.kind = TRingRecognition::kMatch;
      result.type = type;
      return result;
    }
  result.kind = TRingRecognition::kNoMatch;
  result.candidates = types;
  return result;
}

void WidenToRing(int type, const TCadence& ring, TCadenceTable& minimum, TCadenceTable& maximum) {
  if (type < 1 || type > 4) return;
  // One unit of slack is added: a minimum of 9 and a ring of 7 give 6, a maximum of 25 and a ring
  // of 30 give 31.
  for (int k = 0; k < CadenceValues(type); ++k) {
    const int d = ring[k];
    if (d < minimum[type - 1][k]) minimum[type - 1][k] = static_cast<uint8_t>(std::max(1, d - 1));
    if (d > maximum[type - 1][k]) maximum[type - 1][k] = static_cast<uint8_t>(std::min(255, d + 1));
  }
}

}  // namespace movrafax
