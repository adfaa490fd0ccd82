#include "scripted/tree_upkeep.h"

#include <QString>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "client/common/text_utils.h"

namespace scripted {

namespace {

constexpr int kPaddedNameChars = 99;

class TNodeCheck {
 public:
  TNodeCheck(TMyRichEdit& edit, TScriptTree& tree) : edit_(edit), tree_(tree), text_(edit.PlainText()) {}

  void Run();
  const std::vector<int>& FoundLines() const { return found_; }

 private:
  // The first position in [start, end) where `what` stands at the start of a line; -1 when none.
  // With `wholeCode` the match must not go on in a letter or digit, so that the node of "=1"
  // is not taken for the line "=12" (nor "=mod", typed on the way, for "=mode").
  int AtLineStart(int start, int end, const QString& what, bool wholeCode = false) const {
    auto ends = [&](qsizetype at) {
      const qsizetype after = at + what.size();
      return !wholeCode || after >= text_.size() || !text_[after].isLetterOrNumber();
    };
    if (start == 0 && text_.startsWith(what, Qt::CaseInsensitive) && what.size() <= end && ends(0)) return 0;
    const QString pattern = QLatin1Char('\n') + what;
    for (qsizetype at = text_.indexOf(pattern, std::max(start, 0), Qt::CaseInsensitive);
         at >= 0 && at + pattern.size() <= end; at = text_.indexOf(pattern, at + 1, Qt::CaseInsensitive))
      if (ends(at + 1)) return static_cast<int>(at) + 1;
    return -1;
  }
  // Where the header "[name]" first begins a line: AtLineStart(0, length, header) for every
  // section at the cost of one pass over the text. A line begins with the header when its text up
  // to its first "]" is the header (a name holds no "]").
  int HeaderAt(const QString& header) {
    if (header.indexOf(u']') != header.size() - 1) return AtLineStart(0, static_cast<int>(text_.size()), header);
    if (!headersIndexed_) {
      headersIndexed_ = true;
      for (qsizetype at = 0; at < text_.size();) {
        qsizetype next = text_.indexOf(QLatin1Char('\n'), at);
        if (next < 0) next = text_.size();
        if (text_[at] == u'[') {
          const qsizetype close = text_.indexOf(u']', at);
          if (close >= 0 && close < next)
            headers_.try_emplace(text_.mid(at, close - at + 1).toCaseFolded(), static_cast<int>(at));
        }
        at = next + 1;
      }
    }
    const auto found = headers_.find(header.toCaseFolded());
    return found == headers_.end() ? -1 : found->second;
  }
  int LineStart(int line) const {
    const int at = edit_.LineIndex(line);
    return at < 0 ? static_cast<int>(text_.size()) : at;
  }
  void Commands(int section, int start, int end);

  TMyRichEdit& edit_;
  TScriptTree& tree_;
  const QString text_;
  std::vector<int> found_;
  bool headersIndexed_ = false;
  std::unordered_map<QString, int> headers_;
};

void TNodeCheck::Commands(int section, int start, int end) {
  for (int j = section + 1; j < tree_.Count() && !tree_.IsSection(j);) {
    const int at = AtLineStart(start, end, QLatin1Char('=') + QString::fromStdString(tree_.Item(j).name), true);
    if (at < 0) {
      tree_.Delete(j);
      continue;
    }
    tree_.Item(j).line = edit_.LineFromChar(at);
    found_.push_back(j);
    ++j;
  }
}

void TNodeCheck::Run() {
  const int length = static_cast<int>(text_.size());
  int previous = -1;
  for (int i = 0; i < tree_.Count();) {
    if (!tree_.IsSection(i)) {
      ++i;
      continue;
    }
    const QString name = QString::fromStdString(tree_.Item(i).name);
    const QString header = QLatin1Char('[') + name + QLatin1Char(']');
    const int at = kx::SameText(tree_.Item(i).name, "start")
                       ? static_cast<int>(text_.indexOf(header, 0, Qt::CaseInsensitive))
                       : HeaderAt(header);
    if (at < 0) {
      tree_.Delete(i);
      continue;
    }
    const int line = edit_.LineFromChar(at);
    tree_.Item(i).line = line;
    if (previous >= 0) {
      const int before = tree_.Count();
      Commands(previous, LineStart(tree_.Item(previous).line), LineStart(line + 1));
      i -= before - tree_.Count();
    }
    found_.push_back(i);
    previous = i;
    ++i;
  }
  if (previous >= 0) Commands(previous, LineStart(tree_.Item(previous).line), length);
}

}  // namespace

void CheckTreeNodes(TMyRichEdit& edit, TScriptTree& tree, bool testRun) {
  if (tree.Empty()) return;
  TNodeCheck check(edit, tree);
  check.Run();
  if (!testRun) return;
  // From the bottom up, so the padding of one line moves no later line start.
  std::vector<std::pair<int, size_t>> lines;
  for (int index : check.FoundLines())
    if (index < tree.Count()) lines.emplace_back(tree.Item(index).line, QString::fromStdString(tree.Item(index).name).size());
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [line, nameChars] : lines) {
    const int blanks = kPaddedNameChars - static_cast<int>(nameChars);
    if (blanks <= 0) continue;
    const std::string text = edit.GetLine(line);
    edit.PutLine(line, text + std::string(static_cast<size_t>(blanks), ' '));
  }
}

}  // namespace scripted
