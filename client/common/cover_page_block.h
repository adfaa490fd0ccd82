// The shared block "CoverPageMappedFile3": the cover-page field values of one document, written
// by the send wizard (or the log book viewer) and read by the programs that show that document, so
// that its cover page appears with its fields filled in.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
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

// True when the block's values belong to `document` (paths compared ignoring case).
bool CoverMappingIsFor(const TCoverPageMapping& block, std::string_view document);

// The renderer's values for a document, taken from the block when it exists and names that
// document; the texts are kept here (UTF-8), so the values live as long as this object.
class TCoverFieldsFromBlock {
 public:
  // False (and no values) without the block or when it names another document.
  bool Read(std::string_view document);
  // The values for page `page` of the document, or null when Read found none.
  const TCoverFieldValues* Values(int32_t page);

 private:
  bool found_ = false;
  std::string addressee_, destination_, sender_, ownFaxNumber_, remoteFaxNumber_;
  TCoverFieldValues values_{};
};

}  // namespace kx
