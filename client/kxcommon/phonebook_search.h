// Who is calling: a caller's number looked up in the service lists (black, white, one-touch) and
// in the phone books of the data folder. Numbers match by their trailing digits; "x" and "?" in
// the caller's number are wildcard digits, "?" in a list entry matches any digit.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "shared_records/book_records.h"

namespace kx {

struct TSearchSettings {
  std::string dataPath;       // ending in "/"
  std::string country;        // [User] Country
  std::string region;         // [User] Region: exact matches in another area code do not count
  int filterMode = 0;         // [Voice] FilterMode: the order of the service lists
  bool international = false; // [History] International
  bool isServer = false;      // the network server also searches the global books
};

enum : int32_t {
  kSearchNoMatch = -1,
  kSearchTailBook = 0,  // kind of book, plus 10 for an exact match
  kSearchTailBlack = 1,
  kSearchTailWhite = 2,
  kSearchExactBook = 10,
  kSearchExactBlack = 11,
  kSearchExactWhite = 12,
};

// The number's digits: "0"-"9", "?" and "x" kept, everything else dropped.
std::string NumberDigits(std::string_view text);

// `listMode` 0 searches everything, 1 the black list only, 2 the white list only, anything else the
// first list of the FilterMode order (bit 3 is ignored). When the number is empty or holds more
// than 3 wildcard digits the result is -1 and the outputs are left as they were.
int32_t SearchAbonentIn(const TSearchSettings& settings, std::string_view number, std::string& bookPath,
                        TAbonRecord& entry, int32_t listMode);

// The index of the first entry of `book` (1 = first after the header) that matches `number`, or,
// without a number, the fax or else the phone number of `entry`; -1 when none does.
int32_t SearchPhoneInBook(const char* number, const std::string& book, const TAbonRecord* entry);

}  // namespace kx
