/*
 * Builds a whole document from a list of page bitmaps: the caller's for the edited page, newly
 * loaded ones for the others. The list, a description and an optional block of cover tags go to
 * one glue call that writes a temporary file, which a rename then puts in the target's place. The
 * library's functions are reached through Exports, and the two that a save cannot do without are
 * checked first. Bitmaps loaded here are freed on every way out, while the edited one stays with
 * the caller.
 */
#include "kxmanager/editor/edited_page_writer.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {

namespace fs = std::filesystem;

namespace {

// A name beside the target that no other file has.
std::string TemporaryBeside(const std::string& target) {
  const fs::path path(target);
  // The clock value makes a clash unlikely and the counter settles one that happens: "d/a.fax"
  // gives a name like "d/.a.fax.12345-0.tmp", then "-1". Staying in the target's folder lets the
  // final rename work without crossing file systems.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int i = 0;; ++i) {
    fs::path candidate = path.parent_path() /
                         ("." + path.filename().string() + "." + std::to_string(stamp % 1000000007) + "-" +
                          std::to_string(i) + ".tmp");
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
}

// Frees the loaded pages on early returns too. The caller's bitmap must not be put in here, or it
// would be deleted under its owner.
struct TBitmaps {
  std::vector<HBITMAP> owned;
  ~TBitmaps() {
    for (HBITMAP b : owned) platform::DeleteBitmap(b);
  }
};

}  // namespace

int32_t WriteEditedDocument(const TEditedDocument& document, const std::string& target, std::string& error) {
  if (!Exports.GlueFaxsExEx || !Exports.HBitmapFaxPageLoad) {
    error = "kxcore32";
    return -1;
  }
  TBitmaps pages;
  std::vector<HBITMAP> list;
  // A page number one past the source's end adds a page: with pageCount 3 and page 4, pages 1 to 3
  // are loaded and the edited one follows.
  const int32_t count = document.source.empty() ? 1 : std::max(document.pageCount, document.page);
  for (int32_t page = 1; page <= count; ++page) {
    if (page == document.page) {
      list.push_back(document.bitmap);
      continue;
    }
    HBITMAP bitmap = 0;
    const int64_t loaded = Exports.HBitmapFaxPageLoad(document.source.c_str(), &bitmap, page, 0);
    if (static_cast<int16_t>(loaded & 0xFFFF) < 1 || !bitmap) {
      // A page that cannot be read is never dropped from the document: the save fails instead.
      if (bitmap) platform::DeleteBitmap(bitmap);
      error = document.source + " (" + std::to_string(page) + ")";
      return static_cast<int32_t>(loaded);
    }
    pages.owned.push_back(bitmap);
    list.push_back(bitmap);
  }
  // The zero ends the list, so the number of pages is list.size() - 1 from here on.
  list.push_back(0);

  std::vector<uint8_t> block;
  int32_t flags = GLUE_BITMAP_LIST;
  // Given fields replace the source's, even when there are none: then the flag stays off and no
  // tags are passed on. Only without hasFields are the source's own tags read.
  if (document.hasFields) {
    block.assign(COVER_TAG_BLOCK_BYTES(document.fields.size()), 0);
    auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
    tags->count = static_cast<uint32_t>(document.fields.size());
    if (!document.fields.empty())
      std::memcpy(tags->records, document.fields.data(), document.fields.size() * sizeof(CoverTagRecord));
    if (!document.fields.empty()) flags |= GLUE_COVER_TAGS;
  } else if (!document.source.empty() && Exports.GetOldCPIFD && Exports.GetOldCPIFDCount) {
    // Asked first for the count, to size the block; tags are passed on only if the read then
    // returns the same number.
    const int32_t n = Exports.GetOldCPIFDCount(document.source.c_str(), 1);
    if (n > 0) {
      block.assign(COVER_TAG_BLOCK_BYTES(n), 0);
      auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
      tags->count = static_cast<uint32_t>(n);
      if (Exports.GetOldCPIFD(document.source.c_str(), 1, tags) == n) {
        tags->count = static_cast<uint32_t>(n);
        flags |= GLUE_COVER_TAGS;
      }
    }
  }

  // A new document takes its description as given, even empty; otherwise an empty one means the
  // source's is read.
  const std::string description =
      document.source.empty() || !document.description.empty() ? document.description : DocumentDescription(document.source);
  const std::string temporary = TemporaryBeside(target);
  const int32_t glued = Exports.GlueFaxsExEx(temporary.c_str(), list.data(), description.c_str(), nullptr, nullptr,
                                             nullptr, 0, flags,
                                             (flags & GLUE_COVER_TAGS) ? reinterpret_cast<CoverTagBlock*>(block.data()) : nullptr);
  std::error_code ec;
  // Success is a zero low word with the page count in the high word, so three pages must give
  // 0x00030000. Fewer pages count as a failure.
  if ((glued & 0xFFFF) != 0 || (glued >> 16) != static_cast<int32_t>(list.size() - 1)) {
    fs::remove(temporary, ec);
    error = target;
    // A plain 0 would tell the caller that the save worked, so it becomes -1.
    return glued ? glued : -1;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = target;
    return -1;
  }
  return 0;
}

}  // namespace kxmanager
