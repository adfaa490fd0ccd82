// The tips of the tip-of-the-day box: a tip file (<language>.tip in the program folder, one tip a
// line, a line may end in ";HC=<help context>") and the walk through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct TTip {
  std::string text;
  std::string helpReference;  // after the first ";", in capitals
  bool hasReference = false;  // the line has a ";" (its link shows, even when nothing follows)
};
TTip SplitTipLine(std::string_view line);
// The help context of a reference "HC=<n>" (blanks after the number ignored); 0 for anything else.
int TipHelpContext(std::string_view reference);
// <program folder><language in small letters>.tip
std::string TipFileName(const std::string& programFolder, const std::string& languageName);

class TTipList {
 public:
  // The file's lines (Windows-1251); false when it cannot be read.
  bool Load(const std::string& file);
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }

  // The stored index; outside the tips it becomes 0.
  void SetIndex(int index) { index_ = index >= 0 && index < Count() ? index : 0; }
  int Index() const { return index_; }
  // One step by `tag` (+1 next, -1 back), wrapping round at both ends; nothing without tips.
  void Step(int tag);
  TTip Current() const { return Empty() ? TTip{} : SplitTipLine(lines_[static_cast<size_t>(index_)]); }
  // "<title> [<index + 1>/<count>]"
  std::string Caption(const std::string& title) const;

 private:
  std::vector<std::string> lines_;
  int index_ = 0;
};

}  // namespace kx
