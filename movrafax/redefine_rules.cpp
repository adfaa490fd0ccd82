/*
 * Reads the settings file as raw bytes, gathers the rule lines of its [Subst] section as views
 * into that buffer, and appends to the rules file those whose number it lacks. Deleting the
 * section is the last step, so an interrupted move can simply be run again: the second pass finds
 * the numbers present, adds nothing and goes on to the deletion.
 */
#include "movrafax/redefine_rules.h"

#include <set>
#include <string_view>
#include <vector>

#include "client/common/record_file.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

// The views point into `bytes`, which must outlive them. CR LF is one break, as is a lone CR or
// LF; a break at the very end adds no empty line.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find_first_of("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    end += bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    bytes.remove_prefix(end);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The number of a rule line, folded as the INI reader compares names; empty for other lines.
std::string RuleNumber(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || Trimmed(line).starts_with(';')) return "";
  return platform::Cp1251UpperText(Trimmed(line.substr(0, eq)));
}

}  // namespace

bool WT_MoveSubstRules(const std::string& settingsFile, const std::string& redefineFile) {
  std::string settings;
  if (!kx::ReadWholeFile(settingsFile, settings)) return true;
  std::vector<std::string_view> rules;
  bool inSubst = false, found = false;
  for (std::string_view line : Lines(settings)) {
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.starts_with('[')) {
      // In "[Subst]" the closing bracket is at 6, so five characters from 1 are the name; without
      // a bracket the rest of the line is taken.
      inSubst = platform::Cp1251UpperText(trimmed.substr(1, trimmed.find(']') - 1)) == "SUBST";
      found = found || inSubst;
      continue;
    }
    if (inSubst && !RuleNumber(line).empty()) rules.push_back(line);
  }
  if (!found) return true;
  std::string redefine;
  kx::ReadWholeFile(redefineFile, redefine);
  std::set<std::string> known;
  for (std::string_view line : Lines(redefine)) known.insert(RuleNumber(line));
  std::string added;
  // The insert also settles repeats within [Subst]: the first line with a number wins.
  for (std::string_view rule : rules)
    if (known.insert(RuleNumber(rule)).second) added += std::string(rule) + "\r\n";
  if (!added.empty()) {
    // Without a final line break the first added rule would run on from the last existing line.
    if (!redefine.empty() && redefine.back() != '\n') redefine += "\r\n";
    if (!kx::ReplaceFileAtomically(redefineFile, redefine + added)) return false;
  }
  return platform::IniFile(settingsFile).DeleteSection("Subst");
}

}  // namespace movrafax
