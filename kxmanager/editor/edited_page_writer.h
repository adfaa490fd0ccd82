// Writing the edited page back: the document is made anew beside its target, page after page,
// the edited page in place of its old one, the first page keeping its cover-page fields, and put
// in place by a rename only when every page was written, so a failed save leaves the document as
// it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxcore32/documents/cover_tags.h"
#include "platform/gdi/gdi_types.h"

namespace kxmanager {

struct TEditedDocument {
  std::string source;      // the document the page comes from; empty for a new one
  int32_t pageCount = 0;   // pages of the source
  int32_t page = 1;        // the page edited (from 1)
  HBITMAP bitmap = 0;      // its new picture (stays the caller's)
  std::string description; // a new description; empty: the source's stays
  // The cover-page fields of page 1 as they are to be stored; `hasFields` false: page 1 keeps
  // what the source has there.
  bool hasFields = false;
  std::vector<CoverTagRecord> fields;
};

// 0 when `target` now holds the document; else the error of the step that failed (the target
// is untouched) and `error` a short reason.
int32_t WriteEditedDocument(const TEditedDocument& document, const std::string& target, std::string& error);

}  // namespace kxmanager
