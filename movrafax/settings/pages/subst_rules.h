// The substitution rules of redefine.ini (data folder), which the engine reads when it knows a
// caller's number: one rule a line, "<number>=" and then the fields REP="<greeting>", FAX=1|0,
// REC=<seconds>, HOO=<rings into the line>, COM=<comment>, in that order, each only when set.
// The file is the engine's: cp1251, CR LF, replaced whole by a rename and readable by the owner
// alone.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrafax {

struct TSubstRule {
  std::string number;                   // normalised
  std::optional<std::string> greeting;  // REP
  std::optional<bool> fax;              // FAX: fax reception allowed
  std::optional<std::string> record;    // REC: seconds, as the field showed them
  std::optional<int32_t> hooters;       // HOO
  std::string comment;                  // COM, empty when absent
};

// Upper-cased; with an "X" or as "UNKNOWN" it is "UNKNOWN", else its digits and "?" alone.
std::string NormalizeSubstNumber(std::string_view text);

// The fields of a line read in their order: a field's key counts only where a field begins, so a
// comment holding "REP=" is no greeting, and a quoted greeting may hold commas.
TSubstRule ParseSubstLine(std::string_view line);
// The number before the line's first "=".
std::string SubstLineNumber(std::string_view line);
std::string BuildSubstLine(const TSubstRule& rule);
// Why a rule cannot be written so that it reads back as it was meant (empty when it can): a
// comment with "=", "," or '"', a greeting with '"' (the engine's reader ends the name at a
// quote), a number left empty.
std::string SubstRuleProblem(const TSubstRule& rule);

// The lines of the file, as UTF-8 text.
class TSubstFile {
 public:
  explicit TSubstFile(std::string path) : path_(std::move(path)) {}

  // A missing file is an empty list. Lines are sorted as text regardless of case.
  bool Load(std::string* error);
  // The whole list; false with the reason, the file then as it was.
  bool Save(std::string* error) const;

  // The line of the normalised number, -1 when there is none.
  int Find(std::string_view number) const;

  std::vector<std::string> lines;

 private:
  std::string path_;
};

// redefine.ini of the data folder.
std::string SubstFileName();

}  // namespace movrafax
