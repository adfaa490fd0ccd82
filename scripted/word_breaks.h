// Word breaks of the script text, as the colouring walks it: letters and digits form words, a run
// of other visible characters forms a word of its own ("send_rep_in" is "send", "_", "rep", "_",
// "in"; "=*" is one word), blanks and tabs separate words, and a line break is a word by itself.
#pragma once

#include <QStringView>

namespace scripted {

// The start of the next word to the right of `position` (the text length at the end).
int MoveWordRight(QStringView text, int position);
// The end of the word to the left of `position`: the position with the blanks before it skipped.
int LeftBreak(QStringView text, int position);

// True for the characters that end a line in the text (the document's block separator and '\n').
inline bool IsLineBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == u'\r'; }

}  // namespace scripted
