// ColourScript: one walk over a range of the script text, word by word, that paints comments,
// section headers, command names and operation words in their text classes and tells the
// section tree about the headers, commands and operations it meets. The walk changes formats
// only, never the characters.
#pragma once

#include <QString>

#include "scripted/rich_edit.h"
#include "scripted/script_tree.h"
#include "scripted/text_classes.h"

namespace scripted {

struct TColouring {
  bool highlight = true;  // off: the whole text in the main-text format, the tree still kept
  bool paint = true;      // off: formats are left as they are (the tree alone is kept)
  bool joinEdit = false;  // the formats join the edit step they follow
};

// Paints and parses the text between the two positions (the walk goes on to the end of the word
// that crosses `last`). With no tree only the formats change.
void ColourScript(TMyRichEdit& edit, TScriptTree* tree, int first, int last, const TTextClasses& classes,
                  const TColouring& how);

// One word from `position`: [start, end) and the word in lower case; the position moves to the
// next word's start. False when no word is left.
struct TWord {
  int start = 0;
  int end = 0;
  QString lower;
};
bool NextWord(QStringView text, int& position, TWord& word);

}  // namespace scripted
