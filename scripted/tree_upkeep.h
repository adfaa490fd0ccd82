// The section tree kept in step with the text after the colouring walk has added and renamed its
// nodes: every node is looked for in the text, the ones whose header or command has gone are
// removed and the others take the line where they stand now.
#pragma once

#include "scripted/rich_edit.h"
#include "scripted/script_tree.h"

namespace scripted {

// A section is found by its header at a line's start ("[Start]" anywhere), a command by
// "=" + its name at a line's start between its section's header and the next section's. During a
// test run every node found has its line padded with blanks to 99 characters of name, so that
// its mark spans the view.
void CheckTreeNodes(TMyRichEdit& edit, TScriptTree& tree, bool testRun);

}  // namespace scripted
