/*
 * Walks the script text word by word, painting each stretch it recognises and recording headers,
 * commands and operations in the section tree. Run fetches a word with NextWord and passes it on
 * by how it begins: comment, command, header, or else a try against the operation table. The
 * handlers share position_, the start of the next unread word, and looking ahead moves it only
 * past words that are taken. Nodes are sought by line and then by name before one is added, so a
 * repeated walk can reuse them.
 */
#include "scripted/script_colouring.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#include "scripted/word_breaks.h"

namespace scripted {

namespace {

// The longest word in the operation table, "speakerphone", has 12 characters. A longer one would
// need a higher limit, or Run would paint it as main text before Operation saw it.
constexpr int kLongWord = 13;
constexpr int kMostCodeLength = 20;

// The operations as the walk meets them: word sequences.
const std::vector<QStringList>& OperationSequences() {
  // Built at the first call and not changed afterwards, so the pointers Operation takes into it
  // stay valid. "send _ rep _ in" becomes five entries, "_" being a word of its own.
  static const std::vector<QStringList> sequences = [] {
    std::vector<QStringList> s;
    for (const char* text :
         {"send", "send _ sched", "send _ email", "send _ rep _ in", "send _ rep _ out", "run _ modem _ cmd", "say",
          "say _ file", "exec", "exec _ and _ wait", "play", "play _ new", "play _ back", "play _ prev", "play _ next",
          "play _ agn", "play _ dtmf", "play _ rep _ info", "wait _ cmd", "set _ protected", "set _ greeting",
          "set _ var", "set _ option", "goto", "delete", "append", "if", "handoff", "else", "endif", "record",
          "speakerphone", "receive"})
      s.push_back(QString::fromLatin1(text).split(QLatin1Char(' ')));
    return s;
  }();
  return sequences;
}

bool StartsWith(const QStringList& sequence, const QStringList& prefix) {
  if (prefix.size() > sequence.size()) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i)
    if (sequence[i] != prefix[i]) return false;
  return true;
}

class TWalk {
 public:
  TWalk(TMyRichEdit& edit, TScriptTree* tree, const TTextClasses& classes, const TColouring& how)
      : edit_(edit), tree_(tree), classes_(classes), how_(how), text_(edit.PlainText()) {}

  void Run(int first, int last);

 private:
  void Paint(int start, int end, int textClass) {
    if (how_.paint && how_.highlight) edit_.ApplyFormat(start, end, classes_[textClass]);
  }
  void AlwaysPaint(int start, int end, int textClass) {
    if (how_.paint) edit_.ApplyFormat(start, end, classes_[textClass]);
  }
  int Line(int position) const { return edit_.LineFromChar(position); }
  int LineEnd(int position) const {
    const qsizetype at = text_.indexOf(QLatin1Char('\n'), position);
    return at < 0 ? static_cast<int>(text_.size()) : static_cast<int>(at);
  }

  void Command(const TWord& word);
  void ModeCommand(int line);
  void CommandNode(const QString& name, int line);
  void Header(const TWord& word);
  void SectionNode(const QString& name, int line);
  bool Operation(const TWord& word);

  TMyRichEdit& edit_;
  TScriptTree* tree_;
  const TTextClasses& classes_;
  const TColouring& how_;
  const QString text_;
  int position_ = 0;
};

void TWalk::Run(int first, int last) {
  const int length = static_cast<int>(text_.size());
  first = std::clamp(first, 0, length);
  last = std::clamp(last, 0, length);
  // Main text goes down first and wipes older colours; the words then paint over it. With
  // highlight off the whole text is reset, though the walk below still keeps to the range.
  if (how_.highlight)
    Paint(first, last, tcMainText);
  else
    AlwaysPaint(0, length, tcMainText);
  position_ = first;
  TWord word;
  // With `<=` a word starting exactly at `last` is still read, so even an empty range handles one
  // word.
  while (position_ <= last && NextWord(text_, position_, word)) {
    const QString& w = word.lower;
    if (w.size() >= kLongWord && !w.startsWith(u';')) {
      AlwaysPaint(word.start, word.end, tcMainText);
    } else if (w.startsWith(u';')) {
      const int end = LineEnd(word.start);
      Paint(word.start, end, tcComments);
      // Skips the comment's words; a "play" among them would otherwise count as an operation.
      // NextWord may already be past the line end, and max keeps the walk from going back.
      position_ = std::max(position_, end);
    } else if (w.startsWith(u'=')) {
      Command(word);
    } else if (w == QLatin1String("[]")) {
      Paint(word.start, word.end, tcSections);
      SectionNode(QString(), Line(word.start));
    } else if (w.startsWith(u'[')) {
      Header(word);
    } else if (!Operation(word)) {
      AlwaysPaint(word.start, word.end, tcMainText);
    }
  }
}

void TWalk::Command(const TWord& word) {
  Paint(word.start, word.end, tcMainText);
  TWord command;
  if (word.lower.size() > 1) {
    // "=*" (and "=#"): the punctuation after "=" is the code itself.
    command = word;
    command.lower = word.lower.mid(1);
  } else {
    const int before = position_;
    if (!NextWord(text_, position_, command) || IsLineBreak(text_[command.start])) {
      position_ = before;
      return;
    }
  }
  Paint(command.start, command.end, tcCommand);
  if (!tree_ || command.lower.isEmpty()) return;
  const int line = Line(word.start);
  if (command.lower == QLatin1String("mode"))
    ModeCommand(line);
  else
    CommandNode(command.lower, line);
}

void TWalk::ModeCommand(int line) {
  int node = tree_->Count() - 1;
  for (int i = 0; i < tree_->Count(); ++i) {
    if (tree_->Item(i).line >= line) {
      node = i - 1;
      break;
    }
  }
  if (node < 0 || !tree_->IsSection(node)) return;
  TWord value;
  if (!NextWord(text_, position_, value)) return;
  Paint(value.start, value.end, tcMainText);
  TSMenuItem& section = tree_->Item(node);
  bool isNumber = false;
  const int n = value.lower.toInt(&isNumber);
  if (isNumber && n >= 0) {
    section.variableLength = 0;
    section.codeLength = static_cast<uint8_t>(std::min(n, kMostCodeLength));
    return;
  }
  // The end character may have the cancel character behind it ("#/*" is one word).
  const QString& v = value.lower;
  const bool single = v.size() == 1 || (v.size() == 3 && v[1] == u'/');
  section.endCharacter = single && QStringLiteral("#*abcd").contains(v[0]) ? static_cast<uint8_t>(v[0].unicode()) : 0;
  section.codeLength = kMostCodeLength;
  section.variableLength = 1;
}

void TWalk::CommandNode(const QString& name, int line) {
  // The owner is the last section at or above the line, `stop` the first one below it. A command
  // above all sections has no owner and gets no node.
  int owner = -1, stop = tree_->Count();
  for (int i = 0; i < tree_->Count(); ++i) {
    if (!tree_->IsSection(i)) continue;
    if (tree_->Item(i).line > line) {
      stop = i;
      break;
    }
    owner = i;
  }
  if (owner < 0) return;
  const std::string text = name.toStdString();
  // Line before name: changing "=1" to "=2" in place renames the node on that line. If the command
  // has moved to another line, the name pass finds it and updates the line. Two commands of one
  // name in a section thus share a node, which keeps the line met last.
  for (int i = owner + 1; i < stop; ++i) {
    if (tree_->Item(i).line == line) {
      tree_->Item(i).name = text;
      return;
    }
  }
  for (int i = owner + 1; i < stop; ++i) {
    if (tree_->Item(i).name == text) {
      tree_->Item(i).line = line;
      return;
    }
  }
  TSMenuItem item;
  item.name = text;
  item.line = line;
  tree_->AddCommand(owner, std::move(item));
}

void TWalk::Header(const TWord& word) {
  const int open = word.start;
  int close = -1;
  const qsizetype inWord = text_.mid(word.start, word.end - word.start).indexOf(u']');
  if (inWord >= 0) {
    close = word.start + static_cast<int>(inWord);
  } else {
    int position = position_;
    TWord next;
    // Looks ahead with a local position, so that without a "]" on this line position_ has not
    // moved.
    while (NextWord(text_, position, next)) {
      if (IsLineBreak(text_[next.start])) break;
      const qsizetype at = next.lower.indexOf(u']');
      if (at >= 0) {
        close = next.start + static_cast<int>(at);
        position_ = position;
        break;
      }
    }
  }
  if (close < 0) {
    // No "]" before the line's end: ordinary text, and the words after it are read as such.
    Paint(word.start, word.end, tcMainText);
    return;
  }
  Paint(open, close + 1, tcSections);
  // For "[Main Menu]" at position 0, close is 10 and the name is the 9 characters from position 1.
  SectionNode(text_.mid(open + 1, close - open - 1), Line(open));
}

void TWalk::SectionNode(const QString& name, int line) {
  if (!tree_) return;
  const std::string text = name.toStdString();
  for (int i = 0; i < tree_->Count(); ++i) {
    if (tree_->IsSection(i) && tree_->Item(i).line == line) {
      tree_->Item(i).name = text;
      return;
    }
  }
  for (int i = 0; i < tree_->Count(); ++i) {
    if (tree_->IsSection(i) && tree_->Item(i).name == text) {
      tree_->Item(i).line = line;
      return;
    }
  }
  TSMenuItem item;
  item.name = text;
  item.line = line;
  tree_->AddSection(std::move(item));
}

// Takes the longest run of words that begins some table entry. "play_next" is complete after three
// words. "play_foo" stops after "play_", which is no entry and becomes main text, and Run reads
// "foo" next. When it returns false, nothing has been painted or consumed.
bool TWalk::Operation(const TWord& first) {
  QStringList read{first.lower};
  std::vector<const QStringList*> candidates;
  for (const QStringList& s : OperationSequences())
    if (StartsWith(s, read)) candidates.push_back(&s);
  if (candidates.empty()) return false;
  int end = first.end;
  for (;;) {
    const bool longer = std::any_of(candidates.begin(), candidates.end(),
                                    [&](const QStringList* s) { return s->size() > read.size(); });
    if (!longer) break;
    int position = position_;
    TWord next;
    if (!NextWord(text_, position, next)) break;
    // A sequence is written without blanks: "send _" is no continuation.
    if (next.start != end) break;
    read.push_back(next.lower);
    if (std::none_of(candidates.begin(), candidates.end(), [&](const QStringList* s) { return StartsWith(*s, read); })) {
      read.pop_back();
      break;
    }
    position_ = position;
    end = next.end;
  }
  const bool complete = std::any_of(candidates.begin(), candidates.end(), [&](const QStringList* s) { return *s == read; });
  if (!complete) {
    AlwaysPaint(first.start, end, tcMainText);
    return true;
  }
  Paint(first.start, end, tcOperation);
  if (tree_ && !tree_->Empty() && !tree_->IsSection(tree_->Count() - 1))
    tree_->Item(tree_->Count() - 1).operationLines.push_back(Line(first.start));
  return true;
}

}  // namespace

bool NextWord(QStringView text, int& position, TWord& word) {
  const int next = MoveWordRight(text, position);
  if (next == position) return false;
  const int left = LeftBreak(text, next);
  word.start = position;
  // Falls back to `next` when the left break is not past the start, so the word does not end where
  // it begins.
  word.end = left > position ? left : next;
  word.lower = text.mid(word.start, word.end - word.start).toString().toLower();
  position = next;
  return true;
}

void ColourScript(TMyRichEdit& edit, TScriptTree* tree, int first, int last, const TTextClasses& classes,
                  const TColouring& how) {
  if (how.paint) edit.BeginFormatting(how.joinEdit);
  try {
    TWalk(edit, tree, classes, how).Run(first, last);
  } catch (...) {
    // A failure ends the walk; what was painted stays.
  }
  // Reached after a failure too, because the catch swallows it; BeginFormatting needs this
  // counterpart.
  if (how.paint) edit.EndFormatting();
}

}  // namespace scripted
