// The one page writer of every rewrite of a fax document (deleting, reordering, turning, cutting
// and joining pages, cutting the document in two): the pages go, one by one as bitmaps, into a
// temporary file beside the target, which is synced and renamed over it only when every page was
// written. A page that fails aborts the whole and the target stays as it was. A PDF stays a PDF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxcore32/documents/cover_tags.h"
#include "platform/gdi/gdi_types.h"

struct TCoverFieldValues;

namespace kxmanager {

// One page of the result: page `page` of the source, turned upside down, cut at a row into two
// pages, or with the source's next page joined below it.
struct TPageSource {
  int32_t page = 1;
  bool halfTurn = false;
  int32_t splitRow = -1;
  bool joinNext = false;
  // Rendered with the cover-page field values painted in (a plain page, without field records).
  bool renderCover = false;
  // An edited picture in place of the source's page (it stays the caller's), and the attributes
  // its page was loaded with (byte 1 the JPEG quality it is coded with again).
  HBITMAP bitmap = 0;
  uint32_t attributes = 0;
  // As the result's first page: these cover-page field records in place of the source's page 1
  // records (an empty list stores none).
  const std::vector<CoverTagRecord>* coverTags = nullptr;
};

struct TWriteResult {
  bool ok = false;
  int32_t failedPage = 0;  // the page that could not be loaded or changed
  std::string error;       // for the user
};

// A free name beside `path` (its folder, its name as a prefix, its extension).
std::string MakeTempName(const std::string& path);

// Every page of `count` in order.
std::vector<TPageSource> AllPages(int32_t count);
// The pages with `page` left out.
std::vector<TPageSource> WithoutPage(int32_t count, int32_t page);
// The order a reorder gives: a cover page (page 1 with field records) stays first.
std::vector<TPageSource> ReorderedPages(const std::vector<int32_t>& order, bool coverFirst);
// True when a page of `height` rows may be cut at `row` (16 rows at least on each side).
bool SplitRowAllowed(int32_t row, int32_t height);

// Writes `pages` of `source` into `target` (which may be `source` itself; `source` may be empty
// when every page comes as a bitmap). A page taken as it is passes its coded data through unchanged
// where the source is a TIFF; the others are coded anew, keeping their resolution and JPEG quality. `keepTime` keeps the
// target's modification time. Refused for a .kxf target (its pages would be TIFF data).
TWriteResult WritePages(const std::string& source, const std::vector<TPageSource>& pages, const std::string& target,
                        const std::string& description, bool keepTime, const TCoverFieldValues* coverValues = nullptr);

// Appends the pages of `other` to `document` by the same safe replacement.
TWriteResult AppendDocument(const std::string& document, const std::string& other, const std::string& description);

}  // namespace kxmanager
