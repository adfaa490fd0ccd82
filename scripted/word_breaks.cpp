/*
 * Finds word borders by comparing the classes of neighbouring characters.
 */
#include "scripted/word_breaks.h"

namespace scripted {

namespace {

enum class TCharClass { Blank, Break, Word, Punctuation };

TCharClass ClassOf(QChar c) {
  // Must come before the blank test: isSpace also holds for line breaks, which would then be
  // skipped as blanks.
  if (IsLineBreak(c)) return TCharClass::Break;
  if (c == u' ' || c == u'\t' || c.isSpace()) return TCharClass::Blank;
  if (c.isLetterOrNumber()) return TCharClass::Word;
  return TCharClass::Punctuation;
}

}  // namespace

// In "ab  =*" position 0 gives 4: past "ab", then past both blanks.
int MoveWordRight(QStringView text, int position) {
  const int length = static_cast<int>(text.size());
  if (position >= length) return length;
  int p = position;
  const TCharClass first = ClassOf(text[p]);
  if (first == TCharClass::Break) return p + 1;
  if (first != TCharClass::Blank)
    while (p < length && ClassOf(text[p]) == first) ++p;
  while (p < length && ClassOf(text[p]) == TCharClass::Blank) ++p;
  return p;
}

// Stops at a line break, so it never leaves the line.
int LeftBreak(QStringView text, int position) {
  int p = position;
  while (p > 0 && ClassOf(text[p - 1]) == TCharClass::Blank) --p;
  return p;
}

}  // namespace scripted
