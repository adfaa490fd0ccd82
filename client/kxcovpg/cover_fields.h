// TCoverField: one cover-page field in its joined form, as the renderer and the cover-page editor
// hold it, and the moves between it and the CoverTagRecords of a page's cover tag block, where a
// text longer than 255 characters goes on in the following records.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <span>
#include <string>
#include <vector>

#include "kxcore32/documents/cover_tags.h"

namespace kx {

inline constexpr size_t kCoverFieldMaxChars = 10240;
inline constexpr size_t kCoverChunkChars = COVER_TAG_TEXT_CHARS;

// Text layout flags of a field (the system's DrawText format bits).
inline constexpr uint32_t kCoverVCenter = 0x4;
inline constexpr uint32_t kCoverBottom = 0x8;
inline constexpr uint32_t kCoverExpandTabs = 0x40;

#pragma pack(push, 1)
// Bytes 0-295 of a CoverTagRecord, copied between the two forms as one block. The face name stays
// Windows-1251, as in the file.
struct TCoverFieldAttributes {
  uint32_t kind;
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint32_t format;
  uint32_t transparent;  // non-zero: the box keeps its background
  char fontName[256];
  int32_t fontSize;      // points
  uint32_t fontStyle;    // bit 0 bold, 1 italic, 2 underline, 3 strikeout
  uint32_t charset;
};
#pragma pack(pop)

static_assert(sizeof(TCoverFieldAttributes) == offsetof(CoverTagRecord, text));
static_assert(offsetof(TCoverFieldAttributes, format) == offsetof(CoverTagRecord, format));
static_assert(offsetof(TCoverFieldAttributes, fontName) == offsetof(CoverTagRecord, faceName));
static_assert(offsetof(TCoverFieldAttributes, fontSize) == offsetof(CoverTagRecord, pointSize));
static_assert(offsetof(TCoverFieldAttributes, charset) == offsetof(CoverTagRecord, charSet));

struct TCoverField {
  TCoverFieldAttributes attributes{};
  std::string text;              // UTF-8, at most kCoverFieldMaxChars characters
  uint32_t textColour = 0;       // COLORREF
  uint32_t backColour = 0xFFFFFF;
  uint32_t pageScaledFont = 0;   // 1: the size counts in points of the page's own resolution
};
using TCoverFields = std::vector<TCoverField>;

// Field kinds.
enum TCoverFieldKind : uint32_t {
  cfkText = 0,
  cfkAddressee = 1,
  cfkDestination = 2,
  cfkSender = 3,
  cfkOwnFaxId = 4,
  cfkDate = 5,
  cfkTime = 6,
  cfkPageCount = 7,
  cfkMemo = 8,
  cfkPageNumber = 10,
  cfkFaxNumber = 11,
};

// A field of `kind` labelled `text` in the box (left, top, width, height) of the page, in Arial of
// `size` points of the page's own resolution, black on a transparent background.
TCoverField MakeCoverField(uint32_t kind, std::string text, int32_t left, int32_t top, int32_t width, int32_t height,
                           uint32_t format, int32_t size, uint32_t charset, uint32_t style = 0);

// Records needed to store the fields: one per field and one more for every further 255
// characters while more than 255 remain.
size_t CountCoverTagRecords(const TCoverFields& fields);
// The fields as records: the attribute part, the three words and 255 characters each; every
// record but a field's last carries the continuation mark, the field's 1-based position.
std::vector<CoverTagRecord> SplitCoverFields(const TCoverFields& fields);
// At most `capacity` fields from the records: a field takes its first record's attributes and
// words and the text chunks of every record that follows a record with the continuation mark,
// cut to kCoverFieldMaxChars characters.
TCoverFields JoinCoverTags(std::span<const CoverTagRecord> records, size_t capacity);
// The fields the records hold: the records that follow none with the continuation mark.
size_t CountJoinedFields(std::span<const CoverTagRecord> records);

}  // namespace kx
