// Reading the shared block "CoverPageMappedFile3" (client/common/cover_page_mapping.h) for the
// programs that show a document, so that its cover page appears with its fields filled in.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "client/common/cover_page_mapping.h"
#include "kxcore32/imaging/header_params.h"

namespace kx {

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
