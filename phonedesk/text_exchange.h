// Books as delimited text files, the exchange format with other programs: the ten fields of a
// record in a line, the optional line of field names, quoting, the reading of a file's records
// (standard quoting: a quoted field runs to its closing quote, through delimiters and line
// breaks), the import's mapping of file columns to record fields and the record a line gives.
// Texts are Windows-1251 as in the books; a DOS file is converted from code page 866 first.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shared_records/book_records.h"

namespace phonedesk {

// The delimiter and quote character of the settings ([Spr] cpar_rasd, cpar_quot): "Tab" is the
// tab character, any other text its first character; an empty quote text means no quoting.
struct TTextFormat {
  char delimiter = ';';
  bool hasDelimiter = true;
  char quote = '"';
  bool hasQuote = true;
};
TTextFormat TextFormatOf(const std::string& delimiterSetting, const std::string& quoteSetting);
// The settings' text of a delimiter: "Tab" for the tab character.
std::string DelimiterSetting(char delimiter);

// The ten fields of the export in their order: last name, first name, middle name, title,
// company, country code, area code, fax, telephone, notes.
inline constexpr int kExportFields = 10;
std::array<std::string, kExportFields> ExportFieldsOf(const TAbonRecord& plain);
// One line of the file with its CR LF: every field between quote characters with each quote
// inside doubled, empty fields too. Without a quote character the fields stand as they are and
// a line break inside one becomes a blank, so that the line stays one record.
std::string ExportLine(const std::array<std::string, kExportFields>& fields, const TTextFormat& format);

// Whether a file record is the line of field names the export writes (`names` in its order).
bool IsFieldNameLine(const std::vector<std::string>& fields, const std::array<std::string, kExportFields>& names);

// Reads a file's records one by one. Any line break ends a record outside quotes; a quoted field
// (its first character the quote) runs to its closing quote, a doubled quote in it is one quote
// and text after the closing quote is kept; an unquoted field is its raw text. Empty lines are
// no records.
class TTextRecords {
 public:
  TTextRecords(std::string_view text, const TTextFormat& format) : text_(text), format_(format) {}
  bool Next(std::vector<std::string>& fields);

 private:
  std::string_view text_;
  TTextFormat format_;
  size_t at_ = 0;
};

// The guess from a file's first line: a leading double quote gives the double quote as quote
// character (else `format` keeps its own); a tab, else ";", else "," gives the delimiter
// (else `format` keeps its own).
TTextFormat SniffTextFormat(std::string_view firstLine, TTextFormat format);
// The first line of a text (without its line break).
std::string_view FirstLine(std::string_view text);

// The import's mapping: for each record field (0 title, 1 last name, 2 first name, 3 middle name,
// 4 company, 5 country code, 6 area code, 7 fax, 8 telephone, 9 notes) the file column it takes,
// or a column the line does not have (the wizard's "empty field") for none.
inline constexpr int kImportFields = 10;
using TFieldMapping = std::array<int, kImportFields>;
// [Spr] conform_filds: sixteen numbers, each followed by "$" (the last six unused). False for a
// text that is no mapping.
bool ParseFieldMapping(const std::string& text, TFieldMapping& mapping);
std::string FieldMappingText(const TFieldMapping& mapping);

// The captions of the record fields in mapping order, Windows-1251.
using TFieldCaptions = std::array<std::string, kImportFields>;
// Whether a file record is a line of field names as other programs write them: every field that
// is not empty names a record field in one of `captions` (blanks around it and case aside), and
// one at least does. `mapping` then gives each named record field its column and leaves the others
// at `emptyColumn`.
bool MatchFieldNameLine(const std::vector<std::string>& fields, const std::vector<TFieldCaptions>& captions,
                        int emptyColumn, TFieldMapping& mapping);

// The record of one file record: the mapped fields cut to their lengths; a field that equals
// `emptyText` counts as empty; an empty country or area code takes its default.
struct TImportDefaults {
  std::string country, area;
  std::string emptyText;
};
TAbonRecord ImportedRecord(const std::vector<std::string>& fields, const TFieldMapping& mapping,
                           const TImportDefaults& defaults);

}  // namespace phonedesk
