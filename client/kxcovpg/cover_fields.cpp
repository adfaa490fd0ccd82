#include "client/kxcovpg/cover_fields.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage/codepage.h"

namespace kx {

namespace {

// The chunks of a field as the file stores them: Windows-1251, one character a byte.
std::string StoredText(const TCoverField& field) { return platform::Utf8ToCp1251(field.text); }

size_t RecordsFor(size_t chars) {
  size_t records = 1;
  while (chars > kCoverChunkChars) {
    chars -= kCoverChunkChars;
    ++records;
  }
  return records;
}

}  // namespace

size_t CountCoverTagRecords(const TCoverFields& fields) {
  size_t count = 0;
  for (const TCoverField& field : fields) count += RecordsFor(StoredText(field).size());
  return count;
}

std::vector<CoverTagRecord> SplitCoverFields(const TCoverFields& fields) {
  std::vector<CoverTagRecord> records;
  records.reserve(CountCoverTagRecords(fields));
  for (size_t index = 0; index < fields.size(); ++index) {
    const TCoverField& field = fields[index];
    const std::string text = StoredText(field);
    size_t at = 0;
    for (;;) {
      CoverTagRecord record;
      std::memset(&record, 0, sizeof record);
      std::memcpy(&record, &field.attributes, sizeof field.attributes);
      const size_t chunk = std::min(kCoverChunkChars, text.size() - at);
      std::memcpy(record.text, text.data() + at, chunk);
      record.colour = field.textColour;
      record.secondValue = field.backColour;
      record.sizeMode = static_cast<int32_t>(field.pageScaledFont);
      const bool more = text.size() - at > kCoverChunkChars;
      record.continuation = more ? static_cast<int32_t>(index + 1) : 0;
      records.push_back(record);
      if (!more) break;
      at += kCoverChunkChars;
    }
  }
  return records;
}

TCoverFields JoinCoverTags(std::span<const CoverTagRecord> records, size_t capacity) {
  TCoverFields fields;
  size_t i = 0;
  while (i < records.size() && fields.size() < capacity) {
    const CoverTagRecord& first = records[i];
    TCoverField field;
    std::memcpy(&field.attributes, &first, sizeof field.attributes);
    field.attributes.fontName[sizeof field.attributes.fontName - 1] = '\0';
    field.textColour = first.colour;
    field.backColour = first.secondValue;
    field.pageScaledFont = static_cast<uint32_t>(first.sizeMode);
    std::string text;
    for (;;) {
      const CoverTagRecord& record = records[i++];
      text.append(record.text, strnlen(record.text, sizeof record.text - 1));
      if (record.continuation == 0 || i >= records.size()) break;
    }
    if (text.size() > kCoverFieldMaxChars) text.resize(kCoverFieldMaxChars);
    field.text = platform::Cp1251ToUtf8(text);
    fields.push_back(std::move(field));
  }
  return fields;
}

size_t CountJoinedFields(std::span<const CoverTagRecord> records) {
  // Counted as joining walks them, so a damaged last record still makes a field.
  size_t count = records.empty() ? 0 : 1;
  for (size_t i = 1; i < records.size(); ++i) count += records[i - 1].continuation == 0;
  return count;
}

TCoverField MakeCoverField(uint32_t kind, std::string text, int32_t left, int32_t top, int32_t width, int32_t height,
                           uint32_t format, int32_t size, uint32_t charset, uint32_t style) {
  TCoverField f;
  f.attributes.kind = kind;
  f.attributes.left = left;
  f.attributes.top = top;
  f.attributes.width = width;
  f.attributes.height = height;
  f.attributes.format = format;
  f.attributes.transparent = 1;
  f.attributes.fontSize = size;
  f.attributes.fontStyle = style;
  f.attributes.charset = charset;
  std::strcpy(f.attributes.fontName, "Arial");
  f.text = std::move(text);
  f.pageScaledFont = 1;
  return f;
}

}  // namespace kx
