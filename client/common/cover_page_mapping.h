// TCoverPageMapping: the shared block "CoverPageMappedFile3" of 1177 bytes, the cover-page field
// values of the document the main program's send wizard or the log book viewer hands over, read
// by the message manager to show that document with its fields filled in. Whichever of the two
// programs comes first creates it (owner-only); a reader takes the values only for the document
// named at offset 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "kxcore32/imaging/header_params.h"

#pragma pack(push, 1)
// Texts are Windows-1251, NUL-terminated within their fields.
struct TCoverPageMapping {
  char documentPath[256];
  char addressee[129];
  char destination[129];
  char sender[129];
  char ownFaxNumber[129];
  int32_t pageCount;  // readers use the low 16 bits
  HeaderTime time;
  char remoteFaxNumber[129];
  uint8_t reserved[256];
};
#pragma pack(pop)
static_assert(sizeof(TCoverPageMapping) == 1177);
static_assert(offsetof(TCoverPageMapping, addressee) == 256);
static_assert(offsetof(TCoverPageMapping, destination) == 385);
static_assert(offsetof(TCoverPageMapping, sender) == 514);
static_assert(offsetof(TCoverPageMapping, ownFaxNumber) == 643);
static_assert(offsetof(TCoverPageMapping, pageCount) == 772);
static_assert(offsetof(TCoverPageMapping, time) == 776);
static_assert(offsetof(TCoverPageMapping, remoteFaxNumber) == 792);
static_assert(offsetof(TCoverPageMapping, reserved) == 921);

namespace kx {

inline constexpr std::string_view kCoverPageMappingName = "CoverPageMappedFile3";

}  // namespace kx
