/*
 * Splits tip lines into text and help reference and keeps a position in the list of lines. Lines
 * are split when a tip is asked for, not on loading. Loading leaves the index as it was, so
 * SetIndex belongs after it: Current takes the line without a range check.
 */
#include "client/common/tip_list.h"

#include <cctype>
#include <charconv>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"

namespace kx {

// "Text;hc=12" gives "Text" and "HC=12"; the capitals let TipHelpContext compare the prefix
// exactly.
TTip SplitTipLine(std::string_view line) {
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return {std::string(line), {}};
  std::string reference(line.substr(semicolon + 1));
  for (char& c : reference) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {std::string(line.substr(0, semicolon)), reference, true};
}

int TipHelpContext(std::string_view reference) {
  if (!reference.starts_with("HC=")) return 0;
  const std::string number = TrimRightSpaces(reference.substr(3));
  int context = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), context);
  // The number must fill the rest: "HC=12X" and an overflowing number both give 0.
  return error == std::errc() && end == number.data() + number.size() ? context : 0;
}

std::string TipFileName(const std::string& programFolder, const std::string& languageName) {
  return IncludeTrailingBackslash(programFolder) + LowerAscii(languageName) + ".tip";
}

bool TTipList::Load(const std::string& file) {
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file, lines)) return false;
  // Replaced only after a successful read, so a failure keeps the old tips.
  lines_ = std::move(lines);
  return true;
}

void TTipList::Step(int tag) {
  if (Empty()) return;
  index_ += tag;
  if (index_ < 0) index_ = Count() - 1;
  if (index_ >= Count()) index_ = 0;
}

std::string TTipList::Caption(const std::string& title) const {
  return title + " [" + std::to_string(index_ + 1) + "/" + std::to_string(Count()) + "]";
}

}  // namespace kx
