/*
 * Turns book records into lines of delimited text and such lines back into records. On the way out
 * ExportFieldsOf gives the texts and ExportLine quotes and joins them. On the way in the text
 * format is settled first, from the settings or from the first line, because TTextRecords takes
 * its own copy of it; each call of Next then gives one record's fields, and ImportedRecord places
 * them by a mapping. That mapping comes from its stored text or from a line of field names. The
 * reader's position is the only state kept between calls.
 */
#include "phonedesk/text_exchange.h"

#include <charconv>
#include <cstring>

#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"

namespace phonedesk {

namespace {

constexpr const char* kTabSetting = "Tab";
// More entries than there are import fields: the first ten carry the mapping, the rest only keep
// the stored text at its length.
constexpr int kStoredMappingEntries = 16;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

TTextFormat TextFormatOf(const std::string& delimiterSetting, const std::string& quoteSetting) {
  TTextFormat format;
  format.hasDelimiter = !delimiterSetting.empty();
  // An empty setting still leaves ";" in `delimiter`, so callers must go by `hasDelimiter`. The
  // first character is read only when there is one.
  format.delimiter = delimiterSetting == kTabSetting ? '\t' : format.hasDelimiter ? delimiterSetting[0] : ';';
  format.hasQuote = !quoteSetting.empty();
  format.quote = format.hasQuote ? quoteSetting[0] : '"';
  return format;
}

std::string DelimiterSetting(char delimiter) { return delimiter == '\t' ? kTabSetting : std::string(1, delimiter); }

// The order is the column order of the file, and the texts stay in the book's Windows-1251. The
// notes are another kind of field than the short strings and need their own reader.
std::array<std::string, kExportFields> ExportFieldsOf(const TAbonRecord& r) {
  return {kx::ShortStringText(r.LastName),    kx::ShortStringText(r.FirstName), kx::ShortStringText(r.MiddleName),
          kx::ShortStringText(r.Title),       kx::ShortStringText(r.Company),   kx::ShortStringText(r.CountryCode),
          kx::ShortStringText(r.AreaCode),    kx::ShortStringText(r.Fax),       kx::ShortStringText(r.Phone),
          kx::FieldText(r.Notes)};
}

std::string ExportLine(const std::array<std::string, kExportFields>& fields, const TTextFormat& format) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0 && format.hasDelimiter) line += format.delimiter;
    if (!format.hasQuote) {
      // Each character is replaced by itself, so a CR LF inside a field becomes two blanks.
      for (char c : fields[i]) line += IsLineBreak(c) ? ' ' : c;
      continue;
    }
    line += format.quote;
    for (char c : fields[i]) {
      // With the double quote as quote character, a"b is written as "a""b". Line breaks stay as
      // they are here, since the quotes hold them in the field.
      if (c == format.quote) line += format.quote;
      line += c;
    }
    line += format.quote;
  }
  return line + "\r\n";
}

// An exact match, case and blanks included. The sizes are compared first, so the loop can index
// both lists.
bool IsFieldNameLine(const std::vector<std::string>& fields, const std::array<std::string, kExportFields>& names) {
  if (fields.size() != names.size()) return false;
  for (size_t i = 0; i < names.size(); ++i)
    if (fields[i] != names[i]) return false;
  return true;
}

// Walks the text one character at a time from where the last call stopped. In "a;b";c the first
// quote switches to quoted reading, the ";" after a is content, the next quote switches back, and
// the following ";" ends the field: a;b and c. At the end of the text it returns false with
// `fields` empty.
bool TTextRecords::Next(std::vector<std::string>& fields) {
  fields.clear();
  // Empty lines carry no record.
  while (at_ < text_.size() && IsLineBreak(text_[at_])) ++at_;
  if (at_ >= text_.size()) return false;
  std::string field;
  bool inQuotes = false, atFieldStart = true;
  auto endField = [&] {
    fields.push_back(std::move(field));
    // A moved-from string has no defined content, so it is cleared before the next field is
    // collected.
    field.clear();
    atFieldStart = true;
  };
  while (at_ < text_.size()) {
    const char c = text_[at_];
    // Tested before delimiters and line breaks, which are plain content inside quotes. A quoted
    // field that is never closed runs to the end of the text and is still delivered as the last
    // field.
    if (inQuotes) {
      ++at_;
      if (c != format_.quote) {
        field += c;
      } else if (at_ < text_.size() && text_[at_] == format_.quote) {
        field += c;
        ++at_;
      } else {
        inQuotes = false;
      }
      continue;
    }
    if (IsLineBreak(c)) {
      ++at_;
      // CR LF is one break; a CR or an LF alone also ends the record.
      if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
      break;
    }
    ++at_;
    if (format_.hasDelimiter && c == format_.delimiter) {
      endField();
      continue;
    }
    // Only the first character of a field can open quotes. After the closing quote the field goes
    // on as raw text, so "ab"c"d gives abc"d.
    if (atFieldStart && format_.hasQuote && c == format_.quote) {
      inQuotes = true;
      atFieldStart = false;
      continue;
    }
    atFieldStart = false;
    field += c;
  }
  // The last field has no delimiter after it and is closed here, whether a line break or the end
  // of the text stopped the loop. A line ending in a delimiter thus gets its final empty field.
  endField();
  return true;
}

std::string_view FirstLine(std::string_view text) {
  const size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

TTextFormat SniffTextFormat(std::string_view firstLine, TTextFormat format) {
  // A first field without quotes says nothing of the others: the quote character stays.
  if (!firstLine.empty() && firstLine.front() == '"') {
    format.hasQuote = true;
    format.quote = '"';
  }
  // The order of this list is the rank: a tab anywhere in the line wins over an earlier ";". If
  // none occurs, the given delimiter stays.
  for (char delimiter : {'\t', ';', ','}) {
    if (firstLine.find(delimiter) == std::string_view::npos) continue;
    format.delimiter = delimiter;
    format.hasDelimiter = true;
    break;
  }
  return format;
}

bool ParseFieldMapping(const std::string& text, TFieldMapping& mapping) {
  // Filled apart from `mapping`, so a text refused halfway leaves the caller's mapping as it was.
  TFieldMapping parsed {};
  size_t at = 0;
  for (int entry = 0; entry < kStoredMappingEntries; ++entry) {
    const size_t end = text.find('$', at);
    if (end == std::string::npos) return false;
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
    // The number must fill the whole space up to the "$": "3x" stops early, while an empty entry
    // or one too large for an int sets the error. The last six entries have to pass as well,
    // although their values are dropped.
    if (error != std::errc() || stop != text.data() + end || value < 0) return false;
    if (entry < kImportFields) parsed[static_cast<size_t>(entry)] = value;
    at = end + 1;
  }
  mapping = parsed;
  return true;
}

std::string FieldMappingText(const TFieldMapping& mapping) {
  std::string text;
  // Entries past the tenth are written as their own position, which gives the sixteen that
  // ParseFieldMapping demands.
  for (int entry = 0; entry < kStoredMappingEntries; ++entry)
    text += std::to_string(entry < kImportFields ? mapping[static_cast<size_t>(entry)] : entry) + "$";
  return text;
}

bool MatchFieldNameLine(const std::vector<std::string>& fields, const std::vector<TFieldCaptions>& captions,
                        int emptyColumn, TFieldMapping& mapping) {
  // Trims blanks and tabs at both ends and lowers the case by the Windows-1251 table, so " FAX "
  // and "fax" compare equal. A text of blanks alone becomes empty and counts as no name.
  auto folded = [](std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    return platform::Cp1251LowerText(text.substr(first, text.find_last_not_of(" \t") - first + 1));
  };
  TFieldMapping found;
  found.fill(emptyColumn);
  bool named = false;
  for (size_t column = 0; column < fields.size(); ++column) {
    const std::string name = folded(fields[column]);
    if (name.empty()) continue;
    int field = -1;
    for (const TFieldCaptions& set : captions)
      for (int f = 0; f < kImportFields && field < 0; ++f)
        if (!set[static_cast<size_t>(f)].empty() && folded(set[static_cast<size_t>(f)]) == name) field = f;
    // One unknown name is enough to make the line data, and `mapping` stays untouched.
    if (field < 0) return false;
    // If two columns carry the same name, the first keeps the field: with fax in columns 2 and 5
    // the mapping says 2. `emptyColumn` marks a field as still free, so it must not be the number
    // of a column in the line.
    if (found[static_cast<size_t>(field)] == emptyColumn) found[static_cast<size_t>(field)] = static_cast<int>(column);
    named = true;
  }
  if (named) mapping = found;
  return named;
}

TAbonRecord ImportedRecord(const std::vector<std::string>& fields, const TFieldMapping& mapping,
                           const TImportDefaults& defaults) {
  // Any column outside the line, negative or too high, gives an empty text, so short lines need no
  // check by the caller.
  auto value = [&](int field) -> std::string {
    const int column = mapping[static_cast<size_t>(field)];
    if (column < 0 || column >= static_cast<int>(fields.size())) return {};
    const std::string& text = fields[static_cast<size_t>(column)];
    return text == defaults.emptyText ? std::string() : text;
  };
  TAbonRecord record;
  // Clears the whole record, including the fields that no import sets, and so has to come before
  // the first assignment.
  std::memset(&record, 0, sizeof record);
  record.Priority = 8;
  // The numbers are the mapping's field order, title first, and not the export's, where the title
  // is fourth. A file in the export's order therefore maps as 3, 0, 1, 2, 4 and so on.
  kx::SetShortString(record.Title, value(0));
  kx::SetShortString(record.LastName, value(1));
  kx::SetShortString(record.FirstName, value(2));
  kx::SetShortString(record.MiddleName, value(3));
  kx::SetShortString(record.Company, value(4));
  const std::string country = value(5), area = value(6);
  // The default also applies where the column is missing or holds the empty entry's text, since
  // `value` has already made both empty.
  kx::SetShortString(record.CountryCode, country.empty() ? defaults.country : country);
  kx::SetShortString(record.AreaCode, area.empty() ? defaults.area : area);
  kx::SetShortString(record.Fax, value(7));
  kx::SetShortString(record.Phone, value(8));
  kx::SetFieldText(record.Notes, value(9));
  return record;
}

}  // namespace phonedesk
