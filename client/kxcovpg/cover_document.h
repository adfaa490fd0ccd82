// The cover-page operations on documents, through the exports of kxcore32 bound at load: reading
// a page's cover tag records, rendering the page with its fields, and writing a copy of a
// document whose page carries new fields.
#pragma once

#include <stdint.h>

#include <string>

#include "client/common/date_time.h"
#include "client/kxcovpg/cover_fields.h"
#include "client/kxcovpg/cover_render.h"
#include "kxcore32/kxcore32.h"

namespace kx {

// kxcore32's exports; a null one was not bound.
struct TCoreExports {
  decltype(&::GlueFaxsExEx) glueFaxsExEx = nullptr;
  decltype(&::HBitmapFaxPageLoad) hBitmapFaxPageLoad = nullptr;
  decltype(&::GetFaxInfo) getFaxInfo = nullptr;
  decltype(&::GetDescription) getDescription = nullptr;
  decltype(&::GetTiffPageInfo) getTiffPageInfo = nullptr;
  decltype(&::GetCoverTags) getCoverTags = nullptr;
};

// The raw records of the page into `buffer` (capacity in its count, which stays as it is) or, with
// `buffer` null, only their count. -1 for a file other than .tif or .kxc, a page below 1, a page
// without records or a file that cannot be read; -2 when the capacity is too small.
int32_t ReadCoverRecords(const TCoreExports& core, const std::string& file, int32_t page, CoverTagBlock* buffer);

// The page's fields, joined. Empty when the page has none or they cannot be read.
TCoverFields LoadCoverFields(const TCoreExports& core, const std::string& file, int32_t page);

// What a rendering needs besides the document.
struct TCoverRendering {
  const TCoverFieldValues* values = nullptr;  // null: placeholders
  TCoverPlaceholders placeholders;
  TFormatSettings formats;  // ShortDateFormat and TimeFormat draw the date and time kinds
  TDateTime now = 0;
};

// The page with its fields drawn, or 0 when it cannot be loaded.
HBITMAP RenderCoverPage(const TCoreExports& core, const std::string& file, int32_t page, int32_t loadFlags,
                        const TCoverRendering& rendering);

// The GlueFaxsExEx flags that keep a page's coding, from the page loader's high half (attribute
// byte, JPEG quality in the next byte) and the page's coding class.
int32_t GlueFlagsForPage(uint32_t loaderHigh, int32_t codingClass);

// Writes `output` as a copy of every page of `source` with `fields` on page `page` (the other
// pages carry none). The output appears only when every page was written; it may be the source.
// False when an export is missing, a page cannot be loaded or written, or the fields need more
// records than a block carries.
bool RewriteWithCoverTags(const TCoreExports& core, const std::string& source, const std::string& output,
                          int32_t page, const TCoverFields& fields);

// The memo texts as GetMemoFieldEx hands them out: as many whole texts (each with its NUL) as fit
// before the buffer's last byte. The number of memo fields; `needed` gets the bytes all need.
int32_t CollectMemoTexts(const TCoverFields& fields, char* buffer, int32_t size, int32_t* needed);
// Puts `count` texts (NUL-terminated, one after the other in `size` bytes) into the memo fields in
// order while their running total stays below `size`; each is cut to kCoverFieldMaxChars.
void PutMemoTexts(TCoverFields& fields, const char* texts, int32_t size, int32_t count);

}  // namespace kx
